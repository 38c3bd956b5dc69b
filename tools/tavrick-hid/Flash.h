#pragma once
// tavrick-hid --flash: a local firmware image into a mouse through its bootloader.
#include <cstdint>
#include <string>
#include <vector>

#include "device/HidBackend.h"

namespace tavrick {

// The image file, read whole through the program's file reader (a regular file of 1 byte to
// 16 MiB). Empty with a message on stderr when it cannot be used.
std::vector<uint8_t> ReadFirmwareImage(const std::string& image_path);

// `target` names the mouse by any of its collections (number of the list, or path). Exit
// status: 0 every packet went out and the bootloader was left, 1 the device did not take it,
// 2 a usage error (no such interface). `flashed` receives the ids whose bootloader was written.
int FlashImage(HidBackend& backend, const std::vector<uint8_t>& image, const std::string& target,
               HidInterfaceInfo* flashed);

// tavrick-hid --update-firmware: the program's own firmware update (command 27) for the
// mouse named by `target`: downloads <address>/mouse/firmware-<version>.zip into the user data
// folder's temp/ and flashes it only when it came over verified HTTPS. Exit status: 0 done,
// 1 not flashed (a plain-HTTP package is kept and its path printed), 2 a usage error.
// `ca_file` names extra certificate authorities to trust (empty: the system's).
int UpdateFirmware(HidBackend& backend, const std::string& address, const std::string& version,
                   const std::string& target, const std::string& ca_file);

// With --emulate: compares what the emulated bootloader of the unit with these ids (among
// `units`) reassembled with the image and prints the result; 0 when they are equal and no
// rule was broken.
int CheckEmulatedFlash(const std::vector<int>& units, uint16_t vendor_id, uint16_t product_id,
                       std::vector<uint8_t> image);

}  // namespace tavrick
