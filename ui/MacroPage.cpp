// The macro page: its lifetime, the notifications, the macro list (show, new, delete,
// rename) and the macro's play settings, saving the events and sending bound macros.
#include "ui/MacroPage.h"

#include <algorithm>
#include <cstdio>

#include "base/Number.h"
#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "device/MouseSession.h"
#include "platform/gui/Native.h"
#include "store/MacroNames.h"
#include "store/SettingsDatabase.h"
#include "ui/MacroPageParts.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MenuWnd.h"

namespace tavrick::ui {

using namespace DUI;
using namespace macro_page;

namespace macro_page {

// Builds the table once, on the first call, as a function-local static, and hands out a reference
// that stays valid for the rest of the program; callers never get a copy.
const std::vector<ButtonChoice>& ButtonChoices() {
  static const std::vector<ButtonChoice> choices = {
      {106, 1, "LB", 1}, {107, 3, "RB", 2}, {108, 2, "MB", 4}, {109, 5, "Forward", 16}, {110, 6, "Backward", 8},
  };
  return choices;
}

}  // namespace macro_page

MacroPage::MacroPage() = default;
// A field capture still running when the page goes away has the owner window registered for raw
// keyboard input, so that registration is dropped here; with no dialog there is no window to
// unregister.
MacroPage::~MacroPage() {
  if (capture_mode_ != 0 && context_.dialog) Native::RegisterRawKeyboard(Owner(), false);
}

// Picks the store in a fixed order: the context's own database first, then the session's, and only
// then the process-wide instance.
SettingsDatabase& MacroPage::Db() const {
  if (context_.database) return *context_.database;
  return context_.session ? context_.session->Database() : SettingsDatabase::Instance();
}

// store_ is the path recorded by the last Refresh, so this is false once the session has moved to
// another store; writers test it while holding the lock so the check and the write see the same
// store.
bool MacroPage::StoreIsShown() const { return Db().Path() == store_; }

std::string MacroPage::Text(int number) const { return context_.text ? context_.text(number) : std::string(); }

HWND MacroPage::Owner() const { return context_.dialog ? context_.dialog->GetSafeHwnd() : nullptr; }

// Ids from kFrame to kDown map to slots by offset, for example kFrame + 3 to index 3; an id
// outside that range, or any id before the controls exist, gives null.
MControl* MacroPage::Control(int id) const {
  if (id < kFrame || id > kDown || controls_.empty()) return nullptr;
  return controls_[static_cast<size_t>(id - kFrame)];
}

MacroList* MacroPage::List() const { return As<MacroList>(kMacroList); }
CRecordList* MacroPage::Events() const { return As<CRecordList>(kEvents); }

// The shown name can differ from the stored one, so renames and restores always start from the
// stored name and pass it through here.
std::string MacroPage::ListName(const std::string& stored) const { return MacroListName(stored, Text(351), Text(31)); }

void MacroPage::Notice(int title, int message) {
  ShowMessageBox(Owner(), Text(message), Text(title), kMessageBoxOneButton);
}

// ---- the main window's operations --------------------------------------------------------

void MacroPage::ApplyDescription(const MainWindowDescription&) {
  // A new description ends any recording or key capture, so neither keeps running across the
  // change.
  StopRecording();
  StopFieldCapture();
}

void MacroPage::Refresh() {
  StopRecording();
  StopFieldCapture();
  // With no session the device type is 0.
  device_type_ = context_.session ? context_.session->DeviceType() : 0;
  MacroList* list = List();
  if (!list) return;
  list->DeleteAllItems();
  // Snapshot of the store the list was filled from; StoreIsShown compares against it before every
  // later write.
  store_ = Db().Path();
  std::vector<MacroInfo> macros;
  // A failed read is only traced; the list is then shown with whatever rows were read, possibly
  // none.
  if (Db().ListMacros(macros) < 0) base::Trace(base::TraceLevel::Warning, "macro page: the macros cannot be read");
  for (const MacroInfo& m : macros) list->AddString(ListName(m.name), static_cast<long>(m.macro_id), 0);
  // Selects the first macro, or none when the list is empty, which clears the events too.
  ShowRow(list->GetItemCount() > 0 ? 0 : -1);
}

void MacroPage::Dismiss() {
  StopRecording();
  StopFieldCapture();
}

// Going offline ends a recording only; a field capture is left running.
void MacroPage::OnMouseOffline() { StopRecording(); }

bool MacroPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kMacroMenuMessage:
      // The menu messages carry the chosen item in lParam; returning true marks them handled.
      RunMacroMenu(static_cast<int>(lParam));
      return true;
    case kInsertMenuMessage:
      Insert(static_cast<int>(lParam));
      return true;
    case WM_ACTIVATE:
      // Recording follows the user's focus: another window taking it ends the recording.
      if ((wParam & 0xFFFF) == WA_INACTIVE) StopRecording();
      // Returns false so the dialog still handles the activation itself.
      return false;
    default:
      return false;
  }
}

