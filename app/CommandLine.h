#pragma once
// The program's command line.
#include <string>
#include <vector>

namespace tavrick {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool report = false;   // "--report": print the start-up check instead of opening the window
  bool emulate = false;  // plug emulated devices in next to any real ones
  bool emulate_fresh = false;  // "--emulate=fresh": the emulated mice start at their factory state
  std::string emulate_units;    // "--emulate=vela-wired,kestrel-wired"; empty: all
  std::string emulate_control;  // a FIFO of emulator commands
  std::string emulate_log;      // a file for every emulated report in hex
  std::vector<std::string> errors;  // options given wrongly (a missing value)
  bool hide = false;     // "-hide": start with the window hidden
  bool autorun = false;  // "-autorun": started by the desktop session at log-in
  std::vector<std::string> unknown;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The --help text.
std::string CommandLineHelp();

}  // namespace tavrick
