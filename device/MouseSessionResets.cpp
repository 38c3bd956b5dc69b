// The session's resets: command 18 (the model's DPI defaults) and command 20 (the factory
// reset of the mouse and of the stored profiles).
#include "device/MouseSession.h"

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/UiHooks.h"
#include "store/SQLiteDB.h"
#include "store/SettingsDatabase.h"

namespace tavrick {

void MouseSession::ResetDpi() {
  MouseInfo defaults;
  {
    std::lock_guard lock(mutex_);
    defaults = defaults_;
  }
  // When the defaults could not be stored, the sends below read and send what is stored.
  (void)StoreRead(db_.ApplyDeviceDefaults(Profile(), defaults, true));
  hooks_.RefreshPage(UiPage::DpiPerformance);
  if (!SendDpiLevels() || !KeepGoing()) return;
  (void)SendDpiColors();  // the last step: a failure is traced and shown by the send itself
}

void MouseSession::ResetMouse() {
  MouseInfo defaults;
  bool lighting;
  {
    std::lock_guard lock(mutex_);
    defaults = defaults_;
    lighting = hasLighting_;
    // Whatever happens below, the next read-back reads this mouse's settings again.
    typesRead_.clear();
  }
  // The store follows the mouse: only a reset the mouse acknowledged resets the stored
  // profiles. A mouse that is gone, silent or refusing keeps its settings, and so does the
  // store, or it would hold defaults the mouse does not have.
  Frame reset = BuildFactoryResetFrame();
  const ExchangeResult acknowledged = Exchange(reset, nullptr);
  if (!acknowledged) {
    Failed("ResetMouse", cmd::kFactoryReset, acknowledged);
    hooks_.OnResetFailed();
    return;
  }

  // The stored reset is one transaction: the pages, which read on the UI thread, never see
  // half of it, and a step that fails leaves the store as it was.
  bool stored = false;
  {
    const auto hold = db_.Hold();
    SQLiteAutoTransaction transaction(&db_);
    stored = transaction.began() && ResetStoredSettings(defaults, lighting) && transaction.End();
  }
  if (!stored) {
    base::Trace(base::TraceLevel::Warning, "ResetMouse: the stored settings could not be reset; the store is as it was");
    hooks_.OnSendFailure(devices_.GetConnectionMode());
  } else {
    SetCurrentProfile(1);
    if (lighting) SetCurrentLightMode(-1);
    hooks_.ShowProfile(1);
  }
  hooks_.RefreshPage(UiPage::Keys);
  hooks_.RefreshPage(UiPage::Macros);
  hooks_.RefreshPage(UiPage::DpiPerformance);
  if (lighting && KeepGoing()) ResetLighting();
  // The store takes what the mouse holds now (its factory settings, and the lighting mode
  // the mouse chose), and the pages show it.
  if (!KeepGoing()) return;
  if (ReadMouseSettings(ReadMode::Full))
    RefreshDevicePages(true);
  else
    base::Trace(base::TraceLevel::Warning, "ResetMouse: the read-back after the reset failed");
}

bool MouseSession::ResetStoredSettings(const MouseInfo& defaults, bool lighting) {
  // Without an active profile the reset below makes profile 1 current and active anyway.
  const int active = db_.GetActiveProfile();
  if (active >= 1) SetCurrentProfile(active);
  bool ok = true;
  auto note = [&](StoreResult r) { ok = ok && r.ok(); };
  for (int profile = 1; profile <= 4 && ok; ++profile) note(db_.ApplyDeviceDefaults(profile, defaults, false));
  // Profile 1 becomes active too, so that the next start shows the profile whose settings
  // were just restored.
  note(db_.ActivateProfile(1));
  for (int profile = 1; profile <= 5 && ok; ++profile) note(db_.DeleteProfileKeys(profile));
  if (lighting) {
    for (int profile = 1; profile <= 5 && ok; ++profile) note(db_.DeleteProfileLights(profile));
    note(db_.SeedLightModes(1, defaults));
  }
  note(db_.ApplyDeviceDefaults(1, defaults, false));
  return ok;
}

void MouseSession::ResetLighting() {
  // The light controls are not repeated when the mouse does not take them: the read-back
  // that follows stores the mode the mouse really has.
  auto traced = [](const ExchangeResult& result) {
    if (!result)
      base::Trace(base::TraceLevel::Warning, "ResetMouse: light control: %s", result.Describe().c_str());
  };
  Pause(100);
  Frame control = BuildLightControlFrame();
  traced(Exchange(control, nullptr));
  Pause(100);
  Frame reply;
  size_t length = 0;
  if (Query(cmd::kQueryLighting, reply, &length)) {
    if (const auto state = ParseLightState(reply.data(), length)) {
      SetCurrentLightMode(state->mode);
      if (state->mode != 4) {
        Pause(50);
        control = BuildLightControlFrame();
        traced(Exchange(control, nullptr));
        SetCurrentLightMode(4);
        if (!StoreRead(db_.ActivateLightMode(1, 4))) hooks_.OnSendFailure(devices_.GetConnectionMode());
      }
    }
  }
  hooks_.RefreshPage(UiPage::Lighting);
}

}  // namespace tavrick
