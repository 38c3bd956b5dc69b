/*
 * Builds the update server's addresses and file names from configured bases and version texts,
 * runs the two version checks and installs a software update. A check fetches a short text, trims
 * and validates it, compares it with the local or mouse version, and reports the decision through
 * the hooks while filling in the caller's UpdateState. The installation downloads the package into
 * the temp folder and keeps it unstarted unless every hop was verified HTTPS. Otherwise it
 * extracts the installer, starts it detached and asks the window to end the program.
 */
#include "update/UpdateService.h"

#include <spawn.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Text.h"
#include "base/Trace.h"
#include "update/Versions.h"
#include "update/ZipArchive.h"

extern char** environ;

namespace tavrick {
namespace {

// Creates each prefix that ends before a '/' and then the whole path. An existing entry is
// accepted at each step, so the final stat decides: a plain file in the way gives false. For
// "a/b/" it creates "a", then "a/b", then finds "a/b/" already there.
bool MakeFolderTree(const std::string& path) {
  std::string sofar;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!sofar.empty() && ::mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) sofar += path[i];
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string JoinAddress(const std::string& base, const std::string& name) {
  size_t end = base.find_last_not_of('/');
  size_t begin = name.find_first_not_of('/');
  std::string joined = end == std::string::npos ? std::string() : base.substr(0, end + 1);
  joined += '/';
  if (begin != std::string::npos) joined += name.substr(begin);
  return joined;
}

std::string SoftwareVersionAddress(const std::string& software_address) {
  return JoinAddress(software_address, "version");
}
std::string SoftwarePackageAddress(const std::string& software_address,
                                   const std::string& version) {
  return JoinAddress(software_address, SoftwarePackageName(version));
}
std::string FirmwareVersionAddress(const std::string& firmware_address) {
  return JoinAddress(JoinAddress(firmware_address, "mouse"), "version");
}

std::string SoftwarePackageName(const std::string& version) {
  return "Mouse-Setup-" + version + ".zip";
}
std::string SoftwareInstallerName(const std::string& version) {
  return "Mouse-Setup-" + version + ".exe";
}
std::string UpdateTempFolder(const std::string& user_data_folder) {
  std::string base = user_data_folder;
  // A missing trailing '/' is added first, so "data" and "data/" both give "data/temp/".
  if (base.empty() || base.back() != '/') base += '/';
  return base + "temp/";
}

std::string SoftwareStateLine(const UpdateState& state, const std::function<std::string(int)>& text) {
  if (state.software_state == 1) return text(kTextNewVersion) + ": v" + state.offered_software_version;
  if (state.software_state == 2) return text(kTextUpToDate);
  return {};
}

std::string FirmwareStateLine(const UpdateState& state, const std::function<std::string(int)>& text) {
  // The firmware line shows the dotted form, so an offered "106" reads "V1.06"; state 0 gives an
  // empty line.
  if (state.firmware_state == 1) return text(kTextNewVersion) + ": V" + DottedFirmwareVersion(state.offered_firmware_version);
  if (state.firmware_state == 2) return text(kTextUpToDate);
  return {};
}

void CheckSoftwareVersion(HttpTransfer& http, const std::string& software_address,
                          UpdateState& state, UpdateHooks& hooks) {
  state.offered_software_version.clear();
  std::string answer;
  // The result code is not looked at: the text stays empty unless the fetch succeeded, and an
  // empty answer fails the form check and returns with no trace. On any early return the offered
  // version is cleared, but software_state keeps its earlier value.
  http.FetchText(SoftwareVersionAddress(software_address), answer);
  answer = TrimVersionAnswer(answer);
  if (!IsSoftwareVersionText(answer)) {
    if (!answer.empty())
      base::Trace(base::TraceLevel::Warning, "software check: answer is no version text");
    return;
  }
  state.offered_software_version = answer;
  int r = CompareVersions(state.local_software_version, answer);
  // 1 means the server's version is newer and 2 that the part counts differ; both count as an
  // offer.
  if (r == 1 || r == 2) {
    state.software_state = 1;
    hooks.EnableButton(kSoftwareUpdateButton, true);
    hooks.SetLabelText(kSoftwareStateLine, SoftwareStateLine(state, [&hooks](int n) { return hooks.LanguageText(n); }));
    hooks.PostUpdateOffer(kOfferSoftware);
  } else {
    state.software_state = 2;
    hooks.SetLabelText(kSoftwareStateLine, SoftwareStateLine(state, [&hooks](int n) { return hooks.LanguageText(n); }));
    hooks.EnableButton(kSoftwareUpdateButton, false);
  }
}

void CheckFirmwareVersion(HttpTransfer& http, const std::string& firmware_address,
                          UpdateState& state, UpdateHooks& hooks) {
  state.offered_firmware_version.clear();
  if (firmware_address.empty()) return;
  std::string answer;
  http.FetchText(FirmwareVersionAddress(firmware_address), answer);
  answer = TrimVersionAnswer(answer);
  if (IsFirmwareVersionText(answer)) {
    state.offered_firmware_version = answer;
  } else if (!answer.empty()) {
    base::Trace(base::TraceLevel::Warning, "firmware check: answer is no version text");
  }
  // An unread mouse version gives no decision: no state change and no hook call. The part count is
  // compared first, so "105" against "1.05" gives 2, which is an offer.
  if (state.offered_firmware_version.empty() || state.mouse_firmware_version.empty()) return;
  int r = CompareVersions(state.mouse_firmware_version, answer);
  if (r == 1 || r == 2) {
    state.firmware_state = 1;
    hooks.SetLabelText(kFirmwareStateLine, FirmwareStateLine(state, [&hooks](int n) { return hooks.LanguageText(n); }));
    hooks.EnableButton(kFirmwareUpdateButton, true);
    hooks.PostUpdateOffer(kOfferFirmware);
  } else {
    state.firmware_state = 2;
    hooks.SetLabelText(kFirmwareStateLine, FirmwareStateLine(state, [&hooks](int n) { return hooks.LanguageText(n); }));
    hooks.EnableButton(kFirmwareUpdateButton, false);
  }
}

bool StartDetached(const std::string& path) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own session, so that the installer outlives this program's end.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  // argv needs mutable char pointers, hence the copy. The installer gets only its own path as an
  // argument and inherits this process's environment.
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number rather than setting errno, so rc is what strerror
  // describes.
  if (rc != 0) {
    base::Trace(base::TraceLevel::Error, "installer %s could not be started: %s", path.c_str(),
                std::strerror(rc));
    return false;
  }
  return true;
}

bool InstallSoftwareUpdate(HttpTransfer& http, const std::string& software_address,
                           const std::string& user_data_folder, const UpdateState& state,
                           UpdateHooks& hooks, const ProgramStarter& start) {
  // Every way this ends without an installer running is told, once: the kept package by
  // its own hook, anything else as a failure, so the progress dialog never waits for ever.
  auto failed = [&hooks] {
    hooks.ShowInstallFailed();
    return false;
  };
  const std::string& version = state.offered_software_version;
  // The version goes into file and address names, so it is checked first; a state that was never
  // checked has an empty version and fails here.
  if (!IsSoftwareVersionText(version)) return failed();
  std::string package = SoftwarePackageName(version);
  std::string address = SoftwarePackageAddress(software_address, version);
  std::string temp = UpdateTempFolder(user_data_folder);
  if (!MakeFolderTree(temp)) {
    base::Trace(base::TraceLevel::Error, "software update: cannot create %s", temp.c_str());
    return failed();
  }
  std::string package_file = temp + package;
  ::unlink(package_file.c_str());
  // Any result other than success, no session included, counts as a failure.
  if (http.DownloadFile(address, package_file, &hooks) != kHttpOk) return failed();

  // Code fetched over plain HTTP can be replaced by anyone on the path: keep it, never run it.
  if (!http.LastTransferWasVerifiedHttps()) {
    base::Trace(base::TraceLevel::Warning,
                "software update: %s came over plain HTTP and was not started; it lies at %s",
                package.c_str(), package_file.c_str());
    // The kept package is reported through its own hook instead of failed(), so the user is told
    // exactly once.
    hooks.ShowPackageKept(package_file);
    return false;
  }

  std::string installer_name = SoftwareInstallerName(version);
  std::string installer = temp + installer_name;
  ::unlink(installer.c_str());  // only an installer from this package may be started
  ExtractReport report;
  // The package is deleted only when every entry came out; otherwise it stays in the temp folder.
  // The installer is judged on its own below, so it can still be started when other entries
  // failed.
  if (ExtractArchive(package_file, temp, &report) && report.AllExtracted())
    ::unlink(package_file.c_str());
  if (!report.Extracted(installer_name)) {
    base::Trace(base::TraceLevel::Warning, "software update: %s holds no complete %s",
                package.c_str(), installer_name.c_str());
    return failed();
  }
  // A failure to make the installer executable, or to start it, is reported as a failed
  // installation, and EndProgram is not called.
  if (::chmod(installer.c_str(), 0755) != 0 || !start(installer)) return failed();
  hooks.EndProgram();
  return true;
}

}  // namespace tavrick
