/*
 * Builds and runs the modal About window: ShowAboutDialog either raises an About window that is
 * already open, found by its class and title, or makes an AboutDlg on the stack and runs it. Run
 * creates the window, and InitUI then lays out the close button, the logo and three text lines
 * relative to the client size. A click on the close button ends the dialog with DoOK, and Esc ends
 * it with DoCancel.
 */
#include "ui/dialogs/AboutDlg.h"

#include <cstdio>

#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"
#include "update/Versions.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
constexpr COLORREF kBack = 1710618, kBorder = 9868950;
constexpr int kTextFirmware = 16, kTextCopyright = 2, kTextClose = 5;

}  // namespace

AboutDlg::AboutDlg(std::optional<unsigned> firmwareRelease) : m_release(firmwareRelease) {}

// The release is printed in hex before DottedFirmwareVersion sees it, so 0x106 becomes the text
// "106", which the header's example shows as v1.06. Without a release only the language text is
// returned, with no colon.
std::string AboutDlg::FirmwareLine(std::optional<unsigned> release) {
  const std::string words = GetLanguageText(kTextFirmware);
  if (!release) return words;
  // Room for the hex digits of a 32-bit unsigned and the terminator.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", *release);
  return words + ": v" + DottedFirmwareVersion(hex);
}

void AboutDlg::InitUI(CRect client) {
  m_pm.SetBackColor(kBack, kBorder);
  const int w = client.Width(), h = client.Height();
  // The close button is 30 pixels square and sits 15 pixels from the right edge; as the default
  // button it is also what Enter presses.
  if (auto* close = dynamic_cast<CImageButton*>(
          CreateControl("CImageButton", kCloseId, CRect(w - 45, 10, w - 15, 40), GetLanguageText(kTextClose).c_str()))) {
    close->SetImage("sysbtn_close.png", 4);
    close->SetTabStop(1);
    SetDefaultButton(kCloseId);
  }
  if (auto* logo = dynamic_cast<MPicture*>(CreateControl("MPicture", kLogoId, CRect(w / 2 - 130, 80, w / 2 + 130, 120)))) {
    logo->SetImage("logo.png", 1);
    logo->SetShowMode(SHOW_MODE_ORIGIN);
    logo->SetAlignment(DT_CENTER, DT_VCENTER);
  }
  MakeLabel(*this, kFirmwareLineId, CRect(w / 2 - 150, 150, w / 2 + 150, 185), FirmwareLine(m_release), 16,
            kDialogQuietColor);
  MakeLabel(*this, kProgramLineId, CRect(w / 2 - 100, 185, w / 2 + 100, 220),
            std::string("Tavrick ") + TAVRICK_VERSION, 14, kDialogQuietColor);
  MakeLabel(*this, kBottomId, CRect(10, h - 40, w - 10, h - 5), GetLanguageText(kTextCopyright), 14, kDialogQuietColor);
}

// Only the close button's click is acted on, and every message returns 0.
long AboutDlg::OnMessage(unsigned id, unsigned code, unsigned long, long) {
  if (id == kCloseId && code == NOTIFY_CLICK) DoOK();
  return 0;
}

bool AboutDlg::OnEscape() {
  DoCancel();
  return true;
}

void AboutDlg::Run(HWND owner) {
  if (!Create(owner, kWindowTitle, kStyle, 0, CRect(0, 0, kWidth, kHeight))) return;
  CenterWindow();
  ShowModal();
}

void ShowAboutDialog(HWND owner, std::optional<unsigned> firmwareRelease) {
  // The tray's entry still answers while About runs (its loop dispatches the owner's
  // messages): a second request brings the open one forward instead of stacking another.
  if (const HWND open = Native::FindWindow("MWindow", AboutDlg::kWindowTitle)) {
    Native::BringWindowToTop(open);
    Native::SetForegroundWindow(open);
    return;
  }
  // The dialog lives on the stack only for Run's modal loop; a second request made meanwhile finds
  // its window above instead.
  AboutDlg dlg(firmwareRelease);
  dlg.Run(owner);
}

}  // namespace tavrick::ui
