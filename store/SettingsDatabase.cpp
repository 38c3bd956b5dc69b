/*
 * The process-wide store of mouse profiles, their settings, button assignments, lighting modes and
 * macros, kept in one SQLite file through the SQLiteDB this class builds on. Each public method
 * takes the recursive mutex, so a method that calls another on the same thread, as SeedLightModes
 * calls InsertLightMode, takes it again without blocking. Operations of several statements run
 * inside an SQLiteAutoTransaction and return at the first failure, leaving its destructor to roll
 * back; methods ending in Locked expect the caller to hold the lock and any transaction. Results
 * come as a StoreResult, an id that is 0 on failure, or a row count that is -1 on failure.
 */
#include "store/SettingsDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <utility>

#include <filesystem>
#include <system_error>

#include "base/Number.h"
#include "base/Trace.h"
#include <sqlite3.h>
#include "store/MouseDefaults.h"
#include "store/RowReaders.h"
#include "store/SettingsKeys.h"

namespace tavrick {
namespace {

// The overload chosen by the argument's type lets PrepareBound bind a mixed list: ints as
// integers, string_views as text.
int BindOne(SQLiteStatement& s, int index, int value) { return s.BindInt(index, value); }
int BindOne(SQLiteStatement& s, int index, std::string_view value) { return s.BindText(index, value); }

// Prepares sql into s and binds the arguments in order. False when any of it failed; the
// step that follows then fails too, so callers may simply step.
template <typename... Args>
bool PrepareBound(SQLiteDB& db, SQLiteStatement& s, const char* sql, const Args&... args) {
  bool ok = db.Prepare(s, sql) == kSqliteOk;
  int index = 1;
  ((ok = (BindOne(s, index++, args) == kSqliteOk) && ok), ...);
  return ok;
}

// Why the last statement on the connection failed.
StoreResult Failure(SQLiteDB& db, const char* what) {
  // The extended code of the connection's last error; when that code maps to success (the failure
  // came from this wrapper, not from SQLite), Other is used so that a failure never reads as ok.
  StoreResult r = db.IsOpen() ? StoreResult::FromSqlite(sqlite3_extended_errcode(db.handle()))
                              : StoreResult::Failed(StoreError::NotOpen);
  if (r.ok()) r = StoreResult::Failed(StoreError::Other);
  base::Trace(base::TraceLevel::Warning, "settings database: %s failed: %s", what, r.Describe().c_str());
  return r;
}

// One write statement.
template <typename... Args>
StoreResult Write(SQLiteDB& db, const char* sql, const Args&... args) {
  SQLiteStatement s;
  PrepareBound(db, s, sql, args...);
  // Step results 0, 100 and 101 all count as success, so a write that happens to return a row
  // still passes.
  if (StepSucceeded(s.Step())) return StoreResult();
  return Failure(db, sql);
}


// The row id of the insert just stepped, 0 when it failed or the id does not fit.
int InsertedId(SQLiteDB& db, bool stepped) {
  if (!stepped) return 0;
  const int64_t id = db.LastInsertRowId();
  // A non-positive id, or one beyond INT32_MAX, reads as 0, the failure value every caller tests,
  // since ids are handed out as int.
  return (id > 0 && id <= INT32_MAX) ? static_cast<int>(id) : 0;
}


const char kInsertProfile[] = "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);";
const char kInsertConfig[] = "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);";
// The UPDATE only changes a row that exists: a key a profile has no row for changes nothing and
// still succeeds, so SetConfigValue depends on InsertDefaultConfig having created the profile's
// rows.
const char kUpdateConfig[] = "UPDATE t_configdata SET value = ? WHERE profile = ? and key = ?";
const char kSelectConfig[] = "SELECT value FROM t_configdata WHERE profile = ? and key = ?";
// Used by SaveKeyAssignment to drop a button's old row before the new one is inserted, keeping one
// row per profile, layer and key.
const char kDeleteKey[] = "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?";
const char kInsertKey[] =
    "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,                     "
    "macro_type, macro_value, macro_value2, macro_value3, macro_desc) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
const char kInsertLight[] =
    "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, colorindex,\t\t\t\t\t"
    "color_value1, color_value2, color_value3, color_value4, color_value5, color_value6, color_value7, config_func, "
    "reserved, status)\t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
const char kUpdateLight[] =
    "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?,\t\t\t "
    "color_value1 = ?, color_value2 = ?, color_value3 = ?, color_value4 = ?, color_value5 = ?, color_value6 = ?, "
    "color_value7 = ?,\t\t\t\tconfig_func = ?, reserved = ? WHERE profile = ? AND mode = ?";
const char kInsertMacro[] =
    "INSERT INTO t_macro_data(name, play_type, play_times, delay_type, delay_time) VALUES (?, ?, ?, ?, ?);";
const char kInsertMacroRecord[] =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?);";

// The lighting modes a new profile is offered, in the same order as MouseInfo::light_enable;
// SeedLightModes copies each enabled entry's mode, name and config_func into a light row, and its
// text into reserved.
constexpr LightModeSeed kLightSeeds[kLightModeSeedCount] = {
    {1, "\xE6\xB5\x81\xE5\x85\x89", 3, 280},                          // 流光
    {2, "\xE5\x91\xBC\xE5\x90\xB8", 2067, 281},                       // 呼吸
    {3, "\xE5\xB8\xB8\xE4\xBA\xAE", 17, 282},                         // 常亮
    {4, "\xE9\x9C\x93\xE8\x99\xB9", 3, 283},                          // 霓虹
    {5, "\xE4\xB8\x83\xE5\xBD\xA9\xE6\xB3\xA2\xE6\xB5\xAA", 3, 284},  // 七彩波浪
    {0, "\xE5\x85\xB3\xE9\x97\xAD", 0, 285},                          // 关闭
};
// Seven colour values in the packed red + green * 256 + blue * 65536 form, copied into
// color_value1 to color_value7 of each seeded mode.
constexpr int32_t kSeedColours[7] = {255, 65280, 16711680, 16776960, 65535, 16711935, 16777215};

}  // namespace

