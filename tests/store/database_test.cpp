// The SQLite wrapper, the database file of a model and its schema, and the settings keys.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "store/SQLiteDB.h"
#include "store/SettingsDatabase.h"
#include "store/SettingsKeys.h"
#include "tests/store/StoreTestSupport.h"

namespace tavrick {
namespace {

using test::ModelDb;
using test::One;
using test::Query;
using test::RunSql;
using test::TempFolder;

TEST(SQLiteWrapper, ClosedDatabaseAndEmptyStatementAnswerMisuse) {
  SQLiteDB db;
  SQLiteStatement st;
  // A default-built SQLiteDB and SQLiteStatement hold no handle, so every call here must answer
  // kSqliteMisuse or a neutral value (-1 row id, 0 and null columns) rather than reach SQLite with
  // a null handle.
  EXPECT_TRUE(db.Close());
  EXPECT_EQ(db.LastInsertRowId(), -1);
  EXPECT_EQ(db.Exec("SELECT 1"), kSqliteMisuse);
  EXPECT_EQ(db.Prepare(st, "SELECT 1"), kSqliteMisuse);
  EXPECT_FALSE(st.HasStatement());
  EXPECT_EQ(st.BindInt(1, 5), kSqliteMisuse);
  EXPECT_EQ(st.BindText(1, "x"), kSqliteMisuse);
  EXPECT_EQ(st.Step(), kSqliteMisuse);
  EXPECT_EQ(st.ColumnInt(0), 0);
  EXPECT_EQ(st.ColumnText(0), nullptr);
  // A null path is refused outright, even with kOpenCreate.
  EXPECT_FALSE(db.Open(nullptr, kOpenCreate));

  // On the closed handle the constructor's begin cannot run, so began() is false and End has
  // nothing to commit; active() stays true because the object was never ended.
  SQLiteAutoTransaction tr(&db);
  EXPECT_TRUE(tr.active());
  EXPECT_FALSE(tr.began());
  EXPECT_FALSE(tr.End());
  // With no database at all, neither Begin nor End can succeed.
  SQLiteAutoTransaction none(nullptr);
  EXPECT_FALSE(none.Begin());
  EXPECT_FALSE(none.End());
}

// Columns are found by the name the query gives them; a name the result lacks gives -1, and
// reading at -1 or past the last column gives 0 and null rather than whatever SQLite does.
TEST(SQLiteWrapper, ColumnsByNameAndOutsideTheResult) {
  TempFolder folder;
  SQLiteDB db;
  const std::string path = folder.File("c.db");
  ASSERT_TRUE(db.Open(path.c_str(), kOpenCreate));
  SQLiteStatement st;
  // The aliases give the two result columns the names first and second, at indexes 0 and 1.
  ASSERT_EQ(db.Prepare(st, "SELECT 7 AS first, 'text' AS second"), kSqliteOk);
  ASSERT_EQ(st.Step(), kSqliteRow);
  EXPECT_EQ(st.ColumnIndex("first"), 0);
  EXPECT_EQ(st.ColumnIndex("second"), 1);
  EXPECT_EQ(st.ColumnIndex("third"), -1);
  // A prefix of a column name does not match: lookup compares whole names.
  EXPECT_EQ(st.ColumnIndex("firs"), -1);
  EXPECT_EQ(st.ColumnInt(st.ColumnIndex("first")), 7);
  EXPECT_EQ(st.ColumnString(st.ColumnIndex("second")), "text");
  // -1 is what ColumnIndex gives for a missing name, so reading at it must stay harmless; 2 is one
  // past the last of the two columns, and 100 is far beyond it.
  for (int outside : {-1, 2, 100}) {
    EXPECT_EQ(st.ColumnInt(outside), 0) << outside;
    EXPECT_EQ(st.ColumnText(outside), nullptr) << outside;
    EXPECT_EQ(st.ColumnString(outside), "") << outside;
  }
  // A statement that was never prepared has no columns, so every name lookup on it gives -1.
  SQLiteStatement empty;
  EXPECT_EQ(empty.ColumnIndex("first"), -1);
}

TEST(SQLiteWrapper, OpenPrepareReuseAndTransientText) {
  TempFolder folder;
  SQLiteDB db;
  const std::string path = folder.File("w.db");
  // kOpenExisting never creates the file, so with nothing at the path the open fails.
  EXPECT_FALSE(db.Open(path.c_str(), kOpenExisting));  // no such file
  ASSERT_TRUE(db.Open(path.c_str(), kOpenCreate));
  // One reads through its own connection, so this checks that an open with kOpenCreate switched
  // the file itself to write-ahead logging.
  EXPECT_EQ(One(path, "PRAGMA journal_mode"), "wal");
  ASSERT_EQ(db.Exec("CREATE TABLE t(a INTEGER, b TEXT)"), kSqliteOk);
  {
    SQLiteStatement empty;
    // A null SQL text is refused as misuse.
    EXPECT_EQ(db.Prepare(empty, nullptr), kSqliteMisuse);
  }

  SQLiteStatement st;
  ASSERT_EQ(db.Prepare(st, "INSERT INTO t(a, b) VALUES (?, ?)"), kSqliteOk);
  // A second prepare on the same object finalizes the first statement: only one remains.
  ASSERT_EQ(db.Prepare(st, "INSERT INTO t(a, b) VALUES (?, ?)"), kSqliteOk);
  int live = 0;
  // sqlite3_next_stmt walks every statement still prepared on the connection, so a count of 1
  // shows the first prepare was finalized, not leaked.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) ++live;
  EXPECT_EQ(live, 1);

  // The bound text must survive its buffer: it is overwritten before the step.
  std::string buffer = "kept text";
  ASSERT_EQ(st.BindInt(1, 7), kSqliteOk);
  ASSERT_EQ(st.BindText(2, buffer), kSqliteOk);
  // The buffer keeps its length but loses its text, so the step below inserts "kept text" only if
  // BindText had SQLite keep its own copy.
  buffer.assign(buffer.size(), 'X');
  EXPECT_EQ(st.Step(), kSqliteDone);
  // The first row of a new table gets rowid 1.
  EXPECT_EQ(db.LastInsertRowId(), 1);

  // Preparing again on st replaces the insert with a select; the third column is SQL NULL on
  // purpose.
  ASSERT_EQ(db.Prepare(st, "SELECT a, b, NULL FROM t"), kSqliteOk);
  ASSERT_EQ(st.Step(), kSqliteRow);
  EXPECT_EQ(st.ColumnInt(0), 7);
  EXPECT_EQ(st.ColumnString(1), "kept text");
  // A NULL column reads as an empty string.
  EXPECT_EQ(st.ColumnString(2), "");
  // The table holds one row, so the second step finishes with done.
  EXPECT_EQ(st.Step(), kSqliteDone);

  // A statement on a missing table leaves the object empty; its step is then misuse.
  EXPECT_NE(db.Prepare(st, "SELECT * FROM missing"), kSqliteOk);
  EXPECT_FALSE(st.HasStatement());
  EXPECT_EQ(st.Step(), kSqliteMisuse);
  // Closing an open database reports success, and IsOpen then turns false.
  EXPECT_TRUE(db.Close());
  EXPECT_FALSE(db.IsOpen());
}

TEST(SQLiteWrapper, TransactionCommitsOnlyWhenEndedAndNests) {
  TempFolder folder;
  SQLiteDB db;
  const std::string path = folder.File("t.db");
  ASSERT_TRUE(db.Open(path.c_str(), kOpenCreate));
  ASSERT_EQ(db.Exec("CREATE TABLE t(a INTEGER)"), kSqliteOk);
  {
    SQLiteAutoTransaction tr(&db);
    EXPECT_FALSE(tr.Begin());  // already begun by the constructor
    // The Exec results are not checked here: only the commit or rollback decides which rows the
    // file keeps.
    db.Exec("INSERT INTO t VALUES (1)");
  }  // dropped without End: rolled back
  // One reads through its own connection and sees only committed rows, so a count of 0 shows the
  // destructor rolled the insert back.
  EXPECT_EQ(One(path, "SELECT count(*) FROM t"), "0");
  {
    SQLiteAutoTransaction outer(&db);
    db.Exec("INSERT INTO t VALUES (2)");
    {
      // An inner transaction begun while the outer one is still open nests inside it; its Rollback
      // must not end the outer one.
      SQLiteAutoTransaction inner(&db);
      db.Exec("INSERT INTO t VALUES (3)");
      EXPECT_TRUE(inner.Rollback());  // undoes 3 only
    }
    {
      SQLiteAutoTransaction inner(&db);
      db.Exec("INSERT INTO t VALUES (4)");
      EXPECT_TRUE(inner.End());  // kept for the outer commit
    }
    // Even after the inner End, the other connection still sees no rows: the inner End keeps its
    // row only for the outer commit.
    EXPECT_EQ(One(path, "SELECT count(*) FROM t"), "0");  // nothing visible before the commit
    EXPECT_TRUE(outer.End());
  }
  // Only 2 and 4 survive: 1 was rolled back by the destructor, and 3 by the inner Rollback.
  EXPECT_EQ(Query(path, "SELECT a FROM t ORDER BY a"), (test::Rows{{"2"}, {"4"}}));
}

// The exact CREATE text sqlite_master keeps for a new file, tabs and spacing included, in creation
// order: eight tables and seven indexes, 15 entries in all. Any change to the whitespace of the
// store's statements fails the comparison.
const char* const kStoredSchema[] = {
      "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)",
      "CREATE TABLE t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)",
      "CREATE INDEX profileindex ON t_profile_data(profile)",
      "CREATE TABLE t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
      "CREATE INDEX keyindex ON t_key_macro_data(key_id)",
      "CREATE TABLE t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)",
      "CREATE INDEX otheridindex ON t_key_otherdata(macro_value)",
      "CREATE TABLE t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   name TEXT, play_type INTEGER, play_times INTEGER, delay_type INTEGER, delay_time INTEGER)",
      "CREATE INDEX macroidindex ON t_macro_data(macro_id)",
      "CREATE TABLE t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
      "CREATE INDEX macrorecordindex ON t_macrorecord(record_id)",
      "CREATE TABLE t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value1 INTEGER, color_value2 INTEGER, color_value3 INTEGER, color_value4 INTEGER,\t\t\t\t\t\t\t\t\t\tcolor_value5 INTEGER, color_value6 INTEGER, color_value7 INTEGER,\t\t\t\t\t\t\t\t\t\tconfig_func INTEGER, reserved INTEGER, status INTEGER)",
      "CREATE INDEX lightindex ON t_light_data(light_id)",
      "CREATE TABLE t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
      "CREATE INDEX keylightindex ON t_key_light_data(keylight_id)",
};

TEST(SettingsDatabaseFile, NewFileHoldsExactlyTheSchemaAndNoRows) {
  ModelDb m;
  ASSERT_TRUE(m.opened);
  EXPECT_TRUE(m.db.IsOpenForDevice());
  EXPECT_EQ(m.db.Path(), m.path);
  test::Rows expected;
  for (const char* sql : kStoredSchema) expected.push_back({sql});
  // sqlite_master keeps each statement as written, rowid order follows creation order, and names
  // beginning with sqlite_ (such as the sequence table that AUTOINCREMENT makes) are left out as
  // internal.
  EXPECT_EQ(Query(m.path, "SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"), expected);
  // Every table of a new file starts with no rows.
  for (const char* table : {"t_configdata", "t_profile_data", "t_key_macro_data", "t_key_otherdata", "t_macro_data",
                            "t_macrorecord", "t_light_data", "t_key_light_data"})
    EXPECT_EQ(One(m.path, std::string("SELECT count(*) FROM ") + table), "0") << table;
}

TEST(SettingsDatabaseFile, ReopenKeepsDataAndCompletesAHalfCreatedFile) {
  TempFolder folder;
  // Writing db/.keep makes the db folder exist so that RunSql can create the model file inside it.
  ASSERT_TRUE(folder.Write("db/.keep", ""));
  // A file holding only t_configdata stands for a file whose creation stopped partway.
  ASSERT_TRUE(RunSql(folder.File("db/half_data1.db"), "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY "
                                                   "AUTOINCREMENT, profile INTEGER, key TEXT, value TEXT)"));
  SettingsDatabase db;
  ASSERT_TRUE(db.OpenForDevice(folder.Path(), "half"));
  // Opening adds the 14 missing entries, for the 15 of kStoredSchema.
  EXPECT_EQ(One(folder.File("db/half_data1.db"), "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"), "15");
  ASSERT_NE(db.CreateMacro("kept"), 0);
  EXPECT_TRUE(db.CloseDevice());
  EXPECT_FALSE(db.IsOpenForDevice());
  // After CloseDevice a write fails with id 0; it does not reopen the file.
  EXPECT_EQ(db.CreateMacro("closed"), 0);
  // A trailing slash on the folder still names the same file, so the macro written before the
  // close is read back.
  ASSERT_TRUE(db.OpenForDevice(folder.Path() + "/", "half"));
  std::vector<MacroInfo> macros;
  ASSERT_EQ(db.ListMacros(macros), 1);
  EXPECT_EQ(macros[0].name, "kept");
}

TEST(SettingsDatabaseFile, SwitchingModelsWritesIntoTheNewModelsFile) {
  TempFolder folder;
  SettingsDatabase db;
  ASSERT_TRUE(db.OpenForDevice(folder.Path(), "first"));
  ASSERT_NE(db.CreateMacro("in first"), 0);
  // Opening the current model again succeeds and keeps the same file open.
  EXPECT_TRUE(db.OpenForDevice(folder.Path(), "first"));  // same file: stays open
  ASSERT_TRUE(db.OpenForDevice(folder.Path(), "second"));
  ASSERT_NE(db.CreateMacro("in second"), 0);
  // Each model's file holds only the macro written while it was current.
  EXPECT_EQ(Query(folder.File("db/first_data1.db"), "SELECT name FROM t_macro_data"), (test::Rows{{"in first"}}));
  EXPECT_EQ(Query(folder.File("db/second_data1.db"), "SELECT name FROM t_macro_data"), (test::Rows{{"in second"}}));
}

// A switch keeps the previous model's connection open for the switch back; it is taken back
// only while the path still names the file it was opened on.
TEST(SettingsDatabaseFile, SwitchingBackWritesIntoTheFileThePathNamesNow) {
  struct Case {
    const char* name;
    // Run while the second model is current, so the first model's connection is only kept aside at
    // that moment.
    std::function<void(TempFolder&)> meanwhile;  // done to the first model's file while the second is current
    test::Rows atPath;                            // the macros the first model's path holds afterwards
    test::Rows old;                               // the macros of the file moved away, if one was
  } cases[] = {
      {"left alone", [](TempFolder&) {}, {{"before"}, {"after"}}, {}},
      {"moved away",
       [](TempFolder& f) { ASSERT_EQ(::rename(f.File("db/first_data1.db").c_str(), f.File("old.db").c_str()), 0); },
       {{"after"}}, {{"before"}}},
      {"deleted", [](TempFolder& f) { ASSERT_EQ(::unlink(f.File("db/first_data1.db").c_str()), 0); }, {{"after"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    SettingsDatabase db;
    ASSERT_TRUE(db.OpenForDevice(folder.Path(), "first"));
    ASSERT_NE(db.CreateMacro("before"), 0);
    ASSERT_TRUE(db.OpenForDevice(folder.Path(), "second"));
    // Checkpointing copies the kept-aside connection's WAL into its main file, so a rename in the
    // "moved away" case carries "before" along with it.
    db.CheckpointKeptAside();  // what a file moved away takes with it
    c.meanwhile(folder);
    // Switching back reuses the kept connection only while the path still names its file; when the
    // file was moved or deleted, a new file is made at the path, so "after" is alone there.
    ASSERT_TRUE(db.OpenForDevice(folder.Path(), "first"));
    ASSERT_NE(db.CreateMacro("after"), 0);
    EXPECT_EQ(Query(folder.File("db/first_data1.db"), "SELECT name FROM t_macro_data ORDER BY macro_id"), c.atPath);
    if (!c.old.empty()) {
      // The moved file keeps "before" and gets nothing written after the move.
      EXPECT_EQ(Query(folder.File("old.db"), "SELECT name FROM t_macro_data ORDER BY macro_id"), c.old);
    }
    // Closing closes the connection kept aside too: SQLite removes a WAL file with its last
    // connection.
    EXPECT_TRUE(db.CloseDevice());
    // With no WAL file left for either model, both connections, the current one and the one kept
    // aside, were closed.
    EXPECT_FALSE(folder.Exists("db/first_data1.db-wal"));
    EXPECT_FALSE(folder.Exists("db/second_data1.db-wal"));
  }
}

TEST(SettingsDatabaseFile, BrokenFileIsMovedAsideAndBadModelNameIsRefused) {
  TempFolder folder;
  // 4096 bytes of one letter have no SQLite header, so the open finds the file is not a database.
  ASSERT_TRUE(folder.Write("db/junk_data1.db", std::string(4096, 'J')));
  SettingsDatabase db;
  // Not a database: moved aside whole (never deleted) and a fresh file made in its place.
  EXPECT_TRUE(db.OpenForDevice(folder.Path(), "junk"));
  EXPECT_TRUE(db.IsOpenForDevice());
  const std::string aside = db.TakeMovedAsideNotice();
  // rfind with position 0 tests only that the aside path begins with the original path plus
  // ".damaged-"; what follows the dash is not fixed here.
  ASSERT_EQ(aside.rfind(folder.File("db/junk_data1.db.damaged-"), 0), 0u) << aside;
  std::ifstream in(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'J'));
  // Taking the notice clears it, so a second call returns an empty string.
  EXPECT_EQ(db.TakeMovedAsideNotice(), "");  // told once
  // The fresh file made in place of the junk passes SQLite's own quick check.
  EXPECT_EQ(Query(folder.File("db/junk_data1.db"), "PRAGMA quick_check"), (test::Rows{{"ok"}}));
  // The file name is built from the model name, so empty names and names with a slash are refused;
  // "../escape" would otherwise put escape_data1.db beside the db folder, which the next line
  // checks.
  for (const char* bad : {"", "../escape", "a/b"}) EXPECT_FALSE(db.OpenForDevice(folder.Path(), bad)) << bad;
  EXPECT_FALSE(folder.Exists("escape_data1.db"));
}

TEST(SettingsDatabaseFile, InstanceIsOneObject) {
  // Each call returns the same object.
  EXPECT_EQ(&SettingsDatabase::Instance(), &SettingsDatabase::Instance());
}

// The keys a new profile starts with, in order.
const std::pair<const char*, const char*> kExpectedDefaults[] = {
    {"version", "1.0.1"}, {"lightmode", "3"}, {"sleep_light", "1"}, {"move_wakeup", "1"},
    {"move_closelight", "1"}, {"report_rate", "2"}, {"report_rate_wireless", "1"}, {"report_count", "4"},
    {"report_flag", "127"}, {"button_respondtime", "8"}, {"sensor_flag", "53"}, {"liftoff_height", "1"},
    {"scroll_flag", "1"}, {"e-sports_flag", "0"}, {"leftbtn_lock", "1"}, {"dpi_flag", "6"}, {"dpi_index", "1"},
    {"dpi_count", "6"}, {"dpi_group0_value", "800"}, {"dpi_group1_value", "1600"}, {"dpi_group2_value", "2400"},
    {"dpi_group3_value", "3200"}, {"dpi_group4_value", "6400"}, {"dpi_group5_value", "26000"},
    {"dpi_group6_value", "26000"}, {"dpi_group7_value", "0"}, {"dpi_group0_rgb", "255"},
    {"dpi_group1_rgb", "16711680"}, {"dpi_group2_rgb", "65280"}, {"dpi_group3_rgb", "65535"},
    {"dpi_group4_rgb", "16711935"}, {"dpi_group5_rgb", "16776960"}, {"dpi_group6_rgb", "16712191"},
    {"dpi_group7_rgb", "16777215"}, {"dpi_group8_rgb", "2139135"}, {"mouse_speed", "10"},
    {"mouse_sensitivity", "1"}, {"wheel_scrollflag", "0"}, {"wheel_scrolllines", "3"},
    {"doubleclick_time", "550"},
};

TEST(SettingsConfig, NewProfileHasEveryDefaultOnceAndOnlyExistingKeysUpdate) {
  ModelDb m;
  ProfileRecord p;
  p.name = "P";
  const int id = m.db.AddProfile(p);
  ASSERT_GT(id, 0);
  test::Rows expected;
  // Each default row carries the new profile's id, listed in config_id order, which is the order
  // of insertion.
  for (const auto& [key, value] : kExpectedDefaults) expected.push_back({std::to_string(id), key, value});
  EXPECT_EQ(Query(m.path, "SELECT profile, key, value FROM t_configdata ORDER BY config_id"), expected);

  // The value starts as "stale" so that the read must overwrite it.
  std::string value = "stale";
  EXPECT_TRUE(m.db.GetConfigValue(id, "dpi_group5_value", value));
  EXPECT_EQ(value, "26000");
  EXPECT_TRUE(m.db.SetConfigValue(id, "dpi_index", 3));
  EXPECT_EQ(m.db.GetConfigInt(id, "dpi_index"), 3);
  // Non-ASCII bytes are stored and read back unchanged.
  EXPECT_TRUE(m.db.SetConfigValue(id, "dpi_group0_value", "\xE4\xB8\xAD 1200"));  // text passes as UTF-8
  EXPECT_TRUE(m.db.GetConfigValue(id, "dpi_group0_value", value));
  EXPECT_EQ(value, "\xE4\xB8\xAD 1200");

  // Unknown keys and other profiles are not created by an update.
  EXPECT_TRUE(m.db.SetConfigValue(id, "no_such_key", "1"));
  EXPECT_FALSE(m.db.GetConfigValue(id, "no_such_key", value));
  // A failed read clears the output string.
  EXPECT_EQ(value, "");
  EXPECT_TRUE(m.db.SetConfigValue(id + 1, "dpi_index", "2"));
  EXPECT_FALSE(m.db.GetConfigValue(id + 1, "dpi_index", value));
  // A missing key is "not there", never a zero that could be sent.
  EXPECT_EQ(m.db.GetConfigInt(id + 1, "dpi_index").status().error(), StoreError::NotFound);
  // Still 40 rows, one for each default: the two updates that matched nothing added none.
  EXPECT_EQ(One(m.path, "SELECT count(*) FROM t_configdata"), "40");
}

TEST(SettingsConfig, ClosedDatabaseFailsEveryOperationQuietly) {
  SettingsDatabase db;
  std::string text = "x";
  // The vector starts with two entries so the test can show a failed list clears it.
  std::vector<ProfileRecord> profiles(2);
  std::vector<KeyAssignment> keys(1);
  std::vector<LightModeRecord> lights(1);
  std::vector<MacroInfo> macros;
  std::vector<MacroRecord> records;
  KeyAssignment key;
  key.macro_value = 1;
  LightModeRecord light;
  MacroInfo macro;
  // The name is set beforehand so the test can show a failed GetMacro leaves its output as it was,
  // unlike GetConfigValue, which clears its string.
  macro.name = "untouched";
  EXPECT_FALSE(db.SetConfigValue(1, "dpi_index", "1"));
  EXPECT_FALSE(db.GetConfigValue(1, "dpi_index", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(db.InsertDefaultConfig(1));
  EXPECT_EQ(db.AddProfile(ProfileRecord{}), 0);
  EXPECT_FALSE(db.RenameProfile(1, "x"));
  EXPECT_EQ(db.ListProfiles(profiles), -1);  // a failed read, told apart from "no rows"
  EXPECT_TRUE(profiles.empty());
  EXPECT_FALSE(db.ActivateProfile(1));
  // 0 stands for "no active profile", the same as for no database.
  EXPECT_EQ(db.GetActiveProfile(), 0);
  EXPECT_EQ(db.GetProfileName(1), "");
  EXPECT_EQ(db.SaveKeyAssignment(key), 0);
  EXPECT_FALSE(db.GetKeyAssignment(1, 0, key));
  EXPECT_EQ(db.ListKeyAssignments(1, keys), -1);  // a failed read, told apart from "no rows"
  EXPECT_FALSE(db.SetKeyDescription(1, 0, "x"));
  EXPECT_FALSE(db.DeleteProfileKeys(1));
  EXPECT_FALSE(db.InsertLightMode(light));
  EXPECT_FALSE(db.UpdateLightMode(1, light));
  EXPECT_FALSE(db.ActivateLightMode(1, 1));
  EXPECT_EQ(db.GetActiveLightMode(1), 0);
  EXPECT_FALSE(db.GetLightMode(1, 1, light));
  EXPECT_EQ(db.ListLightModes(1, lights), -1);  // a failed read, told apart from "no rows"
  // A failed count is -1, kept apart from a count of zero light modes.
  EXPECT_EQ(db.CountLightModes(1), -1);
  EXPECT_EQ(db.CreateMacro("m"), 0);
  EXPECT_EQ(db.InsertMacro(macro), 0);
  EXPECT_FALSE(db.RenameMacro(1, "m"));
  EXPECT_FALSE(db.GetMacro(1, macro));
  EXPECT_EQ(macro.name, "untouched");
  EXPECT_FALSE(db.UpdateMacro(macro));
  EXPECT_EQ(db.ListMacros(macros), -1);  // a failed read, told apart from "no rows"
  EXPECT_FALSE(db.DeleteMacro(1));
  EXPECT_EQ(db.InsertMacroRecord(MacroRecord{}), 0);
  EXPECT_FALSE(db.InsertMacroRecords({MacroRecord{}}));
  EXPECT_EQ(db.ListMacroRecords(1, records), -1);  // a failed read, told apart from "no rows"
  EXPECT_FALSE(db.ReplaceMacroRecords(1, {}));
}

TEST(SettingsConfig, MissingTableFailsItsOperations) {
  ModelDb m;
  ASSERT_TRUE(m.opened);
  // Two tables are dropped through a separate connection while the store keeps its own open.
  ASSERT_TRUE(RunSql(m.path, "DROP TABLE t_macro_data; DROP TABLE t_configdata;"));
  std::vector<MacroInfo> macros;
  std::string value;
  EXPECT_EQ(m.db.CreateMacro("m"), 0);
  EXPECT_EQ(m.db.ListMacros(macros), -1);
  EXPECT_FALSE(m.db.SetConfigValue(1, "dpi_index", "1"));
  EXPECT_FALSE(m.db.GetConfigValue(1, "dpi_index", value));
  // The profile row and its settings are one transaction: no profile without settings.
  ProfileRecord p;
  p.name = "lost";
  EXPECT_EQ(m.db.AddProfile(p), 0);
  // t_profile_data still exists, so its insert alone could succeed; a count of 0 shows that insert
  // was undone along with the failed settings.
  EXPECT_EQ(One(m.path, "SELECT count(*) FROM t_profile_data"), "0");
}

// The rows are read by column name: a file whose tables list their columns in another order
// (another program made it, or an older schema) reads the same. Every table is rebuilt
// with its columns reversed and every record type is read again.
TEST(SettingsRows, ReadByNameWhateverTheColumnOrder) {
  ModelDb m;
  ASSERT_TRUE(m.opened);
  ProfileRecord profile;
  profile.name = "aim";
  profile.app = "game";
  profile.type = 3;
  // In a fresh file this is profile 1, the id the records below refer to.
  ASSERT_GT(m.db.AddProfile(profile), 0);
  KeyAssignment key;
  key.profile = 1;
  key.key_code = 4;
  key.layout_value = 11;
  key.layout_desc = "side";
  key.macro_type = 2;
  key.macro_value = 65;
  key.macro_value2 = 7;
  key.macro_value3 = 9;
  key.macro_desc = "A";
  ASSERT_GT(m.db.SaveKeyAssignment(key), 0);
  LightModeRecord light;
  light.profile = 1;
  light.name = "glow";
  light.mode = 3;
  light.brightness = 12;
  light.speed = 5;
  light.direction = 1;
  light.colorful = 1;
  light.colorindex = 2;
  // Each of the seven color slots gets its own value, so two swapped columns would show in the
  // text.
  for (int n = 0; n < 7; ++n) light.color_value[n] = 1000 + n;
  light.config_func = 17;
  light.reserved = 282;
  light.status = 1;
  ASSERT_TRUE(m.db.InsertLightMode(light));
  const int macro = m.db.CreateMacro("burst");
  ASSERT_GT(macro, 0);
  MacroInfo info;
  ASSERT_TRUE(m.db.GetMacro(macro, info));
  info.play_type = 2;
  info.play_times = 3;
  info.delay_type = 1;
  info.delay_time = 40;
  ASSERT_TRUE(m.db.UpdateMacro(info));
  // record_index comes from each record's place in the list: the first gets 0, as before[7] shows.
  ASSERT_TRUE(m.db.ReplaceMacroRecords(macro, {{"A down", 2, 65, 10}, {"A up", 3, 65, 25}}));

  // Everything as text, field by field, through the store's own readers.
  auto all = [&] {
    std::vector<std::string> out;
    std::vector<ProfileRecord> profiles;
    EXPECT_GT(m.db.ListProfiles(profiles), 0);
    for (const auto& p : profiles)
      out.push_back("profile " + std::to_string(p.profile) + " " + p.name + " " + std::to_string(p.status) +
                    " " + p.app + " " + std::to_string(p.type));
    std::vector<KeyAssignment> keys;
    EXPECT_EQ(m.db.ListKeyAssignments(1, keys), 1);
    KeyAssignment one;
    EXPECT_TRUE(m.db.GetKeyAssignment(1, 4, one));
    keys.push_back(one);
    for (const auto& k : keys)
      out.push_back("key " + std::to_string(k.key_id) + " " + std::to_string(k.profile) + " " +
                    std::to_string(k.fn_layer) + " " + std::to_string(k.key_code) + " " +
                    std::to_string(k.layout_value) + " " + k.layout_desc + " " + std::to_string(k.macro_type) +
                    " " + std::to_string(k.macro_value) + " " + std::to_string(k.macro_value2) + " " +
                    std::to_string(k.macro_value3) + " " + k.macro_desc);
    std::vector<LightModeRecord> lights;
    EXPECT_EQ(m.db.ListLightModes(1, lights), 1);
    LightModeRecord got;
    EXPECT_TRUE(m.db.GetLightMode(1, 3, got));
    lights.push_back(got);
    for (const auto& l : lights) {
      std::string text = "light " + std::to_string(l.light_id) + " " + std::to_string(l.profile) + " " + l.name +
                         " " + std::to_string(l.mode) + " " + std::to_string(l.brightness) + " " +
                         std::to_string(l.speed) + " " + std::to_string(l.direction) + " " +
                         std::to_string(l.colorful) + " " + std::to_string(l.colorindex);
      for (int v : l.color_value) text += " " + std::to_string(v);
      out.push_back(text + " " + std::to_string(l.config_func) + " " + std::to_string(l.reserved) + " " +
                    std::to_string(l.status));
    }
    std::vector<MacroInfo> macros;
    EXPECT_EQ(m.db.ListMacros(macros), 1);
    MacroInfo mi;
    EXPECT_TRUE(m.db.GetMacro(macro, mi));
    macros.push_back(mi);
    for (const auto& x : macros)
      out.push_back("macro " + std::to_string(x.macro_id) + " " + x.name + " " + std::to_string(x.play_type) +
                    " " + std::to_string(x.play_times) + " " + std::to_string(x.delay_type) + " " +
                    std::to_string(x.delay_time));
    std::vector<MacroRecord> records;
    EXPECT_EQ(m.db.ListMacroRecords(macro, records), 2);
    // Only one macro with two events exists, so the 4 here counts the two events already in
    // records plus the same two read again.
    EXPECT_EQ(m.db.ListAllMacroRecords(records), 4);
    for (const auto& r : records)
      out.push_back("event " + std::to_string(r.record_id) + " " + std::to_string(r.macro_id) + " " +
                    std::to_string(r.type) + " " + std::to_string(r.record_index) + " " + r.desc + " " +
                    std::to_string(r.value) + " " + std::to_string(r.delay_time));
    return out;
  };
  const std::vector<std::string> before = all();
  // What was written, as the readers see it in the store's own column order.
  EXPECT_EQ(before[1], "key 1 1 0 4 11 side 2 65 7 9 A");
  // Traced: light_id 1, profile 1, glow, mode 3, brightness 12, speed 5, direction 1, colorful 1,
  // colorindex 2, the seven colors, then 17, 282 and status 1.
  EXPECT_EQ(before[3], "light 1 1 glow 3 12 5 1 1 2 1000 1001 1002 1003 1004 1005 1006 17 282 1");
  // Traced: macro_id 1, burst, then play_type 2, play_times 3, delay_type 1 and delay_time 40 from
  // the update.
  EXPECT_EQ(before[5], "macro 1 burst 2 3 1 40");
  EXPECT_EQ(before[7], "event 1 1 2 0 A down 65 10");

  // Only the five tables that the readers above read into records are rebuilt.
  const std::pair<const char*, const char*> reversed[] = {
      {"t_profile_data", "type INTEGER, app TEXT, status INTEGER, name TEXT, profile INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"t_key_macro_data",
       "macro_desc TEXT, macro_value3 INTEGER, macro_value2 INTEGER, macro_value INTEGER, macro_type INTEGER, "
       "layout_desc TEXT, layout_value INTEGER, key_code INTEGER, fn_layer INTEGER, profile INTEGER, "
       "key_id INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"t_light_data",
       "status INTEGER, reserved INTEGER, config_func INTEGER, color_value7 INTEGER, color_value6 INTEGER, "
       "color_value5 INTEGER, color_value4 INTEGER, color_value3 INTEGER, color_value2 INTEGER, "
       "color_value1 INTEGER, colorindex INTEGER, colorful INTEGER, direction INTEGER, speed INTEGER, "
       "brightness INTEGER, mode INTEGER, name TEXT, profile INTEGER, light_id INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"t_macro_data",
       "delay_time INTEGER, delay_type INTEGER, play_times INTEGER, play_type INTEGER, name TEXT, "
       "macro_id INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"t_macrorecord",
       "delay_time INTEGER, value INTEGER, desc TEXT, record_index INTEGER, type INTEGER, macro_id INTEGER, "
       "record_id INTEGER PRIMARY KEY AUTOINCREMENT"},
  };
  for (const auto& [table, columns] : reversed) {
    const std::string t = table;
    // The values are copied by name, so each lands in its own column whatever the order.
    std::string names;
    // The column names come in the old table's order and are used on both sides of the copy, so
    // each value lands in the column of the same name.
    for (const auto& row : Query(m.path, "SELECT name FROM pragma_table_info('" + t + "')"))
      names += (names.empty() ? "" : ", ") + row[0];
    ASSERT_FALSE(names.empty()) << t;
    // The old table is renamed, the reversed one is created under the old name, the rows are
    // copied by name, and the old table is dropped together with its indexes.
    ASSERT_TRUE(RunSql(m.path, "ALTER TABLE " + t + " RENAME TO old_" + t + "; CREATE TABLE " + t + "(" +
                                   columns + "); INSERT INTO " + t + "(" + names + ") SELECT " + names +
                                   " FROM old_" + t + "; DROP TABLE old_" + t + ";"))
        << t;
  }
  // cid 0 is the first column, so finding status there shows the rebuild really reversed the
  // order.
  EXPECT_EQ(One(m.path, "SELECT name FROM pragma_table_info('t_light_data') WHERE cid = 0"), "status");
  // Identical text for every record shows that each reader finds its columns by name, not by
  // position.
  EXPECT_EQ(all(), before);
}

}  // namespace
}  // namespace tavrick
