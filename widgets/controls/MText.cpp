/*
 * Implements three display-only controls that paint through DrawCached into a cache the size of
 * the control, so their drawing coordinates start at (0, 0). MText draws its title with the
 * control's font, colour and alignment, either word-wrapped or on one line. MPicture draws frame 0
 * of a SkinStrip in one of six show modes. CArea fills with a colour whose alpha ramps between two
 * transparency percentages across rows or columns. Each setter stores its value and repaints
 * through UpdateControl only while the control is visible, and all three classes are registered
 * with the control factory at the end.
 */
#include "widgets/controls/MText.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gui/Blit.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"

namespace DUI {

// --- MText -----------------------------------------------------------------------------------

MText::MText(MObject* parent, unsigned id, CRect rect, const char* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 0, 1) {}

void MText::EnableMultiLine(int on) {
  // The flag is normalised to 0 or 1 so that any nonzero value compares equal to the stored one,
  // and a repeated call causes no repaint.
  on = on ? 1 : 0;
  if (on == m_multiLine) return;
  m_multiLine = on;
  if (m_visible) UpdateControl(1, 0);
}

void MText::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    // An empty title leaves the cache blank.
    if (m_title.empty()) return;
    HDC c = cache;
    // Multi-line text wraps at words inside the control's rectangle; otherwise DT_SINGLELINE keeps
    // the title on one line, where the vertical alignment can place it.
    const unsigned lines = m_multiLine ? DT_WORDBREAK : DT_SINGLELINE;
    MRender::DrawTextW(c, CRect(0, 0, m_rect.Width(), m_rect.Height()), m_title.c_str(), m_textColor, GetGDIFont(),
                       lines | m_hAlign | m_vAlign);
  });
}

// --- MPicture --------------------------------------------------------------------------------

MPicture::MPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, "", visible, enabled, 1) {
  // A new picture starts with one frame until SetImage gives a count.
  m_imageCount = 1;
}

int MPicture::SetImage(const char* file, int count) {
  // A count of zero or less is refused before anything changes: the strip, the count and the
  // screen stay as they were.
  if (count <= 0) return 0;
  // A null file counts as a failed load, and a failed load clears the strip, so the control then
  // draws nothing.
  const int ok = file && m_strip.Load(m_manager, file, count);
  if (!ok) m_strip.Clear();
  // The count is stored even when loading fails.
  m_imageCount = count;
  if (m_visible) UpdateControl(1, 0);
  return ok;
}

int MPicture::SetImage(unsigned resourceId, const std::string& type, int count) {
  if (count <= 0) return 0;
  const int ok = m_strip.Load(m_manager, resourceId, type, count);
  if (!ok) m_strip.Clear();
  m_imageCount = count;
  if (m_visible) UpdateControl(1, 0);
  return ok;
}

int MPicture::SetShowMode(int mode, int corner) {
  // The corner is compared only in frame mode, so calling another mode again with a different
  // corner returns 0 and keeps the old corner.
  if (mode == m_showMode && (mode != SHOW_MODE_FRAME || corner == m_corner)) return 0;
  m_showMode = mode;
  if (mode == SHOW_MODE_FRAME) m_corner = corner;
  if (m_visible) UpdateControl(1, 0);
  return 1;
}

int MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
  // Unlike SetShowMode, this always switches to the four-margin nine-grid, stores the margins in
  // left, top, right, bottom order, and returns 1, even when nothing changed.
  m_showMode = SHOW_MODE_MID;
  m_margins[0] = left;
  m_margins[1] = top;
  m_margins[2] = right;
  m_margins[3] = bottom;
  if (m_visible) UpdateControl(1, 0);
  return 1;
}

void MPicture::SetCustomRect(CRect rect) {
  // The custom rectangle is a source rectangle in the image and is used only in SHOW_MODE_CUSTOM.
  m_custom = rect;
  if (m_visible) UpdateControl(1, 0);
}

