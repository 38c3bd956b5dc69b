// The About window, the update progress dialogs and the wait dialog.
#include <gtest/gtest.h>

#include "tests/ui/DialogFixture.h"
#include "ui/Popups.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "ui/dialogs/UpdateDialogs.h"
#include "widgets/controls/MProgress.h"
#include "widgets/core/MControlFont.h"

namespace uitest {
namespace {

using namespace tavrick::ui;

// Looks the control up by id and reads its title only if it is an MControlFont. A missing id or
// another kind of control gives a marker text naming the id, so EXPECT_EQ fails with a readable
// message instead of dereferencing null.
std::string TitleOf(MDialog& d, unsigned id) {
  auto* c = dynamic_cast<MControlFont*>(d.GetControl(id));
  return c ? c->GetTitle() : "<no control " + std::to_string(id) + ">";
}

using AboutTest = DialogTest;

// Each case pairs a release value with the line the dialog must show. The low two hex digits
// follow the dot and keep their zero, and the digits above them come before it, so 0x1006 gives
// "v10.06" and 0x5 gives "v0.05". No release gives the words alone.
TEST_F(AboutTest, FirmwareReleaseKeepsEveryDigit) {
  const struct {
    std::optional<unsigned> release;
    const char* line;
  } cases[] = {
      {0x106, "Firmware version: v1.06"},
      {0x5, "Firmware version: v0.05"},
      {0x1006, "Firmware version: v10.06"},
      {0x0, "Firmware version: v0.00"},
      {std::nullopt, "Firmware version"},  // no mouse: the words alone
  };
  for (const auto& c : cases) {
    // A fresh dialog for each case, so no line is left over from the previous value.
    AboutDlg dlg(c.release);
    std::string shown;
    // Run blocks until the dialog ends, so the title is read from inside its modal loop, while the
    // control exists. DoOK then ends that loop so Run returns.
    Later([&] {
      shown = TitleOf(dlg, AboutDlg::kFirmwareLineId);
      dlg.DoOK();
    });
    dlg.Run(Owner());
    EXPECT_EQ(shown, c.line);
  }
}

// Each case closes the About window by a different route. Whichever route is used, the window must
// be gone and the owner enabled again once ShowAboutDialog returns.
TEST_F(AboutTest, EnterEscTheCloseButtonAndTheDismissalCloseIt) {
  const struct {
    const char* name;
    std::function<void(HWND)> act;
  } cases[] = {
      {"Enter presses close", [](HWND) { Key(kScanEnter); }},
      {"Esc", [](HWND) { Key(kScanEsc); }},
      {"click on close", [](HWND a) { ClickAt(a, CPoint(500 - 30, 25)); }},
      {"pop-up dismissal", [](HWND) { DismissPopups(); }},
      {"window manager close", [](HWND a) { Headless::RequestClose(a); }},
  };
  for (const auto& c : cases) {
    bool seen = false;
    // If the window is never found, the loop is ended with a quit so the test cannot hang. The
    // seen flag then tells "never shown" apart from "closed".
    Later([&] {
      HWND a = Find("About Window");
      seen = a != nullptr;
      if (!a) return Native::PostQuitMessage(0);
      c.act(a);
      // Ends the dialog after the action has run, so a route that did not close it still lets
      // ShowAboutDialog return, and the expectations below report it.
      EndIfStillThere(a);
    });
    ShowAboutDialog(Owner(), 0x106);
    EXPECT_TRUE(seen) << c.name;
    EXPECT_EQ(Find("About Window"), nullptr) << c.name;
    EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << c.name;
  }
}

// A second ShowAboutDialog while one About window is up must not stack another. The open one stays
// active, modal and closable by one Esc.
TEST_F(AboutTest, ASecondRequestKeepsOneAboutWindow) {
  int open = -1;
  bool active = false, enabledBehind = true;
  Later([&] {
    const HWND first = Find("About Window");
    if (!first) return Native::PostQuitMessage(0);
    // Runs in whatever loop turns next: a second About's own, had one been stacked.
    Later([&, first] {
      open = 0;
      Native::EnumWindows([&](HWND h) {
        // The bool is added to the int, so open ends as the number of visible windows titled
        // "About Window".
        open += Native::GetWindowText(h) == "About Window" && Native::IsWindowVisible(h);
        return true;
      });
      active = Native::GetActiveWindow() == first;
      enabledBehind = Native::IsWindowEnabled(Owner());
      Key(kScanEsc);
    });
    ShowAboutDialog(Owner(), 0x106);  // asked for again, as the tray's entry does
    // Runs once the inner Later's Esc has closed the window, and is then a no-op. It ends the
    // first window only if it is still up.
    EndIfStillThere(first);
  });
  ShowAboutDialog(Owner(), 0x106);
  EXPECT_EQ(open, 1) << "one About window";
  EXPECT_TRUE(active) << "the open one keeps the keys";
  EXPECT_FALSE(enabledBehind) << "still modal";
  EXPECT_EQ(Find("About Window"), nullptr);
  EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << "one Esc gives the window back";
}

using UpdateDialogTest = DialogTest;

// Values outside 0..100 are clamped the same way in the bar and in the text: 145 shows 100 and
// "100%", and -5 shows 0 and "0%". Both dialogs are driven directly, with no modal loop.
TEST_F(UpdateDialogTest, PercentsAreClampedInBarAndText) {
  const struct {
    int percent, bar;
    const char* text;
  } cases[] = {{55, 55, "55%"}, {100, 100, "100%"}, {145, 100, "100%"}, {-5, 0, "0%"}};
  UpdateProcessDlg software;
  UpdateTipDlg firmware;
  ASSERT_TRUE(software.CreateOver(Owner()));
  ASSERT_TRUE(firmware.CreateOver(Owner()));
  // Captured once, so the loop can check that SetPercent only rewrites the status line and never
  // the title.
  const std::string title = TitleOf(firmware, UpdateTipDlg::kTitleId);
  EXPECT_EQ(title, "Firmware update");
  EXPECT_EQ(TitleOf(firmware, UpdateTipDlg::kStatusId), "Updating");
  for (const auto& c : cases) {
    software.SetPercent(c.percent);
    firmware.SetPercent(c.percent);
    EXPECT_EQ(dynamic_cast<MProgress*>(software.GetControl(UpdateProcessDlg::kBarId))->GetProgress(), c.bar);
    EXPECT_EQ(dynamic_cast<MProgress*>(firmware.GetControl(UpdateTipDlg::kBarId))->GetProgress(), c.bar);
    EXPECT_EQ(TitleOf(software, UpdateProcessDlg::kLabelId), std::string("Downloading: ") + c.text);
    EXPECT_EQ(TitleOf(firmware, UpdateTipDlg::kStatusId), std::string("Updating: ") + c.text);
    EXPECT_EQ(TitleOf(firmware, UpdateTipDlg::kTitleId), title) << "the title stays";
  }
}

// Runs for both dialog kinds through the UpdateProgressDialog base.
TEST_F(UpdateDialogTest, CloseRequestsWaitForTheRunAndAFailureGivesAWayOut) {
  for (const bool tip : {false, true}) {
    std::unique_ptr<UpdateProgressDialog> dlg;
    if (tip)
      dlg = std::make_unique<UpdateTipDlg>();
    else
      dlg = std::make_unique<UpdateProcessDlg>();
    ASSERT_TRUE(dlg->CreateOver(Owner()));
    HWND h = dlg->GetSafeHwnd();
    struct {
      bool aliveAfterRequests = false, ownerDisabledWhileRunning = false, closeButton = false;
    } seen;
    // Every close route is tried while the run is still going: the window manager's close, Esc,
    // Enter, DoCancel and the pop-up dismissal.
    Later([&] {
      dlg->SetPercent(40);
      Headless::RequestClose(h);
      Key(kScanEsc);
      Key(kScanEnter);
      dlg->DoCancel();
      DismissPopups();
      // Checked one loop turn later, after all those requests have been handled. The dialog must
      // still be visible and the owner still disabled.
      Later([&] {
        seen.aliveAfterRequests = Native::IsWindow(h) && Native::IsWindowVisible(h);
        seen.ownerDisabledWhileRunning = !Native::IsWindowEnabled(Owner());
        dlg->ShowFailure(tip ? "The firmware update did not finish." : "The update could not be completed.");
        // The failure state must add a close button, which is the way out that Esc then takes.
        seen.closeButton = dlg->GetControl(UpdateProgressDialog::kCloseId) != nullptr;
        // Lets the failure layout paint before the screenshot is taken.
        Headless::Pump();
        Screenshot(h, tip ? "dialog-update-tip-failed.png" : "dialog-update-process-failed.png");
        Key(kScanEsc);
      });
    });
    dlg->ShowModal();
    EXPECT_TRUE(seen.aliveAfterRequests) << tip;
    EXPECT_TRUE(seen.ownerDisabledWhileRunning) << tip;
    EXPECT_TRUE(seen.closeButton) << tip;
    EXPECT_FALSE(Native::IsWindow(h)) << tip;
    EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << tip << ": Esc after the failure gives the window back";
  }
}

// After a failure, the close button, Enter and the window manager's close each end the modal loop.
// Finish ends a run that did not fail.
TEST_F(UpdateDialogTest, FailedDialogClosesByItsButtonOrEnterAndFinishClosesARun) {
  const struct {
    const char* name;
    bool fail;
    std::function<void(UpdateProgressDialog&)> act;
  } cases[] = {
      {"Enter presses close", true, [](UpdateProgressDialog&) { Key(kScanEnter); }},
      {"click on close", true, [](UpdateProgressDialog& d) { ClickAt(d.GetSafeHwnd(), CPoint(180, 170 - 30)); }},
      {"window manager close", true, [](UpdateProgressDialog& d) { Headless::RequestClose(d.GetSafeHwnd()); }},
      {"finished run", false, [](UpdateProgressDialog& d) { d.Finish(); }},
  };
  for (const auto& c : cases) {
    UpdateTipDlg dlg;
    ASSERT_TRUE(dlg.CreateOver(Owner()));
    HWND h = dlg.GetSafeHwnd();
    Later([&] {
      // The failure is shown first, and the action runs in a later turn, so it acts on the failed
      // layout.
      if (c.fail) dlg.ShowFailure("Failed.");
      Later([&] { c.act(dlg); });
      EndIfStillThere(h);
    });
    const UINT r = dlg.ShowModal();
    // Only the failed dialog closed by the window manager returns 0. The other two failed cases
    // and the finished run return 1.
    EXPECT_EQ(r, c.fail && std::string(c.name) == "window manager close" ? 0u : 1u) << c.name;
  }
}

using SaveWaitTest = DialogTest;

// The wait dialog stays two seconds after its latest Show, never takes activation, and is hidden
// rather than destroyed.
TEST_F(SaveWaitTest, ShownTwiceStaysTwoSecondsAfterTheSecondAndIsNeverActive) {
  // The clock then moves only by AdvanceClock, so the two-second timing is exact.
  Headless::SetAutoAdvance(false);
  SaveWaitDlg wait;
  wait.Show(Owner());
  HWND h = wait.GetSafeHwnd();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Native::GetWindowText(h), "SaveWaitDlg");
  Headless::Pump();
  EXPECT_TRUE(Native::IsWindowVisible(h));
  EXPECT_EQ(Native::GetActiveWindow(), Owner());
  EXPECT_TRUE(wait.Bar()->IsRunning());

