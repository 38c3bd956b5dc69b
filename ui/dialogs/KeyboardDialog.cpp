#include "ui/dialogs/KeyboardDialog.h"

#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/controls/MButton.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

bool Held(int vk) { return (Native::GetKeyState(vk) & 0x8000) != 0; }

bool Usable(MControl* c) { return c && c->IsVisible() && c->IsEnabled(); }

}  // namespace

void KeyboardDialog::MakeTabStop(MControl* control) {
  if (control) control->SetTabStop(1);
}

void KeyboardDialog::PressButton(unsigned id) { OnMessage(id, NOTIFY_CLICK, 0, 0); }

bool KeyboardDialog::HandleKey(unsigned key) {
  // Alt or Ctrl with a key is a shortcut of someone else (Alt+F4 among them).
  if (Held(VK_MENU) || Held(VK_CONTROL)) return false;
  MControl* focus = m_pm.GetFocusControl();
  const bool focusedButton = Usable(focus) && focus->IsTabStop() && dynamic_cast<MButton*>(focus) != nullptr;
  if (key == static_cast<unsigned>(VK_SPACE) || key == static_cast<unsigned>(VK_RETURN)) {
    if (focusedButton) {
      PressButton(focus->GetControlID());
      return true;
    }
    if (key == static_cast<unsigned>(VK_RETURN) && m_defaultButton != 0) {
      if (MControl* def = m_pm.GetControl(m_defaultButton); Usable(def)) {
        PressButton(m_defaultButton);
        return true;
      }
    }
  }
  if (key == static_cast<unsigned>(VK_ESCAPE)) return OnEscape();
  return OnDialogKey(key);
}

LRESULT KeyboardDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Used keys end here: the controls (an in-place editor, a list) must not see them again.
  if (msg == WM_KEYDOWN && HandleKey(static_cast<unsigned>(wParam))) return 0;
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

}  // namespace tavrick::ui
