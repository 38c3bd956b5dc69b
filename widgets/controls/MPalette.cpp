/*
 * Implements an HSL colour picker: a field of hue across and lightness down, next to a bar of
 * saturation. Both are drawn from an offscreen surface that InitControl builds once. The colour is
 * held as hue 0–360 with saturation and lightness 0–200, and GetSelectColor converts it to RGB. A
 * press picks in the field or the bar, a drag with the button held keeps picking, and the release
 * sends a click with the colour. m_last holds the last reported colour, so a press notifies only
 * on a change; BuildBar must rerun whenever the hue or lightness changes.
 */
#include "widgets/controls/MPalette.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/Canvas.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {

// Surface layout: columns 0–359 hold the field, one hue per column, and rows 0–199 hold one
// lightness or saturation step per row. The bar's columns start at kBarColumn.
constexpr int kSourceWidth = 400, kSourceHeight = 360;
constexpr int kFieldColumns = 360, kSourceRows = 200;
constexpr int kBarColumn = 370;
// The field shows lightness from 0.1 (row 20) down to 1.0: darker rows are all black.
constexpr int kFirstFieldRow = 20;
constexpr ARGB kMarkerColor = 0xFEFFFFFF, kMarkerShadow = 0xFE808080, kDisabledVeil = 0x0A808080;

// Returns one RGB channel of the HSL conversion: t is wrapped into 0–1 and a rising, flat or
// falling piece is picked by sixths.
double HueChannel(double v1, double v2, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return v1 + (v2 - v1) * 6 * t;
  if (2 * t < 1) return v2;
  if (3 * t < 2) return v1 + (v2 - v1) * (2.0 / 3 - t) * 6;
  return v1;
}

// Cut toward zero after a margin for rounding noise ((2/3 - 1/2) × 6 is an ulp below 1).
int Channel(double v) { return std::clamp(static_cast<int>(v * 255 + 1e-9), 0, 255); }

// An opaque surface pixel; computed black is kept as (1, 0, 0) so no pixel of the palette reads
// as the all-zero colour.
uint32_t SurfacePixel(COLORREF c) {
  if (c == 0) c = RGB(1, 0, 0);
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

}  // namespace

// Example (0, 200, 100): h 0, s 1, l 0.5 give v2 = 1 and v1 = 0. Red reads v2 (255), green v1 + 0
// (0), and blue wraps to 2/3 and reads v1, giving RGB(255, 0, 0).
COLORREF PaletteHslToRgb(int hue, int saturation, int lightness) {
  const double h = hue / 360.0, s = saturation / 200.0, l = lightness / 200.0;
  // Zero saturation gives a grey of the lightness alone.
  if (s == 0) return RGB(Channel(l), Channel(l), Channel(l));
  const double v2 = l < 0.5 ? l * (1 + s) : (l + s) - s * l;
  const double v1 = 2 * l - v2;
  return RGB(Channel(HueChannel(v1, v2, h + 1.0 / 3)), Channel(HueChannel(v1, v2, h)),
             Channel(HueChannel(v1, v2, h - 1.0 / 3)));
}

// Inverse of PaletteHslToRgb in the same scales. RGB(255, 0, 0) gives l 0.5, s 1 and h = db - dg =
// 0, so (0, 200, 100), which round-trips the example above.
PaletteHsl PaletteRgbToHsl(COLORREF color) {
  const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    const double dr = ((mx - r) / 6 + d / 2) / d, dg = ((mx - g) / 6 + d / 2) / d, db = ((mx - b) / 6 + d / 2) / d;
    if (r == mx)
      h = db - dg;
    else if (g == mx)
      h = 1.0 / 3 + dr - db;
    else
      h = 2.0 / 3 + dg - dr;
    // Wraps the hue back into 0–1 after the per-channel differences.
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
  }
  // Cut toward zero, after a margin for rounding noise: yellow's h is 1/6 less an ulp, and its
  // hue must stay 60, not become 59.
  constexpr double kNoise = 1e-9;
  return {static_cast<int>(h * 360 + kNoise), static_cast<int>(s * 200 + kNoise), static_cast<int>(l * 200 + kNoise)};
}

MPalette::MPalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, "", visible, enabled, 1) {
  // m_last starts as the initial colour, so a first press notifies only if it picks something
  // else.
  m_last = PaletteHslToRgb(m_hue, m_saturation, m_lightness);
  Layout();
}

MPalette::~MPalette() = default;

void MPalette::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  // Built only once. If Create fails the surface stays invalid and DrawControl skips both images.
  if (!m_source.IsValid() && m_source.Create(kSourceWidth, kSourceHeight)) {
    BuildField();
    BuildBar();
  }
}

