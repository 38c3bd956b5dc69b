// Pre-rendered shapes: a nine-grid frame, a filled-and-outlined rounded rectangle and a text
// drawn from the raster cache give the pixels of drawing them directly, on a first draw and
// on a reuse, at any whole-pixel place; a transform that is no whole-pixel move draws
// directly; the bound holds; an image freed and another made cannot be confused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gui/Canvas.h"
#include "platform/gui/detail/RasterCache.h"

namespace {

using namespace DUI;

// Largest difference of any channel between two surfaces of the same size.
int MaxDiff(const Surface& a, const Surface& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      for (int sh = 0; sh < 32; sh += 8)
        worst = std::max(worst, std::abs(static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((q >> sh) & 0xFF)));
    }
  return worst;
}

// GetPixel gives plain (not premultiplied) colours: on translucent pixels one step of 8-bit
// rounding in the premultiplied values, which pixman's scaling paths do not all share, shows
// as up to two.
constexpr int kRounding = 2;

// A 4-frame strip of 24 × 20 frames, every pixel different, half of them translucent.
Surface Strip(uint32_t tint) {
  Surface s(96, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 96; ++x) {
      const uint32_t a = (x + y) % 2 ? 0xFF : 0x80;
      const uint32_t r = (x * 5) & 0xFF, g = (y * 11) & 0xFF, b = tint & 0xFF;
      // Premultiplied, as cairo keeps them.
      s.SetPixel(x, y, (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255));
    }
  s.MarkDirty();
  return s;
}

class RasterCache : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::SetRasterCacheLimits(8u << 20, 2048);
    detail::ClearRasterCache();
  }
  void TearDown() override { detail::SetRasterCacheLimits(8u << 20, 2048); }
  // Draws with the cache kept to nothing: every shape is drawn directly.
  template <class F>
  static Surface Direct(F&& draw) {
    detail::SetRasterCacheLimits(0, 0);
    Surface s = OnBackground(draw);
    detail::SetRasterCacheLimits(8u << 20, 2048);
    return s;
  }
  template <class F>
  static Surface OnBackground(F&& draw) {
    Surface s(160, 90);
    s.Fill(CRect(0, 0, 160, 90), 0xFF203040);
    s.Fill(CRect(40, 0, 80, 90), 0x80402010);
    {
      Canvas c(s);
      draw(c);
    }
    return s;
  }
};

TEST_F(RasterCache, NineGridsMatchDirectDrawing) {
  Surface strip = Strip(0x33);
  const struct {
    const char* name;
    CRect dest;
    int frame;
    int dx, dy;
  } cases[] = {
      {"stretched both ways", CRect(5, 5, 125, 45), 0, 0, 0},
      {"another frame, moved", CRect(5, 5, 125, 45), 2, 13, 7},
      {"narrower than the corners", CRect(10, 10, 16, 80), 1, 0, 0},
      {"own size", CRect(30, 30, 54, 50), 3, 0, 0},
  };
  for (const auto& c : cases) {
    auto draw = [&](Canvas& cv) {
      cv.Translate(c.dx, c.dy);
      cv.DrawNineGrid(strip.Native(), c.dest, CRect(c.frame * 24, 0, c.frame * 24 + 24, 20), 6, 5, 6, 5);
    };
    const Surface direct = Direct(draw);
    const size_t hits = detail::GetRasterCacheStats().hits;
    EXPECT_LE(MaxDiff(OnBackground(draw), direct), kRounding) << c.name << ", first draw";
    EXPECT_LE(MaxDiff(OnBackground(draw), direct), kRounding) << c.name << ", drawn again";
    EXPECT_EQ(detail::GetRasterCacheStats().hits, hits + 1) << c.name;
  }
}

