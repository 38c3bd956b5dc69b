// The combo box, its kept pop-up window and the list, through injected pointer and keys.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "widgets/controls/MComboBox.h"

namespace wtest {
namespace {

constexpr int kScanEnter = 40, kScanDown = 81, kScanUp = 82;

// Records, with each notification, whether the combo's list was still open.
class ComboDialog : public TestDialog {
 public:
  // Runs for every message the dialog gets, but records only the combo's NOTIFY_CLICK. For each
  // one it stores whether the list still looked open and what the combo's title was at that
  // moment. The tests compare these vectors to check that a choice closes the list and updates the
  // title before the owner hears of it.
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    if (combo && id == combo->GetControlID() && code == NOTIFY_CLICK) {
      // Either sign counts as open: the combo's dropped flag or a visible popup window. A notice
      // sent while only one of them has been cleared still records true.
      openDuringNotice.push_back(combo->IsDropped() != 0 ||
                                 (combo->GetPopup() && Native::IsWindowVisible(combo->GetPopup()->GetSafeHwnd())));
      titleDuringNotice.push_back(combo->GetTitle());
    }
    // Forwarding to the base keeps its note recording, which ComboNotes filters.
    return TestDialog::OnMessage(id, code, wParam, lParam);
  }
  // Set by the fixture right after the combo is added. Until then it is null, so any earlier
  // message is skipped by the first test in OnMessage.
  MComboBox* combo = nullptr;
  std::vector<bool> openDuringNotice;
  std::vector<std::string> titleDuringNotice;
};

class ComboTest : public WidgetTest {
 public:
  // The order matters: the dialog is created visible and focused, and only then is combo 12 added
  // at (20,20)-(220,52). That makes it 200 wide with its bottom at 52, which is where the popup's
  // expected width 200 and top kOrigin.y + 52 + 2 come from.
  void SetUp() override {
    WidgetTest::SetUp();
    dialogs_.push_back(std::make_unique<ComboDialog>());
    d = static_cast<ComboDialog*>(dialogs_.back().get());
    d->Create(nullptr, "Combo Dialog", WS_POPUP | WS_VISIBLE, 0, CRect(kOrigin.x, kOrigin.y, kOrigin.x + 400, kOrigin.y + 300));
    d->GetPaintManager().SetPaintPause(0);
    Native::SetFocus(d->GetSafeHwnd());
    // The dialog's pointer is filled in here, so OnMessage can only start recording after this
    // line.
    combo = Add<MComboBox>(*d, 12u, CRect(20, 20, 220, 52), "", 1, 1);
    d->combo = combo;
  }
  // Clears first, so each case starts from exactly n items, titled "Item i" and carrying data 100
  // + i.
  void Fill(int n) {
    combo->DelAllItems();
    for (int i = 0; i < n; ++i) combo->AddItem("Item " + std::to_string(i), 100 + i);
  }
  void ClickAt(CPoint pt) { Click(*d, pt); }
  // A press on the combo toggles its list. Because of that, Open also closes an open list, which
  // the "press on the combo" case relies on.
  void Open() {
    Headless::AdvanceClock(600);  // never a double click
    Click(*d, combo->GetRect().CenterPoint());
  }
  // Null while the combo has not made its popup yet. PopupVisible then reports false instead of
  // querying a null window.
  HWND PopupHwnd() const { return combo->GetPopup() ? combo->GetPopup()->GetSafeHwnd() : nullptr; }
  CRect PopupRect() const {
    CRect r;
    Native::GetWindowRect(PopupHwnd(), &r);
    return r;
  }
  bool PopupVisible() const { return PopupHwnd() && Native::IsWindowVisible(PopupHwnd()); }
  // A screen point on row i of the open list (the first rows, before any scrolling).
  CPoint RowPoint(int i) const {
    const CRect r = PopupRect();
    return CPoint(r.left + 40, r.top + 6 + i * 30 + 15);
  }
  // The pointer moves first so the list can track the row under it before the press. Each step is
  // pumped on its own, because a choice needs both the press and the release on the same row.
  void ClickScreen(CPoint screen) {
    Headless::MouseMove(screen);
    Pump(*d);
    Headless::MouseDown(Headless::Button::Left, screen);
    Pump(*d);
    Headless::MouseUp(Headless::Button::Left, screen);
    Pump(*d);
  }
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Pump(*d);
  }
  // Keeps only the notes from control 12, so notes sent by the dialog itself do not disturb the
  // comparisons.
  std::vector<Note> ComboNotes() const {
    std::vector<Note> out;
    for (const Note& n : d->notes)
      if (n.id == 12) out.push_back(n);
    return out;
  }

