#pragma once
// Runs code or a program in a child process, optionally without the capabilities that let
// root ignore file modes: the tests run as root, and a read-only file or folder binds only
// a process without CAP_DAC_OVERRIDE.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrick::test {

enum class ChildRights {
  Same,            // as the test itself
  NoFileOverride,  // without CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER
};

// Forks, runs body in the child and gives its result as the child's exit status (0-255);
// -1 when the child died by a signal or could not drop its rights.
int RunInChild(const std::function<int()>& body, ChildRights rights = ChildRights::Same);

struct ProgramRun {
  int status = -1;     // the exit status; -1 when killed by a signal or not started
  std::string output;  // stdout and stderr together, in order
};

// Runs a program with arguments; env entries are set (a value) or removed (nullopt) in
// the child only. The program is ended after timeout_s seconds.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                      ChildRights rights = ChildRights::Same, int timeout_s = 60);

// A forked child that tells the test what it sees, a line at a time, through a pipe: for
// what needs a process of its own (real signals, an exit code, a process-wide quit path).
class ReportingChild {
 public:
  // Forks; the child runs body with the pipe's writing end and ends with _exit(its result).
  explicit ReportingChild(const std::function<int(int out)>& body);
  ~ReportingChild();  // a child still running is killed
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;

  pid_t Pid() const { return pid_; }
  // The next line; "(nothing)" when none came within the timeout, "(closed)" when the child
  // closed the pipe without one.
  std::string ReadLine(int timeout_ms = 60000);
  // The child's exit status, 128 + the signal that killed it, or -1 when it did not end within
  // 60 s (it is then killed).
  int WaitExit();

 private:
  pid_t pid_ = -1;
  int in_ = -1;
};

// In the child: one line for the parent; the child ends (93) when the pipe is gone.
void Say(int out, const std::string& line);

}  // namespace tavrick::test
