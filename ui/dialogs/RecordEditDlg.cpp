/*
 * Runs the key dialog. Opening the field starts raw keyboard capture with a fresh KeyRecorder, and
 * OnWindowMessage decodes WM_INPUT records until one names a key press. That key becomes result_,
 * PreTranslateMessage swallows the next key message, and a posted task closes the field and moves
 * the focus to OK. Closing the field, OK, the end of Run and the destructor each stop the capture,
 * and Run returns ok only for IDOK, together with the last key taken.
 */
#include "ui/dialogs/RecordEditDlg.h"

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MEdit.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
constexpr COLORREF kBack = 1710618, kBorder = 9868950;

bool IsKeyMessage(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

}  // namespace

RecordEditDlg::RecordEditDlg() = default;
// Unregisters the raw keyboard if the dialog is destroyed while still capturing.
RecordEditDlg::~RecordEditDlg() { StopCapture(); }

void RecordEditDlg::InitUI(CRect client) {
  m_pm.SetBackColor(kBack, kBorder);
  const int w = client.Width(), h = client.Height();
  MakeLabel(*this, kTitleId, CRect(20, 10, w - 60, 40), GetLanguageText(397), 16, kDialogTitleColor, DT_LEFT);
  if (auto* close = dynamic_cast<CImageButton*>(CreateControl("CImageButton", kCloseId, CRect(w - 45, 10, w - 15, 40)))) {
    close->SetImage("sysbtn_close.png", 4);
    close->SetTooltip(GetLanguageText(5));
  }
  MakeLabel(*this, kLabelId, CRect(25, 60, 125, 90), GetLanguageText(103), 14, kDialogTextColor, DT_LEFT);
  field_ = dynamic_cast<MEdit*>(CreateControl("MEdit", kFieldId, CRect(125, 60, 325, 90)));
  if (field_) {
    field_->SetImage("img_edit.png", 4);
    field_->SetAlignment(DT_CENTER, DT_VCENTER);
    // The field takes no typed characters; its text is set only from a taken key.
    field_->EnableCharMessage(0);
    field_->SetTipInfo(GetLanguageText(385));
    field_->SetTabStop(1);
  }
  MakeButton(*this, kOkId, CRect(w / 2 - 60, h - 50, w / 2 + 60, h - 14), GetLanguageText(22));
  SetDefaultButton(kOkId);
  if (field_) SetFocusControl(field_);
  // Opened once the dialog is shown and active: raw records go to the active window only.
  Native::PostTask(
      [this] {
        if (field_) field_->ShowEdit();
      },
      GetSafeHwnd());
}

void RecordEditDlg::StartCapture() {
  // Each opening may take one new key: taken_ and swallow_key_ are reset and the field is emptied.
  taken_ = false;
  swallow_key_ = false;
  if (field_) field_->SetEditText("");
  recorder_ = std::make_unique<KeyRecorder>(key_state_);
  capturing_ = true;
  Native::RegisterRawKeyboard(GetSafeHwnd(), true);
}

void RecordEditDlg::StopCapture() {
  // Repeated calls do nothing once capture has stopped, so the several stop points never
  // unregister twice.
  if (!capturing_) return;
  capturing_ = false;
  Native::RegisterRawKeyboard(GetSafeHwnd(), false);
  recorder_.reset();
}

long RecordEditDlg::OnMessage(unsigned id, unsigned code, unsigned long, long) {
  switch (id) {
    case kCloseId:
      if (code == NOTIFY_CLICK) DoCancel();
      break;
    case kOkId:
      if (code == NOTIFY_CLICK) {
        StopCapture();
        DoOK();
      }
      break;
    case kFieldId:
      if (code == NOTIFY_EDITOPEN) StartCapture();
      if (code == NOTIFY_EDITCLOSE) {
        StopCapture();
        // Closing the field shows the last key taken again, or leaves the field empty when none
        // was taken.
        if (field_) field_->SetEditText(result_.name);
      }
      // Space on the closed field opens it again.
      if (code == NOTIFY_CLICK && field_ && !field_->IsEditFocused()) field_->ShowEdit();
      break;
    default:
      break;
  }
  return 0;
}

bool RecordEditDlg::OnEscape() {
  DoCancel();
  return true;
}

int RecordEditDlg::PreTranslateMessage(MSG* msg) {
  // The key message after a taken record reaches no control: the key was the answer.
  if (msg && swallow_key_ && IsKeyMessage(msg->message)) {
    swallow_key_ = false;
    return 1;
  }
  return KeyboardDialog::PreTranslateMessage(msg);
}

LRESULT RecordEditDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INPUT) {
    // Records that arrive outside capture, or after the first key taken in an opening, are
    // dropped.
    if (!capturing_ || !recorder_ || taken_) return 0;
    const Native::RawKeyboard raw = Native::UnpackRawKeyboard(lParam);
    RawInput input;
    input.type = RawInputType::kKeyboard;
    input.keyboard = {raw.make_code, raw.flags, raw.virtual_key, raw.message};
    KeyEvent event;
    recorder_->Decode(input, event);
    // Only a keyboard event with direction 0 and a name is taken; other records are passed over
    // without ending the capture.
    if (event.kind != kKeyEventKeyboard || event.direction != 0 || event.name.empty()) return 0;
    taken_ = true;
    swallow_key_ = true;
    result_.code = event.code;
    result_.name = event.name;
    if (field_) field_->SetEditText(event.name);
    // Closing the field and moving the focus are posted, so they run after the handling of this
    // raw record has returned.
    Native::PostTask(
        [this] {
          if (field_ && field_->IsEditFocused()) field_->HideEdit();
          if (MControl* ok = m_pm.GetControl(kOkId)) MControl::MoveFocus(&m_pm, ok);
        },
        GetSafeHwnd());
    return 0;
  }
  return KeyboardDialog::OnWindowMessage(msg, wParam, lParam);
}

RecordEditDlg::Result RecordEditDlg::Run(HWND owner) {
  // A dialog that cannot be created returns a default Result: not ok, code 0 and no name.
  if (!Create(owner, kWindowTitle, kStyle, WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight))) return {};
  CenterWindow();
  Result out = result_;
  out.ok = ShowModal() == IDOK;
  out.code = result_.code;
  out.name = result_.name;
  StopCapture();
  return out;
}

}  // namespace tavrick::ui
