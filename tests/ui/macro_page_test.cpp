// The macro page on a headless window over a real settings database and the emulated Vela,
// beside the button page (whose macro selector follows the macro list through the window's
// hook). Clicks and keys go in through the window layer on a virtual clock; what comes out
// is checked in the store (t_macro_data, t_macrorecord, t_key_macro_data), in the selector
// and in the macro bytes the emulated mouse received.
#include <gtest/gtest.h>

#include "tests/ui/MacroPageRig.h"
#include "ui/dialogs/RecordEditDlg.h"

namespace tavrick::ui {
namespace {

using namespace DUI;
using namespace macro_rig;

TEST_F(MacroPageTest, NewMacrosAreNamedShownAndListedInTheSelectorDeleteShowsThePreviousOne) {
  EXPECT_EQ(page_->ShownMacro(), 0);
  for (int id : {M::kInsert, M::kDeleteEvent, M::kDeleteAll}) EXPECT_FALSE(Get(id)->IsEnabled()) << id;
  ClickControl(M::kNew);
  ClickControl(M::kNew);
  ClickControl(M::kNew);
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Custom 1", "Custom 2", "Custom 3"}));
  EXPECT_EQ(SelectorItems(), MacroNames());
  std::vector<MacroInfo> stored;
  ASSERT_EQ(rig_.db.ListMacros(stored), 3);
  EXPECT_EQ(stored[2].name, "Custom 3");
  EXPECT_EQ(page_->ShownMacro(), stored[2].macro_id);
  EXPECT_EQ(Get<MacroList>(M::kMacroList)->GetCurSel(), 2);
  for (int id : {M::kInsert, M::kDeleteEvent, M::kDeleteAll}) EXPECT_TRUE(Get(id)->IsEnabled()) << id;

  // Deleting the second row shows the first; deleting the first shows none.
  ClickRow(M::kMacroList, 1);
  EXPECT_EQ(page_->ShownMacro(), stored[1].macro_id);
  ClickControl(M::kDelete);
  EXPECT_EQ(page_->ShownMacro(), stored[0].macro_id);
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Custom 1", "Custom 3"}));
  EXPECT_EQ(SelectorItems(), MacroNames());
  MacroInfo gone;
  EXPECT_FALSE(rig_.db.GetMacro(stored[1].macro_id, gone).ok());
  ClickRow(M::kMacroList, 0);
  ClickControl(M::kDelete);
  EXPECT_EQ(page_->ShownMacro(), 0);
  EXPECT_EQ(Get<MacroList>(M::kMacroList)->GetCurSel(), -1);
  for (int id : {M::kInsert, M::kDeleteEvent, M::kDeleteAll}) EXPECT_FALSE(Get(id)->IsEnabled()) << id;
  // A new macro is numbered after the rows left.
  ClickControl(M::kNew);
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Custom 3", "Custom 2"}));
}

TEST_F(MacroPageTest, EveryWayOfSelectingShowsThatMacroSoSavesGoToIt) {
  const int first = MakeMacro("First", {{"", 1, 50, 7}});
  const int second = MakeMacro("Second", {{"", 1, 60, 8}, {"", 1, 70, 9}});
  page_->Refresh();
  EXPECT_EQ(page_->ShownMacro(), first);
  // The row's edit button (code 9) selects and shows.
  auto* list = Get<MacroList>(M::kMacroList);
  const CRect edit = list->EditButtonRect(1);
  ClickScreen(edit.CenterPoint());
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(page_->ShownMacro(), second);
  EXPECT_EQ(ListRows().size(), 2u);
  // A right click on the first row selects it, shows it and opens the menu.
  const CRect row = list->RowRect(0);
  const CPoint at(list->GetRect().left + 30, (row.top + row.bottom) / 2);
  Headless::MouseMove(at);
  Pump();
  Headless::Click(Headless::Button::Right, at);
  Pump();
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(page_->ShownMacro(), first);
  Headless::KeyPress(kScanEsc);
  Pump();
  // Deleting every row saves to the shown macro only.
  ClickControl(M::kDeleteAll);
  EXPECT_TRUE(StoredRows(first).empty());
  EXPECT_EQ(StoredRows(second).size(), 2u);
}

TEST_F(MacroPageTest, PlaySettingsAreStoredAndTheFieldsLimited) {
  ClickControl(M::kNew);
  const int id = page_->ShownMacro();
  struct Step {
    int click;
    const char* typed;  // into the field the step names, or null
    int field;
    const char* shown;
    const char* tooltip;
    int delay_type, delay_time, play_type, play_times;
  } steps[] = {
      {M::kDelayFixed, nullptr, 0, "10", nullptr, 2, 10, 0, 1},
      {0, "0", M::kDelayField, "1", "1", 2, 1, 0, 1},
      {0, "20000", M::kDelayField, "10000", "10000", 2, 10000, 0, 1},
      {0, "250", M::kDelayField, "250", "10000", 2, 250, 0, 1},
      {0, "999", M::kCountField, "255", nullptr, 2, 250, 0, 255},
      {0, "0", M::kCountField, "1", nullptr, 2, 250, 0, 1},
      {0, "17", M::kCountField, "17", nullptr, 2, 250, 0, 17},
      {M::kLoopHeld, nullptr, 0, nullptr, nullptr, 2, 250, 1, 1},
      {M::kLoopToggle, nullptr, 0, nullptr, nullptr, 2, 250, 2, 1},
      {M::kDelayNone, nullptr, 0, nullptr, nullptr, 0, 250, 2, 1},
      {M::kDelayRecorded, nullptr, 0, nullptr, nullptr, 1, 250, 2, 1},
      {M::kLoopCount, nullptr, 0, nullptr, nullptr, 1, 250, 0, 1},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    if (s.click) ClickControl(s.click);
    if (s.typed) TypeInto(s.field, s.typed);
    if (s.shown) {
      EXPECT_EQ(Get<MEdit>(s.field ? s.field : M::kDelayField)->GetEditText(), s.shown);
    }
    if (s.tooltip) {
      EXPECT_EQ(Get(M::kDelayField)->GetTooltip(), s.tooltip);
    }
    const MacroInfo info = Stored(id);
    EXPECT_EQ(info.delay_type, s.delay_type);
    EXPECT_EQ(info.delay_time, s.delay_time);
    EXPECT_EQ(info.play_type, s.play_type);
    EXPECT_EQ(info.play_times, s.play_times);
  }
  EXPECT_FALSE(Get(M::kDelayField)->IsEnabled());
  EXPECT_TRUE(Get(M::kCountField)->IsEnabled());
  // Shown again, the radios and fields come from the store.
  ClickControl(M::kNew);
  ClickRow(M::kMacroList, 0);
  EXPECT_TRUE(Get<CRadioButton>(M::kDelayRecorded)->GetCheck());
  EXPECT_TRUE(Get<CRadioButton>(M::kLoopCount)->GetCheck());
}

TEST_F(MacroPageTest, RenameInPlaceReachesEveryProfileAndTheSelectorAnEmptyNameRestores) {
  const int id = MakeMacro("Burst", {});
  std::vector<ProfileRecord> profiles;
  ASSERT_EQ(rig_.db.ListProfiles(profiles), 4);
  for (const ProfileRecord& p : profiles) {
    KeyAssignment row;
    row.profile = p.profile;
    row.key_code = 3;
    row.macro_type = 4;
    row.macro_value = id;
    row.macro_desc = "Burst";
    ASSERT_GT(rig_.db.SaveKeyAssignment(row), 0);
  }
  page_->Refresh();
  buttons_->Refresh();
  auto* list = Get<MacroList>(M::kMacroList);
  auto rename = [&](const std::string& text) {
    const CRect row = list->RowRect(0);
    const CPoint at(list->GetRect().left + 30, (row.top + row.bottom) / 2);
    Headless::AdvanceClock(600);
    Headless::MouseMove(at);
    Pump();
    Headless::Click(Headless::Button::Left, at);
    Headless::Click(Headless::Button::Left, at);
    Pump();
    ASSERT_TRUE(list->IsEditing());
    list->GetEditWindow().Editor().SelectAll();
    if (text.empty()) Headless::KeyPress(42);  // Backspace
    else Headless::Text(text);
    Pump();
    Key(kScanEnter);
  };
  rename("Rapid fire");
  EXPECT_EQ(Stored(id).name, "Rapid fire");
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Rapid fire"}));
  EXPECT_EQ(SelectorItems(), MacroNames());
  for (const ProfileRecord& p : profiles) {
    KeyAssignment row;
    ASSERT_TRUE(rig_.db.GetKeyAssignment(p.profile, 3, row).ok());
    EXPECT_EQ(row.macro_desc, "Rapid fire") << p.profile;
  }
  rename("");
  EXPECT_EQ(Stored(id).name, "Rapid fire");
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"Rapid fire"}));
}


