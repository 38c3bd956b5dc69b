// The button page: its lifetime, the main window's operations and the notifications.
#include "ui/ButtonPage.h"

#include "base/Number.h"
#include "device/MouseSession.h"
#include "platform/gui/Native.h"
#include "store/KeyFunction.h"
#include "store/SettingsDatabase.h"
#include "ui/ButtonPageParts.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MText.h"
#include "widgets/controls/MouseCtrl.h"
#include "widgets/controls/MouseKeyCtrl.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui {

using namespace DUI;
using button_page::Selector;
using button_page::SelectorOf;

ButtonPage::ButtonPage() = default;
// Raw keyboard input is unregistered only if capture is still in kCaptureMode when the page is
// destroyed and a dialog exists.
ButtonPage::~ButtonPage() {
  if (capture_mode_ == kCaptureMode && context_.dialog) Native::RegisterRawKeyboard(Owner(), false);
}

// Without a session, the shared SettingsDatabase::Instance() is used.
SettingsDatabase& ButtonPage::Db() const {
  // The session's database is the window's, opened for the current model.
  return context_.session ? context_.session->Database() : SettingsDatabase::Instance();
}

std::string ButtonPage::Text(int number) const { return context_.text ? context_.text(number) : std::string(); }

// Profile and model fall back to 0 when there is no session.
int ButtonPage::Profile() const { return context_.session ? context_.session->CurrentProfile() : 0; }

int ButtonPage::Model() const { return context_.session ? context_.session->DeviceType() : 0; }

HWND ButtonPage::Owner() const { return context_.dialog ? context_.dialog->GetSafeHwnd() : nullptr; }

// Searches the containers in order and returns the first match; null containers are skipped.
MControl* ButtonPage::Control(int id) const {
  for (MControl* container : context_.containers)
    if (container)
      if (MControl* c = container->GetControl(static_cast<unsigned>(id))) return c;
  return nullptr;
}

int ButtonPage::SelectedKey() const {
  // An index outside buttons_ (including the -1 of no selection) gives -1.
  return selected_ >= 0 && selected_ < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(selected_)].key_value
                                                                         : -1;
}

bool ButtonPage::PanelShown() const {
  const MControl* panel = Control(kPanel);
  return panel && panel->IsVisible();
}

// ---- the main window's operations --------------------------------------------------------

void ButtonPage::ApplyDescription(const MainWindowDescription& description) {
  // Only the parts present in the description change the page. An empty mouse image clears
  // picture_; "m1.png" becomes "device/m1.png".
  if (description.custom) show_savetips_ = description.custom->show_savetips;
  if (description.mouse_image) picture_ = description.mouse_image->empty() ? "" : "device/" + *description.mouse_image;
  // Capture stops before the buttons change, so a key cannot land on another model's button.
  StopCapture();
  // Another model's buttons never stay: no mouse_key means no buttons.
  buttons_ = description.buttons ? *description.buttons : std::vector<ButtonEntry>();
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  // Both controls are emptied and refilled in the order of buttons_, so an index from either one
  // matches buttons_.
  if (list) list->DeleteAllItems();
  if (callouts) callouts->DeleteAllItems();
  for (const ButtonEntry& b : buttons_) {
    const std::string name = Text(b.name_text), function = Text(b.func_desc);
    if (callouts)
      callouts->AddItem(function, b.key_value, b.direction, CPoint(b.line.x1, b.line.y), CPoint(b.line.x2, b.line.y),
                        b.dashed ? 1 : 0);
    if (list) list->AddItem(name, function, b.key_value);
  }
  // The first button becomes selected, or -1 when there are none.
  selected_ = buttons_.empty() ? -1 : 0;
  if (list) list->SetSelectItem(selected_);
  if (callouts) callouts->SetSelectItem(selected_);
  ShowAssignment();
  // The page is laid out again only if it has already had a non-empty rect.
  if (!rect_.IsRectEmpty()) Layout(rect_, scale_);
}

void ButtonPage::Refresh() {
  FillMacros();
  auto* list = As<MouseKeyCtrl>(kList);
  auto* callouts = As<MouseCtrl>(kPicture);
  // A refresh reselects the first button. The panel title shows that button's name, or text 103
  // when there are no buttons.
  selected_ = buttons_.empty() ? -1 : 0;
  if (list) list->SetSelectItem(selected_);
  if (callouts) callouts->SetSelectItem(selected_);
  if (auto* title = As<MText>(kPanelTitle))
    title->SetTitle(selected_ >= 0 ? Text(buttons_[0].name_text) : Text(103));
  ShowFunctions();
  ShowAssignment();
}

void ButtonPage::ApplyTexts() {
  FillSelectors();
  SetTexts();
  ShowFunctions();
  ShowAssignment();
}

void ButtonPage::Dismiss() {
  // The pop-up dismissal leaves key capture alone; the combo lists close by themselves.
}

void ButtonPage::OnMacroAdded(int) {
  // The argument is not used: any macro change refills the whole macro selector and shows the
  // stored assignment again.
  FillMacros();
  ShowFunctions();
  ShowAssignment();
}
void ButtonPage::OnMacroRemoved(int macro_id) { OnMacroAdded(macro_id); }
void ButtonPage::OnMacroRenamed(int macro_id) { OnMacroAdded(macro_id); }
void ButtonPage::OnMacrosChanged(MacroChange change, int macro_id) {
  switch (change) {
    case MacroChange::Added: OnMacroAdded(macro_id); break;
    case MacroChange::Removed: OnMacroRemoved(macro_id); break;
    case MacroChange::Renamed: OnMacroRenamed(macro_id); break;
  }
}

