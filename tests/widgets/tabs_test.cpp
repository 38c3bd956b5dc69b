// The tab control: layout, selection and pages, input, tooltips, small buttons and drawing.
#include <functional>

#include "tests/widgets/ControlsFixture.h"

namespace wtest {
namespace {

using TabsTest = ControlsTest;

// A page that counts the wheel and keys it receives.
class Page : public Probe {
 public:
  using Probe::Probe;
  // Counts wheel events delivered to this page; key counts come from Probe.
  int scrolls = 0;

 protected:
  // Counts each wheel event that reaches the page and returns 1.
  int OnControlScroll(int, unsigned, CPoint) override {
    ++scrolls;
    return 1;
  }
};

// A dialog whose handler moves the selection on to tab 2 whenever tab 1 is chosen.
class Redirecting : public TestDialog {
 public:
  MTabCtrl* tabs = nullptr;
  // The base handler runs first, so the note of the original selection is kept even when the
  // selection is moved on.
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    TestDialog::OnMessage(id, code, wParam, lParam);
    // tabs stays null until the test sets it, so selections during setup are not redirected.
    // wParam carries the newly selected index.
    if (tabs && code == NOTIFY_CLICK && wParam == 1) tabs->SetSelectItem(2);
    return 0;
  }
};

// pages[i] is the page of tab i, whose item id is 500 + i.
struct Strip {
  MTabCtrl* tabs;
  std::vector<Page*> pages;
};

// Builds the control through add, then inserts count tabs titled "Tab i" with ids 500 + i. Each
// tab gets a Page with id 300 + i, and the final 40 is passed to every InsertItem. Each page is
// registered with the paint manager before it is attached to its tab. t is never used.
Strip MakeStrip(WidgetTest& t, TestDialog& d, int type, CRect rect, int count,
                std::function<MTabCtrl*(TestDialog&, CRect)> add) {
  Strip s{add(d, rect), {}};
  s.tabs->SetTabType(type);
  for (int i = 0; i < count; ++i) {
    auto* page = new Page(&d, 300u + i, CRect(200, 0, 300, 100));
    d.GetPaintManager().AddControl(page);
    s.pages.push_back(page);
    s.tabs->InsertItem(500u + i, "Tab " + std::to_string(i), nullptr, page, -1, 40);
  }
  (void)t;
  return s;
}

TEST_F(TabsTest, Layout) {
  TestDialog& d = MakeDialog(500, 400);
  auto add = [this](TestDialog& dd, CRect r) { return Add<MTabCtrl>(dd, 400u, r, "", 1, 1); };

  // Preferred 120, minimum 80, 400 pixels, five tabs: 80 each.
  Strip h = MakeStrip(*this, d, TAB_TYPE_HORIZONTAL, CRect(0, 0, 400, 40), 5, add);
  h.tabs->SetTabCtrlHeight(40);
  // Five tabs at the preferred 120 need 600 pixels but only 400 exist. 400 / 5 = 80 is not below
  // the minimum of 80, so every tab is 80 wide.
  h.tabs->SetItemWidth(120, 80, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.tabs->GetItemInfo(i)->rect, CRect(80 * i, 0, 80 * i + 80, 40)) << i;
  // With room for them the preferred width holds.
  h.tabs->SetItemWidth(60, 50, 1);
  EXPECT_EQ(h.tabs->GetItemInfo(4)->rect.left, 240);
  // Hiding a tab moves the following ones left by one item width.
  h.tabs->SetItemVisible(1, 0);
  EXPECT_TRUE(h.tabs->GetItemInfo(1)->rect.IsRectEmpty());
  EXPECT_EQ(h.tabs->GetItemInfo(2)->rect.left, 60);
  // Paddings.
  h.tabs->SetLeftRightPading(7, 0);
  h.tabs->SetTopBottomPading(3, 0);
  // With 7 left and 3 top padding, tab 0 spans 7..67 across its 60 width and 3..43 across its 40
  // height.
  EXPECT_EQ(h.tabs->GetItemInfo(0)->rect, CRect(7, 3, 67, 43));
  // No visible tab at all: nothing to divide by.
  for (int i = 0; i < 5; ++i) h.tabs->SetItemVisible(i, 0);
  // Relaying out with every tab hidden must still succeed, and it leaves no selection (-1).
  h.tabs->SetItemWidth(120, 80, 1);
  EXPECT_EQ(h.tabs->GetSelectItem(), -1);
  // Destroys the first dialog before the vertical case builds its own.
  dialogs_.clear();

  // Vertical: column 190, item height 60, no padding.
  TestDialog& d2 = MakeDialog(500, 400);
  Strip v = MakeStrip(*this, d2, TAB_TYPE_VERTICAL, CRect(10, 20, 200, 400), 4, add);
  v.tabs->SetTabCtrlWidth(190);
  v.tabs->SetTabCtrlHeight(60);
  CRect third = v.tabs->GetItemInfo(2)->rect;
  third.OffsetRect(-10, -20);
  // After removing the control's (10,20) origin, tab i starts at 61 x i: 60 high with one pixel
  // between items, so the third tab is 122..182.
  EXPECT_EQ(third, CRect(0, 122, 190, 182));
  EXPECT_EQ(v.tabs->GetCtrlWidth(), 190);
  EXPECT_EQ(v.tabs->GetCtrlHeight(), 60);
}

TEST_F(TabsTest, SelectionNotifiesAndShowsExactlyItsPage) {
  TestDialog& d = MakeDialog(500, 400);
  Strip s = MakeStrip(*this, d, TAB_TYPE_HORIZONTAL, CRect(0, 0, 200, 40), 3,
                      [this](TestDialog& dd, CRect r) { return Add<MTabCtrl>(dd, 400u, r, "", 1, 1); });
  s.tabs->SetTabCtrlHeight(40);
  auto visible = [&] {
    std::vector<int> v;
    for (Page* p : s.pages) v.push_back(p->IsVisible());
    return v;
  };
  // SetSelectItem returns the index selected before the call: -1 on the first selection, and 1
  // when tab 1 is chosen again.
  EXPECT_EQ(s.tabs->SetSelectItem(0), -1);
  EXPECT_EQ(visible(), (std::vector<int>{1, 0, 0}));
  // Tabs are 40 wide here, so x 50 falls in tab 1 (40..80).
  Click(d, CPoint(50, 20));  // tab 1
  EXPECT_EQ(s.tabs->GetSelectItem(), 1);
  EXPECT_EQ(s.tabs->GetPrevSelectItem(), 0);
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(s.tabs->SetSelectItem(1), 1) << "the same tab again";
  // Every selection notifies with the new index in wParam, re-selecting the current tab included.
  EXPECT_EQ(d.notes, (std::vector<Note>{{400, NOTIFY_CLICK, 0, 0}, {400, NOTIFY_CLICK, 1, 0}, {400, NOTIFY_CLICK, 1, 0}}));

  d.notes.clear();
  // Out-of-range indexes change nothing, notify nobody, and return the current selection, 1.
  for (int bad : {-1, 3, 99}) EXPECT_EQ(s.tabs->SetSelectItem(bad), 1) << bad;
  EXPECT_TRUE(d.notes.empty()) << "bad indexes are ignored";
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 0}));

  // Hiding the control hides every page; showing it again brings back only the selected page.
  s.tabs->SetTabCtrlVisible(0);
  EXPECT_EQ(visible(), (std::vector<int>{0, 0, 0}));
  s.tabs->SetTabCtrlVisible(1);
  EXPECT_EQ(visible(), (std::vector<int>{0, 1, 0}));
}