// ---- notifications ---------------------------------------------------------------------

bool MacroPage::OnControl(int id, int code, WPARAM wParam, LPARAM lParam) {
  const bool click = code == NOTIFY_CLICK;
  switch (id) {
    case kMacroList:
      if (code == NOTIFY_CLICK || code == NOTIFY_SECOND || code == NOTIFY_RBUTTONUP) {
        // The right release selects the row under the pointer too: it is shown like any other.
        MacroList* list = List();
        const int row = list ? list->GetCurSel() : -1;
        // This inner id is the row's macro id, not the control id.
        const int id = row >= 0 ? static_cast<int>(list->GetItemData(row)) : 0;
        // A right release on the macro already shown skips ShowRow, so its events and open panel
        // are not reloaded before the menu opens.
        if (code != NOTIFY_RBUTTONUP || id != shown_id_) ShowRow(row);
      }
      if (code == NOTIFY_RBUTTONUP) OpenMacroMenu();
      // For an edit close, lParam carries the row that was edited.
      if (code == NOTIFY_EDITCLOSE) RenameMacro(static_cast<int>(lParam));
      return true;
    case kNew:
      if (click) NewMacro();
      return true;
    case kDelete:
      if (click) DeleteMacro();
      return true;
    case kEvents:
      if (click) ShowPanel(Events() ? Events()->GetCurSel() : -1);
      return true;
    case kInsert:
      if (click) OpenInsertMenu();
      return true;
    case kDeleteEvent:
      if (click) DeleteRow();
      return true;
    case kDeleteAll:
      if (click) DeleteAllRows();
      return true;
    case kRecord:
      if (click) ToggleRecording();
      return true;
    case kDelayNone:
    case kDelayRecorded:
    case kDelayFixed:
      // A keyboard toggle counts the same as a click.
      if (click || code == NOTIFY_KEYTOGGLE) ChooseDelay(id);
      return true;
    case kLoopHeld:
    case kLoopToggle:
    case kLoopCount:
      if (click || code == NOTIFY_KEYTOGGLE) ChooseLoop(id);
      return true;
    case kDelayField:
      if (code == NOTIFY_EDITCLOSE) {
        // The field is limited first, so what gets stored matches what the field shows.
        LimitDelayField();
        StoreSettings();
      }
      return true;
    case kCountField:
      if (code == NOTIFY_EDITCLOSE) {
        LimitCountField();
        StoreSettings();
      }
      return true;
    case kKind:
      if (click) ChooseKind(static_cast<int>(static_cast<long>(wParam)));
      return true;
    case kValueField:
      if (code == NOTIFY_EDITOPEN && panel_kind_ == kKeyDown) StartFieldCapture();
      // Remembers the time stamp of the edited row when the edit opens; with no row or no events
      // list it is 0.
      if (code == NOTIFY_EDITOPEN) panel_stamp_ = Events() && panel_row_ >= 0 ? Events()->GetRecrodTimeStamp(panel_row_) : 0;
      if (code == NOTIFY_EDITCLOSE) ValueFieldClosed();
      return true;
    case kButtonChoice:
      if (click) ChooseButton(static_cast<int>(static_cast<long>(wParam)));
      return true;
    case kUp:
      if (click) MoveRow(-1);
      return true;
    case kDown:
      if (click) MoveRow(1);
      return true;
    default:
      return false;  // backgrounds and labels
  }
}

