// The button page's picture callouts (MouseCtrl) and button list (MouseKeyCtrl) through
// injected input and their pixels.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "widgets/controls/MouseCtrl.h"
#include "widgets/controls/MouseKeyCtrl.h"
#include "platform/gui/Canvas.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"

namespace wtest {
namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;

class ButtonMapTest : public ControlsTest {
 public:
  void SetUp() override {
    ControlsTest::SetUp();
    d = &MakeDialog(900, 700);
  }
  void Press(CPoint pt) {
    Headless::AdvanceClock(600);  // never a double click
    Down(*d, pt);
    Up(*d, pt);
  }
  void ClickAt(CPoint pt) {
    Headless::AdvanceClock(600);
    Click(*d, pt);
  }
  std::vector<Note> NotesOf(unsigned id) const {
    std::vector<Note> out;
    for (const Note& n : d->notes)
      if (n.id == id) out.push_back(n);
    return out;
  }
  // The picture at (20, 10), its labels to either side of the points below.
  MouseCtrl* Picture() {
    auto* c = Add<MouseCtrl>(*d, 108u, CRect(20, 10, 820, 610), 1);
    c->SetImage("img_key_bkg.png", 2);
    return c;
  }
  TestDialog* d = nullptr;
};

TEST_F(ButtonMapTest, LabelRectanglesFollowTheSideAndTheScale) {
  MouseCtrl* pic = Picture();
  struct Case {
    double scale;
    int side;
    CPoint start, end;
    CRect label;  // control coordinates
  };
  const std::vector<Case> cases = {
      // The label right of the end point.
      {1.0, 1, {120, 100}, {200, 100}, {201, 87, 267, 113}},
      {2.0, 1, {120, 100}, {200, 100}, {402, 174, 534, 226}},
      // Any other side: left of the start point.
      {1.0, 2, {300, 150}, {380, 150}, {233, 137, 297, 163}},
      {2.0, 2, {300, 150}, {380, 150}, {466, 274, 594, 326}},
      {1.0, 0, {100, 40}, {160, 40}, {33, 27, 97, 53}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + " side " + std::to_string(c.side));
    pic->DeleteAllItems();
    pic->SetScaleValue(c.scale);
    ASSERT_EQ(pic->AddItem("Left", 0, c.side, c.start, c.end, 0), 0);
    EXPECT_EQ(pic->GetItemLabel(0), c.label);
    // A move into the label's first and last pixel hovers it; one past does not.
    Move(*d, CPoint(20 + c.label.left, 10 + c.label.top));
    EXPECT_EQ(pic->GetHoverItem(), 0);
    Move(*d, CPoint(20 + c.label.right - 1, 10 + c.label.bottom - 1));
    EXPECT_EQ(pic->GetHoverItem(), 0);
    Move(*d, CPoint(20 + c.label.right, 10 + c.label.bottom - 1));
    EXPECT_EQ(pic->GetHoverItem(), -1);
  }
  // A scale set after the items moves their labels too.
  pic->SetScaleValue(1.0);
  EXPECT_EQ(pic->GetItemLabel(0), CRect(33, 27, 97, 53));
}

TEST_F(ButtonMapTest, ALongFunctionNameWidensItsLabelAwayFromTheLineWithinThePicture) {
  MouseCtrl* pic = Picture();  // 800 wide
  const std::string text = "Clique esquerdo duplo";
  const int needed = MRender::GetTextBounds(pic->GetGDIFont(), text).cx + 12;
  ASSERT_GT(needed, 66);
  ASSERT_LT(needed, 190);
  struct Case {
    const char* name;
    int side;
    CPoint start, end;
    CRect label;
  };
  const std::vector<Case> cases = {
      {"right of the line", 1, {120, 100}, {200, 100}, {201, 87, 201 + needed, 113}},
      {"left of the line", 2, {300, 150}, {380, 150}, {297 - needed, 137, 297, 163}},
      {"stopped by the left edge", 2, {100, 40}, {160, 40}, {0, 27, 97, 53}},
      {"stopped by the right edge", 1, {650, 100}, {700, 100}, {701, 87, 800, 113}},
  };
  std::vector<DUI::Text::DrawnText> drawn;
  DUI::Text::SetDrawObserver([&](const DUI::Text::DrawnText& t) { drawn.push_back(t); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pic->DeleteAllItems();
    drawn.clear();
    ASSERT_EQ(pic->AddItem("Left", 0, c.side, c.start, c.end, 0), 0);
    pic->SetItemText(0, text);
    EXPECT_EQ(pic->GetItemLabel(0), c.label);
    // The label is where the pointer finds it.
    Move(*d, CPoint(20 + c.label.left, 10 + c.label.top));
    EXPECT_EQ(pic->GetHoverItem(), 0);
    Move(*d, CPoint(20 + c.label.right, 10 + c.label.top));
    EXPECT_EQ(pic->GetHoverItem(), -1);
    // Drawn whole where the picture has the room.
    Repaint(*d);
    bool seen = false;
    for (const DUI::Text::DrawnText& t : drawn) {
      if (t.text != text) continue;
      seen = true;
      EXPECT_EQ(t.cut, c.label.Width() < needed);
    }
    EXPECT_TRUE(seen);
  }
  DUI::Text::SetDrawObserver(nullptr);
  // A short name keeps the label's own width.
  pic->SetItemText(0, "Left");
  EXPECT_EQ(pic->GetItemLabel(0), CRect(701, 87, 767, 113));
  // With the points' origin inside the control, the room left of it is the label's too: the
  // left-edge case above is drawn whole.
  pic->DeleteAllItems();
  pic->SetOrigin(CPoint(150, 0));
  pic->AddItem(text, 0, 2, {100, 40}, {160, 40}, 0);
  EXPECT_EQ(pic->GetItemLabel(0), CRect(247 - needed, 27, 247, 53));
  pic->SetOrigin(CPoint(0, 0));
  EXPECT_EQ(pic->GetItemLabel(0), CRect(0, 27, 97, 53));
}

TEST_F(ButtonMapTest, ListNamesTakeTheRoomTheyNeedWithAGapBeforeTheirFunction) {
  auto* list = Add<MouseKeyCtrl>(*d, 68u, CRect(20, 20, 320, 400), 1);  // rows 300 wide
  std::vector<DUI::Text::DrawnText> drawn;
  DUI::Text::SetDrawObserver([&](const DUI::Text::DrawnText& t) { drawn.push_back(t); });
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::string function;
    int split;  // where the functions start; -1: the widest name plus the gaps; -2: what the function leaves
  };
  const std::string longFunction = "A function with a name long enough to want half the row";
  const std::vector<Case> cases = {
      {"short names: 80", {"L", "R"}, "Left click", 80},
      {"the widest name sets it", {"Left", "Forward button"}, "Left click", -1},
      {"beyond 55 % while the function fits",
       {"Left", "Forward button, long name"}, "Left click", -1},
      {"no more than the widest function leaves",
       {"Left", "Forward button with a very long name indeed, longer than the row"}, "Left click", -2},
      {"55 % where neither fits", {"Left", "Forward button with a very long name indeed"}, longFunction, 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->DeleteAllItems();
    int widest = 0;
    for (const std::string& n : c.names) {
      list->AddItem(n, c.function, 0);
      widest = std::max(widest, MRender::GetTextBounds(list->GetGDIFont(), n).cx);
    }
    const int functionWidth = MRender::GetTextBounds(list->GetGDIFont(), c.function).cx;
    const int split = c.split == -1 ? 10 + widest + 8 : c.split == -2 ? 300 - functionWidth : c.split;
    // Each case shows what it says.
    if (c.split == -1) {
      ASSERT_LE(split, 300 - functionWidth);
    }
    if (c.split == -2) {
      ASSERT_GT(10 + widest + 8, split);
    }
    drawn.clear();
    Repaint(*d);
    int names = 0, functions = 0;
    for (const DUI::Text::DrawnText& t : drawn) {
      if (t.text == c.function) {
        ++functions;
        EXPECT_EQ(t.rect.left - drawn.front().rect.left, split - 10);
      } else {
        ++names;
        EXPECT_EQ(t.rect.Width(), split - 8 - 10);
        EXPECT_EQ(t.cut, t.natural.cx > split - 18) << t.text;
      }
    }
    EXPECT_EQ(names, static_cast<int>(c.names.size()));
    EXPECT_EQ(functions, static_cast<int>(c.names.size()));
  }
  DUI::Text::SetDrawObserver(nullptr);
}

TEST_F(ButtonMapTest, OneRepaintPerChangeOfHoverAcrossAdjacentLabels) {
  MouseCtrl* pic = Picture();
  // Two side-1 labels one above the other, touching: (201..267) x (87..113) and (113..139).
  pic->AddItem("A", 0, 1, {120, 100}, {200, 100}, 0);
  pic->AddItem("B", 1, 1, {120, 126}, {200, 126}, 1);
  Move(*d, CPoint(500, 500));
  struct Step {
    CPoint local;
    int hover;
    int repaints;
  };
  const std::vector<Step> steps = {
      {{210, 90}, 0, 1}, {{220, 100}, 0, 0}, {{230, 112}, 0, 0}, {{230, 113}, 1, 1},
      {{240, 138}, 1, 0}, {{240, 139}, -1, 1}, {{240, 150}, -1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.local.x) + "," + std::to_string(s.local.y));
    const int before = d->updates;
    Move(*d, CPoint(20 + s.local.x, 10 + s.local.y));
    EXPECT_EQ(pic->GetHoverItem(), s.hover);
    EXPECT_EQ(d->updates - before, s.repaints);
  }
}

TEST_F(ButtonMapTest, PressAndReleaseActOnTheHoverItemAndStaleIndexesAreGone) {
  MouseCtrl* pic = Picture();
  auto* list = Add<MouseKeyCtrl>(*d, 68u, CRect(20, 620, 420, 700), 1);
  for (auto* p : {pic}) {
    p->AddItem("A", 0, 1, {120, 100}, {200, 100}, 0);
    p->AddItem("B", 7, 2, {300, 150}, {380, 150}, 0);
  }
  list->AddItem("A", "Left click", 0);
  list->AddItem("B", "Right click", 7);

  ClickAt(CPoint(20 + 240, 10 + 150));
  EXPECT_EQ(NotesOf(108), (std::vector<Note>{{108, NOTIFY_PRESS, 1, 0}, {108, NOTIFY_CLICK, 1, 0}}));
  EXPECT_EQ(pic->GetSelectItem(), 1);
  EXPECT_EQ(pic->GetItemKeyValue(1), 7);
  ClickAt(CPoint(20 + 60, 620 + 45));  // row 1: y 40..70
  EXPECT_EQ(NotesOf(68), (std::vector<Note>{{68, NOTIFY_PRESS, 1, 0}, {68, NOTIFY_CLICK, 1, 0}}));
  EXPECT_EQ(list->GetSelectItem(), 1);

  // Bad indexes: 0 (also a key value, so callers check the index) and nothing set.
  for (int bad : {-1, 2, 99}) {
    EXPECT_EQ(pic->GetItemKeyValue(bad), 0);
    EXPECT_EQ(list->GetItemKeyValue(bad), 0);
    EXPECT_EQ(list->GetItemKeyName(bad), "");
  }
  const int before = d->updates;
  EXPECT_EQ(list->SetItemKeyDesc(2, "x"), 0);
  EXPECT_EQ(list->SetItemKeyDesc(-1, "x"), 0);
  EXPECT_EQ(d->updates, before) << "a bad index repaints nothing";
  EXPECT_EQ(list->SetItemKeyDesc(1, "Volume +"), 1);
  EXPECT_EQ(list->GetItemKeyDesc(1), "Volume +");

  // Emptied and refilled while the pointer rests on an item: hover and selection are gone,
  // and a press without a move selects nothing.
  Move(*d, CPoint(20 + 240, 10 + 150));
  ASSERT_EQ(pic->GetHoverItem(), 1);
  pic->DeleteAllItems();
  list->DeleteAllItems();
  EXPECT_EQ(pic->GetHoverItem(), -1);
  EXPECT_EQ(pic->GetSelectItem(), -1);
  EXPECT_EQ(list->GetHoverItem(), -1);
  EXPECT_EQ(list->GetSelectItem(), -1);
  pic->AddItem("A", 0, 1, {120, 100}, {200, 100}, 0);
  pic->AddItem("B", 7, 2, {300, 150}, {380, 150}, 0);
  d->notes.clear();
  Press(CPoint(20 + 240, 10 + 150));
  EXPECT_TRUE(NotesOf(108).empty());
  EXPECT_EQ(pic->GetSelectItem(), -1);
}

TEST_F(ButtonMapTest, ListRowsScaleAndAReleaseOutsideEveryRowMeansNoButton) {
  auto* list = Add<MouseKeyCtrl>(*d, 68u, CRect(20, 20, 420, 400), 1);
  list->SetImage("img_list_bkg.png", 2);
  for (int i = 0; i < 3; ++i) list->AddItem("Button " + std::to_string(i + 1), "Left click", i);
  struct Case {
    double scale;
    int index;
    CRect row;
  };
  for (const Case& c : std::vector<Case>{{1.0, 0, {0, 0, 400, 30}},
                                         {1.0, 2, {0, 80, 400, 110}},
                                         {2.0, 1, {0, 70, 400, 130}},
                                         {2.0, 2, {0, 140, 400, 200}},
                                         {1.5, 2, {0, 110, 400, 155}}}) {
    list->SetScaleValue(c.scale);
    EXPECT_EQ(list->GetRowRect(c.index), c.row) << c.scale << " row " << c.index;
  }
  list->SetScaleValue(2.0);
  EXPECT_EQ(list->RowsHeight(3), 210);
  // In the gap between rows 0 and 1 at scale 2 (y 60..69): no button.
  ClickAt(CPoint(30, 20 + 65));
  EXPECT_EQ(NotesOf(68), (std::vector<Note>{{68, NOTIFY_CLICK, static_cast<unsigned long>(-1L), 0}}));
  d->notes.clear();
  ClickAt(CPoint(30, 20 + 75));
  EXPECT_EQ(NotesOf(68), (std::vector<Note>{{68, NOTIFY_PRESS, 1, 0}, {68, NOTIFY_CLICK, 1, 0}}));
  d->notes.clear();
  ClickAt(CPoint(30, 20 + 300));  // below the last row
  EXPECT_EQ(NotesOf(68), (std::vector<Note>{{68, NOTIFY_CLICK, static_cast<unsigned long>(-1L), 0}}));
  EXPECT_EQ(list->GetSelectItem(), -1);
}

TEST_F(ButtonMapTest, TheSelectedLabelUsesTheLitFrameAndAnAccentCircle) {
  MouseCtrl* pic = Picture();
  pic->AddItem("A", 0, 1, {120, 100}, {200, 100}, 0);   // circle box (115, 97) .. (121, 103)
  pic->AddItem("B", 1, 2, {300, 150}, {380, 150}, 1);   // circle box (379, 147) .. (385, 153)
  pic->SetSelectItem(1);
  Move(*d, CPoint(880, 680));
  Repaint(*d);
  auto at = [](CRect r) { return CRect(20 + r.left, 10 + r.top, 20 + r.right, 10 + r.bottom); };
  // Labels: the selected one (233..297 x 137..163) is accent-filled, the other dark.
  EXPECT_TRUE(Near(Pixel(*d, 20 + 240, 10 + 140), kAccent, 10)) << std::hex << Pixel(*d, 260, 150);
  EXPECT_FALSE(AnyNear(*d, at(CRect(205, 90, 263, 111)), kAccent, 40));
  // Circles: the selected one outlined in the accent, the other in white.
  EXPECT_TRUE(AnyNear(*d, at(CRect(378, 146, 386, 154)), kAccent, 30));
  EXPECT_FALSE(AnyNear(*d, at(CRect(114, 96, 122, 104)), kAccent, 60));
  EXPECT_TRUE(AnyNear(*d, at(CRect(114, 96, 122, 104)), kWhite, 30));
  // Hovering the first label lights it too.
  Move(*d, CPoint(20 + 240, 10 + 100));
  Repaint(*d);
  EXPECT_TRUE(Near(Pixel(*d, 20 + 210, 10 + 92), kAccent, 10));
  EXPECT_TRUE(AnyNear(*d, at(CRect(114, 96, 122, 104)), kAccent, 30));
}

TEST_F(ButtonMapTest, ListRowsDrawTheLitFrameForTheSelectedRow) {
  auto* list = Add<MouseKeyCtrl>(*d, 68u, CRect(20, 20, 420, 400), 1);
  list->SetImage("img_list_bkg.png", 2);
  list->AddItem("Left", "Left click", 0);
  list->AddItem("Right", "Right click", 1);
  list->SetSelectItem(1);
  Move(*d, CPoint(880, 680));
  Repaint(*d);
  // The lit frame has the accent bar at its left edge (x 0..2 of the row).
  EXPECT_TRUE(AnyNear(*d, CRect(20, 20 + 45, 23, 20 + 55), kAccent, 20));
  EXPECT_FALSE(AnyNear(*d, CRect(20, 20 + 5, 23, 20 + 25), kAccent, 60));
}

TEST(ButtonMapFactory, ThePanelFactoryMakesBoth) {
  ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
  for (const char* name : {"MouseCtrl", "MouseKeyCtrl"}) {
    MControl* c = ControlFactory::Create(FactoryKind::Panel, name, nullptr, 5, CRect(0, 0, 10, 10), "", 1, 1);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(c->GetClassNameW(), name);
    delete c;
  }
  Native::Shutdown();
}

}  // namespace
}  // namespace wtest
