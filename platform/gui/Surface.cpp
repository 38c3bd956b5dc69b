/*
 * Wraps a cairo ARGB32 image surface holding premultiplied device pixels, with a logical size and
 * device scale kept beside the pixel size. Create and Adopt set the cairo surface and all size
 * fields together, and Reset clears them; the constructors, copy and move go through these. Pixel
 * calls convert between plain and premultiplied ARGB at the edges and reach memory through Bits.
 * Bits flushes cairo's pending drawing first. Every writer ends with MarkDirty so cairo re-reads
 * memory changed directly.
 */
#include "platform/gui/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DUI {
namespace {

// Scales each colour channel by alpha/255 with rounding, e.g. 0x80FF0000 gives red
// (255×128+127)/255 = 128, so 0x80800000; every colour with alpha 0 becomes 0.
uint32_t Premultiply(ARGB c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
  return (a << 24) | (mul((c >> 16) & 0xFF) << 16) | (mul((c >> 8) & 0xFF) << 8) | mul(c & 0xFF);
}

// Inverse of Premultiply, rounding to nearest and clamped at 255: 0x80800000 gives red
// (128×255+64)/128 = 255, so 0x80FF0000 again; alpha 0 gives 0.
ARGB Unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto div = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

// Scales outside this range are taken as 1 by Create and PixelsFor and reset to 1 by Adopt.
bool UsableScale(double scale) { return scale >= 0.5 && scale <= 8.0; }

}  // namespace

Surface::Surface(int width, int height, double scale) { Create(width, height, scale); }

int Surface::PixelsFor(int logical, double scale) {
  if (scale == 1.0 || !UsableScale(scale)) return logical;
  // The small allowance keeps 1300 × 1.25 at 1625, not 1626 after rounding noise.
  return static_cast<int>(std::ceil(logical * scale - 1e-6));
}

// Left and top round down and right and bottom round up, so partly covered device pixels count: at
// scale 1.5, logical (1,1,3,3) becomes (1,1,5,5); an empty rectangle when nothing lies on the
// surface.
CRect Surface::PixelRect(const CRect& logical) const {
  CRect device = logical;
  if (scale_ != 1.0) {
    device = CRect(static_cast<int>(std::floor(logical.left * scale_ + 1e-6)),
                   static_cast<int>(std::floor(logical.top * scale_ + 1e-6)),
                   static_cast<int>(std::ceil(logical.right * scale_ - 1e-6)),
                   static_cast<int>(std::ceil(logical.bottom * scale_ - 1e-6)));
  }
  CRect clipped;
  if (!clipped.IntersectRect(device, CRect(0, 0, pixelWidth_, pixelHeight_))) return CRect();
  return clipped;
}

Surface::~Surface() { Reset(); }

Surface::Surface(const Surface& other) { *this = other; }

// Create resets this surface first, so if it fails the target is left invalid rather than half
// copied; equal logical size and scale give equal pixel sizes, so the whole source fits.
Surface& Surface::operator=(const Surface& other) {
  if (this == &other) return *this;
  if (!other.IsValid()) {
    Reset();
    return *this;
  }
  if (!Create(other.width_, other.height_, other.scale_)) return *this;
  CopyFrom(other, CRect(0, 0, other.pixelWidth_, other.pixelHeight_), 0, 0);
  return *this;
}

Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

// The source is left as an empty default surface, so its destructor destroys nothing.
Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  Reset();
  surface_ = other.surface_;
  width_ = other.width_;
  height_ = other.height_;
  pixelWidth_ = other.pixelWidth_;
  pixelHeight_ = other.pixelHeight_;
  scale_ = other.scale_;
  other.surface_ = nullptr;
  other.width_ = other.height_ = other.pixelWidth_ = other.pixelHeight_ = 0;
  other.scale_ = 1.0;
  return *this;
}

// Reset comes first, so every failing path leaves an invalid surface.
bool Surface::Create(int width, int height, double scale) {
  Reset();
  if (!UsableScale(scale)) scale = 1.0;
  if (width <= 0 || height <= 0) return false;
  const int pw = PixelsFor(width, scale), ph = PixelsFor(height, scale);
  // Sizes above cairo's image limit of 32767 device pixels per side are refused before allocation.
  if (pw > 32767 || ph > 32767) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  // With the device scale set, cairo drawing in logical coordinates lands on device pixels.
  if (scale != 1.0) cairo_surface_set_device_scale(s, scale, scale);
  surface_ = s;
  width_ = width;
  height_ = height;
  pixelWidth_ = pw;
  pixelHeight_ = ph;
  scale_ = scale;
  return true;  // cairo image surfaces start cleared
}

void Surface::Reset() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = height_ = pixelWidth_ = pixelHeight_ = 0;
  scale_ = 1.0;
}

int Surface::Stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

