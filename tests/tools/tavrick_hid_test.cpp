// tavrick-hid run as a user runs it, with bad input: every case gets a clear message and
// its exit status, and nothing is half-done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/Folders.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/Child.h"
#include "tests/support/TempFolder.h"

namespace tavrick {
namespace {

using test::ProgramRun;
using test::RunProgram;
using test::TempFolder;

class TavrickHid : public ::testing::Test {
 protected:
  ProgramRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), GetProgramFolder() + "tavrick-hid");
    return RunProgram(args, {{"XDG_DATA_HOME", home_.File("data")},
                             {"XDG_CONFIG_HOME", home_.File("config")},
                             {"XDG_STATE_HOME", home_.File("state")}});
  }
  TempFolder home_;
};

struct Case {
  std::vector<std::string> args;
  int status;
  const char* says;
};

void Expect(const ProgramRun& run, const Case& c) {
  std::string line;
  for (const auto& a : c.args) line += a + " ";
  EXPECT_EQ(run.status, c.status) << line << "\n" << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << line << "\n" << run.output;
}

TEST_F(TavrickHid, WordsAndNumbersGetPreciseMessages) {
  ASSERT_TRUE(home_.Write("config-other.xml",
                          "<config><device><mouse name=\"Other\" device_type=\"7\" device_attr=\"vela\">"
                          "<mode value=\"0\" vid=\"1209\" pid=\"0001\" dev_id=\"V15@\"/></mouse></device></config>"));
  const std::string other = home_.File("config-other.xml");
  const Case cases[] = {
      {{"--emulate", "--model", "abc", "--dump-settings"}, 2, "--model \"abc\" is not a number"},
      {{"--emulate", "--model", "0", "--dump-settings"}, 2, "--model 0 is out of range"},
      {{"--emulate", "--model", "99999999999999999999", "--apply"}, 2, "is out of range"},
      {{"--emulate", "query", "1", "zz"}, 2, "query code \"zz\" is not a hexadecimal number"},
      {{"--emulate", "query", "1", "100"}, 2, "query code 100 is out of range"},
      {{"--emulate", "--set"}, 2, "--set needs KEY=VALUE"},
      {{"--emulate", "--model"}, 2, "--model needs a model number"},
      {{"--emulate", "--config"}, 2, "--config needs a file"},
      {{"--emulate", "--flash"}, 2, "--flash needs a file"},
      {{"--emulate", "--set", "sleep_light=99999999999"}, 2, "sleep_light: 99999999999 is too large"},
      {{"--emulate", "--set", "sleep_light=6x"}, 2, "\"6x\" is not a whole number"},
      {{"--emulate", "--config", "/nonexistent/config.xml", "list"}, 2, "cannot read /nonexistent/config.xml"},
      // --config reaches the settings commands: this file knows only model 7.
      {{"--emulate", "--config", other, "--model", "1", "--set", "sleep_light=60"}, 2,
       "no supported mouse of that model"},
      {{"--emulate", "--config", other, "--model", "7", "--set", "sleep_light=60"}, 0, "set sleep_light=60"},
      {{"--emulate", "frobnicate"}, 2, "unknown command frobnicate"},
  };
  for (const auto& c : cases) Expect(Run(c.args), c);
}

// The firmware image goes through the program's file reader: only a regular file, never
// more than the cap plus one byte read.
TEST_F(TavrickHid, FlashRefusesWhatIsNotAnImageFile) {
  ASSERT_TRUE(home_.Write("empty.bin", ""));
  // 16 MiB and one byte, sparse: costs nothing on disk.
  const std::string big = home_.File("big.bin");
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (16 << 20) + 1), 0);
  ::close(fd);
  const Case cases[] = {
      {{"--emulate", "--flash", ".", "1"}, 2, "not a regular file"},
      {{"--emulate", "--flash", "/dev/zero", "1"}, 2, "not a regular file"},
      {{"--emulate", "--flash", home_.File("missing.bin"), "1"}, 2, "cannot be opened"},
      {{"--emulate", "--flash", home_.File("empty.bin"), "1"}, 2, "is empty"},
      {{"--emulate", "--flash", big, "1"}, 2, "larger than the limit of 16 MiB"},
  };
  for (const auto& c : cases) Expect(Run(c.args), c);
}

