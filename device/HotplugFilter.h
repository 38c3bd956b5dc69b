#pragma once
// What a hot-plug event means for the main window. Both sources (the udev monitor for real
// nodes, the emulator's change handler) call it on their own threads and post only its
// answer: queue command 2 when a supported settings interface arrives, 3 when one that was
// present goes away (a wired mouse as much as a receiver), nothing otherwise.
//
// A node counts as supported when its ids equal a variant's, compared as numbers, and its
// interface number equals the variant's (when the variant names one); it counts as a
// settings interface by its report descriptor, read on arrival. A removed node can no
// longer be read, so the filter remembers the settings nodes it has seen.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device/HidBackend.h"

namespace tavrick {

struct HotplugVariant {
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  int interface_number = -1;  // -1: any
};

// "2" → 2, "" or anything that is not a small number → -1 (any interface).
int InterfaceNumberOf(const std::string& hid_interface);

class HotplugFilter {
 public:
  HotplugFilter(HidBackend& backend, std::vector<HotplugVariant> variants);

  // Remembers the settings nodes present now (from an enumeration), so that their later
  // removal is recognised.
  void Seed(const std::vector<HidInterfaceInfo>& present);

  // 2, 3 or 0 (nothing to do). Traces "UpdateUSBDevice path: %s". Any thread.
  int CommandFor(const DeviceChange& change);

 private:
  bool Supported(uint16_t vendor_id, uint16_t product_id, int interface_number) const;

  HidBackend& backend_;
  const std::vector<HotplugVariant> variants_;
  std::mutex mu_;
  std::set<std::string> settings_nodes_;
};

}  // namespace tavrick
