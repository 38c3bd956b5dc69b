// The macro page's event list: the insert menu, moving and deleting rows, and the editing
// panel of one event.
#include <algorithm>
#include <cstdio>
#include <set>

#include "base/Number.h"
#include "platform/gui/Native.h"
#include "store/MacroEvents.h"
#include "ui/MacroPage.h"
#include "ui/MacroPageParts.h"
#include "ui/dialogs/RecordEditDlg.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MEdit.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MenuWnd.h"

namespace tavrick::ui {

using namespace DUI;
using namespace macro_page;

namespace {

// Key and button rows start with one of these prefixes, each followed by two spaces. KeyNameOfRow
// strips them again.
constexpr const char* kDownArrow = "\xE2\x86\x93  ";
constexpr const char* kUpArrow = "\xE2\x86\x91  ";

// For example, 10 gives "10 ms".
std::string PauseText(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d ms", ms);
  return text;
}

// The key name of a key row: its text without the arrow and two spaces, when it has them
// (imported texts are rebuilt, but nothing is assumed about a row's length).
std::string KeyNameOfRow(const std::string& text) {
  // For example, kDownArrow + "A" gives "A". A text shorter than the prefix compares fewer
  // characters, so it is returned whole.
  for (const char* prefix : {kDownArrow, kUpArrow}) {
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) == 0) return text.substr(p.size());
  }
  return text;
}

}  // namespace

// FreeStamp gathers every row's stamp, then counts up from `from` until it finds one not in use.
// For example, with stamps 5 and 6 in use, from = 5 gives 7.
int MacroPage::FreeStamp(int from) const {
  std::set<int> used;
  if (CRecordList* events = Events())
    for (const RecordItem& item : events->GetRecordItems()) used.insert(item.timeStamp);
  auto stamp = static_cast<unsigned>(from);
  while (used.count(static_cast<int>(stamp))) ++stamp;  // unsigned: wraps, never overflows
  return static_cast<int>(stamp);
}

int MacroPage::RowAfterSelection() const {
  CRecordList* events = Events();
  return events ? events->GetSelectEvent() : -1;
}

// ---- inserting ----------------------------------------------------------------------------

void MacroPage::OpenInsertMenu() {
  CRecordList* events = Events();
  MControl* button = Control(kInsert);
  // The menu opens only for a shown macro and needs the dialog to place it in screen coordinates.
  if (!events || !button || shown_id_ <= 0 || !context_.dialog) return;
  // The full list is checked before the menu opens. Insert checks again with the row count the
  // chosen item needs.
  if (events->GetItemCount() >= kRowLimit) {
    Notice(368, 386);
    return;
  }
  const CRect r = button->GetWindowPosRect();
  // The menu is placed 140 px above the insert button's top.
  CPoint at(r.left, r.top - 140);
  context_.dialog->ClientToScreen(&at);
  // A new menu replaces the previous one, which the unique_ptr destroys.
  menu_ = std::make_unique<MenuWnd>(context_.dialog);
  menu_->SetItemColor(Color(0xFFD0DEDB));
  if (!menu_->Create(Owner(), at, kInsertMenuMessage, 170)) return;
  menu_->AddMenu(Text(415).c_str(), kItemLeft, "img_menu_item.png");
  menu_->AddMenu(Text(416).c_str(), kItemMiddle, "img_menu_item.png");
  menu_->AddMenu(Text(417).c_str(), kItemRight, "img_menu_item.png");
  menu_->AddMenu(Text(397).c_str(), kItemKey, "img_menu_item.png");
  menu_->AddMenu(Text(398).c_str(), kItemDelay, "img_menu_item.png");
}

// A click, key or mouse item adds four rows (down, pause, up, pause), two of them device events; a
// pause adds one row. For example, 197 rows + 4 = 201 > 200 is refused with the notice.
void MacroPage::Insert(int item) {
  CRecordList* events = Events();
  if (!events || shown_id_ <= 0 || Recording()) return;
  const int rows = item == kItemDelay ? 1 : 4;
  const int device_events = item == kItemDelay ? 0 : 2;
  // The page holds 200 rows; the mouse plays at most 101 events that are not pauses.
  if (events->GetItemCount() + rows > kRowLimit || events->GetEventCount() + device_events > kMacroMaxDeviceEvents) {
    Notice(368, 386);
    return;
  }
  switch (item) {
    case kItemKey: {
      const int shown = shown_id_;
      RecordEditDlg dialog;
      const RecordEditDlg::Result key = dialog.Run(Owner());
      // Only OK inserts, and only into the macro the menu was opened for.
      if (!key.ok || key.code == 0 || key.name.empty() || shown != shown_id_) return;
      InsertPair(kKeyDown, kKeyUp, key.code, key.name);
      break;
    }
    case kItemLeft: InsertPair(kButtonDown, kButtonUp, 1, "LB"); break;
    case kItemMiddle: InsertPair(kButtonDown, kButtonUp, 4, "MB"); break;
    case kItemRight: InsertPair(kButtonDown, kButtonUp, 2, "RB"); break;
    case kItemDelay: {
      const int p = RowAfterSelection();
      // The stamp starts from the clock's low 32 bits and moves past stamps already in use.
      const int stamp = FreeStamp(static_cast<int>(Native::Now() & 0xFFFFFFFFu));
      events->InsertString(p, PauseText(10), kPause, 10, stamp);
      break;
    }
    default: return;
  }
  // Each successful insert is stored at once. Unknown items return before this line.
  SaveEvents();
}

