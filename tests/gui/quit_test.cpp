// The quit path with real signals sent to a real process: a forked child runs a headless window
// layer with the quit signals installed; the parent signals it and reads what it saw.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Native.h"

namespace {

using namespace DUI;

// Reads one line from fd within the timeout; empty when none came.
std::string ReadLine(int fd, int timeoutMs = 10000) {
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return line;
    if (read(fd, &c, 1) != 1 || c == '\n') return line;
    line += c;
  }
}

// The child's exit status, or -1 when it did not end within 10 s (it is then killed).
int WaitExit(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The child: with a handler, it reports each request and quits with code 0 on the one numbered
// quitAt; without, the layer's own default ends the loop on the first request.
[[noreturn]] void RunChild(int out, bool withHandler, int quitAt) {
  if (!Native::InstallQuitSignals() || !Native::Initialize(Native::Backend::Headless)) _exit(90);
  if (withHandler) {
    Native::SetQuitHandler([out, quitAt](const Native::QuitRequest& r) {
      const std::string line = "request " + std::to_string(r.signal) + " " + std::to_string(r.count) + "\n";
      if (write(out, line.data(), line.size()) < 0) _exit(91);
      if (r.count == quitAt) Native::PostQuitMessage(0);
    });
  }
  Native::PostTask([out] {
    if (write(out, "ready\n", 6) < 0) _exit(92);
  });
  const int code = Native::RunMessageLoop();
  Native::Shutdown();
  _exit(code);
}

TEST(QuitSignals, EachTerminatingSignalEndsTheLoopWithExitZero) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunChild(fds[1], false, 0);
    }
    close(fds[1]);
    ASSERT_EQ(ReadLine(fds[0]), "ready") << strsignal(sig);
    ASSERT_EQ(kill(pid, sig), 0);
    EXPECT_EQ(WaitExit(pid), 0) << strsignal(sig) << ": through the loop, not killed by the signal";
    close(fds[0]);
  }
}

TEST(QuitSignals, EveryRequestReachesTheHandlerWithItsSignalAndNumber) {
  // The program decides: here it keeps running after the first request (as during a flash)
  // and ends on the second, which it is told is the second.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], true, 2);
  }
  close(fds[1]);
  ASSERT_EQ(ReadLine(fds[0]), "ready");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(ReadLine(fds[0]), "request " + std::to_string(SIGTERM) + " 1");
  ASSERT_EQ(kill(pid, SIGINT), 0);
  EXPECT_EQ(ReadLine(fds[0]), "request " + std::to_string(SIGINT) + " 2");
  EXPECT_EQ(WaitExit(pid), 0);
  close(fds[0]);
}

TEST(QuitSignals, AQuitRequestFromTheProgramTakesTheSamePath) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    if (!Native::Initialize(Native::Backend::Headless)) _exit(90);
    Native::SetQuitHandler([out = fds[1]](const Native::QuitRequest& r) {
      const std::string line = "request " + std::to_string(r.signal) + " " + std::to_string(r.count) + "\n";
      if (write(out, line.data(), line.size()) < 0) _exit(91);
      Native::PostQuitMessage(5);
    });
    // From another thread, as a window-system quit arrives.
    std::thread([] { Native::RequestQuit(); }).join();
    const int code = Native::RunMessageLoop();
    Native::Shutdown();
    _exit(code);
  }
  close(fds[1]);
  EXPECT_EQ(ReadLine(fds[0]), "request 0 1") << "signal 0: the window system or the program";
  EXPECT_EQ(WaitExit(pid), 5);
  close(fds[0]);
}

}  // namespace
