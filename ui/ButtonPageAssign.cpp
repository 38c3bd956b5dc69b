// The button page's function panel: the selectors, what a button shows, and storing an assignment.
#include <algorithm>

#include "base/Number.h"
#include "base/Trace.h"
#include "device/DeviceWorker.h"
#include "device/MouseSession.h"
#include "platform/system/Language.h"
#include "store/KeyFunction.h"
#include "store/SettingsDatabase.h"
#include "ui/ButtonPage.h"
#include "ui/ButtonPageParts.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/MouseCtrl.h"
#include "widgets/controls/MouseKeyCtrl.h"

namespace tavrick::ui {

using namespace DUI;

namespace button_page {

// Built once, on the first call, as a function-local static, so every call returns the same vector
// and the pointers SelectorOf hands out stay valid. Each entry pairs a selector control with the
// function type it stores. Each item pairs a text number with the value that is stored; when the
// number is 0, the literal is shown instead. The macro selector has no fixed items: its list comes
// from the database.
const std::vector<Selector>& Selectors() {
  static const std::vector<Selector> selectors = {
      {ButtonPage::kMouse, kFuncMouse, {{106, "", 1}, {107, "", 3}, {108, "", 2}, {109, "", 5}, {110, "", 6}, {180, "", 4}}},
      {ButtonPage::kMedia,
       kFuncMultimedia,
       {{117, "", 6}, {118, "", 7}, {119, "", 8}, {120, "", 1}, {121, "", 2}, {122, "", 4}, {123, "", 5}, {124, "", 3}}},
      {ButtonPage::kMacro, kFuncMacro, {}},
      {ButtonPage::kShortcut,
       kFuncShortcut,
       {{127, "", 1}, {128, "", 2}, {129, "", 3}, {130, "", 4}, {131, "", 5}, {132, "", 6}, {133, "", 7}, {134, "", 8},
        {31, "", 9}, {36, "", 11}, {32, "", 10}}},
      {ButtonPage::kDpi, kFuncDpi, {{142, "", 3}, {0, "DPI +", 1}, {0, "DPI -", 2}}},
      {ButtonPage::kSpecial, kFuncSpecial, {{151, "", 1}, {181, "", 2}}},
  };
  return selectors;
}

// Linear search in panel order. It returns null for any id no selector has, such as kCustom, kFire
// and kDisable, which are buttons rather than lists.
const Selector* SelectorOf(int id) {
  for (const Selector& s : Selectors())
    if (s.id == id) return &s;
  return nullptr;
}

// The category control that shows a function type.
int CategoryOf(int type) {
  // An unknown type yields 0, the same value ShowAssignment passes to CheckCategory when no button
  // is chosen.
  switch (type) {
    case kFuncMouse: return ButtonPage::kMouse;
    case kFuncKeyboard: return ButtonPage::kCustom;
    case kFuncMultimedia: return ButtonPage::kMedia;
    case kFuncMacro: return ButtonPage::kMacro;
    case kFuncDpi: return ButtonPage::kDpi;
    case kFuncSpecial: return ButtonPage::kSpecial;
    case kFuncFire: return ButtonPage::kFire;
    case kFuncShortcut: return ButtonPage::kShortcut;
    case kFuncDisabled: return ButtonPage::kDisable;
    default: return 0;
  }
}

}  // namespace button_page

using button_page::CategoryOf;
using button_page::kCategoryIds;

// ---- what is shown ---------------------------------------------------------------------

std::string ButtonPage::ShownFunction(const ButtonEntry& button) const {
  // Adapts the page's Text to the lookup the display-name helpers take.
  const TextLookup text = [this](int n) { return Text(n); };
  KeyAssignment row;
  // A stored row wins when the device's database is open and holds one for this button in the
  // current profile; otherwise the button's default from its description is named.
  if (Db().IsOpenForDevice() && Db().GetKeyAssignment(Profile(), button.key_value, row).ok())
    return AssignmentDisplayName(row, text, GetCurrentLanguageId());
  KeyAssignment fallback;
  // The fallback row carries only the default's text number, as a decimal string in macro_desc.
  fallback.macro_desc = std::to_string(button.func_desc);
  return DefaultAssignmentDisplayName(fallback, text);
}

void ButtonPage::ShowFunctions() {
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  // The list rows and the callouts are indexed alike, by position in buttons_. Either control may
  // be missing, and the other is still updated.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const std::string shown = ShownFunction(buttons_[i]);
    if (list) list->SetItemKeyDesc(static_cast<int>(i), shown);
    if (callouts) callouts->SetItemText(static_cast<int>(i), shown);
  }
}