TEST_F(MacroPageTest, RecordingInEachDelayMode) {
  const Row a_down = KeyRow(true, "A", 65), a_up = KeyRow(false, "A", 65);
  const Row b_down = KeyRow(true, "B", 66), b_up = KeyRow(false, "B", 66);
  struct Case {
    int radio;
    const char* fixed;
    std::vector<Row> rows;
  } cases[] = {
      {M::kDelayNone, nullptr, {a_down, a_up, b_down, b_up}},
      // A 45 s pause is kept as 31000 ms; the stop adds the time since the last key (500 ms,
      // and the 600 ms the test's click waits so that it is no double click).
      {M::kDelayRecorded, nullptr, {a_down, Pause(100), a_up, Pause(31000), b_down, b_up, Pause(1100)}},
      // The fixed pause goes between events and after the last, never before the first.
      {M::kDelayFixed, "40", {a_down, Pause(40), a_up, Pause(40), b_down, Pause(40), b_up, Pause(40)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    ClickControl(M::kNew);
    const int id = page_->ShownMacro();
    ClickControl(c.radio);
    if (c.fixed) TypeInto(M::kDelayField, c.fixed);
    ClickControl(M::kRecord);
    ASSERT_TRUE(page_->Recording());
    EXPECT_TRUE(frame_locked_);
    EXPECT_FALSE(Get(M::kMacroList)->IsEnabled());
    EXPECT_EQ(Get<MButton>(M::kRecord)->GetTitle(), GetLanguageText(359));
    Headless::KeyDown(kScanA);
    Pump();
    Headless::AdvanceClock(100);
    Headless::KeyUp(kScanA);
    Pump();
    Headless::AdvanceClock(45000);
    Key(kScanB);
    Headless::AdvanceClock(500);
    Pump();
    ClickControl(M::kRecord);
    EXPECT_FALSE(page_->Recording());
    EXPECT_FALSE(frame_locked_);
    EXPECT_TRUE(Get(M::kMacroList)->IsEnabled());
    EXPECT_EQ(ListRows(), c.rows);
    EXPECT_EQ(StoredRows(id), c.rows);
  }
}

TEST_F(MacroPageTest, KeysGoToTheRecordingNotToTheFocusedButton) {
  ClickControl(M::kNew);
  ClickControl(M::kDelayNone);
  ClickControl(M::kRecord);
  // The record button took the focus with the click: Space and Enter would press it.
  Key(kScanSpace);
  Key(kScanEnter);
  Key(kScanTab);
  EXPECT_TRUE(page_->Recording());
  EXPECT_EQ(ListRows(), (std::vector<Row>{KeyRow(true, "Space", 32), KeyRow(false, "Space", 32), KeyRow(true, "Enter", 13),
                                          KeyRow(false, "Enter", 13), KeyRow(true, "Tab", 9), KeyRow(false, "Tab", 9)}));
}

TEST_F(MacroPageTest, RecordingStopsAtSixtyEventsAndWhenTheWindowLosesTheFocus) {
  ClickControl(M::kNew);
  const int id = page_->ShownMacro();
  ClickControl(M::kRecord);
  for (int i = 0; i < 29; ++i) {
    Headless::AdvanceClock(20);
    Key(kScanA);
  }
  // 58 events and their pauses: pauses do not count.
  ASSERT_TRUE(page_->Recording());
  AnswerBox();
  Headless::AdvanceClock(20);
  Key(kScanA);
  EXPECT_FALSE(page_->Recording());
  EXPECT_EQ(box_text_, GetLanguageText(386));
  EXPECT_EQ(Get<CRecordList>(M::kEvents)->GetEventCount(), 60);
  EXPECT_EQ(StoredRows(id).size(), ListRows().size());

  ClickControl(M::kNew);
  const int other = page_->ShownMacro();
  ClickControl(M::kRecord);
  Key(kScanA);
  Headless::AdvanceClock(300);
  Headless::SystemFocusLost();
  Pump();
  EXPECT_FALSE(page_->Recording());
  EXPECT_EQ(StoredRows(other), (std::vector<Row>{KeyRow(true, "A", 65), KeyRow(false, "A", 65), Pause(300)}));
  // Without a macro the record button only says so.
  ClickRow(M::kMacroList, 0);
  ClickControl(M::kDelete);
  ClickControl(M::kDelete);
  ASSERT_EQ(page_->ShownMacro(), 0);
  box_text_.clear();
  ClickControl(M::kRecord, false);
  AnswerBox();
  Pump();
  EXPECT_FALSE(page_->Recording());
  EXPECT_EQ(box_text_, GetLanguageText(387));
}

TEST_F(MacroPageTest, InsertsPairsAtTheSelectionAndRefusesPastTheLimits) {
  ClickControl(M::kNew);
  const int id = page_->ShownMacro();
  const Row lb_down{std::string(kDown) + "LB", 4, 1}, lb_up{std::string(kUp) + "LB", 5, 1};
  const Row rb_down{std::string(kDown) + "RB", 4, 2}, rb_up{std::string(kUp) + "RB", 5, 2};
  // No selection: appended.
  Native::PostMessage(window_.Host().GetSafeHwnd(), M::kInsertMenuMessage, 0, M::kItemLeft);
  Pump();
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{lb_down, Pause(10), lb_up, Pause(10)}));
  // Row 0 selected: after the first pause at or below it.
  ClickRow(M::kEvents, 0);
  Native::PostMessage(window_.Host().GetSafeHwnd(), M::kInsertMenuMessage, 0, M::kItemRight);
  Pump();
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{lb_down, Pause(10), rb_down, Pause(10), rb_up, Pause(10), lb_up, Pause(10)}));
  // The pair shares one stamp, the pauses have their own, and no two pairs share one.
  const auto items = Get<CRecordList>(M::kEvents)->GetRecordItems();
  EXPECT_EQ(items[2].timeStamp, items[4].timeStamp);
  EXPECT_EQ(items[0].timeStamp, items[6].timeStamp);
  EXPECT_NE(items[0].timeStamp, items[2].timeStamp);
  for (int p : {1, 3, 5, 7})
    for (int q : {0, 1, 2, 3, 4, 5, 6, 7})
      if (p != q) {
        EXPECT_NE(items[p].timeStamp, items[q].timeStamp) << p << " " << q;
      }

  // 200 rows: the insert button says the list is full and opens no menu.
  std::vector<MacroEventRow> pauses(200, {"10 ms", 1, 10, 0});
  for (int i = 0; i < 200; ++i) pauses[i].stamp = i;
  const int full = MakeMacro("Full", pauses);
  // 101 events: one more click would be beyond what the mouse plays.
  std::vector<MacroEventRow> many;
  for (int i = 0; i < 101; ++i) many.push_back({"", i % 2 ? 3 : 2, 65, i});
  const int busy = MakeMacro("Busy", many);
  page_->Refresh();
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    ClickRow(M::kMacroList, row);
    const int shown = page_->ShownMacro();
    ASSERT_TRUE(shown == full || shown == busy);
    const size_t before = StoredRows(shown).size();
    box_text_.clear();
    if (shown == full) ClickControl(M::kInsert, false);
    else Native::PostMessage(window_.Host().GetSafeHwnd(), M::kInsertMenuMessage, 0, M::kItemLeft);
    AnswerBox();
    Pump();
    EXPECT_EQ(box_text_, GetLanguageText(386));
    EXPECT_FALSE(Native::FindWindow("MenuWnd", "Menu Window") && Native::IsWindowVisible(Native::FindWindow("MenuWnd", "Menu Window")));
    EXPECT_EQ(StoredRows(shown).size(), before);
  }
}

