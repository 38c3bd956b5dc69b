// tavrick-hid flash: puts a local firmware image into a mouse through its bootloader
// interface, with the same reports, pauses and checks the program uses.
#include <cstdio>
#include <string>
#include <vector>

#include "base/FileRead.h"
#include "base/Number.h"
#include "update/FirmwareFlash.h"
#include "device/HidBackend.h"
#include "device/HidTransport.h"
#include "device/EmulatorBackend.h"
#include "platform/system/Folders.h"
#include "tools/tavrick-hid/Flash.h"
#include "update/HttpTransfer.h"

namespace tavrick {
namespace {

// The mouse is named by any of its collections: number of the list, or path.
bool ChooseMouse(HidBackend& backend, const std::string& target, uint16_t* vid, uint16_t* pid) {
  // The interfaces are enumerated afresh on each call, so a number given as the target means the
  // position in the list at this moment.
  const auto interfaces = backend.Enumerate();
  const HidInterfaceInfo* chosen = nullptr;
  // A target made only of digits is an index into the enumeration, so "3" picks the fourth
  // interface while "3a" is compared as a path. An empty target goes to the path branch.
  if (!target.empty() && target.find_first_not_of("0123456789") == std::string::npos) {
    // An index at or past the end leaves chosen null, which is reported below as no such
    // interface.
    const size_t index = static_cast<size_t>(base::ParseDecimal(target));
    if (index < interfaces.size()) chosen = &interfaces[index];
  } else {
    // Every interface is compared, so when several share a path the last match is the one used.
    for (const auto& d : interfaces)
      if (d.path == target) chosen = &d;
  }
  if (!chosen) {
    std::fprintf(stderr, "tavrick-hid: no interface %s\n", target.c_str());
    return false;
  }
  *vid = chosen->vendor_id;
  *pid = chosen->product_id;
  return true;
}

// Shows the download percentage in place on one terminal line. EndLine closes that line with a
// newline only if a percentage was ever printed.
class PrintedDownload : public DownloadProgressSink {
 public:
  void PostDownloadPercent(int percent) override {
    // The carriage return moves back to the start of the line, so each value overwrites the last.
    // The flush is needed because no newline is written here.
    std::printf("\rdownloading: %3d%%", percent);
    std::fflush(stdout);
    shown_ = true;
  }
  void EndLine() {
    if (shown_) std::printf("\n");
    shown_ = false;
  }