const LightModeSeed* LightModeSeeds() { return kLightSeeds; }

SettingsDatabase& SettingsDatabase::Instance() {
  // A function-local static: built on the first call, once even when threads call concurrently,
  // and destroyed at process exit.
  static SettingsDatabase instance;
  return instance;
}

SettingsDatabase::~SettingsDatabase() {
  // Held during the close, so no other thread's call runs against a connection that is going away.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  CloseKeptAsideLocked();
  if (IsOpen()) Close();
  open_ = false;
}

const std::vector<std::string>& SettingsDatabase::SchemaStatements() {
  // Each statement uses IF NOT EXISTS, so running the list on an existing file changes nothing and
  // on a new file creates the tables and indexes.
  static const std::vector<std::string> statements = {
      "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)",
      "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)",
      "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
      "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
      "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
      "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)",
      "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
      "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   name TEXT, play_type INTEGER, play_times INTEGER, delay_type INTEGER, delay_time INTEGER)",
      "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
      "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
      "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
      "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value1 INTEGER, color_value2 INTEGER, color_value3 INTEGER, color_value4 INTEGER,\t\t\t\t\t\t\t\t\t\tcolor_value5 INTEGER, color_value6 INTEGER, color_value7 INTEGER,\t\t\t\t\t\t\t\t\t\tconfig_func INTEGER, reserved INTEGER, status INTEGER)",
      "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
      "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
      "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
  };
  return statements;
}

// ---- settings -------------------------------------------------------------------------

StoreResult SettingsDatabase::SetConfigValue(int profile, std::string_view key, std::string_view value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // The bind order follows the SQL: the new value first, then profile and key for the WHERE
  // clause.
  return Write(*this, kUpdateConfig, value, profile, key);
}

StoreResult SettingsDatabase::SetConfigValue(int profile, std::string_view key, int value) {
  return SetConfigValue(profile, key, std::to_string(value));
}

