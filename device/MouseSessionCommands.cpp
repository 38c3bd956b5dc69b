// The session's command wiring: which worker command runs which work, and the work of
// commands 1-5 (selecting a mouse, a receiver gone, a mouse online, a profile changed).
#include "device/MouseSession.h"

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/DeviceWorker.h"
#include "device/UiHooks.h"
#include "store/SettingsDatabase.h"

namespace tavrick {

namespace {

void TraceLine(const char* format, int value) {
  base::Trace(base::TraceLevel::Warning, format, value);
}

}  // namespace

void MouseSession::RegisterCommands(DeviceWorker& worker) {
  worker_ = &worker;
  worker.SetHandler(command::kSelectRememberedMouse, [this] { RunSelectMouse(0); });
  worker.SetHandler(command::kDeviceArrived, [this] { RunSelectMouse(1); });
  worker.SetHandler(command::kReceiverRemoved, [this] { RunReceiverRemoved(); });
  worker.SetHandler(command::kEnterOnlineMouse, [this] { RunEnterOnlineMouse(); });
  worker.SetHandler(command::kProfileChanged, [this] { RunProfileChanged(); });
  // A send that fails has traced how and shown it through OnSendFailure; the worker has
  // nothing more to do with its outcome.
  worker.SetHandler(command::kSendButtons, [this] { (void)SendButtonAssignments(); });
  worker.SetHandler(command::kSendLighting, [this] { (void)SendLighting(); });
  worker.SetHandler(command::kSendDpiLevels, [this] { (void)SendDpiLevels(); });
  worker.SetHandler(command::kSendDpiColors, [this] { (void)SendDpiColors(); });
  worker.SetHandler(command::kSendReportRate, [this] { (void)SendReportRate(); });
  worker.SetHandler(command::kSendLiftOff, [this] { (void)SendLiftOffAndSensor(); });
  worker.SetHandler(command::kSendPower, [this] { (void)SendPowerSettings(); });
  worker.SetHandler(command::kResetDpi, [this] { ResetDpi(); });
  worker.SetHandler(command::kResetMouse, [this] { ResetMouse(); });
  worker.SetIdlePoll([this, &worker](const std::function<bool()>& interrupted) {
    StatePoll(interrupted, worker.WakeFd());
  });
}

bool MouseSession::LoadActiveProfile() {
  int profile = db_.GetActiveProfile();
  if (profile < 1) {
    (void)StoreRead(db_.ActivateProfile(1));  // checked by reading the active profile again
    profile = db_.GetActiveProfile();
  }
  if (profile < 1) return false;
  SetCurrentProfile(profile);
  hooks_.ShowProfile(profile);
  return true;
}

void MouseSession::RefreshDevicePages(bool withFirmwareLine) {
  bool lighting;
  {
    std::lock_guard lock(mutex_);
    lighting = hasLighting_;
  }
  hooks_.RefreshPage(UiPage::Keys);
  hooks_.RefreshPage(UiPage::Macros);
  hooks_.RefreshPage(UiPage::DpiPerformance);
  if (lighting) hooks_.RefreshPage(UiPage::Lighting);
  if (withFirmwareLine) hooks_.RefreshPage(UiPage::FirmwareLine);
}

void MouseSession::RunSelectMouse(int pauseMs) {
  hooks_.SelectRememberedMouse();
  Pause(pauseMs);
  hooks_.RefreshDeviceStates();
  if (devices_.GetConnectionMode() == -1 || !KeepGoing()) return;
  // Without a readable active profile the current one stays; the pages show what it holds.
  if (!LoadActiveProfile()) TraceLine("no active profile could be read; profile %d stays", Profile());
  RefreshDevicePages(false);
  if (!ReadMouseSettings(ReadMode::Full)) {
    TraceLine("select mouse: reading the settings of type %d failed", DeviceType());
    return;
  }
  RefreshDevicePages(true);
  std::function<void()> check;
  {
    std::lock_guard lock(mutex_);
    check = firmwareCheck_;
  }
  if (check && KeepGoing()) check();
}

void MouseSession::RunReceiverRemoved() {
  Pause(500);
  if (!KeepGoing()) return;
  hooks_.RefreshDeviceStates();
  if (devices_.GetConnectionMode() == -1) return;
  if (ReadMouseSettings(ReadMode::Full))
    RefreshDevicePages(true);
  else
    TraceLine("receiver removed: reading the settings of type %d failed", DeviceType());
}

void MouseSession::RunEnterOnlineMouse() {
  // Without a readable active profile the current one stays; the pages show what it holds.
  if (!LoadActiveProfile()) TraceLine("no active profile could be read; profile %d stays", Profile());
  RefreshDevicePages(false);
  if (ReadMouseSettings(ReadMode::Full))
    RefreshDevicePages(true);
  else
    TraceLine("enter mouse: reading the settings of type %d failed", DeviceType());
}

void MouseSession::RunProfileChanged() {
  bool lighting;
  {
    std::lock_guard lock(mutex_);
    lighting = hasLighting_;
  }
  hooks_.RefreshPage(UiPage::Keys);
  hooks_.RefreshPage(UiPage::DpiPerformance);
  if (lighting) hooks_.RefreshPage(UiPage::Lighting);
  SendAllSettings();
}

}  // namespace tavrick