 private:
  bool shown_ = false;
};

}  // namespace

std::vector<uint8_t> ReadFirmwareImage(const std::string& image_path) {
  // The read is capped at kMaxFirmwareImage. For a TooLarge status the message gets the limit
  // appended as text.
  const base::FileBytes file = base::ReadRegularFile(image_path, kMaxFirmwareImage);
  if (!file) {
    std::fprintf(stderr, "tavrick-hid: %s: %s%s\n", image_path.c_str(), base::DescribeFileRead(file).c_str(),
                 file.status == base::FileReadStatus::TooLarge ? " of 16 MiB" : "");
    return {};
  }
  // A zero-byte regular file reads without error, so it is refused here. This matters because
  // callers treat an empty vector as the failure signal.
  if (file.bytes.empty()) {
    std::fprintf(stderr, "tavrick-hid: %s is empty\n", image_path.c_str());
    return {};
  }
  return std::vector<uint8_t>(file.bytes.begin(), file.bytes.end());
}

int FlashImage(HidBackend& backend, const std::vector<uint8_t>& image, const std::string& target,
               HidInterfaceInfo* flashed) {
  uint16_t vid = 0, pid = 0;
  if (!ChooseMouse(backend, target, &vid, &pid)) return 2;
  // The ids are stored before any device work, so they are filled even when the flash fails. main
  // reads them only after a return of 0.
  if (flashed) {
    flashed->vendor_id = vid;
    // Only the vendor and product ids of the chosen collection are kept, and the bootloader is
    // then reached through a target built from those ids. Any collection of the mouse therefore
    // leads to the same bootloader. A target that names no interface returns 2, the usage-error
    // status; device failures below return 1.
    flashed->product_id = pid;
  }
  BackendFirmwareTarget device(backend, vid, pid);
  HidDevice* bootloader = device.OpenBootloader();
  if (!bootloader) {
    std::fprintf(stderr, "tavrick-hid: %04X:%04X has no bootloader interface that opens\n", vid, pid);
    return 1;
  }
  // EnterBootloader, TransferFirmware and LeaveBootloader all get this same callback. It holds
  // device by reference, and device lives until this function returns.
  auto pause = [&](int ms) { device.Pause(ms); };
  std::printf("flashing %zu bytes into %04X:%04X\n", image.size(), vid, pid);
  if (!EnterBootloader(bootloader, pause)) {
    std::printf("the bootloader did not take the enter report\n");
    return 1;
  }
  // shown starts at -1 so the first callback prints even at 0%. After that, only a changed
  // percentage prints: callbacks of 0, 0, 1 print 0% and then 1%.
  int shown = -1;
  const bool complete = TransferFirmware(bootloader, image.data(), image.size(), pause, [&](int, int percent) {
    if (percent != shown) {
      shown = percent;
      std::printf("\rsending: %3d%%", percent);
      std::fflush(stdout);
    }
  });
  // The newline ends the carriage-return progress line, and is written only if a percentage was
  // shown.
  if (shown >= 0) std::printf("\n");
  // LeaveBootloader runs whether or not the transfer completed, and its result is not checked.
  LeaveBootloader(bootloader, pause);
  if (!complete) {
    std::printf("the transfer ended early; the bootloader was left\n");
    return 1;
  }
  std::printf("done: %zu bytes sent, bootloader left\n", image.size());
  return 0;
}

int UpdateFirmware(HidBackend& backend, const std::string& address, const std::string& version,
                   const std::string& target, const std::string& ca_file) {
  uint16_t vid = 0, pid = 0;
  // The mouse is chosen exactly as for --flash. The user data folder is required before anything
  // is downloaded.
  if (!ChooseMouse(backend, target, &vid, &pid)) return 2;
  const std::string data = GetUserDataFolder();
  // An empty folder name or a failed creation stops the command before any HttpTransfer is made.
  if (data.empty() || !CreateFolderTree(data)) {
    std::fprintf(stderr, "tavrick-hid: cannot create the user data folder %s\n", data.c_str());
    return 1;
  }
  HttpOptions options;
  options.ca_file = ca_file;
  HttpTransfer http(options);
  PrintedDownload download;
  FlashRequest request;
  request.http = &http;
  request.firmware_address = address;
  request.version = version;
  request.user_data_folder = data;
  // The progress sink is a local that stays alive for the whole FlashFirmware call.
  request.owner = &download;
  BackendFirmwareTarget device(backend, vid, pid);
  std::printf("firmware %s for %04X:%04X from %s\n", version.c_str(), vid, pid,
              FirmwarePackageAddress(address, version).c_str());
  const FlashResult result = FlashFirmware(request, device);
  // The progress line is ended first, so the outcome message does not land on the carriage-return
  // line.
  download.EndLine();
  switch (result.outcome) {
    case FlashOutcome::Done:
      std::printf("done: flashed, bootloader left\n");
      return 0;
    case FlashOutcome::Kept:
      std::printf(
          "kept, not flashed: the package came over plain HTTP, where anyone on the way could\n"
          "have replaced it. It lies at %s\n"
          "To flash it knowingly, unpack it and use --flash with its image.\n",
          result.kept_path.c_str());
      return 1;
    case FlashOutcome::BadVersion:
      std::fprintf(stderr, "tavrick-hid: %s is no firmware version\n", version.c_str());
      return 2;
    default:
      std::printf("not flashed: %s\n", FlashOutcomeName(result.outcome));
      return 1;
  }
}

int CheckEmulatedFlash(const std::vector<int>& units, uint16_t vendor_id, uint16_t product_id,
                       std::vector<uint8_t> image) {
  // The unit whose bootloader node carries the ids that were flashed.
  auto emulator = ProcessEmulator();
  // 0 stands for "no unit found". If several units match, the loop keeps the last one.
  int unit = 0;
  const auto entries = emulator->Enumerate();
  // A unit matches only while its bootloader node is enumerated with exactly the flashed vendor
  // and product ids.
  for (int u : units) {
    const std::string path = emulator->BootloaderPath(u);
    for (const auto& e : entries)
      if (e.path == path && e.vendor_id == vendor_id && e.product_id == product_id) unit = u;
  }
  if (unit == 0) {
    std::printf("emulated bootloader: no emulated unit %04X:%04X\n", vendor_id, product_id);
    return 1;
  }
  // The image is padded with 0xFF up to a multiple of 16 before comparing. For example, 4100 bytes
  // becomes (4115)/16*16 = 4112, adding 12 bytes. The image parameter is taken by value, so the
  // caller's copy is unchanged.
  image.resize((image.size() + 15) / 16 * 16, 0xFF);  // the last block's fill
  const emu::BootloaderState state = ProcessEmulator()->Bootloader(unit);
  // Success needs both a byte-for-byte equal image and an empty error list. The printed
  // "identical" verdict looks only at the bytes.
  const bool same = state.image == image && state.errors.empty();
  std::printf("emulated bootloader: %zu bytes received, %s, %zu rule(s) broken\n", state.image.size(),
              state.image == image ? "identical to the image" : "different from the image",
              state.errors.size());
  for (const auto& e : state.errors) std::printf("  %s\n", e.c_str());
  return same ? 0 : 1;
}

}  // namespace tavrick
