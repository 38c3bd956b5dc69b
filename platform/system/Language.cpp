/*
 * Holds the interface-language state: a mutex-guarded list of listed ids, the current id in an
 * atomic, the start-up choice taken from the settings file, and lookups of texts by number.
 * LoadLanguageId reads "LCID", checks the ids against the list and the user's locale, and ends in
 * SetCurrentLanguageId. That call also hands the language tag to DUI::Text. GetLanguageText parses
 * the current .lan file's LAN section once and keeps it until stat shows a different file. The
 * list must be filled before LoadLanguageId, because an empty list makes every id unknown.
 */
#include "platform/system/Language.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "base/Number.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "platform/gui/Canvas.h"
#include "platform/system/Folders.h"
#include "platform/system/IniFile.h"
#include "platform/system/Locale.h"

namespace tavrick {
namespace {

// Function-local statics are built on first use, so calls made during static initialisation
// elsewhere still find them ready.
std::mutex& ListMutex() {
  static std::mutex m;
  return m;
}

std::vector<int>& List() {
  static std::vector<int> list;
  return list;
}

// This is atomic because it is read and written without the list mutex.
std::atomic<int> g_current_language{2052};

constexpr int kEnglish = 1033;
constexpr int kUnavailableFallback = 2052;

}  // namespace

const std::vector<KnownLanguage>& KnownLanguages() {
  static const std::vector<KnownLanguage> languages = {
      {2052, "简体中文"}, {1028, "繁體中文"}, {1025, "اللغة العربية"}, {1031, "Deutsch"},
      {1033, "English"}, {1034, "Español"}, {1036, "Français"}, {1038, "Magyar"},
      {1040, "Italiano"}, {1041, "日本語にほんご"}, {1042, "한국어"}, {1045, "Polski"},
      {1049, "Русский язык"}, {1054, "ภาษาไทย"}, {1055, "Türkçe"}, {1057, "Bahasa Indonesia"},
      {1058, "Українська мова"}, {1066, "Tiếng Việt"}, {1086, "Bahasa Melayu"}, {2070, "Português"},
  };
  return languages;
}

std::string GetLanguageName(int id) {
  for (const auto& l : KnownLanguages()) {
    if (l.id == id) return l.name;
  }
  return std::string();
}

void ClearLanguageList() {
  std::lock_guard lock(ListMutex());
  List().clear();
}

void AddLanguage(int id) {
  std::lock_guard lock(ListMutex());
  auto& list = List();
  // A duplicate is ignored, and the order of first addition is kept.
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

std::vector<int> GetLanguageList() {
  std::lock_guard lock(ListMutex());
  // This returns a copy, so the caller can iterate without holding the lock.
  return List();
}

bool IsKnownLanguage(int id) {
  std::lock_guard lock(ListMutex());
  const auto& list = List();
  return std::find(list.begin(), list.end(), id) != list.end();
}

int GetCurrentLanguageId() { return g_current_language.load(); }
void SetCurrentLanguageId(int id) {
  g_current_language.store(id);
  // LanguageTagForId gives an empty tag for an id it cannot map.
  DUI::Text::SetLanguage(std::string(LanguageTagForId(id)));
}

bool SaveLanguageId(int id) { return WriteSetting("LCID", std::to_string(id)); }

LanguageChoice LoadLanguageId() {
  LanguageChoice choice;
  const SettingsValue lcid = ReadSetting("LCID");
  choice.settings = lcid.state;
  int id = 0;
  switch (lcid.state) {
    case SettingsState::Ok:
      id = base::ParseDecimal(lcid.text);
      break;
    case SettingsState::Missing:
      choice.created = CreateSettingsFile();
      // A freshly created file has nothing stored, so the id becomes 0 and the locale path runs.
      // If creation fails, the id falls back.
      id = choice.created ? 0 : kUnavailableFallback;
      break;
    case SettingsState::Unreadable:
      id = kUnavailableFallback;
      break;
  }
  choice.stored = lcid.state == SettingsState::Ok ? id : 0;
  // SettingsUnavailable applies only when the fallback came from the file state, not when 2052 was
  // read as the stored id.
  choice.source = id == kUnavailableFallback && lcid.state != SettingsState::Ok ? LanguageSource::SettingsUnavailable
                                                                                : LanguageSource::Stored;
  // Without a list every id would look unknown and the remembered one would be overwritten.
  const bool have_list = !GetLanguageList().empty();
  if (id == 0) {
    choice.system = GetUserUiLanguage();
    // For example, with LANGUAGE=de:en and 1031 listed, the id becomes 1031 and it is saved.
    if (IsKnownLanguage(choice.system)) {
      id = choice.system;
      choice.source = LanguageSource::SystemLanguage;
    } else {
      id = kEnglish;
      choice.source = LanguageSource::English;
    }
    if (have_list) SaveLanguageId(id);
  }
  // For example, a stored 9999 that is not listed becomes 1033. With an empty list, 1033 is also
  // unknown, so it is set again here but not saved.
  if (!IsKnownLanguage(id)) {
    id = kEnglish;
    choice.source = LanguageSource::English;
    if (have_list) SaveLanguageId(id);
  }
  choice.id = id;
  SetCurrentLanguageId(id);
  base::Trace(base::TraceLevel::Info, "language %d (stored %d, system %d)", id, choice.stored, choice.system);
  return choice;
}

std::string LanguageFilePath(int id) { return GetProgramFolder() + "language/" + std::to_string(id) + ".lan"; }

std::vector<int> OfferedLanguages() {
  std::vector<int> offered;
  for (const auto& l : KnownLanguages()) {
    if (!IsKnownLanguage(l.id)) continue;
    // O_NONBLOCK keeps the open from blocking on a FIFO. A language is offered only if the file is
    // regular and one byte can be read, so an empty file is left out.
    const int fd = ::open(LanguageFilePath(l.id).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    char byte = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, &byte, 1) == 1) offered.push_back(l.id);
    ::close(fd);
  }
  return offered;
}

namespace {

// The [LAN] section of the language file last read, kept while the file on disk is the same one
// (same inode, size and change times): a window asks for a hundred texts as it is built, and
// reading and scanning the file for each was most of that. A file changed on disk is read again.
struct LanguageTable {
  std::string path;
  // This is false only for the empty table before the first read, so SameFile never matches it.
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  // Both the change time and the modification time are compared, so a rewrite that keeps the same
  // size is still noticed.
  timespec modified{}, changed{};
  std::unordered_map<std::string, std::string> texts;  // keys in lower case; the first of a key wins
};

bool SameFile(const LanguageTable& t, const std::string& path, const struct stat& st) {
  return t.known && t.path == path && t.device == st.st_dev && t.inode == st.st_ino && t.size == st.st_size &&
         t.modified.tv_sec == st.st_mtim.tv_sec && t.modified.tv_nsec == st.st_mtim.tv_nsec &&
         t.changed.tv_sec == st.st_ctim.tv_sec && t.changed.tv_nsec == st.st_ctim.tv_nsec;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string GetLanguageText(int number) {
  static std::mutex mutex;
  static LanguageTable table;
  const std::string path = LanguageFilePath(GetCurrentLanguageId());
  struct stat st {};
  // If the file is missing, the call returns before taking the lock and the cached table stays as
  // it is.
  if (::stat(path.c_str(), &st) != 0) return std::string();
  std::lock_guard lock(mutex);
  if (!SameFile(table, path, st)) {
    // Stat data is recorded even when the read fails, so an unreadable file gives empty texts
    // until its stat changes.
    table = LanguageTable{};
    std::string bytes;
    if (ReadWholeFile(path, bytes, kMaxIniFileBytes)) {
      ForEachIniValue(bytes, "LAN", [](std::string_view key, std::string_view value) {
        // emplace never replaces an existing entry, so the first of a key wins. Lower-casing
        // matters only for keys that are not digits.
        table.texts.emplace(LowerAscii(key), std::string(value));
        return true;
      });
    }
    table.path = path;
    table.known = true;
    table.device = st.st_dev;
    table.inode = st.st_ino;
    table.size = st.st_size;
    table.modified = st.st_mtim;
    table.changed = st.st_ctim;
  }
  // The lookup uses the plain decimal text, so 105 looks for "105", and a key written "0105" does
  // not match.
  const auto it = table.texts.find(std::to_string(number));
  if (it == table.texts.end()) return std::string();
  return base::CutUtf16(it->second, kMaxLanguageTextUnits);
}

}  // namespace tavrick