void MacroPage::InsertPair(int down_type, int up_type, int value, const std::string& name) {
  CRecordList* events = Events();
  if (!events) return;
  // With a selected row, the four rows go after it at p+1 to p+4 in order. Without one, each is
  // inserted at -1.
  const int p = RowAfterSelection();
  // The pair shares one stamp (editing one edits both); each pause has its own.
  const int t = FreeStamp(static_cast<int>(Native::Now() & 0xFFFFFFFFu));
  const int t1 = FreeStamp(static_cast<int>(static_cast<unsigned>(t) + 1u));
  int t2 = FreeStamp(static_cast<int>(static_cast<unsigned>(t1) + 1u));
  if (t2 == t) t2 = FreeStamp(static_cast<int>(static_cast<unsigned>(t) + 1u));
  const struct {
    std::string text;
    int type, value, stamp;
  } rows[] = {
      {kDownArrow + name, down_type, value, t},
      {PauseText(10), kPause, 10, t1},
      {kUpArrow + name, up_type, value, t},
      {PauseText(10), kPause, 10, t2},
  };
  for (int i = 0; i < 4; ++i) events->InsertString(p == -1 ? -1 : p + 1 + i, rows[i].text, rows[i].type, rows[i].value, rows[i].stamp);
}

// ---- moving and deleting ---------------------------------------------------------------------

void MacroPage::MoveRow(int delta) {
  CRecordList* events = Events();
  if (!events || shown_id_ <= 0) return;
  // The selected row swaps with its neighbour at delta, and the selection follows it. Selecting
  // the first row with delta -1 gives to = -1, so nothing changes.
  const int s = events->GetCurSel();
  const int to = s + delta;
  if (s < 0 || to < 0 || to >= events->GetItemCount()) return;
  if (!events->SwapItem(s, to)) return;
  events->SetCurSel(to);
  events->UpdateControl(1, 0);
  SaveEvents();
  // The panel is refilled for the row at its new index.
  ShowPanel(to);
}

void MacroPage::DeleteRow() {
  CRecordList* events = Events();
  if (!events || shown_id_ <= 0) return;
  const int s = events->GetCurSel();
  if (s < 0 || !events->DeleteItem(s)) return;
  // After a delete, panel_row_ could name a removed or shifted row, so the panel is hidden.
  HidePanel();
  SaveEvents();
}

void MacroPage::DeleteAllRows() {
  CRecordList* events = Events();
  if (!events || shown_id_ <= 0) return;
  // The emptied list is stored, so the macro keeps no events.
  events->DeleteAllItems();
  HidePanel();
  SaveEvents();
}

// ---- the editing panel -----------------------------------------------------------------------

void MacroPage::HidePanel() {
  // An open edit box is closed and the value field's key capture is stopped before the controls
  // are hidden.
  if (auto* field = As<MEdit>(kValueField); field && field->IsEditFocused()) field->HideEdit();
  StopFieldCapture();
  for (int id : {kPanel, kPanelTitle, kKind, kValueLabel, kValueField, kButtonChoice, kUp, kDown})
    if (MControl* c = Control(id)) c->SetVisible(0);
  // panel_stamp_ is left as it was. ShowPanel sets it again.
  panel_row_ = -1;
  panel_kind_ = 0;
}

