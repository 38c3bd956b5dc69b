/*
 * Drives a progress bar. Setters keep the value inside [0, maximum] and ask for a redraw, the
 * timer advances a running bar, and DrawControl paints a cached surface in whichever of three
 * looks is set up. FillWidth turns the value into pixels for all three looks. Stepping depends on
 * InitControl having registered the control with the manager's timer. MProgress2 differs only in
 * starting with the run and timer flags set.
 */
#include "widgets/controls/MProgress.h"

#include <cstdint>
#include <string>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"

namespace DUI {

MProgress::MProgress(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, "", visible, enabled, 1), m_fillColor(Manager::GetSelectColor()) {
  m_textColor = Color(0xFF808080);
  m_hAlign = DT_CENTER;
  m_vAlign = DT_VCENTER;
  // Two frames side by side in the control image: frame 0 is the track and frame 1 the fill (see
  // the image look in DrawControl).
  m_imageCount = 2;
}

void MProgress::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  if (manager) manager->AddMTimer(this);
}

// Example: width 200, value 30 and maximum 100 give 60; a value above the maximum is cut to the
// full width.
int MProgress::FillWidth() const {
  if (m_max <= 0 || m_value <= 0) return 0;
  // 64 bits: a wide control times a large value must not overflow.
  const int64_t w = static_cast<int64_t>(m_rect.Width()) * m_value / m_max;
  return static_cast<int>(std::min<int64_t>(w, m_rect.Width()));
}

int MProgress::SetProgress(int value) {
  if (!m_enabled) return m_value;
  if (value > m_max) value = m_max;
  if (value < 0 || value == m_value) return m_value;
  m_value = value;
  UpdateControl(1, 0);
  return m_value;
}

void MProgress::SetMaxProgress(int maximum) {
  m_max = maximum;
  // Example: value 80 and a new maximum 50 give 50; any maximum below 0 gives 0. A redraw follows
  // even when nothing changed.
  const int clamped = std::max(0, std::min(m_value, maximum));
  if (clamped != m_value) m_value = clamped;
  UpdateControl(1, 0);
}

int MProgress::SetRun(int run, int value) {
  if (!m_enabled) return m_running;
  // A redraw is asked for only when the run state flips or the value moves; value -1 (the default)
  // leaves the value alone.
  bool changed = (run ? 1 : 0) != m_running;
  m_running = run ? 1 : 0;
  // Starting sets m_runTimer; stopping leaves it set, and the timer then returns 0 at once.
  if (m_running) m_runTimer = 1;
  if (value >= 0 && value <= m_max && value != m_value) {
    m_value = value;
    changed = true;
  }
  if (changed) UpdateControl(1, 0);
  return m_running;
}

void MProgress::EnableShowText(int on) {
  m_showText = on ? 1 : 0;
  UpdateControl(1, 0);
}

// Shared end of the four image setters: ok is the load result, and only a successful load redraws.
bool MProgress::SetStrip(SkinStrip& strip, int ok) {
  if (ok) UpdateControl(1, 0);
  (void)strip;
  return ok != 0;
}

bool MProgress::SetBackGroundImage(const char* file) {
  // A null path fails without loading.
  return SetStrip(m_back, file && m_back.Load(m_manager, file, 1));
}
bool MProgress::SetBackGroundImage(unsigned resourceId, const std::string& type) {
  return SetStrip(m_back, m_back.Load(m_manager, resourceId, type, 1));
}
bool MProgress::SetForeGroundImage(const char* file) {
  return SetStrip(m_fore, file && m_fore.Load(m_manager, file, 1));
}
bool MProgress::SetForeGroundImage(unsigned resourceId, const std::string& type) {
  return SetStrip(m_fore, m_fore.Load(m_manager, resourceId, type, 1));
}

int MProgress::OnControlTimer() {
  // A stopped or hidden bar, or one with no positive maximum, reports no work.
  if (!m_running || !m_visible || m_max <= 0) return 0;
  // Running, it has work on every tick (1), also between its steps, so the ticks go on.
  if (++m_tick < m_ticksPerStep) return 1;
  m_tick = 0;
  // Example with maximum 100: value 99 steps to 100, and the next step wraps 100 to 0.
  m_value = m_value >= m_max ? 0 : m_value + 1;
  UpdateControl(1, 0);
  return 1;
}

void MProgress::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    const int w = m_rect.Width(), h = m_rect.Height();
    const int fill = FillWidth();
    // A valid foreground chooses the two-image look; the background is drawn as a grid with
    // m_cornerWidth-wide ends.
    if (m_fore.IsValid()) {
      m_back.DrawGrid(c, CRect(0, 0, w, h), 0, m_cornerWidth, 0, m_cornerWidth, 0);
      // A fill narrower than m_cornerWidth is not drawn as a grid; its left part is copied
      // unscaled and clipped to the control height.
      if (fill >= m_cornerWidth)
        m_fore.DrawGrid(c, CRect(0, 0, fill, h), 0, m_cornerWidth, 0, m_cornerWidth, 0);
      else if (fill > 0)
        m_fore.DrawPart(c, CRect(0, 0, fill, std::min(h, m_fore.GetHeight())), 0,
                        CRect(0, 0, fill, m_fore.GetHeight()));
    } else if (m_image && m_imageFrameWidth > 0) {
      // The track is m_trackHeight high and centred vertically: a height of 30 gives top 8.
      const int top = (h - m_trackHeight) / 2;
      const CRect track(0, top, w, top + m_trackHeight);
      MRender::DrawImageFrame(c, m_image, track, 0, 0, m_imageFrameWidth, m_imageHeight, 2);
      // min(1, count - 1) picks frame 1 for the fill, or frame 0 again when the image has only one
      // frame.
      if (fill > 0)
        MRender::DrawImageFrame(c, m_image, CRect(0, top, fill, top + m_trackHeight),
                                std::min(1, m_imageCount - 1) * m_imageFrameWidth, 0, m_imageFrameWidth,
                                m_imageHeight, 2);
    } else {
      // Plain look: a 1-pixel track line two rows above the bottom, with a 3-pixel fill bar over
      // the last three rows.
      MRender::DrawColor(c, CRect(0, h - 2, w, h - 1), m_trackColor);
      MRender::DrawColor(c, CRect(0, h - 3, fill, h), m_fillColor);
    }
    if (m_showText) {
      // Only a maximum of exactly 100 adds the percent sign. The box is 60 × 20 at the top,
      // centred: width 200 gives 70..130.
      const std::string text = m_title + std::to_string(m_value) + (m_max == 100 ? "%" : "");
      const CRect box((w - 60) / 2, 0, (w - 60) / 2 + 60, 20);
      MRender::DrawTextW(c, box, text.c_str(), m_textColor, GetGDIFont(), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
  });
}

MProgress2::MProgress2(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MProgress(parent, id, rect, visible, enabled) {
  // Starts running with the timer flag on, so it steps without a call to SetRun.
  m_running = 1;
  m_runTimer = 1;
}

// Registers both classes with the control factory.
LUMET_REGISTER_CONTROL(MProgress, new ::DUI::MProgress(parent, id, rect, visible, enabled))
LUMET_REGISTER_CONTROL(MProgress2, new ::DUI::MProgress2(parent, id, rect, visible, enabled))

}  // namespace DUI
