#include "ui/DeviceMainDlg.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/ProgramIdentity.h"
#include "base/Trace.h"
#include "device/DeviceDescription.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Native.h"
#include "platform/system/Folders.h"
#include "platform/system/Language.h"
#include "platform/system/SettingsFile.h"
#include "store/Profiles.h"
#include "platform/gui/Surface.h"
#include "ui/MainLayout.h"
#include "ui/Popups.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

extern char** environ;

namespace tavrick::ui {

using namespace DUI;

namespace {

// Private window messages.
constexpr UINT kTrayCommand = WM_COMMAND;
constexpr WPARAM kCommandExit = 100;
constexpr WPARAM kCommandShow = 101;
constexpr WPARAM kCommandAbout = 102;
constexpr UINT kEndProgram = 1691;
constexpr LPARAM kEndProgramCode = 610;
constexpr UINT kUpdateOffer = 1692;
constexpr UINT kDownloadPercent = 1694;
constexpr UINT kLanguageChanged = 2022;

constexpr Color kTextColor(0xFFC8D0D5);
constexpr Color kDimTextColor(0xFF9AA6AE);
constexpr Color kAccent(0xFF49FFE6);

std::string Text(int number) { return GetLanguageText(number); }

const char* PageNameOf(UiPage page) {
  switch (page) {
    case UiPage::Keys: return "keys";
    case UiPage::Macros: return "macro";
    case UiPage::DpiPerformance: return "dpi";
    case UiPage::Lighting: return "light";
    case UiPage::FirmwareLine: return "device_settings";
  }
  return "";
}

bool IsWebAddress(const std::string& address) {
  return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}

// Starts a program by name (searched in PATH), never through a shell; the child is reaped
// on a thread of its own so that it never lingers as a zombie.
bool Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// Where the udev rule that gives the user the mice lies: beside an installed program
// (<prefix>/lib/tavrick → <prefix>/lib/udev/rules.d), or where udev reads rules; else the
// rule that the build made, with the way to install it.
std::string UdevRuleText() {
  const std::string name = "70-tavrick.rules";
  const std::string program = GetProgramFolder();
  for (const std::string& path :
       {program + "../udev/rules.d/" + name, "/usr/lib/udev/rules.d/" + name, "/etc/udev/rules.d/" + name})
    if (::access(path.c_str(), R_OK) == 0) return path;
  return program + "udev/" + name + " (install it with make deb or cmake --install)";
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= paths.size()) {
    const size_t end = paths.find(':', start);
    const std::string dir = paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

template <class T>
T* As(MControl* c) {
  return dynamic_cast<T*>(c);
}

}  // namespace

DeviceMainDlg::DeviceMainDlg(DeviceManager& devices, MainWindowOptions options)
    : devices_(devices), options_(std::move(options)), firmwareTarget_(devices), exit_(worker_) {
  def_.dataFolder = options_.dataFolder;
  session_ = std::make_unique<MouseSession>(devices_, db_, *this);
  updates_ = std::make_unique<UpdateCommands>(*this, options_.http);
  session_->RegisterCommands(worker_);
  updates_->Register(worker_);
  updates_->SetUserDataFolder(def_.dataFolder);
  updates_->SetFirmwareTarget(&firmwareTarget_);
  session_->SetFirmwareCheck([this] { updates_->CheckFirmware(); });
  // Entering a card hands its type over; the worker makes it current before it reads it.
  DeviceWorker::Handler enter = worker_.GetHandler(command::kEnterOnlineMouse);
  worker_.SetHandler(command::kEnterOnlineMouse, [this, enter] {
    TakeHandover();
    if (enter) enter();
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

void DeviceMainDlg::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  auto step = [this](const char* name) {
    base::Trace(base::TraceLevel::Info, "shutdown: %s", name);
    if (options_.onShutdownStep) options_.onShutdownStep(name);
  };
  // The worker first and without a time cap: it may be writing the database or flashing.
  worker_.Stop();
  step("worker");
  if (hotplug_) {
    devices_.Backend().SetChangeHandler({});
    std::lock_guard lock(hotplug_->mu);
    hotplug_->alive = false;
  }
  monitor_.Stop();
  step("hot-plug");
  if (tray_) tray_->Stop();  // removes the item from the bus
  tray_.reset();
  step("tray");
  if (notifyThread_.joinable()) notifyThread_.join();
  step("notification");
  if (GetSafeHwnd() && Native::IsWindow(GetSafeHwnd())) {
    tavrick::ui::DismissPopups([this] {
      for (PagePlace& place : def_.ui.pages)
        if (place.page) place.page->Dismiss();
    });
    step("pop-ups");
    for (MWindow* kept : {static_cast<MWindow*>(dpiTip_.get()), static_cast<MWindow*>(saveWait_.get())})
      if (kept && kept->GetSafeHwnd() && Native::IsWindow(kept->GetSafeHwnd())) Native::DestroyWindow(kept->GetSafeHwnd());
    m_pm.KillMTimer();
    Native::DestroyWindow(GetSafeHwnd());
    step("window");
  }
  hwnd_ = nullptr;
}

bool DeviceMainDlg::TrayHostAvailable() const { return trayHost_ || (tray_ && tray_->HostAvailable()); }

void DeviceMainDlg::ShowAndRaise() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  Native::ShowWindow(hwnd, SW_SHOWNORMAL);
  Native::BringWindowToTop(hwnd);
  Native::SetForegroundWindow(hwnd);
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
  worker_.QueueCommand(command::kCheckSoftware);
  if (!worker_.Start()) base::Trace(base::TraceLevel::Error, "the device worker did not start");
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

// ---- widgets ---------------------------------------------------------------------------

void DeviceMainDlg::InitUI(CRect client) {
  FrameWidgets& w = def_.ui.w;
  const ImgResInfo* logoImage = m_pm.AddImgResInfo("logo.png", 1);
  MainLayoutInput input;
  input.client = client;
  if (logoImage) input.logo = CSize(logoImage->width, logoImage->height);
  const MainLayout m = ComputeMainLayout(input);
  def_.ui.scale = m.scale;

  auto picture = [&](unsigned id, CRect r, const char* image, int mode, int visible = 1) {
    auto* p = As<MPicture>(CreateControl("MPicture", id, r, "", visible));
    if (p) {
      p->SetImage(image, 1);
      p->SetShowMode(mode, 16);
    }
    return p;
  };
  auto text = [&](unsigned id, CRect r, const std::string& title, int size, unsigned align, int visible = 1) {
    auto* t = As<MText>(CreateControl("MText", id, r, title.c_str(), visible));
    if (t) {
      t->SetFont(Manager::GetFontName().c_str(), size, 0);
      t->SetTextColor(kTextColor);
      t->SetAlignment(align);
    }
    return t;
  };
  auto imageButton = [&](unsigned id, CRect r, const char* image, int tip, int visible = 1) {
    auto* b = As<CImageButton>(CreateControl("CImageButton", id, r, "", visible));
    if (b) {
      b->SetImage(image, 4);
      b->SetTooltip(Text(tip));
    }
    return b;
  };

  w.background = picture(frame::kBackground, m.background, "main_bkg.png", SHOW_MODE_STRETCH);
  w.mousePicture = picture(frame::kMousePicture, m.mousePicture, "", SHOW_MODE_ORIGIN, 0);
  w.captionStrip = picture(frame::kCaptionStrip, m.captionStrip, "img_area_caption.png", SHOW_MODE_STRETCH);
  w.bottomStrip = picture(frame::kBottomStrip, m.bottomStrip, "img_area_caption.png", SHOW_MODE_STRETCH);
  w.tabBackground = picture(frame::kTabBackground, m.tabBackground, "img_tab_bkg.png", SHOW_MODE_STRETCH, 0);
  w.logo = picture(frame::kLogo, m.logo, "logo.png", SHOW_MODE_ORIGIN);
  w.title = text(frame::kTitle, m.title, Text(1), 18, DT_CENTER);
  w.version = text(frame::kVersion, m.version, "", 13, DT_LEFT);
  if (w.version) w.version->SetTextColor(kDimTextColor);
  w.link = As<CTextButton>(CreateControl("CTextButton", frame::kLink, m.link, Text(2).c_str()));
  if (w.link) {
    w.link->SetFont(Manager::GetFontName().c_str(), 13, 0);
    w.link->SetTextButtonColor(kDimTextColor, kAccent, kAccent, kDimTextColor);
  }
  w.close = imageButton(frame::kClose, m.close, "sysbtn_close.png", 5);
  w.minimise = imageButton(frame::kMinimise, m.minimise, "sysbtn_min.png", 6);
  w.settings = imageButton(frame::kSettings, m.settings, "sysbtn_setting.png", 11);
  w.maximise = imageButton(frame::kMaximise, m.maximise, "sysbtn_maximize.png", 7);
  w.battery = As<BatteryCtrl>(CreateControl("BatteryCtrl", frame::kBattery, m.battery, "", 0));
  if (w.battery) {
    w.battery->SetImage("icon/icon_battery_bkg.png", 1);
    w.battery->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
    w.battery->SetBatteryInfo(-1, 0);
  }
  w.state = As<CDeviceState>(CreateControl("CDeviceState", frame::kState, m.state, Text(50).c_str()));
  if (w.state) {
    w.state->SetImage("img_area.png", 1);
    w.state->SetFont(Manager::GetFontName().c_str(), 14, 0);
    w.state->SetTextColor(kTextColor);
  }
  w.profile = As<CIconButton>(CreateControl("CIconButton", frame::kProfile, m.profile, Text(61).c_str(), 0));
  if (w.profile) {
    w.profile->SetImage("img_button.png", 4);
    w.profile->SetIconImage("icon/icon_arrow_up.png", 4);
    w.profile->SetFont(Manager::GetFontName().c_str(), 14, 0);
    w.profile->SetTextButtonColor(kTextColor, kAccent, kAccent, kDimTextColor);
  }
  w.restoreDefaults = As<MButton>(CreateControl("MButton", frame::kRestoreDefaults, m.restoreDefaults, Text(558).c_str(), 0));
  if (w.restoreDefaults) {
    w.restoreDefaults->SetImage("img_button.png", 4);
    w.restoreDefaults->SetTextColor(kTextColor);
  }

  // The page containers, then the tab strip bound to them.
  for (unsigned id = frame::kHome; id <= frame::kAppSettings; ++id) {
    const CRect r = id == frame::kHome ? m.home : id == frame::kAppSettings ? m.appSettings : m.pages;
    auto* c = As<MTabLayout>(CreateControl("MTabLayout", id, r, "", 0));
    if (c) w.containers[id] = c;
  }
  w.tabs = As<MTabCtrl>(CreateControl("MTabCtrl", frame::kTabs, m.tabStrip, "", 0));
  if (w.tabs) {
    w.tabs->SetTabType(TAB_TYPE_VERTICAL);
    w.tabs->SetImage("img_tabitem_bkg.png", 3);
    w.tabs->SetFont(Manager::GetFontName().c_str(), 15, 0);
    w.tabs->SetTextColor(kTextColor);
    w.tabs->SetItemHeight(60, 60, 0);
    for (const TabItem& item : kTabItems)
      w.tabs->InsertItem(item.item, Text(item.text), item.icon, w.containers[item.container], 3, 190);
  }

  // The home page: the cards, their arrows, the no-device picture and text.
  MTabLayout* home = w.containers[frame::kHome];
  if (home) {
    w.cards = As<CDeviceList>(home->CreateControl("CDeviceList", frame::kCards, m.cards));
    if (w.cards) {
      w.cards->SetBatteryBkg("icon/icon_battery_bkg.png");
      w.cards->SetBatteryIcon("icon/icon_batteryvalue.png", "icon/icon_charge.png");
      w.cards->SetDevModeImage("device_mode.png");
      w.cards->SetVersionDesc(Text(15));
      w.cards->SetLockImage("icon/icon_lock.png");
      w.cards->SetNoAccessText(Text(710));
    }
    w.noDevicePicture = As<MPicture>(home->CreateControl("MPicture", frame::kNoDevicePicture, m.noDevicePicture, "", 0));
    if (w.noDevicePicture) {
      w.noDevicePicture->SetImage("img_area3.png", 1);
      w.noDevicePicture->SetShowMode(SHOW_MODE_FRAME, 16);
    }
    w.noDeviceText = As<MText>(home->CreateControl("MText", frame::kNoDeviceText, m.noDeviceText, Text(56).c_str(), 0));
    if (w.noDeviceText) {
      w.noDeviceText->SetFont(Manager::GetFontName().c_str(), 16, 0);
      w.noDeviceText->SetTextColor(kTextColor);
      w.noDeviceText->SetAlignment(DT_CENTER);
    }
    w.previousCard = As<CImageButton>(home->CreateControl("CImageButton", frame::kPreviousCard, m.previousCard));
    w.nextCard = As<CImageButton>(home->CreateControl("CImageButton", frame::kNextCard, m.nextCard));
    if (w.previousCard) {
      w.previousCard->SetImage("img_btn_pre.png", 4);
      w.previousCard->SetTooltip(Text(85));
    }
    if (w.nextCard) {
      w.nextCard->SetImage("img_btn_next.png", 4);
      w.nextCard->SetTooltip(Text(86));
    }
  }
  BuildPages(client);

  // The caption strip drags the window.
  EnableWndDrag(1);
  SetCaptionRect(m.captionStrip);
  ShowHome();
}

void DeviceMainDlg::BuildPages(CRect client) {
  def_.ui.pages.clear();
  for (const PageSlot& slot : PageSlots()) {
    PagePlace place;
    place.slot = &slot;
    place.page = CreateRegisteredPage(slot.name);
    if (place.page) {
      PageContext context;
      context.dialog = this;
      for (int id : slot.containers) context.containers.push_back(def_.ui.w.containers[static_cast<unsigned>(id)]);
      context.session = session_.get();
      context.queue_command = [this](int code) { worker_.QueueCommand(code); };
      context.queue_command_unless_waiting = [this](int code) { worker_.QueueCommandUnlessWaiting(code); };
      context.show_dpi_tip = [this](int dpi) { ShowDpiTipOnUi(dpi); };
      context.show_save_wait = [this] { ShowSaveWaitOnUi(); };
      context.text = [](int number) { return Text(number); };
      context.database = &db_;
      place.page->Build(context);
    } else {
      BuildPlaceholder(place);
    }
    def_.ui.pages.push_back(std::move(place));
  }
  LayoutPages(client, def_.ui.scale);
}

void DeviceMainDlg::BuildPlaceholder(PagePlace& place) {
  MTabLayout* container = def_.ui.w.containers[static_cast<unsigned>(place.slot->containers.front())];
  if (!container) return;
  Placeholder& p = place.placeholder;
  p.text = place.slot->tab_text;
  const CRect r = container->GetRect();
  p.frame = As<MPicture>(container->CreateControl("MPicture", 0, r));
  if (p.frame) {
    p.frame->SetImage("img_area_content.png", 1);
    p.frame->SetShowMode(SHOW_MODE_FRAME, 16);
  }
  p.caption = As<MText>(container->CreateControl("MText", 0, r, Text(p.text).c_str()));
  if (p.caption) {
    p.caption->SetFont(Manager::GetFontName().c_str(), 18, 0);
    p.caption->SetTextColor(kTextColor);
    p.caption->SetAlignment(DT_LEFT, DT_TOP);
  }
  // The settings page is reached by the settings button and left by its return button.
  if (std::string(place.slot->name) == "app_settings") {
    p.back = As<CImageButton>(container->CreateControl("CImageButton", frame::kReturn, r));
    if (p.back) p.back->SetImage("img_return.png", 4);
  }
}

void DeviceMainDlg::LayoutPages(CRect client, double scale) {
  const MainLayout m = ComputeMainLayout({client, {}, def_.ui.mousePictureSize});
  for (PagePlace& place : def_.ui.pages) {
    MTabLayout* container = def_.ui.w.containers[static_cast<unsigned>(place.slot->containers.front())];
    if (!container) continue;
    const CRect r = container->GetRect();
    if (place.page) {
      place.page->Layout(r, scale);
      continue;
    }
    Placeholder& p = place.placeholder;
    // Device pages leave the mouse picture on their right uncovered.
    CRect frameRect = r;
    if (place.slot->tab_item != 0 && def_.ui.mousePictureSize.cx > 0)
      frameRect.right = std::max(r.left + 300, m.mousePicture.left - 20);
    if (p.frame) p.frame->SetRect(frameRect);
    if (p.caption) p.caption->SetRect(CRect(frameRect.left + 24, frameRect.top + 18, frameRect.right - 24, frameRect.top + 48));
    if (p.back) p.back->SetRect(CRect(r.left + 20, r.top + 12, r.left + 52, r.top + 44));
    if (p.back && p.caption)
      p.caption->SetRect(CRect(r.left + 64, r.top + 14, r.right - 24, r.top + 44));
  }
}

void DeviceMainDlg::UISize(CRect client) {
  FrameWidgets& w = def_.ui.w;
  const ImgResInfo* logoImage = m_pm.AddImgResInfo("logo.png", 1);
  MainLayoutInput input{client, logoImage ? CSize(logoImage->width, logoImage->height) : CSize(),
                        def_.ui.mousePictureSize};
  const MainLayout m = ComputeMainLayout(input);
  def_.ui.scale = m.scale;
  auto place = [](MControl* c, CRect r) {
    if (c) c->SetRect(r);
  };
  place(w.background, m.background);
  place(w.mousePicture, m.mousePicture);
  place(w.captionStrip, m.captionStrip);
  place(w.bottomStrip, m.bottomStrip);
  place(w.logo, m.logo);
  place(w.title, m.title);
  place(w.version, m.version);
  place(w.link, m.link);
  place(w.close, m.close);
  place(w.minimise, m.minimise);
  place(w.settings, m.settings);
  place(w.maximise, m.maximise);
  place(w.battery, m.battery);
  place(w.state, m.state);
  place(w.profile, m.profile);
  place(w.restoreDefaults, m.restoreDefaults);
  place(w.tabBackground, m.tabBackground);
  place(w.tabs, m.tabStrip);
  for (auto& [id, c] : w.containers)
    place(c, id == frame::kHome ? m.home : id == frame::kAppSettings ? m.appSettings : m.pages);
  place(w.cards, m.cards);
  place(w.previousCard, m.previousCard);
  place(w.nextCard, m.nextCard);
  place(w.noDevicePicture, m.noDevicePicture);
  place(w.noDeviceText, m.noDeviceText);
  SetCaptionRect(m.captionStrip);
  LayoutPages(client, m.scale);
}

void DeviceMainDlg::ApplyTexts() {
  FrameWidgets& w = def_.ui.w;
  def_.profileText = Text(61);
  if (w.title) w.title->SetTitle(Text(1));
  if (w.link) w.link->SetTitle(Text(2));
  if (w.close) w.close->SetTooltip(Text(5));
  if (w.minimise) w.minimise->SetTooltip(Text(6));
  if (w.settings) w.settings->SetTooltip(Text(11));
  if (w.maximise) w.maximise->SetTooltip(Text(7));
  if (w.previousCard) w.previousCard->SetTooltip(Text(85));
  if (w.nextCard) w.nextCard->SetTooltip(Text(86));
  if (w.noDeviceText) w.noDeviceText->SetTitle(Text(56));
  if (w.restoreDefaults) w.restoreDefaults->SetTitle(Text(558));
  if (w.cards) {
    w.cards->SetVersionDesc(Text(15));
    w.cards->SetNoAccessText(Text(710));
  }
  if (w.state) w.state->SetTitle(Text(def_.ui.stateText));
  if (w.profile) w.profile->SetTitle(Text(61) + " " + std::to_string(def_.ui.profile));
  if (w.version && def_.ui.hasSoftware) {
    char line[256];
    std::snprintf(line, sizeof line, "%s: v%s", Text(17).c_str(), def_.ui.software.version.c_str());
    w.version->SetTitle(line);
  }
  if (w.tabs)
    for (int i = 0; i < static_cast<int>(std::size(kTabItems)); ++i) w.tabs->SetItemText(i, Text(kTabItems[i].text));
  for (PagePlace& place : def_.ui.pages) {
    if (place.page) place.page->ApplyTexts();
    else if (place.placeholder.caption) place.placeholder.caption->SetTitle(Text(place.placeholder.text));
  }
}

// ---- views (UI thread) -------------------------------------------------------------------

void DeviceMainDlg::SetStateText(int number) {
  def_.ui.stateText = number;
  if (def_.ui.w.state) def_.ui.w.state->SetTitle(Text(number));
}

void DeviceMainDlg::SelectTab(int index) {
  MTabCtrl* tabs = def_.ui.w.tabs;
  if (!tabs) return;
  // A selection notifies (code 2), which runs OnTabChanged; selecting the selected item
  // again must still bring its view back.
  if (tabs->GetSelectItem() == index) OnTabChanged(index);
  else tabs->SetSelectItem(index);
}

void DeviceMainDlg::OnTabChanged(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTabItems))) return;
  FrameWidgets& w = def_.ui.w;
  if (def_.ui.appSettingsShown) ShowAppSettings(false);
  const unsigned item = kTabItems[index].item;
  def_.ui.tabItem = static_cast<int>(item);
  const bool home = item == 1;
  // Home shows the cards alone; a device page shows the strip and the mouse's furniture.
  const int device = !home && def_.ui.pagesShown ? 1 : 0;
  for (MControl* c : std::initializer_list<MControl*>{w.tabBackground, w.tabs, w.state, w.profile, w.restoreDefaults, w.battery})
    if (c) c->SetVisible(device);
  if (w.mousePicture) w.mousePicture->SetVisible(device && def_.ui.mousePictureSize.cx > 0);
  if (MTabLayout* c = w.containers[kTabItems[index].container]) c->SetVisible(1);
  if (home) {
    const bool any = w.cards && w.cards->GetOnlineDevCount() > 0;
    if (w.cards) w.cards->SetVisible(any);
    if (w.previousCard) w.previousCard->SetVisible(any);
    if (w.nextCard) w.nextCard->SetVisible(any);
    if (w.noDevicePicture) w.noDevicePicture->SetVisible(!any);
    if (w.noDeviceText) w.noDeviceText->SetVisible(!any);
  }
}

void DeviceMainDlg::ShowHome() {
  FrameWidgets& w = def_.ui.w;
  if (w.tabs && w.tabs->GetSelectItem() != kHomeTab) w.tabs->SetSelectItem(kHomeTab);
  OnTabChanged(kHomeTab);
  if (MTabLayout* home = w.containers[frame::kHome]) home->SetVisible(1);
}

void DeviceMainDlg::ShowDevicePages(bool show) {
  def_.ui.pagesShown = show;
  if (!show) {
    ShowHome();
    return;
  }
  SelectTab(kKeysTab);
}

void DeviceMainDlg::ShowAppSettings(bool show) {
  FrameWidgets& w = def_.ui.w;
  def_.ui.appSettingsShown = show;
  MTabLayout* settings = w.containers[frame::kAppSettings];
  if (show) {
    for (MControl* c : std::initializer_list<MControl*>{w.tabBackground, w.tabs, w.mousePicture, w.battery, w.settings, w.maximise})
      if (c) c->SetVisible(0);
    for (auto& [id, c] : w.containers)
      if (c && id != frame::kAppSettings) c->SetVisible(0);
    if (settings) settings->SetVisible(1);
    return;
  }
  if (settings) settings->SetVisible(0);
  if (w.settings) w.settings->SetVisible(1);
  if (w.maximise) w.maximise->SetVisible(1);
}

void DeviceMainDlg::ApplyModelView(const ModelView& view) {
  UiState& ui = def_.ui;
  ui.currentType = view.type;
  ui.hasLighting = view.hasLighting;
  FrameWidgets& w = ui.w;
  ui.mousePictureSize = CSize();
  if (w.mousePicture) {
    if (!view.picture.empty() && w.mousePicture->SetImage(view.picture.c_str(), 1)) {
      if (const ImgResInfo* info = m_pm.AddImgResInfo(view.picture, 1)) ui.mousePictureSize = CSize(info->width, info->height);
    } else {
      w.mousePicture->SetImage("", 1);
    }
  }
  if (w.tabs) {
    w.tabs->SetItemVisible(kLightTab, view.hasLighting ? 1 : 0);
    // A hidden light tab moves the selection; the view follows.
  }
  if (view.description.custom) customFlags_ = *view.description.custom;
  for (PagePlace& place : ui.pages)
    if (place.page) place.page->ApplyDescription(view.description);
  UISize(GetClientRectCached());
  if (w.tabs) OnTabChanged(w.tabs->GetSelectItem());
}

void DeviceMainDlg::ApplyDevicesView(const DevicesView& view) {
  UiState& ui = def_.ui;
  FrameWidgets& w = ui.w;
  ui.records = view.records;
  ui.currentType = view.currentType;
  if (w.cards) {
    w.cards->SetAllDeviceState(0);
    for (const MouseRecord& m : ui.mice) w.cards->SetDeviceNoAccess(m.device_type, 0);
    bool any = false;
    for (const DeviceRecordInfo& r : view.records) {
      if (r.device_type > 0 && r.no_access) w.cards->SetDeviceNoAccess(r.device_type, 1);
      if (r.device_type <= 0 || r.no_access) continue;
      w.cards->SetDeviceState(r.device_type, r.connection_mode == kModeWireless ? 1 : 0, r.state > 0 ? 1 : 0);
      w.cards->SetDeviceVersion(r.device_type, r.firmware_version);
      any = true;
    }
    if (any) w.cards->SetSelectDevice(view.currentType);
  }
  if (view.records.empty() || view.connectionMode == -1) {
    SetStateText(50);
    ShowDevicePages(false);
  } else {
    SetStateText(view.connectionMode == kModeWireless ? 52 : 51);
    ShowDevicePages(true);
  }
  tavrick::ui::DismissPopups([this] {
    for (PagePlace& place : def_.ui.pages)
      if (place.page) place.page->Dismiss();
  });
}

int DeviceMainDlg::CurrentCardType() { return def_.ui.w.cards ? def_.ui.w.cards->GetSelectDevice() : 0; }

void DeviceMainDlg::EnterSelectedCard() {
  const int type = CurrentCardType();
  const DeviceRecordInfo* found = nullptr;
  for (const DeviceRecordInfo& r : def_.ui.records)
    if (r.device_type == type && type > 0 && !r.path.empty() && r.state > 0 && !r.no_access) {
      found = &r;
      break;
    }
  if (!found) {
    for (const DeviceRecordInfo& r : def_.ui.records)
      if (r.device_type == type && type > 0 && r.no_access) {
        // Present but not ours to open: say how to get access.
        ShowNotice(710, NoAccessExplanation());
        return;
      }
    ShowNotice(57, Text(56));
    return;
  }
  {
    std::lock_guard lock(def_.worker.handoverLock);
    def_.worker.handover = type;
  }
  // Whatever its model, an online mouse is read back when entered.
  SetStateText(found->connection_mode == kModeWireless ? 52 : 51);
  worker_.QueueCommand(command::kEnterOnlineMouse);
  ShowDevicePages(true);
}

Page* DeviceMainDlg::FindPage(const char* name) {
  PagePlace* place = FindPlace(name);
  return place ? place->page.get() : nullptr;
}

PagePlace* DeviceMainDlg::FindPlace(const char* name) {
  for (PagePlace& place : def_.ui.pages)
    if (std::string(place.slot->name) == name) return &place;
  return nullptr;
}

void DeviceMainDlg::RefreshPageOnUi(UiPage page) {
  if (page == UiPage::Lighting && !def_.ui.hasLighting) return;
  if (Page* p = FindPage(PageNameOf(page))) p->Refresh();
}

// ---- routing (UI thread) -----------------------------------------------------------------

long DeviceMainDlg::OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) {
  const Route route = RouteControl(static_cast<int>(id));
  switch (route.kind) {
    case Route::Kind::Accepted:
      return 1;
    case Route::Kind::NotHandled:
      return 0;
    case Route::Kind::Page: {
      PagePlace* place = FindPlace(route.page);
      if (place && place->page) return place->page->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam) ? 1 : 0;
      if (id == frame::kReturn && place) {
        if (code == NOTIFY_CLICK) {
          ShowAppSettings(false);
          if (def_.ui.w.tabs) OnTabChanged(def_.ui.w.tabs->GetSelectItem());
        }
        return 1;
      }
      return 0;
    }
    case Route::Kind::Frame:
      break;
  }
  if (id == frame::kTabs) {
    if (code == NOTIFY_CLICK) OnTabChanged(static_cast<int>(wParam));
    return 1;
  }
  if (code != NOTIFY_CLICK) return 1;
  const SoftwareInfo& software = def_.ui.software;
  switch (id) {
    case frame::kLink:
    case 289: OpenAddress(software.website); break;
    case 290: OpenAddress(software.feedback); break;
    case 291: OpenAddress(software.qa); break;
    case frame::kClose: CloseRequested(); break;
    case frame::kMinimise: OnMinimize(); break;
    case frame::kSettings: ShowAppSettings(true); break;
    case frame::kMaximise:
      OnMaximize();
      if (def_.ui.w.maximise)
        def_.ui.w.maximise->SetImage(IsZoomed() ? "sysbtn_restore.png" : "sysbtn_maximize.png", 4);
      break;
    case frame::kCards: EnterSelectedCard(); break;
    case frame::kPreviousCard:
      if (def_.ui.w.cards) def_.ui.w.cards->SetSelectIndex(-1);
      break;
    case frame::kNextCard:
      if (def_.ui.w.cards) def_.ui.w.cards->SetSelectIndex(1);
      break;
    case 149: OpenMouseSettings(); break;
    case 276: worker_.QueueCommand(command::kCheckSoftware); break;
    case frame::kProfile: OpenProfileDialog(); break;
    default: break;  // 46 belongs to the settings page
  }
  return 1;
}

