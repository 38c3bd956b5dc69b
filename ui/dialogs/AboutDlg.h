#pragma once
// The About window: the logo, the connected mouse's firmware release and the program's own
// version. The close button (30) is its default: Enter, Esc and a click close it.
#include <optional>
#include <string>

#include "ui/dialogs/KeyboardDialog.h"

namespace tavrick::ui {

class AboutDlg : public KeyboardDialog {
 public:
  static constexpr int kWidth = 500, kHeight = 300;
  static constexpr unsigned kCloseId = 30, kLogoId = 32, kProgramLineId = 33, kFirmwareLineId = 34, kBottomId = 35;
  static constexpr const char* kWindowTitle = "About Window";

  // The close button sits at the skin image's own 30-pixel size.
  // The mouse's firmware release number as it reports it (0x106 for v1.06); none without a mouse.
  explicit AboutDlg(std::optional<unsigned> firmwareRelease);
  // Created over the owner, centred, run modally.
  void Run(DUI::HWND owner);

  // "Firmware version: v1.06", or the words alone without a mouse.
  static std::string FirmwareLine(std::optional<unsigned> release);

 protected:
  void InitUI(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;

 private:
  std::optional<unsigned> m_release;
};

void ShowAboutDialog(DUI::HWND owner, std::optional<unsigned> firmwareRelease);

}  // namespace tavrick::ui
