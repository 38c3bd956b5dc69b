// The emulated models as they leave the factory: their settings, the units the programs plug
// in, and the bootloader's block checksum.
#include "emulator/Emulator.h"

namespace tavrick::emu {

uint16_t Crc16Modbus(const uint8_t* data, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

MouseSettings FactorySettings() {
  MouseSettings s;
  const uint8_t colors[18] = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,
                              0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
  std::copy(std::begin(colors), std::end(colors), s.dpi_colors.begin());
  const uint8_t buttons[27] = {0x10, 0x01, 0x00, 0x10, 0x02, 0x00, 0x10, 0x04, 0x00,
                               0x10, 0x08, 0x00, 0x10, 0x10, 0x00, 0x40, 0x01, 0x00};
  std::copy(std::begin(buttons), std::end(buttons), s.buttons.begin());
  return s;
}

UnitSpec VelaWired() {
  UnitSpec s;
  s.product_id = 0x0001;
  s.device_id = {'V', '1', 0x35, 0x40};
  return s;
}

UnitSpec VelaReceiver() {
  UnitSpec s = VelaWired();
  s.kind = UnitKind::Receiver;
  s.product_id = 0x0002;
  s.battery = 80;
  s.receiver_version = 0x0105;  // one behind the firmware the local update server offers
  return s;
}

UnitSpec KestrelWired() {
  UnitSpec s;
  s.product_id = 0x0003;
  s.device_id = {'K', '2', 0x25, 0x40};
  s.settings_usage_page = kGenericDesktopPage;
  s.settings_usage = 0x0000;
  s.input_report_size = 64;
  return s;
}

}  // namespace tavrick::emu
