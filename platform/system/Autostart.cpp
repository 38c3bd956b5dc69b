/*
 * Builds, writes and removes the desktop entry that starts the program with the session.
 * AutostartFilePath derives the entry's location from the autostart folder and the device name,
 * and AutostartEntry assembles its text, quoting the program path through QuoteExecArgument and
 * EscapeValue. EnableAutostart writes the entry, DisableAutostart removes it, and IsAutostartOn
 * checks only that a readable regular file is there. Every call recomputes the path, so nothing is
 * kept between calls.
 */
#include "platform/system/Autostart.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileWrite.h"
#include "base/ProgramIdentity.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "platform/system/Folders.h"

namespace tavrick {
namespace {

// Bytes 0x00 to 0x1F and 0x7F; a line break among them would split one key of the entry over two
// lines.
bool HasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// A value of a key: a backslash is the escape character of the format.
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string AutostartFilePath() {
  const std::string folder = GetAutostartFolder();
  const std::string& name = base::DeviceName();
  // The device name becomes the file name, so it has to pass both checks.
  if (folder.empty() || !IsSafeFileName(name) || HasControlCharacter(name)) return std::string();
  return folder + name + ".desktop";
}

std::string RunningProgramPath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink writes no terminating NUL and cuts a long target short without saying so, so a result
  // that fills the whole buffer is refused; resize then drops the unused zeros.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(n));
  return path;
}

// Example: /opt/x$y becomes "/opt/x\$y" inside the quotes, then "/opt/x\\$y" once EscapeValue
// doubles the backslash; /a%b becomes "/a%%b".
std::optional<std::string> QuoteExecArgument(std::string_view argument) {
  if (argument.empty() || HasControlCharacter(argument) || !base::IsValidUtf8(argument)) return std::nullopt;
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EscapeValue(quoted);
}

std::optional<std::string> AutostartEntry(std::string_view name, std::string_view program) {
  if (program.empty() || program.front() != '/') return std::nullopt;
  const std::optional<std::string> exec = QuoteExecArgument(program);
  if (!exec || name.empty() || HasControlCharacter(name) || !base::IsValidUtf8(name)) return std::nullopt;
  std::string entry = "[Desktop Entry]\n";
  entry += "Type=Application\n";
  entry += "Name=" + EscapeValue(name) + "\n";
  entry += "Exec=" + *exec + " -autorun\n";
  entry += "Icon=tavrick\n";
  entry += "Terminal=false\n";
  entry += "X-GNOME-Autostart-enabled=true\n";
  return entry;
}

bool IsAutostartOn() {
  const std::string path = AutostartFilePath();
  if (path.empty()) return false;
  // O_NONBLOCK keeps a FIFO at this path from blocking the open. fstat then refuses anything but a
  // regular file, and a one-byte read, which may return 0 on an empty file, proves that it can be
  // read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char byte = 0;
  const bool readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, &byte, 1) >= 0;
  ::close(fd);
  return readable;
}

bool EnableAutostart(std::string_view program) {
  const std::string path = AutostartFilePath();
  const std::optional<std::string> entry = AutostartEntry(base::DeviceName(), program);
  if (path.empty() || !entry) {
    base::Trace(base::TraceLevel::Warning, "autostart: no entry for \"%.*s\": the path cannot be written in one",
                static_cast<int>(program.size()), program.data());
    return false;
  }
  if (!CreateFolderTree(GetAutostartFolder()) || !base::WriteFileAtomically(path, *entry, 0644)) {
    base::Trace(base::TraceLevel::Warning, "autostart: writing %s failed", path.c_str());
    return false;
  }
  return true;
}

bool DisableAutostart() {
  const std::string path = AutostartFilePath();
  // IsAutostartOn recomputes the same empty path and answers false, so this reports that no entry
  // exists.
  if (path.empty()) return !IsAutostartOn();
  // ENOENT and ENOTDIR both mean no file is at the path, which is the outcome wanted.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return true;
  base::Trace(base::TraceLevel::Warning, "autostart: removing %s failed", path.c_str());
  return false;
}

}  // namespace tavrick
