#pragma once
// The keyboard rules every dialog of the program shares: its buttons are tab stops (Tab and
// Shift+Tab move between them, the focused one shows the accent outline), Space or Enter
// presses the focused button, otherwise Enter presses the dialog's default button (when it
// has one), and Esc does what the dialog says it does.
#include "widgets/core/MDialog.h"

namespace tavrick::ui {

class KeyboardDialog : public DUI::MDialog {
 public:
  // 0: Enter presses nothing unless a button has the focus.
  void SetDefaultButton(unsigned id) { m_defaultButton = id; }
  unsigned GetDefaultButton() const { return m_defaultButton; }

  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;

 protected:
  // What a button's click does; the same path the mouse takes (code 2 to OnMessage).
  virtual void PressButton(unsigned id);
  // Esc; true when the dialog used it.
  virtual bool OnEscape() { return false; }
  // A key that none of the rules used; true when the dialog used it.
  virtual bool OnDialogKey(unsigned key) {
    (void)key;
    return false;
  }
  // Makes the control a tab stop (buttons made by the factory are not).
  static void MakeTabStop(DUI::MControl* control);

 private:
  bool HandleKey(unsigned key);
  unsigned m_defaultButton = 0;
};

}  // namespace tavrick::ui
