/*
 * Builds and runs the skinned message box. InitUI lays out the title, the wrapped message and the
 * buttons that the style chooses. OnMessage and OnEscape turn clicks and Esc into DoOK or
 * DoCancel. Run creates the window, raises it above other windows and maps the modal result to 1
 * for IDOK and 2 for anything else. ShowMessageBox wraps a box on the stack in a single call.
 */
#include "ui/dialogs/MessageBox.h"

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/Popups.h"
#include "ui/dialogs/DialogParts.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr int kFontSize = 16;
constexpr DWORD kStyle = 0x86000000;  // popup, clipping; shown by the modal loop once centred
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

}  // namespace

CUIMessageBox::CUIMessageBox(std::string title, std::string message, unsigned style, OnDismissal onDismissal)
    : m_title(std::move(title)), m_message(std::move(message)), m_style(style), m_onDismissal(onDismissal) {}

void CUIMessageBox::InitUI(CRect client) {
  SetLayeredWindow(1);
  LoadBKImage("bk_prompt.png");
  SetBackMode(BACK_MODE_NINEGRID, 30);
  const int w = client.Width(), h = client.Height();

  MakeLabel(*this, kTitleId, CRect(20, 15, w - 20, 45), m_title, kFontSize, kDialogTitleColor);
  MakeLabel(*this, kMessageId, CRect(20, 50, w - 20, h - 50), m_message, kFontSize, kDialogTextColor, DT_CENTER, true);
  MButton* first = nullptr;
  // Style 0 gives one wide button from 60 to w - 60; with a 430-wide client that is 60..370.
  if (m_style == kMessageBoxOneButton) {
    first = MakeButton(*this, kFirstButton, CRect(60, h - 50, w - 60, h - 14), GetLanguageText(20));
  } else if (m_style == kMessageBoxTwoButtons) {
    // Two 100-pixel buttons sit 20 pixels either side of the centre: for w = 430, c = 215, so OK
    // spans 95..195 and Cancel spans 235..335.
    const int c = w / 2;
    first = MakeButton(*this, kFirstButton, CRect(c - 120, h - 50, c - 20, h - 14), GetLanguageText(23));
    MakeButton(*this, kSecondButton, CRect(c + 20, h - 50, c + 120, h - 14), GetLanguageText(25));
  }
  if (first) {
    SetDefaultButton(kFirstButton);
    // The outline shows from the start which button Enter presses.
    SetFocusControl(first);
  }
}

long CUIMessageBox::OnMessage(unsigned id, unsigned code, unsigned long, long) {
  if (code != NOTIFY_CLICK) return 0;
  if (id == kFirstButton) DoOK();
  if (id == kSecondButton) DoCancel();
  return 0;
}

bool CUIMessageBox::OnEscape() {
  DoCancel();
  return true;
}

int CUIMessageBox::Run(HWND owner) {
  // A box that cannot be created answers 2, so a failed question is never taken as a yes.
  if (!Create(owner, kWindowTitle, kStyle, kExStyle, CRect(0, 0, kWidth, kHeight))) return 2;
  if (m_onDismissal == OnDismissal::Stay) KeepThroughDismissal(GetSafeHwnd());
  CenterWindow();
  Native::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return ShowModal() == IDOK ? 1 : 2;
}

int ShowMessageBox(HWND owner, const std::string& message, const std::string& title, unsigned style,
                   OnDismissal onDismissal) {
  CUIMessageBox box(title, message, style, onDismissal);
  return box.Run(owner);
}

}  // namespace tavrick::ui