StoreResult SettingsDatabase::GetConfigValue(int profile, std::string_view key, std::string& value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Cleared first, so every failure leaves value empty.
  value.clear();
  SQLiteStatement s;
  PrepareBound(*this, s, kSelectConfig, profile, key);
  if (const int rc = s.Step(); rc != kSqliteRow)
    return rc == kSqliteDone ? StoreResult::Failed(StoreError::NotFound) : Failure(*this, "read");
  value = s.ColumnString(0);
  return StoreResult();
}

StoreValue<int> SettingsDatabase::GetConfigInt(int profile, std::string_view key) {
  std::string value;
  if (StoreResult r = GetConfigValue(profile, key, value); !r) return r;
  // A read failure passes through as the result's error; otherwise the stored text is parsed as a
  // decimal number.
  return base::ParseDecimal(value);
}

StoreResult SettingsDatabase::InsertDefaultConfig(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  // began() is false when the database is closed or BEGIN failed; nothing is written outside a
  // transaction.
  if (!transaction.began()) return Failure(*this, "InsertDefaultConfig");
  // An early return leaves the transaction active, so its destructor rolls back every row inserted
  // so far.
  if (StoreResult w = InsertDefaultConfigLocked(profile); !w) return w;
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

StoreResult SettingsDatabase::InsertDefaultConfigLocked(int profile) {
  SQLiteStatement s;
  if (Prepare(s, kInsertConfig) != kSqliteOk) return Failure(*this, "InsertDefaultConfigLocked");
  // One compiled insert, reset for each default; Reset also clears the bindings, so all three
  // parameters are bound again on every row.
  for (const ConfigDefault& d : DefaultConfig()) {
    s.Reset();
    if (s.BindInt(1, profile) != kSqliteOk || s.BindText(2, d.key) != kSqliteOk || s.BindText(3, d.value) != kSqliteOk)
      return Failure(*this, "InsertDefaultConfigLocked");
    if (!StepSucceeded(s.Step())) return Failure(*this, "InsertDefaultConfigLocked");
  }
  return StoreResult();
}

StoreResult SettingsDatabase::ApplyDeviceDefaults(int profile, const MouseInfo& info, bool dpi_only) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "ApplyDeviceDefaults");
  if (StoreResult w = ApplyDeviceDefaultsLocked(profile, info, dpi_only); !w) return w;
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

StoreResult SettingsDatabase::ApplyDeviceDefaultsLocked(int profile, const MouseInfo& info, bool dpi_only) {
  // A description file without a mouse_info element changes nothing and counts as success.
  if (!info.found) return StoreResult();
  // Only the first failure is kept and returned, but every later key is still written, so one bad
  // key does not stop the others.
  StoreResult result;  // the first failure; the other keys are still tried
  auto keep = [&](StoreResult r) {
    if (result.ok() && !r.ok()) result = r;
  };
  auto set = [&](std::string_view key, const std::optional<std::string>& value) {
    if (value) keep(SetConfigValue(profile, key, *value));
  };
  // The record's dpi_count feeds both the flag and the count key.
  if (info.has_dpi_info) {
    set(keys::kDpiIndex, info.default_dpi);
    set(keys::kDpiFlag, info.dpi_count);
    set(keys::kDpiCount, info.dpi_count);
    for (int i = 0; i < 6; ++i) {
      set(DpiValueKey(i), info.dpi_value[i]);
      if (info.dpi_color[i])
        keep(SetConfigValue(profile, DpiColorKey(i), static_cast<int>(ParseColorText(*info.dpi_color[i]))));
    }
  }
  // With dpi_only set only the DPI keys above change; report rate, sleep, wake-up, lift-off and
  // response time keep their stored values.
  if (!dpi_only) {
    if (info.report_rate) keep(SetConfigValue(profile, keys::kReportRate, *info.report_rate));
    set(keys::kSleepLight, info.sleep_light);
    set(keys::kMoveWakeup, info.move_wakeup);
    set(keys::kMoveCloseLight, info.move_closelight);
    set(keys::kLiftoffHeight, info.lod);
    set(keys::kButtonRespondTime, info.button_respondtime);
  }
  return result;
}

