// The main window over the real worker, the emulated mice and SQLite files in temporary XDG
// folders, driven by injected input on the headless backend.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "platform/system/SettingsFile.h"
#include "base/ProgramIdentity.h"
#include "tests/support/bus/NotificationService.h"
#include "tests/support/bus/PrivateBus.h"
#include "tests/support/bus/TrayHost.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/DeviceMainDlg.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MPanel.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;

constexpr int kVela = 1;
constexpr int kKestrel = 2;

class MainWindow : public MainWindowRig {
 protected:
  int Plug(const emu::UnitSpec& spec) { return emu_->Plug(spec); }

  void Start(bool tray = false) {
    MainWindowOptions options;
    options.tray = tray;
    options.onShutdownStep = [this](const std::string& step) { shutdownSteps_.push_back(step); };
    StartWindow(std::move(options));
  }
  // Start, then wait until the first state refresh has reached the window.
  void StartAndSettle() {
    Start();
    ASSERT_TRUE(PumpUntil([&] { return !View().records.empty() || window_->Worker().Presence(); }));
    Settle();
  }

  void ClickAt(CPoint window) {
    Headless::Click(Headless::Button::Left, Screen(window));
    Headless::Pump();
  }
  void ClickControl(DUI::MControl* control) {
    ASSERT_NE(control, nullptr);
    const CRect r = control->GetWindowPosRect();
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  void ClickTab(int index) {
    const DUI::TabItemInfo* item = View().w.tabs->GetItemInfo(index);
    ASSERT_NE(item, nullptr);
    ClickAt(CPoint((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2));
  }
  bool Visible(DUI::MControl* c) const { return c && c->IsVisible() && c->IsParentVisible(); }

  std::vector<std::string> shutdownSteps_;
};

TEST_F(MainWindow, StartShowsTheConnectedMouseOnItsButtonPage) {
  Plug(emu::VelaWired());
  Plug(emu::KestrelWired());
  StartAndSettle();
  // Nothing remembered: the first card's model, online by wire.
  EXPECT_EQ(View().stateText, 51);
  EXPECT_EQ(window_->SelectedTab(), 1);
  EXPECT_EQ(View().currentType, kVela);
  EXPECT_TRUE(View().pagesShown);
  EXPECT_TRUE(Visible(View().w.tabs));
  EXPECT_TRUE(Visible(View().w.mousePicture));
  EXPECT_EQ(View().w.cards->GetOnlineDevCount(), 2);
  EXPECT_TRUE(folder_.Exists("data/tavrick/db/vela_data1.db"));
  // The model chosen is remembered for the next start.
  EXPECT_EQ(ReadSetting("DeviceType").text, "1");
  EXPECT_TRUE(window_->Worker().Presence());
}

TEST_F(MainWindow, EnteringTheKestrelHidesTheLightTabAndOpensItsDatabase) {
  Plug(emu::VelaWired());
  const int kestrel = Plug(emu::KestrelWired());
  StartAndSettle();
  ClickTab(kHomeTab);
  ASSERT_TRUE(Visible(View().w.cards));
  EXPECT_FALSE(Visible(View().w.tabs));
  const std::vector<CRect> cards = View().w.cards->GetCardRects();
  ASSERT_EQ(cards.size(), 2u);
  const size_t before = emu_->WrittenReports(kestrel).size();
  ClickAt(CPoint((cards[1].left + cards[1].right) / 2, (cards[1].top + cards[1].bottom) / 2));  // select
  ClickAt(CPoint((cards[1].left + cards[1].right) / 2, (cards[1].top + cards[1].bottom) / 2));  // enter
  ASSERT_TRUE(PumpUntil([&] { return View().currentType == kKestrel; }));
  Settle();
  EXPECT_EQ(window_->SelectedTab(), 1);
  EXPECT_EQ(View().stateText, 51);
  EXPECT_FALSE(View().hasLighting);
  EXPECT_EQ(View().w.tabs->GetItemVisible(kLightTab), 0);
  EXPECT_TRUE(folder_.Exists("data/tavrick/db/kestrel_data1.db"));
  EXPECT_EQ(ReadSetting("DeviceType").text, "2");
  // An entered mouse is read back, whatever model it is.
  EXPECT_GT(emu_->WrittenReports(kestrel).size(), before);
}

TEST_F(MainWindow, EachTabShowsItsOwnContainer) {
  Plug(emu::VelaWired());
  StartAndSettle();
  for (int index = 1; index < static_cast<int>(std::size(kTabItems)); ++index) {
    ClickTab(index);
    EXPECT_EQ(window_->SelectedTab(), index);
    for (const TabItem& item : kTabItems) {
      const bool wanted = item.container == kTabItems[index].container;
      EXPECT_EQ(Visible(View().w.containers.at(item.container)), wanted)
          << "tab " << index << ", container " << item.container;
    }
  }
}

TEST_F(MainWindow, SettingsButtonAndReturn) {
  Plug(emu::VelaWired());
  StartAndSettle();
  ClickTab(2);
  ClickControl(View().w.settings);
  EXPECT_TRUE(View().appSettingsShown);
  EXPECT_TRUE(Visible(View().w.containers.at(frame::kAppSettings)));
  EXPECT_FALSE(Visible(View().w.tabs));
  EXPECT_FALSE(Visible(View().w.containers.at(52)));
  EXPECT_FALSE(Visible(View().w.settings));
  ClickControl(window_->GetControl(frame::kReturn));
  EXPECT_FALSE(View().appSettingsShown);
  EXPECT_FALSE(Visible(View().w.containers.at(frame::kAppSettings)));
  EXPECT_TRUE(Visible(View().w.tabs));
  EXPECT_TRUE(Visible(View().w.containers.at(52)));
  EXPECT_EQ(window_->SelectedTab(), 2);
}

TEST_F(MainWindow, IdsNobodyHandlesQueueNothing) {
  Plug(emu::VelaWired());
  StartAndSettle();
  struct Case {
    unsigned id;
    long handled;
  };
  // Unknown ids, and ids accepted without work.
  const Case cases[] = {{29, 0}, {42, 1}, {94, 1}, {97, 1}, {218, 1}, {224, 1}, {62, 0}, {260, 0}, {500, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(window_->OnMessage(c.id, DUI::NOTIFY_CLICK, 0, 0), c.handled) << c.id;
    EXPECT_EQ(window_->Worker().QueuedCount(), 0u) << c.id;
  }
  // The software check is the frame's own (settings page, 276), and the update worker's: the
  // mouse's worker gets nothing to wait behind.
  window_->Worker().Stop();
  window_->UpdateWorker().Stop();
  window_->OnMessage(276, DUI::NOTIFY_CLICK, 0, 0);
  EXPECT_EQ(window_->UpdateWorker().QueuedCount(), 1u);
  EXPECT_EQ(window_->Worker().QueuedCount(), 0u);
}

TEST_F(MainWindow, LinkDownShowsNotConnectedAndGoesHome) {
  const int receiver = Plug(emu::VelaReceiver());
  StartAndSettle();
  ASSERT_EQ(View().stateText, 52);
  ASSERT_EQ(window_->SelectedTab(), 1);
  emu_->SendLinkState(receiver, 0, 55, 1);
  ASSERT_TRUE(PumpUntil([&] { return View().stateText == 50; }));
  EXPECT_EQ(window_->SelectedTab(), 0);
  EXPECT_FALSE(View().pagesShown);
  EXPECT_FALSE(Visible(View().w.tabs));
  // No mouse is online any more: the no-device picture and text instead of the cards.
  EXPECT_TRUE(Visible(View().w.noDeviceText));
  EXPECT_FALSE(Visible(View().w.cards));
}

TEST_F(MainWindow, NoMouseShowsNotConnected) {
  Start();
  Settle();
  EXPECT_EQ(View().stateText, 50);
  EXPECT_EQ(window_->SelectedTab(), 0);
  EXPECT_TRUE(Visible(View().w.noDevicePicture));
  EXPECT_FALSE(window_->Worker().Presence());
}

TEST_F(MainWindow, UnplugAndPlugChangeTheCardsAndTheMouseIsReadAgain) {
  const int vela = Plug(emu::VelaWired());
  const int kestrel = Plug(emu::KestrelWired());
  StartAndSettle();
  ClickTab(kHomeTab);
  ASSERT_EQ(View().w.cards->GetOnlineDevCount(), 2);
  // A wired mouse that goes is taken off the cards (not only a receiver's).
  emu_->Unplug(kestrel);
  ASSERT_TRUE(PumpUntil([&] { return View().w.cards->GetOnlineDevCount() == 1; }));
  Settle();
  EXPECT_EQ(View().w.cards->GetSelectDevice(), kVela);
  // It comes back: its card returns, and the current mouse is read again.
  const size_t before = emu_->WrittenReports(vela).size();
  Plug(emu::KestrelWired());
  ASSERT_TRUE(PumpUntil([&] { return View().w.cards->GetOnlineDevCount() == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return emu_->WrittenReports(vela).size() > before; }));
  Settle();
  EXPECT_EQ(View().stateText, 51);
}

TEST_F(MainWindow, LowBatteryWarnsOncePerDischarge) {
  test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  test::NotificationService service;
  ASSERT_TRUE(service.Ok());
  const int receiver = Plug(emu::VelaReceiver());
  StartAndSettle();
  auto calls = [&] { return service.Calls().size(); };
  struct Reading {
    int level, charging;
    size_t notifications;  // after the reading
  };
  // 9 % discharging warns; 8 % again does not; charged to 25 % re-arms; 9 % warns again.
  const Reading readings[] = {{9, 0, 1}, {8, 0, 1}, {25, 1, 1}, {9, 0, 2}};
  for (const Reading& r : readings) {
    emu_->SendLinkState(receiver, 1, static_cast<uint8_t>(r.level), static_cast<uint8_t>(r.charging));
    ASSERT_TRUE(PumpUntil([&] { return View().w.battery->GetLevel() == r.level; })) << r.level;
    // A warning is sent before the reading is shown; give it the time to arrive.
    PumpUntil([&] { return calls() >= r.notifications; });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls(), r.notifications) << r.level << "% charging " << r.charging;
  }
  window_->Shutdown();
  const auto sent = service.Calls();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].app_name, base::kDefaultDeviceName);
  EXPECT_EQ(sent[0].summary, "Tavrick Vela: battery low (9%)");
}

