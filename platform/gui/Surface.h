#pragma once
// Off-screen 32-bit ARGB surfaces: the bitmaps everything is drawn into. Pixels are stored
// premultiplied (cairo ARGB32, native-endian 0xAARRGGBB words, rows top-down); GetPixel and
// SetPixel speak plain (not premultiplied) ARGB.
//
// A surface made for a window of a scaled display (Create with a scale) holds device pixels:
// PixelWidth × PixelHeight = the logical size × the scale, rounded up, with that scale as
// cairo's device scale, so whoever draws into it works in logical pixels and gets sharp
// device-pixel output. Width and Height are the logical size; the pixel-level calls (Bits,
// Stride, GetPixel, SetPixel, Fill, Clear, CopyFrom, PNG) address device pixels.
#include <cstdint>
#include <string>

#include "platform/gui/Types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace DUI {

class Surface {
 public:
  Surface() = default;
  // A transparent surface; invalid when the size is not positive or memory is short.
  Surface(int width, int height, double scale = 1.0);
  ~Surface();
  Surface(const Surface& other);  // deep copy
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;

  // Replaces the content with a transparent surface of the logical size at the scale (0.5..8;
  // another value is taken as 1). False when it cannot.
  bool Create(int width, int height, double scale = 1.0);
  void Reset();
  bool IsValid() const { return surface_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  CSize Size() const { return {width_, height_}; }
  double Scale() const { return scale_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  int Stride() const;  // bytes per row

  // Device pixels for a logical length at a scale: rounded up, so they cover it.
  static int PixelsFor(int logical, double scale);
  // The device pixels that cover a logical rectangle, clipped to the surface.
  CRect PixelRect(const CRect& logical) const;

  // Raw premultiplied pixels. Call MarkDirty after writing through them.
  uint32_t* Bits();
  const uint32_t* Bits() const;
  void MarkDirty();

  // 0 outside the surface.
  ARGB GetPixel(int x, int y) const;
  void SetPixel(int x, int y, ARGB color);
  // Sets every pixel of the rectangle (clipped) to the colour, alpha included (no blending).
  void Fill(const CRect& rect, ARGB color);
  void Clear(ARGB color = 0) { Fill(CRect(0, 0, pixelWidth_, pixelHeight_), color); }

  // Copies a part of another surface to (x, y), replacing pixels (no blending), clipped.
  void CopyFrom(const Surface& src, const CRect& srcRect, int x, int y);

  bool WritePng(const std::string& path) const;
  // A surface with the content of a PNG file; invalid when it cannot be read.
  static Surface ReadPng(const std::string& path);

  cairo_surface_t* Native() const { return surface_; }
  // Takes ownership of a cairo image surface of format ARGB32 (others are converted); its
  // device scale is kept.
  static Surface Adopt(cairo_surface_t* surface);

 private:
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  double scale_ = 1.0;
};

}  // namespace DUI