// ---- profiles -------------------------------------------------------------------------

int SettingsDatabase::AddProfile(const ProfileRecord& record, const MouseInfo* defaults) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  // Every return of 0 before End leaves the transaction to its destructor, which removes the
  // profile row and any config rows inserted with it.
  if (!transaction.began()) return 0;
  SQLiteStatement s;
  // New profiles are inserted with status and type 0; a profile becomes active only through
  // ActivateProfile.
  PrepareBound(*this, s, kInsertProfile, std::string_view(record.name), 0, std::string_view(record.app), 0);
  const int id = InsertedId(*this, StepSucceeded(s.Step()));
  s.Finalize();
  if (id == 0) return 0;
  // The generic defaults go in first, creating the rows that the model's defaults then overwrite
  // through UPDATE.
  if (!InsertDefaultConfigLocked(id)) return 0;
  // The profile row, its default settings and the model's defaults are committed together or not
  // at all.
  if (defaults && !ApplyDeviceDefaultsLocked(id, *defaults, false)) return 0;
  return transaction.End() ? id : 0;
}

StoreResult SettingsDatabase::RenameProfile(int profile, std::string_view name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return Write(*this, "UPDATE t_profile_data SET name = ? WHERE profile = ?", name, profile);
}

int SettingsDatabase::ListProfiles(std::vector<ProfileRecord>& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  out.clear();
  SQLiteStatement s;
  // SELECT * with a reader that matches columns by name, so the table's column order does not
  // matter.
  Prepare(s, "SELECT * FROM t_profile_data");
  const auto reader = ProfileReader();
  int rc;
  while ((rc = s.Step()) == kSqliteRow) out.push_back(reader.Read(s));
  if (rc != kSqliteDone) {
    (void)Failure(*this, "ListProfiles");  // traced; the count says it
    out.clear();
    return -1;
  }
  return static_cast<int>(out.size());
}

StoreResult SettingsDatabase::ActivateProfile(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "ActivateProfile");
  {
    // A profile the table does not hold would take the active mark from every row and leave
    // none: refused before anything is written.
    SQLiteStatement s;
    PrepareBound(*this, s, "SELECT 1 FROM t_profile_data WHERE profile = ?", profile);
    const int rc = s.Step();
    if (rc == kSqliteDone) return StoreResult::Failed(StoreError::NotFound);
    if (rc != kSqliteRow) return Failure(*this, "ActivateProfile");
  }
  // Every row loses the mark before one gets it, all in one transaction, so another connection
  // never sees two active profiles.
  if (StoreResult w = Write(*this, "UPDATE t_profile_data SET status = ?", 0); !w) return w;
  if (StoreResult w = Write(*this, "UPDATE t_profile_data SET status = ? WHERE profile = ?", 1, profile); !w) return w;
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

int SettingsDatabase::GetActiveProfile() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT profile FROM t_profile_data WHERE status = ?", 1);
  // With several rows marked active, the first row SQLite returns wins; none, or a failed read,
  // gives 0.
  return s.Step() == kSqliteRow ? s.ColumnInt(0) : 0;
}

std::string SettingsDatabase::GetProfileName(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT name FROM t_profile_data WHERE profile = ?", profile);
  return s.Step() == kSqliteRow ? s.ColumnString(0) : std::string();
}

// ---- button assignments ---------------------------------------------------------------

