// The built theme1 images of the combo boxes, fields, steppers and device cards: present, cut
// into their frames, the accent where a look is active and never where it is disabled, and the
// geometry their drawing relies on.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/core/PaintManager.h"

namespace {

using DUI::PaintManager;

// Checks the built skin images, each loaded from PaintManager::SkinPath through cairo: the width
// must split into equal frames, no two frames may match, and the accent colour must appear in the
// listed active frames and not in the listed disabled ones. Two further tests check the combo
// arrow's margins and the battery bar's size against its outline. Png owns one cairo surface and
// destroys it, so it cannot be copied; its readers only make sense once ok() is true.
struct Png {
  explicit Png(const std::string& name)
      : s(cairo_image_surface_create_from_png(PaintManager::SkinPath(name).c_str())) {}
  ~Png() { cairo_surface_destroy(s); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
  int w() const { return cairo_image_surface_get_width(s); }
  int h() const { return cairo_image_surface_get_height(s); }
  // Flushes first so the surface memory is current, then steps rows by the stride and reads one
  // 32-bit ARGB word; x and y are not bounds-checked.
  uint32_t at(int x, int y) const {
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
  }
  cairo_surface_t* s;
};

constexpr uint32_t kAccent = 0xFF49FFE6;

// Scans only the columns of one frame and skips pixels with alpha below 250. A pixel matches when
// red, green and blue each lie within 8 of kAccent; for example 0xFF50FFE0 differs by 7 in red and
// by -6 in blue, so it matches.
bool FrameHasAccent(const Png& p, int frame, int fw) {
  for (int y = 0; y < p.h(); ++y)
    for (int x = frame * fw; x < (frame + 1) * fw; ++x) {
      const uint32_t c = p.at(x, y);
      if ((c >> 24) < 250) continue;
      bool near = true;
      for (int sh = 0; sh < 24; sh += 8) {
        const int d = static_cast<int>((c >> sh) & 0xFF) - static_cast<int>((kAccent >> sh) & 0xFF);
        near = near && d <= 8 && d >= -8;
      }
      if (near) return true;
    }
  return false;
}

// True only if frames a and b agree in every pixel.
bool SameFrames(const Png& p, int a, int b, int fw) {
  for (int y = 0; y < p.h(); ++y)
    for (int x = 0; x < fw; ++x)
      if (p.at(a * fw + x, y) != p.at(b * fw + x, y)) return false;
  return true;
}

TEST(FieldSkin, ImagesHaveTheirFramesAndLooks) {
  const struct {
    const char* name;
    int frames;
    int corner;
    std::vector<int> accent, plain;
    // Zero leaves the frame size unchecked; any other value requires that exact frame width and
    // image height.
    int w = 0, h = 0;
  } cases[] = {
      {"img_combobox.png", 4, 6, {1, 2}, {3}},
      {"img_combobox_bkg.png", 1, 6, {}, {}},
      {"img_edit.png", 4, 6, {1, 2}, {3}},
      {"img_btn_addvalue.png", 4, 0, {1, 2}, {3}, 15, 15},
      {"img_btn_subtract.png", 4, 0, {1, 2}, {3}, 15, 15},
      {"icon/icon_battery_bkg.png", 1, 0, {}, {}},
      {"icon/icon_batteryvalue.png", 1, 0, {}, {}},
      {"icon/icon_charge.png", 1, 0, {}, {}},
      {"device_mode.png", 3, 0, {0}, {2}, 20, 20},
      {"area_device.png", 1, 8, {}, {}},
      {"img_area.png", 1, 8, {}, {}},
      {"device/vela.png", 1, 0, {}, {}},
      {"device/kestrel.png", 1, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Png p(c.name);
    ASSERT_TRUE(p.ok());
    // An uneven split would give a frame width that misaligns every frame after the first.
    ASSERT_EQ(p.w() % c.frames, 0) << "width " << p.w();
    const int fw = p.w() / c.frames;
    if (c.w) {
      EXPECT_EQ(fw, c.w);
      EXPECT_EQ(p.h(), c.h);
    }
    if (c.corner) {
      // Room for both corners plus at least one pixel to stretch; a corner of 6 needs 13 pixels.
      EXPECT_GE(fw, 2 * c.corner + 1);
      EXPECT_GE(p.h(), 2 * c.corner + 1);
    }
    for (int a = 0; a < c.frames; ++a)
      for (int b = a + 1; b < c.frames; ++b) EXPECT_FALSE(SameFrames(p, a, b, fw)) << a << " = " << b;
    for (int f : c.accent) EXPECT_TRUE(FrameHasAccent(p, f, fw)) << "frame " << f;
    for (int f : c.plain) EXPECT_FALSE(FrameHasAccent(p, f, fw)) << "frame " << f;
  }
}

TEST(FieldSkin, ComboArrowFitsBothMarginSets) {
  // The arrow lies inside the rightmost 32 pixels; from 39 to 32 pixels off the right edge each
  // row is one colour, so right margins of 39 and 32 both stretch plain pixels only.
  Png p("img_combobox.png");
  ASSERT_TRUE(p.ok());
  const int fw = p.w() / 4;
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    bool arrow = false;
    // The top and bottom 6 rows are left out of the check.
    for (int y = 6; y < p.h() - 6; ++y) {
      const uint32_t plain = p.at(f * fw + fw - 39, y);
      for (int x = fw - 39; x < fw - 32; ++x) EXPECT_EQ(p.at(f * fw + x, y), plain) << x << "," << y;
      for (int x = fw - 32; x < fw - 6; ++x) arrow = arrow || p.at(f * fw + x, y) != plain;
    }
    EXPECT_TRUE(arrow);
  }
}

TEST(FieldSkin, BatteryValueIsOneEvenBarOfFourSegments) {
  Png v("icon/icon_batteryvalue.png");
  ASSERT_TRUE(v.ok());
  // A width of 30 gives segments 6 pixels wide, since (30 - 6) / 4 = 6.
  EXPECT_EQ((v.w() - 6) % 4, 0);
  EXPECT_GT((v.w() - 6) / 4, 0);
  // Every pixel must equal the top-left one, so the bar is a single colour.
  for (int y = 0; y < v.h(); ++y)
    for (int x = 0; x < v.w(); ++x) ASSERT_EQ(v.at(x, y), v.at(0, 0)) << x << "," << y;
  // The four segments fit inside the outline: 4 + 3 (s + 2) + s columns, 4 + value height rows.
  Png b("icon/icon_battery_bkg.png");
  ASSERT_TRUE(b.ok());
  const int s = (v.w() - 6) / 4;
  // With s = 6 the segments need 4 + 24 + 6 = 34 columns, so the outline must be at least 38
  // pixels wide.
  EXPECT_LE(4 + 3 * (s + 2) + s, b.w() - 4);
  EXPECT_LE(4 + v.h(), b.h() - 2);
}

}  // namespace
