// The macro page's keyboard: recording (capture mode 1) and the value field's key (mode 12),
// both from raw keyboard records of our own focused window.
#include <algorithm>
#include <cstdio>

#include "base/Number.h"
#include "platform/gui/Native.h"
#include "ui/MacroPage.h"
#include "ui/MacroPageParts.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MEdit.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui {

using namespace DUI;
using namespace macro_page;

namespace {

constexpr const char* kDownArrow = "\xE2\x86\x93  ";  // U+2193 and two spaces
constexpr const char* kUpArrow = "\xE2\x86\x91  ";    // U+2191 and two spaces

// The messages TakeKeyMessage may keep from the controls; WM_CHAR is included so that it can let
// character messages through on purpose.
bool IsKeyMessage(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP || msg == WM_CHAR;
}

// Formats a pause row's text; for example, 250 gives "250 ms".
std::string PauseText(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d ms", ms);
  return text;
}

}  // namespace

// Repacks the window layer's raw record for recorder_; false when no capture is running, or when
// the decoder gives no keyboard event or no key name.
bool MacroPage::DecodeRaw(LPARAM lParam, KeyEvent& event) {
  if (!recorder_) return false;
  const Native::RawKeyboard raw = Native::UnpackRawKeyboard(lParam);
  RawInput input;
  input.type = RawInputType::kKeyboard;
  input.keyboard.make_code = raw.make_code;
  input.keyboard.flags = raw.flags;
  input.keyboard.virtual_key = raw.virtual_key;
  input.keyboard.message = raw.message;
  recorder_->Decode(input, event);
  return event.kind == kKeyEventKeyboard && !event.name.empty();
}

int MacroPage::NextStamp() {
  // Recorded rows count on from where the recording started; a stamp some row already
  // carries (an inserted pair, an imported event) is skipped, so editing one row never
  // changes another.
  ++sequence_;
  sequence_ = static_cast<unsigned>(FreeStamp(static_cast<int>(sequence_)));
  return static_cast<int>(sequence_);
}

// ---- recording -------------------------------------------------------------------------

void MacroPage::ToggleRecording() {
  if (Recording()) {
    StopRecording();
    return;
  }
  // Recording needs a shown macro to store into; without one, a notice is shown instead.
  if (shown_id_ <= 0) {
    Notice(358, 387);
    return;
  }
  StartRecording();
}

void MacroPage::StartRecording() {
  // A running field capture ends first, since both captures share recorder_, capture_mode_ and the
  // raw keyboard registration.
  StopFieldCapture();
  HidePanel();
  // The stamps of this recording start at the low 32 bits of the current time.
  sequence_ = static_cast<unsigned>(Native::Now() & 0xFFFFFFFFu);
  last_event_ = 0;
  has_last_event_ = false;
  auto checked = [&](int id) {
    auto* r = As<CRadioButton>(id);
    return r && r->GetCheck();
  };
  // 0 when "none" is checked, 2 for a fixed delay, and 1 (real pauses measured between keys)
  // otherwise.
  delay_mode_ = checked(kDelayNone) ? 0 : checked(kDelayFixed) ? 2 : 1;
  fixed_delay_ = 0;
  if (delay_mode_ == 2)
    if (auto* field = As<MEdit>(kDelayField)) {
      // An empty field becomes "10", and the value is clamped to 0..10000, so "25000" records
      // 10000 ms pauses.
      if (field->GetEditText().empty()) field->SetEditText("10");
      fixed_delay_ = std::clamp(base::ParseDecimal(field->GetEditText()), 0, 10000);
    }
  capture_mode_ = kRecordMode;
  swallow_key_ = false;
  recorder_ = std::make_unique<KeyRecorder>(key_state_);
  // Raw keyboard records now reach OnRawKeyboard, even for keys the focused control would
  // otherwise get.
  Native::RegisterRawKeyboard(Owner(), true);
  if (auto* record = As<MButton>(kRecord)) {
    record->SetTitle(Text(359));
    record->SetIconImage("icon/icon_stop_rec.png", 1);
  }
  LockForRecording(true);
}

void MacroPage::StopRecording() {
  // Can run twice, for example at the record limit and then from the button, so a stopped
  // recording is left alone.
  if (!Recording()) return;
  Native::RegisterRawKeyboard(Owner(), false);
  recorder_.reset();
  capture_mode_ = 0;
  swallow_key_ = false;
  if (auto* record = As<MButton>(kRecord)) {
    record->SetTitle(Text(358));
    record->SetIconImage("icon/icon_rec.png", 4);
  }
  // The pause after the last key belongs to the macro too.
  if (CRecordList* events = Events()) {
    // In real-pause mode the time since the last key, capped at kMaxRecordedPause, becomes a
    // closing pause: a key 1200 ms before stopping adds "1200 ms".
    if (delay_mode_ == 1 && has_last_event_) {
      const uint64_t since = Native::Now() - last_event_;
      const int pause = static_cast<int>(std::min<uint64_t>(since, kMaxRecordedPause));
      if (pause > 0) events->AddString(PauseText(pause), kPause, pause, NextStamp());
    } else if (delay_mode_ == 2 && fixed_delay_ > 0 && events->GetEventCount() > 0) {
      events->AddString(PauseText(fixed_delay_), kPause, fixed_delay_, NextStamp());
    }
  }
  LockForRecording(false);
  // Saves after the closing pause, so the stored macro includes it.
  SaveEvents();
}

