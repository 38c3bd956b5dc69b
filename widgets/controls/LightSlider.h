#pragma once
// The stepped slider of the lighting page (brightness and speed levels): a line with one tick
// per step, a round thumb in the accent colour and an optional value caption.
//
// Position p runs over 0 .. maximum - minimum; GetProgress reports minimum + p. The line,
// the ticks and the thumb share one track geometry, so the thumb always stands on its tick.
//
// | state         | event                                | next, notification                 |
// |---------------|--------------------------------------|------------------------------------|
// | 0 normal      | move over the thumb (no button held) | 1 thumb hot                        |
// | 1 thumb hot   | move off the thumb                   | 0 normal                           |
// | 0 / 1         | press on the thumb                   | 2 dragging, thumb to the point     |
// | 0 / 1         | press elsewhere                      | thumb to the point; 2 when under it|
// | 2 dragging    | move (anywhere: the press keeps the  | thumb to the point, code 8 with    |
// |               | pointer until the release)           | minimum + position on a change     |
// | any           | release (enabled)                    | 1 over the thumb else 0, code 2    |
#include <string>

#include "widgets/controls/TrackSlider.h"

namespace DUI {

class LightSlider : public TrackSlider {
 public:
  LightSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  void InitControl(PaintManager* manager) override;

  // Position for a value: p = value - minimum, limited to the range; a negative or unchanged
  // p is ignored. No notification. Returns the position.
  int SetProgress(int value);
  // Divisor of the caption's value (0 is taken as 1).
  void SetScale(int scale);
  void SetShowText(int show);
  // The thumb strip (4 frames); its frame width sets the track's inset, it is not drawn.
  bool SetThumbImage(const char* file);

  // Relative to the control.
  int TrackLeft() const;
  int TrackWidth() const;
  // The caption as drawn (empty when it is off).
  std::string CaptionText() const;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;

 private:
  int ThumbCentre() const;
  void PlaceThumb() override;
  int PositionAt(CPoint pt) const override;

  int m_scale = 1;
  int m_showText = 0;
  int m_stripFrameWidth = 0;
};

}  // namespace DUI
