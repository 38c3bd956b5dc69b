// The session's resets: command 18 (the model's DPI defaults) and command 20 (the factory
// reset of the mouse and of the stored profiles).
#include "device/MouseSession.h"

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/UiHooks.h"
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
  }
  // The reset and the light controls are not repeated when the mouse does not take them: the
  // store gets the defaults whatever the mouse answers, and the next send carries them. How
  // an exchange failed goes to the trace.
  auto traced = [](const char* what, const ExchangeResult& result) {
    if (!result)
      base::Trace(base::TraceLevel::Warning, "ResetMouse: %s: %s", what, result.Describe().c_str());
  };
  Frame reset = BuildFactoryResetFrame();
  traced("factory reset", Exchange(reset, nullptr));

  // Without an active profile the reset below makes profile 1 current and active anyway.
  (void)LoadActiveProfile();
  // The mouse is reset whatever the store does; each store step that fails is traced by the
  // store and counted here, and the pages show what the store holds afterwards.
  int failed = 0;
  auto note = [&](StoreResult r) { failed += r.ok() ? 0 : 1; };
  for (int profile = 1; profile <= 4; ++profile) note(db_.ApplyDeviceDefaults(profile, defaults, false));
  // Profile 1 becomes current, and active too, so that the next start shows the profile
  // whose settings were just restored.
  SetCurrentProfile(1);
  note(db_.ActivateProfile(1));
  hooks_.ShowProfile(1);
  for (int profile = 1; profile <= 5; ++profile) note(db_.DeleteProfileKeys(profile));
  if (lighting) {
    for (int profile = 1; profile <= 5; ++profile) note(db_.DeleteProfileLights(profile));
    note(db_.SeedLightModes(1, defaults));
    SetCurrentLightMode(-1);
  }
  hooks_.RefreshPage(UiPage::Keys);
  hooks_.RefreshPage(UiPage::Macros);
  note(db_.ApplyDeviceDefaults(1, defaults, false));
  auto report = [&] {
    if (failed == 0) return;
    base::Trace(base::TraceLevel::Warning, "ResetMouse: %d store step(s) failed", failed);
    hooks_.OnSendFailure(devices_.GetConnectionMode());
  };
  hooks_.RefreshPage(UiPage::DpiPerformance);
  if (!lighting) {
    report();
    return;
  }

  Pause(100);
  Frame control = BuildLightControlFrame();
  traced("light control", Exchange(control, nullptr));
  Pause(100);
  Frame reply;
  size_t length = 0;
  if (Query(cmd::kQueryLighting, reply, &length)) {
    if (const auto state = ParseLightState(reply.data(), length)) {
      SetCurrentLightMode(state->mode);
      note(db_.ActivateLightMode(1, state->mode));
      if (state->mode != 4) {
        Pause(50);
        control = BuildLightControlFrame();
        traced("light control", Exchange(control, nullptr));
        SetCurrentLightMode(4);
        note(db_.ActivateLightMode(1, 4));
      }
    }
  }
  hooks_.RefreshPage(UiPage::Lighting);
  report();
}

}  // namespace tavrick
