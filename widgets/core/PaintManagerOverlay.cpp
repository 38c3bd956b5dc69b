// What is drawn or shown over the controls: tooltip, caret, balloon tip and the message and
// progress overlay.
#include "widgets/core/PaintManager.h"

#include <cairo.h>

#include <algorithm>

#include "platform/gui/Native.h"
#include "widgets/core/MAirBladder.h"
#include "widgets/core/MControlFont.h"
#include "widgets/core/MRender.h"
#include "widgets/core/MTooltipWnd.h"
#include "widgets/core/MWindow.h"
#include "widgets/core/Manager.h"

namespace DUI {

// Empty text clears and hides the tip. Non-empty text is stored first, so it is kept even when no
// window exists yet. The tooltip window is created only on the first non-empty call made once a
// window exists.
void PaintManager::SetTooltip(const std::string& text, CRect rect) {
  if (text.empty()) {
    m_tooltipText.clear();
    if (m_tooltipWnd) m_tooltipWnd->Hide();
    return;
  }
  m_tooltipText = text;
  if (!m_hwnd) return;
  if (!m_tooltipWnd) m_tooltipWnd = std::make_unique<MTooltipWnd>(this);
  m_tooltipWnd->ShowTip(text, rect);
}

void PaintManager::ClearTooltip() {
  m_tooltipText.clear();
  if (m_tooltipWnd) m_tooltipWnd->Hide();
  // Unlike SetTooltip with empty text, this also forgets the owner and its id.
  m_tooltipId = 0;
  m_tooltipOwner = nullptr;
}

void PaintManager::SetTooltipOwner(MControl* control) {
  m_tooltipOwner = control;
  m_tooltipId = control ? control->GetControlID() : 0;
}

void PaintManager::CreateCaret(int width, int height) {
  // Only the size changes and the top-left corner stays. SetCaretPos then moves the caret and
  // keeps that size: CreateCaret(1,16) at (0,0) followed by SetCaretPos(10,5) gives (10,5,11,21).
  m_caretRect = CRect(m_caretRect.left, m_caretRect.top, m_caretRect.left + width, m_caretRect.top + height);
}

void PaintManager::SetCaretPos(MControl* edit, int x, int y) {
  const CRect old = m_caretRect;
  m_caretRect = CRect(x, y, x + old.Width(), y + old.Height());
  m_caretOwner = edit;
  // The old rectangle is repainted too, so the caret's previous pixels are drawn over.
  InvalidateRect(old, 0);
  InvalidateRect(m_caretRect, 0);
}

void PaintManager::ShowCaret(int show) {
  if (!m_hwnd) return;
  if (show) {
    m_caretVisible = 1;
    m_caretShown = 1;
    // On each tick, OnTimer flips m_caretShown and repaints the caret rectangle, which makes it
    // blink.
    Native::SetTimer(m_hwnd, TIMER_CARET, Native::GetCaretBlinkTime());
  } else {
    m_caretVisible = 0;
    m_caretShown = 0;
    Native::KillTimer(m_hwnd, TIMER_CARET);
  }
  InvalidateRect(m_caretRect, 0);
}

void PaintManager::DrawCaret(HDC& dc, CRect clip) {
  if (!m_caretVisible) return;
  // If the owner has lost focus or the window is not focused, the caret turns itself off, and it
  // stays off until ShowCaret is called again.
  if (!m_caretOwner || !(m_caretOwner->IsFocused() || m_focus == m_caretOwner) || Native::GetFocus() != m_hwnd) {
    if (m_hwnd) Native::KillTimer(m_hwnd, TIMER_CARET);
    m_caretVisible = 0;
    m_caretShown = 0;
    return;
  }
  // This is the blink's off phase: nothing is drawn.
  if (!m_caretShown) return;
  Color color(0xFFFFFFFF);
  if (auto* font = dynamic_cast<MControlFont*>(m_caretOwner)) color = font->GetTextColor();
  MRender::DrawColor(dc, RectIntersection(m_caretRect, clip), Color(254, color.GetR(), color.GetG(), color.GetB()));
}

int PaintManager::SetAirBladderMsg(const std::string& text, CPoint screen, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode,
                                   unsigned ownerId) {
  if (!m_hwnd) return 0;
  if (!m_balloon) m_balloon = std::make_unique<MAirBladder>(this);
  m_balloonOwner = ownerId;
  return m_balloon->SetMessage(text, screen, type, mode);
}

void PaintManager::ShowAirBladder(int show, unsigned ownerId) {
  if (!m_balloon) return;
  // Showing ignores the owner. Hiding works only for the current owner or for ownerId 0.
  if (!show && ownerId != 0 && ownerId != m_balloonOwner) return;
  m_balloon->ShowBalloon(show != 0);
}

void PaintManager::SetMessage(const std::string& text, CRect rect) {
  m_overlayText = text;
  m_overlayAlpha = 255;
  if (rect.IsRectEmpty()) {
    const CSize size = GetClientSize();
    // An empty rect becomes a 300×80 box in the middle: an 800×600 client gives (250,260,550,340).
    rect = CRect(size.cx / 2 - 150, size.cy / 2 - 40, size.cx / 2 + 150, size.cy / 2 + 40);
  }
  m_overlayRect = rect;
  Invalidate();
}

void PaintManager::SetProgress(int target, CRect rect) {
  // The current text is reused, and SetMessage also puts alpha back to 255.
  if (m_overlayRect.IsRectEmpty() || !rect.IsRectEmpty()) SetMessage(m_overlayText, rect);
  m_progressTarget = std::clamp(target, 0, 100);
  // Every 20 ms, OnTimer moves m_progress up by 2 towards the target. At 100 it starts the fade,
  // so going from 0 to 100 takes 50 ticks.
  if (m_hwnd) Native::SetTimer(m_hwnd, TIMER_OVERLAY_PROGRESS, 20);
}

void PaintManager::DrawOverlay(cairo_t* cr) {
  if (m_overlayText.empty() && m_progressTarget == 0) return;
  const double a = m_overlayAlpha / 255.0;
  const CRect r = m_overlayRect;
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_set_source_rgba(cr, 0x14 / 255.0, 0x14 / 255.0, 0x14 / 255.0, a);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0x6D / 255.0, 0x6D / 255.0, 0x6D / 255.0, a);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
  FontSpec font{m_overlayFont, 16, 0};
  HDC dc = cr;
  CRect text = r;
  text.DeflateRect(8, 4);
  if (m_progressTarget > 0) {
    // The bar's width follows the shown progress: a 300-wide box at 50 gives (300−20)·50/100 = 140
    // pixels.
    const CRect bar(r.left + 10, r.bottom - 14, r.left + 10 + (r.Width() - 20) * m_progress / 100, r.bottom - 8);
    MRender::DrawColor(dc, bar, Color(Manager::GetSelectColor()));
    // The text area ends above the bar.
    text.bottom -= 14;
  }
  // The text's alpha falls with the box's as the fade timer lowers m_overlayAlpha.
  MRender::DrawTextW(dc, text, m_overlayText.c_str(), Color(static_cast<unsigned>(255 * a), 255, 255, 255), font,
                     DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}

}  // namespace DUI
