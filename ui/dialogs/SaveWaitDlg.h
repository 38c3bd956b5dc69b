#pragma once
// The wait dialog shown while settings go to the mouse. Made once and kept; every Show starts
// the bar again, centres the dialog on its owner and shows it for two seconds from that show,
// without activating it: it never takes the keys from the field the user is typing in. Hidden
// (by its timer or by the pop-up dismissal), its bar stops.
#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class MProgress;
}

namespace tavrick::ui {

class SaveWaitDlg : public KeyboardDialog {
 public:
  static constexpr int kWidth = 500, kHeight = 200;
  static constexpr unsigned kLogoId = 31, kTextId = 32, kBarId = 33;
  static constexpr unsigned kHideTimer = 200, kShowMs = 2000;
  static constexpr const char* kWindowTitle = "SaveWaitDlg";

  // Made on first use; later calls show the same window again.
  void Show(DUI::HWND owner);
  DUI::MProgress* Bar() const { return m_bar; }

  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;

 protected:
  void InitUI(DUI::CRect client) override;
  void OnTimer(DUI::UINT id) override;

 private:
  void Stop();
  DUI::MProgress* m_bar = nullptr;
};

}  // namespace tavrick::ui