  ComboDialog* d = nullptr;
  MComboBox* combo = nullptr;
};

// The combo starts empty. InsertItem(-1) appends and returns the new index; an index equal to the
// count, or below -1, is refused with -1.
TEST_F(ComboTest, ItemOperationsKeepSelectionAndTitleTrue) {
  EXPECT_EQ(combo->InsertItem(-1, "a", 1), 0);
  EXPECT_EQ(combo->InsertItem(-1, "b", 2), 1);
  EXPECT_EQ(combo->InsertItem(2, "c", 3), -1);  // the count itself is refused
  EXPECT_EQ(combo->InsertItem(-2, "c", 3), -1);
  EXPECT_EQ(combo->AddItem("c", 2), 2);
  EXPECT_EQ(combo->GetItemCount(), 3);
  // Items b and c both carry data 2. The first match, b at index 1, becomes current. When no item
  // has the data, SelectData returns 0 and the selection stays put.
  EXPECT_EQ(combo->SelectData(2), 1);  // two items share 2: the first
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetTitle(), "b");
  EXPECT_EQ(combo->SelectData(9), 0);
  EXPECT_EQ(combo->GetCurSel(), 1);
  // An out-of-range SetCurSel, on either side, returns 0 and keeps the selection.
  EXPECT_EQ(combo->SetCurSel(3), 0);
  EXPECT_EQ(combo->SetCurSel(-2), 0);
  struct Step {
    const char* name;
    std::function<void(MComboBox*)> op;
    int sel;
    const char* title;
  };
  // The steps run in order on a, b, c with b current at 1. Inserting z at 0 moves b to index 2.
  // Deleting index 1 (a) moves it back to 1, and deleting the current item leaves no selection and
  // an empty title.
  const std::vector<Step> steps = {
      {"insert before", [](MComboBox* c) { c->InsertItem(0, "z", 0); }, 2, "b"},
      {"rename current", [](MComboBox* c) { c->SetItemText(2, "B"); }, 2, "B"},
      {"rename other", [](MComboBox* c) { c->SetItemText(0, "Z"); }, 2, "B"},
      {"delete before", [](MComboBox* c) { c->DeleteItem(1); }, 1, "B"},
      {"delete after", [](MComboBox* c) { c->DeleteItem(2); }, 1, "B"},
      {"bad delete", [](MComboBox* c) { EXPECT_EQ(c->DeleteItem(5), 0); }, 1, "B"},
      {"delete current", [](MComboBox* c) { c->DeleteItem(1); }, -1, ""},
      {"select", [](MComboBox* c) { c->SetCurSel(0); }, 0, "Z"},
      {"delete all", [](MComboBox* c) { c->DelAllItems(); }, -1, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.op(combo);
    EXPECT_EQ(combo->GetCurSel(), s.sel);
    EXPECT_EQ(combo->GetTitle(), s.title);
  }
  // With no items left, both data getters return 0, whether asked for the current item or for
  // index 0.
  EXPECT_EQ(combo->GetCurData(), 0);
  EXPECT_EQ(combo->GetItemData(0), 0);
}

TEST_F(ComboTest, ListHeightFollowsTheItemCount) {
  struct Case {
    int items, height;
    bool scrollBar;
  };
  // Heights are 12 of margins plus 30 per row, capped at eight rows: 8 rows give 252. With 20
  // items the height stays 252 and the scroll bar appears.
  for (const Case& c : std::vector<Case>{{0, 12, false}, {1, 42, false}, {3, 102, false}, {8, 252, false}, {20, 252, true}}) {
    SCOPED_TRACE(c.items);
    Fill(c.items);
    Open();
    ASSERT_TRUE(PopupVisible());
    const CRect r = PopupRect();
    EXPECT_EQ(r.Height(), c.height);
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.left, kOrigin.x + 20);
    EXPECT_EQ(r.top, kOrigin.y + 52 + 2);
    EXPECT_EQ(combo->GetPopup()->GetList()->GetScrollVertical()->IsVisible() != 0, c.scrollBar);
    EXPECT_EQ(Native::GetClassName(PopupHwnd()), "MWindow");
    EXPECT_EQ(Native::GetWindowText(PopupHwnd()), "ComboWnd");
    EXPECT_TRUE(Native::GetExStyle(PopupHwnd()) & WS_EX_LUMET_POPUP);
    // A draw state of 2 goes with an open list. The closing test expects a different value once
    // the list has shut.
    EXPECT_EQ(combo->GetDrawState(), 2);
    // Closing here is what lets the next case's Open open the list rather than toggle it shut.
    Key(kScanEsc);
    EXPECT_FALSE(PopupVisible());
  }
}