LRESULT DeviceMainDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // A close from the window manager is the close button; it never destroys by itself.
      CloseRequested();
      return 0;
    case kTrayCommand:
      if (wParam == kCommandExit) {
        exit_.RequestExit(0);
        return 0;
      }
      if (wParam == kCommandShow) {
        ShowAndRaise();
        return 0;
      }
      if (wParam == kCommandAbout) {
        std::optional<unsigned> release;
        for (const DeviceRecordInfo& r : def_.ui.records)
          if (r.device_type == def_.ui.currentType && r.device_type > 0 && r.open && r.firmware_version > 0)
            release = static_cast<unsigned>(r.firmware_version);
        ShowAboutDialog(GetSafeHwnd(), release);
        return 0;
      }
      break;
    case kEndProgram:
      if (lParam == kEndProgramCode) exit_.RequestExit(0);
      return 0;
    case kLanguageChanged:
      ApplyTexts();
      if (tray_) tray_->SetMenuLabels(TrayLabels());
      return 0;
    case kProfileDialogMessage:
      OnProfileChosen(wParam, static_cast<int>(lParam));
      return 0;
    case kUpdateOffer:
    case kDownloadPercent:
      // The offer and progress dialogs are the dialogs' to show.
      base::Trace(base::TraceLevel::Info, "update message %u (%lu, %ld)", msg, static_cast<unsigned long>(wParam),
                  static_cast<long>(lParam));
      return 0;
    case WM_INPUT:
      for (PagePlace& place : def_.ui.pages)
        if (place.page) place.page->OnRawKeyboard(lParam);
      break;
    default:
      break;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

