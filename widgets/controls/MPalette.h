#pragma once
// The colour palette: a hue/lightness field with a saturation bar beside it.
//
// The field runs hue 0..360 left to right and lightness 20..200 (0.1..1.0) top to bottom at
// full saturation; the bar runs saturation 0..200 top to bottom for the chosen hue and
// lightness. Both live in one off-screen ARGB32 surface (400 × 360): columns 0..359 × rows
// 0..199 the field, columns 370..385 the bar; drawing stretches them onto the control.
// Colours cross as COLORREF (red in the low byte).
//
// | drag        | event                          | notification                               |
// |-------------|--------------------------------|--------------------------------------------|
// | none        | press in the field or the bar  | 27 with the colour when it differs from    |
// |             |                                | the last; field press starts a field drag, |
// |             |                                | bar press a bar drag                       |
// | field       | move inside the field          | marker, hue and lightness follow; none     |
// | bar         | move                           | saturation follows; 27 with wParam 0       |
// | any         | release after a press on it    | 2 with the colour (now the last colour)    |
#include <memory>

#include "platform/gui/Surface.h"
#include "widgets/core/MControlFont.h"

namespace DUI {

class Image;

// The colour of (hue 0..360, saturation 0..200, lightness 0..200), each channel cut toward zero.
COLORREF PaletteHslToRgb(int hue, int saturation, int lightness);
struct PaletteHsl {
  int hue = 0, saturation = 0, lightness = 0;
};
PaletteHsl PaletteRgbToHsl(COLORREF color);

class MPalette : public MControlFont {
 public:
  MPalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  ~MPalette() override;
  void InitControl(PaintManager* manager) override;

  COLORREF GetSelectColor() const;
  // Selects the colour without a notification: hue, saturation, lightness and the marker follow.
  void SetSelectColor(COLORREF color);
  // The thumb drawn beside the bar at the saturation (frame 0 of a 4-frame strip).
  bool SetThumbImage(const char* file);
  // Height of the field and the bar; the rectangles follow at the next layout.
  void SetPalletHeight(int height);
  int GetPalletHeight() const { return m_palHeight; }

  int GetHue() const { return m_hue; }
  int GetSaturation() const { return m_saturation; }
  int GetLightness() const { return m_lightness; }
  COLORREF GetLastColor() const { return m_last; }
  // In parent coordinates.
  CRect GetFieldRect() const { return m_field; }
  CRect GetBarRect() const { return m_bar; }
  CPoint GetMarker() const { return m_marker; }
  // The off-screen field and bar (invalid before InitControl).
  const Surface& GetSourceSurface() const { return m_source; }

  static constexpr int kBarWidth = 16;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlScroll(int bar, unsigned dir, CPoint pt) override;

 private:
  void Layout();
  void BuildField();
  void BuildBar();
  void PlaceMarker();
  // Hue, lightness and marker from a point; false when the point is outside the field.
  bool TakeFieldPoint(CPoint pt);
  void TakeBarPoint(CPoint pt);
  bool InField(CPoint pt) const;
  bool InBar(CPoint pt) const;

  int m_hue = 180;
  int m_saturation = 200;
  int m_lightness = 120;
  COLORREF m_last;
  int m_palHeight = 150;
  CRect m_field;
  CRect m_bar;
  CPoint m_marker;
  bool m_fieldDrag = false;
  bool m_barDrag = false;
  bool m_pressedHere = false;
  Surface m_source;
  std::unique_ptr<Image> m_thumb;
};

}  // namespace DUI
