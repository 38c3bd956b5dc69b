/*
 * Starts a dbus-daemon in the foreground and learns its address from the line it prints on
 * descriptor 3. It then points DBUS_SESSION_BUS_ADDRESS at that address until destruction. Bus
 * objects opened with sd_bus_open_user afterwards read that variable, so they reach this daemon.
 */
#include "tests/support/bus/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace tavrick::test {

PrivateBus::PrivateBus() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 in the child puts the pipe on descriptor 3 without close-on-exec, which matches
  // --print-address=3.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::string program = "dbus-daemon", session = "--session", nofork = "--nofork",
              print = "--print-address=3", nopid = "--nopidfile";
  char* argv[] = {program.data(), session.data(), nofork.data(), print.data(), nopid.data(), nullptr};
  const int r = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (r != 0) {
    pid_ = -1;
    ::close(fds[0]);
    return;
  }
  std::string text;
  char buffer[256];
  while (text.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits up to 10 s for each chunk. On a timeout or end of file with no full line, no address
    // is set and Ok() is false, while the daemon keeps running until the destructor ends it.
    if (::poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  const size_t end = text.find('\n');
  if (end == std::string::npos) return;
  address_ = text.substr(0, end);
  // The variable is saved and changed only once an address was read, so the destructor restores
  // only what was changed.
  if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
  if (!address_.empty()) {
    if (saved_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace tavrick::test