TEST_F(MacroPageTest, TheKeyDialogInsertsOnlyOnOk) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // pressed in the dialog, after its field opened
    std::vector<Row> rows;
  } cases[] = {
      {"A then Enter on OK", {kScanA, kScanEnter}, {KeyRow(true, "A", 65), Pause(10), KeyRow(false, "A", 65), Pause(10)}},
      {"Esc is a key, then Enter", {kScanEsc, kScanEnter}, {KeyRow(true, "Esc", 27), Pause(10), KeyRow(false, "Esc", 27), Pause(10)}},
      {"Enter is a key, then Enter", {kScanEnter, kScanEnter}, {KeyRow(true, "Enter", 13), Pause(10), KeyRow(false, "Enter", 13), Pause(10)}},
      {"A then Esc cancels", {kScanA, kScanEsc}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickControl(M::kNew);
    const int id = page_->ShownMacro();
    bool seen = false;
    // Each key once the one before has been taken (its field open again for the first).
    std::function<void(size_t, int)> press = [&](size_t i, int turns) {
      Native::PostTask([&, i, turns] {
        HWND w = Native::FindWindow("MWindow", "RecordEditDlg");
        auto* dialog = w ? reinterpret_cast<MDialog*>(Native::GetWindowLongPtr(w, GWLP_USERDATA)) : nullptr;
        auto* field = dialog ? dynamic_cast<MEdit*>(dialog->GetPaintManager().GetControl(34)) : nullptr;
        if (!field || (i == 0 && !field->IsEditFocused())) {
          if (turns > 0) press(i, turns - 1);
          return;
        }
        seen = true;
        Headless::KeyPress(c.keys[i]);
        if (i + 1 < c.keys.size()) press(i + 1, 50);
      });
    };
    press(0, 50);
    Native::PostMessage(window_.Host().GetSafeHwnd(), M::kInsertMenuMessage, 0, M::kItemKey);
    Pump();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Native::FindWindow("MWindow", "RecordEditDlg"));
    EXPECT_EQ(StoredRows(id), c.rows);
  }
}