TEST_F(ComboTest, ListOpensUpwardWithoutRoomBelowAndStaysInTheWorkArea) {
  Fill(20);
  // The combo moves down to y 220..252, and the second SetScreen rectangle limits the popup to a
  // work area ending at 500. The expected result is a list opened upward, whose bottom sits 2
  // above the combo's top.
  combo->SetRect(CRect(20, 220, 220, 252));
  Headless::SetScreen(CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 500));
  Open();
  ASSERT_TRUE(combo->IsDropped());
  CRect r = PopupRect();
  EXPECT_EQ(r.bottom, kOrigin.y + 220 - 2);
  EXPECT_EQ(r.Height(), 252);
  Key(kScanEsc);
  // No room above either: pushed inside the work area.
  Headless::SetScreen(CRect(0, 0, 1920, 1080), CRect(0, 100, 1920, 400));
  // The work area is now 100..400, with room on neither side. The list keeps its full 252 height
  // and is shifted so its bottom meets 400, giving a top of 148.
  Open();
  r = PopupRect();
  EXPECT_EQ(r.top, 400 - 252);
  EXPECT_EQ(r.Height(), 252);
}

TEST_F(ComboTest, AChoiceHidesTheKeptWindowSelectsAndNotifiesLast) {
  Fill(5);
  Open();
  const HWND first = PopupHwnd();
  ASSERT_TRUE(PopupVisible());
  // Row 3 is clicked. The note's third field carries the chosen index, 3.
  ClickScreen(RowPoint(3));
  EXPECT_FALSE(PopupVisible());
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 3);
  EXPECT_EQ(combo->GetTitle(), "Item 3");
  ASSERT_EQ(ComboNotes(), (std::vector<Note>{{12, NOTIFY_CLICK, 3, 0}}));
  // A single false means the list was already closed when the notice arrived. The title was
  // already "Item 3" at that point.
  EXPECT_EQ(d->openDuringNotice, std::vector<bool>{false});
  EXPECT_EQ(d->titleDuringNotice, std::vector<std::string>{"Item 3"});
  // The same window opens again, refilled.
  combo->SetItemText(1, "Renamed");
  Open();
  // The popup window is kept between openings: the same handle comes back, and its rows are
  // refilled from the items, so the renamed text is what gets chosen next.
  EXPECT_EQ(PopupHwnd(), first);
  EXPECT_TRUE(Native::IsWindow(first));
  ClickScreen(RowPoint(1));
  EXPECT_EQ(combo->GetTitle(), "Renamed");
  // Press on one row and release on another: nothing.
  Open();
  d->notes.clear();
  // The press on row 0 and the release on row 2 are injected one by one, with the pointer moving
  // between them.
  Headless::MouseMove(RowPoint(0));
  Pump(*d);
  Headless::MouseDown(Headless::Button::Left, RowPoint(0));
  Pump(*d);
  Headless::MouseMove(RowPoint(2));
  Pump(*d);
  Headless::MouseUp(Headless::Button::Left, RowPoint(2));
  Pump(*d);
  EXPECT_TRUE(ComboNotes().empty());
  EXPECT_EQ(combo->GetTitle(), "Renamed");
}

