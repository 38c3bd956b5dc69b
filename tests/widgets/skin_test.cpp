// The built theme1 images of the controls: present, cut into their frames, each frame its
// own, the accent where a look is active and never where it is disabled.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/core/PaintManager.h"

namespace {

using DUI::PaintManager;

// Loads a skin image from the path PaintManager::SkinPath gives and owns the surface until
// destruction; a missing or unreadable file leaves a surface in an error status, which ok()
// reports rather than a null pointer.
struct Png {
  explicit Png(const std::string& name) : s(cairo_image_surface_create_from_png(PaintManager::SkinPath(name).c_str())) {}
  ~Png() { cairo_surface_destroy(s); }
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
  int w() const { return cairo_image_surface_get_width(s); }
  int h() const { return cairo_image_surface_get_height(s); }
  // Plain ARGB.
  uint32_t at(int x, int y) const {
    // Cairo keeps ARGB32 pixels premultiplied, so each colour channel is divided back by alpha
    // with rounding: at alpha 128 a stored 64 becomes (64*255+64)/128 = 128. A fully transparent
    // pixel returns 0, which also avoids dividing by zero.
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    const uint32_t p = row[x];
    const unsigned a = p >> 24;
    if (a == 0) return 0;
    auto un = [a](unsigned c) { return (c * 255 + a / 2) / a; };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
  }
  cairo_surface_t* s;
};

// Matches only nearly opaque pixels (alpha at least 250), then checks red, green and blue each
// within tol; the alpha byte of c is never compared. With kAccent and tol 8, 0xFF50FFE0 matches
// (differences 7, 0 and -6).
bool Near(uint32_t p, uint32_t c, int tol) {
  if ((p >> 24) < 250) return false;
  for (int sh = 0; sh < 24; sh += 8) {
    const int d = static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((c >> sh) & 0xFF);
    if (d > tol || d < -tol) return false;
  }
  return true;
}

// Scans every row across the columns of one frame: frame 2 with fw 30 covers x 60 to 89. Returns
// on the first matching pixel.
bool FrameHas(const Png& p, int frame, int fw, uint32_t color, int tol) {
  for (int y = 0; y < p.h(); ++y)
    for (int x = frame * fw; x < (frame + 1) * fw; ++x)
      if (Near(p.at(x, y), color, tol)) return true;
  return false;
}

// Compares two frames exactly after unpremultiplying, so transparent pixels count as equal
// whatever colour they store.
bool SameFrames(const Png& p, int a, int b, int fw) {
  for (int y = 0; y < p.h(); ++y)
    for (int x = 0; x < fw; ++x)
      if (p.at(a * fw + x, y) != p.at(b * fw + x, y)) return false;
  return true;
}

// The accent colour looked for in active frames.
constexpr uint32_t kAccent = 0xFF49FFE6;
constexpr uint32_t kGrey = 0xFF808080;

TEST(Skin, ControlImagesHaveTheirFramesAndLooks) {
  // accent: frames that must show the accent; plain: frames that must not.
  const struct {
    const char* name;
    int frames;
    int corner;  // nine-grid corner, 0 for none
    std::vector<int> accent, plain;
    // Left at 0 by cases that give only five values, which skips the size check.
    int w = 0, h = 0;  // frame size when fixed
  } cases[] = {
      {"img_button.png", 4, 8, {1, 2}, {3}},
      {"img_button2.png", 4, 10, {1, 2}, {3}},
      {"img_recorditem_up.png", 4, 8, {1, 2}, {3}},
      {"img_recorditem_down.png", 4, 8, {1, 2}, {3}},
      {"sysbtn_close.png", 4, 0, {1, 2}, {3}, 30, 30},
      {"sysbtn_min.png", 4, 0, {1, 2}, {3}, 30, 30},
      {"sysbtn_setting.png", 4, 0, {1, 2}, {3}, 30, 30},
      {"sysbtn_maximize.png", 4, 0, {1, 2}, {3}, 30, 30},
      {"sysbtn_restore.png", 4, 0, {1, 2}, {3}, 30, 30},
      {"img_btn_pre.png", 4, 0, {1, 2}, {3}},
      {"img_btn_next.png", 4, 0, {1, 2}, {3}},
      {"btn_reset.png", 4, 0, {1, 2}, {3}},
      {"btn_close.png", 4, 0, {1, 2}, {3}},
      {"img_return.png", 4, 0, {1, 2}, {3}},
      {"icon/icon_arrow_up.png", 4, 0, {1, 2}, {3}},
      {"icon/icon_rec.png", 4, 0, {1, 2}, {3}},
      {"icon/icon_stop_rec.png", 1, 0, {}, {}},
      {"btn_checkbox.png", 8, 0, {1, 2, 4, 5, 6}, {3, 7}},
      {"btn_radiobox.png", 8, 0, {1, 2, 4, 5, 6}, {3, 7}},
      {"img_help.png", 1, 0, {}, {}},
      {"img_tabitem_bkg.png", 3, 0, {1, 2}, {0}, 190, 60},
      {"icon/tab_home.png", 3, 0, {1, 2}, {0}},
      {"icon/tab_key.png", 3, 0, {1, 2}, {0}},
      {"icon/tab_dpi.png", 3, 0, {1, 2}, {0}},
      {"icon/tab_macro.png", 3, 0, {1, 2}, {0}},
      {"icon/tab_light.png", 3, 0, {1, 2}, {0}},
      {"icon/tab_set.png", 3, 0, {1, 2}, {0}},
      {"main_bkg.png", 1, 0, {}, {}},
      {"img_area_caption.png", 1, 0, {}, {}},
      {"img_tab_bkg.png", 1, 0, {}, {}},
      {"img_area3.png", 1, 0, {}, {}},
      {"img_area_bkg.png", 1, 0, {}, {}},
      {"img_area_content.png", 1, 16, {}, {}},
      {"img_area2.png", 1, 0, {}, {}},
      {"img_eventcaption.png", 1, 0, {}, {}},
      {"logo.png", 1, 0, {}, {}},
      {"icon/icon_windows.png", 1, 0, {}, {}},
      {"img_progress.png", 2, 2, {1}, {0}},
      {"img_dpi_bar.png", 1, 0, {0}, {}, 16, 13},
      {"bk_prompt.png", 1, 30, {0}, {}},
      {"img_upgrade_bkg.png", 1, 16, {0}, {}},
      {"img_list_bkg.png", 2, 6, {1}, {0}},
      {"btn_more.png", 4, 0, {1, 2}, {0, 3}},
      {"icon/icon_list.png", 8, 0, {1, 3, 5, 7}, {0, 2, 4, 6}},
      {"img_key_bkg.png", 2, 6, {1}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Png p(c.name);
    ASSERT_TRUE(p.ok());
    // Frames sit side by side, so the width must split evenly into them.
    ASSERT_EQ(p.w() % c.frames, 0) << "width " << p.w();
    const int fw = p.w() / c.frames;
    if (c.w) {
      EXPECT_EQ(fw, c.w);
      EXPECT_EQ(p.h(), c.h);
    }
    if (c.corner) {
      // A nine-grid needs room for both corners plus at least one middle pixel: corner 8 needs at
      // least 17 pixels each way.
      EXPECT_GE(fw, 2 * c.corner + 1);
      EXPECT_GE(p.h(), 2 * c.corner + 1);
    }
    // Every pair of frames must differ somewhere, so no two looks are the same picture.
    for (int a = 0; a < c.frames; ++a)
      for (int b = a + 1; b < c.frames; ++b) EXPECT_FALSE(SameFrames(p, a, b, fw)) << a << " = " << b;
    // Active frames need an accent pixel within 8 per channel, while plain frames must have none
    // even within 60, so a faint or shifted accent still counts against them.
    for (int f : c.accent) EXPECT_TRUE(FrameHas(p, f, fw, kAccent, 8)) << "frame " << f;
    for (int f : c.plain) EXPECT_FALSE(FrameHas(p, f, fw, kAccent, 60)) << "frame " << f;
  }
  // For the eight-frame check and radio images, frame 7 must show the grey mark and frame 3 must
  // not.
  for (const char* name : {"btn_checkbox.png", "btn_radiobox.png"}) {
    Png p(name);
    EXPECT_TRUE(FrameHas(p, 7, p.w() / 8, kGrey, 4)) << name << ": the checked-disabled mark is grey";
    EXPECT_FALSE(FrameHas(p, 3, p.w() / 8, kGrey, 4)) << name << ": no mark when unchecked";
  }
}

}  // namespace
