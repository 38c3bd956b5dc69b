// The main window's life: what it owns, its creation, start-up and the device list it reads.
#include "ui/DeviceMainDlg.h"

#include <cstdio>

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "platform/system/Folders.h"
#include "ui/DeviceMainDlgPrivate.h"
#include "ui/MainLayout.h"
#include "ui/Page.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

DeviceMainDlg::DeviceMainDlg(DeviceManager& devices, MainWindowOptions options)
    : devices_(devices), options_(std::move(options)), firmwareTarget_(devices), exit_(worker_) {
  def_.dataFolder = options_.dataFolder;
  session_ = std::make_unique<MouseSession>(devices_, db_, *this);
  updates_ = std::make_unique<UpdateCommands>(*this, options_.http);
  session_->RegisterCommands(worker_);
  updates_->RegisterChecks(updateWorker_);
  updates_->RegisterFlash(worker_);
  updates_->SetUserDataFolder(def_.dataFolder);
  updates_->SetFirmwareTarget(&firmwareTarget_);
  // The check after a full read-back goes to the update worker: the mouse's worker goes on.
  session_->SetFirmwareCheck([this] { updateWorker_.QueueCommand(command::kCheckFirmware); });
  // Entering a card hands its type over; the worker makes it current before it reads it.
  DeviceWorker::Handler enter = worker_.GetHandler(command::kEnterOnlineMouse);
  worker_.SetHandler(command::kEnterOnlineMouse, [this, enter] {
    TakeHandover();
    if (enter) enter();
    // An entered mouse that was not written to (offline): the model is remembered now.
    (void)session_->TakeAfterNextExchange();
    RememberModel();
  });
}

DeviceMainDlg::~DeviceMainDlg() {
  Shutdown();
  db_.CloseDevice();
}

bool DeviceMainDlg::CreateMain() {
  const std::string title = Manager::GetDeviceName();
  // Logical pixels: the platform layer multiplies by the scale.
  if (!Create(nullptr, title.c_str(), 0x96000000, 0, CRect(0, 0, kMainWidth, kMainHeight))) return false;
  CenterWindow();
  dpiTip_ = std::make_unique<tavrick::ui::DPIMsgDlg>();
  if (!dpiTip_->CreateTip(GetSafeHwnd())) dpiTip_.reset();
  return true;
}

void DeviceMainDlg::ShowDpiTipOnUi(int dpi) {
  if (dpiTip_ && customFlags_.show_dpitips) dpiTip_->ShowValue(dpi);
}

void DeviceMainDlg::ShowSaveWaitOnUi() {
  if (!customFlags_.show_savetips) return;
  if (!saveWait_) saveWait_ = std::make_unique<tavrick::ui::SaveWaitDlg>();
  saveWait_->Show(GetSafeHwnd());
}

int DeviceMainDlg::SelectedTab() const {
  return def_.ui.w.tabs ? def_.ui.w.tabs->GetSelectItem() : -1;
}

void DeviceMainDlg::Post(std::function<void()> fn) {
  HWND hwnd = hwnd_.load();
  if (!hwnd) return;
  Native::PostTask(std::move(fn), hwnd);
}

// ---- start-up ------------------------------------------------------------------------

int DeviceMainDlg::OnInitDialog() {
  hwnd_ = GetSafeHwnd();
  def_.profileText = Text(61);
  MDialog::OnInitDialog();
  const Image icon = Image::FromIconFile(GetSkinFolder() + "DeviceDriver.ico", 48);
  if (icon.IsValid()) Native::SetWindowIcon(GetSafeHwnd(), icon);
  exit_.Install();
  LoadDeviceList();
  StartHotplug();
  if (options_.tray) StartTray();
  worker_.QueueCommand(command::kSelectRememberedMouse);
  // The start's software check loads the network library: it waits until the window has shown
  // its first frame (or, started hidden, until the loop is idle), so it never slows the start.
  Native::PostIdleTask([this] { updateWorker_.QueueCommand(command::kCheckSoftware); }, GetSafeHwnd());
  if (!worker_.Start()) base::Trace(base::TraceLevel::Error, "the device worker did not start");
  // No idle poll: it sleeps until a command comes.
  if (!updateWorker_.Start()) base::Trace(base::TraceLevel::Error, "the update worker did not start");
  SetMTimer(10);
  return 1;
}

void DeviceMainDlg::LoadDeviceList() {
  UiState& ui = def_.ui;
  ui.mice.clear();
  ui.modes.clear();
  ui.variants.clear();
  if (ui.w.cards) ui.w.cards->ClearList();
  devices_.ClearSupportedDevices();
  if (!options_.readDeviceConfig || !options_.readDeviceConfig(*this))
    base::Trace(base::TraceLevel::Warning, "no supported mice: config.xml could not be read");
  // The worker reads these copies; they are not changed while it runs.
  def_.miceShared = ui.mice;
  def_.variantsShared = ui.variants;
  if (ui.hasSoftware) {
    updates_->SetSoftware(ui.software.upgrade, ui.software.version);
    char line[256];
    std::snprintf(line, sizeof line, "%s: v%s", Text(17).c_str(), ui.software.version.c_str());
    if (ui.w.version) ui.w.version->SetTitle(line);
    if (PagePlace* settings = FindPlace("app_settings"); settings && settings->page) settings->page->ApplyTexts();
  }
}

void DeviceMainDlg::OnMouse(const MouseRecord& mouse) {
  def_.ui.mice.push_back(mouse);
  if (def_.ui.w.cards)
    def_.ui.w.cards->AddDevice(mouse.name, mouse.device_type, mouse.image.empty() ? "" : "device/" + mouse.image);
}

void DeviceMainDlg::OnMode(const MouseRecord& mouse, const ModeRecord& mode) { def_.ui.modes.emplace_back(mouse, mode); }

void DeviceMainDlg::OnSupportedDevice(const SupportedVariant& v) {
  def_.ui.variants.push_back(v);
  devices_.AddSupportedDevice(static_cast<int>(v.vid), static_cast<int>(v.pid), "", v.device_type, v.mode, v.dev_id);
}

void DeviceMainDlg::OnSoftware(const SoftwareInfo& software) {
  def_.ui.software = software;
  def_.ui.hasSoftware = true;
}

}  // namespace tavrick::ui
