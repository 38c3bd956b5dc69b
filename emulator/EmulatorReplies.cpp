// The emulated mouse's answer to each settings command: one handler per code, found in a
// table. A handler stores what a write carries or fills in what a query asks for; one that
// refuses leaves the reply with the unknown-command status. Every reply that is not refused
// carries its checksum.
#include "emulator/Emulator.h"

#include <algorithm>
#include <array>

#include "emulator/EmulatorUnit.h"
#include "emulator/EmulatorWire.h"

namespace tavrick::emu {

using Bytes = std::vector<uint8_t>;
using namespace wire;

namespace {

uint8_t Checksum(const Bytes& report) {
  unsigned sum = 0;
  for (size_t i = kChecksumFirst; i <= kChecksumLast; ++i) sum += report[i];
  return static_cast<uint8_t>(sum);
}

}  // namespace

// Each handler gets the unit, the request d and the reply r (its code already set); it
// returns false to refuse the command.
struct Emulator::Replies {
  using Handler = bool (*)(Unit& unit, const Bytes& d, Bytes& r);

  static bool SetReportRate(Unit& unit, const Bytes& d, Bytes&) {
    unit.settings.report_rate = d[kPayload];
    return true;
  }

  // The level count, then each level's code twice; the mouse keeps the first copy and
  // notes whether the copies differed.
  static bool SetDpiLevels(Unit& unit, const Bytes& d, Bytes&) {
    MouseSettings& s = unit.settings;
    s.dpi_levels = d[kPayload];
    s.dpi_copies_differed = false;
    for (int n = 0; n < kDpiLevels; ++n) {
      const uint16_t first = Le16(&d[kPayload + 1 + 4 * n]);
      const uint16_t second = Le16(&d[kPayload + 3 + 4 * n]);
      s.dpi_codes[n] = first;
      if (first != second) s.dpi_copies_differed = true;
    }
    return true;
  }

  static bool SetDpiColors(Unit& unit, const Bytes& d, Bytes&) {
    std::copy_n(d.begin() + kPayload, kDpiColorBytes, unit.settings.dpi_colors.begin());
    return true;
  }

  static bool SetLighting(Unit& unit, const Bytes& d, Bytes&) {
    const size_t n = std::min<size_t>(d[kLength], kDeviceReport - kPayload);
    unit.settings.lighting.assign(d.begin() + kPayload, d.begin() + kPayload + n);
    return true;
  }

  static bool SetLiftOff(Unit& unit, const Bytes& d, Bytes&) {
    std::copy_n(d.begin() + kPayload, kLiftOffBytes, unit.settings.lod_sensor.begin());
    return true;
  }

  static bool SetPower(Unit& unit, const Bytes& d, Bytes&) {
    std::copy_n(d.begin() + kPayload, kPowerBytes, unit.settings.power.begin());
    return true;
  }

  // A macro comes in parts (byte 2: part in the high nibble, count in the low); the first
  // names the slot. A slot whose transfer lost a part, or never finished, is marked.
  static bool SetMacro(Unit& unit, const Bytes& d, Bytes&) {
    MouseSettings& s = unit.settings;
    auto& m = unit.macro;
    const int part = d[kPart] >> 4;
    const int parts = d[kPart] & 0x0F;
    const size_t n = std::min<size_t>(d[kLength], kMacroPartBytes);
    if (parts == 0 || n == 0) return false;
    if (part == 0) {
      if (m.active) s.macro_incomplete[m.slot] = true;  // the earlier transfer never finished
      m = {};
      m.active = true;
      m.parts = parts;
      m.slot = d[kPayload];
      m.bytes.assign(d.begin() + kPayload + 1, d.begin() + kPayload + n);
    } else {
      if (!m.active) return true;  // a continuation without its start: nothing to attach it to
      if (parts != m.parts || part != m.next) m.lost = true;
      m.bytes.insert(m.bytes.end(), d.begin() + kPayload, d.begin() + kPayload + n);
    }
    m.next = part + 1;
    if (part == parts - 1) {
      s.macros[m.slot] = m.bytes;
      s.macro_incomplete[m.slot] = m.lost;
      m.active = false;
    }
    return true;
  }

  static bool SetButtons(Unit& unit, const Bytes& d, Bytes&) {
    std::copy_n(d.begin() + kPayload, kButtonBytes, unit.settings.buttons.begin());
    return true;
  }

  static bool LightControl(Unit& unit, const Bytes& d, Bytes&) {
    MouseSettings& s = unit.settings;
    s.light_control = d[kPayload];
    if (d[kPayload] == kLightControlDefaults && !unit.faults.ignore_light_control)
      s.lighting = FactorySettings().lighting;
    return true;
  }