void MPalette::BuildField() {
  if (!m_source.IsValid()) return;
  uint32_t* bits = m_source.Bits();
  const int stride = m_source.Stride() / 4;
  for (int y = 0; y < kSourceRows; ++y)
    for (int x = 0; x < kFieldColumns; ++x) bits[y * stride + x] = SurfacePixel(PaletteHslToRgb(x, 200, y));
  m_source.MarkDirty();
}

void MPalette::BuildBar() {
  if (!m_source.IsValid()) return;
  uint32_t* bits = m_source.Bits();
  const int stride = m_source.Stride() / 4;
  for (int y = 0; y < kSourceRows; ++y) {
    // Row y is saturation y at the current hue and lightness, the same colour across the bar's
    // width.
    const uint32_t px = SurfacePixel(PaletteHslToRgb(m_hue, y, m_lightness));
    for (int i = 0; i < kBarWidth; ++i) bits[y * stride + kBarColumn + i] = px;
  }
  m_source.MarkDirty();
}

void MPalette::Layout() {
  // The field stops 6 px before the bar's left edge, and both are m_palHeight tall.
  m_field = CRect(m_rect.left, m_rect.top, m_rect.right - kBarWidth - 22, m_rect.top + m_palHeight);
  m_bar = CRect(m_rect.right - kBarWidth - 16, m_rect.top, m_rect.right, m_rect.top + m_palHeight);
  PlaceMarker();
}

void MPalette::SetControlRect(CRect rect) {
  m_rect = rect;
  Layout();
  BuildBar();
  UpdateControl(1, 0);
}

void MPalette::PlaceMarker() {
  // The inverse of TakeFieldPoint. With width 360, height 180, hue 90 and lightness 110 the marker
  // is at (left+90, top+90).
  const int x = m_field.left + m_field.Width() * m_hue / 360;
  const int y = m_field.top + (m_palHeight > 0 ? (m_lightness - 20) * m_palHeight / 180 : 0);
  // Lightness below 20 would place the marker above the field, so it is held on the top row.
  m_marker = CPoint(x, std::max(y, static_cast<int>(m_field.top)));
}

COLORREF MPalette::GetSelectColor() const { return PaletteHslToRgb(m_hue, m_saturation, m_lightness); }

void MPalette::SetSelectColor(COLORREF color) {
  // Only the RGB bits are kept, so high bits cannot make later comparisons with m_last differ.
  m_last = color & 0xFFFFFF;
  const PaletteHsl hsl = PaletteRgbToHsl(m_last);
  m_hue = hsl.hue;
  m_saturation = hsl.saturation;
  m_lightness = hsl.lightness;
  PlaceMarker();
  // Hue and lightness may have changed, so the bar's colours are rebuilt.
  BuildBar();
  UpdateControl(1, 0);
}

bool MPalette::SetThumbImage(const char* file) {
  if (!file || !*file) return false;
  auto image = MRender::LoadImageFromFile(PaintManager::SkinPath(file));
  if (!image || !image->IsValid()) return false;
  m_thumb = std::move(image);
  UpdateControl(1, 0);
  return true;
}

void MPalette::SetPalletHeight(int height) {
  // A negative height becomes 0, and then DrawControl draws neither image.
  m_palHeight = std::max(height, 0);
  UpdateControl(1, 0);
}

// The field takes its right and bottom edges too: the right edge is hue 360, the bottom row
// lightness 200.
bool MPalette::InField(CPoint pt) const {
  // Requires a non-negative width and takes both edges inclusively.
  return m_field.Width() >= 0 && pt.x >= m_field.left && pt.x <= m_field.right && pt.y >= m_field.top &&
         pt.y <= m_field.bottom;
}

bool MPalette::InBar(CPoint pt) const {
  // The bar's right edge is excluded but its bottom row is included.
  return pt.x >= m_bar.left && pt.x < m_bar.right && pt.y >= m_bar.top && pt.y <= m_bar.bottom;
}

bool MPalette::TakeFieldPoint(CPoint pt) {
  if (!InField(pt)) return false;
  m_marker = pt;
  const int width = m_field.Width();
  // With width 360 and height 180, a point at (left+180, top+90) gives hue 180 and lightness 110;
  // both are clamped because a drag can leave the field's range.
  int hue = width > 0 ? (pt.x - m_field.left) * 360 / width : 0;
  m_hue = std::clamp(hue, 0, 360);
  // A zero height maps every point to lightness 20.
  int lightness = m_palHeight > 0 ? (pt.y - m_field.top) * 180 / m_palHeight + 20 : 20;
  m_lightness = std::clamp(lightness, 20, 200);
  BuildBar();
  return true;
}

