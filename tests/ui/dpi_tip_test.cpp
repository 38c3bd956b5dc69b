// The DPI tip: placed at the bottom right of the work area, shown without taking the
// activation (an open editor of the owner stays open and uncommitted), hidden by its timer,
// its close button and the window manager's close.
#include <gtest/gtest.h>

#include "tests/ui/DialogFixture.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "widgets/controls/MEdit.h"

namespace uitest {
namespace {

using tavrick::ui::DPIMsgDlg;

class DpiTipTest : public DialogTest {};

TEST_F(DpiTipTest, ShowsTheValueAtTheBottomRightWithoutTakingTheKeys) {
  Headless::SetScreen(CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040));
  // An editor open in the owner, with half-typed text.
  auto* edit = dynamic_cast<MEdit*>(owner_->CreateControl("MEdit", 77, CRect(20, 20, 220, 56)));
  ASSERT_NE(edit, nullptr);
  ClickAt(Owner(), CPoint(100, 38));
  Headless::Pump();
  ASSERT_TRUE(edit->IsEditFocused());
  Headless::Text("12");
  Headless::Pump();

  DPIMsgDlg tip;
  ASSERT_TRUE(tip.CreateTip(Owner()));
  HWND hwnd = tip.GetSafeHwnd();
  EXPECT_EQ(Native::GetWindowText(hwnd), "DPIMsgDlg");
  EXPECT_FALSE(Native::IsWindowVisible(hwnd));
  struct Case {
    int dpi;
    const char* text;
    int bar;
  };
  for (const Case& c : {Case{3200, "3200", 3200}, Case{26000, "26000", 16000}, Case{50, "50", 50}}) {
    tip.ShowValue(c.dpi);
    Headless::Pump();
    EXPECT_TRUE(Native::IsWindowVisible(hwnd));
    EXPECT_EQ(tip.ValueText(), c.text);
    EXPECT_EQ(tip.BarValue(), c.bar);
    CRect r;
    Native::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r, CRect(1920 - 302, 1040 - 132, 1920 - 2, 1040 - 2));
    // The keys still go to the owner's editor, which stays open with what was typed.
    EXPECT_TRUE(edit->IsEditFocused());
    EXPECT_EQ(Native::GetFocus(), Owner());
  }
  Headless::Text("3");
  Headless::Pump();
  EXPECT_EQ(edit->GetEditText(), "123");
  Screenshot(hwnd, "dpi-tip.png");

  // Two seconds after the last show it hides; each show starts them again.
  Headless::AdvanceClock(1500);
  tip.ShowValue(800);
  Headless::AdvanceClock(1500);
  Headless::Pump();
  EXPECT_TRUE(Native::IsWindowVisible(hwnd));
  Headless::AdvanceClock(600);
  Headless::Pump();
  EXPECT_FALSE(Native::IsWindowVisible(hwnd));

  // The close button and the window manager's close hide it; the window is kept.
  tip.ShowValue(800);
  Headless::Pump();
  ClickAt(hwnd, CPoint(300 - 21, 21));
  Headless::Pump();
  EXPECT_FALSE(Native::IsWindowVisible(hwnd));
  tip.ShowValue(800);
  Headless::Pump();
  Headless::RequestClose(hwnd);
  Headless::Pump();
  EXPECT_FALSE(Native::IsWindowVisible(hwnd));
  EXPECT_TRUE(Native::IsWindow(hwnd));
  EXPECT_TRUE(edit->IsEditFocused());
}

}  // namespace
}  // namespace uitest
