/*
 * Writes and reads the XML exchange files for macros, macro lists and profiles. Each export reads
 * what it needs from SettingsDatabase under db.Hold() and builds the XML through Builder, which
 * keeps going after a failed step but then refuses to save. Each import loads the file through
 * OpenRoot and first gathers everything into plain structures (MacroEntry, ProfileContent) without
 * judging it. It then checks all of it before writing anything, and stores the result in one
 * insert call or one transaction. A rejected value becomes a Refusal naming an element path,
 * attribute and value, which ImportResult::Describe turns into text.
 */
#include "store/ExchangeFiles.h"

#include <algorithm>
#include <utility>

#include "base/Number.h"
#include "base/Text.h"
#include "store/KeyFunction.h"
#include "store/MacroEvents.h"
#include "store/MacroNames.h"
#include "store/SettingsDatabase.h"
#include "store/SettingsKeys.h"
#include "store/XmlDocument.h"

namespace tavrick {
namespace {

// Set as the document text before any element exists, so every saved file starts with this
// declaration and a CRLF.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The settings of the "Mouse" section, in file order.
constexpr const char* kMouseSettings[] = {
    "button_respondtime", "report_rate", "sensor_flag",   "liftoff_height",  "scroll_flag",
    "e-sports_flag",      "sleep_light", "move_wakeup",   "move_closelight",
};
// These are attributes of the Mouse_DPI element itself, not child elements.
constexpr const char* kDpiSettings[] = {"dpi_flag", "dpi_index", "dpi_count"};
// Export always writes DPI1 to DPI6; import takes only the levels present.
constexpr int kDpiLevelsInFile = 6;

std::string Decimal(int v) { return std::to_string(v); }

// ---- writing --------------------------------------------------------------------------

// Builds a document and remembers whether every step succeeded.
class Builder {
 public:
  // The result of SetText is not kept; ok_ tracks only the steps that follow.
  Builder() { doc_.SetText(kDeclaration); }  // false: no root yet, as expected
  // The call comes before `&& ok_` so that every step still runs after an earlier failure; once
  // false, ok_ stays false.
  void Add(std::string_view name) { ok_ = doc_.AddElement(name) && ok_; }
  void Set(std::string_view name, std::string_view value) { ok_ = doc_.SetAttribute(name, value) && ok_; }
  void Set(std::string_view name, int value) { Set(name, Decimal(value)); }
  void Enter() { ok_ = doc_.EnterElement() && ok_; }
  void Leave() { ok_ = doc_.LeaveElement() && ok_; }
  // Writes no file when any earlier step failed.
  bool Save(const std::string& path) { return ok_ && doc_.SaveFile(path); }