// The flush puts pending cairo drawing into memory before it is read or written directly.
uint32_t* Surface::Bits() {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

const uint32_t* Surface::Bits() const {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

void Surface::MarkDirty() {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

// Coordinates are device pixels; rows are found through Stride because a row may be longer than 4
// × PixelWidth bytes.
ARGB Surface::GetPixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return 0;
  const uint8_t* row = reinterpret_cast<const uint8_t*>(Bits()) + static_cast<size_t>(y) * Stride();
  return Unpremultiply(reinterpret_cast<const uint32_t*>(row)[x]);
}

void Surface::SetPixel(int x, int y, ARGB color) {
  if (!surface_ || x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return;
  uint8_t* row = reinterpret_cast<uint8_t*>(Bits()) + static_cast<size_t>(y) * Stride();
  reinterpret_cast<uint32_t*>(row)[x] = Premultiply(color);
  MarkDirty();
}

void Surface::Fill(const CRect& rect, ARGB color) {
  CRect r;
  if (!surface_ || !r.IntersectRect(rect, CRect(0, 0, pixelWidth_, pixelHeight_))) return;
  uint32_t p = Premultiply(color);
  uint8_t* bits = reinterpret_cast<uint8_t*>(Bits());
  int stride = Stride();
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * stride);
    std::fill(row + r.left, row + r.right, p);
  }
  MarkDirty();
}

// Clips the source rectangle to the source, moves the destination by the same amount, then clips
// to this surface and moves the source start back. Example: srcRect (-2,0,10,5) to (0,0) gives s
// (0,0,10,5) and d (2,0,12,5).
void Surface::CopyFrom(const Surface& src, const CRect& srcRect, int x, int y) {
  if (!surface_ || !src.surface_) return;
  CRect s;
  if (!s.IntersectRect(srcRect, CRect(0, 0, src.pixelWidth_, src.pixelHeight_))) return;
  // Destination clipping, moving the source along.
  int dx = x + (s.left - srcRect.left);
  int dy = y + (s.top - srcRect.top);
  CRect d(dx, dy, dx + s.Width(), dy + s.Height());
  CRect dc;
  if (!dc.IntersectRect(d, CRect(0, 0, pixelWidth_, pixelHeight_))) return;
  int sx = s.left + (dc.left - d.left);
  int sy = s.top + (dc.top - d.top);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(src.Bits());
  uint8_t* db = reinterpret_cast<uint8_t*>(Bits());
  int ss = src.Stride();
  int ds = Stride();
  for (int row = 0; row < dc.Height(); ++row) {
    // memmove rather than memcpy, because the source and destination may be the same surface.
    std::memmove(db + static_cast<size_t>(dc.top + row) * ds + dc.left * 4,
                 sb + static_cast<size_t>(sy + row) * ss + sx * 4, static_cast<size_t>(dc.Width()) * 4);
  }
  MarkDirty();
}

bool Surface::WritePng(const std::string& path) const {
  if (!surface_) return false;
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// On failure cairo returns an error surface rather than null, and Adopt destroys it.
Surface Surface::ReadPng(const std::string& path) {
  return Adopt(cairo_image_surface_create_from_png(path.c_str()));
}

// Owns the cairo surface on every path: kept when ARGB32, otherwise destroyed after conversion or
// on failure.
Surface Surface::Adopt(cairo_surface_t* s) {
  Surface out;
  if (!s) return out;
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_surface_destroy(s);
    return out;
  }
  int w = cairo_image_surface_get_width(s);
  int h = cairo_image_surface_get_height(s);
  double sx = 1.0, sy = 1.0;
  cairo_surface_get_device_scale(s, &sx, &sy);
  // A device scale outside the usable range, or unequal on the two axes, is dropped to 1.
  if (!UsableScale(sx) || sx != sy) {
    sx = 1.0;
    cairo_surface_set_device_scale(s, 1.0, 1.0);
  }
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
    out.surface_ = s;
    out.pixelWidth_ = w;
    out.pixelHeight_ = h;
    out.scale_ = sx;
    // The logical size comes from the pixel size: 300 pixels at scale 2 give 150.
    out.width_ = sx == 1.0 ? w : static_cast<int>(std::lround(w / sx));
    out.height_ = sx == 1.0 ? h : static_cast<int>(std::lround(h / sx));
    return out;
  }
  // Other formats (RGB24, A8, ...) are painted into an ARGB32 copy, pixel for pixel.
  cairo_surface_set_device_scale(s, 1.0, 1.0);
  // The source's scale is cleared just before and this copy is made at scale 1, so the paint
  // copies pixel for pixel.
  if (out.Create(w, h)) {
    cairo_t* cr = cairo_create(out.surface_);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The original scale is then put on the copy with its logical size.
    if (sx != 1.0) {
      cairo_surface_set_device_scale(out.surface_, sx, sx);
      out.scale_ = sx;
      out.width_ = static_cast<int>(std::lround(w / sx));
      out.height_ = static_cast<int>(std::lround(h / sx));
    }
  }
  cairo_surface_destroy(s);
  return out;
}

}  // namespace DUI