  static bool FactoryReset(Unit& unit, const Bytes& d, Bytes&) {
    if (d[kPayload] != kFactoryResetConfirm) return false;
    MouseSettings& s = unit.settings;
    const int resets = s.factory_resets;
    s = FactorySettings();
    s.factory_resets = resets + 1;
    if (unit.faults.reset_light_mode >= 0)
      s.lighting[0] = static_cast<uint8_t>(unit.faults.reset_light_mode);
    return true;
  }

  static bool DeviceInfo(Unit& unit, const Bytes&, Bytes& r) {
    std::copy(unit.spec.device_id.begin(), unit.spec.device_id.end(), r.begin() + kInfoDeviceId);
    r[kInfoCharging] = unit.spec.charging;
    r[kInfoBattery] = unit.spec.battery;
    r[kInfoLink] = unit.link;
    return true;
  }

  static bool ReleaseNumber(Unit& unit, const Bytes&, Bytes& r) {
    r[kPayload] = static_cast<uint8_t>(unit.spec.release_number >> 8);
    r[kPayload + 1] = static_cast<uint8_t>(unit.spec.release_number);
    return true;
  }

  static bool GetReportRate(Unit& unit, const Bytes&, Bytes& r) {
    r[kPayload] = unit.settings.report_rate;
    return true;
  }

  static bool GetDpiLevels(Unit& unit, const Bytes&, Bytes& r) {
    const MouseSettings& s = unit.settings;
    r[kPayload] = s.dpi_levels;
    for (int n = 0; n < kDpiLevels; ++n) {
      for (int copy = 0; copy < 2; ++copy) {
        r[kPayload + 1 + 4 * n + 2 * copy] = static_cast<uint8_t>(s.dpi_codes[n]);
        r[kPayload + 2 + 4 * n + 2 * copy] = static_cast<uint8_t>(s.dpi_codes[n] >> 8);
      }
    }
    return true;
  }

  static bool GetDpiColors(Unit& unit, const Bytes&, Bytes& r) {
    std::copy(unit.settings.dpi_colors.begin(), unit.settings.dpi_colors.end(), r.begin() + kPayload);
    return true;
  }

  static bool GetLighting(Unit& unit, const Bytes&, Bytes& r) {
    const auto& lighting = unit.settings.lighting;
    std::copy_n(lighting.begin(), std::min(lighting.size(), kLightingReplyBytes), r.begin() + kPayload);
    return true;
  }

  static bool GetLiftOff(Unit& unit, const Bytes&, Bytes& r) {
    std::copy(unit.settings.lod_sensor.begin(), unit.settings.lod_sensor.end(), r.begin() + kPayload);
    return true;
  }

  static bool GetPower(Unit& unit, const Bytes&, Bytes& r) {
    std::copy(unit.settings.power.begin(), unit.settings.power.end(), r.begin() + kPayload);
    return true;
  }

  static bool ReceiverVersion(Unit& unit, const Bytes&, Bytes& r) {
    if (unit.spec.kind != UnitKind::Receiver) return false;
    r[kPayload] = static_cast<uint8_t>(unit.spec.receiver_version >> 8);
    r[kPayload + 1] = static_cast<uint8_t>(unit.spec.receiver_version);
    return true;
  }

  // Codes without a handler are refused.
  static Handler For(uint8_t code) {
    static constexpr std::array<std::pair<uint8_t, Handler>, 19> kHandlers{{
        {kSetReportRate, SetReportRate},   {kSetDpiLevels, SetDpiLevels},
        {kSetDpiColors, SetDpiColors},     {kSetLighting, SetLighting},
        {kSetLiftOff, SetLiftOff},         {kSetPower, SetPower},
        {kSetMacro, SetMacro},             {kSetButtons, SetButtons},
        {kLightControl, LightControl},     {kFactoryReset, FactoryReset},
        {kDeviceInfo, DeviceInfo},         {kReleaseNumber, ReleaseNumber},
        {kGetReportRate, GetReportRate},   {kGetDpiLevels, GetDpiLevels},
        {kGetDpiColors, GetDpiColors},     {kGetLighting, GetLighting},
        {kGetLiftOff, GetLiftOff},         {kGetPower, GetPower},
        {kReceiverVersion, ReceiverVersion},
    }};
    for (const auto& [c, handler] : kHandlers)
      if (c == code) return handler;
    return nullptr;
  }
};

std::vector<uint8_t> Emulator::Reply(Unit& unit, const std::vector<uint8_t>& d) {
  Bytes r(unit.spec.input_report_size, 0);
  r[kCode] = d[kCode];
  if (unit.spec.strict_checksum && Checksum(d) != d[kChecksum]) {
    r[kStatus] = kStatusBadChecksum;
    return r;
  }
  const Replies::Handler handler = Replies::For(d[kCode]);
  if (!handler || !handler(unit, d, r)) {
    r[kStatus] = kStatusUnknownCommand;
    return r;
  }
  r[kChecksum] = Checksum(r);
  return r;
}

}  // namespace tavrick::emu