// Reads the message box that is open (it runs its own loop) and dismisses it.
struct BoxSeen {
  std::string title, message;
};
void DismissMessageBoxWhenShown(BoxSeen* seen) {
  DUI::Native::PostTask([seen] {
    const DUI::HWND box = DUI::Native::FindWindow("MWindow", CUIMessageBox::kWindowTitle);
    if (!box) {
      DismissMessageBoxWhenShown(seen);  // not open yet: look again after what is queued
      return;
    }
    auto* dialog = dynamic_cast<DUI::MDialog*>(
        reinterpret_cast<DUI::MWindow*>(DUI::Native::GetWindowLongPtr(box, DUI::GWLP_USERDATA)));
    if (dialog) {
      if (auto* t = dynamic_cast<DUI::MControlFont*>(dialog->GetControl(CUIMessageBox::kTitleId))) seen->title = t->GetTitle();
      if (auto* m = dynamic_cast<DUI::MControlFont*>(dialog->GetControl(CUIMessageBox::kMessageId))) seen->message = m->GetTitle();
    }
    DUI::Native::PostMessage(box, DUI::WM_CLOSE, 2, 0);
  });
}

TEST_F(MainWindow, AMouseWeMayNotOpenGetsACardThatSaysHowToGetAccess) {
  const int vela = Plug(emu::VelaWired());
  emu_->SetOpenError(emu_->SettingsPath(vela), EACCES);
  StartAndSettle();
  // Shown, not hidden: its card, dimmed with the lock, while nothing is connected.
  EXPECT_EQ(View().w.cards->GetDeviceNoAccess(kVela), 1);
  EXPECT_EQ(View().w.cards->GetOnlineDevCount(), 1);
  EXPECT_TRUE(Visible(View().w.cards));
  EXPECT_EQ(View().stateText, 50);
  EXPECT_EQ(window_->SelectedTab(), 0);
  // Entering it names the fix.
  BoxSeen seen;
  DismissMessageBoxWhenShown(&seen);
  const CRect card = View().w.cards->GetCardRects().at(0);
  ClickAt(CPoint((card.left + card.right) / 2, (card.top + card.bottom) / 2));
  EXPECT_EQ(seen.title, GetLanguageText(710));
  EXPECT_NE(seen.message.find("70-tavrick.rules"), std::string::npos) << seen.message;
  EXPECT_NE(seen.message.find("udevadm trigger --subsystem-match=hidraw"), std::string::npos) << seen.message;
  EXPECT_FALSE(View().pagesShown);
  // Access granted and plugged in again: an ordinary card.
  emu_->SetOpenError(emu_->SettingsPath(vela), 0);
  emu_->Unplug(vela);
  Plug(emu::VelaWired());
  ASSERT_TRUE(PumpUntil([&] { return View().stateText == 51; }));
  EXPECT_EQ(View().w.cards->GetDeviceNoAccess(kVela), 0);
}