int DeviceMainDlg::OnClose() { return 0; }

void DeviceMainDlg::CloseRequested() {
  const SettingsValue mode = ReadSetting("exit_mode");
  if (mode.found && mode.text == "1") {
    // Hidden only where a tray icon can bring it back; otherwise minimised.
    ShowWindow(trayHost_ ? SW_HIDE : SW_SHOWMINIMIZED);
    return;
  }
  exit_.RequestExit(0);
}

void DeviceMainDlg::OpenAddress(const std::string& address) {
  // Only web addresses reach the opener: a configured "file:" or option-like text never does.
  if (!IsWebAddress(address)) {
    base::Trace(base::TraceLevel::Warning, "not opening \"%s\": not an http or https address", address.c_str());
    return;
  }
  if (!Spawn({"xdg-open", address})) base::Trace(base::TraceLevel::Error, "xdg-open could not be started");
}

void DeviceMainDlg::OpenMouseSettings() {
  static const std::vector<std::vector<std::string>> kPanels = {
      {"gnome-control-center", "mouse"}, {"kcmshell5", "kcm_mouse"}, {"xfce4-mouse-settings"}};
  for (const auto& panel : kPanels)
    if (OnPath(panel[0])) {
      Spawn(panel);
      return;
    }
  base::Trace(base::TraceLevel::Warning, "no desktop mouse settings found");
}