TEST_F(TabsTest, HandlerThatSelectsAnotherTabGetsItsPage) {
  // The redirecting dialog is built by hand, since MakeDialog makes a plain TestDialog.
  dialogs_.push_back(std::make_unique<Redirecting>());
  auto& d = static_cast<Redirecting&>(*dialogs_.back());
  d.Create(nullptr, "Test Dialog", WS_POPUP | WS_VISIBLE, 0, CRect(100, 100, 600, 500));
  d.GetPaintManager().SetPaintPause(0);
  Strip s = MakeStrip(*this, d, TAB_TYPE_HORIZONTAL, CRect(0, 0, 200, 40), 3,
                      [this](TestDialog& dd, CRect r) { return Add<MTabCtrl>(dd, 400u, r, "", 1, 1); });
  // Set only after the strip is built, so its insertions are never redirected.
  d.tabs = s.tabs;
  s.tabs->SetSelectItem(1);
  EXPECT_EQ(s.tabs->GetSelectItem(), 2);
  // The nested selection wins: tab 2's page is the only one shown, and tab 1's page ends hidden.
  EXPECT_EQ(s.pages[0]->IsVisible() + s.pages[1]->IsVisible(), 0);
  EXPECT_EQ(s.pages[2]->IsVisible(), 1);
}

