/*
 * Turns the process arguments into a CommandLine record and supplies the --help text.
 * ParseCommandLine walks argv once from index 1 and never stops early. It sets a flag for each
 * known switch and takes file names either from the next argument or from after an equals sign.
 * Wrongly given options go to errors and unrecognised words to unknown, so the caller decides what
 * to do with them.
 */
#include "app/CommandLine.h"

#include <string_view>

namespace tavrick {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Exact matches are tested before the prefix forms, so a bare "--emulate" never reaches the
    // "--emulate=" test. "--emulate-control=x" does not match that prefix either, because its
    // tenth character is '-', not '='.
    if (a == "--help" || a == "-h") cl.help = true;
    else if (a == "--version") cl.version = true;
    else if (a == "--report") cl.report = true;
    else if (a == "--emulate") cl.emulate = true;
    else if (a.rfind("--emulate=", 0) == 0) {
      cl.emulate = true;
      // 10 is the length of "--emulate=". For "--emulate=vela-wired,fresh" the units become
      // "vela-wired,fresh", with "fresh" still in them. The next line wraps them as
      // ",vela-wired,fresh,", so ",fresh," matches only a whole item and not, say, "freshly".
      cl.emulate_units = std::string(a.substr(10));
      // "fresh" in the list: the emulated mice start at their factory state.
      cl.emulate_fresh = ("," + cl.emulate_units + ",").find(",fresh,") != std::string::npos;
      // emulate stays true even for an empty list, but the error makes main exit with 2.
      if (cl.emulate_units.empty()) cl.errors.push_back("--emulate= needs a list of units");
    } else if (a == "--emulate-control" || a == "--emulate-log") {
      // A missing file name is recorded as an error, and i is not advanced past anything.
      if (i + 1 >= argc) {
        cl.errors.push_back(std::string(a) + " needs a file name");
        continue;
      }
      (a == "--emulate-log" ? cl.emulate_log : cl.emulate_control) = argv[++i];
    } else if (a.rfind("--emulate-control=", 0) == 0) {
      // 18 is the length of "--emulate-control=". An empty value after the '=' leaves the name
      // empty, which callers treat as no FIFO.
      cl.emulate_control = std::string(a.substr(18));
    } else if (a.rfind("--emulate-log=", 0) == 0) {
      // 14 is the length of "--emulate-log=". As above, an empty value means no log.
      cl.emulate_log = std::string(a.substr(14));
    }
    else if (a == "-hide" || a == "--hide") cl.hide = true;
    else if (a == "-autorun" || a == "--autorun") cl.autorun = true;
    else cl.unknown.emplace_back(a);
  }
  return cl;
}

std::string CommandLineHelp() {
  return "Usage: Tavrick [options]\n"
         "Configures the supported gaming mice.\n\n"
         "  --emulate[=UNITS]  plug in emulated mice next to any real devices; UNITS is a\n"
         "              comma list of vela-wired, vela-receiver, kestrel-wired (default: all)\n"
         "              and fresh; like real mice they keep their settings, macros and firmware\n"
         "              release between runs, in $XDG_STATE_HOME/tavrick/emulator/\n"
         "              (~/.local/state/...), unless fresh starts them at the factory state\n"
         "  --emulate-control FIFO  read emulator commands from FIFO (plug NAME, unplug NAME,\n"
         "              link NAME 0|1 [BATTERY [CHARGING]], battery NAME PERCENT CHARGING,\n"
         "              dpi NAME LEVELS, dump)\n"
         "  --emulate-log FILE  append every emulated report, in hex, to FILE\n"
         "  -hide       start with the window hidden\n"
         "  -autorun    started by the desktop session at log-in\n"
         "  --report    print what start-up finds (configuration, language, folders, devices)\n"
         "              instead of opening the window\n"
         "  --help      show this text\n"
         "  --version   show the program version\n\n"
         "TAVRICK_TRACE=1 prints diagnostic trace lines to stderr.\n"
         "TAVRICK_UPDATE_CA=FILE trusts the certificate authorities in the PEM file FILE too\n"
         "              (besides the system's) for the update server: a private or test server.\n";
}

}  // namespace tavrick
