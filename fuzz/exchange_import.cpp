// Arbitrary bytes as an exchange file through each of the three readers, into a database
// that already holds profiles, lighting rows, a macro and a button row. A refused file must
// leave every table and the schema exactly as they were; an accepted one must have stored
// only what passes the checks, which is shown by exporting it again and reading that export
// back (and, for macros, by the event checks and the rebuilt texts).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/DeviceDescription.h"
#include "store/ExchangeFiles.h"
#include "store/MacroEvents.h"
#include "store/Profiles.h"
#include "store/SettingsDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace tavrick;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const test::TempFolder& Folder() {
  static test::TempFolder* folder = [] {
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    auto* made = new test::TempFolder;
    Check(!made->Path().empty());
    return made;
  }();
  return *folder;
}

MouseInfo Model() {
  MouseInfo info;
  info.found = true;
  info.has_light_info = true;
  info.default_light = 1;
  for (bool& e : info.light_enable) e = true;
  return info;
}

ProfileImportTarget Target() {
  ProfileImportTarget t;
  t.profile = 1;
  t.key_codes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  t.settings.sensorCode = 0x35;
  return t;
}

// A database in the state every run starts from.
std::unique_ptr<SettingsDatabase> FreshDatabase() {
  std::filesystem::remove_all(Folder().File("db"));
  auto db = std::make_unique<SettingsDatabase>();
  Check(db->OpenForDevice(Folder().Path(), "fuzz"));
  const MouseInfo info = Model();
  Check(InitProfiles(*db, "Profile", &info) == 1);
  Check(db->SeedLightModes(1, info).ok());
  const int macro = db->CreateMacro("Custom 1");
  MacroRecord r;
  r.macro_id = macro;
  r.type = kMacroEventKeyDown;
  r.value = 65;
  r.desc = MacroEventText(r.type, r.value);
  Check(db->InsertMacroRecord(r) != 0);
  KeyAssignment k;
  k.profile = 1;
  k.key_code = 2;
  k.macro_type = 4;
  k.macro_value = macro;
  k.macro_desc = "Custom 1";
  Check(db->SaveKeyAssignment(k) != 0);
  return db;
}

SettingsDatabase& Db(bool reset = false) {
  static std::unique_ptr<SettingsDatabase> db;
  if (reset || !db) {
    db.reset();
    db = FreshDatabase();
  }
  return *db;
}

// The schema and every row of every table, as one text, read on a connection of its own.
std::string Dump() {
  std::string out;
  sqlite3* c = nullptr;
  Check(sqlite3_open_v2(Db().Path().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
  std::vector<std::string> tables;
  auto each_row = [&](const std::string& sql, auto&& row) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) == SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
  };
  auto append = [&](sqlite3_stmt* s) {
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const unsigned char* t = sqlite3_column_text(s, i);
      out += t ? reinterpret_cast<const char*>(t) : "<null>";
      out += '\x1F';
    }
    out += '\n';
  };
  each_row("SELECT type, name, sql FROM sqlite_master ORDER BY name", append);
  each_row("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", [&](sqlite3_stmt* s) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  });
  for (const std::string& t : tables) each_row("SELECT * FROM " + t + " ORDER BY rowid", append);
  sqlite3_close(c);
  return out;
}

void CheckStoredMacros(const ImportResult& r) {
  SettingsDatabase& db = Db();
  for (const ImportedMacro& m : r.macros) {
    MacroInfo info;
    Check(db.GetMacro(m.id, info).ok());
    Check(info.name == m.name);
    std::vector<MacroRecord> events;
    Check(db.ListMacroRecords(m.id, events) >= 0);
    Check(!CheckMacro(info, events, "stored", "stored").refused());
    for (const MacroRecord& e : events) Check(e.desc == MacroEventText(e.type, e.value));
    // What was stored goes out and comes back in again.
    const std::string again = Folder().File("again.xml");
    Check(ExportMacroFile(db, m.id, info.name, again));
    Check(ImportMacroFile(db, again).ok);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder().File("input.xml");
  Check(Folder().Write("input.xml", std::string_view(reinterpret_cast<const char*>(data), size)));
  for (int reader = 0; reader < 3; ++reader) {
    const std::string before = Dump();
    ImportResult r;
    switch (reader) {
      case 0: r = ImportMacroFile(Db(), path); break;
      case 1: r = ImportMacroListFile(Db(), path); break;
      default: r = ImportProfileFile(Db(), path, Target()); break;
    }
    if (!r.ok) {
      Check(r.reason != ImportFailure::kNone);
      Check(r.macros.empty());
      Check(Dump() == before);
      continue;
    }
    CheckStoredMacros(r);
    if (reader == 2) {
      const std::string again = Folder().File("again.xml");
      Check(ExportProfileFile(Db(), 1, "Profile", true, again));
      const ImportResult back = ImportProfileFile(Db(), again, Target());
      Check(back.ok);
    }
    Db(true);  // the next reader starts from the same state
  }
  return 0;
}
