/*
 * Lays out and draws the stepped slider and turns pointer events into positions. TrackLeft and
 * TrackWidth define one track: ThumbCentre maps the position onto it for PlaceThumb and
 * DrawControl, and PositionAt, an override of TrackSlider's, maps a point back to a step. Each
 * setter here that changes the position or the inset calls PlaceThumb before it repaints, so the
 * hit rectangle m_thumb stays where the thumb is painted.
 */
#include "widgets/controls/LightSlider.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/Canvas.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr ARGB kLineColor = 0xFF202020;
constexpr int kTickLength = 25;
constexpr int kCaptionHeight = 20;
}  // namespace

LightSlider::LightSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : TrackSlider(parent, id, rect, visible, enabled, 0, 10, 20, 20) {
  m_textColor = Color(0xFF050505);
  m_hAlign = DT_CENTER;
  m_vAlign = DT_VCENTER;
}

void LightSlider::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  // Places m_thumb from the current rectangle and position, so hit tests work before the first
  // SetProgress.
  PlaceThumb();
}

// The track is inset by half a thumb at both ends (half a strip frame when a strip is set).
int LightSlider::TrackLeft() const { return (m_stripFrameWidth > 0 ? m_stripFrameWidth : m_thumbWidth) / 2; }

// Floored at 0, so a control narrower than both insets gives an empty track instead of a negative
// width.
int LightSlider::TrackWidth() const { return std::max(0, m_rect.Width() - 2 * TrackLeft()); }

// Offset of the thumb's centre from the track's left end; equal ends leave it at the start.
int LightSlider::ThumbCentre() const {
  const int width = TrackWidth();
  if (Range() <= 0) return 0;
  // The 64-bit product keeps large positions from overflowing. Example: width 200, range 10 and
  // position 3 give 3 * 200 / 10 = 60 px from the track start.
  return std::clamp(static_cast<int>(static_cast<int64_t>(m_pos) * width / Range()), 0, width);
}

void LightSlider::PlaceThumb() {
  const int x = m_rect.left + TrackLeft() + ThumbCentre();
  // The thumb spans the control's full height. With an odd thumb width both halves truncate, so 15
  // gives 7 on each side and a 14 px rectangle.
  m_thumb = CRect(x - m_thumbWidth / 2, m_rect.top, x + m_thumbWidth / 2, m_rect.bottom);
}

int LightSlider::SetProgress(int value) {
  // Example with minimum 0 and range 10: value 15 gives p 10, and value -2 gives p -2, which is
  // dropped.
  const int p = std::min(value - m_min, Range());
  if (p < 0 || p == m_pos) return m_pos;
  m_pos = p;
  PlaceThumb();
  UpdateControl(1, 0);
  return m_pos;
}

void LightSlider::SetScale(int scale) {
  m_scale = scale;
  UpdateControl(1, 0);
}

void LightSlider::SetShowText(int show) {
  m_showText = show ? 1 : 0;
  UpdateControl(1, 0);
}

bool LightSlider::SetThumbImage(const char* file) {
  if (!MControlFont::SetImage(file, 4)) return false;
  m_stripFrameWidth = m_imageFrameWidth;
  // A thumb size set earlier is kept; the image only fills a dimension that is still 0.
  if (m_thumbWidth == 0) m_thumbWidth = m_imageFrameWidth;
  if (m_thumbHeight == 0) m_thumbHeight = m_imageHeight;
  // The inset changed with m_stripFrameWidth, so the thumb is placed again.
  PlaceThumb();
  UpdateControl(1, 0);
  return true;
}

// Each of the range + 1 steps owns an equal share of the track.
int LightSlider::PositionAt(CPoint pt) const {
  const int width = TrackWidth();
  if (width <= 0) return 0;
  // Example: width 220 and range 10 give each of the 11 steps 20 px, so an offset of 105 gives 105
  // * 11 / 220 = 5.
  return static_cast<int>(static_cast<int64_t>(pt.x - (m_rect.left + TrackLeft())) * (Range() + 1) / width);
}

int LightSlider::OnControlMouseMove(unsigned flags, CPoint pt) {
  if (!m_enabled) return m_rect.PtInRect(pt) ? 1 : 0;
  // While dragging, every move is taken, inside the control or not, and reported as handled.
  if (m_state == 2) {
    MoveThumbPos(pt);
    return 1;
  }
  // While the button is held without a drag, the hot state is left as it is.
  if (!(flags & MK_LBUTTON)) SetState(m_thumb.PtInRect(pt) ? 1 : 0);
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int LightSlider::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  // The hit test comes before the move, because the move can take the thumb away from the point or
  // bring it under it.
  const bool onThumb = m_thumb.PtInRect(pt);
  MoveThumbPos(pt);
  // A press off the thumb that does not bring the thumb under the point keeps the current state.
  SetState(onThumb || m_thumb.PtInRect(pt) ? 2 : m_state);
  return 1;
}

int LightSlider::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  SetState(m_thumb.PtInRect(pt) ? 1 : 0);
  // Sent on every release while enabled, whether or not a drag took place.
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

std::string LightSlider::CaptionText() const {
  if (!m_showText) return {};
  const int scale = m_scale == 0 ? 1 : m_scale;
  // Integer division: progress 57 with scale 10 shows 5. A percent sign is added only when the
  // maximum is exactly 100.
  return m_title + std::to_string(GetProgress() / scale) + (m_max == 100 ? "%" : "");
}

void LightSlider::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    Canvas canvas(cache);
    canvas.SetAntialias(true);
    const int h = m_rect.Height();
    // h / 2 is integer division, so an odd height puts the line just above centre: h 41 gives
    // 20.0.
    const double mid = h / 2;
    const int left = TrackLeft(), width = TrackWidth();
    canvas.DrawLine(left, mid, left + width, mid, kLineColor, 2);
    const int range = Range();
    for (int i = 0; i <= range; ++i) {
      // With range 0 a single tick is drawn at the track start.
      const int x = left + (range > 0 ? static_cast<int>(static_cast<int64_t>(i) * width / range) : 0);
      canvas.DrawLine(x, mid, x, mid + kTickLength, kLineColor, 2);
    }
    // With equal ends no accent segment or thumb is drawn, only the line and its tick.
    if (m_min < m_max) {
      const ARGB accent = Manager::GetSelectColor();
      const int centre = left + ThumbCentre();
      canvas.DrawLine(left, mid, centre, mid, accent, 2);
      canvas.FillEllipse(centre - m_thumbWidth / 2.0, (h - m_thumbHeight) / 2.0, m_thumbWidth, m_thumbHeight, accent);
    }
    if (m_showText) {
      HDC c = cache;
      // The caption spans the bottom kCaptionHeight pixels of the whole control, not only the
      // track.
      MRender::DrawTextW(c, CRect(0, h - kCaptionHeight, m_rect.Width(), h), CaptionText().c_str(), m_textColor,
                         GetGDIFont(), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
  });
}

// Registers a factory entry that builds a LightSlider from the parent, id, rectangle and flags.
LUMET_REGISTER_CONTROL(LightSlider, new ::DUI::LightSlider(parent, id, rect, visible, enabled))

}  // namespace DUI