// ---- the macros --------------------------------------------------------------------------

void MacroPage::ShowRow(int row) {
  MacroList* list = List();
  if (!list) return;
  // A row past the end becomes -1, so nothing is selected and ShowMacro(0) leaves the page empty.
  if (row >= list->GetItemCount()) row = -1;
  list->SetCurSel(row);
  ShowMacro(row >= 0 ? static_cast<int>(list->GetItemData(row)) : 0);
}

void MacroPage::ShowMacro(int macro_id) {
  // Starts from a cleared page, so a failed read or an id of 0 leaves no macro shown and shown_id_
  // at 0.
  HidePanel();
  for (int id : {kDelayField, kCountField})
    if (MControl* c = Control(id)) c->SetEnabled(0);
  shown_id_ = 0;
  if (CRecordList* events = Events()) events->DeleteAllItems();
  MacroInfo info;
  if (macro_id > 0 && Db().GetMacro(macro_id, info).ok()) {
    shown_id_ = macro_id;
    // delay_type 0 selects None, 2 selects Fixed, and any other value selects Recorded; for
    // example type 2 with delay_time 50 checks Fixed and enables the field showing "50".
    const int delay = info.delay_type == 0 ? kDelayNone : info.delay_type == 2 ? kDelayFixed : kDelayRecorded;
    if (auto* r = As<CRadioButton>(delay)) r->SetCheck(1);
    if (delay == kDelayFixed)
      if (auto* field = As<MEdit>(kDelayField)) {
        field->SetEnabled(1);
        field->SetEditText(std::to_string(info.delay_time));
      }
    // play_type 1 selects Held, 2 selects Toggle, and any other value selects Count with its
    // play_times.
    const int loop = info.play_type == 1 ? kLoopHeld : info.play_type == 2 ? kLoopToggle : kLoopCount;
    if (auto* r = As<CRadioButton>(loop)) r->SetCheck(1);
    if (loop == kLoopCount)
      if (auto* field = As<MEdit>(kCountField)) {
        field->SetEnabled(1);
        field->SetEditText(std::to_string(info.play_times));
      }
    std::vector<MacroRecord> records;
    // The macro stays shown even when its events cannot be read; the list is then left empty.
    if (Db().ListMacroRecords(macro_id, records) < 0)
      base::Trace(base::TraceLevel::Warning, "macro page: the events of macro %d cannot be read", macro_id);
    if (CRecordList* events = Events())
      for (const MacroRecord& r : records) events->AddString(r.desc, r.type, r.value, r.delay_time);
  }
  EnableEventButtons();
}

void MacroPage::EnableEventButtons() {
  // Events can be edited only while a macro is shown and no recording is running.
  const int on = shown_id_ > 0 && !Recording() ? 1 : 0;
  for (int id : {kInsert, kDeleteEvent, kDeleteAll, kUp, kDown, kEvents})
    if (MControl* c = Control(id)) c->SetEnabled(on);
  if (!on) HidePanel();
}

void MacroPage::MacrosChanged(MacroChange change, int macro_id) {
  if (context_.macros_changed) context_.macros_changed(change, macro_id);
}

void MacroPage::NewMacro() {
  MacroList* list = List();
  if (!list) return;
  char name[160];
  // Numbers the name after the current row count; with 3 macros listed the new one is Text(351)
  // followed by " 4".
  std::snprintf(name, sizeof name, "%s %d", Text(351).c_str(), list->GetItemCount() + 1);
  int id = 0;
  {
    // The lock covers both the store check and the create; if the store has moved, id stays 0 and
    // nothing is added.
    auto hold = Db().Hold();
    if (StoreIsShown()) id = Db().CreateMacro(name);
  }
  if (id <= 0) {
    base::Trace(base::TraceLevel::Warning, "macro page: a new macro could not be stored");
    return;
  }
  list->AddString(ListName(name), static_cast<long>(id), 0);
  MacrosChanged(MacroChange::Added, id);
  // The new macro is the last row, so it becomes the one shown.
  ShowRow(list->GetItemCount() - 1);
}

