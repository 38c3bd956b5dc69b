/*
 * Implements MRender's static drawing helpers as guards around single Canvas calls. Each public
 * method first rejects a null context, a null or invalid image, an empty rectangle or a
 * non-positive size, then wraps the target in a Canvas for that one call. The loaders return an
 * owned image or null, and Owned turns an invalid result into null. Text calls map a FontSpec to
 * the platform Font through ToFont. The two straight transitions share one row-or-column ramp
 * whose alpha range comes from two percentages.
 */
#include "widgets/core/MRender.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gui/Canvas.h"

// Every operation draws through the platform's Canvas, borrowing the control's cairo context:
// fills, images, shapes and text have one implementation for the whole library.

namespace DUI {

namespace {

// An empty face falls back to Open Sans and a size below 1 becomes 1, so every text call gets a
// usable font; the style passes through unchanged.
Font ToFont(const FontSpec& spec) {
  Font font;
  font.face = spec.face.empty() ? "Open Sans" : spec.face;
  font.pixelSize = std::max(spec.size, 1);
  font.style = spec.style;
  return font;
}

// Alpha of row i of n running from `from` to `to`.
int RampAlpha(double from, double to, int i, int n) {
  // A single row takes the start alpha; with n rows each step is (to - from) / (n - 1), so row n -
  // 1 lands exactly on to. From 204 to 102 over 5 rows gives 204, 178, 153, 127, 102 (truncated).
  if (n <= 1) return static_cast<int>(from);
  return static_cast<int>(from + (to - from) * i / (n - 1));
}

// The lower percentage sets the opaque end (255 less 2.55 per percent) and the higher one the
// faint end; the order of a and b only picks the direction. For a = 20, b = 60: first 204, last
// 102, and since a < b the ramp runs from 204 to 102; a = 60, b = 20 runs from 102 to 204.
void TransitionBounds(int a, int b, double& from, double& to) {
  const double first = 255 - 2.55 * std::min(a, b);
  const double last = 2.55 * (100 - std::max(a, b));
  if (a < b) {
    from = first;
    to = last;
  } else {
    from = last;
    to = first;
  }
}

std::unique_ptr<Image> Owned(Image image) {
  if (!image.IsValid()) return nullptr;
  return std::make_unique<Image>(std::move(image));
}

}  // namespace

std::unique_ptr<Image> MRender::LoadImageFromFile(const std::string& path) { return Owned(Image::FromFile(path)); }

// The on-demand image is judged by its width alone, since its pixels are not decoded yet; a width
// of 0 or less gives null.
std::unique_ptr<Image> MRender::LoadImageOnDemand(const std::string& path) {
  Image image = Image::FromFileOnDemand(path);
  if (image.Width() <= 0) return nullptr;
  return std::make_unique<Image>(std::move(image));
}

// A failed load stays null, both sizes 0 return the image at its own size, and any other size at
// or below 0 gives null. Otherwise the whole image is scaled onto a new width x height surface,
// which becomes the result; the loaded image is freed on return.
std::unique_ptr<Image> MRender::LoadImageFromFileEx(const std::string& path, int width, int height) {
  std::unique_ptr<Image> image = LoadImageFromFile(path);
  if (!image || (width == 0 && height == 0)) return image;
  if (width <= 0 || height <= 0) return nullptr;
  Surface thumb(width, height);
  Canvas canvas(thumb);
  canvas.DrawImage(*image, CRect(0, 0, width, height));
  return Owned(Image(std::move(thumb)));
}

std::unique_ptr<Image> MRender::LoadImageFromIDResource(unsigned id, const std::string& type) {
  return Owned(Image::FromResource(static_cast<int>(id), type.c_str()));
}

cairo_surface_t* MRender::CreateARGB32Bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// Replace writes the source pixels, alpha included, instead of compositing them, and both blocks
// are w x h, so nothing is scaled.
void MRender::BitBlt(HDC& dst, int x, int y, int w, int h, cairo_surface_t* src, int sx, int sy) {
  if (!dst || !src || w <= 0 || h <= 0) return;
  Canvas(dst).DrawNative(src, CRect(x, y, x + w, y + h), CRect(sx, sy, sx + w, sy + h), 1.0, Canvas::Blend::Replace);
}

void MRender::FillSolidRect(HDC& dc, CRect rect, COLORREF color) { DrawColor(dc, rect, Color::FromCOLORREF(color)); }

void MRender::DrawColor(HDC& dc, CRect rect, Color color) {
  if (!dc || color.GetA() == 0 || rect.IsRectEmpty()) return;
  Canvas canvas(dc);
  // An opaque fill replaces the pixels, alpha included, as the native fill of a 32-bit bitmap does.
  if (color.GetA() == 255)
    canvas.ClearRect(rect, color.GetValue());
  else
    canvas.FillRect(rect, color.GetValue());
}

void MRender::CheckAlphaColor(Color& color) {
  if (color.GetR() == 0 && color.GetG() == 0 && color.GetB() == 0) color = Color(color.GetA(), 0, 0, 1);
}

void MRender::DrawImage(HDC& dc, Image* image, CRect dest, int sx, int sy, int sw, int sh, double alpha) {
  if (!dc || !image || !image->IsValid() || dest.IsRectEmpty() || sw <= 0 || sh <= 0) return;
  Canvas(dc).DrawNative(image->Pixels().Native(), dest, CRect(sx, sy, sx + sw, sy + sh), alpha);
}

void MRender::DrawImageFrame(HDC& dc, Image* image, CRect dest, int sx, int sy, int sw, int sh, int corner) {
  DrawImageFrameMID(dc, image, dest, sx, sy, sw, sh, corner, corner, corner, corner);
}

void MRender::DrawImageFrameMID(HDC& dc, Image* image, CRect dest, int sx, int sy, int sw, int sh, int left,
                                int top, int right, int bottom) {
  if (!dc || !image || !image->IsValid() || dest.IsRectEmpty() || sw <= 0 || sh <= 0) return;
  Canvas(dc).DrawNineGrid(image->Pixels().Native(), dest, CRect(sx, sy, sx + sw, sy + sh), left, top, right, bottom);
}

// Other flag values leave that coordinate as CPoint starts it. Example: an area 100 wide and an
// item 40 wide give x 30 for DT_CENTER and 60 for DT_RIGHT; an item wider than the area gets a
// negative offset.
CPoint MRender::GetOriginPoint(int areaW, int areaH, int itemW, int itemH, unsigned h, unsigned v) {
  CPoint pt;
  if (h == DT_CENTER)
    pt.x = (areaW - itemW) / 2;
  else if (h == DT_RIGHT)
    pt.x = areaW - itemW;
  if (v == DT_VCENTER)
    pt.y = (areaH - itemH) / 2;
  else if (v == DT_BOTTOM)
    pt.y = areaH - itemH;
  return pt;
}

CPoint MRender::GetOriginPoint(CRect area, int itemW, int itemH, unsigned h, unsigned v) {
  CPoint pt = GetOriginPoint(area.Width(), area.Height(), itemW, itemH, h, v);
  return CPoint(pt.x + area.left, pt.y + area.top + 2);
}

int MRender::DrawTextW(HDC& dc, CRect rect, const char* text, Color color, const FontSpec& font, unsigned format) {
  if (!text || !dc) return 0;
  return Canvas(dc).DrawText(text, rect, ToFont(font), color.GetValue(), format);
}

CSize MRender::GetTextBounds(const FontSpec& font, const std::string& text) { return Text::Bounds(text, ToFont(font)); }

Font MRender::PlatformFont(const FontSpec& font) { return ToFont(font); }

void MRender::DrawGradient(HDC& dc, CRect rect, Color from, Color to, bool vertical) {
  if (!dc || rect.IsRectEmpty()) return;
  Canvas(dc).FillGradient(rect, from.GetValue(), to.GetValue(), vertical);
}

void MRender::DrawRoundRectange(HDC& dc, double x, double y, double w, double h, double radius, Color fill) {
  DrawRoundRectange(dc, x, y, w, h, radius, fill, Color(0), 0, true);
}

void MRender::DrawRoundRectange(HDC& dc, double x, double y, double w, double h, double radius, Color border,
                                double borderWidth) {
  DrawRoundRectange(dc, x, y, w, h, radius, Color(0), border, borderWidth, false);
}

void MRender::DrawRoundRectange(HDC& dc, double x, double y, double w, double h, double radius, Color fill,
                                Color border, double borderWidth, bool filled) {
  if (!dc || w <= 0 || h <= 0) return;
  // When filled is false the fill sent is 0, whatever fill was given.
  Canvas(dc).PaintRoundPath(x, y, w, h, radius, filled ? fill.GetValue() : 0, border.GetValue(), borderWidth);
}

void MRender::DrawRectangle(HDC& dc, CRect rect, Color color, double width) {
  if (!dc || rect.IsRectEmpty() || width <= 0) return;
  Canvas(dc).DrawRect(rect, color.GetValue(), width);
}

namespace {

// One constant alpha per row (or column) of the source, copied unblended where it is opaque.
int DrawRamp(HDC& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int a, int b, bool vertical) {
  if (!dst || !src) return 0;
  double from, to;
  TransitionBounds(a, b, from, to);
  // Only the overlap of the two sizes is copied: a 100 x 20 target fed from an 80 x 30 source
  // copies 80 x 20.
  const int w = std::min(dstRect.Width(), srcRect.Width());
  const int h = std::min(dstRect.Height(), srcRect.Height());
  const int steps = vertical ? h : w;
  // With zero steps the loop never runs and the start alpha is returned.
  int alpha = static_cast<int>(from);
  Canvas canvas(dst);
  for (int i = 0; i < steps; ++i) {
    alpha = std::clamp(RampAlpha(from, to, i, steps), 0, 255);
    const CRect d = vertical ? CRect(dstRect.left, dstRect.top + i, dstRect.left + w, dstRect.top + i + 1)
                             : CRect(dstRect.left + i, dstRect.top, dstRect.left + i + 1, dstRect.top + h);
    const CRect s = vertical ? CRect(srcRect.left, srcRect.top + i, srcRect.left + w, srcRect.top + i + 1)
                             : CRect(srcRect.left + i, srcRect.top, srcRect.left + i + 1, srcRect.top + h);
    // An opaque row replaces the target pixels, alpha included; fainter rows are composited over
    // the target with alpha / 255 as their opacity.
    canvas.DrawNative(src, d, s, alpha / 255.0, alpha >= 255 ? Canvas::Blend::Replace : Canvas::Blend::Over);
  }
  return alpha;
}

}  // namespace

int MRender::DrawVerticalTransition(HDC& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int a, int b) {
  return DrawRamp(dst, src, dstRect, srcRect, a, b, true);
}

int MRender::DrawHorizontalTransition(HDC& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int a, int b) {
  return DrawRamp(dst, src, dstRect, srcRect, a, b, false);
}

void MRender::DrawRightBottomTransition(HDC& dst, cairo_surface_t* src, CRect rect, int size) {
  if (!dst || !src || size <= 0) return;
  Canvas canvas(dst);
  for (int dy = 0; dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) {
      const int x = rect.right - size + dx, y = rect.bottom - size + dy;
      // The distance is measured from the bottom-right pixel: that pixel has distance 0 and full
      // opacity, and pixels size or more away get opacity 0. With size 4, the pixel three rows
      // above the corner has distance 3 and opacity 0.25.
      const double dist = std::hypot(rect.right - 1 - x, rect.bottom - 1 - y);
      const double alpha = (255 - 255 * std::min(dist, static_cast<double>(size)) / size) / 255.0;
      // The source is addressed relative to rect's top-left, so src holds rect's contents starting
      // at its own origin.
      const CRect s(x - rect.left, y - rect.top, x - rect.left + 1, y - rect.top + 1);
      canvas.DrawNative(src, CRect(x, y, x + 1, y + 1), s, alpha);
    }
}

bool MRender::SaveBitmapToFile(cairo_surface_t* surface, const std::string& path) {
  return surface && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace DUI
