/*
 * Runs the update commands for the workers from settings that the main window stores through the
 * setters, all guarded by one mutex. Each command copies what it needs under the lock, does its
 * network or device work unlocked, then writes back only its own outcome. The firmware check
 * records an offer tagged with the model it was made for. Flash takes an accepted offer once,
 * otherwise the last check's data for the current model, and refuses an offer whose model no
 * longer matches. The update worker and the device worker each have their own transfer object.
 */
#include "update/UpdateCommands.h"

#include <chrono>
#include <thread>

#include "base/Trace.h"
#include "device/DeviceWorker.h"

namespace tavrick {

// Members are initialised in declaration order, so http_ copies options before flash_http_ moves
// from them; declaring flash_http_ first would leave http_ with moved-from options.
UpdateCommands::UpdateCommands(UpdateHooks& hooks, HttpOptions options)
    : hooks_(hooks), http_(options), flash_http_(std::move(options)) {}

void UpdateCommands::Register(DeviceWorker& worker) {
  RegisterChecks(worker);
  RegisterFlash(worker);
}

void UpdateCommands::RegisterChecks(DeviceWorker& worker) {
  worker.SetHandler(command::kCheckSoftware, [this] { CheckSoftware(); });
  worker.SetHandler(command::kCheckFirmware, [this] { CheckFirmware(); });
  worker.SetHandler(command::kInstallSoftware, [this] { InstallSoftware(); });
}

void UpdateCommands::RegisterFlash(DeviceWorker& worker) {
  // The flash itself never looks at the worker's stop: a mouse left half-flashed has no
  // firmware. Only the pauses after it may end early.
  worker.SetHandler(command::kFlashFirmware, [this, &worker] {
    // The lambda holds a reference to the worker, so the worker must outlive the handlers
    // registered on it.
    Flash([&worker](int ms) { worker.Pause(std::chrono::milliseconds(ms)); });
  });
}

void UpdateCommands::SetSoftware(const std::string& update_address,
                                 const std::string& local_version) {
  std::lock_guard<std::mutex> lock(mutex_);
  software_address_ = update_address;
  state_.local_software_version = local_version;
}

void UpdateCommands::SetUserDataFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  user_data_folder_ = folder;
}

void UpdateCommands::SetMouseFirmware(const std::string& firmware_address,
                                      const std::string& version, int model) {
  std::lock_guard<std::mutex> lock(mutex_);
  firmware_address_ = firmware_address;
  state_.mouse_firmware_version = version;
  model_ = model;
}

FirmwareOffer UpdateCommands::OfferedFirmware() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return offer_;
}

void UpdateCommands::AcceptFirmwareOffer(const FirmwareOffer& offer) {
  std::lock_guard<std::mutex> lock(mutex_);
  accepted_ = offer;
  accepted_set_ = true;
}

void UpdateCommands::SetFirmwareTarget(FirmwareTarget* target) {
  std::lock_guard<std::mutex> lock(mutex_);
  target_ = target;
}

UpdateState UpdateCommands::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

// Each command works on a copy and stores the outcome, so the lock is never held across
// network or device traffic.
void UpdateCommands::CheckSoftware() {
  UpdateState state;
  std::string address;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state = state_;
    address = software_address_;
  }
  CheckSoftwareVersion(http_, address, state, hooks_);
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the check's two results are written back, so a local version that SetSoftware stored
  // while the check ran is not overwritten by the stale copy.
  state_.offered_software_version = state.offered_software_version;
  state_.software_state = state.software_state;
}

void UpdateCommands::CheckFirmware() {
  UpdateState state;
  std::string address;
  int model;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state = state_;
    address = firmware_address_;
    model = model_;
  }
  CheckFirmwareVersion(http_, address, state, hooks_);
  std::lock_guard<std::mutex> lock(mutex_);
  state_.offered_firmware_version = state.offered_firmware_version;
  state_.firmware_state = state.firmware_state;
  // The offer names what it was made for; the model may have changed since.
  const bool offered = state.firmware_state == 1 && !state.mouse_firmware_version.empty() &&
                       !state.offered_firmware_version.empty();
  // A check that returned early keeps the previous firmware_state but has cleared the offered
  // version, so offer_ still ends up empty. The offer carries the model read before the check, not
  // model_, so a switch during the check leaves an offer that Flash refuses.
  offer_ = offered ? FirmwareOffer{model, address, state.offered_firmware_version} : FirmwareOffer{};
}

void UpdateCommands::InstallSoftware() {
  UpdateState state;
  std::string address, folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state = state_;
    address = software_address_;
    folder = user_data_folder_;
  }
  // The result is not kept and state_ is not updated; the outcome reaches the user only through
  // the hooks.
  InstallSoftwareUpdate(http_, address, folder, state, hooks_);
}

FlashResult UpdateCommands::Flash(const std::function<void(int)>& pause) {
  FlashRequest request;
  FirmwareTarget* target;
  FirmwareOffer offer;
  int model;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An accepted offer is used once and then cleared. Without one, the offer is built from model_
    // itself, so the model test below can fail only for an accepted offer.
    offer = accepted_set_ ? accepted_ : FirmwareOffer{model_, firmware_address_, state_.offered_firmware_version};
    accepted_set_ = false;
    model = model_;
    request.user_data_folder = user_data_folder_;
    target = target_;
  }
  request.firmware_address = offer.address;
  request.version = offer.version;
  request.http = &flash_http_;
  request.dialog = &hooks_;
  request.owner = &hooks_;
  // Stays NoMouse when the models match but no target is set.
  FlashResult result{FlashOutcome::NoMouse, {}};
  // An offer accepted after the model changed would put one model's firmware on another.
  if (offer.model != model) {
    base::Trace(base::TraceLevel::Warning,
                "firmware update %s was offered for device type %d; the current one is %d: nothing flashed",
                offer.version.c_str(), offer.model, model);
    result.outcome = FlashOutcome::OtherModel;
  } else if (target) {
    result = FlashFirmware(request, *target);
  }
  // Both pauses go through the caller's function, which on the device worker may end them early;
  // the dialog is closed in every case, OtherModel and NoMouse included.
  pause(100);
  hooks_.CloseFlashDialog(result);
  pause(100);
  return result;
}

}  // namespace tavrick