void MacroPage::DeleteMacro() {
  MacroList* list = List();
  if (!list) return;
  const int row = list->GetCurSel();
  if (row < 0) return;
  const int id = static_cast<int>(list->GetItemData(row));
  {
    auto hold = Db().Hold();
    if (id <= 0 || !StoreIsShown() || !Db().DeleteMacro(id).ok()) return;  // a failed delete leaves the lists alone
  }
  list->DeleteItem(row);
  MacrosChanged(MacroChange::Removed, id);
  // Shows the row above the deleted one; deleting row 0 gives -1, so nothing is selected.
  ShowRow(row - 1);
}

void MacroPage::RenameMacro(int row) {
  MacroList* list = List();
  if (!list || row < 0 || row >= list->GetItemCount()) return;
  const int id = static_cast<int>(list->GetItemData(row));
  MacroInfo info;
  if (id <= 0 || !Db().GetMacro(id, info).ok()) return;
  const std::string text = list->GetItemText(row);
  // A name made only of spaces and tabs, or an empty one, is not stored; the list goes back to the
  // stored name.
  if (text.find_first_not_of(" \t") == std::string::npos) {
    list->ModifyItemString(row, ListName(info.name));
    return;
  }
  // The name and every profile's bound buttons change together, or nothing does.
  bool stored = false;
  {
    SettingsDatabase& db = Db();
    auto hold = db.Hold();
    SQLiteAutoTransaction transaction(&db);
    std::vector<ProfileRecord> profiles;
    // A moved store, a transaction that did not begin, or a failed profile read all leave stored
    // false before any write is made.
    stored = StoreIsShown() && transaction.began() && db.ListProfiles(profiles) >= 0;
    for (const ProfileRecord& p : profiles)
      if (stored && !db.RenameMacroAssignments(p.profile, id, text).ok()) stored = false;
    // The macro itself is renamed only after every profile's assignments were renamed, and End
    // commits all of it; any failure rolls the whole transaction back.
    if (stored) stored = db.RenameMacro(id, text).ok() && transaction.End();
    if (!stored) transaction.Rollback();
  }
  if (!stored) {
    base::Trace(base::TraceLevel::Warning, "macro page: macro %d could not be renamed", id);
    // The row returns to the old stored name, since the edit already changed what the list shows.
    list->ModifyItemString(row, ListName(info.name));
    return;
  }
  list->ModifyItemString(row, ListName(text));
  MacrosChanged(MacroChange::Renamed, id);
}

// ---- play settings -------------------------------------------------------------------------

void MacroPage::ChooseDelay(int id) {
  if (auto* field = As<MEdit>(kDelayField)) {
    // Choosing Fixed always resets the field to 10; the other choices only disable it, and the
    // choice is stored at once.
    if (id == kDelayFixed) field->SetEditText("10");
    field->SetEnabled(id == kDelayFixed ? 1 : 0);
  }
  StoreSettings();
}

void MacroPage::ChooseLoop(int id) {
  if (auto* field = As<MEdit>(kCountField)) {
    if (id == kLoopCount) field->SetEditText("1");
    field->SetEnabled(id == kLoopCount ? 1 : 0);
  }
  StoreSettings();
}

namespace {

bool Checked(const MControl* c) {
  const auto* r = dynamic_cast<const CRadioButton*>(c);
  // Null or a control that is not a radio button counts as unchecked.
  return r && r->GetCheck();
}

// The number a field holds, with its default when it is empty.
int FieldNumber(MEdit* field, const char* empty) {
  // An empty field has its default written back, so the number stored and the text shown agree.
  if (!field) return base::ParseDecimal(empty);
  if (field->GetEditText().empty()) field->SetEditText(empty);
  return base::ParseDecimal(field->GetEditText());
}

// Limits a typed number; writes the limited value back when it differs. True when it did.
bool LimitField(MEdit* field, int low, int high, const char* empty) {
  if (!field) return false;
  const std::string typed = field->GetEditText();
  if (typed.empty()) {
    field->SetEditText(empty);
    return false;
  }
  const long long value = base::ParseDecimal(typed);
  const int limited = static_cast<int>(std::clamp<long long>(value, low, high));
  if (std::to_string(limited) == typed) return false;
  field->SetEditText(std::to_string(limited));
  return true;
}

}  // namespace

