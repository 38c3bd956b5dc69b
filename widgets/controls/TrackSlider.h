#pragma once
// What the DPI page's and the lighting page's sliders (DPISlider, LightSlider) share: the
// position model, the thumb's pointer states and the move of the thumb to a point. Each
// slider keeps its own track geometry: where position p stands (PlaceThumb) and which
// position a point means (PositionAt).
//
// Position p runs over 0 .. maximum - minimum (equal or crossed ends: 0 only); GetProgress
// reports minimum + p. States: 0 normal, 1 thumb hot, 2 dragging.
#include "widgets/core/MControlFont.h"

namespace DUI {

class TrackSlider : public MControlFont {
 public:
  int GetProgress() const { return m_min + m_pos; }
  int GetPosition() const { return m_pos; }
  // A new end keeps the position within the range.
  void SetMinProgress(int minimum);
  int GetMinProgress() const { return m_min; }
  void SetMaxProgress(int maximum);
  int GetMaxProgress() const { return m_max; }
  // Moves the thumb to the point (parent coordinates); code 8 with the progress when the
  // position changed.
  void MoveThumbPos(CPoint pt);

  int GetState() const { return m_state; }
  // In parent coordinates, like the control's rectangle.
  CRect GetThumbRect() const { return m_thumb; }

 protected:
  TrackSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled, int minimum, int maximum,
              int thumbWidth, int thumbHeight);

  int Range() const { return m_max > m_min ? m_max - m_min : 0; }
  // Sets m_thumb for the position.
  virtual void PlaceThumb() = 0;
  // The position a point (parent coordinates) asks for, before limiting to the range.
  virtual int PositionAt(CPoint pt) const = 0;
  // Repaints on a change.
  void SetState(int state);
  void SetControlRect(CRect rect) override;

  int m_state = 0;
  int m_pos = 0;
  int m_min;
  int m_max;
  int m_thumbWidth;
  int m_thumbHeight;
  CRect m_thumb;
};

}  // namespace DUI
