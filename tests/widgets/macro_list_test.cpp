// The list controls (MacroList, DListBox, CRecordList): operations, the scroll model, input
// and notifications, icon frames by pixel, the in-place rename and the list keys, all through
// injected input on a headless dialog.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "base/Text.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/PaintManager.h"

namespace wtest {
namespace {

// These are the scancodes the list tests press; kScanTab, kScanLShift and kScanLCtrl come from the
// fixture.
constexpr int kScanA = 4, kScanEnter = 40, kScanEsc = 41, kScanF2 = 59, kScanF10 = 67;
constexpr int kScanHome = 74, kScanPageUp = 75, kScanEnd = 77, kScanPageDown = 78, kScanDown = 81, kScanUp = 82;
constexpr int kScanMenu = 101;

constexpr unsigned kList = 40;
// A 200-pixel height holds five full 36-pixel rows (180 pixels), so six or more rows need the bar.
const CRect kRect(20, 20, 320, 220);  // 300 × 200

class ListTest : public WidgetTest {
 public:
  using WidgetTest::Click;
  using WidgetTest::Down;
  using WidgetTest::Move;
  using WidgetTest::Up;
  // Each test gets one 400×300 dialog. Table cases add a list to it and remove that list at the
  // end, so the next case starts from an empty dialog.
  void SetUp() override {
    WidgetTest::SetUp();
    d = &MakeDialog(400, 300);
  }
  template <class T>
  T* Make(int rows = 0) {
    T* list = Add<T>(*d, kList, kRect, 1);
    for (int i = 0; i < rows; ++i) AddRow(list, i);
    Pump(*d);
    return list;
  }
  // MacroList rows are "row i" with data 100 + i. CRecordList rows are "event i" with type 2,
  // value 30 + i and stamp 10 × i.
  static void AddRow(MacroList* l, int i) { l->AddString("row " + std::to_string(i), static_cast<long>(100 + i), 0); }
  static void AddRow(CRecordList* l, int i) { l->AddString("event " + std::to_string(i), 2, 30 + i, 10 * i); }
  // The centre of row i (item height 36, no scrolling) in client coordinates.
  static CPoint RowPoint(int i, int x = 150) { return CPoint(kRect.left + x, kRect.top + 36 * i + 18); }
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Pump(*d);
  }
  // Chord pumps between steps so the modifier is already down when the key is handled, and is
  // released only after it.
  void Chord(int modifier, int scancode) {
    Headless::KeyDown(modifier);
    Pump(*d);
    Headless::KeyPress(scancode);
    Pump(*d);
    Headless::KeyUp(modifier);
    Pump(*d);
  }
  void Type(const std::string& text) {
    Headless::Text(text);
    Pump(*d);
  }
  void DoubleClick(CPoint pt) {
    Click(*d, pt);
    Click(*d, pt);
  }
  // RightClick moves first so the list sees the pointer over the row, then presses and releases
  // the right button at the same screen point.
  void RightClick(CPoint pt) {
    Move(*d, pt);
    Headless::MouseDown(Headless::Button::Right, Screen(pt));
    Pump(*d);
    Headless::MouseUp(Headless::Button::Right, Screen(pt));
    Pump(*d);
  }
  // Notes keeps only the list's own notes and leaves out code 8, so each expectation lists just
  // the codes it names.
  std::vector<Note> Notes() const {
    std::vector<Note> out;
    for (const Note& n : d->notes)
      if (n.id == kList && n.code != 8) out.push_back(n);
    return out;
  }
  TestDialog* d = nullptr;
};

TEST_F(ListTest, MacroListOperationsRefuseBadIndexesAndChangeNothing) {
  MacroList* l = Make<MacroList>();
  EXPECT_EQ(l->AddString("first", 7L, 0), 0) << "AddString on an empty list";
  // Negative indexes other than -1, and an index equal to the count, are refused with -1 and add
  // nothing.
  EXPECT_EQ(l->InsertString(-2, "x", 0, 0), -1);
  EXPECT_EQ(l->InsertString(1, "x", 0, 0), -1) << "index equal to the count";
  EXPECT_EQ(l->GetItemCount(), 1);
  // Inserting at 0 pushes "first" to index 1, and -1 appends. The rows become zero, first, last
  // with data 5, 7 and 9.
  EXPECT_EQ(l->InsertString(0, "zero", 0, 5), 0);
  EXPECT_EQ(l->InsertString(-1, "last", 0, 9), 2);
  EXPECT_EQ(l->GetItemText(0), "zero");
  EXPECT_EQ(l->GetItemText(3), "");
  EXPECT_EQ(l->GetItemData(1), 7);
  EXPECT_EQ(l->GetItemData(-1), 0);
  // SetCurSel refuses index 3, one past the last row, but accepts -1 to clear; with no selection
  // GetCurData reads 0.
  EXPECT_EQ(l->SetCurSel(3), 0);
  EXPECT_EQ(l->SetCurSel(-1), 1);
  EXPECT_EQ(l->GetCurData(), 0) << "no selection";
  // SetCurData selects the row whose data is 9, which is index 2. It returns -1 for data that no
  // row holds.
  EXPECT_EQ(l->SetCurData(9), 2);
  EXPECT_EQ(l->GetCurSel(), 2);
  EXPECT_EQ(l->GetCurData(), 9);
  EXPECT_EQ(l->SetCurData(1234), -1);
  EXPECT_EQ(l->FindString("first"), 1);
  EXPECT_EQ(l->FindString("First"), -1) << "case-sensitive";
  EXPECT_EQ(l->FindItemData(5), 0);
  // Swapping a row with itself or with index 3 is refused; swapping 0 and 2 turns the rows into
  // last, first, zero.
  EXPECT_EQ(l->SwapItem(0, 0), 0);
  EXPECT_EQ(l->SwapItem(0, 3), 0);
  EXPECT_EQ(l->SwapItem(0, 2), 1);
  EXPECT_EQ(l->GetItemText(0), "last");
  EXPECT_EQ(l->ModifyItemString(5, "y"), 0);
  EXPECT_EQ(l->DeleteItem(3), 0);
  // Deleting index 1 removes "first" and clears the selection that was on row 2.
  EXPECT_EQ(l->DeleteItem(1), 1);
  EXPECT_EQ(l->GetCurSel(), -1) << "deleting resets the selection";
  EXPECT_EQ(l->GetItemRect(0), CRect());
  l->SetItemHeight(0);
  EXPECT_EQ(l->GetItemHeight(), 1) << "never zero: rows are found by dividing by it";
  // A zero scale is not kept: the scale read back stays positive.
  l->SetScaleValue(0.0f);
  EXPECT_GT(l->GetScaleValue(), 0.0f);
}

TEST_F(ListTest, ScrollBarAndWheelFollowTheContent) {
  const struct {
    int rows;
    bool bar;
    int afterOneNotch;
  } cases[] = {{3, false, 0}, {5, false, 0}, {10, true, 100}, {200, true, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    MacroList* l = Make<DListBox>(c.rows);
    MScroll* bar = l->GetScrollVertical();
    EXPECT_EQ(bar->IsVisible() != 0, c.bar);
    EXPECT_EQ(bar->GetScrollMaxRange(), 36 * c.rows);
    // The position is set to 0 first, so the notch is measured from the top.
    bar->SetScrollCurrentPos(0);
    Headless::Wheel(-1, Screen(RowPoint(1)));  // one notch towards the user
    Pump(*d);
    EXPECT_EQ(bar->GetScrollCurrentPos(), c.afterOneNotch);
    d->GetPaintManager().RemoveControl(l);
  }
}

TEST_F(ListTest, MacroListAddScrollsToTheEndTheRecordListDoesNot) {
  MacroList* macros = Make<MacroList>(20);
  // After 20 rows a MacroList sits at the end of its range, while a CRecordList with the same 20
  // rows stays at the top.
  EXPECT_EQ(macros->GetScrollVertical()->GetScrollCurrentPos(), macros->GetScrollVertical()->GetScrollMaxRange());
  d->GetPaintManager().RemoveControl(macros);
  CRecordList* records = Make<CRecordList>(20);
  EXPECT_EQ(records->GetScrollVertical()->GetScrollCurrentPos(), 0);
}

TEST_F(ListTest, PointerNotificationsOfEachList) {
  struct Case {
    const char* name;
    std::function<RowList*(ListTest&)> make;
    std::function<void(ListTest&)> act;
    std::vector<Note> notes;
    int selection;
  };
  // RowPoint(4) is at y 182, below the third row, which ends at 128, so it is empty space. The
  // selection is -1 in every case that acts there.
  const Case cases[] = {
      {"MacroList click on a row", [](ListTest& t) { return t.Make<MacroList>(3); },
       [](ListTest& t) { t.Click(*t.d, RowPoint(1)); }, {{kList, 2, 0, 0}}, 1},
      {"MacroList click on the edit button",
       [](ListTest& t) {
         MacroList* l = t.Make<MacroList>(3);
         // SetEditImage returns 1 here. The click below aims at x 273, the middle of the button it
         // adds.
         EXPECT_EQ(l->SetEditImage("btn_more.png", 4), 1);
         return l;
       },
       // Button: 24 wide, its right edge 15 from the row's right end (300 wide, no bar).
       [](ListTest& t) { t.Click(*t.d, RowPoint(2, 300 - 15 - 12)); }, {{kList, 9, 0, 0}}, 2},
      {"MacroList right release on empty space", [](ListTest& t) {
         MacroList* l = t.Make<MacroList>(3);
         // Row 1 is selected first, to show that a right release on empty space clears the
         // selection to -1.
         l->SetCurSel(1);
         return l;
       },
       [](ListTest& t) { t.RightClick(RowPoint(4)); }, {{kList, 5, static_cast<unsigned long>(-1), 0}}, -1},
      {"MacroList right release on a row", [](ListTest& t) { return t.Make<MacroList>(3); },
       [](ListTest& t) { t.RightClick(RowPoint(2)); }, {{kList, 5, 2, 0}}, 2},
      {"DListBox click: chosen", [](ListTest& t) { return t.Make<DListBox>(3); },
       [](ListTest& t) { t.Click(*t.d, RowPoint(0)); }, {{kList, 2, 0, 0}}, 0},
      {"DListBox click on empty space", [](ListTest& t) { return t.Make<DListBox>(3); },
       [](ListTest& t) { t.Click(*t.d, RowPoint(4)); }, {}, -1},
      {"CRecordList press and release on a row", [](ListTest& t) { return t.Make<CRecordList>(3); },
       [](ListTest& t) { t.Click(*t.d, RowPoint(1)); }, {{kList, 1, 1, 0}, {kList, 2, 0, 0}}, 1},
      {"CRecordList press on empty space", [](ListTest& t) { return t.Make<CRecordList>(3); },
       [](ListTest& t) { t.Click(*t.d, RowPoint(4)); }, {{kList, 1, static_cast<unsigned long>(-1), 0}}, -1},
      {"CRecordList right release on empty space clears and says nothing",
       [](ListTest& t) {
         CRecordList* l = t.Make<CRecordList>(3);
         // This starts like the MacroList case, but here the right release on empty space clears
         // the selection without sending a note.
         l->SetCurSel(1);
         return l;
       },
       [](ListTest& t) { t.RightClick(RowPoint(4)); }, {}, -1},
      {"CRecordList right release on a row", [](ListTest& t) { return t.Make<CRecordList>(3); },
       [](ListTest& t) { t.RightClick(RowPoint(0)); }, {{kList, 5, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RowList* l = c.make(*this);
    d->notes.clear();
    c.act(*this);
    EXPECT_EQ(Notes(), c.notes);
    EXPECT_EQ(l->GetCurSel(), c.selection);
    d->GetPaintManager().RemoveControl(l);
    // Parking the pointer at (390,290), outside kRect, leaves no hover over the next case's list.
    Move(*d, CPoint(390, 290));
  }
}

TEST_F(ListTest, RecordListValuesEventsAndTimeStamps) {
  CRecordList* l = Make<CRecordList>();
  // Types 1, 2, 3 and 1 are added with value and stamp 0, and two of these four rows count as
  // events.
  for (int type : {1, 2, 3, 1}) l->AddString("e", type, 0, 0);
  EXPECT_EQ(l->GetEventCount(), 2);
  EXPECT_EQ(l->GetSelectEvent(), -1) << "no selection";
  // Row 1 (type 2) reports 3, and row 0 (type 1) reports 0.
  l->SetCurSel(1);
  EXPECT_EQ(l->GetSelectEvent(), 3);
  l->SetCurSel(0);
  EXPECT_EQ(l->GetSelectEvent(), 0);

  l->DeleteAllItems();
  // Key 30 pressed (2) at 10, released (3); key 31 in between; an older press of key 30 first.
  const struct {
    int type, value, stamp;
  } rows[] = {{2, 30, 1}, {3, 30, 2}, {2, 30, 10}, {2, 31, 11}, {3, 30, 12}, {3, 30, 13}};
  for (const auto& r : rows) l->AddString("k", r.type, r.value, r.stamp);
  // The releases of key 30 at rows 4 and 5 and the press at row 2 all take stamp 99. Key 31 at row
  // 3 is skipped, and rows 0 and 1, before that press, keep their stamps.
  l->UpdateTimeStamp(3, 30, 99);
  std::vector<int> stamps;
  for (const RecordItem& r : l->GetRecordItems()) stamps.push_back(r.timeStamp);
  EXPECT_EQ(stamps, (std::vector<int>{1, 2, 99, 11, 99, 99})) << "stops at the nearest earlier press";

  // kept is a copy of the rows, taken before they are moved and deleted.
  std::vector<RecordItem> kept = l->GetRecordItems();
  // MoveTop(5) brings the last row (stamp 99) to the front and selects it. MoveBottom(0) then
  // sends the front row to index 5 and selects it there.
  l->MoveTop(5);
  EXPECT_EQ(l->GetCurSel(), 0);
  EXPECT_EQ(l->GetRecordItems().front().timeStamp, 99);
  l->MoveBottom(0);
  EXPECT_EQ(l->GetCurSel(), 5);
  l->DeleteAllItems();
  EXPECT_EQ(kept.size(), 6u) << "values taken before stay whole after the rows are gone";
  EXPECT_EQ(kept[3], (RecordItem{"k", 2, 31, 11}));
  std::string text = "untouched";
  int type = -7, value = -7, stamp = -7;
  // On an empty list GetRecordInfo fails and leaves its out parameters unchanged, and
  // UpdateDelayTime fails too.
  EXPECT_FALSE(l->GetRecordInfo(0, text, type, value, stamp));
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(l->UpdateDelayTime(5));
}

// Which frame of the icon strip the drawn icon at (x, y) is: the frame whose opaque pixels
// the drawing matches best.
int DrawnIconFrame(const Surface& frame, int x, int y) {
  // The strip is loaded from the skin path and cut into 8 frames of equal width fw, each h pixels
  // tall.
  cairo_surface_t* png = cairo_image_surface_create_from_png(PaintManager::SkinPath("icon/icon_list.png").c_str());
  const int fw = cairo_image_surface_get_width(png) / 8, h = cairo_image_surface_get_height(png);
  int best = -1, bestScore = -1;
  for (int f = 0; f < 8; ++f) {
    int score = 0;
    for (int py = 0; py < h; ++py) {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) +
                                                          py * cairo_image_surface_get_stride(png));
      for (int px = 0; px < fw; ++px) {
        const uint32_t p = row[f * fw + px];
        // Only pixels with alpha 230 or more take part, so transparent pixels and soft edges do
        // not count.
        if ((p >> 24) < 230) continue;
        const ARGB drawn = frame.GetPixel(x + px, y + py);
        int diff = 0;
        // The three channels below the alpha byte are compared; a pixel counts as a match when the
        // summed difference is under 60.
        for (int sh = 0; sh < 24; sh += 8)
          diff += std::abs(static_cast<int>((drawn >> sh) & 0xFF) - static_cast<int>((p >> sh) & 0xFF));
        if (diff < 60) ++score;
      }
    }
    // The strict comparison keeps the earlier frame on a tie. When nothing matches, frame 0 wins,
    // since a score of 0 beats -1.
    if (score > bestScore) {
      bestScore = score;
      best = f;
    }
  }
  cairo_surface_destroy(png);
  return best;
}

TEST_F(ListTest, RecordIconsArePickedByTypeAndSelectionByPixel) {
  CRecordList* l = Make<CRecordList>();
  // SetImage returns 1 once the 8-frame strip is loaded.
  ASSERT_EQ(l->SetImage("icon/icon_list.png", 8), 1);
  const struct {
    int type;
    bool selected;
    int frame;
  } rows[] = {{9, true, 1}, {1, false, 6}, {5, false, 4}, {2, false, 2}, {12, false, 0}};
  for (const auto& r : rows) l->AddString("e", r.type, 0, 0);
  l->SetCurSel(0);
  // The pointer is parked outside the list, so no hover changes how a row is drawn before the
  // frame is captured.
  Move(*d, CPoint(390, 290));
  Headless::Pump();
  const Surface frame = Headless::Frame(d->GetSafeHwnd());
  ASSERT_TRUE(frame.IsValid());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l->IconFrame(i), rows[i].frame) << "row " << i;
    // Icon 20 × 20 at x 90, centred in the 36-pixel row.
    EXPECT_EQ(DrawnIconFrame(frame, kRect.left + 90, kRect.top + 36 * i + 8), rows[i].frame) << "row " << i;
  }
}

TEST_F(ListTest, EmptyListsDrawNothing) {
  for (int kind = 0; kind < 3; ++kind) {
    RowList* l = kind == 0 ? static_cast<RowList*>(Make<MacroList>())
               : kind == 1 ? static_cast<RowList*>(Make<DListBox>())
                           : static_cast<RowList*>(Make<CRecordList>());
    // The record list gets the 8-frame icon strip plus a row image; the other two kinds get a
    // 2-frame list background.
    dynamic_cast<MControlFont*>(l)->SetImage(kind == 2 ? "icon/icon_list.png" : "img_list_bkg.png", kind == 2 ? 8 : 2);
    if (kind == 2) static_cast<CRecordList*>(l)->SetItemImage("img_list_bkg.png", 2);
    Headless::Pump();
    // A pixel near the bottom, where no row can be, gives the background, and row 0's centre must
    // match it when the list has no rows.
    const ARGB back = Pixel(*d, kRect.left + 150, kRect.bottom - 5);
    EXPECT_EQ(Pixel(*d, kRect.left + 150, kRect.top + 18), back) << kind << ": no row 0 in an empty list";
    d->GetPaintManager().RemoveControl(l);
  }
}

TEST_F(ListTest, RenameCommitsToTheEditedRowOnly) {
  using Step = std::function<void(ListTest&, MacroList*)>;
  // dblclick1 double-clicks row 1, which opens the editor on that row once EnableShowEdit is on.
  const Step dblclick1 = [](ListTest& t, MacroList*) { t.DoubleClick(RowPoint(1)); };
  struct Case {
    const char* name;
    bool dlistbox;
    Step open, act;
    std::vector<Note> notes;  // after the editor opened
    std::vector<std::string> texts;
  };
  // In each case the note's last field is the edited row: 1 after the double click, 2 for F2 on
  // row 2, and 0 for the right press on the DListBox's row 0.
  const Case cases[] = {
      {"Enter commits", false, dblclick1,
       [](ListTest& t, MacroList*) {
         t.Type("!");
         t.Key(kScanEnter);
       },
       {{kList, 29, 0, 1}}, {"row 0", "row 1!", "row 2"}},
      {"a press on another row commits the edited row", false, dblclick1,
       [](ListTest& t, MacroList*) {
         t.Type("!");
         // The press on row 2 first commits row 1's edit, which is why the 29 note comes before
         // the press's own note.
         t.Move(*t.d, RowPoint(2));
         t.Down(*t.d, RowPoint(2));
         t.Up(*t.d, RowPoint(2));
       },
       {{kList, 29, 0, 1}, {kList, 2, 0, 0}}, {"row 0", "row 1!", "row 2"}},
      {"Esc restores and says nothing", false, dblclick1,
       [](ListTest& t, MacroList*) {
         t.Type("!");
         t.Key(kScanEsc);
       },
       {}, {"row 0", "row 1", "row 2"}},
      {"deleting a row cancels the edit", false, dblclick1,
       [](ListTest& t, MacroList* l) {
         t.Type("!");
         // Deleting row 0 while row 1 is being edited ends the edit, so the later Enter commits
         // nothing and "row 1" keeps its text.
         l->DeleteItem(0);
         t.Key(kScanEnter);
       },
       {}, {"row 1", "row 2"}},
      {"DeleteAllItems cancels the edit", false, dblclick1,
       [](ListTest& t, MacroList* l) {
         t.Type("!");
         l->DeleteAllItems();
         // The row added after DeleteAllItems must not receive the text typed into the old editor.
         l->AddString("new", 1L, 0);
         t.Key(kScanEnter);
       },
       {}, {"new"}},
      {"unchanged text sends nothing", false, dblclick1, [](ListTest& t, MacroList*) { t.Key(kScanEnter); }, {},
       {"row 0", "row 1", "row 2"}},
      {"F2 opens it from the keyboard", false,
       [](ListTest& t, MacroList*) {
         t.Click(*t.d, RowPoint(2));
         t.Key(kScanF2);
       },
       [](ListTest& t, MacroList*) {
         t.Type("x");
         t.Key(kScanEnter);
       },
       {{kList, 29, 0, 2}}, {"row 0", "row 1", "row 2x"}},
      {"DListBox opens it by a right press; focus loss commits", true,
       [](ListTest& t, MacroList*) { t.RightClick(RowPoint(0)); },
       [](ListTest& t, MacroList*) {
         t.Type("?");
         // Taking the focus away with SetFocusControl(nullptr) commits "row 0?".
         t.d->GetPaintManager().SetFocusControl(nullptr);
       },
       {{kList, 29, 0, 0}}, {"row 0?", "row 1", "row 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from three rows with editing on, and the editor must already be open before
    // the notes are cleared.
    MacroList* l = c.dlistbox ? Make<DListBox>(3) : Make<MacroList>(3);
    l->EnableShowEdit(1);
    c.open(*this, l);
    ASSERT_TRUE(l->IsEditing());
    d->notes.clear();
    c.act(*this, l);
    EXPECT_FALSE(l->IsEditing());
    EXPECT_EQ(Notes(), c.notes);
    std::vector<std::string> texts;
    for (const auto& r : l->GetRows()) texts.push_back(r.text);
    EXPECT_EQ(texts, c.texts);
    d->GetPaintManager().RemoveControl(l);
    Move(*d, CPoint(390, 290));
  }
}

TEST_F(ListTest, EditLimitAppliesToTypingNotToTheOpeningText) {
  // The string is 40 copies of one character, each a single UTF-16 unit, so the lengths below
  // count characters.
  const std::string cjk40 = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "名";
    return s;
  }();
  const struct {
    bool dlistbox;
    std::string start, typed;
    size_t units;
    bool notified;
  } cases[] = {
      {false, "x", cjk40, 30, true},        // MacroList: 30 units
      {true, "x", cjk40 + cjk40 + cjk40, 120, true},  // DListBox: 120
      {false, cjk40, "", 40, false},        // a longer imported name stays whole
      {false, cjk40, "z", 40, false},       // and typing adds nothing to it
  };
  for (const auto& c : cases) {
    MacroList* l = c.dlistbox ? Make<DListBox>() : Make<MacroList>();
    // The text is added directly, so a long starting name is not cut, and OpenEditor opens on all
    // of it.
    l->AddString(c.start, 1L, 0);
    l->EnableShowEdit(1);
    d->notes.clear();
    l->SetCurSel(0);
    l->OpenEditor();
    ASSERT_TRUE(l->IsEditing());
    EXPECT_EQ(l->GetEditText(), c.start) << "opened with the whole text";
    if (!c.typed.empty()) Type(c.typed);
    Key(kScanEnter);
    // Typing stops at the limit: 30 units in a MacroList and 120 in a DListBox. A 40-unit start
    // keeps all 40 and a typed z is not added, so the text is unchanged and no note is sent.
    EXPECT_EQ(base::Utf16Length(l->GetItemText(0)), c.units);
    EXPECT_EQ(!Notes().empty(), c.notified);
    d->GetPaintManager().RemoveControl(l);
  }
}

TEST_F(ListTest, ListKeysMoveTheSelectionIntoView) {
  struct Case {
    const char* name;
    int kind;  // 0 MacroList, 1 DListBox, 2 CRecordList
    std::function<void(ListTest&)> keys;
    int selection;
    std::vector<unsigned> codes;
  };
  // Each case starts on 30 rows, scrolled to the top, with row 0 selected and the list focused;
  // codes lists the notes in order.
  const Case cases[] = {
      {"MacroList Down", 0, [](ListTest& t) { t.Key(kScanDown); }, 1, {2}},
      {"CRecordList Down", 2, [](ListTest& t) { t.Key(kScanDown); }, 1, {2}},
      {"DListBox Down says nothing", 1, [](ListTest& t) { t.Key(kScanDown); }, 1, {}},
      {"Up at the top stays", 0, [](ListTest& t) { t.Key(kScanUp); }, 0, {}},
      {"End", 0, [](ListTest& t) { t.Key(kScanEnd); }, 29, {2}},
      {"End then Home", 2, [](ListTest& t) { t.Key(kScanEnd); t.Key(kScanHome); }, 0, {2, 2}},
      {"Page Down moves a page (5 rows of 36 in 200)", 0, [](ListTest& t) { t.Key(kScanPageDown); }, 5, {2}},
      {"Page Up at the top", 1, [](ListTest& t) { t.Key(kScanPageUp); }, 0, {}},
      {"Enter chooses", 1, [](ListTest& t) { t.Key(kScanEnter); }, 0, {2}},
      {"Menu key", 0, [](ListTest& t) { t.Key(kScanMenu); }, 0, {5}},
      {"Shift+F10", 2, [](ListTest& t) { t.Chord(kScanLShift, kScanF10); }, 0, {5}},
      {"F10 alone is not the menu", 2, [](ListTest& t) { t.Key(kScanF10); }, 0, {}},
      {"Ctrl+A is nothing of the list", 0, [](ListTest& t) { t.Chord(kScanLCtrl, kScanA); }, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RowList* l = c.kind == 0 ? static_cast<RowList*>(Make<MacroList>(30))
               : c.kind == 1 ? static_cast<RowList*>(Make<DListBox>(30))
                             : static_cast<RowList*>(Make<CRecordList>(30));
    // A MacroList scrolls to its end as rows are added, so the position is set back to 0 and row 0
    // starts in view.
    l->GetScrollVertical()->SetScrollCurrentPos(0);
    l->SetCurSel(0);
    // Focus by Tab: the list is a tab stop.
    Key(kScanTab);
    ASSERT_TRUE(l->IsFocused());
    d->notes.clear();
    c.keys(*this);
    EXPECT_EQ(l->GetCurSel(), c.selection);
    std::vector<unsigned> codes;
    for (const Note& n : Notes()) codes.push_back(n.code);
    EXPECT_EQ(codes, c.codes);
    // Whatever the keys did, the selected row must lie fully inside kRect: its top at 20 or below,
    // its bottom at 220 or above.
    const CRect row = l->RowRect(l->GetCurSel());
    EXPECT_GE(row.top, kRect.top) << "selection in view";
    EXPECT_LE(row.top + l->GetItemHeight(), kRect.bottom) << "selection in view";
    // The focus is cleared before removal, so the next case's Tab starts from no focus.
    d->GetPaintManager().SetFocusControl(nullptr);
    d->GetPaintManager().RemoveControl(l);
  }
}

TEST_F(ListTest, KeysReachOnlyTheFocusedList) {
  // The list is never focused here, by Tab or by a click, so Down must leave it alone.
  MacroList* l = Make<MacroList>(5);
  l->SetCurSel(0);
  d->notes.clear();
  Key(kScanDown);
  EXPECT_EQ(l->GetCurSel(), 0) << "not focused: the key is someone else's";
  EXPECT_TRUE(Notes().empty());
}

}  // namespace
}  // namespace wtest
