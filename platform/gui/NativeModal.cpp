// Modal counts (an owner stays disabled while any modal dialog over it runs) and the modal loop.
#include "platform/gui/detail/NativeState.h"

namespace DUI {
namespace detail {

// Always returns nullptr. When a visible, enabled owned window exists, it is brought forward and
// activated, with a native raise that also focuses unless it is a pop-up; otherwise nothing
// happens.
WindowRec* ModalTargetFor(WindowRec* w) {
  // Input for a disabled window goes nowhere; its modal dialog comes to the front instead.
  HWND m = FrontOwnedEnabled(w->hwnd);
  if (m) {
    ZFront(m);
    if (WindowRec* mw = Alive(m); mw && S().backend) S().backend->RaiseNative(*mw, !mw->IsPopup());
    Activate(m, WA_CLICKACTIVE, false);
  }
  return nullptr;
}

}  // namespace detail

namespace Native {

using namespace detail;

// Nested modals share one count per owner, and only the first disables it. With two dialogs,
// counts 1 and 2 disable once, and only the end that reaches 0 restores the owner.
void BeginModalOver(HWND owner) {
  if (!Alive(owner)) return;
  ModalCount& c = S().modal.modal[Id(owner)];
  if (c.count++ == 0) {
    c.wasEnabled = IsWindowEnabled(owner);
    EnableWindow(owner, false);
  }
}

// Unknown owners are ignored. The owner is re-enabled only if it was enabled before the first
// modal began.
void EndModalOver(HWND owner) {
  auto& m = S().modal.modal;
  auto it = m.find(Id(owner));
  if (it == m.end()) return;
  if (--it->second.count <= 0) {
    bool enable = it->second.wasEnabled;
    m.erase(it);
    if (enable) EnableWindow(owner, true);
  }
}

int ModalDepthOver(HWND owner) {
  auto it = S().modal.modal.find(Id(owner));
  return it == S().modal.modal.end() ? 0 : it->second.count;
}

// Returns -1 off the UI thread or for a dead window. The loop runs until the dialog dies, and a
// quit message ends it and is re-posted for the outer loop.
UINT RunModalLoop(HWND hwnd, int showCmd, const std::function<bool(MSG&)>& preTranslate) {
  if (!OnUi() || !Alive(hwnd)) return static_cast<UINT>(-1);
  UINT result = 0;
  HWND owner = GetOwner(hwnd);
  if (!Alive(owner)) owner = nullptr;
  ShowWindow(hwnd, showCmd);
  bool released = false;
  if (owner) BeginModalOver(owner);
  auto release = [&]() {
    if (released || !owner) return;
    released = true;
    EndModalOver(owner);
    if (IsWindowEnabled(owner) && IsWindowVisible(owner)) SetFocus(owner);
  };
  MSG msg;
  bool quit = false;
  while (Alive(hwnd)) {
    if (!GetMessage(&msg)) {
      quit = true;
      break;
    }
    if (msg.hwnd == hwnd && msg.message == WM_CLOSE) {
      result = static_cast<UINT>(msg.wParam);
      // The owner is released before WM_CLOSE is dispatched, so it is enabled again and can take
      // focus when the dialog goes.
      release();
    }
    // Task messages never pass through preTranslate.
    if (msg.message != WM_LUMET_TASK && preTranslate && preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Covers a dialog destroyed without a WM_CLOSE. The flag keeps the owner from being released
  // twice.
  release();
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return result;
}

}  // namespace Native
}  // namespace DUI
