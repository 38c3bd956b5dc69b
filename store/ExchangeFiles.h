#pragma once
// Macro and profile exchange files: the single-macro file, the macro-list file and the
// profile file, written and read with XmlDocument.
//
// Writers build the whole document from the database first and save it with
// XmlDocument::SaveFile (a temporary file beside the target, renamed over it), so a failed
// export leaves any old file as it was. Everything a profile file carries comes from the
// profile that is passed.
//
// Readers are all or nothing. A file is parsed into records (each element looked up forward
// from the last one found at its level; numbers read as decimal, a missing attribute as
// empty), the records are checked, and only a file that passes every check is stored: under
// SettingsDatabase::Hold(), in one transaction, so that a database failure half-way leaves
// every table as it was. The first failed check names the element that refused the file.
// Event texts are never taken from a file: they are rebuilt from type and value.
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/SettingChecks.h"

namespace tavrick {

class SettingsDatabase;
class XmlDocument;
struct MouseInfo;

// Names and descriptions in files, in UTF-16 units; a macro-list file holds at most this
// many macros.
constexpr size_t kExchangeMaxNameUnits = 120;
constexpr int kExchangeMaxMacros = 1000;

enum class ImportFailure {
  kNone,
  kUnreadable,  // missing, unreadable, over 16 MiB, not well formed, or another root
  kInvalid,     // a value the store or the mouse cannot hold: see element/attribute/value
  kDatabase,    // the database refused a write; nothing was stored
};

struct ImportedMacro {
  int id = 0;
  std::string name;  // as stored
};

struct ImportResult {
  bool ok = false;
  ImportFailure reason = ImportFailure::kNone;
  // kInvalid: the refused element as a path ("macro_item[2]/record_item/item[7]", counted
  // from 1), the attribute and its text as read.
  std::string element;
  std::string attribute;
  std::string value;
  // The new macros in file order (macro imports).
  std::vector<ImportedMacro> macros;
  // The profile's stored name afterwards (profile import).
  std::string profile_name;

  // element, attribute and value in one line, for the refusal message.
  std::string Describe() const;
};

// ---- writers: true when the file was written ---------------------------------------------

// One macro; shown_name is the name the macro list shows for it.
bool ExportMacroFile(SettingsDatabase& db, int macro_id, std::string_view shown_name, const std::string& path);
// Every macro with its stored name, in creation order.
bool ExportMacroListFile(SettingsDatabase& db, const std::string& path);
// The profile's name as the main window shows it (ProfileDisplayName with text_profile, the
// language's text 61), its button rows, its lighting rows when lighting is true and the
// profile has any, and its settings.
bool ExportProfileFile(SettingsDatabase& db, int profile, std::string_view text_profile, bool lighting,
                       const std::string& path);

// ---- readers ------------------------------------------------------------------------------

// Adds the macro of a single-macro file.
ImportResult ImportMacroFile(SettingsDatabase& db, const std::string& path);
// Adds every macro of a macro-list file, in file order.
ImportResult ImportMacroListFile(SettingsDatabase& db, const std::string& path);

struct ProfileImportTarget {
  int profile = 0;
  // The model has a lighting page; without one the file's lighting section is ignored.
  bool lighting = true;
  // The buttons of the model's description ("key_value" of each "key"); rows for other
  // buttons, and for button 0 (never reassigned), are refused.
  std::vector<int> key_codes;
  // The mouse the settings are for (sensor, model, report-rate marker).
  SettingContext settings;
  // When given, the profile's lighting rows are seeded from it first if it has none (as the
  // lighting page would), inside the same transaction.
  const MouseInfo* lighting_seed = nullptr;
};

// Overwrites the target profile from a profile file: its name becomes the file's name
// without a trailing ".xml" (any case; cut at 120 units; an empty result keeps the old
// name), its button rows are replaced, its lighting rows and settings updated.
ImportResult ImportProfileFile(SettingsDatabase& db, const std::string& path, const ProfileImportTarget& target);

// ---- checks, also for callers that hold records from elsewhere ---------------------------

// Empty when the macro and its events are fit to store and to send; otherwise what refused
// it: `where` names the element of the play settings, `items_where` the one holding the
// events ("<items_where>/item[n]").
struct Refusal {
  std::string element;
  std::string attribute;
  std::string value;
  bool refused() const { return !element.empty(); }
};
Refusal CheckMacro(const MacroInfo& info, const std::vector<MacroRecord>& events, const std::string& where,
                   const std::string& items_where);

// The name a profile takes from a file name: the last path component without a trailing
// ".xml" in any case, cut at 120 UTF-16 units on a character boundary.
std::string ProfileNameFromFile(std::string_view path);

}  // namespace tavrick
