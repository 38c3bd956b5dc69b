// Input routing: window messages into control events, hover, the pressed control (it keeps
// every mouse event until the release), focus and Tab order.
#include "widgets/core/PaintManager.h"

#include <algorithm>

#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/core/MTooltipWnd.h"
#include "widgets/core/MWindow.h"

namespace DUI {

namespace {

bool KeyHeld(int vk) { return (Native::GetKeyState(vk) & 0x8000) != 0; }

unsigned CurrentModifiers() {
  unsigned mods = 0;
  if (KeyHeld(VK_MENU)) mods |= MOD_ALT_KEY;
  if (KeyHeld(VK_CONTROL)) mods |= MOD_CTRL_KEY;
  if (KeyHeld(VK_SHIFT)) mods |= MOD_SHIFT_KEY;
  return mods;
}

}  // namespace

void PaintManager::SetFocusControl(MControl* control) {
  if (control == m_focus) return;
  MControl* old = m_focus;
  m_focus = control;
  if (old) MControl::ApplyFocus(old, 0);
  if (control) MControl::ApplyFocus(control, 1);
}

namespace {

// The tab stops of the window in drawing order, looking into panels (pages, groups) so that a
// control on a page is reached like one of the window's own. Hidden or disabled subtrees are
// left out; a tab stop is one stop even when it has children (a stepper and its field).
void CollectTabStops(const std::vector<MControl*>& controls, std::vector<MControl*>& out) {
  for (MControl* c : controls) {
    if (!c->IsVisible() || !c->IsEnabled()) continue;
    if (c->IsTabStop())
      out.push_back(c);
    else
      CollectTabStops(c->GetControls(), out);
  }
}

// The stop after (step 1) or before (step -1) the current one, wrapping; the first (or last)
// when nothing, or a control that is no stop, holds the focus.
MControl* StepTabStop(const std::vector<MControl*>& stops, MControl* current, int step) {
  if (stops.empty()) return nullptr;
  const auto it = std::find(stops.begin(), stops.end(), current);
  const int n = static_cast<int>(stops.size());
  if (it == stops.end()) return step > 0 ? stops.front() : stops.back();
  const int at = static_cast<int>(it - stops.begin());
  return stops[((at + step) % n + n) % n];
}

}  // namespace

MControl* PaintManager::GetNextFocusableControl() {
  Lock lock(m_controlsLock);
  std::vector<MControl*> stops;
  CollectTabStops(m_controls, stops);
  return StepTabStop(stops, m_focus, 1);
}

MControl* PaintManager::GetPrevFocusableControl() {
  Lock lock(m_controlsLock);
  std::vector<MControl*> stops;
  CollectTabStops(m_controls, stops);
  return StepTabStop(stops, m_focus, -1);
}

LRESULT PaintManager::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Whatever the window hears may start an animation: the ticks run again until one finds
  // every control of the list without work.
  if (msg != WM_LUMET_TICK) m_tickQuiet = false;
  {
    Lock lock(m_controlsLock);
    for (MControl* c : m_controls)
      if (c->OnWindowMessage(msg, wParam, lParam)) return 1;
  }
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!info) return 0;
      if (m_maxTrack.cx > 0 && m_maxTrack.cy > 0) info->ptMaxTrackSize = CPoint(m_maxTrack.cx, m_maxTrack.cy);
      if (m_minTrack.cx > 0 && m_minTrack.cy > 0) info->ptMinTrackSize = CPoint(m_minTrack.cx, m_minTrack.cy);
      const CRect work = Native::GetWorkArea();
      info->ptMaxPosition = work.TopLeft();
      info->ptMaxSize = CPoint(work.Width(), work.Height());
      return 1;
    }
    case WM_NCDESTROY:
      DestroyData();
      return 1;
    case WM_NCACTIVATE:
      // Observed only: the default procedure's answer lets the activation change.
      OnNcActivate(static_cast<int>(wParam));
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return OnKeyDown(wParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return 0;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (lParam) return Native::SendMessage(reinterpret_cast<HWND>(lParam), msg + 0x2000, wParam, lParam);
      return 0;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      return 1;
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, PointFromLParam(lParam));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return OnButtonDown(msg == WM_LBUTTONDOWN, wParam, PointFromLParam(lParam));
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      return OnButtonUp(msg == WM_LBUTTONUP, wParam, PointFromLParam(lParam));
    case WM_LBUTTONDBLCLK:
      return OnLButtonDblClk(wParam, PointFromLParam(lParam));
    case WM_MOUSEWHEEL:
      return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), PointFromLParam(lParam));
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 1;
    case WM_LUMET_TICK:
      OnTick();
      return 1;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEHOVER:
      return 1;
    default:
      return 0;
  }
}

