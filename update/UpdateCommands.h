#pragma once
// The update service's worker commands: 23 software check, 24 firmware check, 26 software
// installation, 27 firmware flash. 23, 24 and 26 talk only to the update server and run on
// a worker of their own, so that a slow server never delays a mouse command; 27 talks to
// the mouse's bootloader and runs on the device worker. Each worker has its own transfer
// object. The main window fills in what they need from its own thread; the commands report
// through UpdateHooks.
#include <mutex>
#include <string>

#include "update/FirmwareFlash.h"
#include "update/HttpTransfer.h"
#include "update/UpdateService.h"

namespace tavrick {

class DeviceWorker;

// A firmware offer as the check made it: for which model, from which address, which version.
struct FirmwareOffer {
  int model = 0;
  std::string address;
  std::string version;
};

class UpdateCommands {
 public:
  explicit UpdateCommands(UpdateHooks& hooks, HttpOptions options = {});

  // Registers 23, 24 and 26 with the update worker.
  void RegisterChecks(DeviceWorker& worker);
  // Registers 27 with the device worker.
  void RegisterFlash(DeviceWorker& worker);
  // Both on one worker (tests and tools without a separate update worker).
  void Register(DeviceWorker& worker);

  // What the commands read. Any thread.
  void SetSoftware(const std::string& update_address, const std::string& local_version);
  void SetUserDataFolder(const std::string& folder);
  // The current mouse: its model, its description's firmware address (empty: none) and the
  // version it reported (empty: not read yet). Set on every model switch, so nothing of the
  // previous model is checked or flashed.
  void SetMouseFirmware(const std::string& firmware_address, const std::string& version,
                        int model = 0);
  // The device side of flashing; null: no mouse to flash. Owned by the caller.
  void SetFirmwareTarget(FirmwareTarget* target);

  UpdateState State() const;
  // The last firmware offer the check made (model 0 and empty texts: none).
  FirmwareOffer OfferedFirmware() const;
  // The offer the user accepted: the next flash downloads exactly this, and only while its
  // model is the current one. Unset, the flash takes the last check's offer.
  void AcceptFirmwareOffer(const FirmwareOffer& offer);

  // The commands themselves (the workers run them; tests may too).
  void CheckSoftware();
  void CheckFirmware();
  void InstallSoftware();
  // `pause` is used for the pauses after the flash; it may end them early.
  FlashResult Flash(const std::function<void(int)>& pause);

 private:
  UpdateHooks& hooks_;
  HttpTransfer http_;        // 23, 24, 26 (the update worker)
  HttpTransfer flash_http_;  // 27 (the device worker)
  mutable std::mutex mutex_;
  UpdateState state_;
  std::string software_address_;
  std::string firmware_address_;
  int model_ = 0;
  FirmwareOffer offer_;
  bool accepted_set_ = false;
  FirmwareOffer accepted_;
  std::string user_data_folder_;
  FirmwareTarget* target_ = nullptr;
};

}  // namespace tavrick