TEST_F(MacroPageTest, TheKeyDialogsFieldIsLeftByTabOrAClick) {
  using Dlg = RecordEditDlg;
  // A key pressed in the dialog, or a click on one of its controls.
  struct Step {
    int key;
    unsigned click;
  };
  const Step a{kScanA, 0}, b{kScanB, 0}, tab{kScanTab, 0}, enter{kScanEnter, 0}, esc{kScanEsc, 0};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Row> rows;
  } cases[] = {
      {"Tab is the key taken, then Enter on OK", {tab, enter}, {KeyRow(true, "Tab", 9), Pause(10), KeyRow(false, "Tab", 9), Pause(10)}},
      {"Tab on OK goes back to the field for another key", {a, tab, b, enter}, {KeyRow(true, "B", 66), Pause(10), KeyRow(false, "B", 66), Pause(10)}},
      {"a click on the field takes another key", {a, {0, Dlg::kFieldId}, b, enter}, {KeyRow(true, "B", 66), Pause(10), KeyRow(false, "B", 66), Pause(10)}},
      // Left by the click, the field takes no more keys: Esc is the dialog's again.
      {"a click beside the open field leaves it, then Esc cancels", {{0, Dlg::kLabelId}, esc}, {}},
      {"a click on the close button after a key cancels", {a, {0, Dlg::kCloseId}}, {}},
      {"a click on OK before any key inserts nothing", {{0, Dlg::kOkId}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickControl(M::kNew);
    const int id = page_->ShownMacro();
    bool opened = false, trapped = false;
    auto dialog = [] {
      HWND w = Native::FindWindow("MWindow", Dlg::kWindowTitle);
      return w ? reinterpret_cast<MDialog*>(Native::GetWindowLongPtr(w, GWLP_USERDATA)) : nullptr;
    };
    // Whatever the steps left open is closed (and counted) once they have been taken.
    std::function<void(int)> guard = [&](int turns) {
      Native::PostTask([&, turns] {
        if (turns > 0) return guard(turns - 1);
        if (MDialog* d = dialog()) {
          trapped = true;
          Native::PostMessage(d->GetSafeHwnd(), WM_CLOSE, 2, 0);
        }
      });
    };
    // Each step once the one before has been taken, the first once the field is open.
    std::function<void(size_t, int)> step = [&](size_t i, int turns) {
      Native::PostTask([&, i, turns] {
        MDialog* d = dialog();
        auto* field = d ? dynamic_cast<MEdit*>(d->GetPaintManager().GetControl(Dlg::kFieldId)) : nullptr;
        if (!field || (i == 0 && !field->IsEditFocused())) {
          if (turns > 0) step(i, turns - 1);
          return;
        }
        opened = true;
        const Step& s = c.steps[i];
        if (s.key) {
          Headless::KeyPress(s.key);
        } else {
          CRect window;
          Native::GetWindowRect(d->GetSafeHwnd(), &window);
          const CPoint at = d->GetPaintManager().GetControl(s.click)->GetRect().CenterPoint();
          const CPoint screen(window.left + at.x, window.top + at.y);
          Headless::AdvanceClock(600);
          Headless::MouseMove(screen);
          Headless::Click(Headless::Button::Left, screen);
        }
        if (i + 1 < c.steps.size()) step(i + 1, 50);
        else guard(20);
      });
    };
    step(0, 50);
    Native::PostMessage(window_.Host().GetSafeHwnd(), M::kInsertMenuMessage, 0, M::kItemKey);
    Pump();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(trapped) << "the dialog was still open after the last step";
    EXPECT_FALSE(Native::FindWindow("MWindow", Dlg::kWindowTitle));
    EXPECT_EQ(StoredRows(id), c.rows);
  }
}

TEST_F(MacroPageTest, TheEditedValueGoesToTheRowItWasOpenedFor) {
  const int id = MakeMacro("Edit", {{std::string(kDown) + "A", 2, 65, 5}, {"10 ms", 1, 10, 6},
                                    {std::string(kUp) + "A", 3, 65, 5}, {"20 ms", 1, 20, 7}});
  page_->Refresh();
  // A pause: typed, then a click on another row closes the field.
  ClickRow(M::kEvents, 1);
  ASSERT_TRUE(Get(M::kValueField)->IsVisible());
  Screenshot("macro-page-panel.png");
  TypeInto(M::kValueField, "250", false);
  ClickRow(M::kEvents, 3);
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{KeyRow(true, "A", 65), Pause(250), KeyRow(false, "A", 65), Pause(20)}));
  // A typed pause beyond the limit is limited.
  TypeInto(M::kValueField, "99999");
  EXPECT_EQ(StoredRows(id)[3], Pause(10000));
  // A key: the field takes one key, closes by itself and changes both rows of the stamp.
  ClickRow(M::kEvents, 0);
  ClickControl(M::kValueField);
  EXPECT_EQ(page_->CaptureMode(), M::kFieldMode);
  Key(kScanB);
  EXPECT_EQ(page_->CaptureMode(), 0);
  EXPECT_FALSE(Get<MEdit>(M::kValueField)->IsEditFocused());
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{KeyRow(true, "B", 66), Pause(250), KeyRow(false, "B", 66), Pause(10000)}));
  // Moving and deleting rows are saved at once.
  ClickRow(M::kEvents, 1);
  ClickControl(M::kUp);
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{Pause(250), KeyRow(true, "B", 66), KeyRow(false, "B", 66), Pause(10000)}));
  EXPECT_EQ(Get<CRecordList>(M::kEvents)->GetCurSel(), 0);
  ClickControl(M::kDown);
  ClickControl(M::kDown);
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{KeyRow(true, "B", 66), KeyRow(false, "B", 66), Pause(250), Pause(10000)}));
  ClickControl(M::kDeleteEvent);
  EXPECT_EQ(StoredRows(id), (std::vector<Row>{KeyRow(true, "B", 66), KeyRow(false, "B", 66), Pause(10000)}));
}

