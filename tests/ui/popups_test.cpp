// Pop-up dismissal over real windows of the headless window layer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/gui/Native.h"
#include "ui/Popups.h"

namespace {

using namespace DUI;

// A function-local static, so Proc, a plain function pointer, can record into it. It keeps the
// last WM_CLOSE wParam for each window, and SetUp clears it.
std::map<HWND, WPARAM>& Closes() {
  static std::map<HWND, WPARAM> closes;
  return closes;
}

// Records the close and then leaves the message to DefWindowProc; the checks expect a closed
// window to no longer exist after the Pump.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLOSE) Closes()[h] = w;
  return Native::DefWindowProc(h, m, w, l);
}

// Closes are posted rather than sent, so the queue has to be drained before any window is checked.
void Pump() {
  MSG msg;
  while (Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) Native::DispatchMessage(&msg);
}

class PopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both classes share Proc; only the "MWindow" windows are expected to be acted on, as the
    // "Other" cases show.
    ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
    Native::RegisterClass("MWindow", 0, &Proc);
    Native::RegisterClass("Other", 0, &Proc);
    Closes().clear();
  }
  void TearDown() override { Native::Shutdown(); }
  HWND Make(const std::string& cls, const std::string& title, bool visible = true) {
    return Native::CreateWindowEx(0, cls, title, WS_POPUP | (visible ? WS_VISIBLE : 0), 10, 10, 100, 60, nullptr,
                                  nullptr);
  }
};

TEST_F(PopupsTest, ClosesDialogsWithTwoHidesKeptPopupsLeavesTheRest) {
  enum class Outcome { ClosedWithTwo, Hidden, Untouched };
  struct Case {
    const char* cls;
    const char* title;
    Outcome outcome;
    bool kept = false;  // marked to stay through the dismissal
  } cases[] = {
      {"MWindow", "CloseWindowTipDlg", Outcome::ClosedWithTwo},
      {"MWindow", "CustomKeyDlg", Outcome::ClosedWithTwo},
      {"MWindow", "Menu Window", Outcome::ClosedWithTwo},
      {"MWindow", "MessageBox", Outcome::ClosedWithTwo},
      {"MWindow", "MessageBox", Outcome::Untouched, true},  // an update offer: not about the mouse
      {"MWindow", "SaveWaitDlg", Outcome::Untouched, true},
      {"MWindow", "SaveWaitDlg", Outcome::Hidden},  // the wait dialog is kept, not closed
      {"MWindow", "DPIMsgDlg", Outcome::Hidden},    // the DPI tip goes whenever it exists
      {"MWindow", "KeyboardTip Window", Outcome::Hidden},
      {"MWindow", "ComboWnd", Outcome::Hidden},
      {"MWindow", "PaletteDlg", Outcome::ClosedWithTwo},  // modal: hiding it would strand its owner
      {"MWindow", "ProfileDlg", Outcome::ClosedWithTwo},
      {"MWindow", "About Window", Outcome::ClosedWithTwo},
      {"MWindow", "FileDlg", Outcome::ClosedWithTwo},
      {"MWindow", "RecordEditDlg", Outcome::ClosedWithTwo},  // the macro page's key dialog
      {"MWindow", "UpdateTipDlg", Outcome::Untouched},  // a flash re-plugs the mouse; its dialog stays
      {"MWindow", "WaitDlg", Outcome::Untouched},   // no window has this name
      {"MWindow", "Orvell Tavrick", Outcome::Untouched},  // the main window
      {"Other", "MessageBox", Outcome::Untouched},
      {"Other", "SaveWaitDlg", Outcome::Untouched},
  };
  std::vector<HWND> windows;
  for (const auto& c : cases) {
    windows.push_back(Make(c.cls, c.title));
    // The two kept windows are marked before the dismissal and are expected to stay visible with
    // no close.
    if (c.kept) tavrick::ui::KeepThroughDismissal(windows.back());
  }
  int extra = 0;
  // The 13 are the 9 ClosedWithTwo windows plus the 4 Hidden ones. The callback passed in is
  // expected to run exactly once.
  EXPECT_EQ(tavrick::ui::DismissPopups([&] { ++extra; }), 13);
  EXPECT_EQ(extra, 1);
  Pump();
  for (size_t i = 0; i < windows.size(); ++i) {
    const auto& c = cases[i];
    const std::string what = std::string(c.cls) + " " + c.title + (c.kept ? " (kept)" : "");
    switch (c.outcome) {
      case Outcome::ClosedWithTwo:
        // The ASSERT on count comes first, so the operator[] on the next line cannot insert a
        // missing entry.
        ASSERT_EQ(Closes().count(windows[i]), 1u) << what;
        EXPECT_EQ(Closes()[windows[i]], 2u) << what;
        EXPECT_FALSE(Native::IsWindow(windows[i])) << what;
        break;
      case Outcome::Hidden:
        EXPECT_TRUE(Native::IsWindow(windows[i])) << what;
        EXPECT_FALSE(Native::IsWindowVisible(windows[i])) << what;
        EXPECT_EQ(Closes().count(windows[i]), 0u) << what;
        break;
      case Outcome::Untouched:
        EXPECT_TRUE(Native::IsWindowVisible(windows[i])) << what;
        EXPECT_EQ(Closes().count(windows[i]), 0u) << what;
        break;
    }
  }
  // Hidden pop-ups already hidden are not counted again; a later dialog adds its rule.
  EXPECT_EQ(tavrick::ui::DismissPopups(), 0);
  tavrick::ui::AddPopupRule({"RecordEditDlg", tavrick::ui::PopupRule::Action::Close});
  const HWND record = Make("MWindow", "RecordEditDlg");
  EXPECT_EQ(tavrick::ui::DismissPopups(), 1);
  Pump();
  EXPECT_FALSE(Native::IsWindow(record));
}

// The box is created hidden and shown by RunModalLoop. The task posted before the loop runs inside
// it, and the loop is expected to return the close's wParam, 2.
TEST_F(PopupsTest, AModalMessageBoxEndsWithTwo) {
  const HWND box = Make("MWindow", "MessageBox", false);
  Native::PostTask([] { tavrick::ui::DismissPopups(); });
  EXPECT_EQ(Native::RunModalLoop(box, SW_SHOW), 2u);
}

}  // namespace