int PaintManager::PreTranslateMessage(const MSG* msg) {
  if (!msg || !m_hwnd) return 0;
  if (msg->hwnd == m_hwnd && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    const unsigned mods = CurrentModifiers();
    MControl* target = nullptr;
    if (mods == 0)
      target = GetNextFocusableControl();
    else if (mods == MOD_SHIFT_KEY)
      target = GetPrevFocusableControl();
    else
      return 0;
    if (target && target != m_focus) {
      SetFocusControl(target);
      return 1;
    }
    return 0;
  }
  if (msg->hwnd == m_hwnd && m_tooltipWnd &&
      ((msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)))
    m_tooltipWnd->RelayEvent(*msg);
  return 0;
}

int PaintManager::OnMouseMove(WPARAM flags, CPoint pt) {
  if (!m_mouseTracked && m_hwnd) {
    Native::TrackMouseEvent(m_hwnd, TME_LEAVE | TME_HOVER, 400);
    m_mouseTracked = 1;
  }
  // The control a button went down on keeps every move until the release, inside or out.
  if ((m_lButtonHeld || m_rButtonHeld) && m_pressed) {
    m_pressed->OnMouseMove(static_cast<unsigned>(flags), pt);
    return 1;
  }
  if (m_hover && m_hover->PtInRect(pt) && m_hover->OnCheckMouseResponse(static_cast<unsigned>(flags), pt) &&
      m_mouseTracked) {
    m_hover->OnMouseMove(static_cast<unsigned>(flags), pt);
    return 1;
  }
  if (m_tooltipOwner && !(m_tooltipOwner->PtInRect(pt))) ClearTooltip();
  MControl* hover = nullptr;
  {
    Lock lock(m_controlsLock);
    for (size_t i = 0; i < m_controls.size(); ++i) {
      MControl* c = m_controls[i];
      c->OnMouseMove(static_cast<unsigned>(flags), pt);
      if (c->PtInRect(pt) && c->GetRresponse() && c->OnCheckMouseResponse(static_cast<unsigned>(flags), pt)) hover = c;
    }
  }
  m_hover = hover;
  return 1;
}

int PaintManager::OnButtonDown(bool left, WPARAM flags, CPoint pt) {
  // The hover is dropped when the window loses activation (a modal box, a menu). Once it is
  // back, a press where the pointer still rests comes without a move before it: find the
  // control under the press, or the click would be lost until the pointer moves.
  if (!m_lButtonHeld && !m_rButtonHeld && !(m_hover && m_hover->PtInRect(pt)))
    OnMouseMove(flags & ~static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), pt);
  if (m_focus && m_focus != m_hover) SetFocusControl(nullptr);
  MControl* h = m_hover;
  if (h && h->IsVisible() && h->GetRresponse() && h->PtInRect(pt) &&
      h->OnCheckMouseResponse(static_cast<unsigned>(flags), pt)) {
    (left ? m_lButtonHeld : m_rButtonHeld) = 1;
    m_pressed = h;
    SetFocusControl(h);
    if (left)
      h->OnLButtonDown(static_cast<unsigned>(flags), pt);
    else
      h->OnRButtonDown(static_cast<unsigned>(flags), pt);
    if (!m_captured && m_pressed) SetCapture();
    return 1;
  }
  if (left && m_wndDrag && m_captionRect.PtInRect(pt) && m_hwnd) {
    ReleaseCapture();
    CPoint screen = pt;
    Native::ClientToScreen(m_hwnd, &screen);
    Native::SendMessage(m_hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), LParamFromPoint(screen));
    return 1;
  }
  return 0;
}

