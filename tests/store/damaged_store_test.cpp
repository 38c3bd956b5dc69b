// A damaged or read-only settings file: every read and write says it failed, a damaged file
// is moved aside whole at open, and nothing unread reaches the mouse.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "store/Profiles.h"
#include "store/SettingsDatabase.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/Child.h"
#include "tests/support/TempFolder.h"
#include "tests/support/device/SessionRig.h"

namespace tavrick {
namespace {

using test::TempFolder;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Overwrite(const std::string& path, size_t at, size_t length) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  const std::string junk(length, '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// A model file of several pages, closed (its journal checkpointed into it).
std::string MakeModelFile(const TempFolder& folder, const char* model) {
  SettingsDatabase db;
  EXPECT_TRUE(db.OpenForDevice(folder.Path(), model));
  EXPECT_GT(InitProfiles(db, "Profile", nullptr), 0);
  for (int i = 0; i < 40; ++i) EXPECT_GT(db.CreateMacro("macro " + std::to_string(i)), 0);
  EXPECT_TRUE(db.CloseDevice());
  return folder.File(std::string("db/") + model + "_data1.db");
}

TEST(DamagedStore, DamagedFileIsMovedAsideWholeAtOpen) {
  struct Case {
    const char* name;
    void (*damage)(const std::string& path);
  };
  const Case cases[] = {
      {"two pages in the middle", [](const std::string& p) { Overwrite(p, 4 * 4096, 2 * 4096); }},
      {"the header", [](const std::string& p) { Overwrite(p, 0, 100); }},
      {"cut in half", [](const std::string& p) { ::truncate(p.c_str(), 5 * 4096 + 100); }},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = MakeModelFile(folder, "m");
    c.damage(path);
    const std::string damaged = Bytes(path);
    SettingsDatabase db;
    ASSERT_TRUE(db.OpenForDevice(folder.Path(), "m")) << c.name;
    const std::string aside = db.TakeMovedAsideNotice();
    EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << c.name << ": " << aside;
    EXPECT_EQ(Bytes(aside), damaged) << c.name;  // kept byte for byte
    // The fresh file starts empty and takes the defaults.
    EXPECT_GT(InitProfiles(db, "Profile", nullptr), 0) << c.name;
    std::string value;
    EXPECT_TRUE(db.GetConfigValue(1, "button_respondtime", value)) << c.name;
    EXPECT_EQ(value, "8") << c.name;
    std::vector<MacroInfo> macros;
    EXPECT_EQ(db.ListMacros(macros), 0) << c.name;  // nothing half-read was kept
  }
}

TEST(DamagedStore, SoundFileIsLeftAlone) {
  TempFolder folder;
  const std::string path = MakeModelFile(folder, "m");
  SettingsDatabase db;
  ASSERT_TRUE(db.OpenForDevice(folder.Path(), "m"));
  EXPECT_EQ(db.TakeMovedAsideNotice(), "");
  std::vector<MacroInfo> macros;
  EXPECT_EQ(db.ListMacros(macros), 40);
}

// Damage that appears while the file is open: reads fail as damaged, and the session sends
// nothing built from them (no zeros reach the mouse).
TEST(DamagedStore, UnreadableSettingsAreNeverSent) {
  test::SessionRig rig;
  const int unit = rig.Plug(emu::VelaWired());
  ASSERT_TRUE(rig.session->ReadMouseSettings(ReadMode::Full));
  ASSERT_EQ(rig.db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"), kSqliteOk);
  struct stat st {};
  ASSERT_EQ(::stat(rig.db.Path().c_str(), &st), 0);
  Overwrite(rig.db.Path(), 4096, static_cast<size_t>(st.st_size) - 4096);  // every page but the first
  sqlite3_db_release_memory(rig.db.handle());

  std::string value;
  const StoreResult read = rig.db.GetConfigValue(rig.profile, "sleep_light", value);
  EXPECT_EQ(read.error(), StoreError::Damaged) << read.Describe();
  EXPECT_EQ(rig.db.GetConfigInt(rig.profile, "dpi_count").status().error(), StoreError::Damaged);
  EXPECT_EQ(rig.db.SetConfigValue(rig.profile, "sleep_light", 60).error(), StoreError::Damaged);
  std::vector<KeyAssignment> keys;
  EXPECT_EQ(rig.db.ListKeyAssignments(rig.profile, keys), -1);

  rig.ForgetWritten(unit);
  rig.hooks.Clear();
  struct Send {
    const char* name;
    bool (MouseSession::*send)();
  };
  const Send sends[] = {
      {"power", &MouseSession::SendPowerSettings},    {"dpi levels", &MouseSession::SendDpiLevels},
      {"dpi colours", &MouseSession::SendDpiColors},  {"report rate", &MouseSession::SendReportRate},
      {"lift-off", &MouseSession::SendLiftOffAndSensor},
  };
  for (const auto& s : sends) EXPECT_FALSE((rig.session.get()->*s.send)()) << s.name;
  EXPECT_FALSE(rig.session->SendButtonAssignments());
  EXPECT_TRUE(rig.Written(unit).empty());  // not one frame went out
  EXPECT_EQ(rig.hooks.Count("failure 0"), 6);
}

// A read-only file in a writable folder, for a process that file modes bind (tests run as
// root: the child drops CAP_DAC_OVERRIDE): reads work, every write says it failed.
TEST(ReadOnlyStore, WritesFailAndSayWhy) {
  TempFolder folder;
  const std::string path = MakeModelFile(folder, "m");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const int status = test::RunInChild(
      [&] {
        SettingsDatabase db;
        if (!db.OpenForDevice(folder.Path(), "m")) return 10;
        std::string value;
        if (!db.GetConfigValue(1, "sleep_light", value) || value != "1") return 11;
        const StoreResult write = db.SetConfigValue(1, "sleep_light", 60);
        if (write.ok() || write.error() != StoreError::ReadOnly) return 12;
        if (db.RenameProfile(1, "x").ok() || db.ActivateProfile(2).ok()) return 13;
        if (db.CreateMacro("m") != 0) return 14;
        if (!db.GetConfigValue(1, "sleep_light", value) || value != "1") return 15;
        return 0;
      },
      test::ChildRights::NoFileOverride);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::Query(path, "SELECT value FROM t_configdata WHERE profile = 1 AND key = 'sleep_light'"),
            (test::Rows{{"1"}}));
}

}  // namespace
}  // namespace tavrick