// With four tabs, deleting or hiding the selected index 2 moves the selection to the next tab (id
// 503). Deleting the selected last tab falls back to id 502. Changes to other tabs keep id 502
// silently, even when its index shifts.
TEST_F(TabsTest, DeletingAndHidingKeepTheSelectedTab) {
  enum Kind { Delete, Hide };
  const struct {
    const char* name;
    Kind what;
    int index;
    int selectedBefore;
    unsigned selectedId;  // id of the tab selected afterwards (0: none)
    bool notified;
  } cases[] = {
      {"delete before", Kind::Delete, 0, 2, 502, false},
      {"delete after", Kind::Delete, 3, 2, 502, false},
      {"delete the selected", Kind::Delete, 2, 2, 503, true},
      {"delete the selected last", Kind::Delete, 3, 3, 502, true},
      {"hide the selected", Kind::Hide, 2, 2, 503, true},
      {"hide another", Kind::Hide, 1, 2, 502, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog(500, 400);
    Strip s = MakeStrip(*this, d, TAB_TYPE_HORIZONTAL, CRect(0, 0, 200, 40), 4,
                        [this](TestDialog& dd, CRect r) { return Add<MTabCtrl>(dd, 400u, r, "", 1, 1); });
    s.tabs->SetSelectItem(c.selectedBefore);
    Page* before = s.pages[c.selectedBefore];
    d.notes.clear();
    if (c.what == Kind::Delete) s.tabs->DeleteItem(c.index);
    if (c.what == Kind::Hide) s.tabs->SetItemVisible(c.index, 0);
    // Ids are compared instead of indexes because a delete shifts the indexes of the later tabs.
    EXPECT_EQ(s.tabs->GetItemID(s.tabs->GetSelectItem()), c.selectedId);
    EXPECT_EQ(!d.notes.empty(), c.notified);
    // Pages are found by tab id minus 500, which still matches their place in s.pages.
    const Page* shown = s.pages[c.selectedId - 500];
    for (Page* p : s.pages) EXPECT_EQ(p->IsVisible(), p == shown ? 1 : 0) << p->GetControlID();
    if (c.notified) {
      EXPECT_FALSE(before->IsVisible());
    }
    dialogs_.clear();
  }
}

TEST_F(TabsTest, HoverTooltipWheelKeysAndSmallButtons) {
  TestDialog& d = MakeDialog(500, 400);
  Strip s = MakeStrip(*this, d, TAB_TYPE_HORIZONTAL, CRect(0, 0, 200, 40), 3,
                      [this](TestDialog& dd, CRect r) { return Add<MTabCtrl>(dd, 400u, r, "", 1, 1); });
  s.tabs->SetTabCtrlHeight(40);
  s.tabs->SetSelectItem(0);
  PaintManager& pm = d.GetPaintManager();

  Move(d, CPoint(50, 20));
  // x 50 is inside tab 1 (40..80), whose title becomes the tooltip.
  EXPECT_EQ(s.tabs->GetHoverItem(), 1);
  EXPECT_EQ(pm.GetTooltipText(), "Tab 1");
  Move(d, CPoint(90, 20));
  EXPECT_EQ(pm.GetTooltipText(), "Tab 2");
  Move(d, CPoint(150, 20));
  // The three 40-pixel tabs end at 120, so x 150 hovers nothing and clears the tooltip.
  EXPECT_EQ(s.tabs->GetHoverItem(), -1);
  EXPECT_EQ(pm.GetTooltipText(), "");
  const int renders = s.tabs->GetRenderCount();
  Move(d, CPoint(50, 20));
  Move(d, CPoint(10, 20));
  EXPECT_EQ(s.tabs->GetRenderCount(), renders) << "hover copies parts of the slices";

  // The wheel over the selected tab 0 reaches page 0. Over tab 1 it reaches neither page, so the
  // sum stays 1.
  Headless::Wheel(-1, Screen(CPoint(10, 20)));
  Pump(d);
  EXPECT_EQ(s.pages[0]->scrolls, 1) << "the wheel over the selected tab goes to its page";
  Headless::Wheel(-1, Screen(CPoint(50, 20)));
  Pump(d);
  EXPECT_EQ(s.pages[0]->scrolls + s.pages[1]->scrolls, 1) << "not over another tab";
  const int keys = s.pages[0]->keys;
  Move(d, CPoint(10, 20));
  Headless::KeyPress(81);  // down arrow
  Pump(d);
  EXPECT_GT(s.pages[0]->keys, keys);

  ASSERT_EQ(s.tabs->SetSmallButtonImage("btn_close.png"), 1);
  const CRect button = s.tabs->GetItemInfo(1)->buttonRect;
  ASSERT_FALSE(button.IsRectEmpty());
  // The small button's rect sits inside its own tab's rect.
  EXPECT_TRUE(s.tabs->GetItemInfo(1)->rect.PtInRect(button.TopLeft()));
  d.notes.clear();
  Click(d, CPoint(button.left + 2, button.top + 2));
  // A click on the small button reports NOTIFY_SECOND with the tab index 1 and leaves the
  // selection alone.
  EXPECT_EQ(d.notes, (std::vector<Note>{{400, NOTIFY_SECOND, 1, 0}}));
  EXPECT_EQ(s.tabs->GetSelectItem(), 0) << "the small button does not select";
}

TEST_F(TabsTest, VerticalTabsDrawTheSelectedTextInTheAccent) {
  TestDialog& d = MakeDialog(400, 300);
  auto* tabs = Add<MTabCtrl>(d, 401u, CRect(0, 0, 190, 250), "", 1, 1);
  tabs->SetTabType(TAB_TYPE_VERTICAL);
  tabs->SetTabCtrlWidth(190);
  tabs->SetTabCtrlHeight(60);
  tabs->SetImage("img_tabitem_bkg.png", 3);
  tabs->InsertItem(1, "\u2588\u2588\u2588\u2588", "icon/tab_home.png", nullptr);
  tabs->InsertItem(2, "\u2588\u2588\u2588\u2588", "icon/tab_key.png", nullptr);
  tabs->InsertItem(3, "", "icon/tab_dpi.png", nullptr);
  tabs->SetSelectItem(1);
  Repaint(d);
  // The text areas of tabs 0 and 1 in dialog pixels; tab 1 occupies 61..121.
  const CRect text0(75, 5, 180, 55), text1(75, 66, 180, 116);  // inside the window border
  EXPECT_TRUE(AnyNear(d, text1, kAccent, 8)) << "selected text in the accent";
  EXPECT_FALSE(AnyNear(d, text0, kAccent, 40));
  EXPECT_TRUE(AnyNear(d, text0, 0xFFFFFFFF, 8)) << "the others in white";
  EXPECT_TRUE(AnyNear(d, CRect(20, 78, 46, 104), kAccent, 8)) << "the selected icon frame";
  EXPECT_TRUE(Near(Pixel(d, 1, 90), kAccent, 8)) << "the selected background frame";
  // The third tab has an empty title, so no white text pixels appear in its area.
  EXPECT_FALSE(AnyNear(d, CRect(70, 122, 190, 182), 0xFFFFFFFF, 30)) << "an empty text shows nothing";
  // y 150 lies in the third item (122..182), so index 2 becomes selected.
  Click(d, CPoint(100, 150));
  EXPECT_EQ(tabs->GetSelectItem(), 2);
  EXPECT_FALSE(AnyNear(d, text1, kAccent, 40));
}

TEST_F(TabsTest, FrameCountsAreChecked) {
  TestDialog& d = MakeDialog();
  auto* tabs = Add<MTabCtrl>(d, 402u, CRect(0, 0, 190, 250), "", 1, 1);
  EXPECT_EQ(tabs->InsertItem(1, "a", "icon/tab_home.png", nullptr, 0), -1);
  EXPECT_EQ(tabs->InsertItem(1, "a", "icon/tab_home.png", nullptr, -5), -1);
  EXPECT_EQ(tabs->GetItemCount(), 0);
  EXPECT_EQ(tabs->InsertItem(1, "a", "icon/tab_home.png", nullptr, 1), 0);
  // A single frame makes the icon as wide as the whole image, 78 pixels.
  EXPECT_EQ(tabs->GetItemInfo(0)->iconWidth, 78) << "one frame: the whole strip";
  EXPECT_EQ(tabs->InsertItem(2, "b", "missing.png", nullptr, -1, 0), 1) << "a missing icon leaves no icon";
  EXPECT_EQ(tabs->GetItemInfo(1)->iconWidth, 0);
  EXPECT_EQ(tabs->SetImage("img_tabitem_bkg.png", 0), 0);
  EXPECT_EQ(tabs->SetImage("img_tabitem_bkg.png", 3), 1);
  // Rejected counts return 0 and keep the strip loaded by the accepted call.
  EXPECT_EQ(tabs->SetImage("img_tabitem_bkg.png", -1), 0);
  EXPECT_EQ(tabs->GetImageSize().cx, 190) << "the old strip stays";
  auto* button = Add<MButton>(d, 403u, CRect(0, 0, 10, 10), "", 1, 1);
  // A button icon with 0 frames is rejected in the same way.
  EXPECT_EQ(button->SetIconImage("icon/icon_rec.png", 0), 0);
}

}  // namespace
}  // namespace wtest