std::string DeviceMainDlg::NoAccessExplanation() {
  std::string text = Text(711);
  if (text.empty())
    text = "The mouse cannot be opened without the udev rule at %s. Install and load it (sudo udevadm control "
           "--reload && sudo udevadm trigger --subsystem-match=hidraw), then unplug the mouse and plug it in again.";
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, UdevRuleText());
  return text;
}

void DeviceMainDlg::ShowNotice(int titleText, const std::string& message) {
  base::Trace(base::TraceLevel::Info, "notice: %s", message.c_str());
  ShowMessageBox(GetSafeHwnd(), message, Text(titleText), kMessageBoxOneButton);
}


// ---- hot-plug, tray, notifications --------------------------------------------------------

void DeviceMainDlg::StartHotplug() {
  // A receiver's settings node is known by its interface number (hid_interface, 2) as well;
  // a wired mouse's by its report descriptor alone: the "0" its mode carries is not the
  // number its settings interface has (the emulated and the shipped mice use 1).
  std::vector<HotplugVariant> variants;
  for (const auto& [mouse, mode] : def_.ui.modes)
    variants.push_back({static_cast<uint16_t>(mode.vid), static_cast<uint16_t>(mode.pid),
                        mode.value == kModeWireless ? InterfaceNumberOf(mode.hid_interface) : -1});
  hotplug_ = std::make_shared<HotplugSink>();
  hotplug_->filter = std::make_unique<HotplugFilter>(devices_.Backend(), std::move(variants));
  hotplug_->filter->Seed(devices_.Backend().Enumerate());
  hotplug_->hwnd = GetSafeHwnd();
  // Both sources filter on their own threads and post only the command: 2 when a supported
  // settings interface arrives, 3 when one goes.
  DeviceChangeHandler handler = [sink = hotplug_, this](const DeviceChange& change) {
    std::lock_guard lock(sink->mu);
    if (!sink->alive) return;
    const int code = sink->filter->CommandFor(change);
    if (code != 0) Native::PostTask([this, code] { worker_.QueueCommand(code); }, sink->hwnd.load());
  };
  devices_.Backend().SetChangeHandler(handler);
  if (!monitor_.Start(handler)) base::Trace(base::TraceLevel::Info, "no udev monitor: real mice are not watched for hot-plug");
}