// The check after an emulated flash reads the bootloader that was written: the receiver's
// when the receiver was named.
TEST_F(TavrickHid, FlashCheckReadsTheBootloaderThatWasWritten) {
  ASSERT_TRUE(home_.Write("image.bin", std::string(100, '\x5A')));
  const Case cases[] = {
      {{"--emulate", "--flash", home_.File("image.bin"), "emu:1209:0001:1:1"}, 0, "112 bytes received, identical"},
      {{"--emulate", "--flash", home_.File("image.bin"), "emu:1209:0002:2:3"}, 0, "112 bytes received, identical"},
  };
  for (const auto& c : cases) Expect(Run(c.args), c);
}

// The emulated mouse keeps its memory between runs, as a real one does; --emulate=fresh
// starts from the factory state.
TEST_F(TavrickHid, EmulatedMouseRemembersBetweenRuns) {
  ASSERT_EQ(Run({"--emulate", "--set", "sleep_light=90", "--set", "button_respondtime=12", "--apply"}).status, 0);
  EXPECT_TRUE(home_.Exists("state/tavrick/emulator/vela-wired.state"));
  struct Case { std::vector<std::string> args; const char* sleep; const char* respond; };
  const Case cases[] = {
      {{"--emulate", "--dump-settings"}, "90", "12"},        // read back from the mouse's memory
      {{"--emulate=fresh", "--dump-settings"}, "60", "8"},   // factory state, nothing read
      {{"--emulate", "--dump-settings"}, "90", "12"},        // a fresh run changed no memory
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("\nsleep_light=") + c.sleep + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("\nbutton_respondtime=") + c.respond + "\n"), std::string::npos)
        << run.output;
  }
  // A state file that is not one is replaced by the factory state, never half-read.
  ASSERT_TRUE(home_.Write("state/tavrick/emulator/vela-wired.state", "power zz\n"));
  const ProgramRun run = Run({"--emulate", "--dump-settings"});
  EXPECT_NE(run.output.find("\nsleep_light=60\n"), std::string::npos) << run.output;
}

// The model's settings file as the tool keeps it, after a first run made it.
std::string ModelFile(const TempFolder& home) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(home.File("data")))
    if (e.path().filename() == "vela_data1.db") return e.path().string();
  return {};
}

TEST_F(TavrickHid, DamagedDatabaseIsMovedAsideAndTheUserTold) {
  ASSERT_EQ(Run({"--emulate", "--set", "sleep_light=36"}).status, 0);
  const std::string file = ModelFile(home_);
  ASSERT_FALSE(file.empty());
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(3 * 4096);
    const std::string junk(2 * 4096, '\x5A');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const ProgramRun run = Run({"--emulate", "--set", "sleep_light=90", "--apply", "--dump-settings"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("the settings database was damaged: it was moved to " + file + ".damaged-"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\nsleep_light=90\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nbutton_respondtime=8\n"), std::string::npos) << run.output;
  // Told once: the next run finds a sound file.
  const ProgramRun again = Run({"--emulate", "--dump-settings"});
  EXPECT_EQ(again.output.find("damaged"), std::string::npos) << again.output;
}

// A read-only settings file binds a process without CAP_DAC_OVERRIDE: the write is refused,
// the tool says so and exits 1, and the file keeps the old value.
TEST_F(TavrickHid, ReadOnlyDatabaseIsNotReportedAsStored) {
  ASSERT_EQ(Run({"--emulate", "--set", "sleep_light=36"}).status, 0);
  const std::string file = ModelFile(home_);
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const ProgramRun run = RunProgram({GetProgramFolder() + "tavrick-hid", "--emulate", "--set", "sleep_light=60"},
                                    {{"XDG_DATA_HOME", home_.File("data")},
                                     {"XDG_CONFIG_HOME", home_.File("config")},
                                     {"XDG_STATE_HOME", home_.File("state")}},
                                    test::ChildRights::NoFileOverride);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("sleep_light=60 was not stored: the database file cannot be written (read-only)"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("set sleep_light=60"), std::string::npos) << run.output;
  EXPECT_EQ(test::Query(file, "SELECT value FROM t_configdata WHERE profile = 1 AND key = 'sleep_light'"),
            (test::Rows{{"36"}}));
}

}  // namespace
}  // namespace tavrick
