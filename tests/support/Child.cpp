/*
 * Runs test code or whole programs in forked children, optionally after dropping the capabilities
 * that let root get past file modes. RunInChild and RunProgram fork, wait for the child with
 * waitpid retried on EINTR, and turn the wait status into an exit code or -1. RunProgram also
 * gathers the child's stdout and stderr through one pipe until end of file or a deadline.
 * ReportingChild keeps the child running and holds its pipe's reading end, so the test can read
 * the lines the child sends with Say and then collect the exit with WaitExit, or leave the kill
 * and reap to the destructor.
 */
#include "tests/support/Child.h"

#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tavrick::test {
namespace {

// Drops the three capabilities from the bounding set first, then from the effective, permitted and
// inheritable sets, and returns false at the first call that fails.
bool DropFileOverride() {
  const int caps[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  // From the bounding set too, so that a program started afterwards (as root, which would
  // otherwise get every capability again at exec) stays without them.
  for (int cap : caps)
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  // Version 3 takes two 32-bit data words, so capabilities 0-31 sit in data[0] and 32-63 in
  // data[1]; pid 0 names the calling process.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : caps) {
    // CAP_DAC_READ_SEARCH (2) lands in data[0] as bit 1u << 2 = 4.
    const uint32_t bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// Gives 0-255 for a normal exit and -1 for any other wait status, such as death by a signal.
int StatusOf(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1; }

}  // namespace

int RunInChild(const std::function<int()>& body, ChildRights rights) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // A failed drop ends the child with 255. The body's result is masked to the 8 bits an exit
    // status keeps, so 256 would read as 0.
    if (rights == ChildRights::NoFileOverride && !DropFileOverride()) ::_exit(255);
    ::_exit(body() & 0xFF);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return StatusOf(wstatus);
}

ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::optional<std::string>>>& env,
                      ChildRights rights, int timeout_s) {
  ProgramRun run;
  int pipe_fds[2];
  // An empty argv or a failed pipe gives status -1 and no output. O_CLOEXEC keeps both pipe ends
  // out of the new program, apart from the copies made on 1 and 2.
  if (argv.empty() || ::pipe2(pipe_fds, O_CLOEXEC) != 0) return run;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return run;
  }
  // Child side: 254 means the capability drop failed and 253 means execv failed. execv does not
  // search PATH, so argv[0] must be a path.
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::dup2(pipe_fds[1], 2);
    for (const auto& [name, value] : env) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    if (rights == ChildRights::NoFileOverride && !DropFileOverride()) ::_exit(254);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(253);
  }
  ::close(pipe_fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // At the deadline the child is killed and reading stops. Output gathered so far is kept, and
    // the status becomes -1 because the child died by a signal.
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    // Waits no longer than the milliseconds left; a timeout returns 0 and loops back to check the
    // deadline.
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // 0 is end of file, meaning every writer has closed; any other read error also ends the loop.
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  run.status = StatusOf(wstatus);
  return run;
}

// If pipe fails, pid_ and in_ stay -1 and no child is forked, so ReadLine gives "(nothing)" and
// WaitExit gives -1.
ReportingChild::ReportingChild(const std::function<int(int out)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    ::_exit(body(fds[1]) & 0xFF);
  }
  ::close(fds[1]);
  if (pid_ < 0) {
    ::close(fds[0]);
    return;
  }
  in_ = fds[0];
}

ReportingChild::~ReportingChild() {
  if (in_ >= 0) ::close(in_);
  // A WNOHANG result of 0 means the child still runs, so it is killed and then reaped. A child
  // that has already exited is reaped by the WNOHANG call itself.
  if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Reads a byte at a time, so nothing past the newline is taken from the pipe and the next call
// starts on the next line. The timeout applies to each byte, not to the whole line.
std::string ReportingChild::ReadLine(int timeout_ms) {
  std::string line;
  char c;
  for (;;) {
    pollfd p{in_, POLLIN, 0};
    if (in_ < 0 || ::poll(&p, 1, timeout_ms) <= 0) return line.empty() ? "(nothing)" : line;
    if (::read(in_, &c, 1) != 1) return line.empty() ? "(closed)" : line;
    if (c == '\n') return line;
    line += c;
  }
}

int ReportingChild::WaitExit() {
  if (pid_ <= 0) return -1;
  // 6000 polls of 10 ms each make the 60 s limit.
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A child killed by SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

void Say(int out, const std::string& line) {
  const std::string text = line + "\n";
  // The newline goes out in the same single write as the text.
  if (::write(out, text.data(), text.size()) < 0) ::_exit(93);
}

}  // namespace tavrick::test