  // 1.5 s into the first two seconds. The second Show below must start a new two seconds.
  Headless::AdvanceClock(1500);
  Headless::Pump();
  // The owner moved meanwhile: the second show centres on it again.
  Native::MoveWindow(Owner(), 400, 200, 800, 600, true);
  wait.Show(Owner());
  Headless::Pump();
  EXPECT_EQ(Native::GetActiveWindow(), Owner());
  CRect wr;
  Native::GetWindowRect(h, &wr);
  // The 500 x 200 window is centred on the moved 800 x 600 owner: (800 − 500) / 2 = 150 and (600 −
  // 200) / 2 = 200, giving 550, 400, 1050, 600.
  EXPECT_EQ(wr, CRect(400 + 150, 200 + 200, 400 + 150 + 500, 200 + 200 + 200));

  Headless::AdvanceClock(1900);  // 3.4 s after the first show, 1.9 s after the second
  Headless::Pump();
  EXPECT_TRUE(Native::IsWindowVisible(h)) << "the second show restarted the two seconds";
  EXPECT_TRUE(wait.Bar()->IsRunning());
  // 1.9 + 0.15 = 2.05 s after the second show, just past its two seconds, so it must now be
  // hidden.
  Headless::AdvanceClock(150);
  Headless::Pump();
  EXPECT_FALSE(Native::IsWindowVisible(h));
  EXPECT_FALSE(wait.Bar()->IsRunning()) << "the bar stops while hidden";
  EXPECT_TRUE(Native::IsWindow(h)) << "kept for the next show";
  EXPECT_EQ(Native::GetActiveWindow(), Owner());

  // A press on the shown dialog does not activate it either.
  wait.Show(Owner());
  Headless::Pump();
  ClickAt(h, CPoint(250, 60));
  Headless::Pump();
  EXPECT_EQ(Native::GetActiveWindow(), Owner());

  // The dismissal hides it (never closes it) and the bar stops.
  EXPECT_EQ(DismissPopups(), 1);
  Headless::Pump();
  EXPECT_TRUE(Native::IsWindow(h));
  EXPECT_FALSE(Native::IsWindowVisible(h));
  EXPECT_FALSE(wait.Bar()->IsRunning());
}

}  // namespace
}  // namespace uitest
