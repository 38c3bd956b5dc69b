#pragma once
// The main window: the mouse cards, the tab strip of the entered mouse's pages, the frame
// around them. It owns the device worker, the mouse session and the update commands, and it
// is the session's UiHooks.
//
// Threads. The worker calls the hooks; every hook does its device and database work on the
// worker and posts copies of what is to be shown to the UI thread (Native::PostTask with
// this window), where they are applied in the order they were posted. The model (database,
// session model, current type, remembered type) changes only on the worker: entering a card
// hands its type over, and the worker applies it before it reads that mouse (command 4).
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "device/DeviceWorker.h"
#include "device/FirmwareUpdate.h"
#include "device/HotplugFilter.h"
#include "device/MouseSession.h"
#include "update/UiHooks.h"
#include "store/SettingsDatabase.h"
#include "platform/system/DesktopNotify.h"
#include "platform/system/HotplugMonitor.h"
#include "platform/system/StatusNotifier.h"
#include "ui/DeviceMainDef.h"
#include "ui/ExitPath.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "ui/dialogs/UpdateDialogs.h"
#include "update/UpdateCommands.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui {

struct MainWindowOptions {
  std::string dataFolder;  // the user data folder, ending in "/"; the databases go to "db/"
  // Hands config.xml's mice, variants and software details to the window (the program
  // passes its ReadDeviceConfig).
  std::function<bool(DeviceConfigReceiver&)> readDeviceConfig;
  HttpOptions http;
  // The tray icon on the session bus (tests without a bus turn it off).
  bool tray = true;
  // Each shutdown step as it is done ("worker", "hot-plug", "tray", "pop-ups", "window").
  std::function<void(const std::string&)> onShutdownStep;
};

class DeviceMainDlg : public DUI::MDialog, public UiHooks, private DeviceConfigReceiver {
 public:
  DeviceMainDlg(DeviceManager& devices, MainWindowOptions options);
  ~DeviceMainDlg() override;
  DeviceMainDlg(const DeviceMainDlg&) = delete;
  DeviceMainDlg& operator=(const DeviceMainDlg&) = delete;

  // Creates the window (title = the device name, 1300 × 788 logical pixels) and centres it.
  bool CreateMain();
  // The orderly end: the worker joined (no time cap), the hot-plug sources, the tray (its
  // item removed from the bus), the notification in flight, the pop-ups, the window. Safe
  // to call twice.
  void Shutdown();
  // Shows and raises the window (a second start, the tray).
  void ShowAndRaise();
  // A tray host shows our icon, so a hidden window can be brought back.
  bool TrayHostAvailable() const;

  // The exit code the loop ended with (0 when it ended otherwise).
  int ExitCode() const { return exit_.ExitCode(); }
  ExitPath& Exit() { return exit_; }
  DeviceWorker& Worker() { return worker_; }
  // The update dialogs while they are open (UI thread), for tests and the end-to-end checks.
  UpdateProcessDlg* SoftwareProgress() const { return softwareDlg_.get(); }
  UpdateTipDlg* FirmwareProgress() const { return firmwareDlg_.get(); }
  MouseSession& Session() { return *session_; }
  UpdateCommands& Updates() { return *updates_; }
  SettingsDatabase& Database() { return db_; }

  // What the window shows (UI thread): for tests and the end-to-end checks.
  const UiState& View() const { return def_.ui; }
  int SelectedTab() const;
  // The tray menu's labels in the current language (show, about, exit).
  std::vector<std::string> TrayLabels() const;

