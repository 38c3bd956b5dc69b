#include "widgets/controls/DPISlider.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>

#include "platform/gui/Native.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr int kTrackLeft = 80, kTrackTop = 30, kTrackRight = 836, kTrackBottom = 60;
constexpr int kTickPitch = 18, kTickCount = 43;
constexpr auto kDragPoll = std::chrono::milliseconds(60);
}  // namespace

DPISlider::DPISlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : TrackSlider(parent, id, rect, visible, enabled, 1, 520, 16, 13) {
  m_textColor = Color(0xFF050505);
  m_imageCount = 1;
}

void DPISlider::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  if (manager) manager->AddMTimer(this);
  PlaceThumb();
}

CRect DPISlider::GetTrackRect() const {
  return CRect(static_cast<int>(kTrackLeft * m_scale), kTrackTop, static_cast<int>(kTrackRight * m_scale),
               kTrackBottom);
}

void DPISlider::PlaceThumb() {
  const CRect track = GetTrackRect();
  const int width = track.Width();
  // Equal ends leave no range to spread over the track: the thumb rests at its left end.
  // Rounded both ways (here and in PositionAt), so a press on the thumb's centre finds
  // the position the thumb shows and a click on the thumb does not change the value.
  int x = 0;
  if (Range() > 0) x = static_cast<int>((2 * static_cast<int64_t>(m_pos) * width + Range()) / (2 * Range()));
  x = std::clamp(x, 0, std::max(width, 0));
  const int top = static_cast<int>(50 * m_scaleValue);
  m_thumb = CRect(x - m_thumbWidth / 2, top, x + m_thumbWidth / 2, m_thumbHeight + top);
  m_thumb.OffsetRect(m_rect.left + track.left, m_rect.top);
}

int DPISlider::SetProgress(int value) {
  // Below the minimum rests at the start and above the maximum at the end, so the thumb
  // never keeps showing a value that was replaced.
  const int p = std::clamp(value - m_min, 0, Range());
  if (p == m_pos) return m_pos;
  m_pos = p;
  PlaceThumb();
  UpdateControl(1, 0);
  return m_pos;
}

void DPISlider::SetDPIDesc(const std::string& minText, const std::string& maxText) {
  m_minText = minText;
  m_maxText = maxText;
  UpdateControl(1, 0);
}

bool DPISlider::SetBkgImage(const char* file) {
  if (!m_manager || !file || !*file) return false;
  ImgResInfo* info = m_manager->AddImgResInfo(file, 1);
  if (!info || !info->image) return false;
  m_bkg = info;
  m_bkgFile = file;
  UpdateControl(1, 0);
  return true;
}

int DPISlider::SetImage(const char* file, int count) {
  const int ok = MControlFont::SetImage(file, count);
  if (ok) {
    if (m_thumbWidth == 0) m_thumbWidth = m_imageFrameWidth;
    if (m_thumbHeight == 0) m_thumbHeight = m_imageHeight;
    PlaceThumb();
    UpdateControl(1, 0);
  }
  return ok;
}

void DPISlider::SetScale(double scale) {
  if (scale <= 0) return;
  m_scale = scale;
  PlaceThumb();
  UpdateControl(1, 0);
}

void DPISlider::SetScaleValue(double scale) {
  if (scale <= 0) return;
  m_scaleValue = scale;
  PlaceThumb();
  UpdateControl(1, 0);
}

int DPISlider::PositionAt(CPoint pt) const {
  const CRect track = GetTrackRect();
  const int64_t dx = pt.x - (m_rect.left + track.left);
  if (track.Width() <= 0 || dx <= 0) return 0;
  return static_cast<int>((2 * static_cast<int64_t>(Range()) * dx + track.Width()) / (2 * track.Width()));
}

int DPISlider::OnControlMouseMove(unsigned, CPoint pt) {
  if (m_state == 2) {
    MoveThumbPos(pt);
    return 1;
  }
  if (m_enabled) SetState(m_thumb.PtInRect(pt) ? 1 : 0);
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int DPISlider::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_rect.PtInRect(pt) || !m_manager) return 0;
  m_manager->SetCursorShape(m_thumb.PtInRect(pt) ? IDC_HAND : IDC_ARROW);
  return 1;
}

int DPISlider::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  if (m_thumb.PtInRect(pt)) {
    m_state = 2;
    MoveThumbPos(pt);
  } else {
    MoveThumbPos(pt);
    if (m_thumb.PtInRect(pt)) m_state = 2;
  }
  m_lastDragTick = std::chrono::steady_clock::now();
  m_polled = CPoint(-100000, -100000);
  if (m_state == 2) Native::GetCursorPos(&m_polled);
  UpdateControl(1, 0);
  return 1;
}

int DPISlider::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  m_state = m_thumb.PtInRect(pt) ? 1 : 0;
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

// The drag poll: a pointer that moved without a motion event reaching us (a grab elsewhere,
// a slow event queue) still moves the thumb.
int DPISlider::OnControlTimer() {
  if (m_state != 2 || !m_manager) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastDragTick < kDragPoll) return 0;
  m_lastDragTick = now;
  // Only a cursor that moved since the last read counts: some window systems report a
  // stale global position, which must not pull the thumb back behind the motion events.
  CPoint pt;
  if (!Native::GetCursorPos(&pt) || pt == m_polled) return 0;
  m_polled = pt;
  if (!Native::ScreenToClient(m_manager->GetPaintWnd(), &pt)) return 0;
  // Client point → the parent's coordinates, through every enclosing panel's scrolling.
  const CRect window = GetWindowPosRect();
  pt.x -= window.left - m_rect.left;
  pt.y -= window.top - m_rect.top;
  const int before = m_pos;
  MoveThumbPos(pt);
  return m_pos != before ? 1 : 0;
}

void DPISlider::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    const int w = m_rect.Width(), h = m_rect.Height();
    if (m_bkg && m_bkg->image)
      MRender::DrawImageFrame(c, m_bkg->image, CRect(0, 0, w, h), 0, 0, m_bkg->frameWidth, m_bkg->height, 10);
    const int ticks = static_cast<int>(kTickCount * m_scale);
    const double top = kTrackTop * m_scale, bottom = 45 * m_scale;
    cairo_save(cache);
    cairo_set_source_rgba(cache, 1, 1, 1, 1);
    cairo_set_line_width(cache, 1);
    for (int k = 0; k < ticks; ++k) {
      const double x = std::floor(kTrackLeft * m_scale + kTickPitch * k) + 0.5;
      cairo_move_to(cache, x, top);
      cairo_line_to(cache, x, bottom);
    }
    cairo_stroke(cache);
    cairo_restore(cache);
    const FontSpec& font = GetGDIFont();
    MRender::DrawTextW(c, CRect(10, 30, 60, 50), m_minText.c_str(), m_textColor, font,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const int maxLeft = static_cast<int>(850 * m_scale);
    MRender::DrawTextW(c, CRect(maxLeft, 30, maxLeft + 55, 50), m_maxText.c_str(), m_textColor, font,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (m_image && m_imageFrameWidth > 0) {
      CRect thumb = m_thumb;
      thumb.OffsetRect(-m_rect.left, -m_rect.top);
      MRender::DrawImage(c, m_image, thumb, 0, 0, m_imageFrameWidth, m_imageHeight);
    }
  });
}

LUMET_REGISTER_CONTROL(DPISlider, new ::DUI::DPISlider(parent, id, rect, visible, enabled))

}  // namespace DUI
