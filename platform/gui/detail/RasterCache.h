#pragma once
// Pre-rendered shapes the canvas draws again and again at the same size: nine-grid frames of
// skin images, filled-and-outlined rounded rectangles, and the coverage of laid-out texts
// (the colour is applied when painting them). Rasterising them (nine scaled,
// filtered image parts; a path filled and stroked with anti-aliasing) costs many times more
// than copying the finished pixels, and every dirty control draws its plate this way. Bounded
// (LRU by bytes and entries); an entry holds a reference to its source image, so a key never
// names another image that happens to reuse the address. Skin images are never drawn into
// after loading, which is what makes their pixels a sound part of the key.
#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace DUI::detail {

struct RasterKey {
  int kind = 0;                        // what the parameters describe
  cairo_surface_t* source = nullptr;   // the image drawn from, or null
  std::array<int64_t, 12> params{};    // sizes, margins, colours, sub-pixel offsets
  std::string text;                    // a text and its face, for text masks
  bool operator==(const RasterKey&) const = default;
};

struct RasterCacheStats {
  size_t entries = 0;
  size_t bytes = 0;
  size_t hits = 0;
  size_t misses = 0;
  size_t limitBytes = 0;
};

// The pixels for the key, rendered by draw(context) into a transparent surface of width ×
// height (ARGB, or A8 for a mask) on a miss. A new reference the caller destroys; null when the surface cannot
// be made or is too big to keep (the caller then draws directly).
cairo_surface_t* CachedRaster(const RasterKey& key, int width, int height, const std::function<void(cairo_t*)>& draw,
                              cairo_format_t format = CAIRO_FORMAT_ARGB32);

RasterCacheStats GetRasterCacheStats();
void SetRasterCacheLimits(size_t bytes, size_t entries);
void ClearRasterCache();

// Whether drawing on cr may use pre-rendered pixels: its transform only moves by whole pixels
// (no scale, no rotation, no device scale), it composites with OVER and anti-aliases as usual.
bool PixelAligned(cairo_t* cr);

}  // namespace DUI::detail
