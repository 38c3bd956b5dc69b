// Push buttons, check boxes, radios and the check-buttons through injected input.
#include "tests/widgets/ControlsFixture.h"

namespace wtest {
namespace {

using ButtonsTest = ControlsTest;

// A button that counts how often its slices are rendered.
class CountingButton : public MButton {
 public:
  using MButton::MButton;
  // Each RenderSlice call adds one here, so a test can compare it before and after input to tell
  // whether slices were rendered again.
  int slices = 0;

 protected:
  // The override counts the call, then hands it to MButton so the drawing stays the same; k is
  // whatever slice index the base class passes.
  void RenderSlice(HDC& dc, int k) override {
    ++slices;
    MButton::RenderSlice(dc, k);
  }
};

// Table-driven: each case gets a fresh dialog and a button with a four-slice image. It replays its
// pointer steps, then checks the state, the notification codes in order, the colour of the centre
// pixel and, when hovering, the cursor.
TEST_F(ButtonsTest, PushButtonStatesNotificationsAndSlices) {
  struct Step {
    enum { Move, Down, Up } what;
    CPoint at;
  };
  // In the table, state goes with the centre colour: 0 with normal, 1 with hover, 2 with pressed
  // and 3 with disabled.
  const struct {
    const char* name;
    bool enabled;
    std::vector<Step> steps;
    int state;
    std::vector<unsigned> codes;
    ARGB centre;
  } cases[] = {
      {"hover", true, {{Step::Move, {40, 30}}}, 1, {}, kButtonHover},
      {"press inside", true, {{Step::Move, {40, 30}}, {Step::Down, {40, 30}}}, 2, {NOTIFY_PRESS}, kButtonPressed},
      {"press and release inside", true, {{Step::Move, {40, 30}}, {Step::Down, {40, 30}}, {Step::Up, {40, 30}}}, 1,
       {NOTIFY_PRESS, NOTIFY_CLICK}, kButtonHover},
      {"press, move out, release", true,
       {{Step::Move, {40, 30}}, {Step::Down, {40, 30}}, {Step::Move, {150, 150}}, {Step::Up, {150, 150}}}, 0,
       {NOTIFY_PRESS}, kButtonNormal},
      {"leave", true, {{Step::Move, {40, 30}}, {Step::Move, {150, 150}}}, 0, {}, kButtonNormal},
      {"disabled", false, {{Step::Move, {40, 30}}, {Step::Down, {40, 30}}, {Step::Up, {40, 30}}}, 3, {}, kButtonDisabled},
  };
  // Clearing dialogs_ at the end of each case drops the dialog, so the next case starts without
  // the previous button.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog(200, 200);
    // The button spans 10..90 by 10..50, so (40, 30) is inside it and (150, 150) is outside. The
    // last argument is the enabled flag.
    MButton* b = Add<MButton>(d, 30u, CRect(10, 10, 90, 50), "", 1, c.enabled ? 1 : 0);
    ASSERT_EQ(b->SetImage("img_button.png", 4), 1);
    Repaint(d);
    for (const Step& s : c.steps) {
      if (s.what == Step::Move) Move(d, s.at);
      if (s.what == Step::Down) Down(d, s.at);
      if (s.what == Step::Up) Up(d, s.at);
    }
    // In "press, move out, release", the release outside ends in state 0 with only NOTIFY_PRESS
    // and no NOTIFY_CLICK.
    EXPECT_EQ(b->GetState(), c.state);
    std::vector<unsigned> codes;
    // Every notification must come from button 30 with zero wParam and lParam. Only the codes are
    // collected, so their order is compared too.
    for (const Note& n : d.notes) {
      EXPECT_EQ(n.id, 30u);
      EXPECT_EQ(n.wParam, 0u);
      EXPECT_EQ(n.lParam, 0);
      codes.push_back(n.code);
    }
    EXPECT_EQ(codes, c.codes);
    // Pumping lets the pending repaint run before (50, 30), the button's centre, is read.
    Pump(d);
    EXPECT_TRUE(Near(Pixel(d, 50, 30), c.centre)) << std::hex << Pixel(d, 50, 30);
    // The hand cursor is checked only for the cases that end hovered.
    if (c.state == 1) {
      EXPECT_EQ(Headless::CurrentCursor(), IDC_HAND);
    }
    dialogs_.clear();
  }
}

// Repaint renders all four slices in one go. A click, a leave and a re-entry must reuse them, so
// the counter stays at 4. Only the title change renders all four again, which makes 8.
TEST_F(ButtonsTest, HoverAndPressCopySlicesWithoutRenderingAgain) {
  TestDialog& d = MakeDialog();
  auto* b = Add<CountingButton>(d, 31u, CRect(10, 10, 90, 50), "Apply", 1, 1);
  b->SetImage("img_button.png", 4);
  Repaint(d);
  const int rendered = b->slices;
  ASSERT_EQ(rendered, 4) << "all four slices at once";
  Click(d, CPoint(40, 30));
  Move(d, CPoint(150, 150));
  Move(d, CPoint(40, 30));
  EXPECT_EQ(b->slices, rendered);
  // A pixel near the button's left edge shows the hover slice after re-entering.
  EXPECT_TRUE(Near(Pixel(d, 15, 30), kButtonHover));
  b->SetTitle("Cancel");  // a title change renders them again
  Pump(d);
  EXPECT_EQ(b->slices, rendered + 4);
}

TEST_F(ButtonsTest, DisabledTitleIsGreyAndPressedTitleShifts) {
  TestDialog& d = MakeDialog();
  // A title in a solid block makes the shift visible: the text rectangle covers the button.
  auto* b = Add<MButton>(d, 32u, CRect(10, 10, 110, 50), "\u2588\u2588\u2588", 1, 1);
  b->SetTextColor(Color(0xFFFF0000));
  Repaint(d);
  // The lambda scans row 30 from x 10 to 109 and returns the first pixel within 40 of red, or -1
  // if there is none.
  auto redLeft = [&] {
    for (int x = 10; x < 110; ++x)
      if (Near(Pixel(d, x, 30), 0xFFFF0000, 40)) return x;
    return -1;
  };
  const int normal = redLeft();
  // The title must start right of 10, so a one-pixel shift to the right still falls inside the
  // scan.
  ASSERT_GT(normal, 10);
  Move(d, CPoint(20, 20));
  Down(d, CPoint(20, 20));
  Pump(d);
  EXPECT_EQ(redLeft(), normal + 1) << "the pressed slice shifts the title one pixel";
  Up(d, CPoint(20, 20));
  // After the release, disabling greys the title. No red pixel is left, and AnyNear looks for the
  // grey anywhere in the button.
  b->SetEnabled(0);
  Pump(d);
  EXPECT_EQ(redLeft(), -1);
  EXPECT_TRUE(AnyNear(d, CRect(10, 10, 110, 50), 0xFF808080, 30)) << "disabled titles are opaque grey";
}

// Enabled, the button with hot key 'A' takes the key and is no longer down after the press and
// release. Disabled, the key reaches the Probe instead.
TEST_F(ButtonsTest, DisabledButtonIgnoresItsHotKey) {
  TestDialog& d = MakeDialog();
  auto* b = Add<MButton>(d, 33u, CRect(10, 10, 90, 50), "", 1, 1);
  b->SetHotKey('A', 0);
  b->SetNotifyKeys(1);
  Probe* sink = Add<Probe>(d, 34u, CRect(100, 10, 120, 30));
  (void)sink;
  Headless::KeyPress(4);  // A
  Pump(d);
  // Adding 0 makes the result an integer before it is compared with 0.
  EXPECT_EQ(b->IsKeyDown() + 0, 0);
  // The baseline is taken after the enabled press, so only the key sent while disabled is counted.
  const int before = sink->keys;
  b->SetEnabled(0);
  Headless::KeyPress(4);
  Pump(d);
  EXPECT_EQ(sink->keys, before + 1) << "the key passes on to the next control";
}

TEST_F(ButtonsTest, BalloonsAtTheirPointsHiddenOnlyByTheirOwner) {
  TestDialog& d = MakeDialog(300, 200);
  auto* help = Add<CHelpButton>(d, 40u, CRect(20, 30, 38, 48), "Help text", 1, 1);
  auto* right = Add<CImageButton>(d, 41u, CRect(100, 30, 130, 60), "Right tip", 1, 1);
  // Mode 1 anchors the balloon at the button's right edge and vertical middle, (130, 45) for
  // 100..130 by 30..60. Mode 2 anchors it at the left edge, (200, 45). The help button's anchor is
  // (40, 30): two pixels right of its 38 edge, at its top.
  right->SetAlrBladderMode(1);
  auto* left = Add<CImageButton>(d, 42u, CRect(200, 30, 230, 60), "Left tip", 1, 1);
  left->SetAlrBladderMode(2);
  auto* silent = Add<CImageButton>(d, 43u, CRect(250, 30, 280, 60), "No tip", 1, 1);
  PaintManager& pm = d.GetPaintManager();

  const struct {
    CPoint hover;
    const char* text;
    CPoint at;  // screen point the balloon was asked for
  } cases[] = {
      {{25, 35}, "Help text", Screen({40, 30})},
      {{110, 40}, "Right tip", Screen({130, 45})},
      {{210, 40}, "Left tip", Screen({200, 45})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Move(d, c.hover);
    ASSERT_NE(pm.GetAirBladder(), nullptr);
    EXPECT_TRUE(pm.GetAirBladder()->IsShown());
    EXPECT_EQ(pm.GetAirBladder()->GetText(), c.text);
    const CRect fit = pm.GetAirBladder()->GetFitRect();
    const bool leftEdge = std::string(c.text) == "Left tip";
    // For the left-edge tip, the balloon lies left of the point, so the fit rectangle's right edge
    // at top + 27 must meet it. The others compare the fit rectangle's top-left corner.
    EXPECT_EQ(leftEdge ? CPoint(fit.right, fit.top + 27) : CPoint(fit.left, fit.top), c.at);
    Move(d, CPoint(150, 150));
    EXPECT_FALSE(pm.GetAirBladder()->IsShown()) << "leaving hides it";
  }
  // Another control's balloon stays when a button is left that did not show it.
  Move(d, CPoint(25, 35));
  // This balloon belongs to owner 99. Leaving the help button must not hide it, and hovering the
  // button without a balloon mode must not replace its text.
  pm.SetAirBladderMsg("Someone else", CPoint(500, 500), 5, 1, 99);
  pm.ShowAirBladder(1, 99);
  Move(d, CPoint(150, 150));
  EXPECT_TRUE(pm.GetAirBladder()->IsShown());
  Move(d, CPoint(260, 40));
  EXPECT_EQ(pm.GetAirBladder()->GetText(), "Someone else") << "no balloon mode, no balloon";
  (void)help;
  (void)silent;
}

TEST_F(ButtonsTest, CheckBoxAndRadioInput) {
  struct Case {
    const char* name;
    bool radio, enabled, focusFirst;
    enum { Click, Space, HotKey } how;
    int check;
    // Keyboard toggles expect 1 in the last field, where a click expects 0.
    std::vector<Note> notes;
  };
  const Case cases[] = {
      {"box click", false, true, false, Case::Click, 1, {{50, NOTIFY_CLICK, 0, 0}}},
      {"box space with focus", false, true, true, Case::Space, 1, {{50, NOTIFY_KEYTOGGLE, 0, 1}}},
      {"box space without focus", false, true, false, Case::Space, 0, {}},
      {"box hot key", false, true, false, Case::HotKey, 1, {{50, NOTIFY_KEYTOGGLE, 0, 1}}},
      {"box disabled click", false, false, false, Case::Click, 0, {}},
      {"box disabled hot key", false, false, false, Case::HotKey, 0, {}},
      {"radio click", true, true, false, Case::Click, 1, {{50, NOTIFY_CLICK, 0, 0}}},
      {"radio space with focus", true, true, true, Case::Space, 1, {{50, NOTIFY_KEYTOGGLE, 0, 1}}},
      {"radio hot key", true, true, false, Case::HotKey, 1, {{50, NOTIFY_KEYTOGGLE, 0, 1}}},
      {"radio disabled space", true, false, true, Case::Space, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog();
    // A CRadioButton pointer converts to CCheckButton*, so one pointer serves both kinds.
    CCheckButton* box = c.radio ? Add<CRadioButton>(d, 50u, CRect(10, 10, 150, 40), "Option", 1, 1)
                                : Add<CCheckButton>(d, 50u, CRect(10, 10, 150, 40), "Option", 1, 1);
    box->SetImage(c.radio ? "btn_radiobox.png" : "btn_checkbox.png", 8);
    box->SetHotKey('K', MOD_CTRL_KEY);
    // Focus is given only where Space needs it. "box space without focus" expects no check and no
    // notification.
    if (c.focusFirst) d.GetPaintManager().SetFocusControl(box);
    // The button is disabled after the hot key is set, so only the enabled flag differs between
    // cases.
    if (!c.enabled) box->SetEnabled(0);
    if (c.how == Case::Click) Click(d, CPoint(20, 25));
    if (c.how == Case::Space) {
      Headless::KeyPress(44);
      Pump(d);
    }
    if (c.how == Case::HotKey) {
      // Ctrl stays down across the K press because the hot key was registered with MOD_CTRL_KEY.
      // Each event is pumped on its own so the dialog sees them in order.
      Headless::KeyDown(kScanLCtrl);
      Pump(d);
      Headless::KeyPress(14);  // K
      Pump(d);
      Headless::KeyUp(kScanLCtrl);
      Pump(d);
    }
    EXPECT_EQ(box->GetCheck(), c.check);
    EXPECT_EQ(d.notes, c.notes);
    dialogs_.clear();
  }
}

// Checked image states are the unchecked ones plus 4 here: hover 1 becomes 5 after the click,
// normal 0 becomes 4 on leaving, and disabled checked is 7.
TEST_F(ButtonsTest, CheckBoxImageStatesAndPixels) {
  TestDialog& d = MakeDialog();
  auto* box = Add<CCheckButton>(d, 51u, CRect(10, 10, 150, 40), "Lift-off", 1, 1);
  box->SetImage("btn_checkbox.png", 8);
  Repaint(d);
  const CRect mark(11, 16, 28, 34);  // the 18 x 18 frame, vertically centred, inside the focus outline
  EXPECT_EQ(box->GetImageState(), 0);
  EXPECT_FALSE(AnyNear(d, mark, kAccent, 10));
  Move(d, CPoint(20, 25));
  EXPECT_EQ(box->GetImageState(), 1);
  Down(d, CPoint(20, 25));
  EXPECT_EQ(box->GetImageState(), 2);
  Up(d, CPoint(20, 25));
  EXPECT_EQ(box->GetImageState(), 5);
  Move(d, CPoint(200, 150));
  EXPECT_EQ(box->GetImageState(), 4);
  Pump(d);
  EXPECT_TRUE(AnyNear(d, mark, kAccent, 10)) << "checked shows the accent";
  box->SetEnabled(0);
  EXPECT_EQ(box->GetImageState(), 7);
  // SetCheck returns the check that was kept, 1.
  EXPECT_EQ(box->SetCheck(0), 1) << "a disabled box keeps its state";
  Pump(d);
  EXPECT_FALSE(AnyNear(d, mark, kAccent, 40));
  EXPECT_TRUE(AnyNear(d, mark, 0xFF808080, 6)) << "the grey mark of the checked-disabled frame";
}

TEST_F(ButtonsTest, RadioGroupsPerParentAndName) {
  TestDialog& d = MakeDialog(400, 300);
  auto* panel = Add<MPanel>(d, 60u, CRect(200, 0, 400, 300), 1);
  CRadioButton* top[3];
  for (int i = 0; i < 3; ++i) top[i] = Add<CRadioButton>(d, 61u + i, CRect(10, 10 + 30 * i, 150, 35 + 30 * i), "A", 1, 1);
  auto* other = Add<CRadioButton>(d, 64u, CRect(10, 110, 150, 135), "B", 1, 1);
  other->SetGroupName("other");
  // This radio is built with the panel as parent, so it is added to the panel and given the
  // dialog's paint manager by hand.
  auto* inPanel = new CRadioButton(panel, 65u, CRect(210, 10, 350, 35), "P", 1, 1);
  panel->AddControl(inPanel);
  inPanel->SetManager(&d.GetPaintManager());

  inPanel->SetCheck(1);
  other->SetCheck(1);
  top[0]->SetCheck(1);
  // Checking top[1] clears top[0] and top[2], which share its parent and group name, and returns
  // 1.
  EXPECT_EQ(top[1]->SetCheck(1), 1);
  EXPECT_EQ(top[0]->GetCheck(), 0) << "same parent, same (empty) group";
  EXPECT_EQ(top[2]->GetCheck(), 0);
  EXPECT_EQ(other->GetCheck(), 1) << "another group name";
  EXPECT_EQ(inPanel->GetCheck(), 1) << "another parent";

  // SetControlCheck leaves two radios checked. The click at (20, 20), inside top[0]'s 10..35 rows,
  // then clears both of them.
  top[2]->SetControlCheck(1);
  EXPECT_EQ(top[1]->GetCheck(), 1) << "SetControlCheck leaves the group alone";
  Click(d, CPoint(20, 20));
  EXPECT_EQ(top[0]->GetCheck(), 1);
  EXPECT_EQ(top[1]->GetCheck() + top[2]->GetCheck(), 0) << "a click resets the group";
  EXPECT_STREQ(top[0]->GetClassNameW(), "RadioButton");
}

TEST_F(ButtonsTest, Button2GroupsAndButton3Toggles) {
  TestDialog& d = MakeDialog(400, 200);
  MButton2* g[3];
  // The buttons span x 10..60, 70..120 and 130..180, so a click at x 20 hits g[0] and one at x 80
  // hits g[1].
  for (int i = 0; i < 3; ++i) g[i] = Add<MButton2>(d, 70u + i, CRect(10 + 60 * i, 10, 60 + 60 * i, 40), 1, 1);
  g[2]->SetGroupName("other");
  auto* three = Add<MButton3>(d, 80u, CRect(10, 100, 60, 130), 1, 1);

  Click(d, CPoint(20, 20));
  EXPECT_EQ(g[0]->GetCheck(), 1);
  g[2]->SetCheck(1);
  Click(d, CPoint(80, 20));
  EXPECT_EQ(g[1]->GetCheck(), 1);
  EXPECT_EQ(g[0]->GetCheck(), 0) << "same group unchecked";
  EXPECT_EQ(g[2]->GetCheck(), 1) << "other group untouched";
  d.notes.clear();
  // Clicking the already checked g[1] still sends PRESS then CLICK but does not uncheck it.
  Click(d, CPoint(80, 20));
  EXPECT_EQ(g[1]->GetCheck(), 1) << "a checked one stays checked";
  EXPECT_EQ(d.notes, (std::vector<Note>{{71, NOTIFY_PRESS, 0, 0}, {71, NOTIFY_CLICK, 0, 0}}));
  EXPECT_EQ(g[1]->GetDrawState(), 2) << "checked shows the pressed slice while hovered";

  // MButton3 flips its check on every click, ignoring groups.
  Click(d, CPoint(20, 110));
  EXPECT_EQ(three->GetCheck(), 1);
  Click(d, CPoint(20, 110));
  EXPECT_EQ(three->GetCheck(), 0);
  EXPECT_STREQ(g[0]->GetClassNameW(), "MButton2");
  // MButton3 reports the class name "MControl".
  EXPECT_STREQ(three->GetClassNameW(), "MControl");
}

TEST_F(ButtonsTest, Button2CheckedTitleIsDarkOnTheAccentPlate) {
  TestDialog& d = MakeDialog();
  auto* b = Add<MButton2>(d, 75u, CRect(10, 10, 110, 46), 1, 1);
  b->SetImage("img_button2.png", 4);
  b->SetTitle("\u2588\u2588");
  b->SetCheck(1);
  Repaint(d);
  // Pixel (14, 28) lies inside the checked plate but left of the centred title, so it shows the
  // accent. The title block in the middle is near-black.
  EXPECT_TRUE(Near(Pixel(d, 14, 28), kAccent)) << std::hex << Pixel(d, 14, 28);
  EXPECT_TRUE(AnyNear(d, CRect(40, 20, 80, 36), 0xFF050505, 8));
}

TEST_F(ButtonsTest, AnIconButtonsTitleNeverRunsUnderItsIcon) {
  TestDialog& d = MakeDialog();
  struct Case {
    const char* name;
    CRect text, icon;  // as set; empty: none
    int left;          // where the title's rectangle starts in the button
  };
  // The arrow icon is 16 wide, drawn from 8 without a rectangle of its own.
  const std::vector<Case> cases = {
      {"no rectangles: beside the default icon place", {}, {}, 8 + 16 + 6},
      {"a text rectangle of its own is kept", {26, 0, 146, 26}, {4, 0, 24, 26}, 26},
  };
  std::vector<DUI::Text::DrawnText> drawn;
  // The observer records each drawn text with its rectangle and ink, so positions are checked
  // without reading pixels. It captures the local vector, so it is reset to nullptr before the
  // test returns.
  DUI::Text::SetDrawObserver([&](const DUI::Text::DrawnText& t) { drawn.push_back(t); });
  int top = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The id 40 + top differs per case, 50 then 90, because the buttons are stacked 40 apart in
    // one dialog.
    auto* b = Add<CIconButton>(d, 40u + top, CRect(10, top, 160, top + 26), "Configurazione 1", 1, 1);
    b->SetImage("img_button.png", 4);
    b->SetIconImage("icon/icon_arrow_up.png", 4);
    // Text and icon rectangles are set only when a case gives a text rectangle. The default case
    // must land at 8 + 16 + 6 = 30.
    if (!c.text.IsRectEmpty()) b->SetTextRect(c.text, c.icon);
    drawn.clear();
    Repaint(d);
    int seen = 0;
    // The title is drawn once per slice. Each drawing must start at c.left or one pixel right of
    // it, and its ink must never start left of c.left.
    for (const DUI::Text::DrawnText& t : drawn) {
      if (t.text != "Configurazione 1") continue;
      ++seen;
      // In the button's own slices; the pressed one shifts the title a pixel.
      EXPECT_GE(t.rect.left, c.left);
      EXPECT_LE(t.rect.left, c.left + 1);
      EXPECT_GE(t.rect.left + t.ink.left, c.left);
    }
    // At least one drawing of the title must be seen, so the checks above cannot pass with nothing
    // drawn.
    EXPECT_GT(seen, 0);
    top += 40;
  }
  DUI::Text::SetDrawObserver(nullptr);
}

}  // namespace
}  // namespace wtest
