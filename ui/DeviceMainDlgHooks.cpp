// The main window's UiHooks: device and database work on the worker, what is shown posted to the UI thread.
#include "ui/DeviceMainDlg.h"

#include <cstdio>
#include <utility>

#include "base/Trace.h"
#include "device/DeviceDescription.h"
#include "platform/gui/Native.h"
#include "platform/system/Folders.h"
#include "store/Profiles.h"
#include "ui/DeviceMainDlgPrivate.h"
#include "ui/Popups.h"
#include "ui/dialogs/MessageBox.h"
#include "update/Versions.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MText.h"

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

// ---- worker thread -----------------------------------------------------------------------

const MouseRecord* DeviceMainDlg::FindMouse(int type) const {
  for (const MouseRecord& m : def_.miceShared)
    if (m.device_type == type) return &m;
  return nullptr;
}

void DeviceMainDlg::TakeHandover() {
  std::optional<int> type;
  {
    std::lock_guard lock(def_.worker.handoverLock);
    type.swap(def_.worker.handover);
  }
  if (type && *type != def_.worker.currentType) ApplyModel(*type);
  // The remembered type waits until the entered mouse's first report is out.
  if (def_.worker.typeToRemember > 0) session_->AfterNextExchange([this] { RememberModel(); });
}

void DeviceMainDlg::ApplyModel(int type) {
  const MouseRecord* mouse = FindMouse(type);
  if (!mouse) {
    base::Trace(base::TraceLevel::Warning, "no mouse of device type %d in config.xml", type);
    return;
  }
  const DeviceDescription& description = Description(*mouse);
  const MainWindowDescription& main = description.main_window;
  const bool hasLighting = main.has_lighting.value_or(true);

  if (def_.worker.description != mouse->device_attr || !db_.IsOpenForDevice()) {
    // The previous model's connection is kept aside by the store, not closed: a switch back
    // takes it again without an open, a check and a checkpoint.
    if (!db_.OpenForDevice(def_.dataFolder, mouse->device_attr))
      base::Trace(base::TraceLevel::Error, "the database of %s could not be opened", mouse->device_attr.c_str());
    const std::string movedAside = db_.TakeMovedAsideNotice();
    if (!movedAside.empty())
      Post([this, movedAside] { ShowNotice(57, "The settings database was damaged and has been set aside as " + movedAside); });
  }
  def_.worker.description = mouse->device_attr;
  const MouseInfo* defaults = description.mouse_info.found ? &description.mouse_info : nullptr;
  const int profile = InitProfiles(db_, def_.profileText, defaults);
  session_->SetModel(type, hasLighting, description.mouse_info);
  if (profile > 0) session_->SetCurrentProfile(profile);
  devices_.SetCurrentType(type);
  def_.worker.typeToRemember = type;
  def_.worker.currentType = type;
  // The update service checks and flashes this model only: its own firmware address (none
  // when its description has none) and the receiver version it last reported (none until
  // a read-back of it gives one).
  def_.worker.firmwareAddress = main.firmware_url.value_or("");
  updates_->SetMouseFirmware(def_.worker.firmwareAddress, def_.worker.receiverVersions[type], type);

  ModelView view;
  view.type = type;
  view.name = mouse->name;
  view.picture = main.mouse_image && !main.mouse_image->empty() ? "device/" + *main.mouse_image : "";
  view.hasLighting = hasLighting;
  view.description = main;
  Post([this, view] { ApplyModelView(view); });
}

const DeviceDescription& DeviceMainDlg::Description(const MouseRecord& mouse) {
  auto [it, added] = def_.worker.descriptions.try_emplace(mouse.device_attr);
  // Per-model values start from their defaults: a description that lacks an element never
  // inherits the previous model's (its firmware address above all).
  if (added && !mouse.device_attr.empty())
    LoadDeviceDescription(DescriptionPath(GetProgramFolder(), mouse.device_attr), it->second);
  return it->second;
}

void DeviceMainDlg::RememberModel() {
  const int type = std::exchange(def_.worker.typeToRemember, 0);
  if (type <= 0) return;
  if (!SaveDeviceType(type)) base::Trace(base::TraceLevel::Warning, "the chosen mouse could not be remembered");
  // The previous model's connection was kept aside by the switch; its commits go into its
  // file now, off the first report's path.
  db_.CheckpointKeptAside();
}

void DeviceMainDlg::SelectRememberedMouse() {
  int type = LoadDeviceType();
  // Nothing remembered, or a model no longer offered: the first card's.
  if (!FindMouse(type)) type = def_.miceShared.empty() ? 0 : def_.miceShared.front().device_type;
  devices_.ClearSupportedDevices();
  for (const SupportedVariant& v : def_.variantsShared)
    devices_.AddSupportedDevice(static_cast<int>(v.vid), static_cast<int>(v.pid), "", v.device_type, v.mode, v.dev_id);
  if (type > 0) ApplyModel(type);
  RememberModel();
  // Every offered model's description is read now, while nothing waits for the worker.
  for (const MouseRecord& mouse : def_.miceShared) (void)Description(mouse);
}

