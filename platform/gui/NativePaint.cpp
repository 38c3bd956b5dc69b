// Update regions and WM_PAINT: invalidation, validation and the paint messages that are
// made when the queue is empty.
#include "platform/gui/detail/NativeState.h"

#include <algorithm>

namespace DUI {
namespace detail {

// Marks the whole client area as needing paint, without an erase request. InvalidateRect also
// wakes the backend, so a waiting fetch notices the new paint.
void OnExposed(HWND hwnd) { Native::InvalidateRect(hwnd, nullptr, false); }

// Builds a WM_PAINT for the first window that is visible, not minimized and has a non-empty update
// region. It walks the z-order in the reverse of TopWindowAt's hit-test order. A window whose
// paintAfter is still ahead is skipped, but heldUntil is lowered to its time, so the caller learns
// the earliest moment a held paint becomes ready. The caller must start heldUntil at
// time_point::max.
bool TakePaint(MSG* out, HWND h, UINT mn, UINT mx, std::chrono::steady_clock::time_point* heldUntil) {
  State& s = S();
  // A 0,0 filter accepts everything; any other filter must contain WM_PAINT.
  if (!(mn == 0 && mx == 0) && !(WM_PAINT >= mn && WM_PAINT <= mx)) return false;
  const auto now = std::chrono::steady_clock::now();
  for (auto it = s.windows.zorder.rbegin(); it != s.windows.zorder.rend(); ++it) {
    WindowRec* w = Alive(*it);
    if (!w || (h && w->hwnd != h)) continue;
    if (w->visible && !w->minimized && !w->update.IsEmpty()) {
      if (w->paintAfter > now) {
        *heldUntil = std::min(*heldUntil, w->paintAfter);
        continue;
      }
      *out = MSG{};
      out->hwnd = w->hwnd;
      out->message = WM_PAINT;
      out->time = static_cast<uint32_t>(Clock());
      out->pt = s.pointer.cursor;
      return true;
    }
  }
  return false;
}

}  // namespace detail

namespace Native {

using namespace detail;

bool InvalidateRect(HWND hwnd, const CRect* rect, bool erase) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  CRect client(0, 0, w->rect.Width(), w->rect.Height());
  CRect r = client;
  // IntersectRect leaves r as the clipped area. A rectangle wholly outside the client area adds
  // nothing but still reports success.
  if (rect && !r.IntersectRect(client, *rect)) return true;
  w->update.Add(r);
  // Erase requests accumulate until BeginPaint resets the flag.
  w->erase = w->erase || erase;
  if (S().backend) S().backend->Wake();
  return true;
}

bool ValidateRect(HWND hwnd, const CRect* rect) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  // One rectangle per window: validating a part that covers it clears it, anything else keeps it.
  if (!rect) {
    w->update.Clear();
  } else {
    CRect both;
    both.UnionRect(w->update.Bounds(), *rect);
    // The union equals rect only when rect contains the whole bounds. For example, with bounds
    // (0,0,50,50), rect (0,0,100,100) clears the region but (10,10,100,100) does not.
    if (both == *rect) w->update.Clear();
  }
  // Tells DispatchMessage the handler dealt with the region, so it does not clear it itself.
  w->paintTaken = true;
  return true;
}

bool GetUpdateRect(HWND hwnd, CRect* rect) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  if (rect) *rect = w->update.Bounds();
  return !w->update.IsEmpty();
}

bool BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  if (ps) {
    ps->rcPaint = w->update.Bounds();
    ps->rects = w->update.Rects();
    ps->fErase = w->erase;
  }
  // Clearing here is what stops TakePaint from producing another WM_PAINT for the same area.
  w->update.Clear();
  w->erase = false;
  w->paintTaken = true;
  return true;
}

void EndPaint(HWND, const PAINTSTRUCT*) {}

void HoldPaint(HWND hwnd, uint32_t ms) {
  // TakePaint passes over this window until the time is reached; ms 0 lifts the hold at once.
  if (WindowRec* w = Alive(hwnd)) w->paintAfter = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool UpdateWindow(HWND hwnd) {
  WindowRec* w = Alive(hwnd);
  if (!w) return false;
  // Paints synchronously, in exactly the case where TakePaint would otherwise produce a paint
  // later.
  if (w->visible && !w->minimized && !w->update.IsEmpty()) {
    MSG m;
    m.hwnd = hwnd;
    m.message = WM_PAINT;
    DispatchMessage(&m);
  }
  return true;
}

}  // namespace Native
}  // namespace DUI
