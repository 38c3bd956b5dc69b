// The timer table: control timers on window timers with small event ids, and the animation
// tick, whose thread only posts and whose list is walked on the UI thread.
#include "widgets/core/PaintManager.h"

#include <algorithm>

#include "base/Trace.h"
#include "platform/gui/Native.h"
#include "widgets/core/MWindow.h"

namespace DUI {

UINT PaintManager::NextEventId() {
  // Event ids stay below 240 and skip the manager's own fixed ids; an id still held by a
  // record is skipped too, so that two control timers never share one window timer.
  for (int guard = 0; guard < 480; ++guard) {
    m_timerCounter = m_timerCounter + 1;
    const UINT id = m_timerCounter % 240;
    if (id == 0 || id == TIMER_ONESHOT || id == TIMER_OVERLAY_FADE || id == TIMER_OVERLAY_PROGRESS) continue;
    bool used = false;
    for (const TimerRecord& r : m_timers)
      if (r.eventId == id) used = true;
    if (!used) return id;
  }
  return 0;
}

int PaintManager::SetTimer(MControl* control, unsigned id, unsigned elapse) {
  if (!control || !m_hwnd) return 0;
  Lock lock(m_timerLock);
  for (TimerRecord& r : m_timers) {
    if (r.hwnd == m_hwnd && r.control == control && r.id == id) {
      if (!r.killed) return 0;
      if (!Native::SetTimer(m_hwnd, r.eventId, elapse)) return 0;
      r.killed = false;
      return 1;
    }
  }
  const UINT eventId = NextEventId();
  if (eventId == 0 || !Native::SetTimer(m_hwnd, eventId, elapse)) return 0;
  m_timers.push_back(TimerRecord{m_hwnd, id, eventId, false, control});
  return 1;
}

int PaintManager::KillTimer(MControl* control, unsigned id) {
  Lock lock(m_timerLock);
  for (TimerRecord& r : m_timers) {
    if (r.control == control && r.id == id && !r.killed) {
      Native::KillTimer(r.hwnd, r.eventId);
      r.killed = true;
      return 1;
    }
  }
  return 0;
}

void PaintManager::KillTimer(MControl* control) {
  Lock lock(m_timerLock);
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->control == control) {
      if (!it->killed) Native::KillTimer(it->hwnd, it->eventId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void PaintManager::ClearTimers() {
  Lock lock(m_timerLock);
  for (const TimerRecord& r : m_timers)
    if (!r.killed) Native::KillTimer(r.hwnd, r.eventId);
  m_timers.clear();
}

UINT PaintManager::GetTimerEventId(MControl* control, unsigned id) const {
  Lock lock(m_timerLock);
  for (const TimerRecord& r : m_timers)
    if (r.control == control && r.id == id) return r.eventId;
  return 0;
}

void PaintManager::OnTimer(UINT eventId) {
  switch (eventId) {
    case TIMER_CARET:
      m_caretShown = !m_caretShown;
      InvalidateRect(m_caretRect, 0);
      return;
    case TIMER_ONESHOT:
      Native::KillTimer(m_hwnd, TIMER_ONESHOT);
      return;
    case TIMER_OVERLAY_FADE:
      m_overlayAlpha -= 10;
      if (m_overlayAlpha < 20) {
        m_overlayText.clear();
        m_progress = m_progressTarget = 0;
        m_overlayAlpha = 255;
        Native::KillTimer(m_hwnd, TIMER_OVERLAY_FADE);
      }
      Invalidate();
      return;
    case TIMER_OVERLAY_PROGRESS:
      if (m_progress < m_progressTarget) m_progress = std::min(m_progress + 2, m_progressTarget);
      if (m_progress >= m_progressTarget) Native::KillTimer(m_hwnd, TIMER_OVERLAY_PROGRESS);
      if (m_progress >= 100) Native::SetTimer(m_hwnd, TIMER_OVERLAY_FADE, 50);
      Invalidate();
      return;
    default:
      break;
  }
  std::vector<MControl*> due;
  {
    Lock lock(m_timerLock);
    for (const TimerRecord& r : m_timers)
      if (r.eventId == eventId && !r.killed) due.push_back(r.control);
  }
  for (MControl* c : due) {
    // A handler may have removed a later control of the list; only live records count.
    bool live = false;
    {
      Lock lock(m_timerLock);
      for (const TimerRecord& r : m_timers)
        if (r.control == c && r.eventId == eventId && !r.killed) live = true;
    }
    if (live) c->OnTimer();
  }
}

unsigned PaintManager::SetMTimer(unsigned elapse) {
  if (m_tickTimerId) CMTimer::KillTimer(m_tickTimerId.load());
  m_tickTimerId = CMTimer::SetTimer(elapse);
  return m_tickTimerId;
}

void PaintManager::KillMTimer(unsigned id) {
  CMTimer::KillTimer(id);
  if (id == m_tickTimerId) m_tickTimerId = 0;
}

void PaintManager::KillMTimer() {
  CMTimer::KillTimer();
  m_tickTimerId = 0;
}

void PaintManager::OnMTimer(uint32_t id) {
  // Timer thread: no control is touched here. One tick message is pending per window at
  // most; the UI thread walks the tick list when it arrives.
  if (id == 0 || id != m_tickTimerId.load()) return;
  HWND hwnd = m_tickHwnd.load();
  if (!hwnd || m_tickQuiet.load()) return;
  // Nothing runs: no message, so that an idle window costs no wake-ups.
  {
    Lock lock(m_tickLock);
    if (std::none_of(m_tickList.begin(), m_tickList.end(), [](const MControl* c) { return c->IsRunTimer() != 0; }))
      return;
  }
  if (!m_tickPending.exchange(true)) {
    if (!Native::PostMessage(hwnd, WM_LUMET_TICK, id, 0)) m_tickPending = false;
  }
}

void PaintManager::OnTick() {
  m_tickPending = false;
  bool work = false;
  Lock lock(m_tickLock);
  for (size_t i = 0; i < m_tickList.size(); ++i) {
    MControl* c = m_tickList[i];
    if (c->IsRunTimer() && c->IsVisible() && c->IsParentVisible() && c->OnTimer() == 1) work = true;
  }
  m_tickQuiet = !work;
}

void PaintManager::AddMTimer(MControl* control) {
  if (!control) return;
  m_tickQuiet = false;
  Lock lock(m_tickLock);
  if (std::find(m_tickList.begin(), m_tickList.end(), control) == m_tickList.end()) m_tickList.push_back(control);
}

void PaintManager::DeleteTimer(MControl* control) {
  Lock lock(m_tickLock);
  m_tickList.erase(std::remove(m_tickList.begin(), m_tickList.end(), control), m_tickList.end());
}

}  // namespace DUI
