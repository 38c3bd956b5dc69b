/*
 * Turns hot-plug events into main-window command codes. Seed records the settings nodes found by
 * an enumeration. On arrival, CommandFor matches the ids against the variants, reads the node's
 * report descriptor, and records the path. On removal it answers only for a path it recorded,
 * since a node that is gone cannot be read. mu_ guards the recorded set, while the descriptor read
 * runs unlocked.
 */
#include "device/HotplugFilter.h"

#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "device/HidTransport.h"

namespace tavrick {

// Keeps to at most three digits, so values run 0-999: "12" gives 12, while "1a" or "1234" gives
// -1.
int InterfaceNumberOf(const std::string& hid_interface) {
  if (hid_interface.empty() || hid_interface.size() > 3) return -1;
  int value = 0;
  for (char c : hid_interface) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

HotplugFilter::HotplugFilter(HidBackend& backend, std::vector<HotplugVariant> variants)
    : backend_(backend), variants_(std::move(variants)) {}

bool HotplugFilter::Supported(uint16_t vendor_id, uint16_t product_id, int interface_number) const {
  for (const auto& v : variants_) {
    if (v.vendor_id != vendor_id || v.product_id != product_id) continue;
    // A variant whose interface_number is negative matches any interface.
    if (v.interface_number >= 0 && v.interface_number != interface_number) continue;
    return true;
  }
  return false;
}

void HotplugFilter::Seed(const std::vector<HidInterfaceInfo>& present) {
  std::lock_guard lock(mu_);
  for (const auto& hid : present) {
    if (Supported(hid.vendor_id, hid.product_id, hid.interface_number) &&
        ClassifyUsage(hid.usage_page, hid.usage) == InterfaceClass::Settings)
      settings_nodes_.insert(hid.path);
  }
}

int HotplugFilter::CommandFor(const DeviceChange& change) {
  base::Trace(base::TraceLevel::Info, "UpdateUSBDevice path: %s", change.path.c_str());
  if (change.kind == DeviceChange::Kind::Removal) {
    std::lock_guard lock(mu_);
    // erase returns how many paths it removed, so an unknown path, or a second removal of the same
    // path, queues nothing.
    return settings_nodes_.erase(change.path) ? command::kReceiverRemoved : 0;
  }
  if (!Supported(change.vendor_id, change.product_id, change.interface_number)) return 0;
  // Outside the lock: the descriptor read is I/O.
  if (!IsSettingsInterface(backend_, change.path)) return 0;
  std::lock_guard lock(mu_);
  // The set ignores a repeated arrival of a known path, yet that arrival still yields
  // kDeviceArrived.
  settings_nodes_.insert(change.path);
  return command::kDeviceArrived;
}

}  // namespace tavrick
