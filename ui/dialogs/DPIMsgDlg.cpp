/*
 * Keeps the DPI tip as one long-lived window: CreateTip makes it hidden, and ShowValue updates the
 * number and bar, moves it to the bottom right of the work area, shows it without activation and
 * restarts a hide timer. The timer, the close button, Esc and a window-manager close all go
 * through HideTip, which only hides, so m_value and m_bar stay valid for the next ShowValue.
 */
#include "ui/dialogs/DPIMsgDlg.h"

#include <algorithm>

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MProgress.h"
#include "widgets/controls/MText.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x84000000;  // a pop-up, hidden until a value is shown
// Above everything, not in the task bar, and never activated (also not by a press on it).
constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
constexpr int kTextClose = 5;

}  // namespace

bool DPIMsgDlg::CreateTip(HWND owner) {
  // A second call with the window already made succeeds without making another.
  if (GetSafeHwnd()) return true;
  return Create(owner, kWindowTitle, kStyle, kExStyle, CRect(0, 0, kWidth, kHeight));
}

void DPIMsgDlg::InitUI(CRect client) {
  m_pm.SetBackColor(0x221D18, 0x4B4234);
  const int w = client.Width();
  if (auto* close = dynamic_cast<CImageButton*>(
          CreateControl("CImageButton", kCloseId, CRect(w - 36, 6, w - 6, 36), ""))) {
    close->SetImage("sysbtn_close.png", 4);
    close->SetTooltip(GetLanguageText(kTextClose));
  }
  // 1600 is only the initial text and bar position until ShowValue sets a real value.
  m_value = MakeLabel(*this, kValueId, CRect(20, 22, 200, 82), "1600", 36, Color(Manager::GetSelectColor()),
                      DT_RIGHT);
  MakeLabel(*this, kUnitId, CRect(206, 40, 280, 78), "DPI", 20, Color(0xFFC8C8C8), DT_LEFT);
  m_bar = MakeBar(*this, "MProgress", kBarId, CRect(20, 94, w - 20, 112));
  if (m_bar) {
    m_bar->SetMaxProgress(kBarMaximum);
    m_bar->SetProgress(1600);
  }
}

void DPIMsgDlg::ShowValue(int dpi) {
  // Before CreateTip succeeds there is no window and no controls, so the call does nothing.
  if (!GetSafeHwnd()) return;
  if (m_value) m_value->SetTitle(std::to_string(dpi));
  // The text shows the value as given but the bar is held to 0..16000: 20000 fills the bar while
  // reading "20000", and a negative value empties it.
  if (m_bar) m_bar->SetProgress(std::clamp(dpi, 0, kBarMaximum));
  const CRect work = Native::GetWorkArea();
  // The 300x130 window placed 302 and 132 pixels from the corner leaves a 2-pixel margin at the
  // right and at the bottom.
  Native::SetWindowPos(GetSafeHwnd(), nullptr, work.right - 302, work.bottom - 132, kWidth, kHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  // Killing first restarts the two seconds, so values that arrive in quick succession keep the tip
  // up until 2000 ms after the last one.
  KillTimer(kHideTimer);
  SetTimer(kHideTimer, kShowMs);
  ShowWindow(SW_SHOWNOACTIVATE);
}

void DPIMsgDlg::HideTip() {
  KillTimer(kHideTimer);
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

std::string DPIMsgDlg::ValueText() const { return m_value ? m_value->GetTitle() : std::string(); }
int DPIMsgDlg::BarValue() const { return m_bar ? m_bar->GetProgress() : 0; }

void DPIMsgDlg::OnTimer(UINT id) {
  // The base class still gets every timer, the hide timer included.
  if (id == kHideTimer) HideTip();
  KeyboardDialog::OnTimer(id);
}

long DPIMsgDlg::OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) {
  if (id == kCloseId && code == NOTIFY_CLICK) {
    HideTip();
    return 1;
  }
  return KeyboardDialog::OnMessage(id, code, wParam, lParam);
}

bool DPIMsgDlg::OnEscape() {
  HideTip();
  return true;
}

LRESULT DPIMsgDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A close from the window manager hides the kept tip instead of destroying it.
  if (msg == WM_CLOSE) {
    HideTip();
    return 1;
  }
  return KeyboardDialog::OnWindowMessage(msg, wParam, lParam);
}

}  // namespace tavrick::ui