// ---- notifications ---------------------------------------------------------------------

bool ButtonPage::OnControl(int id, int code, WPARAM wParam, LPARAM) {
  // For the list, the picture and the selectors, wParam carries the chosen item index.
  const int index = static_cast<int>(static_cast<long>(wParam));
  switch (id) {
    case kList:
    case kPicture:
      if (code == NOTIFY_CLICK) ChooseButton(index);
      return true;
    case kRestoreAll:
      if (code == NOTIFY_CLICK) RestoreAll();
      return true;
    case kReset:
      if (code == NOTIFY_CLICK) ResetButton();
      return true;
    case kMouse:
    case kMedia:
    case kMacro:
    case kShortcut:
    case kDpi:
    case kSpecial: {
      // Selectors act on a click only, which is a choice; opening a list does nothing.
      if (code != NOTIFY_CLICK) return true;
      if (RefuseLeftButton()) return true;
      auto* combo = As<MComboBox2>(id);
      const Selector* selector = SelectorOf(id);
      // A missing combo or selector, or an index outside the list, stores nothing and shows the
      // stored assignment again.
      if (!combo || !selector || index < 0 || index >= combo->GetItemCount()) {
        ShowAssignment();
        return true;
      }
      // The value comes from the item data and value2 is 0. A macro is described by its stored
      // name, falling back to the item text if the lookup fails.
      Assign(selector->type, static_cast<int>(combo->GetItemData(index)), 0,
             selector->type == kFuncMacro ? [&] {
               MacroInfo info;
               return Db().GetMacro(static_cast<int>(combo->GetItemData(index)), info).ok() ? info.name
                                                                                           : combo->GetItemText(index);
             }()
                                          : combo->GetItemText(index));
      return true;
    }
    case kDisable:
      if (code != NOTIFY_CLICK) return true;
      // Disabling stores value 1 with text 139, so it is never the both-zero case.
      if (!RefuseLeftButton()) Assign(kFuncDisabled, 1, 0, Text(139));
      return true;
    case kCustom:
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      // Custom only clears the field, the captured key and the four toggles, then opens the key
      // panel; nothing is stored until Apply.
      captured_key_ = 0;
      captured_name_.clear();
      if (auto* field = As<MEdit>(kKeyField)) field->SetEditText("");
      for (int t : {kCtrl, kWin, kAlt, kShift})
        if (auto* b = As<MButton3>(t)) b->SetCheck(0);
      CheckCategory(kCustom);
      ShowSubPanel(kKeyPanel);
      return true;
    case kFire:
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      captured_key_ = 0;
      captured_name_.clear();
      CheckCategory(kFire);
      ShowSubPanel(kFirePanel);
      return true;
    case kKeyClose:
    case kFireClose:
      // Closing either sub-panel returns the panel to the stored assignment.
      if (code == NOTIFY_CLICK) ShowAssignment();
      return true;
    case kKeyField:
      // Capture runs only while the field is open; on close the field shows the captured key's
      // name.
      if (code == NOTIFY_EDITOPEN) StartCapture();
      if (code == NOTIFY_EDITCLOSE) {
        StopCapture();
        if (auto* field = As<MEdit>(kKeyField)) field->SetEditText(captured_name_);
      }
      return true;
    case kCtrl:
    case kWin:
    case kAlt:
    case kShift:
      // The modifier toggles store nothing on their own; ModifierMask reads them at Apply.
      return true;
    case kKeyApply: {
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      const int usage = captured_key_ ? KeyUsageFromVirtualKey(captured_key_) : 0;
      const int mask = ModifierMask();
      // A key with no modifiers, or modifiers with no key, are both stored. With neither, Apply
      // does nothing. For example, only Ctrl toggled gives usage 0 and a non-zero mask, stored
      // with an empty key name.
      if (usage <= 0 && mask <= 0) return true;
      Assign(kFuncKeyboard, usage, mask, KeyboardAssignmentDescription(mask, usage > 0 ? captured_name_ : ""));
      return true;
    }
    case kCount:
      // On closing, the count is limited to 0–255 and the interval to 5–255.
      if (code == NOTIFY_EDITCLOSE) LimitField(kCount, 0, 255);
      return true;
    case kInterval:
      if (code == NOTIFY_EDITCLOSE) LimitField(kInterval, 5, 255);
      return true;
    case kFireApply: {
      if (code != NOTIFY_CLICK || RefuseLeftButton()) return true;
      // The limits are applied again here, so a value typed without closing the field is still
      // clamped before it is stored.
      LimitField(kInterval, 5, 255);
      LimitField(kCount, 0, 255);
      auto* interval = As<MEdit>(kInterval);
      auto* count = As<MEdit>(kCount);
      if (!interval || !count) return true;
      // The interval goes in as value and the count as value2, described by text 182.
      Assign(kFuncFire, base::ParseDecimal(interval->GetEditText()), base::ParseDecimal(count->GetEditText()), Text(182));
      return true;
    }
    default:
      // Returning false leaves ids this page does not handle to the caller.
      return false;  // backgrounds and labels: nothing to do
  }
}

// Registers the class under "keys" for ids 62 through 108.
TAVRICK_REGISTER_PAGE("keys", 62, 108, ButtonPage);

}  // namespace tavrick::ui
