#pragma once
// Answering the main window's modal boxes and dialogs from inside their own loops: a posted
// task looks for the window (about a millisecond a turn, at most ten seconds) and acts on it
// the way a user would.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "ui/dialogs/MessageBox.h"
#include "widgets/core/MControlFont.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui::boxes {

struct BoxSeen {
  std::string title, message;
};

inline DUI::MDialog* DialogOf(DUI::HWND hwnd) {
  return dynamic_cast<DUI::MDialog*>(reinterpret_cast<DUI::MWindow*>(DUI::Native::GetWindowLongPtr(hwnd, DUI::GWLP_USERDATA)));
}

inline std::string ControlText(DUI::MDialog* dialog, unsigned id) {
  if (!dialog) return {};
  auto* c = dynamic_cast<DUI::MControlFont*>(dialog->GetControl(id));
  return c ? c->GetTitle() : std::string();
}

// Once a window of class MWindow with that title is open, runs act on it.
inline void WhenWindow(const std::string& title, std::function<void(DUI::HWND)> act, int turns = 10000) {
  DUI::Native::PostTask([title, act, turns] {
    const DUI::HWND hwnd = DUI::Native::FindWindow("MWindow", title);
    if (!hwnd) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (turns > 0) WhenWindow(title, act, turns - 1);
      return;
    }
    act(hwnd);
  });
}

// Once done() holds, runs act (looked at once a turn of the loop, about a millisecond apart).
inline void WhenTrue(std::function<bool()> done, std::function<void()> act, int turns = 20000) {
  DUI::Native::PostTask([done, act, turns] {
    if (done()) return act();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (turns > 0) WhenTrue(done, act, turns - 1);
  });
}

// Once a message box is open, records its texts and ends it with act.
inline void AnswerBox(std::vector<BoxSeen>* seen, std::function<void(DUI::HWND)> act) {
  WhenWindow(CUIMessageBox::kWindowTitle, [seen, act](DUI::HWND box) {
    DUI::MDialog* dialog = DialogOf(box);
    seen->push_back({ControlText(dialog, CUIMessageBox::kTitleId), ControlText(dialog, CUIMessageBox::kMessageId)});
    act(box);
  });
}

// A click on one of a dialog's controls, by its id.
inline void ClickControlOf(DUI::HWND hwnd, unsigned id) {
  DUI::MDialog* dialog = DialogOf(hwnd);
  ASSERT_NE(dialog, nullptr);
  DUI::MControl* control = dialog->GetControl(id);
  ASSERT_NE(control, nullptr);
  const DUI::CRect r = control->GetWindowPosRect();
  DUI::CPoint pt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  DUI::Native::ClientToScreen(hwnd, &pt);
  DUI::Headless::MouseMove(pt);
  DUI::Headless::Click(DUI::Headless::Button::Left, pt);
}

}  // namespace tavrick::ui::boxes
