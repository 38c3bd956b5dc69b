// The main window's routing: control notifications, window messages, the programs and notices they start.
#include "ui/DeviceMainDlg.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <thread>

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "platform/system/Folders.h"
#include "platform/system/SettingsFile.h"
#include "ui/DeviceMainDlgPrivate.h"
#include "ui/Page.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ProfileDlg.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/Manager.h"

extern char** environ;

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

namespace {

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

}  // namespace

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
      // The way back from the settings page is the frame's, whoever built the page.
      if (id == frame::kReturn && place) {
        if (code == NOTIFY_CLICK) {
          ShowAppSettings(false);
          if (def_.ui.w.tabs) OnTabChanged(def_.ui.w.tabs->GetSelectItem());
        }
        return 1;
      }
      if (place && place->page) return place->page->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam) ? 1 : 0;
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
    case kSoftwareCheckButton: Queue(command::kCheckSoftware); break;
    case frame::kProfile: OpenProfileDialog(); break;
    case frame::kRestoreDefaults:
    case kDeviceRestoreDefaults:
    case kAppRestoreDefaults: RestoreDefaults(); break;
    default: break;
  }
  return 1;
}

int DeviceMainDlg::PreTranslateMessage(MSG* msg) {
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN ||
              msg->message == WM_SYSKEYUP || msg->message == WM_CHAR))
    for (PagePlace& place : def_.ui.pages)
      if (place.page && place.page->TakeKeyMessage(*msg)) return 1;
  return MDialog::PreTranslateMessage(msg);
}

LRESULT DeviceMainDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_INPUT)
    for (PagePlace& place : def_.ui.pages)
      if (place.page && place.page->OnWindowMessage(msg, wParam, lParam)) return 0;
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
      // The interface font is the same for every language; fontconfig supplies the script.
      if (def_.ui.w.title) def_.ui.w.title->SetFont(Manager::GetFontName().c_str(), 18, 0);
      if (def_.ui.w.state) def_.ui.w.state->SetFont(Manager::GetFontName().c_str(), 14, 0);
      ApplyTexts();
      if (tray_) tray_->SetMenuLabels(TrayLabels());
      return 0;
    case kProfileDialogMessage:
      OnProfileChosen(wParam, static_cast<int>(lParam));
      return 0;
    case kUpdateOffer:
      OnUpdateOffer(static_cast<int>(wParam));
      return 0;
    case kDownloadPercent:
      OnDownloadPercent(static_cast<int>(lParam));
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

void DeviceMainDlg::RestoreDefaults() {
  if (!def_.ui.pagesShown) {
    ShowMessageBox(GetSafeHwnd(), Text(57), Text(576), kMessageBoxOneButton);
    return;
  }
  // Only the first button confirms: the second, Esc, the window manager's close and the
  // pop-up dismissal all leave the mouse and the store alone.
  if (ShowMessageBox(GetSafeHwnd(), Text(571), Text(570), kMessageBoxTwoButtons) != 1) return;
  // The worker forgets which models it has read, so the read-back after the reset reads
  // this one again; a mouse gone meanwhile makes the reset fail and say so.
  worker_.QueueCommand(command::kResetMouse);
  ShowSaveWaitOnUi();
}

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

}  // namespace tavrick::ui
