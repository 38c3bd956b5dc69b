// Presenting: the window's visible pixels are composed here for both backends, so the rules for
// layered windows (per-pixel alpha, constant alpha, colour key, rounded shape) are one code.
// The window's frame is in device pixels; a surface made at the display's scale is copied pixel
// for pixel, any other is scaled to fit.
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gui/Native.h"
#include "platform/gui/detail/Core.h"

namespace DUI {
namespace detail {
namespace {

bool InsideRound(int x, int y, int w, int h, int r) {
  if (r <= 0) return true;
  auto outside = [r](int dx, int dy) {
    // Distance of the pixel centre from the corner circle's centre.
    double fx = dx + 0.5, fy = dy + 0.5;
    return fx * fx + fy * fy > static_cast<double>(r) * r;
  };
  if (x < r && y < r) return !outside(r - x - 1, r - y - 1);
  if (x >= w - r && y < r) return !outside(x - (w - r), r - y - 1);
  if (x < r && y >= h - r) return !outside(r - x - 1, y - (h - r));
  if (x >= w - r && y >= h - r) return !outside(x - (w - r), y - (h - r));
  return true;
}

// Applies what the display does with the pixels of rect of the window's frame.
void Compose(WindowRec& w, const CRect& rect) {
  uint8_t* bits = reinterpret_cast<uint8_t*>(w.frame.Bits());
  int stride = w.frame.Stride();
  int ww = w.frame.PixelWidth(), wh = w.frame.PixelHeight();
  const int radius = w.roundRadius > 0 ? DeviceLength(w.roundRadius) : 0;
  bool layered = w.Layered();
  bool key = layered && (w.layeredFlags & LWA_COLORKEY);
  uint32_t keyArgb = 0xFF000000u | (static_cast<uint32_t>(GetRValue(w.colorKey)) << 16) |
                     (static_cast<uint32_t>(GetGValue(w.colorKey)) << 8) | GetBValue(w.colorKey);
  uint32_t ca = (layered && (w.layeredFlags & LWA_ALPHA)) ? w.constAlpha : 255;
  if (!layered && radius == 0) {
    // The common window: opaque, square. One pass the compiler can widen.
    for (int y = rect.top; y < rect.bottom; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * stride);
      for (int x = rect.left; x < rect.right; ++x) row[x] |= 0xFF000000u;
    }
    w.frame.MarkDirty();
    return;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * stride);
    for (int x = rect.left; x < rect.right; ++x) {
      uint32_t p = row[x];
      if (!layered) {
        p |= 0xFF000000u;  // an opaque window shows the colour bytes as they are
      } else {
        if (key && (p | 0xFF000000u) == keyArgb && (p >> 24) == 255) p = 0;
        if (ca != 255) {
          auto mul = [ca](uint32_t v) { return (v * ca + 127) / 255; };
          p = (mul(p >> 24) << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
        }
      }
      if (radius > 0 && !InsideRound(x, y, ww, wh, radius)) p = layered ? 0 : 0xFF000000u;
      row[x] = p;
    }
  }
  w.frame.MarkDirty();
}

// TAVRICK_PROBE_FD: a descriptor that learns when the process first showed pixels, for the
// start-up benchmark. Written once and closed, so no child inherits it.
void ReportFirstFrame() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  const char* text = std::getenv("TAVRICK_PROBE_FD");
  if (!text || !*text) return;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || fd < 0 || fd > 1 << 20) return;
  static const char kLine[] = "first-frame\n";
  ssize_t n;
  do {
    n = ::write(static_cast<int>(fd), kLine, sizeof kLine - 1);
  } while (n < 0 && errno == EINTR);
  ::close(static_cast<int>(fd));
}

// Copies the logical rectangle of the program's surface into the device-pixel frame; returns
// the frame pixels it changed (empty when none).
CRect CopyIntoFrame(Surface& frame, const Surface& src, const CRect& logical) {
  const CRect frameArea(0, 0, frame.PixelWidth(), frame.PixelHeight());
  if (src.Scale() == Scale()) {
    CRect r;
    if (!r.IntersectRect(src.PixelRect(logical), frameArea)) return CRect();
    frame.CopyFrom(src, r, r.left, r.top);
    return r;
  }
  // A surface of another scale (a plain one on a scaled display): scaled, replacing.
  CRect dev;
  if (!dev.IntersectRect(DeviceArea(logical), frameArea)) return CRect();
  cairo_surface_t* target = frame.Native();
  cairo_surface_flush(target);
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, dev.left, dev.top, dev.Width(), dev.Height());
  cairo_clip(cr);
  cairo_scale(cr, Scale(), Scale());
  cairo_set_source_surface(cr, src.Native(), 0, 0);
  // Whole multiples repeat pixels (sharp, exact); other ratios interpolate.
  const double ratio = Scale() / src.Scale();
  if (ratio == std::floor(ratio)) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  return dev;
}