TEST_F(ComboTest, EveryOtherWayOfClosingSendsNothingAndTheComboLearnsOfIt) {
  Fill(5);
  // Every case starts from selection 1. It must survive each kind of close, since none of them is
  // a choice.
  combo->SetCurSel(1);
  struct Case {
    const char* name;
    std::function<void(ComboTest&)> close;
  };
  const std::vector<Case> cases = {
      {"click elsewhere", [](ComboTest& t) { t.ClickAt(CPoint(350, 250)); }},
      {"escape", [](ComboTest& t) { t.Key(kScanEsc); }},
      {"hidden from outside",
       [](ComboTest&) { Native::ShowWindow(Native::FindWindow("MWindow", "ComboWnd"), SW_HIDE); }},
      {"items changed", [](ComboTest& t) { t.combo->AddItem("new", 7); }},
      {"owner loses the focus", [](ComboTest&) { Headless::SystemFocusLost(); }},
      {"press on the combo", [](ComboTest& t) { t.Open(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Focus is given back at the start of each round because the "owner loses the focus" case
    // takes it away before the next Open.
    Headless::SystemFocus(d->GetSafeHwnd());
    Pump(*d);
    d->notes.clear();
    Open();
    ASSERT_TRUE(PopupVisible());
    ASSERT_TRUE(combo->IsDropped());
    c.close(*this);
    Pump(*d);
    EXPECT_FALSE(PopupVisible());
    EXPECT_FALSE(combo->IsDropped());
    // The combo itself must learn of the close, even when the popup was hidden directly through
    // the window system.
    EXPECT_NE(combo->GetDrawState(), 2);
    EXPECT_TRUE(ComboNotes().empty());
    EXPECT_EQ(combo->GetCurSel(), 1);
  }
  // After all of that it opens and chooses as ever.
  Headless::SystemFocus(d->GetSafeHwnd());
  Open();
  ASSERT_TRUE(PopupVisible());
  // The combo must still open and choose normally after all the ways of closing above. Choosing
  // row 0 gives a single notice with index 0.
  ClickScreen(RowPoint(0));
  EXPECT_EQ(ComboNotes(), (std::vector<Note>{{12, NOTIFY_CLICK, 0, 0}}));
}

TEST_F(ComboTest, KeysAndWheelInALongList) {
  Fill(20);
  combo->SetCurSel(0);
  Open();
  CComboBoxList* list = combo->GetPopup()->GetList();
  // The hover starts on the current item, 0, with the list scrolled to the top.
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(list->GetHoverIndex(), 0);
  // Down from the selection to row 10 scrolls it into view; Enter chooses it.
  for (int i = 0; i < 10; ++i) Key(kScanDown);
  Key(kScanUp);
  // Ten presses of Down and one of Up leave the hover on item 9.
  EXPECT_EQ(list->GetHoverIndex(), 9);
  // Only eight rows show at a time. The top index must keep row 9 in view: top ≤ 9 and top + 8 ≥
  // 10.
  EXPECT_LE(list->GetTopIndex(), 9);
  EXPECT_GE(list->GetTopIndex() + 8, 10);
  Key(kScanEnter);
  EXPECT_FALSE(PopupVisible());
  EXPECT_EQ(combo->GetCurSel(), 9);
  EXPECT_EQ(ComboNotes(), (std::vector<Note>{{12, NOTIFY_CLICK, 9, 0}}));
  // The wheel scrolls the rows under the pointer.
  Open();
  const int top = list->GetTopIndex();
  // A negative wheel delta scrolls toward later rows. The large positive delta that follows
  // scrolls back and stops at index 0.
  Headless::Wheel(-3, RowPoint(2));
  Pump(*d);
  EXPECT_GT(list->GetTopIndex(), top);
  Headless::Wheel(30, RowPoint(2));
  Pump(*d);
  EXPECT_EQ(list->GetTopIndex(), 0);
}

TEST_F(ComboTest, ListInAScrolledPanelOpensBelowTheVisibleControl) {
  // The panel shows y 60..300 of the dialog, while the inner combo sits at y 400..432 of the
  // panel's content. The content is therefore taller than the panel's 240 pixels.
  auto* panel = Add<MPanel>(*d, 40u, CRect(0, 60, 400, 300), 1);
  // The nested combo is wired up by hand: it is added to the panel, then given the dialog's paint
  // manager and initialised with it.
  auto* inner = new MComboBox(panel, 41, CRect(20, 400, 220, 432), "", 1, 1);
  panel->AddControl(inner);
  inner->SetManager(&d->GetPaintManager());
  inner->InitControl(&d->GetPaintManager());
  panel->SetRect(CRect(0, 60, 400, 300));  // content 400 - 60 + 32 high: scrolls
  inner->AddItem("x", 1);
  // Scrolls the panel to its end. The visible combo is then offset pixels higher than its layout
  // position, so the click goes to 416 - offset.
  panel->GetScrollVertical()->SetScrollFinalPos();
  const int offset = panel->GetOffsetY();
  ASSERT_GT(offset, 0);
  const CPoint at(100, 416 - offset);
  Click(*d, at);
  ASSERT_TRUE(inner->IsDropped());
  CRect r;
  Native::GetWindowRect(inner->GetPopup()->GetSafeHwnd(), &r);
  // The popup follows the combo's scrolled position on screen, not its layout position: it opens 2
  // below the visible bottom, 432 - offset.
  EXPECT_EQ(r.top, kOrigin.y + 432 - offset + 2);
  EXPECT_EQ(r.left, kOrigin.x + 20);
}

}  // namespace
}  // namespace wtest
