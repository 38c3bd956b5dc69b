// The --emulate options: unit names, the control channel (also through a real FIFO) and the
// log of reports in hex.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/EmulatorControl.h"
#include "tests/support/TempFolder.h"

namespace tavrick {
namespace {

using namespace std::chrono_literals;

// Parses each comma list with the output vector pre-filled. On success the vector must hold
// exactly the listed units. On failure it must be empty and the error must name the offending
// word. An empty list and "fresh" both give all three units. A trailing comma is tolerated, but a
// lone "," is itself the bad word. Names are case-sensitive, and a repeated name is refused by
// naming it.
TEST(EmulatedUnits, NamesParseIntoUnitsOrNameTheWrongWord) {
  struct Case {
    const char* list;
    std::vector<std::string> names;
    const char* error;
  } cases[] = {
      {"", {"vela-wired", "vela-receiver", "kestrel-wired"}, ""},
      {"kestrel-wired", {"kestrel-wired"}, ""},
      {"vela-receiver,vela-wired", {"vela-receiver", "vela-wired"}, ""},
      {"vela-wired,hawk", {}, "hawk"},
      {"vela-wired,vela-wired", {}, "vela-wired"},
      {"vela-wired,", {"vela-wired"}, ""},
      {",", {}, ","},
      {"Vela-Wired", {}, "Vela-Wired"},
      {"fresh", {"vela-wired", "vela-receiver", "kestrel-wired"}, ""},  // the factory state, all units
      {"fresh,kestrel-wired", {"kestrel-wired"}, ""},
  };
  for (const auto& c : cases) {
    // The "stale" entry proves the parser replaces the vector rather than appending to it, and
    // that it empties the vector when it refuses.
    std::vector<std::string> names{"stale"};
    std::string error;
    // The call is expected to succeed exactly when the case lists at least one unit, so every
    // error case must return false.
    EXPECT_EQ(ParseEmulatedUnits(c.list, &names, &error), c.names.size() > 0) << c.list;
    EXPECT_EQ(names, c.names) << c.list;
    EXPECT_EQ(error, c.error) << c.list;
  }
}

// Collects every line the control logs. mu guards lines so that Lines() returns a whole copy even
// if the callback runs on another thread.
struct Fixture {
  std::shared_ptr<emu::Emulator> emu = std::make_shared<emu::Emulator>();
  std::mutex mu;
  std::vector<std::string> lines;
  // Members are initialised in declaration order, so emu, mu and lines exist before control takes
  // the emulator and the lambda that captures this. In reverse order, control is also destroyed
  // before them.
  EmulatorControl control{emu, [this](const std::string& l) {
                            std::lock_guard lock(mu);
                            lines.push_back(l);
                          }};
  std::vector<std::string> Lines() {
    std::lock_guard lock(mu);
    return lines;
  }
  // The next report on the unit's settings interface (empty when none within 1 s).
  std::vector<uint8_t> NextInput(const std::string& name) {
    // Opens a new handle on the unit's current settings path for each call, so it follows the id
    // the control now holds. A handle of 0 or less counts as a failed open, and then the read is
    // skipped.
    const int handle = emu->Open(emu->SettingsPath(control.UnitId(name)));
    uint8_t buffer[65] = {};
    const int n = handle > 0 ? emu->Read(handle, buffer, sizeof buffer, 1000) : -1;
    if (handle > 0) emu->Close(handle);
    // Only the first four bytes are kept, because the cases compare just that much of each report.
    return n > 0 ? std::vector<uint8_t>(buffer, buffer + 4) : std::vector<uint8_t>{};
  }
};

TEST(EmulatorControl, CommandsReachTheUnits) {
  Fixture f;
  // Only two units are plugged, so kestrel-wired is a known name that is not plugged.
  f.control.PlugAll({"vela-wired", "vela-receiver"});
  struct Case {
    const char* line;
    const char* error;
    const char* unit;                // whose input to read ("" for none)
    // A successful command queues a report on the unit. For example, "dpi vela-wired 33" gives C2
    // 21 00 00 because 33 is 0x21, so decimal and hex give the same report. "link vela-receiver 1
    // 60 1" gives C0 01 3C 01, with 60 = 0x3C.
    std::vector<uint8_t> report;     // first four bytes
  } cases[] = {
      {"dpi vela-wired 0x21", "", "vela-wired", {0xC2, 0x21, 0x00, 0x00}},
      {"dpi vela-wired 33", "", "vela-wired", {0xC2, 0x21, 0x00, 0x00}},
      {"battery vela-receiver 9 0", "", "vela-receiver", {0xC0, 0x01, 0x09, 0x00}},
      {"link vela-receiver 0", "", "vela-receiver", {0xC0, 0x00, 0x00, 0x00}},
      {"link vela-receiver 1 60 1", "", "vela-receiver", {0xC0, 0x01, 0x3C, 0x01}},
      {"battery vela-receiver 101 0", "not understood", "", {}},
      {"dpi vela-wired 256", "not understood", "", {}},
      {"dpi vela-wired", "not understood", "", {}},
      {"link vela-receiver 2", "not understood", "", {}},
      {"wiggle vela-wired", "not understood", "", {}},
      {"dpi hawk 0x21", "unknown unit hawk", "", {}},
      {"dpi kestrel-wired 0x21", "not plugged", "", {}},
      {"plug vela-wired", "already plugged", "", {}},
      {"unplug", "a unit name is missing", "", {}},
      {"", "", "", {}},
  };
  // Execute returns the refusal text, or an empty string when the line is accepted or blank. The
  // report is read only for cases that name a unit.
  for (const auto& c : cases) {
    EXPECT_EQ(f.control.Execute(c.line), c.error) << c.line;
    if (c.unit[0]) {
      EXPECT_EQ(f.NextInput(c.unit), c.report) << c.line;
    }
  }
  // Every refusal is in the log with the line that caused it.
  const auto lines = f.Lines();
  // Nine cases are refused, from "battery ... 101" through "unplug". The count of 9 also shows
  // that accepted lines and the blank line add nothing to the log. Each entry has the form
  // "control: <line>: <reason>".
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "control: battery vela-receiver 101 0: not understood");
}

TEST(EmulatorControl, UnplugAndPlugKeepTheSettingsAndDumpShowsThem) {
  Fixture f;
  f.control.PlugAll({"vela-wired"});
  // The id is taken before the unplug, because replugging gives the unit a different id.
  const int first = f.control.UnitId("vela-wired");
  emu::MouseSettings s = f.emu->Settings(first);
  s.report_rate = 8;
  s.dpi_levels = 0x23;
  f.emu->SetSettings(first, s);
  EXPECT_EQ(f.control.Execute("unplug vela-wired"), "");
  EXPECT_FALSE(f.emu->IsPlugged(first));
  // A second unplug is refused, and that refusal becomes the first log line.
  EXPECT_EQ(f.control.Execute("unplug vela-wired"), "not plugged");
  EXPECT_EQ(f.control.Execute("plug vela-wired"), "");
  const int second = f.control.UnitId("vela-wired");
  // The new id differs from the old one, yet report_rate 8 carries over: the control keeps the
  // settings across an unplug and replug of the same name.
  EXPECT_NE(second, first);
  EXPECT_TRUE(f.emu->IsPlugged(second));
  EXPECT_EQ(f.emu->Settings(second).report_rate, 8);
  EXPECT_EQ(f.control.Execute("dump"), "");
  const auto lines = f.Lines();
  // Exactly two lines: the "not plugged" refusal and the dump. rfind with position 0 tests only
  // for this prefix. dpi_levels 0x23 is printed as 23 in hex.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("dump vela-wired: report_rate=8 dpi_levels=23 dpi_codes=4,8,16,32,64,120 ", 0), 0u)
      << lines[1];
}

TEST(EmulatorControl, FifoCommandsAndTheHexLog) {
  test::TempFolder tmp;
  EmulationLog log;
  ASSERT_TRUE(log.Open(tmp.File("emulate.log")));
  auto emu = std::make_shared<emu::Emulator>();
  EmulatorControl control(emu, [&](const std::string& l) { log.Line(l); });
  control.PlugAll({"vela-wired"});
  // From here, commands written to the control path reach the units through the FIFO, and their
  // log lines go to emulate.log.
  ASSERT_TRUE(control.StartFifo(tmp.File("control")));
  // A refusal: the FIFO must be a FIFO.
  EmulatorControl other(emu, nullptr);
  // emulate.log is a regular file. The second control, which has no log callback, must refuse it.
  EXPECT_FALSE(other.StartFifo(tmp.File("emulate.log")));

  // Two writers, each closing after its line, as shell redirections do.
  for (const char* line : {"dpi vela-wired 0x21\n", "dump\n"}) {
    // Opening a FIFO write-only without O_NONBLOCK blocks until a reader has it open. Each writer
    // then closes, so the reader must survive end-of-file between the two lines.
    const int fd = ::open(tmp.File("control").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, line, std::strlen(line)), static_cast<ssize_t>(std::strlen(line)));
    ::close(fd);
  }
  // Commands are handled asynchronously, so this polls for up to 200 × 10 ms = 2 s until the dump
  // line appears.
  for (int i = 0; i < 200 && tmp.Read("emulate.log").find("dump vela-wired") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  // Stops the FIFO reader before the final check on the log.
  control.Stop();
  EXPECT_NE(tmp.Read("emulate.log").find("dump vela-wired: "), std::string::npos);

  // The program's backend writes every report to the same log in hex.
  auto backend = CreateEmulatingBackend(emu, [&](const std::string& l) { log.Line(l); });
  auto device = backend->Open(emu->SettingsPath(control.UnitId("vela-wired")));
  ASSERT_NE(device, nullptr);
  uint8_t report[65] = {};
  // The earlier "dpi vela-wired 0x21" queued this report. Reading it through the backend is what
  // writes the hex line checked below.
  ASSERT_GT(device->Read(report, sizeof report, 1000), 0);  // the queued 0xC2
  const std::string text = tmp.Read("emulate.log");
  // "<-" marks a report read from the device, and the bytes are printed in upper-case hex,
  // separated by spaces.
  EXPECT_NE(text.find("<- " + emu->SettingsPath(control.UnitId("vela-wired")) + "  C2 21 00"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace tavrick