int SettingsDatabase::SaveKeyAssignment(const KeyAssignment& r) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return 0;
  // The old row for this button goes first, so a profile, layer and key never hold two rows.
  if (!Write(*this, kDeleteKey, r.profile, r.fn_layer, r.key_code)) return 0;
  // Both values zero means the button's default function, for which the delete alone is the whole
  // change.
  if (r.macro_value == 0 && r.macro_value2 == 0) {
    // Restoring the default function stores no row: 0 either way, the commit's outcome is
    // the old row's fate, which a later read shows.
    (void)transaction.End();
    return 0;
  }
  SQLiteStatement s;
  PrepareBound(*this, s, kInsertKey, r.profile, r.fn_layer, r.key_code, r.layout_value,
               std::string_view(r.layout_desc), r.macro_type, r.macro_value, r.macro_value2, r.macro_value3,
               std::string_view(r.macro_desc));
  const int id = InsertedId(*this, StepSucceeded(s.Step()));
  s.Finalize();
  // Returning without End lets the transaction's destructor undo the delete too.
  if (id == 0) return 0;  // the transaction rolls back: the old assignment stays
  return transaction.End() ? id : 0;
}

StoreResult SettingsDatabase::GetKeyAssignment(int profile, int key_code, KeyAssignment& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
               profile, 0, key_code);
  if (const int rc = s.Step(); rc != kSqliteRow)
    return rc == kSqliteDone ? StoreResult::Failed(StoreError::NotFound) : Failure(*this, "read");
  KeyAssignmentReader().Read(s, out);
  return StoreResult();
}

int SettingsDatabase::ListKeyAssignments(int profile, std::vector<KeyAssignment>& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  out.clear();
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?", profile, 0);
  const auto reader = KeyAssignmentReader();
  int rc;
  while ((rc = s.Step()) == kSqliteRow) out.push_back(reader.Read(s));
  if (rc != kSqliteDone) {
    (void)Failure(*this, "ListKeyAssignments");  // traced; the count says it
    out.clear();
    return -1;
  }
  return static_cast<int>(out.size());
}

StoreResult SettingsDatabase::SetKeyDescription(int profile, int key_code, std::string_view description) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return Write(*this, "UPDATE t_key_macro_data SET macro_desc = ? WHERE profile = ? and fn_layer = ? and key_code = ?",
               description, profile, 0, key_code);
}

StoreResult SettingsDatabase::DeleteProfileKeys(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return Write(*this, "DELETE FROM t_key_macro_data WHERE profile = ?", profile);
}

StoreResult SettingsDatabase::RenameMacroAssignments(int profile, int macro_id, std::string_view name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Renames the rows of macro_type 4 whose macro_value is this macro id, in layer 0 of the
  // profile.
  return Write(*this,
               "UPDATE t_key_macro_data SET macro_desc = ? WHERE profile = ? and fn_layer = ? and macro_type = ? "
               "and macro_value = ?",
               name, profile, 0, 4, macro_id);
}

// ---- lighting -------------------------------------------------------------------------

StoreResult SettingsDatabase::InsertLightMode(const LightModeRecord& r) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // The binding order matches the column list of kInsertLight, with status bound last.
  return Write(*this, kInsertLight, r.profile, std::string_view(r.name), r.mode, r.brightness, r.speed, r.direction,
               r.colorful, r.colorindex, r.color_value[0], r.color_value[1], r.color_value[2], r.color_value[3],
               r.color_value[4], r.color_value[5], r.color_value[6], r.config_func, r.reserved, r.status);
}

StoreResult SettingsDatabase::UpdateLightMode(int mode, const LightModeRecord& r) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // profile and mode are bound last for the WHERE clause; the mode argument, not r.mode, picks the
  // row, and the row's mode and name are not written.
  return Write(*this, kUpdateLight, r.brightness, r.speed, r.direction, r.colorful, r.colorindex, r.color_value[0],
               r.color_value[1], r.color_value[2], r.color_value[3], r.color_value[4], r.color_value[5],
               r.color_value[6], r.config_func, r.reserved, r.profile, mode);
}

