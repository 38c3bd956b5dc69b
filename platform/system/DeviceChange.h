#pragma once
// The record of a hot-plug event of one hidraw node, shared by the udev monitor below the
// device layer and the device layer's backends. The ids of a removed node are the ones it had
// while present, so a removal can still be matched against the supported list.
#include <cstdint>
#include <functional>
#include <string>

namespace tavrick {

struct DeviceChange {
  enum class Kind { Arrival, Removal };
  Kind kind = Kind::Arrival;
  std::string path;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  int interface_number = -1;
};

using DeviceChangeHandler = std::function<void(const DeviceChange&)>;

}  // namespace tavrick
