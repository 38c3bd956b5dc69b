// The session's settings sends: each reads what it needs from the store as one and sends
// nothing when a value cannot be read; the button map with its macros; the lighting; and
// command 5's sequence of them all.
#include "device/MouseSession.h"

#include <optional>

#include "base/Trace.h"
#include "device/ButtonReports.h"
#include "device/DeviceManager.h"
#include "device/UiHooks.h"
#include "store/KeyFunction.h"
#include "store/SettingsDatabase.h"

namespace tavrick {

bool MouseSession::SendReportRate() {
  int rate = 0;
  if (!ReadSettings("SendReportRate", {{"report_rate", &rate}})) return false;
  return Send(BuildReportRateFrame(rate), "SendReportRate");
}

bool MouseSession::SendDpiLevels() {
  DpiLevels levels;
  auto& v = levels.values;
  if (!ReadSettings("SendDpiLevels", {{"dpi_count", &levels.count}, {"dpi_index", &levels.index},
                                      {"dpi_group0_value", &v[0]}, {"dpi_group1_value", &v[1]},
                                      {"dpi_group2_value", &v[2]}, {"dpi_group3_value", &v[3]},
                                      {"dpi_group4_value", &v[4]}, {"dpi_group5_value", &v[5]}}))
    return false;
  const MouseState state = State();
  return Send(BuildDpiLevelsFrame(levels, state.sensorCode, state.dpiRange), "SendDpiLevels");
}

bool MouseSession::SendDpiColors() {
  std::array<int, kMaxDpiLevels> c{};
  if (!ReadSettings("SendDpiColors", {{"dpi_group0_rgb", &c[0]}, {"dpi_group1_rgb", &c[1]},
                                      {"dpi_group2_rgb", &c[2]}, {"dpi_group3_rgb", &c[3]},
                                      {"dpi_group4_rgb", &c[4]}, {"dpi_group5_rgb", &c[5]}}))
    return false;
  return Send(BuildDpiColorsFrame(c), "SendDpiColors");
}

bool MouseSession::SendLiftOffAndSensor() {
  int height = 0, flag = 0;
  if (!ReadSettings("SendLiftOffAndSensor", {{"liftoff_height", &height}, {"sensor_flag", &flag}})) return false;
  return Send(BuildLiftOffFrame(height, flag), "SendLiftOffAndSensor");
}

bool MouseSession::SendPowerSettings() {
  PowerSettings power;
  if (!ReadSettings("SendPowerSettings",
                    {{"sleep_light", &power.sleepLight}, {"move_wakeup", &power.moveWakeup},
                     {"move_closelight", &power.moveCloseLight}, {"button_respondtime", &power.buttonRespondTime}}))
    return false;
  return Send(BuildPowerFrame(power), "SendPowerSettings");
}

// ---- buttons, macros, lighting -------------------------------------------------------

bool MouseSession::SendMacroData(int slot, int macroId) {
  return SendMacro(slot, macroId) == MacroSend::Sent;
}

MouseSession::MacroSend MouseSession::SendMacro(int slot, int macroId) {
  std::vector<MacroRecord> records;
  if (db_.ListMacroRecords(macroId, records) < 0) {
    base::Trace(base::TraceLevel::Warning, "SendMacroData: the events of macro %d cannot be read; not sent", macroId);
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return MacroSend::Failed;
  }
  std::vector<MacroStep> steps;
  steps.reserve(records.size());
  for (const auto& r : records) steps.push_back({r.type, r.value});
  const auto frames = BuildMacroFrames(slot, EncodeMacroEvents(steps, KeyUsageFromVirtualKey));
  if (!frames) {
    base::Trace(base::TraceLevel::Warning,
                "SendMacroData: macro %d has more events than 15 reports hold, not sent", macroId);
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return MacroSend::Refused;
  }
  // Every part goes out even after a failed one: the mouse drops an incomplete transfer,
  // and the slot is sent again with the next button map.
  bool ok = true;
  for (Frame f : *frames) {
    const int part = f[kFramePart];
    if (const ExchangeResult result = Exchange(f, nullptr); !result) {
      base::Trace(base::TraceLevel::Warning, "SendMacroData: part 0x%02X of slot %d failed: %s", part,
                  slot, result.Describe().c_str());
      ok = false;
    }
  }
  if (!ok) hooks_.OnSendFailure(devices_.GetConnectionMode());
  return ok ? MacroSend::Sent : MacroSend::Failed;
}

bool MouseSession::SendButtonAssignments(bool allBoundMacros) {
  const int profile = Profile();
  std::set<int> slots;
  {
    std::lock_guard lock(mutex_);
    slots.swap(pendingMacros_);
  }
  std::vector<KeyAssignment> rows;
  std::vector<MacroInfo> macros;
  if (db_.ListKeyAssignments(profile, rows) < 0 || db_.ListMacros(macros) < 0) {
    // A map built from rows that could not be read would reset the buttons to defaults.
    base::Trace(base::TraceLevel::Warning, "SendButtonAssignments: the stored buttons cannot be read; nothing sent");
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    std::lock_guard lock(mutex_);
    pendingMacros_.insert(slots.begin(), slots.end());
    return false;
  }
  auto findMacro = [&](int id) -> const MacroInfo* {
    for (const auto& m : macros)
      if (m.macro_id == id) return &m;
    return nullptr;
  };
  if (allBoundMacros) {
    for (const auto& row : rows)
      if (row.macro_type == 4) slots.insert(row.key_code);
  }
  for (int slot : slots) {
    if (slot < 0 || slot >= kButtonSlots) continue;  // beyond the map: nothing to play it
    for (const auto& row : rows) {
      if (row.macro_type != 4 || row.key_code != slot) continue;
      if (const MacroInfo* macro = findMacro(row.macro_value)) {
        if (SendMacro(slot, macro->macro_id) == MacroSend::Failed) {
          std::lock_guard lock(mutex_);
          pendingMacros_.insert(slot);  // try again with the next button map
        }
      }
      break;
    }
  }

  const ButtonSlots defaults = DefaultButtonMap(DeviceType());
  ButtonSlots map = defaults;
  rows.clear();
  if (db_.ListKeyAssignments(profile, rows) < 0) {
    base::Trace(base::TraceLevel::Warning, "SendButtonAssignments: the stored buttons cannot be read; nothing sent");
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return false;
  }
  for (const auto& row : rows) {
    std::optional<MacroPlayMode> play;
    if (row.macro_type == 4) {
      if (const MacroInfo* macro = findMacro(row.macro_value))
        play = MacroPlayMode{macro->play_type, macro->play_times};
    }
    ApplyButtonFunction(map, row.key_code, {row.macro_type, row.macro_value, row.macro_value2},
                        play, defaults);
  }
  return Send(BuildButtonMapFrame(map), "SendButtonAssignments");
}

bool MouseSession::SendLighting() {
  const int profile = Profile();
  int mode = CurrentLightMode();
  if (mode < 0) mode = db_.GetActiveLightMode(profile);
  // Marking the mode active is bookkeeping for the page; the frame does not depend on it.
  (void)StoreRead(db_.ActivateLightMode(profile, mode));
  LightModeRecord record;
  if (const StoreResult read = db_.GetLightMode(profile, mode, record); !read) {
    if (read.error() == StoreError::NotFound) return true;  // nothing stored: nothing to send
    base::Trace(base::TraceLevel::Warning, "SendLighting: the stored mode cannot be read (%s); nothing sent",
                read.Describe().c_str());
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return false;
  }
  LightingValues light;
  light.mode = record.mode;
  light.brightness = record.brightness;
  light.speed = record.speed;
  for (int n = 0; n < 7; ++n) light.colors[n] = record.color_value[n];
  const Frame frame = BuildLightingFrame(light);
  if (frame.refused()) {
    // A mode without a frame (a row another program wrote, say) would reach the mouse as a
    // header with an empty body.
    base::Trace(base::TraceLevel::Warning, "SendLighting: light mode %d has no frame; nothing sent",
                record.mode);
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return false;
  }
  return Send(frame, "SendLighting");
}


void MouseSession::SendAllSettings() {
  bool lighting;
  {
    std::lock_guard lock(mutex_);
    lighting = hasLighting_;
  }
  // A failed exchange ends the sequence: the rest would wait out the same silent mouse
  // (up to 1.5 s each), and the database keeps every value for the next send.
  if (!SendButtonAssignments(true) || !KeepGoing()) return;
  if (lighting && (!SendLighting() || !KeepGoing())) return;
  if (!SendDpiLevels() || !KeepGoing()) return;
  if (!SendDpiColors() || !KeepGoing()) return;
  if (!SendReportRate() || !KeepGoing()) return;
  if (!SendLiftOffAndSensor() || !KeepGoing()) return;
  (void)SendPowerSettings();  // the last step: a failure is traced and shown by the send itself
}

}  // namespace tavrick
