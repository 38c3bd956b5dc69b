#pragma once
// The device half of firmware flashing, through the mouse's bootloader interface (usage page
// 0xFFEF): enter the bootloader, send the image in data reports of three 16-byte blocks with
// a CRC each, leave the bootloader; and the target that finds the bootloader. Downloading and
// unpacking the image, and command 27 itself, belong to the update service
// (update/FirmwareFlash.h), which drives this half through FirmwareTarget.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/FirmwarePackets.h"

namespace tavrick {

class DeviceManager;
class HidBackend;
class HidDevice;

// Images above this size are refused; no mouse of ours has more flash.
inline constexpr uint64_t kMaxFirmwareImage = 16ull << 20;

// Progress texts, in the order they are shown.
inline constexpr int kTextFlashDownloading = 590;  // at 5 %
inline constexpr int kTextFlashExtracting = 591;   // at 7 % and 10 %
inline constexpr int kTextFlashUpdating = 592;     // 10 % to 100 % during the transfer
inline constexpr int kTextFlashDone = 593;         // at 100 %

// The pauses between reports (the backend's Pause, so an emulator on a virtual clock only
// advances time).
using PauseFunction = std::function<void(int milliseconds)>;
// Progress of the transfer: text number and percent.
using FlashProgressFunction = std::function<void(int text, int percent)>;

// Write the control report; after a failed write, write once more and accept any reply
// within 1000 ms. False with no device.
bool EnterBootloader(HidDevice* bootloader, const PauseFunction& pause);
bool LeaveBootloader(HidDevice* bootloader, const PauseFunction& pause);

// Sends the whole image; no reply is awaited while the writes succeed. True when every
// packet was delivered, false when the transfer ended early.
bool TransferFirmware(HidDevice* bootloader, const uint8_t* image, uint64_t size,
                      const PauseFunction& pause, const FlashProgressFunction& progress);

// What the flash (update/FirmwareFlash.h) needs from the device layer.
class FirmwareTarget {
 public:
  virtual ~FirmwareTarget() = default;
  // The current mouse's bootloader interface, opened anew (a handle left from an earlier
  // update is closed first); null when there is none. It stays owned by the target.
  virtual HidDevice* OpenBootloader() = 0;
  virtual void Pause(int milliseconds) = 0;
};

// A target over a HID backend and the mouse's vendor and product ids (0 and 0 when no
// device record matched: then no bootloader is found). It keeps the bootloader handle
// until the next update or its own end.
class BackendFirmwareTarget : public FirmwareTarget {
 public:
  BackendFirmwareTarget(HidBackend& backend, uint16_t vendor_id, uint16_t product_id);
  ~BackendFirmwareTarget() override;
  HidDevice* OpenBootloader() override;
  void Pause(int milliseconds) override;
  void SetIds(uint16_t vendor_id, uint16_t product_id) {
    vendor_id_ = vendor_id;
    product_id_ = product_id;
  }

 private:
  HidBackend& backend_;
  uint16_t vendor_id_;
  uint16_t product_id_;
  std::unique_ptr<HidDevice> bootloader_;
};

// The program's target: the mouse behind the device manager's current device, its
// bootloader handle kept in the device manager.
class DeviceManagerFirmwareTarget : public FirmwareTarget {
 public:
  explicit DeviceManagerFirmwareTarget(DeviceManager& manager) : manager_(manager) {}
  HidDevice* OpenBootloader() override;
  void Pause(int milliseconds) override;

 private:
  DeviceManager& manager_;
};

}  // namespace tavrick