StoreResult SettingsDatabase::ActivateLightMode(int profile, int mode) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "ActivateLightMode");
  // Clearing and then marking run in one transaction, so another connection never sees two active
  // modes for the profile.
  if (StoreResult w = Write(*this, "UPDATE t_light_data SET status = ? WHERE profile = ?", 0, profile); !w) return w;
  if (StoreResult w = Write(*this, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?", 1, profile, mode); !w) return w;
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

int SettingsDatabase::GetActiveLightMode(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?", profile, 1);
  // 0 when no mode is marked active or the read fails.
  return s.Step() == kSqliteRow ? s.ColumnInt(0) : 0;
}

StoreResult SettingsDatabase::GetLightMode(int profile, int mode, LightModeRecord& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?", profile, mode);
  if (const int rc = s.Step(); rc != kSqliteRow)
    return rc == kSqliteDone ? StoreResult::Failed(StoreError::NotFound) : Failure(*this, "read");
  LightModeReader().Read(s, out);
  return StoreResult();
}

int SettingsDatabase::ListLightModes(int profile, std::vector<LightModeRecord>& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  out.clear();
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT * FROM t_light_data WHERE profile = ?", profile);
  const auto reader = LightModeReader();
  int rc;
  while ((rc = s.Step()) == kSqliteRow) out.push_back(reader.Read(s));
  if (rc != kSqliteDone) {
    (void)Failure(*this, "ListLightModes");  // traced; the count says it
    out.clear();
    return -1;
  }
  return static_cast<int>(out.size());
}

StoreResult SettingsDatabase::DeleteProfileLights(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return Write(*this, "DELETE FROM t_light_data WHERE profile = ?", profile);
}

int SettingsDatabase::CountLightModes(int profile) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "select count(*) FROM t_light_data WHERE profile = ?", profile);
  // -1 on a failed read keeps it apart from a profile with no modes, which gives 0.
  return s.Step() == kSqliteRow ? s.ColumnInt(0) : -1;
}

StoreResult SettingsDatabase::SeedLightModes(int profile, const MouseInfo& info) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "SeedLightModes");
  // CountLightModes takes the recursive lock again and reads inside this transaction.
  const int existing = CountLightModes(profile);
  if (existing < 0) return Failure(*this, "SeedLightModes");
  // A profile that already has modes is left as it is, so seeding twice adds nothing.
  if (existing > 0) return transaction.End() ? StoreResult() : Failure(*this, "commit");
  for (int i = 0; i < kLightModeSeedCount; ++i) {
    // light_enable[i] decides whether seed i is offered by this model.
    if (!info.light_enable[i]) continue;
    LightModeRecord r;
    r.profile = profile;
    r.name = kLightSeeds[i].name;
    r.mode = kLightSeeds[i].mode;
    r.brightness = 4;
    r.speed = 2;
    r.direction = 0;
    r.colorful = 1;
    r.colorindex = 0;
    for (int c = 0; c < 7; ++c) r.color_value[c] = kSeedColours[c];
    r.config_func = kLightSeeds[i].config_func;
    r.reserved = kLightSeeds[i].text;
    r.status = 0;
    // InsertLightMode writes inside this transaction; the first failure returns and the destructor
    // rolls back the modes inserted before it.
    if (StoreResult w = InsertLightMode(r); !w) return w;
  }
  // ActivateLightMode opens its own transaction while this one is open, so it runs as a savepoint
  // and commits only with the outer End.
  if (StoreResult w = ActivateLightMode(profile, info.default_light); !w) return w;
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

// ---- macros ---------------------------------------------------------------------------

int SettingsDatabase::InsertMacroLocked(std::string_view name, int play_type, int play_times, int delay_type,
                                        int delay_time) {
  SQLiteStatement s;
  PrepareBound(*this, s, kInsertMacro, name, play_type, play_times, delay_type, delay_time);
  return InsertedId(*this, StepSucceeded(s.Step()));
}

int SettingsDatabase::CreateMacro(std::string_view name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // A new macro gets fixed play and delay settings; gives its id, or 0 when the insert failed.
  return InsertMacroLocked(name, 0, 1, 1, 0);
}

int SettingsDatabase::InsertMacro(const MacroInfo& info) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return InsertMacroLocked(info.name, info.play_type, info.play_times, info.delay_type, info.delay_time);
}