std::vector<std::string> DeviceMainDlg::TrayLabels() const { return {Text(13), Text(708), Text(12)}; }

void DeviceMainDlg::StartTray() {
  TrayOptions options;
  options.id = "tavrick";
  options.title = Manager::GetDeviceName();
  const std::string icon = GetSkinFolder() + "DeviceDriver.ico";
  for (int size : {16, 32, 48}) {
    const Image image = Image::FromIconFile(icon, size);
    if (!image.IsValid()) continue;
    const Surface& pixels = image.Pixels();
    options.icons.push_back(PixmapFromPremultiplied(pixels.Bits(), pixels.Width(), pixels.Height(), pixels.Stride()));
  }
  const std::vector<std::string> labels = TrayLabels();
  options.menu = {{1, labels[0], static_cast<int>(kCommandShow)},
                  {2, labels[1], static_cast<int>(kCommandAbout)},
                  {3, labels[2], static_cast<int>(kCommandExit)}};
  const HWND hwnd = GetSafeHwnd();
  TrayCallbacks callbacks;
  callbacks.on_activate = [hwnd] { Native::PostMessage(hwnd, kTrayCommand, kCommandShow, 0); };
  callbacks.on_command = [hwnd](int command) { Native::PostMessage(hwnd, kTrayCommand, static_cast<WPARAM>(command), 0); };
  callbacks.on_host = [this, hwnd](bool available) {
    Native::PostTask([this, available] {
      trayHost_ = available;
      // Without a host nothing could bring a hidden window back.
      if (!available && !Native::IsWindowVisible(GetSafeHwnd())) ShowAndRaise();
    }, hwnd);
  };
  tray_ = std::make_unique<StatusNotifier>();
  if (!tray_->Start(std::move(options), std::move(callbacks))) {
    base::Trace(base::TraceLevel::Info, "no session bus: no tray icon");
    tray_.reset();
  }
}

