// Rendering: update merging, the window background, painting every control into the
// off-screen surface and presenting it.
#include "widgets/core/PaintManager.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/gui/Native.h"
#include "widgets/core/MRender.h"
#include "widgets/core/MWindow.h"
#include "widgets/core/Manager.h"

namespace DUI {

int PaintManager::OnControlUpdate(CRect rect, int redraw, MControl* control) {
  if (!control) return 0;
  const Color back = Color::FromCOLORREF(m_backColor);
  if (redraw) control->SetUpdate(0, back);
  CRect dirty = rect;
  if (m_initialised) {
    bool met = false;
    auto walk = [&](const std::vector<MControl*>& list) {
      for (MControl* c : list) {
        if (c == control) {
          met = true;
          continue;
        }
        if (met && c->IsVisible() && RectsMeet(c->GetRect(), rect)) {
          c->SetUpdate(0, back);
          dirty = RectUnion(dirty, c->GetRect());
        }
      }
    };
    {
      Lock lock(m_areasLock);
      walk(m_areas);
    }
    Lock lock(m_controlsLock);
    walk(m_controls);
  }
  if (m_layered)
    Invalidate();
  else
    InvalidateRect(dirty, 0);
  return 1;
}

void PaintManager::Invalidate() {
  if (m_hwnd) Native::InvalidateRect(m_hwnd, nullptr, false);
}

void PaintManager::InvalidateRect(CRect rect, int erase) {
  if (!m_hwnd || rect.IsRectEmpty()) return;
  if (m_layered) {
    Invalidate();
    return;
  }
  Native::InvalidateRect(m_hwnd, &rect, erase != 0);
}

int PaintManager::LoadBKImage(const std::string& file) {
  m_bkImage = MRender::LoadImageFromFile(SkinPath(file));
  Invalidate();
  return m_bkImage ? 1 : 0;
}

int PaintManager::LoadBKImage(unsigned resourceId, const std::string& type) {
  m_bkImage = MRender::LoadImageFromIDResource(resourceId, type);
  Invalidate();
  return m_bkImage ? 1 : 0;
}

void PaintManager::SetBackMode(int mode, int corner) {
  m_backMode = mode;
  m_backCorner = corner;
}

void PaintManager::SetBackColor(COLORREF back, COLORREF border) {
  m_backColor = back;
  m_borderColor = border;
}

void PaintManager::Render(CRect update) { Render(std::vector<CRect>{update}); }

void PaintManager::Render(const std::vector<CRect>& wanted) {
  const CSize size = GetClientSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  const CRect client(0, 0, size.cx, size.cy);
  std::vector<CRect> areas;
  // In the display's device pixels, drawn in logical ones (the surface's device scale).
  const double scale = Native::GetScale();
  if (!m_back.IsValid() || m_back.Width() != size.cx || m_back.Height() != size.cy || m_back.Scale() != scale) {
    if (!m_back.Create(size.cx, size.cy, scale)) return;
    // A new surface holds no control pixels: every cache must be refreshed.
    const Color back = Color::FromCOLORREF(m_backColor);
    for (MControl* c : GetAreas()) c->SetUpdate(0, back);
    for (MControl* c : GetControls()) c->SetUpdate(0, back);
    areas.push_back(client);
  } else if (m_layered) {
    areas.push_back(client);
  } else {
    for (const CRect& r : wanted) {
      const CRect inside = RectIntersection(r, client);
      if (!inside.IsRectEmpty()) areas.push_back(inside);
    }
  }
  if (areas.empty()) return;

  cairo_t* cr = cairo_create(m_back.Native());
  HDC dc = cr;
  // Each area is drawn on its own, clipped to it: the background, then every control that
  // meets it in drawing order, so an area's pixels are those a whole-window paint would give.
  for (const CRect& update : areas) {
    cairo_save(cr);
    cairo_rectangle(cr, update.left, update.top, update.Width(), update.Height());
    cairo_clip(cr);
    DrawBackground(cr, client);
    for (MControl* c : GetAreas()) c->Draw(dc, update);
    for (MControl* c : GetControls()) c->Draw(dc, update);
    DrawCaret(dc, update);
    cairo_restore(cr);
  }
  cairo_destroy(cr);

  if (m_layered) {
    // Drawing that left a pixel's alpha at 0 while giving it a colour meant it to be seen.
    cairo_surface_flush(m_back.Native());
    unsigned char* data = reinterpret_cast<unsigned char*>(m_back.Bits());
    const int stride = m_back.Stride();
    const CRect pixels = m_back.PixelRect(client);
    for (int y = pixels.top; y < pixels.bottom; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
      for (int x = pixels.left; x < pixels.right; ++x)
        if ((row[x] >> 24) == 0 && (row[x] & 0x00FFFFFF) != 0) row[x] |= 0xFF000000u;
    }
    m_back.MarkDirty();
  }
  if (!m_overlayText.empty() || m_progressTarget > 0) {
    cairo_t* ov = cairo_create(m_back.Native());
    DrawOverlay(ov);
    cairo_destroy(ov);
  }
  cairo_surface_flush(m_back.Native());
  ++m_paintCount;
}

void PaintManager::DrawBackground(cairo_t* cr, const CRect& client) {
  HDC dc = cr;
  // A picture is drawn over what is there, and the surface keeps the last paint: where the
  // picture is translucent (rounded corners, a soft edge) each repaint would add to the last.
  // The area starts from the cleared pixels a new surface has. The colour fallback writes
  // every pixel itself.
  if (m_layered || m_bkImage) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  if (m_bkImage) {
    if (m_backMode == BACK_MODE_NINEGRID)
      MRender::DrawImageFrame(dc, m_bkImage.get(), client, 0, 0, m_bkImage->Width(), m_bkImage->Height(),
                              m_backCorner);
    else
      MRender::DrawImage(dc, m_bkImage.get(), CRect(0, 0, m_bkImage->Width(), m_bkImage->Height()), 0, 0,
                         m_bkImage->Width(), m_bkImage->Height());
  } else {
    CRect inner = client;
    inner.DeflateRect(1, 1);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const Color border = Color::FromCOLORREF(m_borderColor, 254);
    const Color back = Color::FromCOLORREF(m_backColor, 254);
    cairo_set_source_rgba(cr, border.GetR() / 255.0, border.GetG() / 255.0, border.GetB() / 255.0, 254 / 255.0);
    if (inner.IsRectEmpty()) {
      cairo_paint(cr);
    } else {
      // Only the one-pixel frame: the inside is filled next, and a paint of the whole window
      // under it writes every pixel twice.
      cairo_rectangle(cr, client.left, client.top, client.Width(), client.Height());
      cairo_rectangle(cr, inner.left, inner.top, inner.Width(), inner.Height());
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    }
    cairo_rectangle(cr, inner.left, inner.top, inner.Width(), inner.Height());
    cairo_set_source_rgba(cr, back.GetR() / 255.0, back.GetG() / 255.0, back.GetB() / 255.0, 254 / 255.0);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void PaintManager::OnPaint() {
  if (!m_hwnd || Native::IsIconic(m_hwnd)) return;
  PAINTSTRUCT ps;
  if (!Native::BeginPaint(m_hwnd, &ps)) return;
  if (!ps.rcPaint.IsRectEmpty()) {
    Render(ps.rects);
    if (m_back.IsValid()) {
      if (m_layered) {
        Native::ModifyStyleEx(m_hwnd, 0, WS_EX_LAYERED);
        Native::UpdateLayeredWindow(m_hwnd, m_back, 255);
      } else {
        Native::PresentSurface(m_hwnd, m_back, ps.rects);
      }
    }
  }
  Native::EndPaint(m_hwnd, &ps);
  // Paced, not slept: the next paint of this window waits, input and posted work do not.
  if (m_paintPause > 0) Native::HoldPaint(m_hwnd, static_cast<uint32_t>(m_paintPause));
}

}  // namespace DUI