// Calls on our tray item as a tray host would make them.
class TrayClient {
 public:
  explicit TrayClient(std::string service) : service_(std::move(service)) { sd_bus_open_user(&bus_); }
  ~TrayClient() { sd_bus_flush_close_unref(bus_); }
  std::string Title() {
    char* value = nullptr;
    std::string out = "(error)";
    if (sd_bus_get_property_string(bus_, service_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                   "Title", nullptr, &value) >= 0) {
      out = value;
      free(value);
    }
    return out;
  }
  bool Activate() {
    return sd_bus_call_method(bus_, service_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                              "Activate", nullptr, nullptr, "ii", 0, 0) >= 0;
  }
  bool Click(int item) {
    return sd_bus_call_method(bus_, service_.c_str(), "/MenuBar", "com.canonical.dbusmenu", "Event", nullptr,
                              nullptr, "isvu", item, "clicked", "s", "", 0u) >= 0;
  }

 private:
  std::string service_;
  sd_bus* bus_ = nullptr;
};

TEST_F(MainWindow, TrayShowsTheWindowAndItsExitEndsTheProgram) {
  test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  test::TrayHost host;
  ASSERT_TRUE(host.Ok());
  Plug(emu::VelaWired());
  Start(true);
  Settle();
  ASSERT_TRUE(PumpUntil([&] { return host.Registered().size() == 1 && window_->TrayHostAvailable(); }));
  TrayClient client(host.Registered()[0]);
  EXPECT_EQ(client.Title(), base::kDefaultDeviceName);
  // With a tray host, exit mode 1 hides the window on close, and Activate brings it back.
  ASSERT_TRUE(WriteSetting("exit_mode", "1", true));
  Headless::RequestClose(window_->GetSafeHwnd());
  Headless::Pump();
  EXPECT_FALSE(DUI::Native::IsWindowVisible(window_->GetSafeHwnd()));
  EXPECT_FALSE(window_->Exit().ExitPending());
  ASSERT_TRUE(client.Activate());
  ASSERT_TRUE(PumpUntil([&] { return DUI::Native::IsWindowVisible(window_->GetSafeHwnd()); }));
  // The menu's Exit (item 3) ends the loop with 0.
  ASSERT_TRUE(client.Click(3));
  ASSERT_TRUE(PumpUntil([&] { return window_->Exit().ExitPending(); }));
  EXPECT_EQ(window_->ExitCode(), 0);
  window_->Shutdown();
  EXPECT_EQ(shutdownSteps_,
            (std::vector<std::string>{"worker", "update worker", "hot-plug", "tray", "notification", "pop-ups", "window"}));
  // The item left the bus with the tray.
  EXPECT_EQ(client.Title(), "(error)");
}

