// What the mouse and the receiver say on their own: input reports, link and battery
// state, DPI changes, the receiver's mouse switched off and on.
#include "emulator/Emulator.h"

#include "emulator/EmulatorUnit.h"
#include "emulator/EmulatorWire.h"

namespace tavrick::emu {

// Reports for an unknown or unplugged unit are dropped; the report goes to the unit's settings
// node.
void Emulator::InjectInput(int unit_id, std::vector<uint8_t> report, int delay_ms) {
  std::lock_guard<std::mutex> lock(mu_);
  Unit* unit = FindUnit(unit_id);
  if (!unit || !unit->plugged) return;
  for (auto& node : unit->nodes) {
    if (node.role == NodeRole::Settings) Queue(node, std::move(report), delay_ms);
  }
}

// Updates the state under the lock and releases it before InjectInput, which takes mu_ itself.
// Only link value 1 is stored as 1. A battery of 0 keeps the stored level, yet the report still
// carries 0.
void Emulator::SendLinkState(int unit_id, uint8_t link, uint8_t battery, uint8_t charging) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    Unit* unit = FindUnit(unit_id);
    if (!unit) return;
    unit->link = link == 1 ? 1 : 0;
    if (battery) unit->spec.battery = battery;
    unit->spec.charging = charging;
  }
  std::vector<uint8_t> report(wire::kNotificationReport, 0);
  report[0] = wire::kLinkNotification;
  report[1] = link;
  report[2] = battery;
  report[3] = charging;
  InjectInput(unit_id, std::move(report));
}

// The levels byte is stored and sent unchecked, so 0x75 (index 7, count 5) goes out as given.
void Emulator::SendDpiChange(int unit_id, uint8_t levels) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (Unit* unit = FindUnit(unit_id)) unit->settings.dpi_levels = levels;
  }
  std::vector<uint8_t> report(wire::kNotificationReport, 0);
  report[0] = wire::kDpiNotification;
  report[1] = levels;
  InjectInput(unit_id, std::move(report));
}

// Only receivers respond. Switching off sends battery 0 and charging 0; switching on repeats the
// stored values.
void Emulator::SetMouseOn(int unit_id, bool on) {
  uint8_t battery = 0, charging = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    Unit* unit = FindUnit(unit_id);
    if (!unit || unit->spec.kind != UnitKind::Receiver) return;
    unit->mouse_on = on;
    unit->link = on ? 1 : 0;
    if (on) {
      battery = unit->spec.battery;
      charging = unit->spec.charging;
    }
  }
  std::vector<uint8_t> report(wire::kNotificationReport, 0);
  report[0] = wire::kLinkNotification;
  report[1] = on ? 1 : 0;
  report[2] = battery;
  report[3] = charging;
  InjectInput(unit_id, std::move(report));
}

}  // namespace tavrick::emu