void MacroPage::LimitDelayField() {
  auto* field = As<MEdit>(kDelayField);
  // The tooltip is refreshed only when limiting changed the text.
  if (LimitField(field, 1, 10000, "10") && field) field->SetTooltip(field->GetEditText());
}

void MacroPage::LimitCountField() {
  // The report sends the play count in one byte, whatever the model.
  LimitField(As<MEdit>(kCountField), 1, 255, "1");
}

void MacroPage::StoreSettings() {
  // Does nothing when no macro is shown.
  if (shown_id_ <= 0) return;
  SettingsDatabase& db = Db();
  {
    auto hold = db.Hold();
    MacroInfo info;
    // The stored record is read and changed under one lock, so fields these radios do not cover
    // keep their stored values.
    if (!StoreIsShown() || !db.GetMacro(shown_id_, info).ok()) return;
    // Checked in order None, then Fixed; when neither is checked the delay is Recorded.
    if (Checked(Control(kDelayNone))) {
      info.delay_type = 0;
    } else if (Checked(Control(kDelayFixed))) {
      info.delay_type = 2;
      info.delay_time = std::clamp(FieldNumber(As<MEdit>(kDelayField), "10"), 1, 10000);
    } else {
      info.delay_type = 1;
    }
    // The play count is reset to 1 for Held and Toggle, and is taken from the field only in Count
    // mode, limited to 1 to 255.
    info.play_times = 1;
    if (Checked(Control(kLoopHeld))) {
      info.play_type = 1;
    } else if (Checked(Control(kLoopToggle))) {
      info.play_type = 2;
    } else {
      info.play_type = 0;
      info.play_times = std::clamp(FieldNumber(As<MEdit>(kCountField), "1"), 1, 255);
    }
    if (!db.UpdateMacro(info).ok()) {
      base::Trace(base::TraceLevel::Warning, "macro page: the settings of macro %d could not be stored", shown_id_);
      return;
    }
  }
  // Sent only after the lock is released, since SendBoundMacro takes its own hold.
  SendBoundMacro(shown_id_);
}

// ---- saving and sending --------------------------------------------------------------------

void MacroPage::SaveEvents() {
  CRecordList* events = Events();
  if (shown_id_ <= 0 || !events) return;
  std::vector<MacroEventRow> rows;
  // Copies every list row, with its text, type, value and time stamp, in list order.
  for (const RecordItem& item : events->GetRecordItems()) rows.push_back({item.text, item.type, item.value, item.timeStamp});
  {
    auto hold = Db().Hold();
    if (!StoreIsShown()) {
      base::Trace(base::TraceLevel::Warning, "macro page: macro %d belongs to a model no longer current; not stored",
                  shown_id_);
      return;
    }
    // The stored events are replaced as a whole by the list's rows.
    if (!Db().ReplaceMacroRecords(shown_id_, rows).ok()) {
      // What the list shows must be what is stored.
      base::Trace(base::TraceLevel::Warning, "macro page: the events of macro %d could not be stored", shown_id_);
      // Reloads from the store so the list drops any edits that were not stored.
      ShowMacro(shown_id_);
      return;
    }
  }
  SendBoundMacro(shown_id_);
}

void MacroPage::SendBoundMacro(int macro_id) {
  // Without a session or a shown macro there is nothing to send.
  if (!context_.session || macro_id <= 0) return;
  std::vector<KeyAssignment> rows;
  {
    auto hold = Db().Hold();
    // Reads the current profile's key assignments under the lock; a moved store or a failed read
    // sends nothing.
    if (!StoreIsShown() || Db().ListKeyAssignments(context_.session->CurrentProfile(), rows) < 0) return;
  }
  bool bound = false;
  for (const KeyAssignment& row : rows)
    if (row.macro_type == 4 && row.macro_value == macro_id) {
      context_.session->MarkMacroPending(row.key_code);
      bound = true;
    }
  // The buttons command is queued once, however many keys were marked.
  if (bound && context_.queue_command) context_.queue_command(command::kSendButtons);
}

TAVRICK_REGISTER_PAGE("macro", 150, 191, MacroPage);

}  // namespace tavrick::ui