void ButtonPage::CheckCategory(int id) {
  for (int c : kCategoryIds) {
    // A category is either a combo or an MButton2, so both casts are tried. Only the control whose
    // id equals id ends up checked; an id no category has unchecks them all.
    if (auto* combo = As<MComboBox2>(c)) combo->SetCheck(c == id ? 1 : 0);
    if (auto* b = As<MButton2>(c)) b->SetCheck(c == id ? 1 : 0);
  }
}

void ButtonPage::ShowAssignment() {
  // Any sub-panel closes first, so a key or fire panel left open for one button never stays over
  // the next.
  ShowSubPanel(0);
  // Only the checked selector names a function, the stored one: a preset item in another
  // selector would read as the button's function beside the checked category.
  for (const button_page::Selector& s : button_page::Selectors())
    if (auto* combo = As<MComboBox2>(s.id)) combo->SetCurSel(-1);
  // Without a valid selection the panel checks no category and selects no item.
  if (selected_ < 0 || selected_ >= static_cast<int>(buttons_.size())) {
    CheckCategory(0);
    return;
  }
  const ButtonEntry& button = buttons_[static_cast<size_t>(selected_)];
  KeyAssignment row;
  // The defaults come from the button's description entry; without a stored row, value2 stays 0.
  int type = button.func_type, value = button.func_value, value2 = 0;
  if (Db().IsOpenForDevice() && Db().GetKeyAssignment(Profile(), button.key_value, row).ok()) {
    type = row.macro_type;
    value = row.macro_value;
    value2 = row.macro_value2;
  }
  // For example, a stored row of type kFuncMacro checks kMacro, and the combo then selects the
  // item whose data is the stored macro id.
  const int category = CategoryOf(type);
  CheckCategory(category);
  // kCustom, kFire and kDisable are MButton2 controls, so this cast fails for them and no item is
  // selected.
  if (auto* combo = As<MComboBox2>(category)) {
    // A value no item has (a macro that is gone) shows no item.
    if (!combo->SelectData(value)) combo->SetCurSel(-1);
  }
  // The fire category opens its sub-panel, showing value as the interval and value2 as the count.
  if (category == kFire) {
    ShowSubPanel(kFirePanel);
    if (auto* f = As<MEdit>(kInterval)) f->SetEditText(std::to_string(value));
    if (auto* f = As<MEdit>(kCount)) f->SetEditText(std::to_string(value2));
  }
}

void ButtonPage::ChooseButton(int index) {
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  // An out-of-range index, for example -1, clears the selection in both controls and narrows the
  // frame, which hides the function panel.
  if (index < 0 || index >= static_cast<int>(buttons_.size())) {
    selected_ = -1;
    if (list) list->SetSelectItem(-1);
    if (callouts) callouts->SetSelectItem(-1);
    SetFrameWide(false);
    return;
  }
  selected_ = index;
  if (list) list->SetSelectItem(index);
  if (callouts) callouts->SetSelectItem(index);
  if (auto* title = As<MText>(kPanelTitle)) title->SetTitle(Text(buttons_[static_cast<size_t>(index)].name_text));
  ShowAssignment();
  // Widening comes after ShowAssignment has set the checks; SetFrameWide then applies visibility
  // and lays the page out again.
  SetFrameWide(true);
}

// ---- assignments -----------------------------------------------------------------------

bool ButtonPage::RefuseLeftButton() {
  // Returns true, meaning the choice was refused, only when the selected key is 0.
  if (SelectedKey() != 0) return false;
  // The category pressed has checked itself: behind the notice the panel shows what the button
  // has, not what it was refused; and again after it, which may have seen a refresh.
  ShowAssignment();
  ShowMessageBox(Owner(), Text(175), Text(177), kMessageBoxOneButton);
  ShowAssignment();
  return true;
}

