/*
 * Shared close and failure handling for the two update progress dialogs, plus each one's layout.
 * The base class keeps two flags, m_failed and m_finishing. While neither is set, Esc, the window
 * manager's close and the user close request are all swallowed, so only Finish or ShowFailure can
 * end a run. ShowFailure enlarges the window, hides the bar and hands the text to the subclass's
 * LayOutFailure. It then adds a close button that becomes the default and the focus. Each subclass
 * builds its label and bar in InitUI and rewrites them in SetPercent, which stops acting once the
 * run has failed.
 */
#include "ui/dialogs/UpdateDialogs.h"

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
constexpr int kTextDownloading = 590, kTextUpdating = 592, kTextFirmwareUpdate = 596, kTextClose = 5;

}  // namespace

bool UpdateProgressDialog::CreateOver(HWND owner) {
  if (!Create(owner, Title(), kStyle, kExStyle, CRect(0, 0, kWidth, kHeight))) return false;
  CenterWindow();
  return true;
}

void UpdateProgressDialog::ShowFailure(const std::string& text) {
  // The failure view is built only once; a second call, or a call before the window exists, does
  // nothing.
  if (m_failed || !GetSafeHwnd()) return;
  m_failed = true;
  const CRect wr = GetWindowRect();
  // Taller, to hold a sentence and the button; kept centred where it was.
  MoveWindow(wr.left, wr.top - (kFailedHeight - wr.Height()) / 2, wr.Width(), kFailedHeight);
  if (m_bar) m_bar->SetVisible(0);
  LayOutFailure(text);
  const int w = kWidth, h = kFailedHeight;
  // A 100-wide button centred in the 360-wide window, x 130..230, y 124..156 of the 170-high
  // window.
  if (MButton* b = MakeButton(*this, kCloseId, CRect(w / 2 - 50, h - 46, w / 2 + 50, h - 14), GetLanguageText(kTextClose))) {
    // As default and focus, the button is what Enter reaches.
    SetDefaultButton(kCloseId);
    SetFocusControl(b);
  }
  InvalidateRect(GetClientRect(), false);
}

void UpdateProgressDialog::Finish() {
  if (!GetSafeHwnd()) return;
  // Set before DoOK so that no close request that follows is refused by OnUserCloseWindow or
  // OnWindowMessage, which refuse while neither flag is set.
  m_finishing = true;
  DoOK();
}

long UpdateProgressDialog::OnMessage(unsigned id, unsigned code, unsigned long, long) {
  // The close button exists only after a failure; the m_failed test keeps any earlier click with
  // this id from closing the run.
  if (id == kCloseId && code == NOTIFY_CLICK && m_failed) DoOK();
  return 0;
}

bool UpdateProgressDialog::OnEscape() {
  if (m_failed) DoCancel();
  // While running, Esc is taken and does nothing: it must not reach anything else.
  return true;
}

int UpdateProgressDialog::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
  // Returning 1 without calling the base class drops the request while the work goes on.
  if (!m_failed && !m_finishing) return 1;
  return MDialog::OnUserCloseWindow(wParam, lParam);
}

LRESULT UpdateProgressDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window manager's close while the work goes on is refused: closing would leave the
  // download or the flash running with nothing to show it.
  if (msg == WM_CLOSE && !m_failed && !m_finishing) return 0;
  return KeyboardDialog::OnWindowMessage(msg, wParam, lParam);
}

void UpdateProcessDlg::InitUI(CRect client) {
  SetLayeredWindow(1);
  LoadBKImage("img_area_content.png");
  SetBackMode(BACK_MODE_NINEGRID, 16);
  const int w = client.Width();
  // 24 high: the marks below an Arabic line stay inside.
  m_label = MakeLabel(*this, kLabelId, CRect(10, 28, w - 10, 52), GetLanguageText(kTextDownloading) + ": 0%", 14,
                      kDialogTextColor);
  m_bar = MakeBar(*this, "MProgress", kBarId, CRect(10, 60, w - 10, 80));
}

void UpdateProcessDlg::SetPercent(int percent) {
  // After a failure the label holds the failure text, and a late percent would overwrite it.
  if (m_failed) return;
  // Worked example: 130 shows as 100, -5 as 0.
  const int p = Clamp(percent);
  if (m_bar) m_bar->SetProgress(p);
  if (m_label) m_label->SetTitle(GetLanguageText(kTextDownloading) + ": " + std::to_string(p) + "%");
}

void UpdateProcessDlg::LayOutFailure(const std::string& text) {
  if (!m_label) return;
  // The label grows to 16..114 of the 170-high window, which ends above the close button at 124.
  m_label->SetRect(CRect(10, 16, kWidth - 10, kFailedHeight - 56));
  m_label->EnableMultiLine(1);
  m_label->SetTitle(text);
}

void UpdateTipDlg::InitUI(CRect client) {
  SetLayeredWindow(1);
  LoadBKImage("img_upgrade_bkg.png");
  SetBackMode(BACK_MODE_NINEGRID, 16);
  const int w = client.Width();
  m_title = MakeLabel(*this, kTitleId, CRect(20, 10, w - 20, 52), GetLanguageText(kTextFirmwareUpdate), 16,
                      kDialogTitleColor);
  m_status = MakeLabel(*this, kStatusId, CRect(20, 52, w - 20, 74), GetLanguageText(kTextUpdating), 14,
                       kDialogTextColor);
  m_bar = MakeBar(*this, "MProgress", kBarId, CRect(20, 78, w - 20, 92));
}

void UpdateTipDlg::SetPercent(int percent) {
  if (m_failed) return;
  const int p = Clamp(percent);
  if (m_bar) m_bar->SetProgress(p);
  if (m_status) m_status->SetTitle(GetLanguageText(kTextUpdating) + ": " + std::to_string(p) + "%");
}

void UpdateTipDlg::SetStatus(const std::string& text) {
  // Same guard as SetPercent: the failure text must stay.
  if (!m_failed && m_status) m_status->SetTitle(text);
}

void UpdateTipDlg::LayOutFailure(const std::string& text) {
  if (!m_status) return;
  // Keeps the title line above it, from 20 to 52, in place.
  m_status->SetRect(CRect(20, 52, kWidth - 20, kFailedHeight - 56));
  m_status->EnableMultiLine(1);
  m_status->SetTitle(text);
}

}  // namespace tavrick::ui
