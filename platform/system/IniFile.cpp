/*
 * Decodes a file's bytes to UTF-8 and scans them line by line for the key=value pairs of one INI
 * section. ForEachIniValue does the scan, and FindIniValue stops it at the first matching key.
 * ReadIniString reads the file with the INI size limit and then does the lookup.
 */
#include "platform/system/IniFile.h"

#include "base/FileRead.h"

#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Text.h"

namespace tavrick {
namespace {

// Only space and tab count as blanks, because the line scanner has already split off CR and LF.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes) {
  std::string out;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    bytes.remove_prefix(2);
    // Each pair of bytes becomes one little-endian unit, so bytes 41 00 give 0x0041. There are
    // size/2 units, so a trailing odd byte is never read.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return base::Utf16ToUtf8(units);  // an odd last byte is dropped
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Valid text, with any UTF-8 mark already dropped, is returned as it is. Otherwise DecodeUtf8
  // advances pos one sequence at a time.
  if (base::IsValidUtf8(bytes)) return std::string(bytes);
  out.reserve(bytes.size());
  for (size_t pos = 0; pos < bytes.size();) base::AppendUtf8(out, base::DecodeUtf8(bytes, pos));
  return out;
}

void ForEachIniValue(std::string_view file_bytes, std::string_view section,
                     const std::function<bool(std::string_view key, std::string_view value)>& take) {
  const std::string text = DecodeTextFile(file_bytes);
  // The views point into text, which must outlive the loop.
  std::string_view rest = text;
  bool in_section = false;
  bool seen_section = false;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      // CR LF is one break, and a lone CR or a lone LF is also one. For example, "a\r\nb" gives
      // the line "a" and leaves "b".
      const size_t skip = (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
      rest.remove_prefix(end + skip);
    }
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // The name runs from '[' to the first ']', or to the end of the line if there is none, so "[
      // LAN ]" gives "LAN".
      const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      // Only the first section of that name counts.
      if (in_section) return;
      in_section = !seen_section && base::EqualsIgnoringAsciiCase(name, section);
      seen_section = seen_section || in_section;
      continue;
    }
    if (!in_section) continue;
    // The split is at the first '=', so the value may itself hold '='.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // Quotes go only when both ends hold the same quote. "\"x\"" becomes x, while "'x\"" stays as
    // it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (!take(Trim(line.substr(0, eq)), value)) return;
  }
}

std::string FindIniValue(std::string_view file_bytes, std::string_view section, std::string_view key) {
  const std::string_view wanted_key = Trim(key);
  std::string found;
  ForEachIniValue(file_bytes, section, [&](std::string_view k, std::string_view value) {
    // Keys compare without ASCII case. Returning false at the first match ends the scan.
    if (!base::EqualsIgnoringAsciiCase(k, wanted_key)) return true;
    found = std::string(value);
    return false;
  });
  return found;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t max_bytes) {
  base::FileBytes file = base::ReadRegularFile(path, max_bytes);
  out = std::move(file.bytes);
  return static_cast<bool>(file);
}

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key) {
  std::string bytes;
  // A file that is too large or unreadable gives the same empty result as a missing key.
  if (!ReadWholeFile(path, bytes, kMaxIniFileBytes)) return std::string();
  return FindIniValue(bytes, section, key);
}

}  // namespace tavrick