void MacroPage::ShowPanel(int row) {
  CRecordList* events = Events();
  std::string text;
  int type = 0, value = 0, stamp = 0;
  // With no shown macro, a negative row or a row that cannot be read, the panel hides.
  if (!events || shown_id_ <= 0 || row < 0 || !events->GetRecordInfo(row, text, type, value, stamp)) {
    HidePanel();
    return;
  }
  panel_row_ = row;
  // Edits later find the row by this stamp, not by index, so a click that moves the selection does
  // not redirect them.
  panel_stamp_ = stamp;
  for (int id : {kPanel, kPanelTitle, kKind, kValueLabel, kValueField, kUp, kDown})
    if (MControl* c = Control(id)) c->SetVisible(1);
  if (MControl* c = Control(kButtonChoice)) c->SetVisible(0);
  auto* kind = As<MComboBox>(kKind);
  auto* field = As<MEdit>(kValueField);
  if (kind) kind->DelAllItems();
  if (field) {
    field->EnableCharMessage(1);
    field->SetEditText("");
    field->SetTipInfo("");
  }
  // The kind comes from the row's type: a pause gives 3, a key down or up gives 2, and anything
  // else gives 1 (button). The kind combo holds only that one entry.
  if (type == kPause) {
    panel_kind_ = 3;
    if (kind) kind->AddItem(Text(395), 3);
    if (field) {
      field->SetNumberOnly(1);
      field->SetLimitText(5);
      field->SetEditText(std::to_string(value));
    }
  } else if (type == kKeyDown || type == kKeyUp) {
    panel_kind_ = 2;
    if (kind) kind->AddItem(Text(394), 2);
    if (field) {
      field->SetNumberOnly(0);
      field->SetLimitText(10);
      field->EnableCharMessage(0);
      field->SetTipInfo(Text(385));
      field->SetEditText(KeyNameOfRow(text));
    }
  } else {
    panel_kind_ = 1;
    if (kind) kind->AddItem(Text(393), 1);
    if (MControl* c = Control(kValueField)) c->SetVisible(0);
    if (MControl* c = Control(kButtonChoice)) c->SetVisible(1);
    // The choice whose code equals the row's value is selected. If none matches, the selection is
    // left as it was.
    if (auto* choice = As<MComboBox>(kButtonChoice))
      for (const ButtonChoice& b : ButtonChoices())
        if (b.code == value) choice->SelectData(b.data);
  }
  if (kind) kind->SetCurSel(0);
}

// The kind combo only ever holds the row's own kind, so any valid choice just refills the panel
// from the row.
void MacroPage::ChooseKind(int index) {
  auto* kind = As<MComboBox>(kKind);
  if (!kind || index < 0 || index >= kind->GetItemCount()) return;
  const long data = kind->GetItemData(index);
  if (panel_row_ >= 0) ShowPanel(panel_row_);  // the row's own kind: the field as the row shows it
  (void)data;
}

void MacroPage::ValueFieldClosed() {
  CRecordList* events = Events();
  auto* field = As<MEdit>(kValueField);
  if (!events || !field || shown_id_ <= 0) return;
  // The row the field was opened for: the closing click may have selected another.
  const int stamp = panel_stamp_;
  // For a key, the capture is stopped first. Then both rows sharing the stamp are rewritten, found
  // by stamp and type, with the captured key and name. Without a captured key nothing changes.
  if (panel_kind_ == 2) {
    StopFieldCapture();
    if (captured_key_ == 0 || captured_name_.empty()) return;
    events->SetRecordInfo(stamp, kKeyDown, kDownArrow + captured_name_, captured_key_);
    events->SetRecordInfo(stamp, kKeyUp, kUpArrow + captured_name_, captured_key_);
    field->SetEditText(captured_name_);
    SaveEvents();
    return;
  }
  if (panel_kind_ == 3) {
    const std::string typed = field->GetEditText();
    if (typed.empty()) return;
    // The parsed value is clamped to 1–10000. For example, 25000 becomes 10000 and 0 becomes 1.
    // When the clamped text differs from what was typed, the field shows the clamped value.
    const int ms = static_cast<int>(std::clamp<long long>(base::ParseDecimal(typed), 1, 10000));
    if (std::to_string(ms) != typed) field->SetEditText(std::to_string(ms));
    events->SetRecordInfo(stamp, kPause, PauseText(ms), ms);
    SaveEvents();
  }
}

// The index selects a choice by its item data. The down and up rows with panel_stamp_ both take
// that choice's code and name, then the macro is saved. Data matching no choice changes nothing.
void MacroPage::ChooseButton(int index) {
  auto* choice = As<MComboBox>(kButtonChoice);
  CRecordList* events = Events();
  if (!choice || !events || panel_row_ < 0 || index < 0 || index >= choice->GetItemCount()) return;
  const long data = choice->GetItemData(index);
  for (const ButtonChoice& b : ButtonChoices())
    if (b.data == data) {
      events->SetRecordInfo(panel_stamp_, kButtonDown, std::string(kDownArrow) + b.name, b.code);
      events->SetRecordInfo(panel_stamp_, kButtonUp, std::string(kUpArrow) + b.name, b.code);
      SaveEvents();
      return;
    }
}

}  // namespace tavrick::ui