void DeviceMainDlg::NotifyLowBattery(int level) {
  // Worker thread. The call may wait up to a second for the notification service, so it
  // runs on a thread of its own; one at a time.
  if (notifyThread_.joinable()) notifyThread_.join();
  const std::string name = Manager::GetDeviceName();
  std::string text = Text(712);
  if (text.empty()) text = "%s: battery low (%d%%)";
  std::string mouse;
  if (const MouseRecord* m = FindMouse(def_.worker.currentType)) mouse = m->name;
  // The text is a format of the language file: only its own %s and %d are filled in.
  std::string body;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      const char c = text[++i];
      if (c == 's') body += mouse.empty() ? name : mouse;
      else if (c == 'd') body += std::to_string(level);
      else if (c == '%') body += '%';
      else body += std::string("%") + c;
      continue;
    }
    body += text[i];
  }
  const std::string icon = GetSkinFolder() + "DeviceDriver.ico";
  notifyThread_ = std::thread([name, icon, body] {
    if (SendDesktopNotification(name, icon, body, "") == 0)
      base::Trace(base::TraceLevel::Info, "no notification service answered: %s", body.c_str());
  });
}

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
}

void DeviceMainDlg::ApplyModel(int type) {
  const MouseRecord* mouse = FindMouse(type);
  if (!mouse) {
    base::Trace(base::TraceLevel::Warning, "no mouse of device type %d in config.xml", type);
    return;
  }
  // Per-model values start from their defaults: a description that lacks an element never
  // inherits the previous model's (its firmware address above all).
  DeviceDescription description;
  if (!mouse->device_attr.empty())
    LoadDeviceDescription(DescriptionPath(GetProgramFolder(), mouse->device_attr), description);
  const MainWindowDescription& main = description.main_window;
  const bool hasLighting = main.has_lighting.value_or(true);

  if (def_.worker.description != mouse->device_attr || !db_.IsOpenForDevice()) {
    if (db_.IsOpenForDevice() && !db_.CloseDevice())
      base::Trace(base::TraceLevel::Error, "the database of %s could not be closed", def_.worker.description.c_str());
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
  if (!SaveDeviceType(type)) base::Trace(base::TraceLevel::Warning, "the chosen mouse could not be remembered");
  def_.worker.currentType = type;
  int firmware = 0;
  for (const DeviceRecordInfo& r : devices_.Records())
    if (r.device_type == type && r.open) firmware = r.firmware_version;
  char version[16];
  std::snprintf(version, sizeof version, "%X", static_cast<unsigned>(firmware));
  updates_->SetMouseFirmware(main.firmware_url.value_or(""), version);

  ModelView view;
  view.type = type;
  view.name = mouse->name;
  view.picture = main.mouse_image && !main.mouse_image->empty() ? "device/" + *main.mouse_image : "";
  view.hasLighting = hasLighting;
  view.description = main;
  Post([this, view] { ApplyModelView(view); });
}

void DeviceMainDlg::SelectRememberedMouse() {
  int type = LoadDeviceType();
  // Nothing remembered, or a model no longer offered: the first card's.
  if (!FindMouse(type)) type = def_.miceShared.empty() ? 0 : def_.miceShared.front().device_type;
  devices_.ClearSupportedDevices();
  for (const SupportedVariant& v : def_.variantsShared)
    devices_.AddSupportedDevice(static_cast<int>(v.vid), static_cast<int>(v.pid), "", v.device_type, v.mode, v.dev_id);
  if (type > 0) ApplyModel(type);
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
  Post([this, version] {
    def_.ui.receiverVersion = version;
    RefreshPageOnUi(UiPage::FirmwareLine);
  });
}

void DeviceMainDlg::OnSendFailure(int connectionMode) {
  if (connectionMode != kModeWireless) return;
  // The card of the current model: never type 101, which no card has.
  const int type = def_.worker.currentType;
  const int modeNow = devices_.GetConnectionMode();
  Post([this, type, modeNow] {
    tavrick::ui::DismissPopups();
    CDeviceList* cards = def_.ui.w.cards;
    if (cards) cards->SetDeviceState(type, 1, 1);
    if (def_.ui.pagesShown) return;
    const bool wireless = modeNow == kModeWireless;
    SetStateText(wireless ? 52 : 51);
    if (cards) cards->SetDeviceState(type, wireless ? 1 : 0, 1);
    ShowDevicePages(true);
  });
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
  Post([this] {
    tavrick::ui::DismissPopups([this] {
      for (PagePlace& place : def_.ui.pages)
        if (place.page) place.page->Dismiss();
    });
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
    if (cards) cards->SetDeviceState(type, 1, 0);
    ShowDevicePages(false);
  });
}

void DeviceMainDlg::ShowProfile(int profile) {
  Post([this, profile] {
    def_.ui.profile = profile;
    if (def_.ui.w.profile) def_.ui.w.profile->SetTitle(Text(61) + " " + std::to_string(profile));
  });
}

// ---- update hooks (worker thread) --------------------------------------------------------

void DeviceMainDlg::PostDownloadPercent(int percent) {
  if (HWND hwnd = hwnd_.load()) Native::PostMessage(hwnd, kDownloadPercent, 0, percent);
}

void DeviceMainDlg::SetLabelText(int control_id, const std::string& text) {
  Post([this, control_id, text] {
    if (auto* c = As<MControlFont>(GetControl(static_cast<unsigned>(control_id)))) c->SetTitle(text);
  });
}

void DeviceMainDlg::EnableButton(int control_id, bool enabled) {
  Post([this, control_id, enabled] {
    if (MControl* c = GetControl(static_cast<unsigned>(control_id))) c->SetEnabled(enabled ? 1 : 0);
  });
}

void DeviceMainDlg::PostUpdateOffer(int kind) {
  if (HWND hwnd = hwnd_.load()) Native::PostMessage(hwnd, kUpdateOffer, static_cast<WPARAM>(kind), 1);
}

std::string DeviceMainDlg::LanguageText(int number) { return Text(number); }

void DeviceMainDlg::ShowFlashProgress(const std::string& text, const std::string& line, int percent) {
  // The firmware progress dialog is the dialogs' to show; the line is traced meanwhile.
  base::Trace(base::TraceLevel::Info, "%s %s (%d%%)", text.c_str(), line.c_str(), percent);
}

void DeviceMainDlg::CloseFlashDialog() {}

void DeviceMainDlg::ShowPackageKept(const std::string& package_path) {
  Post([this, package_path] { ShowNotice(1, "The update package came over plain HTTP and was kept, not started: " + package_path); });
}

void DeviceMainDlg::ShowFirmwareKept(const std::string& package_path) {
  Post([this, package_path] { ShowNotice(1, "The firmware came over plain HTTP and was kept, not flashed: " + package_path); });
}

void DeviceMainDlg::EndProgram() {
  Post([this] { exit_.RequestExit(0); });
}

}  // namespace tavrick::ui
