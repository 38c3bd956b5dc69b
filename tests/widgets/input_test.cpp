// Hover, capture, focus and notifications through injected input on a headless dialog.
#include "tests/widgets/WidgetFixture.h"
#include "widgets/core/Manager.h"

namespace wtest {
namespace {

using InputTest = WidgetTest;

// Two probes sit side by side on the same rows, y 10–40: a spans x 10–60 and b spans x 70–120. So
// (20,20) lands on a, (80,20) lands on b and (200,150) lands on neither.
TEST_F(InputTest, HoverFollowsThePointerAndPressFocusesAndNotifies) {
  TestDialog& d = MakeDialog();
  Probe* a = Add<Probe>(d, 10u, CRect(10, 10, 60, 40));
  Probe* b = Add<Probe>(d, 11u, CRect(70, 10, 120, 40));
  PaintManager& pm = d.GetPaintManager();

  Move(d, CPoint(20, 20));
  EXPECT_EQ(pm.GetHoverControl(), a);
  Move(d, CPoint(80, 20));
  EXPECT_EQ(pm.GetHoverControl(), b);
  // The hover has already moved to b, yet a's last move is the point over b, so the control being
  // left still receives that move.
  EXPECT_EQ(a->lastMove, CPoint(80, 20)) << "the old hover control sees the pointer leave";
  Move(d, CPoint(200, 150));
  EXPECT_EQ(pm.GetHoverControl(), nullptr);

  // One full click both focuses a and records PRESS then CLICK, in that order, each with a's id 10
  // and zero parameters.
  Click(d, CPoint(30, 20));
  EXPECT_EQ(pm.GetFocusControl(), a);
  EXPECT_TRUE(a->IsFocused());
  EXPECT_EQ(d.notes, (std::vector<Note>{{10, NOTIFY_PRESS, 0, 0}, {10, NOTIFY_CLICK, 0, 0}}));

  // Pressing another control moves the focus; the old one is told.
  Click(d, CPoint(90, 20));
  EXPECT_EQ(pm.GetFocusControl(), b);
  EXPECT_FALSE(a->IsFocused());
  EXPECT_EQ(a->focusOut, 1);
}

TEST_F(InputTest, PressedControlKeepsTheMouseUntilRelease) {
  TestDialog& d = MakeDialog();
  Probe* a = Add<Probe>(d, 10u, CRect(10, 10, 60, 40));
  Probe* b = Add<Probe>(d, 11u, CRect(70, 10, 120, 40));
  PaintManager& pm = d.GetPaintManager();

  // The pointer is moved onto a before the press, so a is already the hovered control when the
  // press arrives.
  Move(d, CPoint(20, 20));
  Down(d, CPoint(20, 20));
  EXPECT_TRUE(pm.IsCaptured());
  // The capture is also taken on the native window, which is what lets moves outside the client
  // area still reach the dialog.
  EXPECT_EQ(Native::GetCapture(), d.GetSafeHwnd());

  // b's move count is read before the drag, so the check below counts only moves made during the
  // drag.
  const int bMoves = b->moves;
  Move(d, CPoint(90, 20));  // over b, and then outside the window
  Move(d, CPoint(400, 300));
  EXPECT_EQ(a->lastMove, CPoint(400, 300)) << "moves outside still reach the pressed control";
  EXPECT_EQ(b->moves, bMoves) << "nothing else sees the drag";
  EXPECT_EQ(pm.GetHoverControl(), a);

  // The release outside the window ends the capture and reaches a, but leaves only the PRESS note,
  // and the hover is dropped because the pointer lies over nothing.
  Up(d, CPoint(400, 300));
  EXPECT_FALSE(pm.IsCaptured());
  EXPECT_EQ(a->ups, 1);
  EXPECT_EQ(d.notes, (std::vector<Note>{{10, NOTIFY_PRESS, 0, 0}})) << "a release outside is no click";
  EXPECT_EQ(pm.GetHoverControl(), nullptr);
}

TEST_F(InputTest, ControlWithoutResponseIsDrawnButGetsNoInput) {
  TestDialog& d = MakeDialog();
  // The probe is filled with the colour passed here, so the pixel check at the end can tell that
  // it was drawn.
  Probe* mute = Add<Probe>(d, 12u, CRect(10, 10, 60, 40), Color(0xFFFF0000));
  // With response 0 the probe must see none of the click or the Esc key, and the dialog must get
  // no notes.
  mute->SetRresponse(0);
  Click(d, CPoint(20, 20));
  Headless::KeyPress(kScanEsc);
  Pump(d);
  EXPECT_EQ(mute->moves + mute->downs + mute->ups + mute->keys, 0);
  EXPECT_TRUE(d.notes.empty());
  // A forced full repaint shows that the control still draws even though input passes it by.
  d.GetPaintManager().Invalidate();
  Pump(d);
  EXPECT_EQ(Pixel(d, 20, 20), 0xFFFF0000u);
}

TEST_F(InputTest, DoubleClickIsASecondPressUnlessTheControlTellsThemApart) {
  TestDialog& d = MakeDialog();
  Probe* plain = Add<Probe>(d, 20u, CRect(10, 10, 60, 40));
  Probe* dbl = Add<Probe>(d, 21u, CRect(70, 10, 120, 40));
  dbl->SetDblClk(1);
  dbl->SetNotifyDblClk(1);

  // Two quick clicks on plain give two presses and no double click, since plain never had
  // SetDblClk turned on.
  Click(d, CPoint(20, 20));
  Click(d, CPoint(20, 20));
  EXPECT_EQ(plain->downs, 2);
  EXPECT_EQ(plain->dblclks, 0);

  // Advancing the clock keeps the first click on dbl from pairing with the earlier clicks on
  // plain.
  Headless::AdvanceClock(1000);  // a new click sequence
  Click(d, CPoint(80, 20));
  Click(d, CPoint(80, 20));
  // On dbl the second click arrives as a double click instead of a press. With SetNotifyDblClk it
  // yields exactly one DBLCLK note, carrying id 21 and a non-zero lParam.
  EXPECT_EQ(dbl->downs, 1);
  EXPECT_EQ(dbl->dblclks, 1);
  ASSERT_FALSE(d.notes.empty());
  int threes = 0;
  for (const Note& n : d.notes)
    if (n.code == NOTIFY_DBLCLK) {
      ++threes;
      EXPECT_EQ(n.id, 21u);
      EXPECT_NE(n.lParam, 0) << "lParam points at the click point";
    }
  EXPECT_EQ(threes, 1);
}

TEST_F(InputTest, TabMovesFocusForwardShiftTabBackCtrlTabNot) {
  TestDialog& d = MakeDialog();
  Probe* a = Add<Probe>(d, 1u, CRect(10, 10, 30, 30));
  Probe* skip = Add<Probe>(d, 2u, CRect(40, 10, 60, 30));
  Probe* b = Add<Probe>(d, 3u, CRect(70, 10, 90, 30));
  Probe* hidden = Add<Probe>(d, 4u, CRect(100, 10, 120, 30));
  Probe* c = Add<Probe>(d, 5u, CRect(130, 10, 150, 30));
  // skip is never made a tab stop, and hidden is a tab stop that is then made invisible, so Tab
  // should visit only a, b and c.
  for (Probe* p : {a, b, hidden, c}) p->SetTabStop(1);
  hidden->SetVisible(0);
  (void)skip;
  PaintManager& pm = d.GetPaintManager();

  // press holds each modifier down, taps Tab, then releases the modifiers in the same order,
  // pumping after every step.
  auto press = [&](std::initializer_list<int> mods) {
    // Key state is read when a message is handled, so each key is handled before the next.
    for (int m : mods) {
      Headless::KeyDown(m);
      Pump(d);
    }
    Headless::KeyPress(kScanTab);
    Pump(d);
    for (int m : mods) {
      Headless::KeyUp(m);
      Pump(d);
    }
  };
  press({});
  EXPECT_EQ(pm.GetFocusControl(), a) << "from no focus, the first tab stop";
  press({});
  EXPECT_EQ(pm.GetFocusControl(), b) << "non-tab-stops are skipped";
  press({});
  EXPECT_EQ(pm.GetFocusControl(), c) << "invisible controls are skipped";
  press({});
  EXPECT_EQ(pm.GetFocusControl(), a) << "wraps to the start";
  // Shift+Tab from a wraps backwards to the last visible tab stop, c.
  press({kScanLShift});
  EXPECT_EQ(pm.GetFocusControl(), c) << "Shift+Tab goes back, wrapping";
  press({kScanLShift});
  EXPECT_EQ(pm.GetFocusControl(), b);
  // With Ctrl held, Tab leaves the focus on b and reaches b as a plain key: VK_TAB with the Ctrl
  // modifier.
  press({kScanLCtrl});
  EXPECT_EQ(pm.GetFocusControl(), b) << "Ctrl+Tab does not move the focus";
  EXPECT_EQ(b->lastKey, static_cast<unsigned>(VK_TAB)) << "it is an ordinary key for the controls";
  EXPECT_EQ(b->lastMods, static_cast<unsigned>(MOD_CTRL_KEY));
}

TEST_F(InputTest, TabReachesTheTabStopsOfPanelsInOrder) {
  TestDialog& d = MakeDialog();
  // a, then a page holding b and a group holding c, then a hidden and a disabled page, then a
  // tab stop with a child of its own (a stepper and its field), then e.
  Probe* a = Add<Probe>(d, 1u, CRect(10, 10, 30, 30));
  MPanel* page = Add<MPanel>(d, 2u, CRect(0, 40, 300, 200), 1);
  // child builds a Probe owned by parent, gives it the dialog's paint manager and makes it a tab
  // stop. Only its ancestors can then keep it out of the Tab order.
  auto child = [&d](MControl* parent, unsigned id, CRect r) {
    auto* p = new Probe(parent, id, r);
    parent->AddControl(p);
    p->SetManager(&d.GetPaintManager());
    p->SetTabStop(1);
    return p;
  };
  Probe* b = child(page, 3u, CRect(10, 50, 30, 70));
  // group is built by hand inside page and initialised with the paint manager, which gives c a
  // second level of nesting.
  auto* group = new MPanel(page, 4u, CRect(40, 50, 200, 100), 1);
  page->AddControl(group);
  group->InitControl(&d.GetPaintManager());
  Probe* c = child(group, 5u, CRect(50, 60, 70, 80));
  MPanel* hidden = Add<MPanel>(d, 6u, CRect(0, 210, 100, 240), 1);
  // The children of hidden, disabled and compound (ids 7, 9 and 11) are tab stops as well; the
  // expected order below reaches none of them.
  child(hidden, 7u, CRect(10, 215, 30, 235));
  hidden->SetVisible(0);
  MPanel* disabled = Add<MPanel>(d, 8u, CRect(110, 210, 200, 240), 1);
  child(disabled, 9u, CRect(120, 215, 140, 235));
  disabled->SetEnabled(0);
  Probe* compound = Add<Probe>(d, 10u, CRect(210, 210, 260, 240));
  compound->SetTabStop(1);
  child(compound, 11u, CRect(215, 215, 235, 235));
  Probe* e = Add<Probe>(d, 12u, CRect(270, 210, 290, 240));
  a->SetTabStop(1);
  e->SetTabStop(1);
  PaintManager& pm = d.GetPaintManager();
  auto tab = [&](bool shift) {
    if (shift) {
      Headless::KeyDown(kScanLShift);
      Pump(d);
    }
    Headless::KeyPress(kScanTab);
    Pump(d);
    if (shift) {
      Headless::KeyUp(kScanLShift);
      Pump(d);
    }
    return pm.GetFocusControl();
  };
  // The forward order is a, b inside page, c inside group, compound itself rather than its child,
  // e, and then back to a.
  const std::vector<MControl*> forward = {a, b, c, compound, e, a};
  for (size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(tab(false), forward[i]) << "stop " << i;
  // From a, Shift+Tab wraps to e, then compound, then steps down into group to c, which takes the
  // focus from compound.
  EXPECT_EQ(tab(true), e) << "Shift+Tab wraps backwards";
  EXPECT_EQ(tab(true), compound);
  EXPECT_EQ(tab(true), c) << "back into the group";
  EXPECT_TRUE(c->IsFocused());
  EXPECT_FALSE(compound->IsFocused());
}

TEST_F(InputTest, TheProgramsOwnLoopLetsTheWindowTakeTab) {
  // Manager::MessageLoop hands every message to Manager::PreTranslateMessage only: the window
  // the message is for must see it there, or Tab never moves the focus outside a modal loop.
  TestDialog& d = MakeDialog();
  Probe* a = Add<Probe>(d, 1u, CRect(10, 10, 30, 30));
  Probe* b = Add<Probe>(d, 2u, CRect(40, 10, 60, 30));
  a->SetTabStop(1);
  b->SetTabStop(1);
  // Only hwnd, message and wParam are set; every other field stays zero.
  MSG tab{};
  tab.hwnd = d.GetSafeHwnd();
  tab.message = WM_KEYDOWN;
  tab.wParam = VK_TAB;
  // Tab for the dialog's window is consumed (the call returns 1) and moves the focus from none to
  // a, then from a to b.
  EXPECT_EQ(DUI::Manager::PreTranslateMessage(&tab), 1) << "taken, not dispatched";
  EXPECT_EQ(d.GetPaintManager().GetFocusControl(), a);
  EXPECT_EQ(DUI::Manager::PreTranslateMessage(&tab), 1);
  EXPECT_EQ(d.GetPaintManager().GetFocusControl(), b);
  MSG other = tab;
  other.wParam = 'A';
  // A non-Tab key and a message with no window both return 0, which leaves them to be dispatched.
  EXPECT_EQ(DUI::Manager::PreTranslateMessage(&other), 0) << "other keys are dispatched";
  MSG nowhere = tab;
  nowhere.hwnd = nullptr;
  EXPECT_EQ(DUI::Manager::PreTranslateMessage(&nowhere), 0);
}

TEST_F(InputTest, KeysReachTheFocusedChildAndHotKeysNotify) {
  TestDialog& d = MakeDialog();
  // A panel passes its children's notifications on to the dialog unchanged.
  MPanel* parent = Add<MPanel>(d, 30u, CRect(10, 10, 200, 100), 1);
  // The child sits inside parent at (20,20)–(60,60), so the click at (30,30) lands on it.
  auto* child = new Probe(parent, 31u, CRect(20, 20, 60, 60));
  parent->AddControl(child);
  child->SetManager(&d.GetPaintManager());
  // The Ctrl+K hotkey together with SetNotifyKeys turns the child's key into a NOTIFY_KEY note.
  child->SetHotKey('K', MOD_CTRL_KEY);
  child->SetNotifyKeys(1);

  Click(d, CPoint(30, 30));  // focuses the child inside the parent
  EXPECT_EQ(d.GetPaintManager().GetFocusControl(), child);
  d.notes.clear();
  Move(d, CPoint(250, 150));  // over empty space: no control is hovered, so the focused child gets the key
  Headless::KeyDown(kScanLCtrl);
  Pump(d);
  // The notes are cleared again once Ctrl is down, so only what the K press produces is compared.
  d.notes.clear();
  Headless::KeyPress(14);  // K
  Pump(d);
  Headless::KeyUp(kScanLCtrl);
  Pump(d);
  EXPECT_EQ(child->lastKey, static_cast<unsigned>('K'));
  // The note carries the child's id 31, the key 'K', and MOD_CTRL_KEY as its last field.
  EXPECT_EQ(d.notes, (std::vector<Note>{{31, NOTIFY_KEY, 'K', static_cast<long>(MOD_CTRL_KEY)}}));
}

// The hovered control is offered a key first; the focused child gets it only when the hovered
// control does not take it.
TEST_F(InputTest, TheHoveredControlIsOfferedAKeyBeforeTheFocusedChild) {
  // Each case runs on a fresh dialog that is destroyed at the end of the loop, so nothing carries
  // over between cases.
  const struct {
    bool hoveredTakesIt;
    bool childGetsIt;
    const char* what;
  } cases[] = {
      {false, true, "the hovered control declines: the focused child gets the key"},
      {true, false, "the hovered control takes the key: the focused child never sees it"},
  };
  for (const auto& c : cases) {
    TestDialog& d = MakeDialog();
    MPanel* parent = Add<MPanel>(d, 30u, CRect(10, 10, 200, 100), 1);
    auto* child = new Probe(parent, 31u, CRect(20, 20, 60, 60));
    parent->AddControl(child);
    child->SetManager(&d.GetPaintManager());
    child->SetHotKey('K', MOD_CTRL_KEY);
    // hovered covers (220,120)–(290,180), so the later move to (250,150) makes it the hovered
    // control while the child keeps the focus.
    Probe* hovered = Add<Probe>(d, 40u, CRect(220, 120, 290, 180));
    // Only the second case gives the hovered control a Ctrl+K hotkey, and that alone decides
    // whether it takes the key.
    if (c.hoveredTakesIt) hovered->SetHotKey('K', MOD_CTRL_KEY);

    Click(d, CPoint(30, 30));
    ASSERT_EQ(d.GetPaintManager().GetFocusControl(), child) << c.what;
    Move(d, CPoint(250, 150));
    Headless::KeyDown(kScanLCtrl);
    Pump(d);
    Headless::KeyPress(14);  // K
    Pump(d);
    Headless::KeyUp(kScanLCtrl);
    Pump(d);
    // hovered records the K in both cases; the child records it only when hovered has no matching
    // hotkey.
    EXPECT_EQ(hovered->lastKey, static_cast<unsigned>('K')) << c.what;
    EXPECT_EQ(child->lastKey == static_cast<unsigned>('K'), c.childGetsIt) << c.what;
    d.DestroyWindow();
  }
}

// A control that moves under, away from or shows under a still pointer: hover is evaluated
// again once the current message is done.
TEST_F(InputTest, HoverFollowsControlsThatMoveOrShowUnderAStillPointer) {
  TestDialog& d = MakeDialog();
  PaintManager& pm = d.GetPaintManager();
  // p starts away from the pointer, which then rests at (150,100) with nothing hovered.
  Probe* p = Add<Probe>(d, 1u, CRect(10, 10, 60, 60));
  Move(d, CPoint(150, 100));
  ASSERT_EQ(pm.GetHoverControl(), nullptr);

  // Moving p's rect under the pointer, with no pointer move at all, is enough once Pump lets the
  // message finish. p then also gets a move at the pointer's spot.
  p->SetRect(CRect(130, 80, 180, 130));
  Pump(d);
  EXPECT_EQ(pm.GetHoverControl(), p) << "moved under the pointer";
  EXPECT_EQ(p->lastMove, CPoint(150, 100));

  p->SetRect(CRect(10, 10, 60, 60));
  Pump(d);
  EXPECT_EQ(pm.GetHoverControl(), nullptr) << "moved away from the pointer";

  // p is hidden before it moves back under the pointer and is then shown, so visibility alone
  // decides the hover.
  p->SetVisible(0);
  p->SetRect(CRect(130, 80, 180, 130));
  Pump(d);
  EXPECT_EQ(pm.GetHoverControl(), nullptr) << "hidden controls are never hovered";
  p->SetVisible(1);
  Pump(d);
  EXPECT_EQ(pm.GetHoverControl(), p) << "shown under the pointer";
}

TEST_F(InputTest, APressWhereThePointerRestsAfterAModalBoxStillClicks) {
  TestDialog& d = MakeDialog();
  PaintManager& pm = d.GetPaintManager();
  Add<Probe>(d, 10u, CRect(10, 10, 60, 40));
  Click(d, CPoint(20, 20));
  // box is a second 100×60 dialog owned by d; activating it is what should take d's hover away.
  TestDialog& box = MakeDialog(100, 60, d.GetSafeHwnd());
  Native::SetActiveWindow(box.GetSafeHwnd());
  Pump(d);
  ASSERT_EQ(pm.GetHoverControl(), nullptr) << "losing activation drops the hover";
  box.DestroyWindow();
  Headless::AdvanceClock(1000);  // the user reads the box: no double click
  Native::SetActiveWindow(d.GetSafeHwnd());
  Pump(d);
  d.notes.clear();

  // With no Move first, the press comes where the pointer already rested. It must still find the
  // control and give PRESS then CLICK.
  Down(d, CPoint(20, 20));  // no move in between: the pointer never left
  Up(d, CPoint(20, 20));
  EXPECT_EQ(d.notes, (std::vector<Note>{{10, NOTIFY_PRESS, 0, 0}, {10, NOTIFY_CLICK, 0, 0}}));
}

}  // namespace
}  // namespace wtest
