// Window timers and the hover deadline: both become queued messages when due.
#include "platform/gui/detail/NativeState.h"

#include <algorithm>

namespace DUI {
namespace detail {

// Due timers and hover checks become queued messages.
void QueueDue() {
  State& s = S();
  uint64_t now = Clock();
  for (Timer& t : s.timers.timers) {
    // A queued timer is not queued again until its WM_TIMER is removed by a fetch, which clears
    // queued. The next due time counts from now, not from the missed one, so a late timer fires
    // once rather than in a burst. For example, elapse 100, due 1000 and now 1250 give a next due
    // time of 1350.
    if (!t.queued && now >= t.due) {
      t.queued = true;
      t.due = now + t.elapse;
      Enqueue(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
    }
  }
  // Hover fires once per tracking request: trackHover is cleared before the message is queued. The
  // cursor is sent in client coordinates.
  if (s.pointer.trackHover && now - s.pointer.hoverStart >= s.pointer.hoverTime) {
    HWND h = s.pointer.trackHover;
    s.pointer.trackHover = nullptr;
    if (WindowRec* w = Alive(h)) {
      Enqueue(h, WM_MOUSEHOVER, KeyFlags(), LParamFromPoint(ToClient(w, s.pointer.cursor)));
    }
  }
}

// Returns the earliest moment a timer or the hover check becomes due, which GetMessage uses as its
// wait. Already-queued timers are skipped, as their message is already waiting. Returns UINT64_MAX
// when nothing is pending.
uint64_t NextDeadline() {
  State& s = S();
  uint64_t next = UINT64_MAX;
  for (const Timer& t : s.timers.timers)
    if (!t.queued) next = std::min(next, t.due);
  if (s.pointer.trackHover) next = std::min(next, s.pointer.hoverStart + s.pointer.hoverTime);
  return next;
}

void CheckHoverAndTimers() { QueueDue(); }

}  // namespace detail

namespace Native {

using namespace detail;

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc) {
  State& s = S();
  if (!OnUi() || !s.backend) return 0;
  if (hwnd && !Alive(hwnd)) return 0;
  // A thread timer always gets a fresh id, whatever id the caller passed.
  if (!hwnd) {
    // Thread timers get their own ids.
    id = ++s.timers.nextTimerId;
  }
  // Intervals below 10 ms are raised to 10 ms.
  uint64_t elapse = std::max<UINT>(elapseMs, 10);
  uint64_t now = Clock();
  for (Timer& t : s.timers.timers) {
    // Setting an existing hwnd and id pair restarts that timer with the new interval and
    // procedure, instead of adding a second entry.
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.due = now + elapse;
      t.proc = proc;
      // 0 is returned only on failure, so an id of 0 is reported as 1.
      return id ? id : 1;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.due = now + elapse;
  t.proc = proc;
  s.timers.timers.push_back(t);
  // Wakes the backend so a wait computed before this timer existed can pick up its deadline.
  s.backend->Wake();
  return id ? id : 1;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
  State& s = S();
  auto it = std::find_if(s.timers.timers.begin(), s.timers.timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == s.timers.timers.end()) return false;
  s.timers.timers.erase(it);
  // Also drops this timer's WM_TIMER messages already in the queue, so none arrives after
  // KillTimer returns.
  std::lock_guard<std::mutex> lock(s.queue.mutex);
  s.queue.queue.erase(std::remove_if(s.queue.queue.begin(), s.queue.queue.end(),
                               [&](const MSG& m) {
                                 return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
                               }),
                s.queue.queue.end());
  return true;
}

}  // namespace Native
}  // namespace DUI
