/*
 * Runs Run() on its own thread, either once or in a loop. Each loop cycle drains the eventfd,
 * calls Run, and then waits on the condition variable until Wake or StopThread. It waits without
 * limit when HasWork() is false, and otherwise for up to the interval. Wake and StopThread set
 * their flag under mutex_ and then signal both the eventfd and the condition variable, so a waiter
 * on either one wakes. joinMutex_ keeps StartThread from racing a join.
 */
#include "device/ThreadBasic.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace tavrick {
namespace {

void Signal(int fd) {
  const uint64_t one = 1;
  // Adds 1 to the eventfd counter. Because the fd is non-blocking, a write that cannot proceed is
  // simply dropped.
  if (fd >= 0) (void)!::write(fd, &one, sizeof one);
}

void Drain(int fd) {
  uint64_t count = 0;
  // Reading resets the counter to zero, and with EFD_NONBLOCK an empty counter returns at once
  // instead of blocking.
  if (fd >= 0) (void)!::read(fd, &count, sizeof count);
}

}  // namespace

CThreadBasic::CThreadBasic() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CThreadBasic::~CThreadBasic() {
  StopThread();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool CThreadBasic::StartThread(std::chrono::milliseconds interval, bool looping, uint32_t result) {
  std::lock_guard join(joinMutex_);
  if (running_.load() || thread_.joinable()) return false;
  interval_ = interval;
  looping_ = looping;
  result_ = result;
  wakePending_.store(false);
  stopRequested_.store(false);
  running_.store(true, std::memory_order_release);
  thread_ = std::thread(&CThreadBasic::ThreadMain, this);
  return true;
}

void CThreadBasic::StopThread() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_.store(true, std::memory_order_release);
    running_.store(false, std::memory_order_release);
  }
  Signal(wake_fd_);
  wake_.notify_all();
  // Called from the worker itself (from inside Run, say), it only sets the flags, since a thread
  // cannot join itself.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  std::lock_guard join(joinMutex_);
  if (thread_.joinable()) thread_.join();
}

void CThreadBasic::Wake() {
  {
    std::lock_guard lock(mutex_);
    wakePending_.store(true, std::memory_order_release);
  }
  Signal(wake_fd_);
  wake_.notify_all();
}

bool CThreadBasic::PauseUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // Returns false when a stop was requested before or during the pause.
  wake_.wait_for(lock, duration, [this] { return stopRequested_.load(); });
  return !stopRequested_.load();
}

void CThreadBasic::ThreadMain() {
  if (!looping_) {
    Drain(wake_fd_);
    Run();
    running_.store(false);
    return;
  }
  while (running_.load(std::memory_order_acquire)) {
    // Before the cycle looks at its queue: a Wake() after this point signals again, so a
    // wait inside Run never misses a command queued after the queue was checked.
    Drain(wake_fd_);
    Run();
    // Checked after Run, so work left over from this cycle shortens the wait to the interval.
    const bool idle = !HasWork();
    std::unique_lock lock(mutex_);
    auto woken = [this] { return !running_.load() || wakePending_.load(); };
    if (idle)
      wake_.wait(lock, woken);
    else
      wake_.wait_for(lock, interval_, woken);
    // Cleared after waking, so several Wake calls during one cycle lead to a single extra cycle.
    wakePending_.store(false, std::memory_order_release);
  }
}

}  // namespace tavrick
