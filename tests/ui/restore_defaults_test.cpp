// Restoring the mouse's defaults from the main window: the question, every way it ends, and
// a reset the mouse does not take, over the emulated mouse and the model's real SQLite file.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/ui/BoxAnswers.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/Popups.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/controls/MButton.h"
#include "widgets/core/MControlFont.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
using DUI::CPoint;
using DUI::CRect;
using DUI::HWND;
namespace Headless = DUI::Headless;
namespace Native = DUI::Native;

using boxes::AnswerBox;
using boxes::BoxSeen;

void ClickBoxButton(HWND box, unsigned id) { boxes::ClickControlOf(box, id); }

// Each test plugs one emulated wired Vela, waits for the main window to show its pages, and then
// judges every outcome against dumps of the SQLite file at path_. The file starts from a dpi value
// of 5000, which a reset visibly replaces.
class RestoreDefaults : public MainWindowRig {
 protected:
  void StartOnline() {
    unit_ = emu_->Plug(emu::VelaWired());
    MainWindowOptions options;
    options.tray = false;
    StartWindow(std::move(options));
    ASSERT_TRUE(PumpUntil([&] { return View().pagesShown; }));
    Settle(200ms);
    path_ = window_->Database().Path();
    // A setting of our own, so that a reset shows.
    ASSERT_TRUE(test::RunSql(path_, "UPDATE t_configdata SET value = '5000' WHERE key = 'dpi_group0_value'"));
    ASSERT_EQ(Stored("dpi_group0_value"), "5000");
  }
  // Reads the key's row for whatever profile the view shows at the moment of the call, so after a
  // reset moves the view to profile 1 it reads profile 1. The key is pasted into the SQL text as
  // it is, so only keys chosen by the test belong here.
  std::string Stored(const std::string& key) {
    return test::One(path_, "SELECT value FROM t_configdata WHERE key = '" + key + "' AND profile = " +
                                std::to_string(View().profile));
  }
  int Resets() const { return emu_->Settings(unit_).factory_resets; }
  int ResetFramesWritten() const {
    int n = 0;
    // Only reports longer than one byte can hold a second byte, so shorter ones are skipped rather
    // than read out of range.
    for (const auto& w : emu_->WrittenReports(unit_)) n += w.size() > 1 && w[1] == 0x0F;
    return n;
  }
  // Answers the question with act, after the pointer has come to the button.
  void ClickRestore(std::vector<BoxSeen>* seen, std::function<void(HWND)> act) {
    DUI::MControl* button = View().w.restoreDefaults;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsVisible());
    const CRect r = button->GetWindowPosRect();
    // The centre of the button's rectangle, turned into screen coordinates. For example, left 10,
    // right 30, top 4 and bottom 20 give (20, 12).
    const CPoint at = Screen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Headless::MouseMove(at);
    // Pumping between the move and the click lets the button take the hover before the press
    // arrives.
    Headless::Pump();
    // The answer is registered before the click, so it is already in place when the question box
    // appears.
    AnswerBox(seen, std::move(act));
    Headless::Click(Headless::Button::Left, at);
    Headless::Pump();
  }

  int unit_ = 0;
  std::string path_;
};

