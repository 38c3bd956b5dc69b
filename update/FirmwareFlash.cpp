/*
 * Carries out the firmware flash. FlashFirmware empties and recreates the update temp folder,
 * downloads the package and keeps it unflashed unless every hop was verified HTTPS. It then
 * extracts the package, reads the image into memory under size checks, and sends it through the
 * FirmwareTarget's bootloader. Progress reaches the optional dialog at fixed steps (5, 7 and 10,
 * then TransferFirmware's own, then 100). Each early end goes through stop, which logs the
 * outcome's name and returns it without a path.
 */
#include "update/FirmwareFlash.h"

#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/Trace.h"
#include "update/Versions.h"
#include "update/ZipArchive.h"

namespace tavrick {
namespace {

// Worked example: "/a/b/" makes "/a" and "/a/b", then tries "/a/b/" itself; an existing folder
// (EEXIST) is accepted at each step.
bool MakeFolderTree(const std::string& path) {
  std::string sofar;
  for (size_t i = 0; i <= path.size(); ++i) {
    if ((i == path.size() || path[i] == '/') && !sofar.empty() &&
        ::mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST)
      return false;
    if (i < path.size()) sofar += path[i];
  }
  struct stat st;
  // EEXIST also covers a file of that name, so the final stat must confirm a directory.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string RealPath(const std::string& path) {
  // With a null buffer realpath allocates the result, and it is freed here; a path that cannot be
  // resolved yields an empty string.
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return {};
  std::string s(r);
  std::free(r);
  return s;
}

}  // namespace

void ShowFlashProgress(UpdateHooks* dialog, int text, int percent) {
  if (!dialog) return;
  std::string label = dialog->LanguageText(text);
  // Example: a label "X" at 55 shows "X: 55%".
  dialog->ShowFlashProgress(label, label + ": " + std::to_string(percent) + "%", percent);
}

const char* FlashOutcomeName(FlashOutcome outcome) {
  switch (outcome) {
    case FlashOutcome::Done: return "done";
    case FlashOutcome::BadVersion: return "no version text";
    case FlashOutcome::NoPackage: return "no package";
    case FlashOutcome::NoImage: return "no complete image";
    case FlashOutcome::ImageRefused: return "image refused";
    case FlashOutcome::NoMouse: return "no bootloader interface";
    case FlashOutcome::EnterRefused: return "enter report refused";
    case FlashOutcome::TransferIncomplete: return "transfer ended early";
    case FlashOutcome::Kept: return "kept";
    case FlashOutcome::OtherModel: return "offered for another model";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

std::string FirmwarePackageName(const std::string& version) {
  return "firmware-" + version + ".zip";
}
std::string FirmwareImageName(const std::string& version) {
  return "firmware-" + version + ".bin";
}
std::string FirmwarePackageAddress(const std::string& address, const std::string& version) {
  return JoinAddress(JoinAddress(address, "mouse"), FirmwarePackageName(version));
}

bool RemoveUpdateTempFolder(const std::string& user_data_folder) {
  std::string data = RealPath(user_data_folder);
  // An unresolvable or root data folder stops removal entirely.
  if (data.empty() || data == "/") return false;
  std::string temp = UpdateTempFolder(user_data_folder);
  temp.pop_back();  // no trailing "/": a link is then the link itself
  struct stat st;
  // A temp folder that is already absent counts as removed.
  if (::lstat(temp.c_str(), &st) != 0) return errno == ENOENT;
  // lstat does not follow links, so a link or a file at that name is unlinked rather than walked
  // into.
  if (!S_ISDIR(st.st_mode)) return ::unlink(temp.c_str()) == 0;
  size_t slash = temp.rfind('/');
  // Removal goes ahead only when the folder's parent resolves to the user data folder itself.
  if (slash == std::string::npos || RealPath(temp.substr(0, slash + 1)) != data) return false;
  ::nftw(
      temp.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        ::remove(path);
        // Returning 0 keeps the walk going past an entry that cannot be removed; FTW_DEPTH removes
        // contents before their folder, FTW_PHYS never follows links and FTW_MOUNT stays on one
        // file system.
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  // Success is judged by whether anything remains at the path, not by the individual removes.
  return ::lstat(temp.c_str(), &st) != 0;
}

FlashResult FlashFirmware(const FlashRequest& request, FirmwareTarget& target) {
  auto show = [&](int text, int percent) { ShowFlashProgress(request.dialog, text, percent); };
  auto stop = [&](FlashOutcome outcome) {
    base::Trace(base::TraceLevel::Warning, "firmware update %s stopped: %s",
                request.version.c_str(), FlashOutcomeName(outcome));
    return FlashResult{outcome, {}};
  };
  // The first step shows before any check, so a refused version still leaves 5 % on screen.
  show(kTextFlashDownloading, 5);
  // The version names files: only a well-formed one may.
  if (!IsFirmwareVersionText(request.version) || !request.http)
    return stop(FlashOutcome::BadVersion);
  std::string package = FirmwarePackageName(request.version);
  std::string address = FirmwarePackageAddress(request.firmware_address, request.version);
  std::string temp = UpdateTempFolder(request.user_data_folder);
  // Its result is ignored; MakeFolderTree then decides whether the folder is usable.
  RemoveUpdateTempFolder(request.user_data_folder);
  if (!MakeFolderTree(temp)) return stop(FlashOutcome::NoPackage);
  std::string package_file = temp + package;
  ::unlink(package_file.c_str());
  if (request.http->DownloadFile(address, package_file, request.owner) != kHttpOk)
    return stop(FlashOutcome::NoPackage);
  // The Kept result logs its own warning and skips stop, returning the package's path.
  if (!request.http->LastTransferWasVerifiedHttps()) {
    base::Trace(base::TraceLevel::Warning,
                "firmware update: %s came over plain HTTP and was not flashed; it lies at %s",
                package.c_str(), package_file.c_str());
    return FlashResult{FlashOutcome::Kept, package_file};
  }
  show(kTextFlashExtracting, 7);

  ExtractReport report;
  // The package is deleted only when every entry was extracted; otherwise it stays in the temp
  // folder.
  if (ExtractArchive(package_file, temp, &report) && report.AllExtracted())
    ::unlink(package_file.c_str());
  std::string image_name = FirmwareImageName(request.version);
  std::string image_file = temp + image_name;
  // The image must appear in the report as extracted; a file already lying at that name is not
  // enough.
  const ExtractedEntry* entry = report.Extracted(image_name);
  if (!entry) return stop(FlashOutcome::NoImage);

  // The image in full, exactly as large as the archive said.
  std::vector<uint8_t> image;
  {
    // O_NOFOLLOW refuses a link at the image's name.
    int fd = ::open(image_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return stop(FlashOutcome::NoImage);
    struct stat st;
    // The size on disk must equal the size the archive recorded, be non-zero and not exceed
    // kMaxFirmwareImage.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              static_cast<uint64_t>(st.st_size) <= kMaxFirmwareImage &&
              static_cast<uint64_t>(st.st_size) == entry->size;
    if (ok) {
      image.resize(static_cast<size_t>(st.st_size));
      size_t done = 0;
      while (done < image.size()) {
        ssize_t r = ::read(fd, image.data() + done, image.size() - done);
        // A read interrupted by a signal is retried; end of file or an error leaves done short, so
        // ok turns false.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
      }
      ok = done == image.size();
    }
    ::close(fd);
    if (!ok) {
      ::unlink(image_file.c_str());
      return stop(FlashOutcome::ImageRefused);
    }
  }
  show(kTextFlashExtracting, 10);

  // Waits between bootloader steps go through the target.
  PauseFunction pause = [&](int ms) { target.Pause(ms); };
  HidDevice* bootloader = target.OpenBootloader();
  FlashOutcome outcome = FlashOutcome::Done;
  if (!bootloader) {
    outcome = FlashOutcome::NoMouse;
  } else if (!EnterBootloader(bootloader, pause)) {
    outcome = FlashOutcome::EnterRefused;
  } else {
    // show is passed along, so the transfer reports its own progress between 10 and 100.
    bool complete = TransferFirmware(bootloader, image.data(), image.size(), pause, show);
    // Once entered, the bootloader is left whether or not every packet went out; after a refused
    // enter report it is not.
    LeaveBootloader(bootloader, pause);
    if (!complete) outcome = FlashOutcome::TransferIncomplete;
  }
  ::unlink(image_file.c_str());
  // Claim completion only when it happened; otherwise the last progress stays showing.
  if (outcome != FlashOutcome::Done) return stop(outcome);
  // Success is shown only after a complete transfer; a failed result returns from stop above
  // without this.
  show(kTextFlashDone, 100);
  return FlashResult{};
}

}  // namespace tavrick