TEST_F(MainWindow, CloseByExitMode) {
  Plug(emu::VelaWired());
  struct Case {
    const char* exitMode;  // nullptr: not set
    bool exits;
    bool minimised;  // no tray host: minimised instead of hidden
  };
  const Case cases[] = {{nullptr, true, false}, {"0", true, false}, {"1", false, true}};
  for (const Case& c : cases) {
    if (c.exitMode) {
      ASSERT_TRUE(WriteSetting("exit_mode", c.exitMode, true));
    }
    Start();
    Settle();
    Headless::RequestClose(window_->GetSafeHwnd());
    Headless::Pump();
    EXPECT_EQ(window_->Exit().ExitPending(), c.exits) << (c.exitMode ? c.exitMode : "unset");
    EXPECT_EQ(DUI::Native::IsIconic(window_->GetSafeHwnd()), c.minimised) << (c.exitMode ? c.exitMode : "unset");
    EXPECT_TRUE(DUI::Native::IsWindow(window_->GetSafeHwnd()));  // a close never destroys by itself
    window_->Shutdown();
    window_.reset();
    DUI::MSG msg;
    while (DUI::Native::PeekMessage(&msg, nullptr, 0, 0, DUI::PM_REMOVE)) {}
  }
}

// Runs fn inside the next dialog loop, once a window of that title exists (a bounded wait).
void WhenOpen(const std::string& title, std::function<void(DUI::HWND)> fn, int turns = 2000) {
  DUI::Native::PostTask([title, fn, turns] {
    if (DUI::HWND h = DUI::Native::FindWindow("MWindow", title)) return fn(h);
    if (turns > 0) WhenOpen(title, fn, turns - 1);
  });
}

