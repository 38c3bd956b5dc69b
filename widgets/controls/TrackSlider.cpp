/*
 * Holds the behaviour shared by the track sliders. Changing either end limits the position again,
 * lets the subclass's PlaceThumb put the thumb, and asks for a repaint. A pointer point becomes a
 * position through the subclass's PositionAt, and the parent is told only when the position really
 * changes.
 */
#include "widgets/controls/TrackSlider.h"

#include <algorithm>

#include "widgets/core/PaintManager.h"

namespace DUI {

TrackSlider::TrackSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled, int minimum,
                         int maximum, int thumbWidth, int thumbHeight)
    : MControlFont(parent, id, rect, "", visible, enabled, 1),
      m_min(minimum),
      m_max(maximum),
      m_thumbWidth(thumbWidth),
      m_thumbHeight(thumbHeight) {
  m_runTimer = 1;
}

void TrackSlider::SetMinProgress(int minimum) {
  m_min = minimum;
  // The position is kept, not shifted. With minimum 0 → 10 and p 5, GetProgress goes from 5 to 15.
  m_pos = std::clamp(m_pos, 0, Range());
  PlaceThumb();
  UpdateControl(1, 0);
}

void TrackSlider::SetMaxProgress(int maximum) {
  m_max = maximum;
  m_pos = std::clamp(m_pos, 0, Range());
  PlaceThumb();
  UpdateControl(1, 0);
}

void TrackSlider::MoveThumbPos(CPoint pt) {
  const int p = std::clamp(PositionAt(pt), 0, Range());
  if (p == m_pos) return;
  m_pos = p;
  PlaceThumb();
  UpdateControl(1, 0);
  // The parent's message carries minimum + p, not p. It is sent after the repaint request.
  SendMessageW(NOTIFY_SCROLL, static_cast<unsigned long>(GetProgress()), 0);
}

void TrackSlider::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(1, 0);
}

void TrackSlider::SetControlRect(CRect rect) {
  m_rect = rect;
  PlaceThumb();
}

}  // namespace DUI