StoreResult SettingsDatabase::RenameMacro(int macro_id, std::string_view name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return Write(*this, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?", name, macro_id);
}

StoreResult SettingsDatabase::GetMacro(int macro_id, MacroInfo& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  PrepareBound(*this, s, "SELECT * FROM t_macro_data WHERE macro_id = ?", macro_id);
  if (const int rc = s.Step(); rc != kSqliteRow)
    return rc == kSqliteDone ? StoreResult::Failed(StoreError::NotFound) : Failure(*this, "read");
  MacroInfoReader().Read(s, out);
  return StoreResult();
}

StoreResult SettingsDatabase::UpdateMacro(const MacroInfo& m) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return Write(*this,
               "UPDATE t_macro_data SET name = ?, play_type = ?, play_times = ?, delay_type = ?,delay_time = ? "
               "WHERE macro_id = ?",
               std::string_view(m.name), m.play_type, m.play_times, m.delay_type, m.delay_time, m.macro_id);
}

int SettingsDatabase::ListMacros(std::vector<MacroInfo>& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const size_t before = out.size();  // the list is appended to: a failure takes back only ours
  SQLiteStatement s;
  Prepare(s, "SELECT * FROM t_macro_data");
  const auto reader = MacroInfoReader();
  int rc;
  while ((rc = s.Step()) == kSqliteRow) out.push_back(reader.Read(s));
  if (rc != kSqliteDone) {
    (void)Failure(*this, "ListMacros");  // traced; the count says it
    out.resize(before);
    return -1;
  }
  return static_cast<int>(out.size());
}

StoreResult SettingsDatabase::DeleteMacro(int macro_id) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "DeleteMacro");
  if (StoreResult w = Write(*this, "DELETE FROM t_macro_data WHERE macro_id = ?", macro_id); !w) return w;
  // The macro and its records are deleted together, so no record is left pointing at a missing
  // macro.
  if (StoreResult w = Write(*this, "DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id); !w) return w;
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

bool SettingsDatabase::InsertMacroRecordLocked(SQLiteStatement& s, const MacroRecord& r, int* new_id, int macro_id) {
  // The statement is compiled once per batch and reset for each row.
  if (!s.HasStatement() && Prepare(s, kInsertMacroRecord) != kSqliteOk) return false;
  s.Reset();
  // A non-zero macro_id argument overrides the record's own: InsertMacrosWithRecords passes the id
  // it just created, the other callers pass 0 and keep r.macro_id.
  const bool bound = s.BindInt(1, macro_id != 0 ? macro_id : r.macro_id) == kSqliteOk && s.BindInt(2, r.type) == kSqliteOk &&
                     s.BindInt(3, r.record_index) == kSqliteOk && s.BindText(4, r.desc) == kSqliteOk &&
                     s.BindInt(5, r.value) == kSqliteOk && s.BindInt(6, r.delay_time) == kSqliteOk;
  if (!bound) return false;
  const int id = InsertedId(*this, StepSucceeded(s.Step()));
  if (new_id) *new_id = id;
  // A failed bind leaves new_id untouched; a failed step sets it to 0.
  return id != 0;
}

int SettingsDatabase::InsertMacroRecord(const MacroRecord& record) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteStatement s;
  int id = 0;
  // Runs outside any transaction, so the single insert commits at once.
  InsertMacroRecordLocked(s, record, &id);
  return id;
}

StoreResult SettingsDatabase::InsertMacroRecords(const std::vector<MacroRecord>& records) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "InsertMacroRecords");
  SQLiteStatement s;
  for (const MacroRecord& r : records)
    if (!InsertMacroRecordLocked(s, r, nullptr)) return Failure(*this, "InsertMacroRecords");
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

