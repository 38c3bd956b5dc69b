/*
 * Keeps name=value settings in one settings.ini file in the settings folder, re-reading the whole
 * file on every call instead of caching it. Each public call takes one process-wide mutex, loads
 * the bytes, decodes them to UTF-8 while remembering the encoding, and parses the lines into an
 * ordered list of pairs. WriteSetting changes or appends one pair and writes the whole list back
 * atomically in the encoding it was read in, so comment, section and blank lines, and repeated
 * names, are not kept across a write. A missing file is reported apart from an unreadable one, so
 * callers can choose to create it.
 */
#include "platform/system/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/FileWrite.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "platform/system/Folders.h"
#include "platform/system/IniFile.h"

namespace tavrick {
namespace {

// Passed to ReadWholeFile as its limit; when that read fails, the state is Unreadable.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// One read-modify-write at a time inside the process.
std::mutex& SettingsMutex() {
  // A function-local static is built on first use, so it exists before any caller can lock it.
  static std::mutex m;
  return m;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Also drops a trailing '\r', so CRLF lines parse like LF lines: "  a = b\r" trims to "a = b".
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits at the first '=', so "a=b=c" gives name "a" and value "b=c". Entries keep the order in
// which each name first appears.
Entries Parse(std::string_view text) {
  Entries entries;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // When no newline is left, the last line is consumed and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string name(Trim(line.substr(0, eq)));
    std::string value(Trim(line.substr(eq + 1)));
    bool replaced = false;
    for (auto& e : entries) {
      if (e.first == name) {
        e.second = value;  // the last line of a name wins, as it would when written again
        replaced = true;
      }
    }
    if (!replaced) entries.emplace_back(name, std::move(value));
  }
  return entries;
}

// The encoding a file was read in, so that a rewrite keeps it: a hand-made UTF-16LE file
// stays UTF-16LE, never a mix of two encodings.
enum class FileEncoding { Utf8, Utf8WithMark, Utf16Le };

// The file's text as UTF-8 and the encoding it came in.
std::string Decode(const std::string& bytes, FileEncoding* encoding) {
  // An FF FE mark means UTF-16LE. Units are read low byte first, and an odd trailing byte is
  // dropped by the i + 1 < size test. Example: FF FE 61 00 gives u"a", then "a".
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    *encoding = FileEncoding::Utf16Le;
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    return base::Utf16ToUtf8(units);
  }
  // The UTF-8 mark is cut off so that the first name does not begin with it.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    *encoding = FileEncoding::Utf8WithMark;
    return bytes.substr(3);
  }
  *encoding = FileEncoding::Utf8;
  return bytes;
}

// The reverse of Decode: the mark is put back, and UTF-16 units are written low byte then high
// byte.
std::string Encode(const std::string& text, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::Utf8: return text;
    case FileEncoding::Utf8WithMark: return "\xEF\xBB\xBF" + text;
    case FileEncoding::Utf16Le: {
      std::string out = "\xFF\xFE";
      for (char16_t u : base::Utf8ToUtf16(text)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
      }
      return out;
    }
  }
  // Reached only for a value outside the enum.
  return text;
}

SettingsState Load(std::string& bytes) {
  // Without a home folder there is no place for the file: a key that cannot be opened.
  if (GetSettingsFolder().empty()) return SettingsState::Unreadable;
  const std::string path = SettingsFilePath();
  struct stat st {};
  // stat separates an absent file (ENOENT, or ENOTDIR when a folder in the path is a file) from
  // one that exists but cannot be read.
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? SettingsState::Missing : SettingsState::Unreadable;
  }
  return ReadWholeFile(path, bytes, kMaxSettingsBytes) ? SettingsState::Ok : SettingsState::Unreadable;
}

// Load, then the text as UTF-8.
SettingsState LoadText(std::string& text, FileEncoding* encoding) {
  std::string bytes;
  const SettingsState state = Load(bytes);
  *encoding = FileEncoding::Utf8;
  // The encoding was set to Utf8 first, so a missing or unreadable file still yields a defined
  // encoding. A file that WriteSetting creates is therefore plain UTF-8 with "\n" lines.
  text = state == SettingsState::Ok ? Decode(bytes, encoding) : std::string();
  return state;
}

bool WriteAtomically(const std::string& path, const std::string& contents) {
  // Mode 0600 lets only the owner read the file. A failure is traced and returned as false.
  if (base::WriteFileAtomically(path, contents, 0600)) return true;
  base::Trace(base::TraceLevel::Warning, "settings: writing %s failed", path.c_str());
  return false;
}

bool ValidName(std::string_view name) {
  // Refuses names that would not parse back: '=' would split the name, CR, LF or NUL would break
  // the line, outer blanks would be trimmed, and a leading '#', ';' or '[' would be skipped as a
  // comment or section. The length 4 puts the NUL into the set.
  return !name.empty() && name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos &&
         Trim(name) == name && name.front() != '#' && name.front() != ';' && name.front() != '[';
}

}  // namespace

std::string SettingsFilePath() {
  const std::string folder = GetSettingsFolder();
  // An empty folder gives an empty path, never a bare relative "settings.ini".
  return folder.empty() ? folder : folder + "settings.ini";
}

SettingsState GetSettingsState() {
  std::lock_guard lock(SettingsMutex());
  std::string bytes;
  return Load(bytes);
}

SettingsValue ReadSetting(std::string_view name) {
  std::lock_guard lock(SettingsMutex());
  SettingsValue result;
  std::string text;
  FileEncoding encoding;
  result.state = LoadText(text, &encoding);
  if (result.state != SettingsState::Ok) return result;
  // Parse already kept only the last value for each name, so at most one entry matches. found
  // stays false with state Ok when the file lacks the name.
  for (auto& e : Parse(text)) {
    if (e.first == name) {
      result.found = true;
      result.text = std::move(e.second);
    }
  }
  return result;
}

bool CreateSettingsFile() {
  std::lock_guard lock(SettingsMutex());
  std::string bytes;
  // An existing file is left untouched; an empty file is written only when the state is Missing.
  switch (Load(bytes)) {
    case SettingsState::Ok: return true;
    case SettingsState::Unreadable: return false;
    case SettingsState::Missing: break;
  }
  return CreateFolderTree(GetSettingsFolder()) && WriteAtomically(SettingsFilePath(), std::string());
}

bool WriteSetting(std::string_view name, std::string_view value, bool create_if_missing) {
  // Checked before locking. A CR, LF or NUL in the value would end its line early and spill into
  // the next entry.
  if (!ValidName(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  std::lock_guard lock(SettingsMutex());
  std::string text;
  FileEncoding encoding;
  const SettingsState state = LoadText(text, &encoding);
  if (state == SettingsState::Unreadable) return false;
  // When the file is created here, the text is empty, so the new file holds just this entry.
  if (state == SettingsState::Missing && (!create_if_missing || !CreateFolderTree(GetSettingsFolder()))) return false;
  Entries entries = Parse(text);
  bool replaced = false;
  for (auto& e : entries) {
    if (e.first == name) {
      e.second = std::string(value);
      replaced = true;
    }
  }
  if (!replaced) entries.emplace_back(std::string(name), std::string(value));
  std::string contents;
  // Only a plain UTF-8 file gets "\n" line ends; files with a mark or in UTF-16LE get "\r\n".
  for (const auto& e : entries) contents += e.first + "=" + e.second + (encoding == FileEncoding::Utf8 ? "\n" : "\r\n");
  return WriteAtomically(SettingsFilePath(), Encode(contents, encoding));
}

}  // namespace tavrick