void MPicture::DrawControl(HDC& dc, CRect) {
  // A stretched picture is one scaled draw, which the paint's clip keeps to the area being
  // repainted; a cache would hold a second copy of it at its shown size (for the window's
  // background, a copy the size of the window) to save only that draw. Where the picture
  // starts on a whole device pixel the draw gives the cache's pixels exactly; elsewhere (a
  // fractional scale) the cache is kept, so nothing shown changes.
  if (m_showMode == SHOW_MODE_STRETCH && dc && m_strip.IsValid()) {
    double x = m_rect.left, y = m_rect.top;
    // Converts the control's top-left corner to device space so the code can test whether it falls
    // on a whole pixel, which decides whether the direct draw matches the cached one.
    cairo_user_to_device(dc, &x, &y);
    if (x == std::floor(x) && y == std::floor(y)) {
      cairo_save(dc);
      // The clip keeps the stretched draw within the control's rectangle on the shared context,
      // and save/restore undoes the clip afterwards.
      cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
      cairo_clip(dc);
      m_strip.Draw(dc, m_rect, 0);
      cairo_restore(dc);
      return;
    }
  }
  DrawCached(dc, [this](cairo_t* cache) {
    if (!m_strip.IsValid()) return;
    HDC c = cache;
    const int w = m_rect.Width(), h = m_rect.Height();
    // The frame width is one frame of the strip, not the whole strip's width.
    const int fw = m_strip.GetFrameWidth(), fh = m_strip.GetHeight();
    const CRect all(0, 0, w, h);
    switch (m_showMode) {
      case SHOW_MODE_ORIGIN: {
        // In origin mode frame 0 is drawn at its own size, at the point where the alignment puts
        // it inside the control.
        const CPoint at = MRender::GetOriginPoint(w, h, fw, fh, m_hAlign, m_vAlign);
        m_strip.DrawAt(c, at, 0);
        break;
      }
      case SHOW_MODE_TILE:
        // Tiles start at the top-left corner. For example, with w = 50 and fw = 20 the columns
        // start at x = 0, 20 and 40, and the last one is 10 pixels wide.
        for (int y = 0; y < h; y += fh)
          for (int x = 0; x < w; x += fw) {
            // The last row and column are cut, never squeezed.
            const int cw = std::min(fw, w - x), ch = std::min(fh, h - y);
            m_strip.DrawPart(c, CRect(x, y, x + cw, y + ch), 0, CRect(0, 0, cw, ch));
          }
        break;
      case SHOW_MODE_STRETCH:
        m_strip.Draw(c, all, 0);
        break;
      case SHOW_MODE_FRAME:
        m_strip.DrawGrid(c, all, 0, m_corner);
        break;
      case SHOW_MODE_MID:
        m_strip.DrawGrid(c, all, 0, m_margins[0], m_margins[1], m_margins[2], m_margins[3]);
        break;
      case SHOW_MODE_CUSTOM:
        m_strip.DrawPart(c, all, 0, m_custom);
        break;
      // An unknown mode leaves the cache empty.
      default:
        break;
    }
  });
}

// --- CArea -----------------------------------------------------------------------------------

CArea::CArea(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled, 1) {}

void CArea::SetTransparent(int top, int bottom, COLORREF color) {
  // Both percentages are clamped to 0..100, so LineAlpha's alphas stay within 0..255.
  m_top = std::clamp(top, 0, 100);
  m_bottom = std::clamp(bottom, 0, 100);
  m_color = color;
  if (m_visible) UpdateControl(1, 0);
}

void CArea::SetFrame(int flag, Color frameColor, int) {
  m_frame = flag;
  m_frameColor = frameColor;
  if (m_visible) UpdateControl(1, 0);
}

void CArea::SetDirection(int vertical) {
  m_direction = vertical ? 1 : 0;
  if (m_visible) UpdateControl(1, 0);
}

int CArea::LineAlpha(int top, int bottom, int i, int n) {
  // high is the more opaque end, from the smaller transparency, and low is the less opaque end,
  // from the larger. For top 80 and bottom 20: high = 255 - 51 = 204, low = 20 * 255 / 100 = 51.
  const int high = 255 - std::min(top, bottom) * 255 / 100;
  const int low = (100 - std::max(top, bottom)) * 255 / 100;
  const int from = top < bottom ? high : low, to = top < bottom ? low : high;
  // One line has nothing to run over: it takes the first value.
  if (n <= 1) return from;
  return from + (to - from) * i / (n - 1);
}

