#pragma once
// Runs code or a program in a child process, optionally without the capabilities that let
// root ignore file modes: the tests run as root, and a read-only file or folder binds only
// a process without CAP_DAC_OVERRIDE.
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

}  // namespace tavrick::test
