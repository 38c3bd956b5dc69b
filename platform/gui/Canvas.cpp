/*
 * Draws onto a cairo context that is either created here on a Surface, holding its own reference
 * to it, or borrowed from a caller, with the caller's state saved on entry and restored at the
 * end. Shape calls build a path, set the ARGB colour as the source and fill or stroke with the
 * context's current operator. When the context is pixel-aligned, PaintRoundPath and DrawNineGrid
 * render once into a raster cached by their parameters and then put those pixels down through
 * PaintPixels. Image drawing goes through DrawNative, which hands unscaled parts at full opacity
 * to Blit::Image and falls back to cairo for the rest. A canvas whose context could not be made
 * has a null cr_, and every call on it does nothing.
 */
#include "platform/gui/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gui/Blit.h"
#include "platform/gui/detail/RasterCache.h"

namespace DUI {
namespace {

// Unpacks 0xAARRGGBB into cairo's 0..1 components, unpremultiplied: 0x80FF0000 gives red 1.0,
// green 0, blue 0 and alpha 128/255, about 0.502.
void SetColor(cairo_t* cr, ARGB c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
}

// The radius is clamped to 0 through half the shorter side, so a 10×4 shape with r = 5 gets r = 2
// and round ends. A radius of 0 or less falls back to a plain rectangle.
void RoundPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // A new sub-path, so the first arc does not join an earlier current point with a line. The four
  // arcs then go top right, bottom right, bottom left and top left, with increasing angles.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

// An invalid target leaves cr_ null, so IsValid is false and every call returns at once.
Canvas::Canvas(Surface& target) {
  if (!target.IsValid()) return;
  // Our own reference: the Surface object may be moved away or reset while we draw.
  surface_ = cairo_surface_reference(target.Native());
  cr_ = cairo_create(surface_);
  // A failed cairo_create still returns a context in an error state, and it must be destroyed.
  // surface_ stays referenced and is released by the destructor.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
}

// The reference taken here balances the cairo_destroy in the destructor. The cairo_save pairs with
// the cairo_restore there, so clip, transform and operator changes do not reach the owner.
Canvas::Canvas(cairo_t* borrowed) {
  if (!borrowed || cairo_status(borrowed) != CAIRO_STATUS_SUCCESS) return;
  cr_ = cairo_reference(borrowed);
  borrowed_ = true;
  cairo_save(cr_);
}

Canvas::~Canvas() {
  // Restore comes before destroy, while this canvas still holds its reference. The flush makes
  // cairo's writes visible in the image memory before others read it.
  if (cr_ && borrowed_) cairo_restore(cr_);
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
}

void Canvas::Save() {
  if (cr_) cairo_save(cr_);
}
void Canvas::Restore() {
  if (cr_) cairo_restore(cr_);
}

void Canvas::ClipRect(const CRect& rect) {
  if (!cr_) return;
  // A negative width or height becomes 0, so an inverted rectangle clips everything away.
  // cairo_clip intersects with the clip already set.
  cairo_rectangle(cr_, rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
  cairo_clip(cr_);
}

void Canvas::Translate(int dx, int dy) {
  // Whole-pixel offsets only, which keep an aligned context aligned, as Blit's direct path
  // requires.
  if (cr_) cairo_translate(cr_, dx, dy);
}

void Canvas::SetAntialias(bool on) {
  if (cr_) cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Canvas::FillRect(const CRect& rect, ARGB color) {
  // A colour with alpha 0 adds nothing under OVER, so it is skipped before any path is built.
  if (!cr_ || rect.IsRectEmpty() || (color >> 24) == 0) return;
  SetColor(cr_, color);
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr_);
}

void Canvas::ClearRect(const CRect& rect, ARGB color) {
  if (!cr_ || rect.IsRectEmpty()) return;
  cairo_save(cr_);
  // SOURCE writes the colour with its alpha as it is, so the default of 0 makes the pixels
  // transparent. The save and restore keep the operator from leaking.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  SetColor(cr_, color);
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::DrawRect(const CRect& rect, ARGB color, double width) {
  if (!cr_ || rect.IsRectEmpty() || width <= 0) return;
  SetColor(cr_, color);
  double h = width / 2;
  cairo_set_line_width(cr_, width);
  // The path is inset by half the width, so the whole line lies inside. For (0, 0, 10, 10) at
  // width 1, the path is 9×9 at 0.5, and the line covers columns 0 and 9 exactly.
  cairo_rectangle(cr_, rect.left + h, rect.top + h, rect.Width() - width, rect.Height() - width);
  cairo_stroke(cr_);
}

void Canvas::FillRoundRect(double x, double y, double w, double h, double r, ARGB color) {
  if (!cr_ || w <= 0 || h <= 0) return;
  SetColor(cr_, color);
  RoundPath(cr_, x, y, w, h, r);
  cairo_fill(cr_);
}

void Canvas::DrawRoundRect(double x, double y, double w, double h, double r, ARGB color, double width) {
  if (!cr_ || w <= 0 || h <= 0 || width <= 0) return;
  SetColor(cr_, color);
  cairo_set_line_width(cr_, width);
  double i = width / 2;
  // The same inset, and the radius shrinks by half the width, so the outer edge of the line
  // follows a corner of radius r.
  RoundPath(cr_, x + i, y + i, w - width, h - width, std::max(0.0, r - i));
  cairo_stroke(cr_);
}

namespace {

// Keeps the cache keys of the two raster kinds apart when their params happen to match.
enum RasterKind : int { kRoundPath = 1, kNineGrid = 2 };

int64_t Bits(double v) {
  int64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Paints pre-rendered pixels with their top-left at (x, y) of the user space.
void PaintPixels(cairo_t* cr, cairo_surface_t* pixels, int x, int y) {
  const int w = cairo_image_surface_get_width(pixels), h = cairo_image_surface_get_height(pixels);
  // The fallback clips to the raster's own rectangle before painting it at (x, y).
  if (Blit::Image(cr, pixels, CRect(0, 0, w, h), CPoint(x, y))) return;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_set_source_surface(cr, pixels, x, y);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

void Canvas::PaintRoundPath(double x, double y, double w, double h, double r, ARGB fill, ARGB stroke,
                            double strokeWidth) {
  if (!cr_ || w <= 0 || h <= 0) return;
  if (detail::PixelAligned(cr_)) {
    // The shape at the same sub-pixel offset, with room for the half of the line outside it.
    const int pad = static_cast<int>(std::ceil(std::max(0.0, strokeWidth) / 2)) + 1;
    // The raster starts at whole pixels around the shape. For x = 10.5, w = 20 and strokeWidth 1:
    // pad = 1 + 1 = 2, x0 = 8, pw = 31 + 2 − 8 = 25, and the shape is drawn at 2.5 inside it.
    const int x0 = static_cast<int>(std::floor(x)) - pad, y0 = static_cast<int>(std::floor(y)) - pad;
    const int pw = static_cast<int>(std::ceil(x + w)) + pad - x0, ph = static_cast<int>(std::ceil(y + h)) + pad - y0;
    detail::RasterKey key;
    key.kind = kRoundPath;
    // The key holds only the sub-pixel fraction of the position, so the same shape at another
    // whole-pixel place reuses one raster.
    key.params = {Bits(x - std::floor(x)), Bits(y - std::floor(y)), Bits(w), Bits(h), Bits(r), fill, stroke,
                  Bits(strokeWidth), 0, 0, 0, 0};
    // The lambda renders the shape through a Canvas on the raster's context, with the offset moved
    // into the raster. A returned surface is released here after painting. A null result falls
    // through to drawing directly.
    cairo_surface_t* pixels = detail::CachedRaster(key, pw, ph, [&](cairo_t* c) {
      Canvas into(c);
      into.PaintRoundPathDirect(x - x0, y - y0, w, h, r, fill, stroke, strokeWidth);
    });
    if (pixels) {
      PaintPixels(cr_, pixels, x0, y0);
      cairo_surface_destroy(pixels);
      return;
    }
  }
  PaintRoundPathDirect(x, y, w, h, r, fill, stroke, strokeWidth);
}

// Fill comes before stroke, so the line lies over the fill's edge. The _preserve calls keep the
// path for the stroke. cairo_save does not save the path, so cairo_new_path clears it before
// anything else is drawn.
void Canvas::PaintRoundPathDirect(double x, double y, double w, double h, double r, ARGB fill, ARGB stroke,
                                  double strokeWidth) {
  cairo_save(cr_);
  RoundPath(cr_, x, y, w, h, r);
  if ((fill >> 24) != 0) {
    SetColor(cr_, fill);
    cairo_fill_preserve(cr_);
  }
  if (strokeWidth > 0 && (stroke >> 24) != 0) {
    SetColor(cr_, stroke);
    cairo_set_line_width(cr_, strokeWidth);
    cairo_stroke_preserve(cr_);
  }
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void Canvas::FillEllipse(double x, double y, double w, double h, ARGB color) {
  if (!cr_ || w <= 0 || h <= 0) return;
  SetColor(cr_, color);
  cairo_save(cr_);
  // A unit circle is drawn under a scale. The restore comes before the fill or stroke, and the
  // path keeps its ellipse shape.
  cairo_translate(cr_, x + w / 2, y + h / 2);
  cairo_scale(cr_, w / 2, h / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  cairo_fill(cr_);
}

void Canvas::DrawEllipse(double x, double y, double w, double h, ARGB color, double width) {
  if (!cr_ || w <= 0 || h <= 0) return;
  SetColor(cr_, color);
  cairo_save(cr_);
  cairo_translate(cr_, x + w / 2, y + h / 2);
  cairo_scale(cr_, w / 2, h / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  // The line width applies after the scale has been restored, so the line is even all round rather
  // than stretched with the ellipse.
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::DrawLine(double x1, double y1, double x2, double y2, ARGB color, double width) {
  if (!cr_) return;
  SetColor(cr_, color);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

void Canvas::FillGradient(const CRect& rect, ARGB from, ARGB to, bool vertical) {
  if (!cr_ || rect.IsRectEmpty()) return;
  cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, rect.top, 0, rect.bottom)
                                : cairo_pattern_create_linear(rect.left, 0, rect.right, 0);
  auto stop = [p](double at, ARGB c) {
    cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
  };
  stop(0, from);
  stop(1, to);
  // The source holds its own reference to the pattern, so it can be released right after the fill.
  cairo_set_source(cr_, p);
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

void Canvas::DrawImage(const Image& image, const CRect& dest, const CRect& src, BYTE alpha) {
  DrawSurface(image.Pixels(), dest, src, alpha);
}

void Canvas::DrawSurface(const Surface& surface, const CRect& dest, const CRect& src, BYTE alpha) {
  if (!surface.IsValid() || alpha == 0) return;
  // Alpha 255 maps to opacity 1.0, the value that lets DrawNative take the direct path.
  DrawNative(surface.Native(), dest, src, alpha / 255.0);
}

void Canvas::DrawNative(cairo_surface_t* surface, const CRect& dest, const CRect& srcIn, double opacity, Blend blend) {
  if (!cr_ || !surface || dest.IsRectEmpty() || opacity <= 0) return;
  // In the surface's own logical pixels: a window-scale surface has more device pixels.
  double scaleX = 1.0, scaleY = 1.0;
  // Sizes are in the surface's logical pixels. For 200×100 device pixels at scale 2, bounds are
  // 100×50.
  cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
  const CRect bounds(0, 0, static_cast<int>(std::lround(cairo_image_surface_get_width(surface) / scaleX)),
                     static_cast<int>(std::lround(cairo_image_surface_get_height(surface) / scaleY)));
  CRect src = srcIn.IsRectNull() ? bounds : srcIn;
  if (src.IsRectEmpty()) return;
  // A part reaching outside the image is cut to the image, scaled the same way.
  CRect inside;
  // The scale comes from the requested src, not the trimmed part, so the part lands where the full
  // mapping puts it. For src (−10, 0, 90, 50) into a dest 200 wide, sx = 2 and the part starts 20
  // pixels into dest.
  if (!inside.IntersectRect(src, bounds)) return;
  double sx = static_cast<double>(dest.Width()) / src.Width();
  double sy = static_cast<double>(dest.Height()) / src.Height();
  // An unscaled part at full opacity is a copy of pixels, or composited as they are.
  if (sx == 1 && sy == 1 && opacity >= 1.0 &&
      Blit::Image(cr_, surface, inside, CPoint(dest.left + inside.left - src.left, dest.top + inside.top - src.top),
                  blend == Blend::Replace))
    return;
  // The part as a surface of its own, padded at its edges, so scaling samples nothing beyond it.
  cairo_surface_t* part =
      cairo_surface_create_for_rectangle(surface, inside.left, inside.top, inside.Width(), inside.Height());
  cairo_save(cr_);
  // The clip covers exactly the area the trimmed part maps to, so the padded edges are not painted
  // beyond it.
  cairo_rectangle(cr_, dest.left + (inside.left - src.left) * sx, dest.top + (inside.top - src.top) * sy,
                  inside.Width() * sx, inside.Height() * sy);
  cairo_clip(cr_);
  cairo_translate(cr_, dest.left + (inside.left - src.left) * sx, dest.top + (inside.top - src.top) * sy);
  cairo_scale(cr_, sx, sy);
  cairo_set_source_surface(cr_, part, 0, 0);
  cairo_pattern_t* pat = cairo_get_source(cr_);
  // PAD repeats the edge pixels, so bilinear sampling at the part's border does not fade to
  // transparent.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  bool unscaled = dest.Width() == src.Width() && dest.Height() == src.Height();
  // A part that is not scaled is sampled nearest, which keeps its pixels exact even at partial
  // opacity.
  cairo_pattern_set_filter(pat, unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  if (blend == Blend::Replace) cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  if (opacity >= 1.0) {
    cairo_paint(cr_);
  } else {
    cairo_paint_with_alpha(cr_, opacity);
  }
  // The restore drops the source, and the sub-surface is released afterwards.
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

void Canvas::DrawNineGrid(cairo_surface_t* image, const CRect& dest, const CRect& src, int left, int top, int right,
                          int bottom) {
  if (!cr_ || !image || dest.IsRectEmpty() || src.IsRectEmpty()) return;
  const int sw = src.Width(), sh = src.Height();
  // Margins never exceed the source or the destination.
  left = std::clamp(left, 0, sw / 2);
  right = std::clamp(right, 0, sw - left);
  top = std::clamp(top, 0, sh / 2);
  bottom = std::clamp(bottom, 0, sh - top);
  auto pieces = [&](Canvas& c, CRect d) {
    // The same limit against the destination. For a dest 6 wide, dl = 3 and dr = 3, so the corners
    // are squeezed and the middle column is empty.
    const int dl = std::min(left, d.Width() / 2), dr = std::min(right, d.Width() - dl);
    const int dt = std::min(top, d.Height() / 2), db = std::min(bottom, d.Height() - dt);
    const int sxs[4] = {src.left, src.left + left, src.right - right, src.right};
    const int sys[4] = {src.top, src.top + top, src.bottom - bottom, src.bottom};
    const int dxs[4] = {d.left, d.left + dl, d.right - dr, d.right};
    const int dys[4] = {d.top, d.top + dt, d.bottom - db, d.bottom};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const CRect part(sxs[col], sys[row], sxs[col + 1], sys[row + 1]);
        // Empty source pieces, from zero margins, are skipped. An empty destination piece is
        // dropped by DrawNative.
        if (!part.IsRectEmpty())
          c.DrawNative(image, CRect(dxs[col], dys[row], dxs[col + 1], dys[row + 1]), part, 1.0);
      }
  };
  if (detail::PixelAligned(cr_)) {
    detail::RasterKey key;
    key.kind = kNineGrid;
    // The image pointer is part of the key, so a cached raster stays right only while that image's
    // pixels are unchanged.
    key.source = image;
    // The destination size is in the key but not its position, so equal grids at other places
    // share one raster.
    key.params = {src.left, src.top, src.right, src.bottom, left, top, right, bottom, dest.Width(), dest.Height(), 0, 0};
    cairo_surface_t* pixels = detail::CachedRaster(key, dest.Width(), dest.Height(), [&](cairo_t* c) {
      Canvas into(c);
      pieces(into, CRect(0, 0, dest.Width(), dest.Height()));
    });
    if (pixels) {
      PaintPixels(cr_, pixels, dest.left, dest.top);
      cairo_surface_destroy(pixels);
      return;
    }
  }
  // Drawn piece by piece when the context is not aligned or no raster came back.
  pieces(*this, dest);
}

}  // namespace DUI
