// The colour dialog: every way it ends, and the one chosen colour that palette, fields and
// preview show, through clicks and keys inside its own modal loop.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/ui/DialogFixture.h"
#include "ui/Popups.h"
#include "ui/dialogs/MousePaletteDlg.h"
#include "widgets/controls/CColorButton.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MPalette.h"

namespace uitest {
namespace {

using tavrick::ui::MousePaletteDlg;

// Client points of the 330 × 320 dialog.
constexpr CPoint kClose{305, 25}, kOk{255, 289}, kRed{266, 135}, kGreen{266, 169}, kPreview{255, 85};
// The preview is painted at alpha 254, so its channels may be one off after premultiplication.
bool Near(ARGB a, ARGB b) {
  // Compares only the three low bytes and skips the top (alpha) byte, allowing each to differ by
  // up to 2; for example, 0xCC6633 against 0xCB6634 passes, but against 0xC96633 it fails with a
  // difference of 3.
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}
// Presets sit 35 apart from x 30, and the +13 aims inside each one; Preset(2) is (113, 243) and
// Preset(7) is (288, 243).
CPoint Preset(int i) { return CPoint(30 + 35 * i + 13, 243); }

class PaletteDialogTest : public DialogTest {
 protected:
  // The editor takes text only once the click that opens it has arrived: steps run one per
  // turn of the dialog's loop.
  using Step = std::function<void(HWND)>;
  // Runs step i, then queues step i + 1 with Later, so each step gets its own turn of the loop.
  // The chain stops when the steps run out or the dialog window no longer exists, so a step that
  // ends the dialog ends the chain. The lambda holds its own copy of the steps, so the chain
  // outlives the caller's vector.
  static void RunSteps(HWND d, std::vector<Step> steps, size_t i = 0) {
    if (i >= steps.size() || !Native::IsWindow(d)) return;
    steps[i](d);
    Later([d, steps, i] { RunSteps(d, steps, i + 1); });
  }
  // The three Backspaces clear up to three digits, which covers any value from 0 to 255. The text
  // is typed one turn later, and an empty text leaves the field empty.
  static std::vector<Step> Retype(CPoint field, const std::string& text) {
    return {[field](HWND d) {
              ClickAt(d, field);
              for (int i = 0; i < 3; ++i) Key(kScanBackspace);
            },
            [text](HWND) { Headless::Text(text); }};
  }
  // a is taken by value, so the caller's vector is left as it was, and b's steps run after a's.
  static std::vector<Step> Then(std::vector<Step> a, std::vector<Step> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Both points become screen points before any input is sent. Only one move happens between press
  // and release, so the dialog sees just the start and the end of the drag.
  static void Drag(HWND d, CPoint from, CPoint to) {
    CPoint a = from, b = to;
    Native::ClientToScreen(d, &a);
    Native::ClientToScreen(d, &b);
    Headless::MouseMove(a);
    Headless::MouseDown(Headless::Button::Left, a);
    Headless::MouseMove(b);
    Headless::MouseUp(Headless::Button::Left, b);
  }
};

// An expected value of std::nullopt means the dialog ended without giving a colour.
TEST_F(PaletteDialogTest, EveryWayOutAndTheColourItReturns) {
  const Step ok = [](HWND d) { ClickAt(d, kOk); };
  const struct {
    const char* name;
    COLORREF start;
    std::vector<Step> steps;
    std::optional<COLORREF> expected;
  } cases[] = {
      {"OK at once keeps the starting colour", 0x123456, {ok}, 0x123456},
      {"Enter presses OK", 0x123456, {[](HWND) { Key(kScanEnter); }}, 0x123456},
      {"close button", 0x123456, {[](HWND d) { ClickAt(d, kClose); }}, std::nullopt},
      {"Esc", 0x123456, {[](HWND) { Key(kScanEsc); }}, std::nullopt},
      {"window manager close", 0x123456, {[](HWND d) { Headless::RequestClose(d); }}, std::nullopt},
      {"pop-up dismissal", 0x123456, {[](HWND) { tavrick::ui::DismissPopups(); }}, std::nullopt},
      {"a preset", 0x123456, {[](HWND d) { ClickAt(d, Preset(2)); }, ok}, 0x00FF00},
      {"a preset, then the close button", 0x123456,
       {[](HWND d) { ClickAt(d, Preset(2)); }, [](HWND d) { ClickAt(d, kClose); }}, std::nullopt},
      // Field (30, 60)-(162, 220), height 160: (30, 140) is hue 0, lightness 110; the drag ends
      // at hue 180, and the release decides.
      {"a drag in the field", 0x0000FF, {[](HWND d) { Drag(d, {30, 140}, {96, 140}); }, ok}, 0xFFFF19},
      {"300 typed into red", 0x000000, Then(Retype(kRed, "300"), {ok}), 0x0000FF},
      {"typed black is a colour", 0x0000FF, Then(Retype(kRed, "0"), {ok}), 0x000000},
      {"an emptied field changes nothing", 0x00FF00, Then(Retype(kGreen, ""), {ok}), 0x00FF00},
  };
  // The Later task runs inside ChooseColour's modal loop. If the dialog cannot be found,
  // PostQuitMessage lets ChooseColour return, so the case fails on found instead of hanging.
  // EndIfStillThere is the fallback for a dialog the steps left open.
  for (const auto& c : cases) {
    bool found = false;
    Later([&] {
      HWND d = Find(MousePaletteDlg::kWindowTitle);
      found = d != nullptr;
      if (!found) return Native::PostQuitMessage(0);
      // While the dialog runs, the owner must be disabled; once it returns, the owner must be
      // enabled again.
      EXPECT_FALSE(Native::IsWindowEnabled(Owner())) << c.name;
      RunSteps(d, c.steps);
      EndIfStillThere(d, 200);
    });
    EXPECT_EQ(tavrick::ui::ChooseColour(Owner(), c.start), c.expected) << c.name;
    EXPECT_TRUE(found) << c.name;
    EXPECT_EQ(Find(MousePaletteDlg::kWindowTitle), nullptr) << c.name;
    EXPECT_TRUE(Native::IsWindowEnabled(Owner())) << c.name;
  }
}

// The start is 0x3366CC as a COLORREF (0x00BBGGRR), so red is 0xCC = 204, green 0x66 = 102 and
// blue 0x33 = 51. The preview pixel, read as ARGB with its alpha masked off, should therefore be
// about 0xCC6633.
TEST_F(PaletteDialogTest, PaletteFieldsAndPreviewShowTheOneColour) {
  MousePaletteDlg dlg(0x3366CC);
  struct Seen {
    std::vector<std::string> fields;
    COLORREF palette = 0, result = 0;
    ARGB preview = 0;
    int presetChecked = -1;
  };
  std::vector<Seen> seen;
  // Reads the three fields (ids 37 to 39), the palette (id 32) and the eight presets (ids 40 to
  // 47). UpdateWindow comes before the frame is read, so the preview has already been painted with
  // the current colour.
  const Step look = [&](HWND d) {
    Seen s;
    for (unsigned id = 37; id <= 39; ++id)
      if (auto* e = dynamic_cast<MEdit*>(dlg.GetControl(id))) s.fields.push_back(e->GetEditText());
    if (auto* p = dynamic_cast<MPalette*>(dlg.GetControl(32))) s.palette = p->GetLastColor();
    s.result = dlg.GetResult();
    Native::UpdateWindow(d);
    s.preview = Headless::Frame(d).GetPixel(kPreview.x, kPreview.y) & 0xFFFFFF;
    for (int i = 0; i < 8; ++i)
      if (auto* b = dynamic_cast<CColorButton*>(dlg.GetControl(40 + i)); b && b->GetCheck()) s.presetChecked = i;
    seen.push_back(s);
  };
  const Step nothing = [](HWND) {};
  // The nothing steps give a click one loop turn to take effect before the next look. The click at
  // (200, 300) moves off the green field, and the third look expects the typed 17 by then. There
  // are three looks in all, which seen.size() checks.
  std::vector<Step> steps = {nothing, look, [](HWND d) { ClickAt(d, Preset(7)); }, nothing, look};
  steps = Then(steps, Retype(kGreen, "17"));
  steps = Then(steps, {[](HWND d) { ClickAt(d, CPoint(200, 300)); }, nothing, look,
                       [](HWND d) {
                         Native::UpdateWindow(d);
                         Screenshot(d, "palette-dialog.png");
                       }, [](HWND d) { ClickAt(d, kOk); }});
  Later([&] {
    HWND d = Find(MousePaletteDlg::kWindowTitle);
    if (!d) return Native::PostQuitMessage(0);
    RunSteps(d, steps);
    EndIfStillThere(d, 400);
  });
  // White with green set to 17 (0x11) is the COLORREF 0xFF11FF.
  EXPECT_EQ(dlg.Run(Owner()), std::optional<COLORREF>(0xFF11FF));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].fields, (std::vector<std::string>{"204", "102", "51"}));
  EXPECT_EQ(seen[0].palette, 0x3366CCu);
  EXPECT_PRED2(Near, seen[0].preview, 0xCC6633u);
  // No preset is checked for the starting colour, and typing a new value into a field clears the
  // check set by preset 7.
  EXPECT_EQ(seen[0].presetChecked, -1);
  EXPECT_EQ(seen[1].fields, (std::vector<std::string>{"255", "255", "255"}));
  EXPECT_EQ(seen[1].palette, 0xFFFFFFu);
  EXPECT_PRED2(Near, seen[1].preview, 0xFFFFFFu);
  EXPECT_EQ(seen[1].presetChecked, 7);
  EXPECT_EQ(seen[2].fields, (std::vector<std::string>{"255", "17", "255"}));
  EXPECT_EQ(seen[2].palette, 0xFF11FFu);
  EXPECT_EQ(seen[2].result, 0xFF11FFu);
  EXPECT_PRED2(Near, seen[2].preview, 0xFF11FFu);
  EXPECT_EQ(seen[2].presetChecked, -1);
}

}  // namespace
}  // namespace uitest
