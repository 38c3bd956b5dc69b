#include "platform/gui/Blit.h"

#include <pixman.h>

#include <atomic>
#include <cmath>
#include <cstdint>

namespace DUI::Blit {
namespace {

std::atomic<bool> g_forceCairo{false};
std::atomic<size_t> g_direct{0};

bool Whole(double v) { return v == std::floor(v) && std::abs(v) < 1e7; }

// A plain ARGB32 (or, for masks, A8) image surface at device scale 1 with no device offset.
bool Plain(cairo_surface_t* s, cairo_format_t format) {
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(s) != format || !cairo_image_surface_get_data(s))
    return false;
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(s, &sx, &sy);
  cairo_surface_get_device_offset(s, &ox, &oy);
  return sx == 1 && sy == 1 && ox == 0 && oy == 0;
}

// The pixman view of an image surface's pixels, kept with the surface: its memory never moves.
const cairo_user_data_key_t kPixmanKey{};

pixman_image_t* PixmanOf(cairo_surface_t* s) {
  if (auto* kept = static_cast<pixman_image_t*>(cairo_surface_get_user_data(s, &kPixmanKey))) return kept;
  const bool a8 = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8;
  pixman_image_t* image = pixman_image_create_bits(
      a8 ? PIXMAN_a8 : PIXMAN_a8r8g8b8, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), cairo_image_surface_get_stride(s));
  if (!image) return nullptr;
  if (cairo_surface_set_user_data(s, &kPixmanKey, image, [](void* p) { pixman_image_unref(static_cast<pixman_image_t*>(p)); }) !=
      CAIRO_STATUS_SUCCESS) {
    pixman_image_unref(image);
    return nullptr;
  }
  return image;
}

// Where cr draws, as whole device pixels: the target, the move of its transform, and the clip
// as rectangles of the target's pixels (at most a few; more and cairo does it).
struct Place {
  cairo_surface_t* target = nullptr;
  int dx = 0, dy = 0;
  int count = 0;
  CRect clip[8];
};

bool Locate(cairo_t* cr, Place& place) {
  if (g_forceCairo.load(std::memory_order_relaxed) || !cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  place.target = cairo_get_group_target(cr);
  if (!Plain(place.target, CAIRO_FORMAT_ARGB32)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !Whole(m.x0) || !Whole(m.y0)) return false;
  place.dx = static_cast<int>(m.x0);
  place.dy = static_cast<int>(m.y0);
  // Without a clip, or with one that is no set of whole-pixel rectangles, cairo says it cannot
  // list it: then cairo draws.
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  bool ok = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles <= 8;
  for (int i = 0; ok && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    const double x = r.x + place.dx, y = r.y + place.dy;
    ok = Whole(x) && Whole(y) && Whole(r.width) && Whole(r.height);
    if (ok) {
      place.clip[i] = CRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + r.width),
                            static_cast<int>(y + r.height));
    }
  }
  place.count = ok ? list->num_rectangles : 0;
  cairo_rectangle_list_destroy(list);
  return ok;
}

// Runs composite(piece) for each part of `dest` (device pixels) within the clip and the target.
template <class F>
void ForEachPiece(const Place& place, const CRect& dest, F&& composite) {
  const CRect bounds(0, 0, cairo_image_surface_get_width(place.target), cairo_image_surface_get_height(place.target));
  CRect within;
  if (!within.IntersectRect(dest, bounds)) return;
  bool touched = false;
  CRect dirty;
  for (int i = 0; i < place.count; ++i) {
    CRect piece;
    if (!piece.IntersectRect(within, place.clip[i])) continue;
    if (!touched) cairo_surface_flush(place.target);
    composite(piece);
    if (touched) dirty.UnionRect(dirty, piece);
    else dirty = piece;
    touched = true;
  }
  if (touched) cairo_surface_mark_dirty_rectangle(place.target, dirty.left, dirty.top, dirty.Width(), dirty.Height());
}

// cairo keeps a colour as premultiplied 16-bit channels, rounded, and hands those to pixman:
// the same conversion gives the same 8-bit source.
uint16_t ColorShort(double v) { return static_cast<uint16_t>(v * 65535.0 + 0.5); }

}  // namespace

bool Applies(cairo_t* cr) {
  Place place;
  return Locate(cr, place);
}

bool Image(cairo_t* cr, cairo_surface_t* image, const CRect& src, CPoint at, bool replace) {
  if (src.IsRectEmpty() || !Plain(image, CAIRO_FORMAT_ARGB32)) return false;
  if (src.left < 0 || src.top < 0 || src.right > cairo_image_surface_get_width(image) ||
      src.bottom > cairo_image_surface_get_height(image))
    return false;
  if (!replace && cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  Place place;
  if (!Locate(cr, place)) return false;
  pixman_image_t* from = PixmanOf(image);
  pixman_image_t* to = PixmanOf(place.target);
  if (!from || !to) return false;
  cairo_surface_flush(image);
  g_direct.fetch_add(1, std::memory_order_relaxed);
  const int x = at.x + place.dx, y = at.y + place.dy;
  ForEachPiece(place, CRect(x, y, x + src.Width(), y + src.Height()), [&](const CRect& p) {
    pixman_image_composite32(replace ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, from, nullptr, to, src.left + p.left - x,
                             src.top + p.top - y, 0, 0, p.left, p.top, p.Width(), p.Height());
  });
  return true;
}

bool Mask(cairo_t* cr, ARGB color, cairo_surface_t* mask, CPoint at) {
  if (!Plain(mask, CAIRO_FORMAT_A8) || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  Place place;
  if (!Locate(cr, place)) return false;
  pixman_image_t* coverage = PixmanOf(mask);
  pixman_image_t* to = PixmanOf(place.target);
  if (!coverage || !to) return false;
  const double a = ((color >> 24) & 0xFF) / 255.0;
  const pixman_color_t c{ColorShort(((color >> 16) & 0xFF) / 255.0 * a), ColorShort(((color >> 8) & 0xFF) / 255.0 * a),
                         ColorShort((color & 0xFF) / 255.0 * a), ColorShort(a)};
  pixman_image_t* solid = pixman_image_create_solid_fill(&c);
  if (!solid) return false;
  cairo_surface_flush(mask);
  g_direct.fetch_add(1, std::memory_order_relaxed);
  const int x = at.x + place.dx, y = at.y + place.dy;
  ForEachPiece(place,
               CRect(x, y, x + cairo_image_surface_get_width(mask), y + cairo_image_surface_get_height(mask)),
               [&](const CRect& p) {
                 pixman_image_composite32(PIXMAN_OP_OVER, solid, coverage, to, 0, 0, p.left - x, p.top - y, p.left,
                                          p.top, p.Width(), p.Height());
               });
  pixman_image_unref(solid);
  return true;
}

void ForceCairo(bool on) { g_forceCairo = on; }
size_t DirectCount() { return g_direct.load(); }

}  // namespace DUI::Blit