StoreResult SettingsDatabase::InsertMacrosWithRecords(const std::vector<MacroInfo>& macros,
                                                      const std::vector<std::vector<MacroRecord>>& records,
                                                      std::vector<int>& ids) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  ids.clear();
  // records[m] belongs to macros[m]; lists of different length are refused before anything is
  // written.
  if (records.size() != macros.size()) return StoreResult::Failed(StoreError::Other);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "InsertMacrosWithRecords");
  SQLiteStatement macro_statement;
  SQLiteStatement record_statement;
  if (Prepare(macro_statement, kInsertMacro) != kSqliteOk) return Failure(*this, "InsertMacrosWithRecords");
  std::vector<int> new_ids;
  for (size_t m = 0; m < macros.size(); ++m) {
    const MacroInfo& info = macros[m];
    macro_statement.Reset();
    const bool bound = macro_statement.BindText(1, info.name) == kSqliteOk &&
                       macro_statement.BindInt(2, info.play_type) == kSqliteOk &&
                       macro_statement.BindInt(3, info.play_times) == kSqliteOk &&
                       macro_statement.BindInt(4, info.delay_type) == kSqliteOk &&
                       macro_statement.BindInt(5, info.delay_time) == kSqliteOk;
    const int id = bound ? InsertedId(*this, StepSucceeded(macro_statement.Step())) : 0;
    if (id == 0) return Failure(*this, "InsertMacrosWithRecords");
    for (const MacroRecord& r : records[m])
      if (!InsertMacroRecordLocked(record_statement, r, nullptr, id)) return Failure(*this, "InsertMacrosWithRecords");
    // Ids are collected locally and handed out only after the commit, so after a failure ids stays
    // empty.
    new_ids.push_back(id);
  }
  if (!transaction.End()) return Failure(*this, "commit");
  ids = std::move(new_ids);
  return StoreResult();
}

int SettingsDatabase::ListMacroRecords(int macro_id, std::vector<MacroRecord>& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const size_t before = out.size();  // the list is appended to: a failure takes back only ours
  SQLiteStatement s;
  // Ordered by record_index, the order the records were given in.
  PrepareBound(*this, s, "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC", macro_id);
  const auto reader = MacroRecordReader();
  int rc;
  while ((rc = s.Step()) == kSqliteRow) out.push_back(reader.Read(s));
  if (rc != kSqliteDone) {
    (void)Failure(*this, "ListMacroRecords");  // traced; the count says it
    out.resize(before);
    return -1;
  }
  return static_cast<int>(out.size());
}

int SettingsDatabase::ListAllMacroRecords(std::vector<MacroRecord>& out) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const size_t before = out.size();
  SQLiteStatement s;
  // Grouped by macro, then in record order, with record_id breaking ties between equal indexes.
  Prepare(s, "SELECT * FROM t_macrorecord ORDER BY macro_id ASC, record_index ASC, record_id ASC");
  const auto reader = MacroRecordReader();
  int rc;
  while ((rc = s.Step()) == kSqliteRow) out.push_back(reader.Read(s));
  if (rc != kSqliteDone) {
    (void)Failure(*this, "ListAllMacroRecords");
    out.resize(before);
    return -1;
  }
  return static_cast<int>(out.size());
}

StoreResult SettingsDatabase::ReplaceMacroRecords(int macro_id, const std::vector<MacroEventRow>& rows) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  SQLiteAutoTransaction transaction(this);
  if (!transaction.began()) return Failure(*this, "ReplaceMacroRecords");
  // The old records are deleted and the new ones inserted in the same transaction, so a failure
  // keeps the old list.
  if (StoreResult w = Write(*this, "DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id); !w) return w;
  SQLiteStatement s;
  // One record is reused for every row, each field overwritten; macro_id stays fixed, and
  // record_index counts from 0 in the order of rows, with each row's stamp stored as delay_time.
  MacroRecord r;
  r.macro_id = macro_id;
  for (size_t i = 0; i < rows.size(); ++i) {
    r.record_index = static_cast<int32_t>(i);
    r.desc = rows[i].text;
    r.type = rows[i].type;
    r.value = rows[i].value;
    r.delay_time = rows[i].stamp;
    if (!InsertMacroRecordLocked(s, r, nullptr)) return Failure(*this, "ReplaceMacroRecords");
  }
  return transaction.End() ? StoreResult() : Failure(*this, "commit");
}

}  // namespace tavrick