// An opaque, square window at the display's scale, on a display that keeps its own copy: the
// program's surface goes to the display as it is. Composing would only set the alpha bytes, which
// an opaque window's display ignores, and a frame of our own would be one more window-size copy.
bool PresentStraight(WindowRec& w, Backend& b, const Surface& src, const std::vector<CRect>& rects, const CRect& area) {
  w.frame.Reset();
  const CRect limit(0, 0, std::min(w.rect.Width(), src.Width()), std::min(w.rect.Height(), src.Height()));
  std::vector<CRect> shown;
  for (const CRect& wanted : rects) {
    CRect logical, r;
    if (!logical.IntersectRect(wanted, limit) || !r.IntersectRect(src.PixelRect(logical), area)) continue;
    shown.push_back(r);
  }
  if (shown.empty()) return true;
  ++w.frameCount;
  b.Present(w, src, shown);
  ReportFirstFrame();
  return true;
}

bool PresentInto(HWND hwnd, const Surface& src, const std::vector<CRect>& rects, bool wholeLayered) {
  WindowRec* w = Find(hwnd);
  Backend* b = CurrentBackendImpl();
  if (!w || w->dying || !b || !src.IsValid()) return false;
  const CRect device = DeviceRect(*w);
  int cw = device.Width(), ch = device.Height();
  if (w->rect.Width() <= 0 || w->rect.Height() <= 0 || cw <= 0 || ch <= 0) return false;
  if (!wholeLayered && b->KeepsWindowPixels() && !w->Layered() && w->roundRadius <= 0 && src.Scale() == Scale())
    return PresentStraight(*w, *b, src, rects, CRect(0, 0, cw, ch));
  if (w->frame.PixelWidth() != cw || w->frame.PixelHeight() != ch) {
    Surface fresh(cw, ch);
    if (!fresh.IsValid()) return false;
    if (w->frame.IsValid()) fresh.CopyFrom(w->frame, CRect(0, 0, cw, ch), 0, 0);
    w->frame = std::move(fresh);
  }
  const CRect whole(0, 0, w->rect.Width(), w->rect.Height());
  const CRect limit(0, 0, std::min(w->rect.Width(), src.Width()), std::min(w->rect.Height(), src.Height()));
  std::vector<CRect> shown;
  // Copied and composed one rectangle after the other: where two meet in device pixels (a
  // fractional scale rounds both outwards) the later copy replaces what the earlier composed,
  // so no pixel is composed twice.
  for (const CRect& wanted : wholeLayered ? std::vector<CRect>{whole} : rects) {
    CRect logical;
    if (!logical.IntersectRect(wanted, limit)) continue;
    const CRect r = CopyIntoFrame(w->frame, src, logical);
    if (r.IsRectEmpty()) continue;
    Compose(*w, r);
    shown.push_back(r);
  }
  if (shown.empty()) return true;
  ++w->frameCount;
  b->Present(*w, w->frame, shown);
  ReportFirstFrame();
  return true;
}

}  // namespace
}  // namespace detail

namespace Native {

bool PresentSurface(HWND hwnd, const Surface& surface, const CRect& rect) {
  return detail::PresentInto(hwnd, surface, std::vector<CRect>{rect}, false);
}

bool PresentSurface(HWND hwnd, const Surface& surface, const std::vector<CRect>& rects) {
  return detail::PresentInto(hwnd, surface, rects, false);
}

bool UpdateLayeredWindow(HWND hwnd, const Surface& surface, BYTE constantAlpha) {
  detail::WindowRec* w = detail::Find(hwnd);
  if (!w || w->dying) return false;
  w->exStyle |= WS_EX_LAYERED;
  // A layered update replaces the attributes of SetLayeredWindowAttributes.
  w->constAlpha = constantAlpha;
  w->layeredFlags = LWA_ALPHA;
  return detail::PresentInto(hwnd, surface, {}, true);
}

}  // namespace Native
}  // namespace DUI

#include "platform/gui/Canvas.h"

namespace DUI::Native {

bool SetWindowIcon(HWND hwnd, const Image& icon) {
  detail::WindowRec* w = detail::Find(hwnd);
  detail::Backend* b = detail::CurrentBackendImpl();
  if (!w || w->dying || !b || !icon.IsValid()) return false;
  b->IconNative(*w, icon.Pixels());
  return true;
}

}  // namespace DUI::Native
