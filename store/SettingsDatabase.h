#pragma once
// The settings database of the current mouse model: one SQLite file per model,
// "db/<model>_data1.db" in the user data folder, shared by the UI thread (pages write
// settings as controls change) and the worker thread (sends read settings, read-backs from
// the mouse write them).
//
// Thread safety: every public operation holds one recursive lock for its whole run, so an
// operation of several statements is never interleaved with another thread's. A caller that
// needs several operations to be seen as one (a read-modify-write) holds Hold() around them.
// Multi-statement operations run as one transaction and roll back on any failure.
//
// Error contract: nothing throws, and nothing that failed looks like success. Writes give a
// StoreResult (or a new row id, 0 = failed: ids start at 1); reads of one value give a
// StoreResult or StoreValue that tells "not there" (NotFound) from "could not be read"
// (Damaged, ReadOnly, Io, ...); list reads give the count, -1 when the rows could not be
// read. Every failure leaves a trace line. A closed database fails with NotOpen.
//
// Damaged files: OpenForDevice runs "PRAGMA quick_check" on an existing file; a file that
// fails it (or is no database at all) is renamed to "<name>.damaged-<UTC time>" (never
// deleted) and a fresh file is made in its place. TakeMovedAsideNotice gives the old file's
// new path once, for the user to be told.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/SQLiteDB.h"
#include "store/StoreResult.h"

namespace tavrick {

struct MouseInfo;

class SettingsDatabase : public SQLiteDB {
 public:
  // The program's one database object, created on first use.
  static SettingsDatabase& Instance();

  // Further objects exist only in tests and benchmarks, each with its own file.
  SettingsDatabase() = default;
  ~SettingsDatabase() override;

  // ---- connection ---------------------------------------------------------------------
  // Opens (creating when missing) "<data_folder>/db/<model>_data1.db" and makes sure the
  // schema is there. Already open on that file: true. Open on another file: that
  // connection is kept aside, open, and nothing goes to it until its file is opened again;
  // then it is taken back without a new open or check, as long as the path still names the
  // same file (else it is closed and the file opened as any other). A model switch on the
  // worker costs microseconds instead of an open, a quick check and a WAL checkpoint.
  // At most kKeptAside connections are kept; the oldest is closed beyond. The "db" folder
  // is created when missing. A model name that is empty or holds "/" or ".." is refused.
  // The result is also the open flag (IsOpenForDevice).
  bool OpenForDevice(const std::string& data_folder, const std::string& model);
  static constexpr size_t kKeptAside = 8;
  // Writes what the WAL of each connection kept aside holds into its file, once per keeping
  // aside. SQLite does not checkpoint a file at its close when it was moved meanwhile, so a
  // file moved away while kept aside would lose those commits. A sync, so the caller runs it
  // where it keeps nothing waiting (the main window: after the entered mouse's first report).
  void CheckpointKeptAside();
  // Closes the connection and those kept aside, and clears the open flag. False when the
  // current connection is busy (it stays open, the open flag is cleared all the same so
  // nothing writes to it).
  bool CloseDevice();
  bool IsOpenForDevice() const;
  // The file of the last OpenForDevice.
  std::string Path() const;
  // Where the last damaged file was moved aside, once: "" afterwards and when none was.
  std::string TakeMovedAsideNotice();
  // Opens the stored path with create flags and runs the fifteen schema statements.
  // True only when the open and every statement succeeded; a failing statement does not
  // stop the others.
  bool CreateSchema();
  // The fifteen statements, word for word.
  static const std::vector<std::string>& SchemaStatements();

  // Holds the lock for a sequence of operations.
  std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock<std::recursive_mutex>(lock_); }

  // ---- settings (t_configdata) --------------------------------------------------------
  // Updates an existing key only: a key without a row is not created and the result is
  // still true (every key is inserted when its profile is created).
  StoreResult SetConfigValue(int profile, std::string_view key, std::string_view value);
  StoreResult SetConfigValue(int profile, std::string_view key, int value);
  // NotFound when the key has no row; value is cleared first.
  StoreResult GetConfigValue(int profile, std::string_view key, std::string& value);
  // The value as a decimal number (leading part, as the pages store them).
  StoreValue<int> GetConfigInt(int profile, std::string_view key);
  // Inserts the 40 default keys for a profile (in one transaction). Normally called by
  // AddProfile only.
  StoreResult InsertDefaultConfig(int profile);
  // Overwrites the profile's keys with a model's defaults. dpi_only writes only "dpi_index",
  // "dpi_flag", "dpi_count" and the level values and colours. Missing parts of the
  // description leave their keys unchanged. One transaction.
  StoreResult ApplyDeviceDefaults(int profile, const MouseInfo& info, bool dpi_only);

  // ---- profiles (t_profile_data) ------------------------------------------------------
  // Inserts the profile (name and app of the record, status 0, type 0) with its default
  // settings, and with the model's defaults when given, as one transaction. The new id,
  // 0 on failure (then nothing was stored).
  [[nodiscard]] int AddProfile(const ProfileRecord& record, const MouseInfo* defaults = nullptr);
  StoreResult RenameProfile(int profile, std::string_view name);
  // Replaces the list's contents; the number of profiles.
  int ListProfiles(std::vector<ProfileRecord>& out);
  // Marks exactly this profile active (one transaction: when the second update fails the
  // old mark stays). A profile id that has no row leaves no profile active.
  StoreResult ActivateProfile(int profile);
  // The first profile with status 1, 0 when none.
  int GetActiveProfile();
  // The stored name, "" when there is no such profile.
  std::string GetProfileName(int profile);

