#include "platform/system/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/ProgramFolder.h"
#include "base/ProgramIdentity.h"
#include "base/Trace.h"


namespace tavrick {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// An XDG root: the variable when it holds an absolute path (relative ones are to be
// ignored, as the base-directory rules say), else the home-relative default; "" when there
// is no home folder either.
std::string XdgRoot(const char* variable, const char* home_default) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return WithSlash(value);
  const std::string home = GetHomeFolder();
  if (home.empty()) {
    base::Trace(base::TraceLevel::Warning,
                "no home folder: HOME is unset or not absolute and the password database has none for uid %u",
                static_cast<unsigned>(::getuid()));
    return std::string();
  }
  return home + home_default + "/";
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string GetHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithSlash(home);
  // A service or a cron job may start us without HOME: the password database knows it.
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return WithSlash(found->pw_dir);
  return std::string();
}

std::string GetProgramFolder() { return base::ProgramFolder(); }

std::string GetSkinFolder() { return GetProgramFolder() + "skins/" + base::SkinTheme(); }

std::string GetUserDataFolder() {
  const std::string root = XdgRoot("XDG_DATA_HOME", ".local/share");
  return root.empty() ? root : root + base::DeviceName() + " Files/";
}

std::string GetSettingsFolder() {
  const std::string root = XdgRoot("XDG_CONFIG_HOME", ".config");
  return root.empty() ? root : root + base::DeviceName() + "/";
}

std::string GetAutostartFolder() {
  const std::string root = XdgRoot("XDG_CONFIG_HOME", ".config");
  return root.empty() ? root : root + "autostart/";
}

std::string GetStateFolder() {
  const std::string root = XdgRoot("XDG_STATE_HOME", ".local/state");
  return root.empty() ? root : root + "tavrick/";
}

bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  // Every level from the top; errors on the way (a level that exists) are not final,
  // only the last check counts.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  }
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  return errno == EEXIST && IsFolder(path);
}

bool IsSafeFileName(std::string_view name) {
  if (name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace tavrick
