#pragma once
// The skinned message box every question and notice of the program uses.
//
// ShowMessageBox answers 1 only for the first button (33); the second button (34), Esc, the
// window manager's close, the pop-up dismissal and a quit all answer 2, so a caller acts on 1
// alone and closing the box never counts as a yes.
#include <string>

#include "platform/gui/Types.h"
#include "ui/dialogs/KeyboardDialog.h"

namespace tavrick::ui {

// What the main window's pop-up dismissal (after a mouse came, went or changed its link) does
// to an open box: closes it with 2, or leaves it to the user (a question about no mouse).
enum class OnDismissal { Close, Stay };

// Button layouts.
inline constexpr unsigned kMessageBoxOneButton = 0;   // OK (text 20)
inline constexpr unsigned kMessageBoxTwoButtons = 4;  // OK (text 23) and Cancel (text 25)

class CUIMessageBox : public KeyboardDialog {
 public:
  static constexpr int kWidth = 430, kHeight = 230;
  static constexpr unsigned kTitleId = 31, kMessageId = 32, kFirstButton = 33, kSecondButton = 34;
  static constexpr const char* kWindowTitle = "MessageBox";

  CUIMessageBox(std::string title, std::string message, unsigned style, OnDismissal onDismissal = OnDismissal::Close);
  // Creates the box over the owner, centred on it, and runs it modally: 1 or 2 as above.
  int Run(DUI::HWND owner);

 protected:
  void InitUI(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;

 private:
  std::string m_title, m_message;
  unsigned m_style;
  OnDismissal m_onDismissal;
};

// Any style but 0 and 4 shows no button (Esc and the close still answer 2).
int ShowMessageBox(DUI::HWND owner, const std::string& message, const std::string& title, unsigned style,
                   OnDismissal onDismissal = OnDismissal::Close);

}  // namespace tavrick::ui