TEST_F(RasterCache, RoundRectanglesMatchDirectDrawing) {
  const struct {
    const char* name;
    double x, y, w, h, r, line;
    ARGB fill, stroke;
  } cases[] = {
      {"hairline on half pixels", 10.5, 10.5, 59, 47, 4, 1, 0xFF1B2328, 0xFF2F6E66},
      {"translucent fill, thick line", 20, 12, 80, 50, 12, 3, 0x8049FFE6, 0xC0FFFFFF},
      {"fill only", 3.25, 4.75, 30, 20, 6, 0, 0xFF49FFE6, 0},
      {"radius beyond the size", 50, 20, 16, 12, 40, 1, 0xFF808080, 0xFF000000},
  };
  for (const auto& c : cases) {
    auto draw = [&](Canvas& cv) { cv.PaintRoundPath(c.x, c.y, c.w, c.h, c.r, c.fill, c.stroke, c.line); };
    const Surface direct = Direct(draw);
    // Filling then stroking onto the window and compositing the finished shape differ only
    // by the rounding of 8-bit arithmetic.
    EXPECT_LE(MaxDiff(OnBackground(draw), direct), kRounding) << c.name;
    EXPECT_LE(MaxDiff(OnBackground(draw), direct), kRounding) << c.name << ", drawn again";
  }
}

TEST_F(RasterCache, TextsMatchDirectDrawingInAnyColour) {
  Fonts::AddFile("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
  for (ARGB colour : {0xFFFFFFFFu, 0xFF49FFE6u, 0x80FF8000u}) {
    auto draw = [&](Canvas& cv) {
      cv.DrawText("Apply 800 DPI", CRect(6, 20, 150, 60), Font{"Open Sans", 14, FontStyleRegular}, colour,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    };
    const Surface direct = Direct(draw);
    EXPECT_LE(MaxDiff(OnBackground(draw), direct), kRounding) << std::hex << colour;
  }
}

TEST_F(RasterCache, ScaledCanvasesDrawDirectly) {
  Surface strip = Strip(0x33);
  const size_t misses = detail::GetRasterCacheStats().misses;
  OnBackground([&](Canvas& cv) {
    cairo_scale(cv.Native(), 1.5, 1.5);
    cv.DrawNineGrid(strip.Native(), CRect(5, 5, 90, 45), CRect(0, 0, 24, 20), 6, 5, 6, 5);
    cv.PaintRoundPath(10.5, 10.5, 40, 20, 4, 0xFF1B2328, 0xFF2F6E66, 1);
  });
  EXPECT_EQ(detail::GetRasterCacheStats().misses, misses) << "nothing was rendered for the cache";
}

TEST_F(RasterCache, TheBoundHoldsAndAFreedImageIsNeverTakenForANewOne) {
  detail::SetRasterCacheLimits(64u << 10, 3);
  for (int w = 20; w < 60; w += 5)
    OnBackground([&](Canvas& cv) { cv.PaintRoundPath(2, 2, w, 30, 5, 0xFF102030, 0xFF49FFE6, 1); });
  const detail::RasterCacheStats s = detail::GetRasterCacheStats();
  EXPECT_LE(s.entries, 3u);
  EXPECT_LE(s.bytes, 64u << 10);

  detail::SetRasterCacheLimits(8u << 20, 2048);
  const CRect dest(5, 5, 125, 45), src(0, 0, 24, 20);
  Surface first;
  {
    Surface red = Strip(0x00);
    first = OnBackground([&](Canvas& cv) { cv.DrawNineGrid(red.Native(), dest, src, 6, 5, 6, 5); });
  }
  Surface blue = Strip(0xFF);
  auto draw = [&](Canvas& cv) { cv.DrawNineGrid(blue.Native(), dest, src, 6, 5, 6, 5); };
  const Surface direct = Direct(draw);
  EXPECT_LE(MaxDiff(OnBackground(draw), direct), kRounding) << "the new image's own pixels";
  EXPECT_GT(MaxDiff(first, direct), 100);
}

}  // namespace