void MPalette::TakeBarPoint(CPoint pt) {
  // With height 180, a point at top+90 gives saturation 100; points above or below the bar clamp
  // to 0 or 200.
  const int saturation = m_palHeight > 0 ? (pt.y - m_bar.top) * 200 / m_palHeight : 0;
  m_saturation = std::clamp(saturation, 0, 200);
}

int MPalette::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  // Each press clears both drags; a press outside the control returns 0 and leaves m_pressedHere
  // unset.
  m_fieldDrag = m_barDrag = false;
  if (!m_rect.PtInRect(pt)) return 0;
  m_pressedHere = true;
  if (TakeFieldPoint(pt)) {
    m_fieldDrag = true;
  } else if (InBar(pt)) {
    TakeBarPoint(pt);
    m_barDrag = true;
  }
  const COLORREF color = GetSelectColor();
  // Notifies only when the pick changed the colour, passing it in wParam.
  if (color != m_last) {
    m_last = color;
    SendMessageW(NOTIFY_COLOR, color, 0);
  }
  UpdateControl(1, 0);
  return 1;
}

int MPalette::OnControlMouseMove(unsigned flags, CPoint pt) {
  const int inside = m_rect.PtInRect(pt) ? 1 : 0;
  // Drags act only while the left button is held and the control is enabled.
  if (!m_enabled || !(flags & MK_LBUTTON)) return inside;
  if (m_fieldDrag) {
    // Points outside the field are ignored, so the marker stays at its last spot.
    if (TakeFieldPoint(pt)) UpdateControl(1, 0);
    return 1;
  }
  if (m_barDrag) {
    TakeBarPoint(pt);
    UpdateControl(1, 0);
    // Each bar move notifies with wParam 0, unlike the press, which passes the colour.
    SendMessageW(NOTIFY_COLOR, 0, 0);
    return 1;
  }
  return inside;
}

int MPalette::OnControlLButtonUp(unsigned, CPoint) {
  if (!m_enabled) return 1;
  m_fieldDrag = m_barDrag = false;
  // A release that ends a press elsewhere picked nothing here.
  if (!m_pressedHere) return 0;
  m_pressedHere = false;
  // The release always reports the current colour in the click, even when it is unchanged.
  m_last = GetSelectColor();
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_CLICK, m_last, 0);
  return 1;
}

// Scrolls over the control are consumed without effect.
int MPalette::OnControlScroll(int, unsigned, CPoint pt) { return m_rect.PtInRect(pt) ? 1 : 0; }

void MPalette::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    Canvas canvas(cache);
    const int fieldWidth = m_field.Width();
    if (m_source.IsValid() && m_palHeight > 0) {
      // Source rows from kFirstFieldRow on are stretched to fill the field; the field's local x is
      // 0 because it starts at the control's left edge.
      if (fieldWidth > 0)
        canvas.DrawNative(m_source.Native(), CRect(0, 0, fieldWidth, m_palHeight),
                          CRect(0, kFirstFieldRow, kFieldColumns, kSourceRows), 1.0);
      const int barLeft = m_bar.left - m_rect.left;
      canvas.DrawNative(m_source.Native(), CRect(barLeft, 0, barLeft + kBarWidth, m_palHeight),
                        CRect(kBarColumn, 0, kBarColumn + kBarWidth, kSourceRows), 1.0);
    }
    canvas.SetAntialias(true);
    const double mx = m_marker.x - m_rect.left, my = m_marker.y - m_rect.top;
    canvas.DrawEllipse(mx - 4, my - 4, 8, 8, kMarkerColor, 1);
    // A second ring, offset by one pixel, draws the marker's shadow.
    canvas.DrawEllipse(mx - 3, my - 3, 8, 8, kMarkerShadow, 1);
    if (!m_enabled) canvas.FillRect(CRect(0, 0, m_rect.Width(), m_rect.Height()), kDisabledVeil);
  });
  if (m_thumb && m_thumb->IsValid() && dc) {
    // The thumb image is a strip of four frames; only the first is drawn. It is centred on the
    // saturation's row, so with m_palHeight 180 and saturation 100 it sits at top + 90 less half
    // its height.
    const int frameWidth = m_thumb->Width() / 4, height = m_thumb->Height();
    const int x = m_bar.left + kBarWidth;
    const int y = m_rect.top + m_palHeight * m_saturation / 200 - height / 2;
    Canvas(dc).DrawImage(*m_thumb, CRect(x, y, x + frameWidth, y + height), CRect(0, 0, frameWidth, height));
  }
}

LUMET_REGISTER_CONTROL(MPalette, new ::DUI::MPalette(parent, id, rect, visible, enabled))

}  // namespace DUI