TEST_F(MacroPageTest, ABoundMacroReachesTheMouseAndFollowsAnEdit) {
  const int id = MakeMacro("Bound", {{"", 2, 65, 5}, {"", 1, 100, 6}, {"", 3, 65, 5}});
  KeyAssignment row;
  row.profile = rig_.session->CurrentProfile();
  row.key_code = 3;
  row.macro_type = 4;
  row.macro_value = id;
  row.macro_desc = "Bound";
  ASSERT_GT(rig_.db.SaveKeyAssignment(row), 0);
  page_->Refresh();
  // A change of the play settings sends it: A pressed, 100 ms, A released.
  ClickControl(M::kLoopHeld);
  EXPECT_EQ(commands_, std::vector<int>{command::kSendButtons});
  EXPECT_EQ(rig_.emu->Settings(unit_).macros[3], (Bytes{0x30, 0x64, 0x00, 0x04, 0xB0, 0x01, 0x00, 0x04}));
  // An edited pause follows.
  ClickRow(M::kEvents, 1);
  TypeInto(M::kValueField, "200");
  EXPECT_EQ(commands_.size(), 2u);
  EXPECT_EQ(rig_.emu->Settings(unit_).macros[3], (Bytes{0x30, 0xC8, 0x00, 0x04, 0xB0, 0x01, 0x00, 0x04}));
  // A macro nobody bound sends nothing.
  ClickControl(M::kNew);
  ClickControl(M::kLoopToggle);
  EXPECT_EQ(commands_.size(), 2u);
}

}  // namespace
}  // namespace tavrick::ui