void ButtonPage::Assign(int type, int value, int value2, const std::string& description) {
  const int key = SelectedKey();
  // A negative key, or a function whose values are both 0, stores nothing; redrawing from the
  // store puts the category just pressed back to the stored one.
  if (key < 0 || (value == 0 && value2 == 0)) {
    ShowAssignment();
    return;
  }
  KeyAssignment row;
  row.profile = Profile();
  // Assignments are always written to fn layer 0.
  row.fn_layer = 0;
  row.key_code = key;
  row.macro_type = type;
  row.macro_value = value;
  row.macro_value2 = value2;
  row.macro_desc = description;
  // The macro goes to the mouse with the next button map.
  if (type == kFuncMacro && context_.session) context_.session->MarkMacroPending(key);
  // A result of 0 is treated as a failure and traced. AfterStore still runs, so the page shows
  // whatever the store actually holds.
  if (Db().SaveKeyAssignment(row) == 0)
    base::Trace(base::TraceLevel::Error, "button %d: the assignment (%d, %d) was not stored", key, type, value);
  AfterStore();
}

void ButtonPage::AfterStore() {
  // The send reads the store, not the widgets: it goes first, and the mouse has the map
  // while the page shows it.
  if (context_.queue_command) context_.queue_command(command::kSendButtons);
  // ShowFunctions renames every row; ShowAssignment then re-checks the selected button's category.
  ShowFunctions();
  ShowAssignment();
  // The window's wait dialog decides by the model's description itself.
  if (context_.show_save_wait) {
    // When the window supplies its own wait dialog, the page's dialog is never shown.
    context_.show_save_wait();
    return;
  }
  if (!show_savetips_) return;
  // Created on first use and kept for later saves.
  if (!save_wait_) save_wait_ = std::make_unique<SaveWaitDlg>();
  save_wait_->Show(Owner());
}

bool ButtonPage::StillHolds(const Question& q) const {
  // Model, profile and the page's buttons can change while a modal box is open; the answer applies
  // only if all three still match the question.
  return q.model == Model() && q.profile == Profile() && IndexOfKey(q.key) >= 0;
}

// Returns the first match, or -1 when no button has the key.
int ButtonPage::IndexOfKey(int key) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].key_value == key) return static_cast<int>(i);
  return -1;
}

void ButtonPage::ResetButton() {
  const int key = SelectedKey();
  if (key < 0) return;
  // Model, profile and key are captured before the modal box, so the answer is checked against
  // what was asked.
  const Question q{Model(), Profile(), key};
  // Only answer 1 goes on.
  if (ShowMessageBox(Owner(), Text(170), Text(171), kMessageBoxTwoButtons) != 1) return;
  if (!StillHolds(q)) return;
  KeyAssignment row;
  row.profile = q.profile;
  row.key_code = q.key;
  row.macro_type = kFuncMouse;  // both values 0: only the delete
  (void)Db().SaveKeyAssignment(row);
  AfterStore();
}

void ButtonPage::RestoreAll() {
  if (buttons_.empty()) return;
  // The question records the first button's key, but only model and profile are checked after the
  // box closes.
  const Question q{Model(), Profile(), buttons_.front().key_value};
  if (ShowMessageBox(Owner(), Text(170), Text(171), kMessageBoxTwoButtons) != 1) return;
  if (q.model != Model() || q.profile != Profile()) return;
  // A failed delete is traced, and the page is still refreshed from the store.
  if (!Db().DeleteProfileKeys(q.profile).ok())
    base::Trace(base::TraceLevel::Error, "profile %d: the button assignments were not deleted", q.profile);
  // Selection moves to the first button; buttons_ is known to be non-empty from the check at the
  // top.
  selected_ = 0;
  if (auto* list = As<MouseKeyCtrl>(kList)) list->SetSelectItem(0);
  if (auto* callouts = As<MouseCtrl>(kPicture)) callouts->SetSelectItem(0);
  if (auto* title = As<MText>(kPanelTitle)) title->SetTitle(Text(buttons_[0].name_text));
  AfterStore();
}

void ButtonPage::LimitField(int id, int low, int high) {
  auto* field = As<MEdit>(id);
  if (!field) return;
  // Parsed, then clamped into [low, high]: for example, with low 1 and high 1000, the text "0"
  // becomes "1".
  const int value = std::clamp<int>(base::ParseDecimal(field->GetEditText()), low, high);
  field->SetEditText(std::to_string(value));
}

int ButtonPage::ModifierMask() const {
  int mask = 0;
  // Each checked MButton3 adds its bit: Ctrl and Alt checked give kModCtrl | kModAlt.
  const std::pair<int, int> toggles[] = {{kCtrl, kModCtrl}, {kShift, kModShift}, {kAlt, kModAlt}, {kWin, kModWin}};
  for (auto [id, bit] : toggles)
    if (auto* b = As<MButton3>(id); b && b->GetCheck()) mask |= bit;
  return mask;
}

}  // namespace tavrick::ui