void MacroPage::AddRecordedRow(const std::string& text, int type, int value) {
  if (CRecordList* events = Events()) {
    events->AddString(text, type, value, NextStamp());
    // Scrolls so that the newest row stays visible while keys are recorded.
    events->EnsureVisible(events->GetItemCount() - 1);
  }
}

void MacroPage::LockForRecording(bool lock) {
  if (context_.lock_frame) context_.lock_frame(lock);
  // Every control from kFrame to kDown except the record button is switched, so the user can still
  // stop the recording.
  for (int id = kFrame; id <= kDown; ++id)
    if (id != kRecord)
      if (MControl* c = Control(id)) c->SetEnabled(lock ? 0 : 1);
  // When unlocking, the delay and count fields come back on only for a shown macro with their
  // radio button checked.
  if (lock) return;
  auto checked = [&](int id) {
    auto* r = As<CRadioButton>(id);
    return r && r->GetCheck();
  };
  if (MControl* c = Control(kDelayField)) c->SetEnabled(shown_id_ > 0 && checked(kDelayFixed) ? 1 : 0);
  if (MControl* c = Control(kCountField)) c->SetEnabled(shown_id_ > 0 && checked(kLoopCount) ? 1 : 0);
  EnableEventButtons();
}

// ---- the value field's key -------------------------------------------------------------

void MacroPage::StartFieldCapture() {
  captured_key_ = 0;
  captured_name_.clear();
  field_taken_ = false;
  swallow_key_ = false;
  // The field is emptied, so it shows nothing until a key is pressed.
  if (auto* field = As<MEdit>(kValueField)) field->SetEditText("");
  recorder_ = std::make_unique<KeyRecorder>(key_state_);
  capture_mode_ = kFieldMode;
  Native::RegisterRawKeyboard(Owner(), true);
}

void MacroPage::StopFieldCapture() {
  // Only a field capture is ended here, so calling this from StartRecording never stops a
  // recording.
  if (capture_mode_ != kFieldMode) return;
  capture_mode_ = 0;
  Native::RegisterRawKeyboard(Owner(), false);
  recorder_.reset();
}

// ---- raw keyboard records --------------------------------------------------------------

void MacroPage::OnRawKeyboard(LPARAM lParam) {
  // Records arrive only while a capture is registered; any that come after it ends are ignored.
  if (capture_mode_ == 0) return;
  KeyEvent event;
  if (!DecodeRaw(lParam, event)) return;
  CRecordList* events = Events();
  if (capture_mode_ == kRecordMode && events) {
    // The key message this record comes before is taken from the controls.
    swallow_key_ = true;
    const int type = event.direction == 0 ? kKeyDown : kKeyUp;
    const uint64_t now = Native::Now();
    if (delay_mode_ == 1) {
      // The first key has no pause before it; every later one gets the measured gap, capped and
      // dropped when it is zero.
      if (has_last_event_) {
        const int pause = static_cast<int>(std::min<uint64_t>(now - last_event_, kMaxRecordedPause));
        if (pause > 0) AddRecordedRow(PauseText(pause), kPause, pause);
      }
      last_event_ = now;
      has_last_event_ = true;
    } else if (delay_mode_ == 2 && fixed_delay_ > 0 && events->GetEventCount() > 0) {
      AddRecordedRow(PauseText(fixed_delay_), kPause, fixed_delay_);
    }
    AddRecordedRow((type == kKeyDown ? kDownArrow : kUpArrow) + event.name, type, event.code);
    // Stopping at kRecordLimit events also saves the events through StopRecording.
    if (events->GetEventCount() >= kRecordLimit) {
      StopRecording();
      // After the key message this record announced has been taken.
      Native::PostTask([this] { Notice(355, 386); }, Owner());
    }
    return;
  }
  // Only the first key press of an opening is used; its release and any later keys are ignored
  // until the capture starts again.
  if (capture_mode_ == kFieldMode && !field_taken_ && event.direction == 0) {
    field_taken_ = true;
    swallow_key_ = true;
    captured_key_ = event.code;
    captured_name_ = event.name;
    if (auto* field = As<MEdit>(kValueField)) field->SetEditText(captured_name_);
    // One key per opening: once its key message has been taken (Esc, Enter and Tab too),
    // the field closes and commits.
    Native::PostTask(
        [this] {
          // The field is closed only if it still has focus, in case the user left it before the
          // posted task ran.
          if (auto* field = As<MEdit>(kValueField); field && field->IsEditFocused()) field->HideEdit();
        },
        Owner());
  }
}

bool MacroPage::TakeKeyMessage(const MSG& msg) {
  if (!IsKeyMessage(msg.message)) return false;
  // While recording no key reaches a control: Space would press the focused record button.
  if (Recording()) {
    // A flag set by a recorded key would otherwise take the first key message after the recording
    // stops.
    swallow_key_ = false;
    return true;
  }
  // Outside a recording, one captured record takes exactly one non-character key message; a
  // WM_CHAR neither clears the flag nor is taken.
  if (swallow_key_ && msg.message != WM_CHAR) {
    swallow_key_ = false;
    return true;
  }
  return false;
}

}  // namespace tavrick::ui
