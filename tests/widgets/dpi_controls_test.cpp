// The DPI page's controls through injected input: the level cards, the slider and the
// report-rate row.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "widgets/controls/DPIControl.h"
#include "widgets/controls/DPISlider.h"
#include "widgets/controls/ReporteCtrl.h"

namespace wtest {
namespace {

constexpr int kScanEnter = 40, kScanEsc = 41;

class DpiControlsTest : public ControlsTest {
 public:
  void SetUp() override {
    ControlsTest::SetUp();
    d = &MakeDialog(1000, 300);
  }
  void ClickAt(CPoint pt) {
    Headless::AdvanceClock(600);  // never a double click
    Click(*d, pt);
  }
  std::vector<Note> NotesOf(unsigned id) const {
    std::vector<Note> out;
    for (const Note& n : d->notes)
      if (n.id == id) out.push_back(n);
    return out;
  }
  std::vector<unsigned> Codes(unsigned id) const {
    std::vector<unsigned> out;
    for (const Note& n : NotesOf(id)) out.push_back(n.code);
    return out;
  }
  DPIControl* Cards(int count) {
    auto* c = Add<DPIControl>(*d, 116u, CRect(10, 10, 810, 100), 1);
    for (int i = 0; i < count; ++i) c->AddItem(400 * (i + 1), 0x0000FF << (8 * (i % 3)));
    return c;
  }
  TestDialog* d = nullptr;
};

// Card i of the control at (10, 10): its left edge in the dialog.
int CardLeft(int i) { return 10 + 130 * i; }

TEST_F(DpiControlsTest, ReleaseInTheTopFortyPixelsAsksForTheColourBelowSelectsTheLevel) {
  DPIControl* cards = Cards(4);
  struct Case {
    int card, y;  // y within the card
    unsigned code;
    int colorItem;  // after the release
  };
  // x = 15 within the card stays clear of the value rectangle (24 .. 89).
  const std::vector<Case> cases = {
      {2, 0, NOTIFY_SECOND, 2},  {2, 39, NOTIFY_SECOND, 2}, {1, 40, NOTIFY_CLICK, 2},
      {3, 80, NOTIFY_CLICK, 2},  {0, 20, NOTIFY_SECOND, 0}, {3, 41, NOTIFY_CLICK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("card " + std::to_string(c.card) + " y " + std::to_string(c.y));
    d->notes.clear();
    ClickAt(CPoint(CardLeft(c.card) + 15, 10 + c.y));
    EXPECT_EQ(NotesOf(116), (std::vector<Note>{{116, c.code, 0, 0}}));
    EXPECT_EQ(cards->GetSelectItem(), c.card);
    EXPECT_EQ(cards->GetColorItem(), c.colorItem);
  }
  // Between two cards and past the last one nothing happens.
  d->notes.clear();
  ClickAt(CPoint(CardLeft(1) + 120, 60));
  ClickAt(CPoint(CardLeft(4) + 20, 60));
  EXPECT_TRUE(NotesOf(116).empty());
  EXPECT_EQ(cards->GetSelectItem(), 3);
}

TEST_F(DpiControlsTest, BadIndexesGiveTheDocumentedValues) {
  DPIControl* cards = Cards(3);
  EXPECT_EQ(cards->GetDPIValue(-1), 50);
  EXPECT_EQ(cards->GetDPIValue(3), 26000);
  EXPECT_EQ(cards->GetDPIValue(1), 800);
  EXPECT_EQ(cards->GetDPIColorValue(-1), 0);
  EXPECT_EQ(cards->GetDPIColorValue(3), 0);
  cards->SetDPIValue(5, 1234);
  cards->SetDPIColorValue(-2, 77);
  EXPECT_EQ(cards->GetDPIValue(2), 1200);
  EXPECT_EQ(cards->GetDPIColorValue(2), 0xFF0000);
}

TEST_F(DpiControlsTest, TheEditorBelongsToTheCardItOpenedOn) {
  DPIControl* cards = Cards(4);
  // A press on the value opens the editor on that card (30), the release selects it (2).
  ClickAt(CPoint(CardLeft(1) + 55, 70));
  EXPECT_EQ(Codes(116), (std::vector<unsigned>{NOTIFY_EDITOPEN, NOTIFY_CLICK}));
  ASSERT_TRUE(cards->IsEditing());
  EXPECT_EQ(cards->GetEditItem(), 1);
  EXPECT_EQ(cards->GetEditText(), "800");
  Headless::Text("1234");
  Pump(*d);
  EXPECT_EQ(cards->GetEditText(), "1234");

  // A press on another card closes the editor first: 29 arrives while the edit item is
  // still the card that was edited, then the new card is selected.
  d->notes.clear();
  std::vector<int> editItemAt29;
  ClickAt(CPoint(CardLeft(3) + 15, 80));
  EXPECT_EQ(Codes(116), (std::vector<unsigned>{NOTIFY_EDITCLOSE, NOTIFY_CLICK}));
  EXPECT_FALSE(cards->IsEditing());
  EXPECT_EQ(cards->GetEditItem(), 1);
  EXPECT_EQ(cards->GetEditText(), "1234");
  EXPECT_EQ(cards->GetSelectItem(), 3);

  // Enter commits; Esc closes without a 29.
  struct Case {
    int key;
    std::vector<unsigned> codes;
  };
  for (const Case& c : {Case{kScanEnter, {NOTIFY_EDITCLOSE}}, Case{kScanEsc, {}}}) {
    ClickAt(CPoint(CardLeft(2) + 55, 70));
    ASSERT_TRUE(cards->IsEditing());
    d->notes.clear();
    Headless::KeyPress(c.key);
    Pump(*d);
    EXPECT_FALSE(cards->IsEditing());
    EXPECT_EQ(Codes(116), c.codes) << c.key;
  }

  // Clearing the list drops what was typed: no 29, and no stage to apply it to.
  ClickAt(CPoint(CardLeft(0) + 55, 70));
  Headless::Text("9");
  Pump(*d);
  d->notes.clear();
  cards->ClearList();
  EXPECT_FALSE(cards->IsEditing());
  EXPECT_TRUE(NotesOf(116).empty());
  EXPECT_EQ(cards->GetEditItem(), -1);
  EXPECT_EQ(cards->GetHoverItem(), -1);
  EXPECT_EQ(cards->GetSelectItem(), 0);
  EXPECT_EQ(cards->GetItemCount(), 0);
}

TEST_F(DpiControlsTest, TheSelectedCardIsOutlinedInTheAccentAndALevelStoredAs255DrawsRed) {
  auto* cards = Add<DPIControl>(*d, 116u, CRect(10, 10, 810, 100), 1);
  cards->AddItem(800, 255);                  // COLORREF red
  cards->AddItem(1600, 0xFF0000);            // blue
  cards->AddItem(3200, 0x00FF00);            // green
  cards->SetSelectItem(1);
  Move(*d, CPoint(900, 250));                // no hover card
  Repaint(*d);
  // Bands: the middle of each card's top strip.
  EXPECT_TRUE(Near(Pixel(*d, CardLeft(0) + 15, 10 + 20), 0xFFFF0000)) << std::hex << Pixel(*d, CardLeft(0) + 15, 30);
  EXPECT_TRUE(Near(Pixel(*d, CardLeft(1) + 15, 10 + 20), 0xFF0000FF));
  EXPECT_TRUE(Near(Pixel(*d, CardLeft(2) + 15, 10 + 20), 0xFF00FF00));
  // The outline runs along the card's left edge below the band (x + 1 .. x + 3).
  const CRect selectedEdge(CardLeft(1), 10 + 60, CardLeft(1) + 3, 10 + 70);
  const CRect otherEdge(CardLeft(2), 10 + 60, CardLeft(2) + 3, 10 + 70);
  EXPECT_TRUE(AnyNear(*d, selectedEdge, kAccent, 30));
  EXPECT_FALSE(AnyNear(*d, otherEdge, kAccent, 60));
  // Hovering the body of the third card outlines it instead.
  Move(*d, CPoint(CardLeft(2) + 15, 10 + 70));
  Repaint(*d);
  EXPECT_TRUE(AnyNear(*d, CRect(CardLeft(2) + 1, 10 + 60, CardLeft(2) + 4, 10 + 70), kAccent, 30));
}

class DpiSliderTest : public DpiControlsTest {
 public:
  // The control at (20, 20), 920 wide: the track runs from x 100 to 856 in the dialog.
  DPISlider* Slider(int minimum, int maximum) {
    auto* s = Add<DPISlider>(*d, 117u, CRect(20, 20, 940, 90), 1, 1);
    s->SetMinProgress(minimum);
    s->SetMaxProgress(maximum);
    return s;
  }
  static int ThumbCentre(DPISlider* s) { return s->GetThumbRect().CenterPoint().x; }
};

TEST_F(DpiSliderTest, ProgressPlacesTheThumbAlongTheTrackAndStaysInsideIt) {
  struct Case {
    int minimum, maximum, value;
    int position;  // stored position
    int progress;  // GetProgress
    int centre;    // thumb centre x in the dialog
  };
  // Positions run over 0 .. maximum - minimum, so GetProgress never passes the maximum;
  // the track spans 756 pixels from x 100.
  const std::vector<Case> cases = {
      {1, 520, 1, 0, 1, 100},        {1, 520, 520, 519, 520, 856},  {1, 520, 600, 519, 520, 856},
      {1, 520, 261, 260, 261, 479},  {2, 520, 1, 0, 2, 100},        {1, 160, 161, 159, 160, 856},
      {1, 160, 81, 80, 81, 480},     {5, 5, 5, 0, 5, 100},          {5, 5, 900, 0, 5, 100},
      {2, 640, 2, 0, 2, 100},        {2, 640, 640, 638, 640, 856},  {2, 640, -40, 0, 2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " value " + std::to_string(c.value));
    DPISlider* s = Slider(c.minimum, c.maximum);
    s->SetProgress(c.value);
    EXPECT_EQ(s->GetPosition(), c.position);
    EXPECT_EQ(s->GetProgress(), c.progress);
    EXPECT_EQ(ThumbCentre(s), c.centre);
    EXPECT_EQ(s->GetThumbRect().Width(), 16);
    d->GetPaintManager().RemoveControl(s);
  }
}

TEST_F(DpiSliderTest, PointerMovesTheThumbWithinBothEndsAndReportsEachChange) {
  DPISlider* s = Slider(1, 160);
  s->SetProgress(81);
  struct Case {
    int x;          // dialog x of the press
    int progress;   // afterwards
    bool notified;  // code 8 with the progress
  };
  const std::vector<Case> cases = {
      {100, 1, true},    {100, 1, false},  {20, 1, false},   {856, 160, true},
      {935, 160, false}, {478, 81, true},  {483, 82, true},  {101, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x));
    d->notes.clear();
    ClickAt(CPoint(c.x, 60));
    EXPECT_EQ(s->GetProgress(), c.progress);
    std::vector<Note> expected;
    if (c.notified) expected.push_back({117, NOTIFY_SCROLL, static_cast<unsigned long>(c.progress), 0});
    expected.push_back({117, NOTIFY_CLICK, 0, 0});
    EXPECT_EQ(NotesOf(117), expected);
  }
  // A click on the thumb's centre keeps the value it shows, on every scale of the page.
  for (auto [minimum, maximum] : std::vector<std::pair<int, int>>{{1, 160}, {1, 232}, {2, 640}, {2, 520}, {1, 47}}) {
    DPISlider* t = Slider(minimum, maximum);
    t->SetRect(20, 120, 940, 190);
    for (int value = minimum; value <= maximum; value += std::max(1, (maximum - minimum) / 37)) {
      t->SetProgress(value);
      d->notes.clear();
      ClickAt(t->GetThumbRect().CenterPoint());
      ASSERT_EQ(t->GetProgress(), value) << minimum << ".." << maximum;
      ASSERT_EQ(Codes(117), std::vector<unsigned>{NOTIFY_CLICK}) << value;
    }
    d->GetPaintManager().RemoveControl(t);
  }
  // Equal ends: nothing to move, nothing divided by zero.
  DPISlider* flat = Slider(7, 7);
  flat->SetRect(20, 120, 920, 70);
  d->notes.clear();
  for (int x : {100, 500, 856, 999}) {
    flat->MoveThumbPos(CPoint(x, 150));
    EXPECT_EQ(flat->GetProgress(), 7);
  }
  EXPECT_TRUE(NotesOf(117).empty());
}

TEST_F(DpiSliderTest, DragFollowsThePointerUntilTheRelease) {
  DPISlider* s = Slider(1, 160);
  s->SetProgress(1);
  const CPoint thumb = s->GetThumbRect().CenterPoint();
  Move(*d, thumb);
  EXPECT_EQ(s->GetState(), 1);
  Down(*d, thumb);
  EXPECT_EQ(s->GetState(), 2);
  d->notes.clear();
  for (int x : {200, 300, 400, 999}) Move(*d, CPoint(x, thumb.y));
  // 160 positions over 756 pixels: x 200 → 21 (100 * 159 / 756 = 21.03 → position 21).
  std::vector<unsigned long> moved;
  for (const Note& n : NotesOf(117)) moved.push_back(n.wParam);
  EXPECT_EQ(moved, (std::vector<unsigned long>{22, 43, 64, 160}));
  Up(*d, CPoint(999, thumb.y));
  EXPECT_EQ(s->GetState(), 0);
  EXPECT_EQ(Codes(117).back(), NOTIFY_CLICK);
}

TEST_F(DpiControlsTest, ReportRateItemsReportPressAndReleaseWithTheirIndex) {
  auto* rates = Add<ReporteCtrl>(*d, 125u, CRect(10, 10, 900, 37), 1);
  const std::vector<std::pair<std::string, int>> items = {{"125Hz", 8}, {"250Hz", 4}, {"500Hz", 2}, {"1000Hz", 1}};
  for (const auto& [text, code] : items) rates->AddItem(text, code, 0);
  EXPECT_EQ(rates->GetSelectItem(), -1);
  for (int i : {2, 0, 3}) {
    d->notes.clear();
    ClickAt(CPoint(10 + 10 + 120 * i + 50, 20));
    EXPECT_EQ(NotesOf(125), (std::vector<Note>{{125, NOTIFY_PRESS, static_cast<unsigned long>(i), 0},
                                               {125, NOTIFY_CLICK, static_cast<unsigned long>(i), 0}}));
    EXPECT_EQ(rates->GetSelectItem(), i);
  }
  // The gap between two buttons and the space after the last are no item.
  d->notes.clear();
  ClickAt(CPoint(10 + 115, 20));
  ClickAt(CPoint(10 + 10 + 120 * 4 + 50, 20));
  EXPECT_TRUE(NotesOf(125).empty());
  EXPECT_EQ(rates->GetSelectItem(), 3);

  struct Case {
    int value, selected;
  };
  for (const Case& c : {Case{4, 1}, Case{1, 3}, Case{64, -1}, Case{8, 0}, Case{0, -1}}) {
    EXPECT_EQ(rates->SetSelectItemValue(c.value), c.selected) << c.value;
    EXPECT_EQ(rates->GetSelectItem(), c.selected) << c.value;
  }
  EXPECT_EQ(rates->GetItemKeyValue(3), 1);
  EXPECT_EQ(rates->GetItemKeyValue(4), 0);
  EXPECT_EQ(rates->GetItemKeyName(1), "250Hz");
  EXPECT_EQ(rates->GetItemKeyName(-1), "");
  rates->SetSelectItem(2);
  Move(*d, CPoint(900, 250));
  Repaint(*d);
  EXPECT_TRUE(AnyNear(*d, CRect(10 + 11 + 240, 14, 10 + 14 + 240, 30), kAccent, 30));
  EXPECT_FALSE(AnyNear(*d, CRect(10 + 11 + 120, 14, 10 + 14 + 120, 30), kAccent, 60));
  rates->DeleteAllItems();
  EXPECT_EQ(rates->GetSelectItem(), -1);
  EXPECT_EQ(rates->GetHoverItem(), -1);
  EXPECT_EQ(rates->GetItemCount(), 0);
}

}  // namespace
}  // namespace wtest
