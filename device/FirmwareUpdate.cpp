#include "device/FirmwareUpdate.h"

#include "device/DeviceManager.h"
#include "device/HidBackend.h"
#include "device/HidTransport.h"

namespace tavrick {
namespace {

// The write, and the fall-back after a failed one: write again, then take any reply within
// a second as the sign that the report arrived.
bool Deliver(HidDevice* device, const uint8_t* report, const PauseFunction& pause) {
  if (device->Write(report, kBootloaderReportSize) > 0) return true;
  pause(3);
  device->Write(report, kBootloaderReportSize);
  pause(5);
  uint8_t reply[kBootloaderReportSize];
  return device->Read(reply, sizeof reply, 1000) > 0;
}

bool SendControl(HidDevice* device, const BootloaderReport& report,
                 const PauseFunction& pause) {
  if (!device) return false;
  return Deliver(device, report.data(), pause);
}

}  // namespace

bool EnterBootloader(HidDevice* bootloader, const PauseFunction& pause) {
  return SendControl(bootloader, EnterBootloaderReport(), pause);
}

bool LeaveBootloader(HidDevice* bootloader, const PauseFunction& pause) {
  return SendControl(bootloader, LeaveBootloaderReport(), pause);
}

bool TransferFirmware(HidDevice* bootloader, const uint8_t* image, uint64_t size,
                      const PauseFunction& pause, const FlashProgressFunction& progress) {
  uint64_t remaining = size;
  uint64_t offset = 0;
  uint32_t block = 0;
  uint64_t full_packets = 0;
  const uint64_t all_full = size / kFirmwarePacketData;
  BootloaderReport report;
  while (remaining > 0) {
    BuildFirmwarePacket(image, size, offset, block, report);
    if (!bootloader) return false;
    if (!Deliver(bootloader, report.data(), pause)) return false;
    if (remaining < kFirmwarePacketData) return true;  // the last, partial packet
    // The bootloader needs a moment after its start.
    if (full_packets <= 1) pause(10);
    ++full_packets;
    offset += kFirmwarePacketData;
    block += 3;
    remaining -= kFirmwarePacketData;
    if (progress) progress(kTextFlashUpdating, static_cast<int>(10 + 90 * full_packets / all_full));
  }
  return true;
}

BackendFirmwareTarget::BackendFirmwareTarget(HidBackend& backend, uint16_t vendor_id,
                                             uint16_t product_id)
    : backend_(backend), vendor_id_(vendor_id), product_id_(product_id) {}

BackendFirmwareTarget::~BackendFirmwareTarget() = default;

HidDevice* BackendFirmwareTarget::OpenBootloader() {
  // A handle from an earlier update is closed before the new one is opened.
  bootloader_.reset();
  bootloader_ = ::tavrick::OpenBootloader(backend_, vendor_id_, product_id_);
  return bootloader_.get();
}

void BackendFirmwareTarget::Pause(int milliseconds) { backend_.Pause(milliseconds); }

HidDevice* DeviceManagerFirmwareTarget::OpenBootloader() {
  // The ids of the record behind the current device (0, 0 when none matches: then no
  // bootloader is found).
  uint16_t vendor_id = 0, product_id = 0;
  manager_.GetCurrentDeviceIds(&vendor_id, &product_id);
  manager_.SetBootloaderHandle(nullptr);  // an earlier handle is closed before the open
  manager_.SetBootloaderHandle(manager_.OpenBootloader(vendor_id, product_id));
  return manager_.GetBootloaderHandle();
}

void DeviceManagerFirmwareTarget::Pause(int milliseconds) { manager_.Pause(milliseconds); }

}  // namespace tavrick
