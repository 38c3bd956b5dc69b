// The cross-thread message queue: posted messages and posted tasks (one enqueue path for both),
// fetching (queue, then paint, then due timers), dispatch and the plain message loop.
#include "platform/gui/detail/NativeState.h"

#include <algorithm>

#include "base/Trace.h"
#include "platform/gui/Keys.h"

namespace DUI {
namespace detail {

namespace {

// The one way in from any thread: refused once the layer stops or when the window is gone. A
// task is kept in the table under a fresh id, which the message carries in wParam. An idle
// task waits aside until the loop finds nothing else to do.
bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void()> task, bool idle = false) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.queue.mutex);
  if (!s.queue.running) return false;
  if (hwnd && !s.queue.live.count(Id(hwnd))) return false;
  if (task) {
    wParam = s.queue.nextTask++;
    s.queue.tasks.emplace(wParam, std::move(task));
  }
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  (idle ? s.queue.idle : s.queue.queue).push_back(m);
  s.queue.cv.notify_all();
  s.backend->Wake();
  return true;
}

bool Matches(const MSG& m, HWND h, UINT mn, UINT mx) {
  if (h && m.hwnd != h) return false;
  if (mn == 0 && mx == 0) return true;
  return m.message >= mn && m.message <= mx;
}

void OnRemoved(const MSG& m) {
  if (m.message == WM_TIMER) {
    for (Timer& t : S().timers.timers)
      if (t.hwnd == m.hwnd && t.id == m.wParam) t.queued = false;
  }
}

bool TakeQueued(MSG* out, HWND h, UINT mn, UINT mx, bool remove) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.queue.mutex);
  for (auto it = s.queue.queue.begin(); it != s.queue.queue.end(); ++it) {
    if (Matches(*it, h, mn, mx)) {
      *out = *it;
      if (remove) s.queue.queue.erase(it);
      return true;
    }
  }
  return false;
}

// The idle tasks join the queue; false when there were none.
bool ReleaseIdle() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.queue.mutex);
  if (s.queue.idle.empty()) return false;
  for (const MSG& m : s.queue.idle) s.queue.queue.push_back(m);
  s.queue.idle.clear();
  return true;
}

