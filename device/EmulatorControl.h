#pragma once
// What `Tavrick --emulate` offers beyond plugging: the units by name, a control channel
// (a FIFO of text commands, so a test or a person can plug, unplug and make the mice report
// things while the program runs) and a log of every report in hex.
//
// Commands, one per line (NAME is a unit name such as vela-wired):
//   plug NAME | unplug NAME
//   link NAME 0|1 [BATTERY [CHARGING]]   the 0xC0 notification
//   battery NAME PERCENT CHARGING        0xC0 with the link up
//   dpi NAME LEVELS                      0xC2 (index << 4 | count; 0x21 or 33)
//   dump                                 each unit's settings as the emulator holds them
#include <map>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/EmulatorBackend.h"
#include "device/HidBackend.h"

namespace tavrick {

// The names --emulate accepts, in the order "all" plugs them.
const std::vector<std::string>& EmulatedUnitNames();

// "vela-wired,kestrel-wired" → the names; an empty text gives all of them. The word "fresh"
// names no unit (it asks for the factory state, see EmulatorMemory): a list of only that
// gives all units. False, with the offending word in *error, for an unknown or repeated name.
bool ParseEmulatedUnits(const std::string& list, std::vector<std::string>* names, std::string* error);

// A line log shared by the tracing backend and the control channel. Lines are written
// whole and flushed; any thread.
class EmulationLog {
 public:
  // False when the file cannot be opened for appending.
  bool Open(const std::string& path);
  void Line(const std::string& line);
  ~EmulationLog();

 private:
  std::mutex mu_;
  FILE* file_ = nullptr;
};

class EmulatorControl {
 public:
  EmulatorControl(std::shared_ptr<emu::Emulator> emulator, std::function<void(const std::string&)> log);
  ~EmulatorControl();  // Stop()
  EmulatorControl(const EmulatorControl&) = delete;
  EmulatorControl& operator=(const EmulatorControl&) = delete;

  // Plugs the named units (see ParseEmulatedUnits) and remembers their ids. With Kept, each
  // unit keeps its settings in "<state folder>emulator/<name>.state" between runs.
  void PlugAll(const std::vector<std::string>& names, EmulatorMemory memory = EmulatorMemory::Fresh);
  int UnitId(const std::string& name) const;  // 0: not plugged

  // Runs one command line. "" when it worked, else what was wrong (also logged).
  std::string Execute(const std::string& line);

  // Reads commands from a FIFO (created 0600 when missing) on a thread of its own.
  bool StartFifo(const std::string& path);
  void Stop();

 private:
  void ReadFifo(int fd);

  std::shared_ptr<emu::Emulator> emulator_;
  std::function<void(const std::string&)> log_;
  mutable std::mutex mu_;
  std::map<std::string, int> units_;
  EmulatorMemory memory_ = EmulatorMemory::Fresh;
  std::thread thread_;
  int stop_fd_ = -1;
};

// The program's backend for --emulate with options: hidapi, and the emulator beside it,
// wrapped in a tracing backend writing to log when log is set.
std::unique_ptr<HidBackend> CreateEmulatingBackend(std::shared_ptr<emu::Emulator> emulator,
                                                   std::function<void(const std::string&)> log);

}  // namespace tavrick