 private:
  XmlDocument doc_;
  bool ok_ = true;
};

// Each event becomes an "item" at the current level, so the caller must have entered the container
// first; record_index is written as "index" and delay_time as "timestamp".
void AddEventItems(Builder& b, const std::vector<MacroRecord>& events) {
  for (const MacroRecord& e : events) {
    b.Add("item");
    b.Set("desc", e.desc);
    b.Set("index", e.record_index);
    b.Set("type", e.type);
    b.Set("value", e.value);
    b.Set("timestamp", e.delay_time);
  }
}

// The name is passed separately, so a single-macro export can write a shown name instead of the
// stored one.
void SetPlayAttributes(Builder& b, const MacroInfo& m, std::string_view name) {
  b.Set("macro_name", name);
  b.Set("macro_type", m.play_type);
  b.Set("play_times", m.play_times);
  b.Set("delay_type", m.delay_type);
  b.Set("delay_time", m.delay_time);
}

// 1 when the profile is there, 0 when not, -1 when the profiles could not be read.
int ProfileExists(SettingsDatabase& db, int profile) {
  // The bool from any_of converts to 1 or 0, and a failed list gives -1. Callers test `!= 1`, so a
  // missing profile and an unreadable list both fail.
  std::vector<ProfileRecord> profiles;
  if (db.ListProfiles(profiles) < 0) return -1;
  return std::any_of(profiles.begin(), profiles.end(), [&](const ProfileRecord& p) { return p.profile == profile; });
}

// ---- reading --------------------------------------------------------------------------

int Number(const XmlDocument& doc, std::string_view attribute) {
  return base::ParseDecimal(doc.GetAttribute(attribute));
}

// Callers pass size() + 1, so paths are 1-based: Indexed("item", 3) gives "item[3]".
std::string Indexed(std::string_view name, size_t index) {
  return std::string(name) + "[" + std::to_string(index) + "]";
}

Refusal Refuse(std::string element, std::string attribute, std::string value) {
  // An empty element becomes "?", so a described refusal never starts with nothing.
  if (element.empty()) element = "?";
  return Refusal{std::move(element), std::move(attribute), std::move(value)};
}

Refusal RefuseNumber(const std::string& element, const char* attribute, int value) {
  return Refuse(element, attribute, Decimal(value));
}

// Rejects C0 controls, including tab and newline, as well as DEL and the C1 range, judged per
// decoded code point; the loop relies on DecodeUtf8 advancing pos.
bool HasControlCharacter(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = base::DecodeUtf8(text, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

// A name or description the store and the pages can show.
bool FitText(std::string_view text) {
  // Validity is tested first, so the length count and the control scan only ever see valid UTF-8.
  return base::IsValidUtf8(text) && base::Utf16Length(text) <= kExchangeMaxNameUnits && !HasControlCharacter(text);
}

bool ValidEvent(const MacroRecord& e) {
  switch (e.type) {
    case kMacroEventPause: return e.value >= 0 && e.value <= kMacroMaxPause;
    case kMacroEventKeyDown:
    // Key events carry values 1 to 254.
    case kMacroEventKeyUp: return e.value >= 1 && e.value <= 254;
    case kMacroEventButtonDown:
    case kMacroEventButtonUp: return MacroButtonName(e.value) != nullptr;
    // CheckMacro decides afterwards whether to blame the type or the value.
    default: return false;
  }
}

struct MacroEntry {
  MacroInfo info;
  std::vector<MacroRecord> events;
  // Both paths appear only in refusals, e.g. "macro_item[2]" and "macro_item[2]/record_item".
  std::string where;        // element that carries the play settings
  std::string items_where;  // element that holds the items
};

// Reads from whatever element the cursor is on; nothing is checked here, since CheckMacro judges
// it later.
void ReadPlayAttributes(const XmlDocument& doc, MacroInfo& m) {
  m.name = doc.GetAttribute("macro_name");
  m.play_type = Number(doc, "macro_type");
  m.play_times = Number(doc, "play_times");
  m.delay_type = Number(doc, "delay_type");
  m.delay_time = Number(doc, "delay_time");
}

// Reads the "item" children of the entered element. Stops, refusing, one row past the
// limit, so that a huge file is not read into memory first.
Refusal ReadEventItems(XmlDocument& doc, const std::string& where, std::vector<MacroRecord>& out) {
  while (doc.FindElement("item")) {
    // With kMacroMaxRows items already read, the next item is refused under its own path, e.g.
    // item[1001] when the limit is 1000.
    if (out.size() >= static_cast<size_t>(kMacroMaxRows))
      return Refuse(where + "/" + Indexed("item", out.size() + 1), "", "more than 1000 rows");
    MacroRecord r;
    r.type = Number(doc, "type");
    r.record_index = Number(doc, "index");
    r.value = Number(doc, "value");
    r.delay_time = Number(doc, "timestamp");
    // The description is rebuilt from type and value; the file's desc attribute is never read.
    r.desc = MacroEventText(r.type, r.value);
    out.push_back(std::move(r));
  }
  return {};
}

ImportResult Unreadable() {
  ImportResult r;
  r.reason = ImportFailure::kUnreadable;
  return r;
}

ImportResult Invalid(const Refusal& refusal) {
  ImportResult r;
  r.reason = ImportFailure::kInvalid;
  // Copies the refusal's three parts, which Describe later joins.
  r.element = refusal.element;
  r.attribute = refusal.attribute;
  r.value = refusal.value;
  return r;
}

ImportResult DatabaseFailure() {
  ImportResult r;
  r.reason = ImportFailure::kDatabase;
  return r;
}

// Loads the file and enters its root, which must be `root`.
bool OpenRoot(XmlDocument& doc, const std::string& path, std::string_view root) {
  if (!doc.LoadFile(path)) return false;
  // The first element must be the named root; a file with another root reads as unreadable, not as
  // invalid. Entering makes the root's children the search level.
  return doc.FindElement(root) && doc.GetTagName() == root && doc.EnterElement();
}

ImportResult CheckAndStoreMacros(SettingsDatabase& db, std::vector<MacroEntry>& entries) {
  // Every entry is checked before any is stored, so one bad macro stores none.
  for (const MacroEntry& entry : entries) {
    const Refusal refusal = CheckMacro(entry.info, entry.events, entry.where, entry.items_where);
    if (refusal.refused()) return Invalid(refusal);
  }
  std::vector<MacroInfo> macros;
  std::vector<std::vector<MacroRecord>> events;
  macros.reserve(entries.size());
  events.reserve(entries.size());
  // Moves out of entries, leaving them hollow; entries is not read again.
  for (MacroEntry& entry : entries) {
    macros.push_back(std::move(entry.info));
    events.push_back(std::move(entry.events));
  }
  std::vector<int> ids;
  {
    auto hold = db.Hold();
    // All macros go to the database in one call under the hold; a failure reports only a database
    // error.
    if (!db.InsertMacrosWithRecords(macros, events, ids)) return DatabaseFailure();
  }
  ImportResult result;
  result.ok = true;
  // ids pairs with macros by index, in insert order.
  for (size_t i = 0; i < ids.size(); ++i) result.macros.push_back({ids[i], macros[i].name});
  return result;
}

// ---- profile files ----------------------------------------------------------------------

struct ProfileContent {
  // Each key keeps its element path, e.g. "keyitems/item[4]", for a refusal.
  std::vector<std::pair<KeyAssignment, std::string>> keys;  // with the item's element path
  bool has_lighting = false;
  int light_mode = 0;
  std::string light_mode_text;
  std::vector<std::pair<LightModeRecord, std::string>> lights;
  struct Setting {
    std::string key;
    std::string value;
    std::string element;
  };
  std::vector<Setting> settings;
};

// Only gathers; missing sections simply leave their parts empty, and CheckProfile judges what was
// found.
void ReadProfile(XmlDocument& doc, bool lighting, ProfileContent& out) {
  if (doc.FindElement("profileinfo")) doc.EnterElement();  // otherwise the sections sit directly below
  if (doc.FindElement("keyitems")) {
    doc.EnterElement();
    while (doc.FindElement("item")) {
      KeyAssignment k;
      k.key_code = Number(doc, "key_code");
      k.macro_type = Number(doc, "macro_type");
      k.macro_value = Number(doc, "macro_value");
      k.macro_value2 = Number(doc, "macro_value2");
      k.macro_value3 = Number(doc, "macro_value3");
      k.macro_desc = doc.GetAttribute("macro_desc");
      out.keys.emplace_back(std::move(k), "keyitems/" + Indexed("item", out.keys.size() + 1));
    }
    doc.LeaveElement();
  }
  // With lighting off, a Lightitems section in the file is ignored.
  if (lighting && doc.FindElement("Lightitems")) {
    out.has_lighting = true;
    // The text is kept as well, so the import can demand that it is the exact decimal form of the
    // mode.
    out.light_mode_text = doc.GetAttribute("lightmode");
    out.light_mode = base::ParseDecimal(out.light_mode_text);
    doc.EnterElement();
    while (doc.FindElement("item")) {
      LightModeRecord l;
      l.mode = Number(doc, "light_mode");
      l.brightness = Number(doc, "brightness");
      l.speed = Number(doc, "speed");
      l.direction = Number(doc, "direction");
      l.colorful = Number(doc, "colorful");
      l.colorindex = Number(doc, "colorindex");
      for (int c = 0; c < 7; ++c) l.color_value[c] = Number(doc, "color_value" + Decimal(c + 1));
      out.lights.emplace_back(std::move(l), "Lightitems/" + Indexed("item", out.lights.size() + 1));
    }
    doc.LeaveElement();
  }
  if (doc.FindElement("Mouse_DPI")) {
    // These three attributes are stored under their own names as keys; element "Mouse_DPI" tells
    // SettingAttribute to report the key as the attribute.
    for (const char* key : kDpiSettings) out.settings.push_back({key, doc.GetAttribute(key), "Mouse_DPI"});
    doc.EnterElement();
    for (int n = 0; n < kDpiLevelsInFile; ++n) {
      const std::string name = "DPI" + Decimal(n + 1);
      // A missing DPIn element is skipped, so the stored value and color of that level stay
      // untouched.
      if (!doc.FindElement(name)) continue;
      out.settings.push_back({DpiValueKey(n), doc.GetAttribute("value"), "Mouse_DPI/" + name});
      out.settings.push_back({DpiColorKey(n), doc.GetAttribute("color"), "Mouse_DPI/" + name});
    }
    doc.LeaveElement();
  }
  if (doc.FindElement("Mouse")) {
    doc.EnterElement();
    for (const char* key : kMouseSettings)
      if (doc.FindElement(key)) out.settings.push_back({key, doc.GetAttribute("value"), std::string("Mouse/") + key});
    doc.LeaveElement();
  }
}

Refusal CheckKey(const KeyAssignment& k, const std::string& where, const std::vector<int>& key_codes) {
  // The key code must be nonzero and one of the target mouse's key codes.
  if (k.key_code == 0 || std::find(key_codes.begin(), key_codes.end(), k.key_code) == key_codes.end())
    return RefuseNumber(where, "key_code", k.key_code);
  if (!FindKeyFunction(k.macro_type, k.macro_value)) {
    // An unknown function blames macro_value when its type exists in the table, and macro_type
    // otherwise.
    const bool type_known = std::any_of(KeyFunctionTable().begin(), KeyFunctionTable().end(),
                                        [&](const KeyFunctionInfo& f) { return f.type == k.macro_type; });
    return type_known ? RefuseNumber(where, "macro_value", k.macro_value)
                      : RefuseNumber(where, "macro_type", k.macro_type);
  }
  auto is_byte = [](int v) { return v >= 0 && v <= 255; };
  switch (k.macro_type) {
    case kFuncKeyboard:  // usage and modifier mask are one byte each in the button map
    case kFuncFire:      // both numbers are one byte each
      if (!is_byte(k.macro_value)) return RefuseNumber(where, "macro_value", k.macro_value);
      if (!is_byte(k.macro_value2)) return RefuseNumber(where, "macro_value2", k.macro_value2);
      break;
    case kFuncMacro:
      // A macro reference needs an id of at least 1, then also gets the macro_value2 check that
      // every other type gets.
      if (k.macro_value < 1) return RefuseNumber(where, "macro_value", k.macro_value);
      [[fallthrough]];
    default:
      if (k.macro_value2 != 0) return RefuseNumber(where, "macro_value2", k.macro_value2);
  }
  if (!FitText(k.macro_desc)) return Refuse(where, "macro_desc", k.macro_desc);
  return {};
}

Refusal CheckLight(const LightModeRecord& l, const std::string& where) {
  // Brightness and speed share one byte of the lighting report, a nibble each.
  if (l.brightness < 0 || l.brightness > 15) return RefuseNumber(where, "brightness", l.brightness);
  if (l.speed < 0 || l.speed > 15) return RefuseNumber(where, "speed", l.speed);
  if (l.direction < 0 || l.direction > 255) return RefuseNumber(where, "direction", l.direction);
  if (l.colorful < 0 || l.colorful > 255) return RefuseNumber(where, "colorful", l.colorful);
  if (l.colorindex < 0 || l.colorindex > 255) return RefuseNumber(where, "colorindex", l.colorindex);
  // Each of the seven colors must fit 24 bits (0 to 0xFFFFFF).
  for (int c = 0; c < 7; ++c)
    if (l.color_value[c] < 0 || l.color_value[c] > 0xFFFFFF)
      return RefuseNumber(where, ("color_value" + Decimal(c + 1)).c_str(), l.color_value[c]);
  return {};
}

// The attribute a setting is read from.
std::string SettingAttribute(const ProfileContent::Setting& s) {
  // Names the attribute a setting came from, for refusals: a Mouse_DPI attribute under its key, a
  // key ending in "_rgb" under "color", any other under "value".
  if (s.element == "Mouse_DPI") return s.key;
  if (s.key.size() > 4 && s.key.compare(s.key.size() - 4, 4, "_rgb") == 0) return "color";
  return "value";
}

Refusal CheckProfile(const ProfileContent& c, const ProfileImportTarget& target, int stored_dpi_count) {
  for (const auto& [key, where] : c.keys) {
    const Refusal r = CheckKey(key, where, target.key_codes);
    if (r.refused()) return r;
  }
  for (const auto& [light, where] : c.lights) {
    const Refusal r = CheckLight(light, where);
    if (r.refused()) return r;
  }
  SettingContext context = target.settings;
  // Starts from the stored count, so a file without dpi_count is judged against the profile's
  // current levels.
  context.dpiCount = stored_dpi_count;
  auto check = [&](const ProfileContent::Setting& s) {
    const CheckedSetting checked = CheckExchangeSetting(s.key, s.value, context);
    // A value the check would alter is refused rather than rewritten, so what gets stored is
    // exactly the file's text.
    return checked.ok && checked.value == s.value ? Refusal{} : Refuse(s.element, SettingAttribute(s), s.value);
  };
  // The level count first: the current level is judged by it.
  for (const auto& s : c.settings) {
    if (s.key != keys::kDpiCount) continue;
    const Refusal r = check(s);
    if (r.refused()) return r;
    // Later settings, including the current level, are judged against the count in the file.
    context.dpiCount = base::ParseDecimal(s.value);
  }
  // This pass checks dpi_count a second time, under the count it set itself.
  for (const auto& s : c.settings) {
    const Refusal r = check(s);
    if (r.refused()) return r;
  }
  return {};
}

}  // namespace

std::string ImportResult::Describe() const {
  // Gives "macroinfo" alone, "macro_item[3]/record_item/item[1001]: more than 1000 rows" when
  // there is a value, or `Mouse_DPI dpi_count="9"` when there is an attribute.
  if (attribute.empty()) return value.empty() ? element : element + ": " + value;
  return element + " " + attribute + "=\"" + value + "\"";
}

// ---- writers ----------------------------------------------------------------------------

bool ExportMacroFile(SettingsDatabase& db, int macro_id, std::string_view shown_name, const std::string& path) {
  MacroInfo macro;
  std::vector<MacroRecord> events;
  {
    auto hold = db.Hold();  // the play settings and the events of one moment
    // Fails when the macro is missing or its events cannot be listed.
    if (!db.GetMacro(macro_id, macro) || db.ListMacroRecords(macro_id, events) < 0) return false;
  }
  Builder b;
  b.Add("macro");
  b.Enter();
  b.Add("macroinfo");
  SetPlayAttributes(b, macro, shown_name);
  // macroitems is a sibling of macroinfo: no Enter happens between them.
  b.Add("macroitems");
  b.Enter();
  AddEventItems(b, events);
  b.Leave();
  b.Leave();
  return b.Save(path);
}

bool ExportMacroListFile(SettingsDatabase& db, const std::string& path) {
  std::vector<MacroInfo> macros;
  std::vector<std::vector<MacroRecord>> events;
  {
    auto hold = db.Hold();
    std::vector<MacroRecord> all;
    if (db.ListMacros(macros) < 0 || db.ListAllMacroRecords(all) < 0) return false;
    // Both lists are ordered by macro id (macros in creation order, which is id order).
    events.resize(macros.size());
    size_t next = 0;
    // Merge walk: records with a macro id below the current macro's are skipped, then all records
    // with an equal id are collected. Records of ids that have no macro are dropped.
    for (size_t i = 0; i < macros.size(); ++i) {
      while (next < all.size() && all[next].macro_id < macros[i].macro_id) ++next;
      while (next < all.size() && all[next].macro_id == macros[i].macro_id) events[i].push_back(std::move(all[next++]));
    }
  }
  Builder b;
  b.Add("macro");
  b.Enter();
  for (size_t i = 0; i < macros.size(); ++i) {
    b.Add("macro_item");
    SetPlayAttributes(b, macros[i], macros[i].name);
    // A macro without events gets no record_item child; import then reads it as a macro with no
    // events.
    if (events[i].empty()) continue;
    b.Enter();
    b.Add("record_item");
    b.Enter();
    AddEventItems(b, events[i]);
    b.Leave();
    b.Leave();
  }
  b.Leave();
  return b.Save(path);
}

bool ExportProfileFile(SettingsDatabase& db, int profile, std::string_view text_profile, bool lighting,
                       const std::string& path) {
  std::string name;
  std::vector<KeyAssignment> keys;
  std::vector<LightModeRecord> lights;
  int active_light = 0;
  bool read = true;
  // A key the profile lacks is written empty, as stored; a read that failed spoils the file.
  auto setting = [&](const std::string& key) {
    std::string value;
    const StoreResult got = db.GetConfigValue(profile, key, value);
    // NotFound gives an empty value; any other failure clears read, so the file is built but not
    // saved.
    if (!got && got.error() != StoreError::NotFound) read = false;
    return value;
  };
  Builder b;
  {
    auto hold = db.Hold();
    // A missing profile and an unreadable profile list both end the export.
    if (ProfileExists(db, profile) != 1) return false;
    name = ProfileDisplayName(db.GetProfileName(profile), text_profile);
    if (db.ListKeyAssignments(profile, keys) < 0) return false;
    if (lighting) {
      if (db.ListLightModes(profile, lights) < 0) return false;
      active_light = db.GetActiveLightMode(profile);
    }
    b.Add("profile");
    b.Enter();
    b.Add("profileinfo");
    b.Set("name", name);
    b.Enter();
    b.Add("keyitems");
    b.Enter();
    for (const KeyAssignment& k : keys) {
      b.Add("item");
      b.Set("key_code", k.key_code);
      b.Set("macro_type", k.macro_type);
      b.Set("macro_value", k.macro_value);
      b.Set("macro_value2", k.macro_value2);
      b.Set("macro_value3", k.macro_value3);
      b.Set("macro_desc", k.macro_desc);
    }
    b.Leave();
    // A profile whose lighting rows were never seeded has nothing to carry; a section with
    // its active mode 0 would name no row and could not be read back.
    if (!lights.empty()) {
      b.Add("Lightitems");
      b.Set("lightmode", active_light);
      b.Enter();
      for (const LightModeRecord& l : lights) {
        b.Add("item");
        b.Set("light_mode", l.mode);
        b.Set("brightness", l.brightness);
        b.Set("speed", l.speed);
        b.Set("direction", l.direction);
        b.Set("colorful", l.colorful);
        b.Set("colorindex", l.colorindex);
        for (int c = 0; c < 7; ++c) b.Set("color_value" + Decimal(c + 1), l.color_value[c]);
      }
      b.Leave();
    }
    b.Add("Mouse_DPI");
    for (const char* key : kDpiSettings) b.Set(key, setting(key));
    b.Enter();
    // All six levels are written, whatever the profile's level count.
    for (int n = 0; n < kDpiLevelsInFile; ++n) {
      b.Add("DPI" + Decimal(n + 1));
      b.Set("value", setting(DpiValueKey(n)));
      b.Set("color", setting(DpiColorKey(n)));
    }
    b.Leave();
    b.Add("Mouse");
    b.Enter();
    for (const char* key : kMouseSettings) {
      b.Add(key);
      b.Set("value", setting(key));
    }
    b.Leave();
    b.Leave();
    b.Leave();
  }
  return read && b.Save(path);
}

// ---- readers ----------------------------------------------------------------------------

ImportResult ImportMacroFile(SettingsDatabase& db, const std::string& path) {
  XmlDocument doc;
  if (!OpenRoot(doc, path, "macro")) return Unreadable();
  // A one-entry vector lets the single-macro file share CheckAndStoreMacros with the list file.
  std::vector<MacroEntry> entries(1);
  MacroEntry& entry = entries[0];
  entry.where = "macroinfo";
  entry.items_where = "macroitems";
  // Without "macroinfo" the cursor has no element and every attribute reads as empty.
  doc.FindElement("macroinfo");
  ReadPlayAttributes(doc, entry.info);
  // Without macroitems the macro has no events, which CheckMacro accepts.
  if (doc.FindElement("macroitems")) {
    doc.EnterElement();
    const Refusal r = ReadEventItems(doc, entry.items_where, entry.events);
    if (r.refused()) return Invalid(r);
  }
  return CheckAndStoreMacros(db, entries);
}

ImportResult ImportMacroListFile(SettingsDatabase& db, const std::string& path) {
  XmlDocument doc;
  if (!OpenRoot(doc, path, "macro")) return Unreadable();
  std::vector<MacroEntry> entries;
  while (doc.FindElement("macro_item")) {
    // The macro after the last allowed one is refused before it is read.
    if (entries.size() >= static_cast<size_t>(kExchangeMaxMacros))
      return Invalid(Refuse(Indexed("macro_item", entries.size() + 1), "", "more than 1000 macros"));
    MacroEntry entry;
    entry.where = Indexed("macro_item", entries.size() + 1);
    entry.items_where = entry.where + "/record_item";
    ReadPlayAttributes(doc, entry.info);
    // Entered without a test; the LeaveElement below pairs with it so that the next macro_item is
    // searched at root level.
    doc.EnterElement();
    if (doc.FindElement("record_item")) {
      doc.EnterElement();
      const Refusal r = ReadEventItems(doc, entry.items_where, entry.events);
      if (r.refused()) return Invalid(r);
      doc.LeaveElement();
    }
    doc.LeaveElement();
    entries.push_back(std::move(entry));
  }
  return CheckAndStoreMacros(db, entries);
}

ImportResult ImportProfileFile(SettingsDatabase& db, const std::string& path, const ProfileImportTarget& target) {
  XmlDocument doc;
  if (!OpenRoot(doc, path, "profile")) return Unreadable();
  ProfileContent content;
  ReadProfile(doc, target.lighting, content);
  // The new name comes from the file name; profileinfo's name attribute is never read.
  const std::string name = ProfileNameFromFile(path);
  if (HasControlCharacter(name) || !base::IsValidUtf8(name)) return Invalid(Refuse("file name", "", name));

  // One hold spans the existence test, the checks and the writes, so what was checked is what gets
  // written.
  auto hold = db.Hold();
  if (ProfileExists(db, target.profile) != 1) return DatabaseFailure();
  const StoreValue<int> stored_count = db.GetConfigInt(target.profile, keys::kDpiCount);
  // A profile without a stored level count is checked as having 0.
  if (!stored_count && stored_count.status().error() != StoreError::NotFound) return DatabaseFailure();
  const Refusal refusal = CheckProfile(content, target, stored_count.value_or(0));
  if (refusal.refused()) return Invalid(refusal);

  SQLiteAutoTransaction transaction(&db);
  // Every return before End leaves the transaction unended.
  if (!transaction.began()) return DatabaseFailure();
  const int profile = target.profile;
  // An empty name, such as one from a file called ".xml", keeps the current name.
  if (!name.empty() && !db.RenameProfile(profile, name)) return DatabaseFailure();
  // All key rows are deleted first, so buttons the file leaves out return to their defaults.
  if (!db.DeleteProfileKeys(profile)) return DatabaseFailure();
  for (auto [key, where] : content.keys) {
    // An item with both values 0 is not stored, so that button also keeps its default.
    if (key.macro_value == 0 && key.macro_value2 == 0) continue;  // the button keeps its default
    key.profile = profile;
    if (db.SaveKeyAssignment(key) == 0) return DatabaseFailure();
  }
  if (content.has_lighting) {
    if (target.lighting_seed && !db.SeedLightModes(profile, *target.lighting_seed)) return DatabaseFailure();
    LightModeRecord row;
    // Checked here, after any seeding: a mode without a row would leave no mode active.
    const StoreResult active = db.GetLightMode(profile, content.light_mode, row);
    if (!active && active.error() != StoreError::NotFound) return DatabaseFailure();
    // The mode must name an existing row, and its text must be the exact decimal form of the
    // parsed number; a text that does not print back identically is refused.
    if (!active || Decimal(content.light_mode) != content.light_mode_text)
      return Invalid(Refuse("Lightitems", "lightmode", content.light_mode_text));
    if (!db.ActivateLightMode(profile, content.light_mode)) return DatabaseFailure();
    for (const auto& [light, where] : content.lights) {
      const StoreResult found = db.GetLightMode(profile, light.mode, row);
      // Rows for modes this profile lacks are skipped, not added.
      if (found.error() == StoreError::NotFound) continue;  // a mode this profile does not have
      if (!found) return DatabaseFailure();
      row.brightness = light.brightness;
      row.speed = light.speed;
      row.direction = light.direction;
      row.colorful = light.colorful;
      row.colorindex = light.colorindex;
      std::copy(std::begin(light.color_value), std::end(light.color_value), std::begin(row.color_value));
      // The row keeps its stored fields apart from the six just overwritten.
      if (!db.UpdateLightMode(light.mode, row)) return DatabaseFailure();
    }
  }
  // Stored as text, exactly as CheckProfile accepted it.
  for (const auto& s : content.settings)
    if (!db.SetConfigValue(profile, s.key, s.value)) return DatabaseFailure();
  if (!transaction.End()) return DatabaseFailure();

  ImportResult result;
  result.ok = true;
  // Read back after commit, so the caller sees the name as stored.
  result.profile_name = db.GetProfileName(profile);
  return result;
}

// ---- checks -----------------------------------------------------------------------------

Refusal CheckMacro(const MacroInfo& m, const std::vector<MacroRecord>& events, const std::string& where,
                   const std::string& items_where) {
  if (!FitText(m.name)) return Refuse(where, "macro_name", m.name);
  if (m.play_type < 0 || m.play_type > 2) return RefuseNumber(where, "macro_type", m.play_type);
  // The mouse receives the play count as one byte.
  if (m.play_times < 1 || m.play_times > 255) return RefuseNumber(where, "play_times", m.play_times);
  if (m.delay_type < 0 || m.delay_type > 2) return RefuseNumber(where, "delay_type", m.delay_type);
  if (m.delay_time < 0 || m.delay_time > 10000) return RefuseNumber(where, "delay_time", m.delay_time);
  // Checked again here because the check also accepts event lists that did not come through
  // ReadEventItems.
  if (events.size() > static_cast<size_t>(kMacroMaxRows))
    return Refuse(items_where + "/" + Indexed("item", kMacroMaxRows + 1), "", "more than 1000 rows");
  int device_events = 0;
  auto item = [&](size_t i) { return items_where + "/" + Indexed("item", i + 1); };
  for (size_t i = 0; i < events.size(); ++i) {
    const MacroRecord& e = events[i];
    if (!ValidEvent(e)) {
      // A type from kMacroEventPause to kMacroEventButtonUp counts as known, so the value gets the
      // blame; any other type is itself refused.
      const bool type_known = e.type >= kMacroEventPause && e.type <= kMacroEventButtonUp;
      return type_known ? RefuseNumber(item(i), "value", e.value) : RefuseNumber(item(i), "type", e.type);
    }
    // Only events that are not pauses count toward kMacroMaxDeviceEvents; the first one over the
    // limit is refused by its path.
    if (e.type != kMacroEventPause && ++device_events > kMacroMaxDeviceEvents)
      return Refuse(item(i), "", "more than 101 events that are not pauses");
  }
  return {};
}

std::string ProfileNameFromFile(std::string_view path) {
  // Only '/' separates directories here.
  const size_t slash = path.find_last_of('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // The ".xml" suffix is matched without regard to ASCII case: "a/Game.XML" gives "Game", and
  // ".xml" alone gives an empty name.
  if (name.size() >= 4) {
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    if (tail == ".xml") name.resize(name.size() - 4);
  }
  // Finally cut to kExchangeMaxNameUnits UTF-16 units.
  return base::CutUtf16(name, kExchangeMaxNameUnits);
}

}  // namespace tavrick