TEST_F(MainWindow, ProfileSelectorOpensTheDialogAndTheChoiceBecomesCurrent) {
  Plug(emu::VelaWired());
  StartAndSettle();
  ASSERT_EQ(window_->Database().GetActiveProfile(), 1);
  CRect selector = View().w.profile->GetWindowPosRect();
  CRect seen;
  WhenOpen("ProfileDlg", [&](DUI::HWND dlg) {
    DUI::Native::GetWindowRect(dlg, &seen);
    // Row 3 of the list (rows of 34 from y 14).
    CPoint pt(75, 14 + 34 * 2 + 17);
    DUI::Native::ClientToScreen(dlg, &pt);
    Headless::MouseMove(pt);
    Headless::Click(Headless::Button::Left, pt);
  });
  ClickControl(View().w.profile);
  Settle();
  const CPoint origin = Screen(CPoint(0, 0));
  // The selector is narrower than the 210 its Import and Export buttons need.
  ASSERT_LT(selector.Width(), 210);
  EXPECT_EQ(seen, CRect(origin.x + selector.right - 210, origin.y + selector.top - 210, origin.x + selector.right,
                        origin.y + selector.top - 5))
      << "210 wide, right-aligned with the selector, from 210 to 5 above it";
  EXPECT_EQ(window_->Database().GetActiveProfile(), 3);
  EXPECT_EQ(window_->Session().CurrentProfile(), 3);
  EXPECT_NE(View().w.profile->GetTitle().find('3'), std::string::npos) << View().w.profile->GetTitle();
}

}  // namespace
}  // namespace tavrick::ui
