#pragma once
// One running copy per user. The first start holds an exclusive flock on
// "<runtime folder>/<device name>.lock" for its whole life and listens on a Unix socket file
// beside it; a later start finds the lock taken, asks the first copy to show itself ("show",
// answered "ok") and ends. The kernel drops the lock when the holder dies, so a crashed
// copy never blocks the next start; its stale socket file is replaced.
//
// The runtime folder is $XDG_RUNTIME_DIR, else "tavrick-<uid>" (mode 0700, ours, created if
// missing) in $TMPDIR or /tmp. The socket is a file, never an abstract socket, which any
// user could bind first; the listener also checks the caller's uid (SO_PEERCRED). Every
// descriptor is close-on-exec, so a program we start (the installer) never inherits the lock.
#include <functional>
#include <string>
#include <thread>

namespace tavrick {

// The folder for the lock and socket, ending in "/"; empty when no safe folder exists.
std::string GetRuntimeFolder();

// The socket file for a device name in a folder: "<folder><name>.sock", or a hash of the
// name when that path would not fit a socket address.
std::string InstanceSocketPath(const std::string& folder, const std::string& name);

class SingleInstance {
 public:
  enum class Outcome {
    First,       // we hold the lock: run
    OtherShown,  // another copy runs and was asked to show itself: end with 0
    NoLock,      // no lock could be made (no safe folder, unreadable lock file): run anyway
  };

  SingleInstance() = default;
  ~SingleInstance();  // stops the listener, closes the socket and the lock
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock, or asks the holder to show itself (waiting at most 1 s for its answer).
  Outcome Acquire(const std::string& device_name);

  // The first copy: `on_show` runs on the listener's thread for every accepted "show".
  // False when the socket could not be bound (the lock still holds; nobody can be raised).
  bool StartListening(std::function<void()> on_show);
  // Ends the listener thread and joins it. Safe to call twice.
  void Stop();

  const std::string& LockPath() const { return lock_path_; }
  const std::string& SocketPath() const { return socket_path_; }

 private:
  void Listen(std::function<void()> on_show);
  void Serve(int connection, const std::function<void()>& on_show);

  std::string lock_path_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
  std::thread thread_;
};

}  // namespace tavrick
