// The orderly quit path: the window system's quit and the terminating signals become one
// request on the UI thread. Signals are read on a signalfd thread, never handled in a signal
// handler, so the program ends from its own loop, between two messages.
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "base/Trace.h"
#include "platform/gui/detail/NativeState.h"

namespace DUI {
namespace detail {
namespace {

struct QuitState {
  std::mutex mutex;  // guards handler
  std::function<void(const Native::QuitRequest&)> handler;
  std::atomic<int> count{0};
  std::atomic<int> unposted{0};  // requests that came while the layer was not running
  std::atomic<int> lastSignal{0};
  std::once_flag signalsOnce;
  bool signalsInstalled = false;
};

QuitState& Q() {
  static QuitState* q = new QuitState;  // never destroyed: the signal thread outlives main
  return *q;
}

void Post(int signal) {
  QuitState& q = Q();
  const int count = ++q.count;
  q.lastSignal = signal;
  if (!Native::PostMessage(nullptr, WM_LUMET_QUIT_REQUEST, static_cast<WPARAM>(signal), count)) ++q.unposted;
}

void ReadSignals(int fd) {
  for (;;) {
    signalfd_siginfo info;
    const ssize_t n = read(fd, &info, sizeof info);
    if (n == static_cast<ssize_t>(sizeof info)) {
      Post(static_cast<int>(info.ssi_signo));
    } else if (n < 0 && errno != EINTR) {
      base::Trace(base::TraceLevel::Error, "gui: reading the quit signals failed (errno %d)", errno);
      return;
    }
  }
}

}  // namespace

void PostPendingQuit() {
  QuitState& q = Q();
  if (q.unposted.exchange(0) > 0)
    Native::PostMessage(nullptr, WM_LUMET_QUIT_REQUEST, static_cast<WPARAM>(q.lastSignal.load()), q.count.load());
}

void DispatchQuitRequest(const MSG& msg) {
  Native::QuitRequest r;
  r.signal = static_cast<int>(msg.wParam);
  r.count = static_cast<int>(msg.lParam);
  std::function<void(const Native::QuitRequest&)> handler;
  {
    std::lock_guard<std::mutex> lock(Q().mutex);
    handler = Q().handler;
  }
  if (handler) {
    handler(r);
  } else if (r.count == 1) {
    Native::PostQuitMessage(0);
  }
}

}  // namespace detail

namespace Native {

bool InstallQuitSignals() {
  detail::QuitState& q = detail::Q();
  std::call_once(q.signalsOnce, [&q] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    // Blocked in this thread and so in every thread started after it: the signals stay
    // pending until the reader below takes them.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    const int fd = signalfd(-1, &set, SFD_CLOEXEC);
    if (fd < 0) {
      base::Trace(base::TraceLevel::Error, "gui: signalfd failed (errno %d); quit signals keep their default", errno);
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
      return;
    }
    std::thread(detail::ReadSignals, fd).detach();
    q.signalsInstalled = true;
  });
  return q.signalsInstalled;
}

void RequestQuit() { detail::Post(0); }

void SetQuitHandler(std::function<void(const QuitRequest&)> handler) {
  std::lock_guard<std::mutex> lock(detail::Q().mutex);
  detail::Q().handler = std::move(handler);
}

}  // namespace Native
}  // namespace DUI