int DeviceMainDlg::RefreshDeviceStates() {
  devices_.Rebuild();
  const std::vector<DeviceRecordInfo> records = devices_.Records();
  auto online = [&](int type) {
    for (const DeviceRecordInfo& r : records)
      if (r.device_type == type && type > 0 && r.state > 0 && r.open && !r.no_access) return true;
    return false;
  };
  // The model comes from the device records: the remembered one if it is online, else the
  // first online mouse that is offered.
  int chosen = def_.worker.currentType;
  if (!online(chosen)) {
    for (const DeviceRecordInfo& r : records)
      if (online(r.device_type) && FindMouse(r.device_type)) {
        chosen = r.device_type;
        break;
      }
  }
  if (chosen > 0 && chosen != def_.worker.currentType) ApplyModel(chosen);
  else devices_.SetCurrentType(chosen);
  worker_.SetPresence(!records.empty());
  DevicesView view;
  view.records = records;
  view.currentType = chosen;
  view.connectionMode = devices_.GetConnectionMode();
  Post([this, view] { ApplyDevicesView(view); });
  RememberModel();
  return chosen;
}

void DeviceMainDlg::RefreshPage(UiPage page) {
  Post([this, page] { RefreshPageOnUi(page); });
}

void DeviceMainDlg::ShowBattery(int level, int charging) {
  const int type = def_.worker.currentType;
  // Level 0 is what the session shows before the mouse has reported one: no reading. Only a
  // wireless mouse runs on its battery.
  if (level > 0 && devices_.GetConnectionMode() == kModeWireless && lowBattery_.Update(level, charging != 0))
    NotifyLowBattery(level);
  Post([this, type, level, charging] {
    if (def_.ui.w.battery) def_.ui.w.battery->SetBatteryInfo(level, charging);
    if (def_.ui.w.cards) def_.ui.w.cards->SetDeviceBattery(type, charging, level);
  });
}

void DeviceMainDlg::ShowReceiverVersion(const std::string& version) {
  // The firmware check that follows compares against this version: it is handed over here,
  // on the worker, before anything is posted.
  const int type = def_.worker.currentType;
  def_.worker.receiverVersions[type] = version;
  updates_->SetMouseFirmware(def_.worker.firmwareAddress, version, type);
  Post([this, version] {
    def_.ui.receiverVersion = version;
    if (auto* line = As<MControlFont>(GetControl(kReceiverVersionLine)))
      line->SetTitle(Text(551) + ": " + DottedFirmwareVersion(version));
    RefreshPageOnUi(UiPage::FirmwareLine);
  });
}

void DeviceMainDlg::OnSendFailure(int connectionMode) {
  if (connectionMode != kModeWireless) return;
  // The card of the current model: never type 101, which no card has.
  const int type = def_.worker.currentType;
  const int modeNow = devices_.GetConnectionMode();
  Post([this, type, modeNow] {
    DismissPopupsOnUi();
    CDeviceList* cards = def_.ui.w.cards;
    if (cards) cards->SetDeviceState(type, 1, 1);
    if (def_.ui.pagesShown) return;
    const bool wireless = modeNow == kModeWireless;
    SetStateText(wireless ? 52 : 51);
    if (cards) cards->SetDeviceState(type, wireless ? 1 : 0, 1);
    ShowDevicePages(true);
  });
}

void DeviceMainDlg::OnResetFailed() {
  Post([this] { ShowMessageBox(GetSafeHwnd(), Text(57), Text(576), kMessageBoxOneButton); });
}

void DeviceMainDlg::ShowDpiTip(int dpi) {
  // The page shows the level it refreshes to; the tip shows its value.
  Post([this, dpi] {
    base::Trace(base::TraceLevel::Debug, "DPI changed on the mouse: %d", dpi);
    RefreshPageOnUi(UiPage::DpiPerformance);
    ShowDpiTipOnUi(dpi);
  });
}

void DeviceMainDlg::DismissPopups() {
  Post([this] { DismissPopupsOnUi(); });
}

void DeviceMainDlg::DismissPopupsOnUi() {
  tavrick::ui::DismissPopups([this] {
    for (PagePlace& place : def_.ui.pages)
      if (place.page) place.page->Dismiss();
  });
}

void DeviceMainDlg::ShowDpiLevelCount(int) { RefreshPage(UiPage::DpiPerformance); }

void DeviceMainDlg::ShowDpiLevel(int, int) { RefreshPage(UiPage::DpiPerformance); }

void DeviceMainDlg::ShowLink(bool online) {
  const int type = def_.worker.currentType;
  const int mode = devices_.GetConnectionMode();
  Post([this, type, mode, online] {
    CDeviceList* cards = def_.ui.w.cards;
    if (online) {
      SetStateText(mode == kModeWireless ? 52 : 51);
      if (cards) cards->SetDeviceState(type, mode == kModeWireless ? 1 : 0, 1);
      ShowDevicePages(true);
      return;
    }
    SetStateText(50);
    for (PagePlace& place : def_.ui.pages)
      if (place.page) place.page->OnMouseOffline();
    if (cards) cards->SetDeviceState(type, 1, 0);
    ShowDevicePages(false);
  });
}

void DeviceMainDlg::ShowProfile(int profile) {
  // The stored name as the label shows it (a default name in the interface language); read
  // here, on the thread that changed it, so the label never shows another model's name.
  const std::string stored = db_.GetProfileName(profile);
  Post([this, profile, stored] {
    def_.ui.profile = profile;
    if (def_.ui.w.profile)
      def_.ui.w.profile->SetTitle(ProfileLabel(stored, profile));
  });
}

}  // namespace tavrick::ui
