/*
 * Shows a saving notice that never takes activation, with a logo, a text and a running bar, for
 * kShowMs; a timer then hides it. Show creates the window on first use and reuses it afterwards,
 * restarting the bar and the timer. Stop halts both, and it runs on the timer and whenever the
 * window is hidden.
 */
#include "ui/dialogs/SaveWaitDlg.h"

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"
#include "widgets/core/Manager.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
// Never activated, also not by a press on it.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
constexpr int kTextSaving = 630;

}  // namespace

void SaveWaitDlg::InitUI(CRect client) {
  m_pm.SetBackColor(0x221D18, 0x4B4234);
  const int w = client.Width();
  if (auto* logo = dynamic_cast<MPicture*>(CreateControl("MPicture", kLogoId, CRect(10, 10, w - 10, 90)))) {
    logo->SetImage("logo.png", 1);
    logo->SetAlignment(DT_LEFT, DT_TOP);
  }
  MakeLabel(*this, kTextId, CRect(10, 92, w - 10, 130), GetLanguageText(kTextSaving), 20,
            Color(Manager::GetSelectColor()));
  m_bar = MakeBar(*this, "MProgress2", kBarId, CRect(10, 130, w - 20, 150));
}

void SaveWaitDlg::Show(HWND owner) {
  if (!GetSafeHwnd()) {
    if (!Create(owner, kWindowTitle, kStyle, kExStyle, CRect(0, 0, kWidth, kHeight))) return;
  }
  if (m_bar) {
    // Each show starts the bar over from 0.
    m_bar->SetRun(1, -1);
    m_bar->SetProgress(0);
  }
  CenterWindow();
  // The timer is restarted, so a show that comes while the notice is already up gets the full time
  // again.
  KillTimer(kHideTimer);
  SetTimer(kHideTimer, kShowMs);
  // Shown without taking the focus from the owner.
  ShowWindow(SW_SHOWNOACTIVATE);
}

void SaveWaitDlg::Stop() {
  KillTimer(kHideTimer);
  if (m_bar) m_bar->SetRun(0, -1);
}

void SaveWaitDlg::OnTimer(UINT id) {
  if (id == kHideTimer) {
    Stop();
    ShowWindow(SW_HIDE);
  }
  KeyboardDialog::OnTimer(id);
}

LRESULT SaveWaitDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Hidden by anyone (the pop-up dismissal hides it directly): the bar stops with it.
  if (msg == WM_SHOWWINDOW && wParam == 0) Stop();
  return KeyboardDialog::OnWindowMessage(msg, wParam, lParam);
}

}  // namespace tavrick::ui
