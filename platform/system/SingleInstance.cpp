/*
 * Keeps one running copy per user through an exclusive flock on a lock file, and lets a later
 * start ask the running copy to show itself over a Unix stream socket. Acquire picks a private
 * runtime folder and tries the lock; when another process holds it, Acquire connects to the
 * socket, sends "show" and waits for "ok". The lock holder calls StartListening, which binds the
 * socket and runs Listen on its own thread. Listen serves one connection at a time until Stop
 * signals the eventfd, and the destructor stops that thread before it closes the socket and drops
 * the lock.
 */
#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Trace.h"

namespace tavrick {
namespace {

constexpr int kAnswerWaitMs = 1000;
constexpr size_t kLineLimit = 64;

bool IsOurPrivateFolder(const std::string& path) {
  struct stat st{};
  // lstat does not follow links, so a symlink at this path fails the S_ISDIR test. The 077 test
  // refuses any group or other permission bit.
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string WithSlash(std::string path) {
  // Adds a '/' only when none ends the path: "/run/user/1000" becomes "/run/user/1000/".
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Writes all bytes; false on any failure.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    // MSG_NOSIGNAL makes writing to a closed peer return an error instead of raising SIGPIPE.
    // Partial sends loop, EINTR is retried, and a return of 0 counts as failure.
    const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Reads one line (without its "\n") within the time left; false on time-out, close or error.
bool ReadLine(int fd, std::string* line, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole line, so a peer that sends one byte at a time cannot stretch the
  // wait past timeout_ms. Reading a single byte per recv leaves nothing after the newline
  // consumed.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  line->clear();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    // A line longer than kLineLimit bytes fails instead of growing.
    if (line->size() >= kLineLimit) return false;
    line->push_back(c);
  }
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // sun_path must keep a terminating NUL, so a path of sizeof sun_path bytes or more is refused.
  // The earlier memset zeroes the rest of the address.
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

}  // namespace

std::string GetRuntimeFolder() {
  // $XDG_RUNTIME_DIR is used only when it is absolute and an existing directory. The ownership and
  // mode test below applies only to the fallback folder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    struct stat st{};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return WithSlash(runtime);
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = (tmp && tmp[0] == '/') ? WithSlash(tmp) : std::string("/tmp/");
  const std::string folder = root + "tavrick-" + std::to_string(::getuid());
  // EEXIST is accepted here; IsOurPrivateFolder then decides whether the existing folder can be
  // used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Someone else's folder, a link or one others may write into would let them replace
  // our lock or socket: refuse it rather than use it.
  if (!IsOurPrivateFolder(folder)) {
    base::Trace(base::TraceLevel::Error, "single instance: %s is not a private folder of ours",
                folder.c_str());
    return {};
  }
  return folder + "/";
}

std::string InstanceSocketPath(const std::string& folder, const std::string& name) {
  std::string path = folder + name + ".sock";
  // When the path fits a socket address, it is returned unchanged.
  if (path.size() < sizeof(sockaddr_un{}.sun_path)) return path;
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[24];
  // The hash gives 16 hex digits, so the socket path length no longer depends on the name: folder
  // plus 16 plus ".sock".
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return folder + text + ".sock";
}

SingleInstance::~SingleInstance() {
  // Stop comes first so the listener thread no longer polls listen_fd_ when it is closed. The
  // socket file is unlinked only by the copy that bound it (listen_fd_ >= 0), so a copy that only
  // asked leaves the holder's file alone.
  Stop();
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

SingleInstance::Outcome SingleInstance::Acquire(const std::string& device_name) {
  const std::string folder = GetRuntimeFolder();
  if (folder.empty()) return Outcome::NoLock;
  lock_path_ = folder + device_name + ".lock";
  socket_path_ = InstanceSocketPath(folder, device_name);
  // O_NOFOLLOW refuses a lock file that is a symlink. O_CLOEXEC keeps the descriptor out of
  // started programs.
  lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    base::Trace(base::TraceLevel::Error, "single instance: cannot open %s: %s", lock_path_.c_str(),
                std::strerror(errno));
    return Outcome::NoLock;
  }
  // LOCK_NB returns at once instead of waiting. lock_fd_ stays open for the object's life, and
  // that keeps the lock held.
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return Outcome::First;
  const int error = errno;
  ::close(lock_fd_);
  lock_fd_ = -1;
  // Any error other than "held by another" gives NoLock, and the caller runs anyway.
  if (error != EWOULDBLOCK) return Outcome::NoLock;

  // Another copy holds the lock. Whether or not it answers, it runs: never start a second.
  sockaddr_un address{};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool answered = false;
  // A failed socket, address, connect or write leaves answered false; the outcome is OtherShown
  // all the same.
  if (fd >= 0 && FillAddress(socket_path_, &address) &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      WriteAll(fd, "show\n", 5)) {
    std::string line;
    answered = ReadLine(fd, &line, kAnswerWaitMs) && line == "ok";
  }
  if (fd >= 0) ::close(fd);
  base::Trace(base::TraceLevel::Info, "single instance: another copy runs%s",
              answered ? " and was shown" : ", it did not answer");
  return Outcome::OtherShown;
}

bool SingleInstance::StartListening(std::function<void()> on_show) {
  // Needs the lock taken by Acquire (Outcome::First), and refuses a second listener.
  if (lock_fd_ < 0 || thread_.joinable()) return false;
  sockaddr_un address{};
  if (!FillAddress(socket_path_, &address)) return false;
  // We hold the lock, so a socket file left here belongs to a copy that is gone.
  ::unlink(socket_path_.c_str());
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return false;
  // The umask of 077 during bind gives the socket file owner-only permissions; the old mask is
  // restored right after.
  const mode_t old_mask = ::umask(077);
  const bool bound = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(old_mask);
  // The backlog of 4 is how many pending connections the kernel queues while one is being served.
  if (!bound || ::listen(listen_fd_, 4) != 0) {
    base::Trace(base::TraceLevel::Error, "single instance: cannot listen on %s: %s",
                socket_path_.c_str(), std::strerror(errno));
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd_ < 0) return false;
  // on_show moves into the thread, so every call of it runs on the listener thread.
  thread_ = std::thread(&SingleInstance::Listen, this, std::move(on_show));
  return true;
}

void SingleInstance::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
  stop_fd_ = -1;
}

void SingleInstance::Listen(std::function<void()> on_show) {
  for (;;) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    const int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // The stop check comes before accept, so a pending stop wins over waiting connections. A poll
    // error also ends the thread.
    if (r < 0 || (p[1].revents & POLLIN)) return;
    if (!(p[0].revents & POLLIN)) continue;
    // The listening socket is non-blocking, so a connection that vanished between poll and accept
    // gives an error here instead of a hang.
    const int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Connections are served one after another on this thread, each for up to kAnswerWaitMs.
    Serve(connection, on_show);
    ::close(connection);
  }
}

void SingleInstance::Serve(int connection, const std::function<void()>& on_show) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the credentials of the connecting process; only a process of our own uid is
  // served.
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    base::Trace(base::TraceLevel::Error, "single instance: request from uid %u refused",
                static_cast<unsigned>(peer.uid));
    return;
  }
  std::string line;
  // A short wait: the caller writes its line right after connecting, and one that does not
  // must not hold up the next.
  if (!ReadLine(connection, &line, kAnswerWaitMs) || line != "show") return;
  if (on_show) on_show();
  // "ok" goes out after on_show returns, so the asker's one-second wait also covers the time
  // on_show runs.
  WriteAll(connection, "ok\n", 3);
}

}  // namespace tavrick