int PaintManager::OnButtonUp(bool left, WPARAM flags, CPoint pt) {
  ReleaseCapture();
  int& held = left ? m_lButtonHeld : m_rButtonHeld;
  MControl* target = (held && m_pressed) ? m_pressed : m_hover;
  held = 0;
  m_pressed = nullptr;
  if (target && target->IsVisible() && target->GetRresponse()) {
    if (left)
      target->OnLButtonUp(static_cast<unsigned>(flags), pt);
    else
      target->OnRButtonUp(static_cast<unsigned>(flags), pt);
    if (m_hover == target && !target->PtInRect(pt)) m_hover = nullptr;
    return 1;
  }
  return 0;
}

int PaintManager::OnLButtonDblClk(WPARAM flags, CPoint pt) {
  MControl* h = m_hover;
  if (!h || !h->IsVisible() || !h->GetRresponse()) return 0;
  // A double click stands for the second press: its release goes to the same control.
  m_lButtonHeld = 1;
  m_pressed = h;
  h->OnLButtonDblClk(static_cast<unsigned>(flags), pt);
  if (m_pressed && !h->PtInRect(pt)) {
    m_hover = nullptr;
  }
  return 1;
}

int PaintManager::OnMouseWheel(WPARAM flags, int delta, CPoint screen) {
  (void)flags;
  CPoint pt = screen;
  if (m_hwnd) Native::ScreenToClient(m_hwnd, &pt);
  const int notches = delta / WHEEL_DELTA;
  const int steps = notches < 0 ? -notches : notches;
  const unsigned dir = notches <= 0 ? 1 : 0;
  int handled = 0;
  for (int i = 0; i < steps; ++i) {
    if (m_hover && m_hover->OnScroll(1, dir, pt)) {
      handled = 1;
      continue;
    }
    Lock lock(m_controlsLock);
    for (MControl* c : m_controls)
      if (c->OnScroll(1, dir, pt)) {
        handled = 1;
        break;
      }
  }
  // The content moved under a still pointer: the row now under it is the hovered one.
  if (handled) RecheckHover();
  return handled;
}

void PaintManager::OnMouseLeave() {
  ClearTooltip();
  m_mouseTracked = 0;
  if (m_lButtonHeld || m_rButtonHeld) return;
  if (MControl* h = m_hover) {
    m_hover = nullptr;
    h->OnMouseMove(0, CPoint(-1, -1));
  }
}

void PaintManager::OnNcActivate(int active) {
  m_active = active;
  if (!active) {
    // A menu or a modal dialog opened over the window (or another window took the keys): a
    // balloon tip must not stay on top of it.
    ShowAirBladder(0);
    MControl* held = (m_lButtonHeld || m_rButtonHeld) ? m_pressed : nullptr;
    MControl* hover = m_hover;
    m_hover = nullptr;
    m_pressed = nullptr;
    m_lButtonHeld = m_rButtonHeld = 0;
    ReleaseCapture();
    if (held)
      held->OnLButtonUp(0, CPoint(-1, -1));
    else if (hover)
      hover->OnMouseMove(0, CPoint(-1, -1));
  }
  Invalidate();
}

void PaintManager::HoverMayHaveChanged() {
  if (!m_hwnd || m_hoverRecheckPending) return;
  m_hoverRecheckPending = Native::PostTask(
      [this] {
        m_hoverRecheckPending = false;
        RecheckHover();
      },
      m_hwnd);
}

void PaintManager::RecheckHover() {
  if (!m_hwnd || !m_mouseTracked || m_lButtonHeld || m_rButtonHeld) return;
  CPoint pt;
  if (!Native::GetCursorPos(&pt) || Native::WindowFromPoint(pt) != m_hwnd) return;
  Native::ScreenToClient(m_hwnd, &pt);
  OnMouseMove(0, pt);
}

int PaintManager::OnKeyDown(WPARAM key) {
  const unsigned mods = CurrentModifiers();
  const unsigned k = static_cast<unsigned>(key);
  if (m_hover && m_hover->OnKeyDown(k, 1, mods)) return 1;
  Lock lock(m_controlsLock);
  for (MControl* c : m_controls)
    if (c != m_hover && c->OnKeyDown(k, 1, mods)) break;
  return 1;
}

}  // namespace DUI
