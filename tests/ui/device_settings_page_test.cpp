// The device settings tab in the real main window with the emulated Vela receiver: the
// receiver's release read back from the mouse in the firmware panel, the checks' messages
// and the firmware check queued only for a model with a firmware address.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "device/DeviceWorker.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/DeviceSettingsPage.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/core/MControlFont.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui {
namespace {

using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;
using P = DeviceSettingsPage;

constexpr int kSettingsTab = 5;

struct BoxSeen {
  std::string title, message;
  int count = 0;
};
// Reads the message box once it is open (it runs its own loop) and closes it.
void ReadAndCloseBox(BoxSeen* seen, int turns = 5000) {
  DUI::Native::PostTask([seen, turns] {
    const DUI::HWND box = DUI::Native::FindWindow("MWindow", CUIMessageBox::kWindowTitle);
    if (!box) {
      if (turns > 0) ReadAndCloseBox(seen, turns - 1);
      return;
    }
    auto* dialog = dynamic_cast<DUI::MDialog*>(
        reinterpret_cast<DUI::MWindow*>(DUI::Native::GetWindowLongPtr(box, DUI::GWLP_USERDATA)));
    if (dialog) {
      if (auto* t = dynamic_cast<DUI::MControlFont*>(dialog->GetControl(CUIMessageBox::kTitleId))) seen->title = t->GetTitle();
      if (auto* m = dynamic_cast<DUI::MControlFont*>(dialog->GetControl(CUIMessageBox::kMessageId))) seen->message = m->GetTitle();
    }
    ++seen->count;
    DUI::Native::PostMessage(box, DUI::WM_CLOSE, 2, 0);
  });
}

class DeviceSettingsPageTest : public MainWindowRig {
 protected:
  void StartWithReceiver(uint16_t release) {
    emu::UnitSpec spec = emu::VelaReceiver();
    spec.receiver_version = release;
    emu_->Plug(spec);
    MainWindowOptions options;
    options.tray = false;
    StartWindow(std::move(options));
    // Count the firmware checks the update worker runs, and run them as before.
    const DeviceWorker::Handler check = window_->UpdateWorker().GetHandler(command::kCheckFirmware);
    window_->UpdateWorker().SetHandler(command::kCheckFirmware, [this, check] {
      ++checks_;
      if (check) check();
    });
    ASSERT_TRUE(PumpUntil([&] { return View().pagesShown && !View().receiverVersion.empty(); }));
    Settle();
    // The read-back's own check has been taken: what is counted from here is the page's.
    ASSERT_TRUE(PumpUntil([&] { return window_->UpdateWorker().QueuedCount() == 0; }));
    checksAtStart_ = checks_;
    const DUI::TabItemInfo* item = View().w.tabs->GetItemInfo(kSettingsTab);
    ASSERT_NE(item, nullptr);
    ClickAt(CPoint((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2));
    ASSERT_EQ(window_->SelectedTab(), kSettingsTab);
  }
  DeviceSettingsPage* Page() {
    for (const PagePlace& place : View().pages)
      if (place.slot && std::string(place.slot->name) == "device_settings")
        return dynamic_cast<DeviceSettingsPage*>(place.page.get());
    return nullptr;
  }
  std::string Title(int id) {
    auto* c = dynamic_cast<DUI::MControlFont*>(window_->GetControl(static_cast<unsigned>(id)));
    return c ? c->GetTitle() : "<no control>";
  }
  bool Shown(int id) {
    DUI::MControl* c = Page()->Control(id);
    return c && c->IsVisible() && c->IsParentVisible();
  }
  void ClickAt(CPoint window) {
    Headless::AdvanceClock(600);
    Headless::MouseMove(Screen(window));
    Headless::Click(Headless::Button::Left, Screen(window));
    Headless::Pump();
  }
  void Click(int id) {
    const CRect r = Page()->Control(id)->GetWindowPosRect();
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  std::atomic<int> checks_{0};
  int checksAtStart_ = 0;
};

TEST_F(DeviceSettingsPageTest, ShowsTheReceiversReleaseAndAnswersItsChecks) {
  StartWithReceiver(0x0105);
  ASSERT_NE(Page(), nullptr);
  for (int id : {P::kBackground, P::kTitle, P::kFirmwarePanel, P::kInfoPanel, P::kRestorePanel, P::kFirmwareCheck,
                 P::kInfoCheck, P::kRestore})
    EXPECT_TRUE(Shown(id)) << id;
  EXPECT_EQ(Title(P::kTitle), "Settings");
  EXPECT_EQ(Title(P::kFirmwareTitle), "Firmware: 1.05");
  EXPECT_EQ(Title(P::kFirmwareState), "You have the latest version.");
  EXPECT_EQ(Title(P::kInfoTitle), "Information");
  EXPECT_EQ(Title(P::kRestoreTitle), "Restore defaults");
  EXPECT_EQ(Title(P::kFirmwareCheck), "Check");
  test::WriteScreenshot(window_->GetSafeHwnd(), "device_settings_en.png");

  // The Vela's description names a firmware address: the check is queued, no message.
  BoxSeen none;
  Click(P::kFirmwareCheck);
  ASSERT_TRUE(PumpUntil([&] { return checks_ == checksAtStart_ + 1; }));
  Settle();
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(DUI::Native::FindWindow("MWindow", CUIMessageBox::kWindowTitle), nullptr);

  // The information check answers with its message.
  BoxSeen info;
  ReadAndCloseBox(&info);
  Click(P::kInfoCheck);
  EXPECT_EQ(info.count, 1);
  EXPECT_EQ(info.title, "Information");
  EXPECT_EQ(info.message, "You have the latest version.");

  // A model whose description has no firmware address: a message, nothing queued.
  Page()->ApplyDescription(MainWindowDescription{});
  BoxSeen firmware;
  ReadAndCloseBox(&firmware);
  Click(P::kFirmwareCheck);
  Settle();
  EXPECT_EQ(firmware.count, 1);
  EXPECT_EQ(firmware.title, "Firmware");
  EXPECT_EQ(firmware.message, "You have the latest version.");
  EXPECT_EQ(checks_, checksAtStart_ + 1);

  // The tab's texts follow a language change, the release line composed again.
  SetCurrentLanguageId(2052);
  DUI::Native::PostMessage(window_->GetSafeHwnd(), 2022, 0, 0);
  Headless::Pump();
  EXPECT_EQ(Title(P::kTitle), "设置");
  EXPECT_EQ(Title(P::kFirmwareTitle), "固件: 1.05");
  EXPECT_EQ(Title(P::kFirmwareCheck), "检查");
  test::WriteScreenshot(window_->GetSafeHwnd(), "device_settings_zh.png");
  SetCurrentLanguageId(1033);
}

}  // namespace
}  // namespace tavrick::ui