// Finds a message: queue, then paint, then due timers. When nothing but a paint held by its
// window's pacing is left, waits (in real time) for the hold to end or for an event or a
// posted message, which is taken first; so a paced paint still comes within this fetch.
bool Fetch(MSG* msg, HWND h, UINT mn, UINT mx, bool remove) {
  State& s = S();
  for (;;) {
    if (!s.backend) return false;
    s.backend->Pump();
    if (TakeQueued(msg, h, mn, mx, remove)) {
      if (remove) OnRemoved(*msg);
      return true;
    }
    auto held = std::chrono::steady_clock::time_point::max();
    if (TakePaint(msg, h, mn, mx, &held)) return true;
    QueueDue();
    if (TakeQueued(msg, h, mn, mx, remove)) {
      if (remove) OnRemoved(*msg);
      return true;
    }
    // Idle: nothing queued, ready to paint or due for any window (a filtered fetch cannot tell).
    // A paint held by its pacing is an animation going on, which must not starve idle work.
    if (!h && mn == 0 && mx == 0 && ReleaseIdle()) continue;
    if (held == std::chrono::steady_clock::time_point::max()) return false;
    const auto left = held - std::chrono::steady_clock::now();
    if (left > std::chrono::steady_clock::duration::zero())
      s.backend->WaitReal(static_cast<uint64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}

}  // namespace

void Enqueue(HWND h, UINT message, WPARAM wp, LPARAM lp) {
  State& s = S();
  MSG m;
  m.hwnd = h;
  m.message = message;
  m.wParam = wp;
  m.lParam = lp;
  m.time = static_cast<uint32_t>(Clock());
  m.pt = s.pointer.cursor;
  std::lock_guard<std::mutex> lock(s.queue.mutex);
  // Pointer moves to the same window are merged, as only the newest position matters.
  if (message == WM_MOUSEMOVE && !s.queue.queue.empty() && s.queue.queue.back().message == WM_MOUSEMOVE &&
      s.queue.queue.back().hwnd == h) {
    s.queue.queue.back() = m;
    return;
  }
  s.queue.queue.push_back(m);
}

void DropQueued(HWND h) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.queue.mutex);
  s.queue.live.erase(Id(h));
  for (std::deque<MSG>* q : {&s.queue.queue, &s.queue.idle}) {
    for (auto it = q->begin(); it != q->end();) {
      if (it->hwnd == h) {
        if (it->message == WM_LUMET_TASK) s.queue.tasks.erase(it->wParam);
        it = q->erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace detail

namespace Native {

using namespace detail;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!OnUi()) {
    base::Trace(base::TraceLevel::Error, "gui: SendMessage(%u) from another thread refused", message);
    return 0;
  }
  return Send(hwnd, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Post(hwnd, message, wParam, lParam, nullptr);
}

void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

bool PostTask(std::function<void()> fn, HWND hwnd) {
  if (!fn) return false;
  return Post(hwnd, WM_LUMET_TASK, 0, 0, std::move(fn));
}

bool PostIdleTask(std::function<void()> fn, HWND hwnd) {
  if (!fn) return false;
  return Post(hwnd, WM_LUMET_TASK, 0, 0, std::move(fn), true);
}

bool GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
  State& s = S();
  MSG local;
  if (!msg) msg = &local;
  for (;;) {
    if (!s.backend) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      return false;
    }
    if (Fetch(msg, hwnd, min, max, true)) return msg->message != WM_QUIT;
    uint64_t deadline = NextDeadline();
    uint64_t now = Clock();
    uint64_t wait = deadline == UINT64_MAX ? UINT64_MAX : (deadline > now ? deadline - now : 0);
    s.backend->Wait(wait);
  }
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags) {
  MSG local;
  if (!msg) msg = &local;
  return Fetch(msg, hwnd, min, max, (removeFlags & PM_REMOVE) != 0);
}

bool TranslateMessage(const MSG* msg) { return msg != nullptr; }

LRESULT DispatchMessage(const MSG* msg) {
  State& s = S();
  if (!msg) return 0;
  if (msg->message == WM_LUMET_TASK) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(s.queue.mutex);
      auto it = s.queue.tasks.find(msg->wParam);
      if (it == s.queue.tasks.end()) return 0;
      fn = std::move(it->second);
      s.queue.tasks.erase(it);
    }
    if (!msg->hwnd || Alive(msg->hwnd)) fn();
    return 0;
  }
  if (msg->message == WM_LUMET_QUIT_REQUEST && !msg->hwnd) {
    DispatchQuitRequest(*msg);
    return 0;
  }
  if (msg->message == WM_TIMER) {
    // A timer killed after its message was queued must not arrive.
    bool exists = false;
    for (const Timer& t : s.timers.timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam) exists = true;
    if (!exists || (msg->hwnd && !Alive(msg->hwnd))) return 0;
    if (msg->lParam) {
      reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
      return 0;
    }
  }
  if (!msg->hwnd) return 0;
  WindowRec* w = Alive(msg->hwnd);
  if (!w) return 0;
  if (msg->message == WM_PAINT) {
    const UpdateRegion before = w->update;
    w->paintTaken = false;
    LRESULT r = CallProc(w, WM_PAINT, 0, 0);
    // A handler that never took the update area would get WM_PAINT forever.
    if ((w = Alive(msg->hwnd)) && !w->paintTaken && w->update == before) w->update.Clear();
    return r;
  }
  HWND h = msg->hwnd;
  LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
  // Esc leaves an active pop-up once its own handler has seen it.
  if ((msg->message == WM_KEYDOWN) && msg->wParam == VK_ESCAPE && s.windows.active == h) {
    WindowRec* p = Alive(h);
    if (p && p->IsPopup()) {
      WindowRec* o = Alive(p->owner);
      Activate(o && o->visible && o->Enabled() ? p->owner : nullptr, WA_ACTIVE, false);
    }
  }
  return r;
}

void WaitMessage(uint32_t timeoutMs) {
  State& s = S();
  if (!s.backend) return;
  {
    std::lock_guard<std::mutex> lock(s.queue.mutex);
    if (!s.queue.queue.empty()) return;
  }
  uint64_t deadline = NextDeadline();
  uint64_t now = Clock();
  uint64_t wait = timeoutMs == UINT32_MAX ? UINT64_MAX : timeoutMs;
  if (deadline != UINT64_MAX) wait = std::min<uint64_t>(wait, deadline > now ? deadline - now : 0);
  s.backend->Wait(wait);
}

int RunMessageLoop(const std::function<bool(MSG&)>& preTranslate) {
  MSG msg;
  while (GetMessage(&msg)) {
    if (msg.message != WM_LUMET_TASK && preTranslate && preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace Native
}  // namespace DUI
