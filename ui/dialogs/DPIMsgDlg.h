#pragma once
// The DPI tip: a small always-on-top window at the bottom right of the primary work area
// that shows a DPI value for two seconds when the level changes. Made once by the main
// window and shown again for every value; it never takes the activation, so an editor the
// user is typing in stays open (and uncommitted) while it shows.
#include <string>

#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class MProgress;
class MText;
}  // namespace DUI

namespace tavrick::ui {

class DPIMsgDlg : public KeyboardDialog {
 public:
  static constexpr int kWidth = 300, kHeight = 130;
  static constexpr unsigned kCloseId = 30, kValueId = 31, kUnitId = 32, kBarId = 33;
  static constexpr unsigned kHideTimer = 100, kShowMs = 2000;
  static constexpr int kBarMaximum = 16000;
  static constexpr const char* kWindowTitle = "DPIMsgDlg";

  // Makes the window, hidden. False when the window could not be made.
  bool CreateTip(DUI::HWND owner);
  // Sets the value and the bar, places the window at the bottom right of the primary work
  // area, shows it without activating it and (re)starts its two seconds.
  void ShowValue(int dpi);
  void HideTip();
  std::string ValueText() const;
  int BarValue() const;

  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;

 protected:
  void InitUI(DUI::CRect client) override;
  void OnTimer(DUI::UINT id) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;

 private:
  DUI::MText* m_value = nullptr;
  DUI::MProgress* m_bar = nullptr;
};

}  // namespace tavrick::ui
