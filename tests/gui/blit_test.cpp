// Whole-pixel compositing straight with pixman gives byte for byte what cairo gives for the
// same image, copy or coloured coverage, through whatever whole-pixel clip and move the
// context has; where it cannot (a scale, a part-pixel clip or move, another operator) it
// leaves the drawing to cairo.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gui/Blit.h"
#include "platform/gui/Surface.h"

namespace {

using namespace DUI;

// Premultiplied pixels that differ everywhere, translucent and opaque mixed.
Surface Pattern(int w, int h, uint32_t seed) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Alpha is opaque wherever the first mix falls on a multiple of 3, otherwise it comes from a
      // second mix; at x=0, y=0, seed 5, 5 % 3 is 2, so alpha is 5 & 0xFF = 5.
      const uint32_t a = ((x * 7 + y * 13 + seed) % 3 == 0) ? 0xFF : ((x * 37 + y * 11 + seed) & 0xFF);
      const uint32_t r = (x * 29 + seed) & 0xFF, g = (y * 53 + seed) & 0xFF, b = (x * y + seed) & 0xFF;
      // Each colour is scaled by a/255 so no channel exceeds alpha, as premultiplied data
      // requires; Stride() is divided by 4 to index 32-bit pixels.
      s.Bits()[y * s.Stride() / 4 + x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
  // The pixels were written past cairo, so the surface is told its bits changed before anyone
  // draws from it.
  s.MarkDirty();
  return s;
}

// An A8 mask whose coverage ramps across both axes, so nearly every pixel has a different partial
// value.
cairo_surface_t* Coverage(int w, int h) {
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  unsigned char* d = cairo_image_surface_get_data(m);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d[y * cairo_image_surface_get_stride(m) + x] = static_cast<unsigned char>((x * 41 + y * 23) & 0xFF);
  // Cairo must be told of the direct writes to the mask data before it is used as a source.
  cairo_surface_mark_dirty(m);
  return m;
}

// One drawing state to run both paths under; direct is the answer the direct path is expected to
// give for it.
struct Context {
  const char* name;
  std::function<void(cairo_t*)> setup;  // transform and clip
  bool direct;                          // whether the direct path applies
};

const std::vector<Context>& Contexts() {
  static const std::vector<Context> contexts = {
      {"one clip rectangle", [](cairo_t* cr) { cairo_rectangle(cr, 10, 5, 60, 40), cairo_clip(cr); }, true},
      {"moved, clipped twice",
       [](cairo_t* cr) {
         // The move comes before both clips, so both rectangles are in moved space, and the second
         // clip intersects the first.
         cairo_translate(cr, 7, -3);
         cairo_rectangle(cr, 0, 0, 50, 60), cairo_clip(cr);
         cairo_rectangle(cr, 20, 10, 100, 20), cairo_clip(cr);
       },
       true},
      {"two rectangles apart",
       [](cairo_t* cr) {
         // Two boxes in one path, then a single clip: the clip is two separate rectangles.
         cairo_rectangle(cr, 0, 0, 30, 30);
         cairo_rectangle(cr, 50, 40, 40, 30);
         cairo_clip(cr);
       },
       true},
      {"reaching past the target", [](cairo_t* cr) { cairo_translate(cr, 90, 50), cairo_rectangle(cr, -5, -5, 80, 80), cairo_clip(cr); }, true},
      {"clip shut", [](cairo_t* cr) { cairo_rectangle(cr, 10, 10, 0, 0), cairo_clip(cr); }, true},
      {"no clip", [](cairo_t*) {}, true},
      {"part-pixel clip", [](cairo_t* cr) { cairo_rectangle(cr, 10.5, 5, 60, 40), cairo_clip(cr); }, false},
      {"part-pixel move", [](cairo_t* cr) { cairo_rectangle(cr, 10, 5, 60, 40), cairo_clip(cr), cairo_translate(cr, 0.25, 0); }, false},
      {"scaled", [](cairo_t* cr) { cairo_rectangle(cr, 10, 5, 60, 40), cairo_clip(cr), cairo_scale(cr, 2, 2); }, false},
      {"other operator",
       [](cairo_t* cr) { cairo_rectangle(cr, 10, 5, 60, 40), cairo_clip(cr), cairo_set_operator(cr, CAIRO_OPERATOR_ADD); },
       false},
  };
  return contexts;
}

// Draws onto a copy of the background twice, by cairo and by the call under test, and wants
// the same bytes; the call under test must not report the direct path where it does not apply.
void Compare(const char* what, const Context& ctx, const std::function<void(cairo_t*)>& byCairo,
             const std::function<bool(cairo_t*)>& byBlit, bool replace = false) {
  SCOPED_TRACE(std::string(what) + ", " + ctx.name);
  const Surface background = Pattern(120, 80, 5);
  // Both targets start from identical pixels, so any difference comes from the drawing alone.
  Surface expected(background), got(background);
  {
    cairo_t* cr = cairo_create(expected.Native());
    ctx.setup(cr);
    // Replacing is reproduced in cairo with the SOURCE operator, which overwrites inside the clip
    // instead of blending.
    if (replace) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    byCairo(cr);
    cairo_destroy(cr);
  }
  {
    cairo_t* cr = cairo_create(got.Native());
    ctx.setup(cr);
    // The counter is read before and after, so a taken direct path must count exactly one direct
    // draw and a declined one none.
    const size_t before = Blit::DirectCount();
    const bool taken = byBlit(cr);
    // When the direct path declines, the test draws with cairo itself, so the result must still
    // match byte for byte.
    if (!taken) {
      if (replace) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      byCairo(cr);
    }
    EXPECT_EQ(taken, ctx.direct);
    EXPECT_EQ(Blit::DirectCount() - before, ctx.direct ? 1u : 0u);
    cairo_destroy(cr);
  }
  // Flushing makes cairo finish pending work before the bits are read.
  cairo_surface_flush(expected.Native());
  cairo_surface_flush(got.Native());
  int differing = 0;
  for (int y = 0; y < 80; ++y)
    differing += std::memcmp(expected.Bits() + y * expected.Stride() / 4, got.Bits() + y * got.Stride() / 4, 120 * 4) != 0;
  EXPECT_EQ(differing, 0) << "rows differ";
}

TEST(Blit, ImagesMatchCairoOverAndReplacing) {
  const Surface image = Pattern(70, 50, 11);
  const struct {
    CRect src;
    CPoint at;
  } parts[] = {{CRect(0, 0, 70, 50), CPoint(3, 4)}, {CRect(12, 9, 47, 40), CPoint(30, 20)}, {CRect(0, 0, 70, 50), CPoint(-20, -10)}};
  for (bool replace : {false, true})
    for (const auto& p : parts)
      for (const Context& ctx : Contexts()) {
        auto byCairo = [&](cairo_t* cr) {
          cairo_save(cr);
          cairo_rectangle(cr, p.at.x, p.at.y, p.src.Width(), p.src.Height());
          cairo_clip(cr);
          // The source origin is shifted by the part's corner, so that corner lands at `at`; for
          // the second part, 30 − 12 puts the origin at x=18, and image column 12 lands on 30.
          cairo_set_source_surface(cr, image.Native(), p.at.x - p.src.left, p.at.y - p.src.top);
          cairo_paint(cr);
          cairo_restore(cr);
        };
        auto byBlit = [&](cairo_t* cr) { return Blit::Image(cr, image.Native(), p.src, p.at, replace); };
        // Replacing ignores the context's operator: the caller asks for it.
        Context c = ctx;
        // Replacing overrides the context's operator, so even the other-operator context must take
        // the direct path.
        if (replace && std::strcmp(ctx.name, "other operator") == 0) c.direct = true;
        Compare(replace ? "replace" : "over", c, byCairo, byBlit, replace);
      }
}

TEST(Blit, ColouredCoverageMatchesCairoInAnyColour) {
  cairo_surface_t* mask = Coverage(45, 17);
  // Opaque, translucent, and near-transparent colours with alpha 1, 127, 128 and 254 test rounding
  // at the edges.
  for (ARGB colour : {0xFFFFFFFFu, 0xFF000000u, 0xFF49FFE6u, 0x80FF8000u, 0x01020304u, 0xFE808080u, 0x7F3C3C3Cu})
    for (const Context& ctx : Contexts()) {
      // At (−6, 70) the 45 × 17 mask hangs past the left edge and past the bottom of the 80-high
      // target.
      for (CPoint at : {CPoint(12, 8), CPoint(-6, 70)}) {
        auto byCairo = [&](cairo_t* cr) {
          cairo_save(cr);
          cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                                ((colour >> 24) & 0xFF) / 255.0);
          cairo_mask_surface(cr, mask, at.x, at.y);
          cairo_restore(cr);
        };
        auto byBlit = [&](cairo_t* cr) { return Blit::Mask(cr, colour, mask, at); };
        Compare(("colour " + std::to_string(colour)).c_str(), ctx, byCairo, byBlit);
      }
    }
  cairo_surface_destroy(mask);
}

TEST(Blit, ForcedCairoTakesNoDirectPath) {
  const Surface image = Pattern(20, 20, 3);
  Surface target(40, 40);
  cairo_t* cr = cairo_create(target.Native());
  // A clip covering the whole target, so only ForceCairo decides whether the direct path is taken.
  cairo_rectangle(cr, 0, 0, 40, 40);
  cairo_clip(cr);
  Blit::ForceCairo(true);
  EXPECT_FALSE(Blit::Image(cr, image.Native(), CRect(0, 0, 20, 20), CPoint(0, 0)));
  Blit::ForceCairo(false);
  EXPECT_TRUE(Blit::Image(cr, image.Native(), CRect(0, 0, 20, 20), CPoint(0, 0)));
  // A source part one column wider than the 20-wide image is refused.
  EXPECT_FALSE(Blit::Image(cr, image.Native(), CRect(0, 0, 21, 20), CPoint(0, 0))) << "a part beyond the image";
  cairo_destroy(cr);
}

}  // namespace
