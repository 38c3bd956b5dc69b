#pragma once
// Command 27, the firmware flash: download the model's package, unpack its image, and hand it
// to the device half (device/FirmwareUpdate.h) through a FirmwareTarget. The update service
// owns this flow; the device layer knows nothing of downloads or of UpdateHooks.
#include <string>

#include "device/FirmwareUpdate.h"
#include "update/FlashResult.h"
#include "update/HttpTransfer.h"
#include "update/UpdateService.h"

namespace tavrick {

// Shows "<text>: <percent>%" in the firmware progress dialog, when there is one.
void ShowFlashProgress(UpdateHooks* dialog, int text, int percent);

struct FlashRequest {
  HttpTransfer* http = nullptr;
  std::string firmware_address;  // "url" of the model's "firmware" element
  std::string version;           // the offered firmware version
  std::string user_data_folder;  // ends with "/"
  UpdateHooks* dialog = nullptr; // the firmware progress dialog; null when there is none
  DownloadProgressSink* owner = nullptr;  // receives the download percent (1694)
};

// Command 27. Only a package that came over verified HTTPS, every hop of it, is unpacked and
// flashed, as only such an installer is started: over plain HTTP anyone on the path could
// have replaced it, and the archive's CRC checks only against the archive itself. Such a
// package is kept where it was downloaded (outcome Kept with its path), for the user to
// look at and flash knowingly (`tavrick-hid --flash`). Only an image that was extracted
// completely and read in full is flashed; success (text 593 at 100 %) is shown only when
// the whole image went out.
FlashResult FlashFirmware(const FlashRequest& request, FirmwareTarget& target);

std::string FirmwarePackageName(const std::string& version);  // firmware-%s.zip
std::string FirmwareImageName(const std::string& version);    // firmware-%s.bin
// "<address>/mouse/<package>", joined by single slashes (JoinAddress).
std::string FirmwarePackageAddress(const std::string& address, const std::string& version);

// Deletes the update's temporary folder with everything in it, never following links and
// only when it lies inside the user data folder. True when it is gone.
bool RemoveUpdateTempFolder(const std::string& user_data_folder);

}  // namespace tavrick
