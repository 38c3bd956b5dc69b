// The button page's custom key capture: one key per opening from raw keyboard records.
#include "platform/gui/Native.h"
#include "store/KeyFunction.h"
#include "ui/ButtonPage.h"
#include "ui/ButtonPageParts.h"
#include "widgets/controls/MEdit.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

// Modifier keys are chosen with the toggles, never captured: the generic and the sided
// Shift, Ctrl and Alt, and both Win keys.
bool IsModifierKey(int vk) { return (vk >= 16 && vk <= 18) || vk == 91 || vk == 92 || (vk >= 160 && vk <= 165); }

}  // namespace

// ---- key capture -----------------------------------------------------------------------

void ButtonPage::StartCapture() {
  captured_key_ = 0;
  captured_name_.clear();
  capture_done_ = false;
  if (auto* field = As<MEdit>(kKeyField)) field->SetEditText("");
  recorder_ = std::make_unique<KeyRecorder>(key_state_);
  capture_mode_ = kCaptureMode;
  Native::RegisterRawKeyboard(Owner(), true);
}

void ButtonPage::StopCapture() {
  if (capture_mode_ != kCaptureMode) return;
  capture_mode_ = 0;
  Native::RegisterRawKeyboard(Owner(), false);
  recorder_.reset();
}

void ButtonPage::OnRawKeyboard(LPARAM lParam) {
  if (capture_mode_ != kCaptureMode || !recorder_ || capture_done_) return;
  const Native::RawKeyboard raw = Native::UnpackRawKeyboard(lParam);
  RawInput input;
  input.type = RawInputType::kKeyboard;
  input.keyboard.make_code = raw.make_code;
  input.keyboard.flags = raw.flags;
  input.keyboard.virtual_key = raw.virtual_key;
  input.keyboard.message = raw.message;
  KeyEvent event;
  recorder_->Decode(input, event);
  if (event.kind != kKeyEventKeyboard || event.direction != 0 || event.name.empty() || IsModifierKey(event.code))
    return;
  captured_key_ = event.code;
  captured_name_ = event.name;
  capture_done_ = true;
  if (auto* field = As<MEdit>(kKeyField)) field->SetEditText(captured_name_);
  // One key per opening: once the key message that follows has passed (Tab, Enter or Esc
  // included), the field closes and Apply takes the focus.
  const HWND owner = Owner();
  Native::PostTask(
      [this] {
        if (auto* field = As<MEdit>(kKeyField)) {
          field->HideEdit();
          field->SetEditText(captured_name_);
        }
        StopCapture();
        if (MControl* apply = Control(kKeyApply); apply && context_.dialog)
          MControl::MoveFocus(&context_.dialog->GetPaintManager(), apply);
      },
      owner);
}

}  // namespace tavrick::ui