// All four cases run in order on one window and one file. The three refusals come first, each
// compared with a fresh dump. The accepting case comes last, so its reset starts from the 5000 the
// fixture wrote.
TEST_F(RestoreDefaults, OnlyTheFirstButtonResetsTheMouseAndTheStore) {
  const struct {
    const char* name;
    std::function<void(HWND)> act;
    bool resets;
  } cases[] = {
      {"second button", [](HWND box) { ClickBoxButton(box, CUIMessageBox::kSecondButton); }, false},
      {"closed by the window manager", [](HWND box) { Headless::RequestClose(box); }, false},
      {"pop-up dismissal", [](HWND) { DismissPopups(); }, false},
      {"first button", [](HWND box) { ClickBoxButton(box, CUIMessageBox::kFirstButton); }, true},
  };
  StartOnline();
  for (const auto& c : cases) {
    const test::Rows before = test::DumpDatabase(path_);
    std::vector<BoxSeen> seen;
    ClickRestore(&seen, c.act);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].title, GetLanguageText(570)) << c.name;
    EXPECT_EQ(seen[0].message, GetLanguageText(571)) << c.name;
    if (!c.resets) {
      // A refusal gets 100 ms for any late write to show before the reset frames and the whole
      // file are checked.
      Settle(100ms);
      EXPECT_EQ(ResetFramesWritten(), 0) << c.name;
      EXPECT_EQ(test::DumpDatabase(path_), before) << c.name;
      continue;
    }
    // Waits for both the mouse's reset count and the store's value, because the two are separate
    // effects and either may land first.
    ASSERT_TRUE(PumpUntil([&] { return Resets() == 1 && Stored("dpi_group0_value") == "400"; })) << c.name;
    Settle(300ms);
    // One frame over all four cases also proves that the three refusals wrote none.
    EXPECT_EQ(ResetFramesWritten(), 1) << c.name;
    EXPECT_EQ(View().profile, 1) << c.name;
  }
}

TEST_F(RestoreDefaults, AResetTheMouseDoesNotTakeChangesNothingAndSaysSo) {
  StartOnline();
  const test::Rows before = test::DumpDatabase(path_);
  emu::Faults silent;
  silent.silent = true;
  // With silent set, the reset frame is still written (counted below), but the emulator records no
  // reset.
  emu_->SetFaults(unit_, silent);
  std::vector<BoxSeen> seen;
  ClickRestore(&seen, [](HWND box) { ClickBoxButton(box, CUIMessageBox::kFirstButton); });
  ASSERT_EQ(seen.size(), 1u);
  // The worker's failure arrives as a notice of its own.
  AnswerBox(&seen, [](HWND box) { ClickBoxButton(box, CUIMessageBox::kFirstButton); });
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen[1].title, GetLanguageText(576));
  EXPECT_EQ(seen[1].message, GetLanguageText(57));
  EXPECT_EQ(ResetFramesWritten(), 1);
  EXPECT_EQ(Resets(), 0);
  // Faults are cleared and the loop settles before the last dump, so anything stored once the
  // mouse answers again would show as a difference.
  emu_->SetFaults(unit_, emu::Faults{});
  Settle(100ms);
  EXPECT_EQ(test::DumpDatabase(path_), before);
}

// Once the mouse is unplugged the pages are hidden, so the two button ids are sent straight to
// OnMessage. Each must give the no-mouse notice and leave the worker's queue empty.
TEST_F(RestoreDefaults, WithoutAMouseOnlineNothingIsAsked) {
  StartOnline();
  emu_->Unplug(unit_);
  ASSERT_TRUE(PumpUntil([&] { return !View().pagesShown; }));
  Settle(100ms);
  const test::Rows before = test::DumpDatabase(path_);
  // The settings pages' buttons (250, 277) come to the window when no mouse is online.
  for (unsigned id : {250u, 277u}) {
    std::vector<BoxSeen> seen;
    AnswerBox(&seen, [](HWND box) { ClickBoxButton(box, CUIMessageBox::kFirstButton); });
    window_->OnMessage(id, DUI::NOTIFY_CLICK, 0, 0);
    ASSERT_EQ(seen.size(), 1u) << id;
    EXPECT_EQ(seen[0].title, GetLanguageText(576)) << id;
    EXPECT_EQ(seen[0].message, GetLanguageText(57)) << id;
    EXPECT_EQ(window_->Worker().QueuedCount(), 0u) << id;
  }
  Settle(100ms);
  EXPECT_EQ(test::DumpDatabase(path_), before);
}

}  // namespace
}  // namespace tavrick::ui