  // ---- button assignments (t_key_macro_data) ------------------------------------------
  // Replaces the button's row (profile, fn_layer, key_code). A record whose macro_value and
  // macro_value2 are both 0 only deletes (the button goes back to its default function).
  // The new key_id, 0 when nothing was inserted or the insert failed; in either case the
  // old row is gone only if the whole replacement succeeded.
  [[nodiscard]] int SaveKeyAssignment(const KeyAssignment& record);
  // Layer 0 only. False (record untouched) when the button has no row.
  StoreResult GetKeyAssignment(int profile, int key_code, KeyAssignment& out);
  int ListKeyAssignments(int profile, std::vector<KeyAssignment>& out);
  StoreResult SetKeyDescription(int profile, int key_code, std::string_view description);
  StoreResult DeleteProfileKeys(int profile);
  // SetKeyDescription for every macro (type 4) row of the profile that names macro_id.
  StoreResult RenameMacroAssignments(int profile, int macro_id, std::string_view name);

  // ---- lighting (t_light_data) --------------------------------------------------------
  StoreResult InsertLightMode(const LightModeRecord& record);
  // Updates brightness ... reserved of the row (record.profile, mode).
  StoreResult UpdateLightMode(int mode, const LightModeRecord& record);
  // Marks the mode active in the profile (one transaction). A mode without a row leaves
  // none active.
  StoreResult ActivateLightMode(int profile, int mode);
  // The mode of the first active row, 0 when none.
  int GetActiveLightMode(int profile);
  StoreResult GetLightMode(int profile, int mode, LightModeRecord& out);
  int ListLightModes(int profile, std::vector<LightModeRecord>& out);
  StoreResult DeleteProfileLights(int profile);
  // The profile's number of lighting rows, -1 on failure.
  int CountLightModes(int profile);
  // Seeds the profile's lighting rows from the model's light_info when it has none, and
  // activates the default mode; one transaction, so seeding twice never duplicates rows.
  // True when rows are there afterwards (or the model enables no mode).
  StoreResult SeedLightModes(int profile, const MouseInfo& info);

  // ---- macros (t_macro_data, t_macrorecord) -------------------------------------------
  // A new macro with play_type 0, play_times 1, delay_type 1, delay_time 0. Its id, or 0.
  [[nodiscard]] int CreateMacro(std::string_view name);
  [[nodiscard]] int InsertMacro(const MacroInfo& info);
  StoreResult RenameMacro(int macro_id, std::string_view name);
  StoreResult GetMacro(int macro_id, MacroInfo& out);
  StoreResult UpdateMacro(const MacroInfo& info);
  // Appends every macro in creation order; the list's size afterwards.
  int ListMacros(std::vector<MacroInfo>& out);
  // Deletes the macro and its events together, or nothing.
  StoreResult DeleteMacro(int macro_id);
  [[nodiscard]] int InsertMacroRecord(const MacroRecord& record);
  // Inserts all records or none (one transaction); false when any insert failed.
  StoreResult InsertMacroRecords(const std::vector<MacroRecord>& records);
  // Inserts the macros, each with its events (their macro_id is taken from the new row), as
  // one transaction on two compiled statements, so that a file of many macros costs about
  // what the bare inserts cost. ids receives the new ids in order; a failure stores
  // nothing. records holds one list per macro.
  StoreResult InsertMacrosWithRecords(const std::vector<MacroInfo>& macros,
                               const std::vector<std::vector<MacroRecord>>& records, std::vector<int>& ids);
  // Appends the macro's events ordered by record_index; the list's size afterwards.
  int ListMacroRecords(int macro_id, std::vector<MacroRecord>& out);
  // Appends every macro's events, by macro_id, then record_index (record_id for equal
  // indexes): one pass over the table instead of one per macro. The list's size afterwards,
  // -1 when the rows could not be read.
  int ListAllMacroRecords(std::vector<MacroRecord>& out);
  // Replaces all events of the macro by the rows (record_index = position, desc = text,
  // delay_time = stamp), as one transaction: on failure the old events stay.
  StoreResult ReplaceMacroRecords(int macro_id, const std::vector<MacroEventRow>& rows);

 private:
  bool OpenLocked(bool create);
  bool ApplySchemaLocked();
  StoreResult InsertDefaultConfigLocked(int profile);
  StoreResult ApplyDeviceDefaultsLocked(int profile, const MouseInfo& info, bool dpi_only);
  bool PassesQuickCheck();
  bool MoveAsideDamaged();
  int InsertMacroLocked(std::string_view name, int play_type, int play_times, int delay_type, int delay_time);
  // macro_id, when not 0, replaces the record's.
  bool InsertMacroRecordLocked(SQLiteStatement& statement, const MacroRecord& record, int* new_id, int macro_id = 0);

  // A connection kept open on a file that is not the current one, and which file that was.
  struct KeptAside {
    std::string path;
    sqlite3* db = nullptr;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool checkpointed = false;
  };
  void KeepCurrentAsideLocked();
  bool TakeBackLocked(const std::string& path);
  void CloseKeptAsideLocked();

  mutable std::recursive_mutex lock_;
  std::vector<KeptAside> kept_;
  std::string path_;
  std::string moved_aside_;
  bool open_ = false;
};

// The lighting modes a model can offer, in seeding order ("light_1" first).
struct LightModeSeed {
  int mode;
  const char* name;
  int config_func;
  int text;
};
const LightModeSeed* LightModeSeeds();  // six entries
constexpr int kLightModeSeedCount = 6;

}  // namespace tavrick