void CArea::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    const int w = m_rect.Width(), h = m_rect.Height();
    const Color base = Color::FromCOLORREF(m_color);
    // With no transparency at either end the area is a flat fill at alpha 254. When a frame is
    // set, the frame colour covers the whole rectangle and the fill is drawn one pixel inside it,
    // leaving a one-pixel border.
    if (m_top == 0 && m_bottom == 0) {
      if (m_frame) {
        MRender::DrawColor(c, CRect(0, 0, w, h), m_frameColor);
        MRender::DrawColor(c, CRect(1, 1, w - 1, h - 1), Color(254, base.GetR(), base.GetG(), base.GetB()));
      } else {
        MRender::DrawColor(c, CRect(0, 0, w, h), Color(254, base.GetR(), base.GetG(), base.GetB()));
      }
      return;
    }
    // One line of constant alpha per row (or column), premultiplied as the fills would be.
    const int n = m_direction ? h : w;
    // A control with no width or height draws nothing and allocates nothing.
    if (n <= 0 || w <= 0 || h <= 0) return;
    // Rounds to nearest. For example, channel 200 at alpha 51 gives (10200 + 127) / 255 = 40.
    auto premultiply = [](int channel, int a) { return static_cast<uint32_t>((channel * a + 127) / 255); };
    std::vector<uint32_t> lines(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int a = std::clamp(LineAlpha(m_top, m_bottom, i, n), 0, 255);
      // Each line is packed as one native-endian ARGB32 pixel, the layout cairo's image surfaces
      // use, so it can be copied straight into their rows.
      lines[i] = (static_cast<uint32_t>(a) << 24) | (premultiply(base.GetR(), a) << 16) |
                 (premultiply(base.GetG(), a) << 8) | premultiply(base.GetB(), a);
    }
    // On a cache of whole pixels the ramp is written out at full size and composited in one
    // unscaled step: a strip stretched with its edge repeated takes pixman's slow general path.
    if (Blit::Applies(c)) {
      cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      unsigned char* data = cairo_image_surface_get_data(full);
      // If the surface cannot be created, the code frees it and falls through to the strip path.
      if (cairo_surface_status(full) == CAIRO_STATUS_SUCCESS && data) {
        const int stride = cairo_image_surface_get_stride(full);
        for (int y = 0; y < h; ++y) {
          uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
          // A vertical ramp repeats one pixel value along each row; a horizontal ramp copies the
          // whole list of line values into every row.
          if (m_direction) std::fill(row, row + w, lines[y]);
          else std::memcpy(row, lines.data(), static_cast<size_t>(w) * 4);
        }
        // mark_dirty is needed because the pixels were written directly, bypassing cairo.
        cairo_surface_mark_dirty(full);
        const bool done = Blit::Image(c, full, CRect(0, 0, w, h), CPoint(0, 0));
        cairo_surface_destroy(full);
        // If the blit is not done, the strip path below still paints the area.
        if (done) return;
      } else {
        cairo_surface_destroy(full);
      }
    }
    // Otherwise a strip one pixel across, stretched over the other way in a single composite.
    cairo_surface_t* ramp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_direction ? 1 : n, m_direction ? n : 1);
    unsigned char* data = cairo_image_surface_get_data(ramp);
    if (cairo_surface_status(ramp) != CAIRO_STATUS_SUCCESS || !data) {
      cairo_surface_destroy(ramp);
      return;
    }
    const int stride = cairo_image_surface_get_stride(ramp);
    for (int i = 0; i < n; ++i) {
      // In a one-pixel-wide vertical strip each line is its own row, so its offset steps by the
      // stride; in a horizontal strip the lines sit side by side, 4 bytes apart.
      const size_t at = m_direction ? static_cast<size_t>(i) * stride : static_cast<size_t>(i) * 4;
      std::memcpy(data + at, &lines[i], 4);
    }
    cairo_surface_mark_dirty(ramp);
    cairo_save(c);
    cairo_set_source_surface(c, ramp, 0, 0);
    // PAD repeats the strip's single pixel across the other direction, and NEAREST keeps each
    // line's alpha unblended with its neighbours.
    cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
    cairo_rectangle(c, 0, 0, w, h);
    cairo_fill(c);
    cairo_restore(c);
    cairo_surface_destroy(ramp);
  });
}

// Registers each control with the factory under its class name, built from the factory's
// arguments.
LUMET_REGISTER_CONTROL(MText, new ::DUI::MText(parent, id, rect, title, visible))
LUMET_REGISTER_CONTROL(MPicture, new ::DUI::MPicture(parent, id, rect, visible, enabled))
LUMET_REGISTER_CONTROL(CArea, new ::DUI::CArea(parent, id, rect, visible, enabled))

}  // namespace DUI
