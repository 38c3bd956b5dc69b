// Input synthesis: pointer moves, leave and hover tracking, buttons and double clicks, the
// caption drag, wheel, keys and text, capture, cursor, raw keyboard records and clipboard.
#include "platform/gui/detail/NativeState.h"

#include <algorithm>
#include <cstdlib>

#include "base/Keyboard.h"
#include "base/Text.h"
#include "platform/gui/Keys.h"
#include "platform/gui/detail/KeyMap.h"

namespace DUI {
namespace detail {

namespace {

// Acts only when h is the window being leave-tracked. It clears that tracking, and hover tracking
// for h as well, so each TrackMouseEvent request yields at most one WM_MOUSELEAVE. The message is
// queued, not sent.
void PostLeave(HWND h) {
  State& s = S();
  if (s.pointer.trackLeave == h) {
    s.pointer.trackLeave = nullptr;
    if (s.pointer.trackHover == h) s.pointer.trackHover = nullptr;
    Enqueue(h, WM_MOUSELEAVE, 0, 0);
  }
}

}  // namespace

// Native text input stays on only while the window that called StartTextInput is also the active
// window. Activate calls this after every activation change, so switching away turns it off and
// switching back turns it on again. No caret rectangle is passed here.
void TextInputFollowFocus() {
  State& s = S();
  if (!s.backend) return;
  bool want = s.keyboard.textInputWindow && s.keyboard.textInputWindow == s.windows.active;
  s.backend->TextInputNative(want, nullptr);
}

// Drops capture only when h holds it. Unlike ReleaseCapture, it neither posts a pending leave nor
// recomputes the pointer window.
void ReleaseCaptureOf(HWND h) {
  State& s = S();
  if (s.pointer.capture && s.pointer.capture == h) {
    s.pointer.capture = nullptr;
    if (s.backend) s.backend->CaptureNative(false);
    Send(h, WM_CAPTURECHANGED, 0, 0);
  }
}

// Button bits come from the key table that OnButton writes before it enqueues anything. Shift and
// Control use the generic entries that OnKey rebuilds from the left and right keys.
WPARAM KeyFlags() {
  State& s = S();
  WPARAM f = 0;
  if (s.keyboard.keys[VK_LBUTTON]) f |= MK_LBUTTON;
  if (s.keyboard.keys[VK_RBUTTON]) f |= MK_RBUTTON;
  if (s.keyboard.keys[VK_MBUTTON]) f |= MK_MBUTTON;
  if (s.keyboard.keys[VK_SHIFT]) f |= MK_SHIFT;
  if (s.keyboard.keys[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

// Subtracts the window rectangle's origin. For example, rect.left 100, rect.top 50 and screen
// (130,70) give (30,20).
CPoint ToClient(WindowRec* w, CPoint screen) { return {screen.x - w->rect.left, screen.y - w->rect.top}; }

// A dead or disabled window is not asked and counts as client area, so OnButton never starts a
// caption drag on it.
LRESULT HitTest(HWND hwnd, CPoint screen) {
  WindowRec* w = Alive(hwnd);
  if (!w || !w->Enabled()) return HTCLIENT;
  return Send(hwnd, WM_NCHITTEST, 0, LParamFromPoint(screen));
}

void OnPointerMove(CPoint screen, HWND over) {
  State& s = S();
  // Coordinates are made logical relative to the capture holder while it is alive, else relative
  // to the window under the pointer.
  screen = LogicalPoint(screen, Alive(s.pointer.capture) ? s.pointer.capture : over);
  s.pointer.cursor = screen;
  // A caption drag takes the whole move, and the window under the pointer gets no message. If the
  // drag window has died, the drag ends and the move is handled normally.
  if (s.pointer.dragWindow) {
    if (WindowRec* d = Alive(s.pointer.dragWindow)) {
      MoveWindowTo(d, CPoint(screen.x - s.pointer.dragOffset.x, screen.y - s.pointer.dragOffset.y), true);
      return;
    }
    s.pointer.dragWindow = nullptr;
  }
  if (!over) over = TopWindowAt(screen);
  if (over != s.pointer.pointerWindow) {
    // The capture holder gets no leave while it holds the pointer. ReleaseCapture posts that leave
    // afterwards if it is still due.
    if (s.pointer.pointerWindow && s.pointer.pointerWindow != s.pointer.capture) PostLeave(s.pointer.pointerWindow);
    s.pointer.pointerWindow = over;
  }
  HWND target = s.pointer.capture ? s.pointer.capture : over;
  WindowRec* w = Alive(target);
  if (!w || !w->Enabled()) return;
  CPoint pt = ToClient(w, screen);
  // The hover timer restarts only when the pointer strays more than 2 units on an axis. With
  // hoverPoint (10,10), a move to (13,10) restarts it, but (12,12) does not.
  if (s.pointer.trackHover == target) {
    if (std::abs(screen.x - s.pointer.hoverPoint.x) > 2 || std::abs(screen.y - s.pointer.hoverPoint.y) > 2) {
      s.pointer.hoverPoint = screen;
      s.pointer.hoverStart = Clock();
    }
  }
  Enqueue(target, WM_MOUSEMOVE, KeyFlags(), LParamFromPoint(pt));
}

void OnPointerLeft(HWND from) {
  State& s = S();
  // A leave reported for a window that is no longer the pointer window is stale and is ignored. A
  // null from means the pointer left all our windows.
  if (from && from != s.pointer.pointerWindow) return;
  if (s.pointer.pointerWindow && s.pointer.pointerWindow != s.pointer.capture) PostLeave(s.pointer.pointerWindow);
  s.pointer.pointerWindow = nullptr;
}

void OnButton(int button, bool down, CPoint screen, HWND over) {
  State& s = S();
  screen = LogicalPoint(screen, Alive(s.pointer.capture) ? s.pointer.capture : over);
  s.pointer.cursor = screen;
  static const int kVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  // Out-of-range buttons return after the cursor is updated but before the key table is touched.
  if (button < 0 || button > 2) return;
  s.keyboard.keys[kVk[button]] = down;
  // Releasing the left button ends a caption drag, and that release produces no WM_LBUTTONUP.
  if (!down && s.pointer.dragWindow && button == 0) {
    s.pointer.dragWindow = nullptr;
    return;
  }
  if (!over) over = TopWindowAt(screen);
  HWND target = s.pointer.capture ? s.pointer.capture : over;
  WindowRec* w = Alive(target);
  if (down && !s.pointer.capture) {
    // A press activates the window under it: this is also how a pop-up loses activation
    // when the user presses anywhere else in our windows.
    if (!w) return;
    if (!w->Enabled()) {
      ModalTargetFor(w);
      return;
    }
    if (!(w->exStyle & WS_EX_NOACTIVATE) && s.windows.active != target) Activate(target, WA_CLICKACTIVE, false);
    // Activate sends messages whose handlers may destroy the target, so it is looked up again.
    w = Alive(target);
    if (!w) return;
    // The caption drag is simulated only when the backend does not do it itself. A press on
    // HTCAPTION records where in the window it was grabbed and sends no button-down message.
    if (button == 0 && !s.backend->SystemCaptionDrag()) {
      if (HitTest(target, screen) == HTCAPTION) {
        s.pointer.dragWindow = target;
        s.pointer.dragOffset = CPoint(screen.x - w->rect.left, screen.y - w->rect.top);
        return;
      }
      // HitTest sent WM_NCHITTEST, whose handler could also destroy the target.
      w = Alive(target);
      if (!w) return;
    }
  }
  if (!w || !w->Enabled()) return;
  CPoint pt = ToClient(w, screen);
  UINT msg;
  static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT kDbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  if (down) {
    uint64_t now = Clock();
    // A double click needs CS_DBLCLKS, the same button and window, at most 500 ms between presses,
    // and at most 2 units of movement per axis. For example, presses at t=1000 (40,40) and t=1300
    // (41,42) qualify.
    bool dbl = (w->classStyle & CS_DBLCLKS) && s.pointer.lastButton == button && s.pointer.lastPressWindow == target &&
               now - s.pointer.lastPressTime <= Native::GetDoubleClickTime() &&
               std::abs(screen.x - s.pointer.lastPressPoint.x) <= 2 && std::abs(screen.y - s.pointer.lastPressPoint.y) <= 2;
    if (dbl) {
      msg = kDbl[button];
      s.pointer.lastButton = -1;  // a third press is a plain press again
    } else {
      msg = kDown[button];
      s.pointer.lastButton = button;
      s.pointer.lastPressTime = now;
      s.pointer.lastPressPoint = screen;
      s.pointer.lastPressWindow = target;
    }
  } else {
    msg = kUp[button];
  }
  // On a release the key table is already updated, so the released button's flag is absent.
  Enqueue(target, msg, KeyFlags(), LParamFromPoint(pt));
}

void OnWheel(int delta, CPoint screen, HWND over) {
  State& s = S();
  screen = LogicalPoint(screen, Alive(s.pointer.capture) ? s.pointer.capture : over);
  s.pointer.cursor = screen;
  // Partial deltas accumulate, and only whole WHEEL_DELTA multiples are delivered. With 120: 50 is
  // held back, then 80 makes 130, delivering 120 and keeping 10. Integer division truncates toward
  // zero, so -130 delivers -120 and keeps -10.
  s.pointer.wheelRest += delta;
  int whole = (s.pointer.wheelRest / WHEEL_DELTA) * WHEEL_DELTA;
  if (whole == 0) return;
  s.pointer.wheelRest -= whole;
  if (!over) over = TopWindowAt(screen);
  HWND target = s.pointer.capture ? s.pointer.capture : over;
  WindowRec* w = Alive(target);
  if (!w || !w->Enabled()) return;
  // The wheel lParam carries screen coordinates, unlike button and move messages.
  Enqueue(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyFlags()), whole), LParamFromPoint(screen));
}

void SetNumLockState(bool on) { S().keyboard.numLock = on; }

void OnKey(int scancode, bool down, bool repeat) {
  State& s = S();
  KeyCode k;
  // Scancodes with no translation are dropped before any state changes.
  if (!TranslateScancode(scancode, s.keyboard.numLock, &k)) return;
  // Read before the update, so a held key's next down is marked as a repeat.
  bool wasDown = s.keyboard.keys[k.vk & 0xFF];
  s.keyboard.keys[k.vk & 0xFF] = down;
  // The generic modifier codes follow their left and right keys.
  auto both = [&](int generic, int l, int r) { s.keyboard.keys[generic] = s.keyboard.keys[l] || s.keyboard.keys[r]; };
  both(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  both(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  both(VK_MENU, VK_LMENU, VK_RMENU);
  if (down && scancode == 83 /* Num Lock */ && !repeat) s.keyboard.numLock = !s.keyboard.numLock;
  // Keys go to the active window (an active pop-up too: the window system never focuses it).
  WindowRec* w = Alive(s.windows.active);
  // The key table is updated even with no active window, so GetKeyState stays correct.
  if (!w || !w->Enabled()) return;
  int vk = k.vk;
  // The messages carry the generic modifier codes, like the native ones.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
  // Num Lock has no E0 prefix in raw records but the extended bit in key messages.
  bool extended = k.extended || k.vk == VK_NUMLOCK;
  // The keystroke lParam has repeat count 1 and the make code in bits 16 to 23, plus extended bit
  // 24. Bit 29 is set while Alt is held, bit 30 when the key was already down, and bit 31 on
  // release.
  LPARAM lp = 1 | (static_cast<LPARAM>(k.make & 0xFF) << 16) | (extended ? (1L << 24) : 0);
  if (s.keyboard.keys[VK_MENU] && vk != VK_MENU) lp |= 1L << 29;
  if (down) {
    if (wasDown || repeat) lp |= 1L << 30;
  } else {
    lp |= (1L << 30) | (1L << 31);
  }
  // Keys count as system keys while Alt is down, for F10, and for Alt itself.
  bool sys = s.keyboard.keys[VK_MENU] || vk == VK_F10 || (vk == VK_MENU);
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Only the registered window gets raw records, and only while it is active. The WM_INPUT record
  // is queued ahead of the key message.
  if (s.keyboard.rawKeyboardWindow != nullptr && s.keyboard.rawKeyboardWindow == s.windows.active) {
    Native::RawKeyboard raw;
    raw.make_code = k.make;
    raw.flags = static_cast<uint16_t>(k.prefix | (down ? 0 : base::kKeyBreak));
    raw.virtual_key = static_cast<uint16_t>(vk);
    raw.message = static_cast<uint16_t>(msg);
    Enqueue(s.windows.active, WM_INPUT, 0, Native::PackRawKeyboard(raw));
  }
  Enqueue(s.windows.active, msg, static_cast<WPARAM>(vk), lp);
}

// Each code point becomes one WM_CHAR with repeat count 1. Characters go to the active window, not
// necessarily the one that started text input.
void OnText(const std::string& utf8) {
  State& s = S();
  if (!s.keyboard.textInput) return;
  WindowRec* w = Alive(s.windows.active);
  if (!w || !w->Enabled()) return;
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = base::DecodeUtf8(utf8, pos);  // invalid bytes become U+FFFD
    Enqueue(s.windows.active, WM_CHAR, cp, 1);
  }
}

}  // namespace detail

namespace Native {

using namespace detail;

// A dead hwnd leaves capture unchanged. The previous holder is told, with the new holder's handle
// in lParam.
HWND SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = s.pointer.capture;
  WindowRec* w = Alive(hwnd);
  if (!w) return old;
  if (old == hwnd) return old;
  if (old) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  s.pointer.capture = hwnd;
  s.backend->CaptureNative(true);
  return old;
}

// Succeeds even when nothing holds capture.
bool ReleaseCapture() {
  State& s = S();
  HWND old = s.pointer.capture;
  if (!old) return true;
  s.pointer.capture = nullptr;
  s.backend->CaptureNative(false);
  Send(old, WM_CAPTURECHANGED, 0, 0);
  // The pointer may have left while the window held it.
  if (s.pointer.trackLeave == old && TopWindowAt(s.pointer.cursor) != old) PostLeave(old);
  // Recomputed so the next move compares against where the pointer really is.
  s.pointer.pointerWindow = TopWindowAt(s.pointer.cursor);
  return true;
}

HWND GetCapture() { return S().pointer.capture; }

bool TrackMouseEvent(HWND hwnd, DWORD flags, DWORD hoverMs) {
  State& s = S();
  // Cancelling clears tracking only if hwnd is the window currently tracked, and succeeds even for
  // a dead hwnd.
  if (flags & TME_CANCEL) {
    if ((flags & TME_LEAVE) && s.pointer.trackLeave == hwnd) s.pointer.trackLeave = nullptr;
    if ((flags & TME_HOVER) && s.pointer.trackHover == hwnd) s.pointer.trackHover = nullptr;
    return true;
  }
  if (!Alive(hwnd)) return false;
  if (flags & TME_LEAVE) {
    s.pointer.trackLeave = hwnd;
    // Tracking a window the pointer is not over reports the leave at once.
    if (TopWindowAt(s.pointer.cursor) != hwnd && s.pointer.capture != hwnd) PostLeave(hwnd);
  }
  if (flags & TME_HOVER) {
    s.pointer.trackHover = hwnd;
    // HOVER_DEFAULT becomes 400 ms.
    s.pointer.hoverTime = hoverMs == HOVER_DEFAULT ? 400 : hoverMs;
    s.pointer.hoverStart = Clock();
    s.pointer.hoverPoint = s.pointer.cursor;
    // Woken so the backend can time the hover even without further input.
    s.backend->Wake();
  }
  return true;
}

bool GetCursorPos(CPoint* pt) {
  if (!pt) return false;
  State& s = S();
  // Refreshed from the backend and made logical relative to the capture holder.
  if (s.backend) s.pointer.cursor = LogicalPoint(s.backend->CursorPos(), s.pointer.capture);
  *pt = s.pointer.cursor;
  return true;
}

// x and y are logical; the warp gets device units, while the cached cursor keeps the logical
// values.
bool SetCursorPos(int x, int y) {
  State& s = S();
  if (!s.backend) return false;
  s.backend->WarpCursor(CPoint(DevicePos(x), DevicePos(y)));
  s.pointer.cursor = CPoint(x, y);
  return true;
}

// A cursor handle is just its id, so SetCursor compares ids.
HCURSOR LoadCursor(int idc) { return idc; }

// The backend is called only when the shape changes. The previous shape is returned either way.
HCURSOR SetCursor(HCURSOR cursor) {
  State& s = S();
  HCURSOR old = s.pointer.cursorShape;
  if (cursor != old) {
    s.pointer.cursorShape = cursor;
    if (s.backend) s.backend->SetCursorShape(cursor);
  }
  return old;
}

HCURSOR GetCursor() { return S().pointer.cursorShape; }

UINT GetDoubleClickTime() { return 500; }

UINT GetCaretBlinkTime() { return 530; }

// Bit 0x8000 means down; the toggle bit is reported only for Num Lock. Codes outside 0 to 255 read
// as 0.
int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  int16_t v = S().keyboard.keys[vk] ? static_cast<int16_t>(0x8000) : 0;
  if (vk == VK_NUMLOCK && S().keyboard.numLock) v |= 1;
  return v;
}

int16_t GetAsyncKeyState(int vk) { return GetKeyState(vk) & static_cast<int16_t>(0x8000); }

// Native input starts only if hwnd is already active. Otherwise TextInputFollowFocus turns it on
// when hwnd gains activation.
bool StartTextInput(HWND hwnd, const CRect* caretRect) {
  State& s = S();
  if (!Alive(hwnd)) return false;
  s.keyboard.textInput = true;
  s.keyboard.textInputWindow = hwnd;
  if (s.backend) {
    const CRect device = caretRect ? DeviceArea(*caretRect) : CRect();
    s.backend->TextInputNative(hwnd == s.windows.active, caretRect ? &device : nullptr);
  }
  return true;
}

bool StopTextInput(HWND hwnd) {
  State& s = S();
  // A null hwnd stops text input for any window; a different window's hwnd fails.
  if (hwnd && s.keyboard.textInputWindow != hwnd) return false;
  s.keyboard.textInput = false;
  s.keyboard.textInputWindow = nullptr;
  if (s.backend) s.backend->TextInputNative(false, nullptr);
  return true;
}

bool IsTextInputActive() { return S().keyboard.textInput; }

// Four 16-bit fields sit at bits 0, 16, 32 and 48. The round trip with UnpackRawKeyboard relies on
// LPARAM holding 64 bits.
LPARAM PackRawKeyboard(const RawKeyboard& r) {
  return static_cast<LPARAM>(static_cast<uint64_t>(r.make_code) | static_cast<uint64_t>(r.flags) << 16 |
                             static_cast<uint64_t>(r.virtual_key) << 32 | static_cast<uint64_t>(r.message) << 48);
}

RawKeyboard UnpackRawKeyboard(LPARAM packed) {
  const auto v = static_cast<uint64_t>(packed);
  RawKeyboard r;
  r.make_code = static_cast<uint16_t>(v);
  r.flags = static_cast<uint16_t>(v >> 16);
  r.virtual_key = static_cast<uint16_t>(v >> 32);
  r.message = static_cast<uint16_t>(v >> 48);
  return r;
}

void RegisterRawKeyboard(HWND hwnd, bool on) {
  State& s = S();
  // One window at a time: registering replaces the holder, and unregistering clears it only for
  // the current holder.
  if (on) s.keyboard.rawKeyboardWindow = hwnd;
  else if (s.keyboard.rawKeyboardWindow == hwnd) s.keyboard.rawKeyboardWindow = nullptr;
}

// Without a backend, setting fails and getting yields an empty string.
bool SetClipboardText(const std::string& utf8) { return S().backend && S().backend->SetClipboard(utf8); }

std::string GetClipboardText() { return S().backend ? S().backend->GetClipboard() : std::string(); }

}  // namespace Native
}  // namespace DUI
