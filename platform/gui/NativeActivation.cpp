// Z-order and activation: the front of each band, which window has the keys, and pop-ups
// that lose activation when their owner chain stops being where the user works.
#include "platform/gui/detail/NativeState.h"

#include <algorithm>

namespace DUI {
namespace detail {

void ZRemove(HWND h) {
  auto& z = S().windows.zorder;
  z.erase(std::remove(z.begin(), z.end(), h), z.end());
}

// Front of its band: topmost windows stay above the others.
void ZFront(HWND h) {
  State& s = S();
  WindowRec* w = Find(h);
  if (!w) return;
  ZRemove(h);
  auto pos = s.windows.zorder.begin();
  if (!w->Topmost()) {
    while (pos != s.windows.zorder.end()) {
      WindowRec* o = Find(*pos);
      if (!o || !o->Topmost()) break;
      ++pos;
    }
  }
  s.windows.zorder.insert(pos, h);
}

// Moves the activation (and so the keyboard focus). fromSystem: the window system already
// focused the window, so it is not asked again.
HWND Activate(HWND target, WPARAM how, bool fromSystem) {
  State& s = S();
  HWND old = s.windows.active;
  if (target && !Alive(target)) target = nullptr;
  if (old == target) return old;
  s.windows.active = target;
  if (old && Alive(old)) {
    Send(old, WM_NCACTIVATE, 0, reinterpret_cast<LPARAM>(target));
    Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(target));
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
  }
  // A handler above may have moved the activation again; the newest wins.
  if (s.windows.active != target) return old;
  if (target) {
    WindowRec* w = Alive(target);
    if (w && !fromSystem && !w->IsPopup() && s.backend) s.backend->RaiseNative(*w, true);
    Send(target, WM_NCACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    Send(target, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
    Send(target, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  TextInputFollowFocus();
  return old;
}

// The front-most visible, enabled window owned (at any depth) by h: its modal dialog.
HWND FrontOwnedEnabled(HWND h) {
  for (HWND z : S().windows.zorder) {
    WindowRec* w = Alive(z);
    if (w && w->visible && w->Enabled() && IsOwnedBy(z, h)) return z;
  }
  return nullptr;
}

// An active pop-up loses activation when its owner chain stops being where the user works.
void DeactivatePopupsOver(HWND h, HWND activateInstead) {
  State& s = S();
  WindowRec* a = Alive(s.windows.active);
  if (a && a->IsPopup() && s.windows.active != h && IsOwnedBy(s.windows.active, h)) {
    Activate(activateInstead, WA_ACTIVE, false);
  }
}

void OnSystemFocus(HWND hwnd, bool gained) {
  State& s = S();
  WindowRec* w = Alive(hwnd);
  if (gained) {
    if (!w || (w->exStyle & WS_EX_NOACTIVATE)) return;
    WindowRec* a = Alive(s.windows.active);
    if (a && a->IsPopup() && IsOwnedBy(s.windows.active, hwnd)) return;  // its pop-up keeps the keys
    if (!w->Enabled()) {
      ModalTargetFor(w);
      return;
    }
    Activate(hwnd, WA_ACTIVE, true);
  } else {
    WindowRec* a = Alive(s.windows.active);
    if (!a) return;
    if (!hwnd || s.windows.active == hwnd || (a->IsPopup() && IsOwnedBy(s.windows.active, hwnd))) Activate(nullptr, WA_INACTIVE, true);
  }
}

}  // namespace detail

namespace Native {

using namespace detail;

bool BringWindowToTop(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  ZFront(hwnd);
  if (w->visible) S().backend->RaiseNative(*w, false);
  return true;
}

bool SetForegroundWindow(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  ZFront(hwnd);
  if (w->visible) S().backend->RaiseNative(*w, !w->IsPopup());
  Activate(hwnd, WA_ACTIVE, false);
  return true;
}

HWND GetForegroundWindow() { return S().windows.active; }

HWND SetFocus(HWND hwnd) {
  HWND old = S().windows.active;
  if (!hwnd) {
    Activate(nullptr, WA_INACTIVE, false);
    return old;
  }
  WindowRec* w = Alive(hwnd);
  if (!w || !w->Enabled()) return old;
  Activate(hwnd, WA_ACTIVE, false);
  return old;
}

HWND GetFocus() { return S().windows.active; }

HWND SetActiveWindow(HWND hwnd) { return SetFocus(hwnd); }

HWND GetActiveWindow() { return S().windows.active; }

}  // namespace Native
}  // namespace DUI
