/*
 * Implements the worker's queue. Any thread registers handlers, queues codes and sets the presence
 * flag under one mutex, and each change wakes the worker. Run, called once per cycle by the thread
 * base, takes at most one code under the lock and runs its handler outside it. When the queue is
 * empty and presence is set, it runs the idle poll once instead. running_ covers the span from
 * taking a code to its handler's return, so PendingCount includes the code being run.
 */
#include "device/DeviceWorker.h"

#include <algorithm>

#include "base/Trace.h"

namespace tavrick {

DeviceWorker::~DeviceWorker() { StopThread(); }

void DeviceWorker::SetHandler(int code, Handler handler) {
  std::lock_guard lock(mutex_);
  if (handler)
    handlers_[code] = std::move(handler);
  else
    handlers_.erase(code);
}

bool DeviceWorker::HasHandler(int code) const {
  std::lock_guard lock(mutex_);
  return handlers_.count(code) != 0;
}

DeviceWorker::Handler DeviceWorker::GetHandler(int code) const {
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(code);
  return it == handlers_.end() ? Handler() : it->second;
}

void DeviceWorker::SetIdlePoll(IdlePoll poll) {
  std::lock_guard lock(mutex_);
  idlePoll_ = std::move(poll);
}

void DeviceWorker::QueueCommand(int code) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(code);
  }
  Wake();
}

bool DeviceWorker::QueueCommandUnlessWaiting(int code) {
  {
    std::lock_guard lock(mutex_);
    // Only codes still in the queue are compared. A code Run has already taken is gone from it, so
    // a burst of changes during a running send queues exactly one more.
    if (std::find(queue_.begin(), queue_.end(), code) != queue_.end()) return false;
    queue_.push_back(code);
  }
  Wake();
  return true;
}

size_t DeviceWorker::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

size_t DeviceWorker::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + (running_ ? 1 : 0);
}

void DeviceWorker::SetPresence(bool present) {
  presence_.store(present, std::memory_order_release);
  Wake();
}

bool DeviceWorker::CommandWaiting() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

bool DeviceWorker::HasWork() { return CommandWaiting() || Presence(); }

void DeviceWorker::Run() {
  Handler handler;
  IdlePoll poll;
  bool haveCode = false;
  int code = 0;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      haveCode = true;
      running_ = true;
      code = queue_.front();
      queue_.pop_front();
      auto it = handlers_.find(code);
      if (it != handlers_.end()) handler = it->second;
    } else if (presence_.load(std::memory_order_acquire)) {
      // The poll is copied under the lock, so SetIdlePoll may replace it while this copy runs.
      poll = idlePoll_;
    }
  }
  // The work runs outside the lock, so the UI thread can queue meanwhile.
  if (haveCode) {
    if (handler)
      handler();
    else
      base::Trace(base::TraceLevel::Debug, "worker: command %d not handled, dropped", code);
    std::lock_guard lock(mutex_);
    running_ = false;
    return;
  }
  // The interruption test takes mutex_ again through CommandWaiting, so it can only be called
  // here, after Run has released the lock.
  if (poll) poll([this] { return CommandWaiting() || StopRequested(); });
}

}  // namespace tavrick