  // MDialog
  int OnInitDialog() override;
  void InitUI(DUI::CRect client) override;
  void UISize(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  int PreTranslateMessage(DUI::MSG* msg) override;
  int OnNcActivate(int) override { return 0; }
  int OnClose() override;

  // DeviceUiHooks (worker thread)
  void RefreshPage(UiPage page) override;
  void ShowBattery(int level, int charging) override;
  void ShowReceiverVersion(const std::string& version) override;
  void OnSendFailure(int connectionMode) override;
  void OnResetFailed() override;
  void ShowDpiTip(int dpi) override;
  void DismissPopups() override;
  void ShowDpiLevelCount(int count) override;
  void ShowDpiLevel(int index, int dpi) override;
  void ShowLink(bool online) override;
  void ShowProfile(int profile) override;
  void SelectRememberedMouse() override;
  int RefreshDeviceStates() override;

  // UpdateHooks (worker thread)
  void PostDownloadPercent(int percent) override;
  void SetLabelText(int control_id, const std::string& text) override;
  void EnableButton(int control_id, bool enabled) override;
  void PostUpdateOffer(int kind) override;
  std::string LanguageText(int number) override;
  void ShowFlashProgress(const std::string& text, const std::string& line, int percent) override;
  void CloseFlashDialog(const FlashResult& result) override;
  void ShowPackageKept(const std::string& package_path) override;
  void ShowInstallFailed() override;
  void EndProgram() override;

  // Queues a command on the worker that runs it: the update server's 23, 24 and 26 on the
  // update worker, everything else (27 too) on the device worker. Any thread.
  void Queue(int code);
  DeviceWorker& UpdateWorker() { return updateWorker_; }

 private:
  // DeviceConfigReceiver (UI thread, during start-up)
  void OnMouse(const MouseRecord& mouse) override;
  void OnMode(const MouseRecord& mouse, const ModeRecord& mode) override;
  void OnSupportedDevice(const SupportedVariant& device) override;
  void OnSoftware(const SoftwareInfo& software) override;

  // Runs fn on the UI thread after everything posted before it.
  void Post(std::function<void()> fn);

  // ---- UI thread ----
  void LoadDeviceList();
  void BuildPages(DUI::CRect client);
  void BuildPlaceholder(PagePlace& place);
  void LayoutPages(DUI::CRect client, double scale);
  void ApplyTexts();
  void ApplyModelView(const ModelView& view);
  void ApplyDevicesView(const DevicesView& view);
  void ShowDevicePages(bool show);
  void ShowHome();
  void SetStateText(int number);
  void SelectTab(int index);
  void OnTabChanged(int index);
  void EnterSelectedCard();
  void ShowAppSettings(bool show);
  void CloseRequested();
  // Message 1692: the offer's question, then its progress dialog (DeviceMainDlgUpdates.cpp);
  // 1694: the software download's percent.
  void OnUpdateOffer(int kind);
  void OnDownloadPercent(int percent);
  void OfferSoftware();
  void OfferFirmware();
  // After the pages read their texts again (a language change): the update state lines
  // (275, 246) formed again from the checks' outcome in the new language.
  void ReapplyUpdateLines();
  // The frame's 46 and the settings pages' 250 and 277: ask, then reset the mouse (command 20).
  void RestoreDefaults();
  void OpenAddress(const std::string& address);
  void OpenMouseSettings();
  void ShowNotice(int titleText, const std::string& message);
  // The profile selector (45) and the profile dialog's report (1705): DeviceMainProfile.cpp.
  void OpenProfileDialog();
  void OnProfileChosen(DUI::WPARAM kind, int profile);
  void ExportProfile(int profile);
  void ImportProfile(int profile);
  std::string NoAccessExplanation();
  Page* FindPage(const char* name);
  PagePlace* FindPlace(const char* name);
  void RefreshPageOnUi(UiPage page);
  int CurrentCardType();
  // Every dismissal of the pop-ups, whatever brought it: the windows by their rules, then
  // each page's own (a macro recording stops and is stored).
  void DismissPopupsOnUi();

  // ---- worker thread ----
  // Makes a model current: its database, the session's model, the device manager's type,
  // the remembered type; then posts what the UI shows of it.
  void ApplyModel(int type);
  // The model's description, read from its file the first time it is asked for.
  const DeviceDescription& Description(const MouseRecord& mouse);
  // Writes the model ApplyModel made current into the settings file, once, and checkpoints
  // the database connections the switch kept aside.
  void RememberModel();
  void TakeHandover();
  const MouseRecord* FindMouse(int type) const;
  void NotifyLowBattery(int level);

  // ---- hot-plug and tray (their own threads; they post) ----
  void StartHotplug();
  void StartTray();

  DeviceManager& devices_;
  MainWindowOptions options_;
  DeviceMainDef def_;
  SettingsDatabase db_;
  DeviceWorker worker_;
  // 23, 24 and 26: the update server only, never waiting for the mouse nor delaying it.
  DeviceWorker updateWorker_;
  std::unique_ptr<MouseSession> session_;
  // The DPI tip (made at start-up, kept, destroyed in Shutdown) and the wait dialog; shown
  // only when the current model's description asks for them.
  std::unique_ptr<tavrick::ui::DPIMsgDlg> dpiTip_;
  std::unique_ptr<tavrick::ui::SaveWaitDlg> saveWait_;
  CustomFlags customFlags_;
  void ShowDpiTipOnUi(int dpi);
  void ShowSaveWaitOnUi();
  std::unique_ptr<UpdateCommands> updates_;
  // The update dialogs while they run modally, and whether an offer of each kind is being
  // asked or worked on (another of that kind arriving meanwhile is dropped). UI thread.
  std::unique_ptr<UpdateProcessDlg> softwareDlg_;
  std::unique_ptr<UpdateTipDlg> firmwareDlg_;
  bool softwareOfferOpen_ = false;
  bool firmwareOfferOpen_ = false;
  DeviceManagerFirmwareTarget firmwareTarget_;
  ExitPath exit_;
  std::atomic<DUI::HWND> hwnd_{nullptr};
  // What the hot-plug handlers share; it outlives a delivery that raced the shutdown.
  struct HotplugSink {
    std::mutex mu;
    bool alive = true;
    std::unique_ptr<HotplugFilter> filter;
    std::atomic<DUI::HWND> hwnd{nullptr};
  };
  std::shared_ptr<HotplugSink> hotplug_;
  HotplugMonitor monitor_;
  std::unique_ptr<StatusNotifier> tray_;
  LowBatteryWarning lowBattery_;  // worker thread
  std::thread notifyThread_;      // the low-battery notification in flight
  bool shutDown_ = false;
  bool trayHost_ = false;  // a tray icon is shown by a host
};

}  // namespace tavrick::ui
