// The message box: every way it ends, the keyboard, its layout and look.
#include <gtest/gtest.h>

#include "tests/ui/DialogFixture.h"
#include "ui/Popups.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/core/MControlFont.h"

namespace uitest {
namespace {

using tavrick::ui::CUIMessageBox;
using tavrick::ui::ShowMessageBox;

using MessageBoxTest = DialogTest;

// Button centres in client coordinates of the 430 × 230 box.
constexpr CPoint kFirstOfTwo{145, 198}, kSecondOfTwo{285, 198}, kOnlyButton{215, 198};

// Style 4 gives the two buttons 33 and 34, style 0 only one, and style 9 none, as the cases show.
// Only reaching the first button returns 1: a click, Enter from the start, or Tab twice then
// Enter. Esc, a close request from the window manager and pop-up dismissal all return 2, whatever
// the style.
TEST_F(MessageBoxTest, EveryWayOutGivesOneOnlyForTheFirstButton) {
  const struct {
    const char* name;
    unsigned style;
    std::function<void(HWND)> act;
    int expected;
  } cases[] = {
      {"click 33", 4, [](HWND b) { ClickAt(b, kFirstOfTwo); }, 1},
      {"click 34", 4, [](HWND b) { ClickAt(b, kSecondOfTwo); }, 2},
      {"one button clicked", 0, [](HWND b) { ClickAt(b, kOnlyButton); }, 1},
      {"Enter presses 33", 4, [](HWND) { Key(kScanEnter); }, 1},
      {"Tab then Enter presses 34", 4, [](HWND) { Key(kScanTab); Key(kScanEnter); }, 2},
      {"Tab then Space presses 34", 4, [](HWND) { Key(kScanTab); Key(kScanSpace); }, 2},
      {"Tab twice comes back to 33", 4, [](HWND) { Key(kScanTab); Key(kScanTab); Key(kScanEnter); }, 1},
      {"Shift+Tab goes back", 4, [](HWND) { Key(kScanTab); ShiftKey(kScanTab); Key(kScanSpace); }, 1},
      {"Esc", 4, [](HWND) { Key(kScanEsc); }, 2},
      {"Esc with one button", 0, [](HWND) { Key(kScanEsc); }, 2},
      {"Enter with one button", 0, [](HWND) { Key(kScanEnter); }, 1},
      {"window manager close", 4, [](HWND b) { Headless::RequestClose(b); }, 2},
      {"window manager close, one button", 0, [](HWND b) { Headless::RequestClose(b); }, 2},
      {"pop-up dismissal", 4, [](HWND) { tavrick::ui::DismissPopups(); }, 2},
      {"no buttons: Enter does nothing, Esc ends", 9, [](HWND) { Key(kScanEnter); Key(kScanEsc); }, 2},
  };
  for (const auto& c : cases) {
    bool found = false;
    // The callback runs from inside the box's own loop, where the box already exists. If the box
    // cannot be found, a quit ends that loop with 2, so the case fails on `found` instead of
    // hanging.
    Later([&] {
      HWND box = Find("MessageBox");
      found = box != nullptr;
      if (!found) {
        Native::PostQuitMessage(0);
        return;
      }
      EXPECT_FALSE(Native::IsWindowEnabled(Owner())) << c.name;
      c.act(box);
    });
    EXPECT_EQ(ShowMessageBox(Owner(), "Reset the mouse?", "Restore", c.style), c.expected) << c.name;
    EXPECT_TRUE(found) << c.name;
    EXPECT_EQ(Find("MessageBox"), nullptr) << c.name << ": the box is gone";
    EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << c.name;
  }
}

// A quit that reaches the box's loop ends the box with 2. The quit is then posted again with its
// code, so the outer GetMessage still returns false with wParam 3 and the program's own loop can
// end.
TEST_F(MessageBoxTest, QuitEndsTheBoxWithTwoAndIsPostedAgain) {
  Later([] { Native::PostQuitMessage(3); });
  EXPECT_EQ(ShowMessageBox(Owner(), "Text", "Title", 4), 2);
  MSG msg;
  EXPECT_FALSE(Native::GetMessage(&msg));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageBoxTest, LayoutTextsAndFocusOutline) {
  struct Seen {
    CRect window;
    std::string title, message, first, second;
    DWORD exStyle = 0;
    ARGB firstCorner = 0, secondCorner = 0, firstCornerAfterTab = 0, secondCornerAfterTab = 0;
  } seen;
  // This is the colour of the one-pixel focus outline drawn on the focused button's edge.
  const ARGB accent = 0xFF49FFE6;
  Later([&] {
    HWND b = Find("MessageBox");
    ASSERT_NE(b, nullptr);
    Native::GetWindowRect(b, &seen.window);
    seen.exStyle = static_cast<DWORD>(Native::GetWindowLongPtr(b, GWL_EXSTYLE));
    // The pump comes before the capture, so the frame holds the box as painted.
    Headless::Pump();
    Surface frame = Headless::Frame(b);
    ASSERT_TRUE(frame.IsValid());
    // Buttons 33 at (95, 180)-(195, 216) and 34 at (235, 180)-(335, 216): the focus outline is
    // the one-pixel accent rectangle on the button's own edge.
    seen.firstCorner = frame.GetPixel(95, 180);
    seen.secondCorner = frame.GetPixel(235, 180);
    Screenshot(b, "dialog-message-box.png");
    // Tab moves focus from 33 to 34. The nested Later lets the box repaint before the corners are
    // read again, and Esc then ends the box, so Run returns 2.
    Key(kScanTab);
    Later([&, b] {
      Headless::Pump();
      Surface after = Headless::Frame(b);
      seen.firstCornerAfterTab = after.GetPixel(95, 180);
      seen.secondCornerAfterTab = after.GetPixel(235, 180);
      Key(kScanEsc);
    });
  });
  EXPECT_EQ(ShowMessageBox(Owner(), "The mouse will return to its factory settings.", "Restore defaults", 4), 2);
  // 430 × 230, centred on the 800 × 600 owner at (200, 100).
  EXPECT_EQ(seen.window, CRect(200 + 185, 100 + 185, 200 + 185 + 430, 100 + 185 + 230));
  // The box is a topmost tool window.
  EXPECT_TRUE(seen.exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(seen.exStyle & WS_EX_TOPMOST);
  EXPECT_EQ(seen.firstCorner, accent) << "Enter's button shows the outline from the start";
  EXPECT_NE(seen.secondCorner, accent);
  EXPECT_NE(seen.firstCornerAfterTab, accent);
  EXPECT_EQ(seen.secondCornerAfterTab, accent);
}

TEST_F(MessageBoxTest, ControlsCarryTheTextsAndIds) {
  // Building the box directly, instead of through ShowMessageBox, allows its controls to be read
  // by id: 31 holds the title, 32 the message, and 33 and 34 the buttons. DoCancel ends Run with
  // 2.
  CUIMessageBox box("Restore defaults", "Sure?", 4);
  std::vector<std::pair<unsigned, std::string>> titles;
  Later([&] {
    for (unsigned id : {31u, 32u, 33u, 34u}) {
      auto* c = dynamic_cast<MControlFont*>(box.GetControl(id));
      titles.emplace_back(id, c ? c->GetTitle() : "<none>");
    }
    box.DoCancel();
  });
  EXPECT_EQ(box.Run(Owner()), 2);
  const std::vector<std::pair<unsigned, std::string>> expected = {
      {31, "Restore defaults"}, {32, "Sure?"}, {33, "OK"}, {34, "Cancel"}};
  EXPECT_EQ(titles, expected);
}

}  // namespace
}  // namespace uitest
