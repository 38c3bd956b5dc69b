// The shaped-layout cache: the same text drawn again reuses its layout and gives the same
// pixels, whatever the colour or the place; other widths and formats are other layouts; the
// bound holds; registering a font or changing the language starts afresh.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Canvas.h"

namespace {

using namespace DUI;

// Tests the cache that keeps shaped text layouts between draws. Each test draws through `Draw` and
// reads the cache's hit, miss, context-update, entry and byte counters, or compares the pixels two
// draws produced. The cache is shared by the whole process, so the fixture resets the limits and
// empties it before each test. It restores the limits afterwards because some tests lower them.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/open-sans/";

// Compares each pixel of `a` with the pixel of `b` shifted by (dx, dy). Positions that fall
// outside `b` are skipped: with dx 30, only columns 0 to 169 of `a` are checked.
bool SamePixels(const Surface& a, const Surface& b, int dx = 0, int dy = 0) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const int bx = x + dx, by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.Width() || by >= b.Height()) continue;
      if (a.GetPixel(x, y) != b.GetPixel(bx, by)) return false;
    }
  return true;
}

// Every format gets DT_VCENTER added. The translation moves the whole layout rectangle, so a
// nonzero dx changes where the text lands but not the rectangle's width.
Surface Draw(const std::string& text, ARGB color, int dx = 0, int width = 120, UINT format = DT_SINGLELINE) {
  Surface s(200, 40);
  Canvas c(s);
  c.Translate(dx, 0);
  c.DrawText(text, CRect(0, 0, width, 40), Font{"Open Sans", 14, FontStyleRegular}, color, format | DT_VCENTER);
  return s;
}

class TextCache : public ::testing::Test {
 protected:
  // The limits are set before the clear, so a bound lowered by an earlier test cannot affect this
  // test's first entries.
  void SetUp() override {
    Fonts::AddFile(std::string(kFontDir) + "OpenSans-Regular.ttf");
    Text::SetLayoutCacheLimits(4u << 20, 4096);
    Text::ClearLayoutCache();
  }
  void TearDown() override { Text::SetLayoutCacheLimits(4u << 20, 4096); }
  static size_t Misses() { return Text::GetLayoutCacheStats().misses; }
  static size_t Hits() { return Text::GetLayoutCacheStats().hits; }
};

TEST_F(TextCache, DrawingAgainKeepsTheLaidOutText) {
  // Pango marks its context changed at every update, and each kept layout is then shaped
  // again: the context follows a cairo context only when its transform or target differs.
  Draw("Apply 800 DPI", 0xFFFFFFFF);
  // The baseline is read after one draw, so the context's first setup is not counted against the
  // moved draws that follow.
  const size_t before = Text::GetLayoutCacheStats().contextUpdates;
  for (int dx : {0, 7, 30}) Draw("Apply 800 DPI", 0xFFFFFFFF, dx);
  EXPECT_EQ(Text::GetLayoutCacheStats().contextUpdates, before) << "same transform, moved or not";
  {
    Surface s(200, 80);
    Canvas c(s);
    cairo_scale(c.Native(), 2, 2);
    c.DrawText("Apply 800 DPI", CRect(0, 0, 120, 40), Font{"Open Sans", 14, FontStyleRegular}, 0xFFFFFFFF,
               DT_SINGLELINE);
  }
  EXPECT_EQ(Text::GetLayoutCacheStats().contextUpdates, before + 1) << "a scaled canvas is another transform";
  Draw("Apply 800 DPI", 0xFFFFFFFF);
  EXPECT_EQ(Text::GetLayoutCacheStats().contextUpdates, before + 2) << "and back";
}

TEST_F(TextCache, SameKeyReusesTheLayoutAndThePixels) {
  const Surface first = Draw("Apply 800 DPI", 0xFFFFFFFF);
  const size_t misses = Misses(), hits = Hits();
  const struct {
    const char* name;
    std::string text;
    ARGB color;
    int dx, width;
    UINT format;
    bool reused;
  } cases[] = {
      {"again", "Apply 800 DPI", 0xFFFFFFFF, 0, 120, DT_SINGLELINE, true},
      {"other colour", "Apply 800 DPI", 0xFF49FFE6, 0, 120, DT_SINGLELINE, true},
      {"other place", "Apply 800 DPI", 0xFFFFFFFF, 30, 120, DT_SINGLELINE, true},
      {"vertical alignment only", "Apply 800 DPI", 0xFFFFFFFF, 0, 120, DT_SINGLELINE | DT_BOTTOM, true},
      {"other width", "Apply 800 DPI", 0xFFFFFFFF, 0, 121, DT_SINGLELINE, false},
      {"centred", "Apply 800 DPI", 0xFFFFFFFF, 0, 120, DT_SINGLELINE | DT_CENTER, false},
      {"other text", "Apply 801 DPI", 0xFFFFFFFF, 0, 120, DT_SINGLELINE, false},
  };
  // Each case advances exactly one counter. The cases with the same text, width and horizontal
  // format count as hits; the width of 121, the centred format and the changed digit each count as
  // a miss.
  size_t expectMisses = misses, expectHits = hits;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface s = Draw(c.text, c.color, c.dx, c.width, c.format);
    (c.reused ? expectHits : expectMisses) += 1;
    EXPECT_EQ(Misses(), expectMisses);
    EXPECT_EQ(Hits(), expectHits);
    if (std::string(c.name) == "again") {
      EXPECT_TRUE(SamePixels(first, s));
    }
    if (std::string(c.name) == "other place") {
      EXPECT_TRUE(SamePixels(first, s, 30, 0)) << "a cached layout draws the same glyphs elsewhere";
    }
  }
  // After clearing, the text is shaped anew, so this shows that a fresh layout and a cached one
  // give identical pixels.
  Text::ClearLayoutCache();
  EXPECT_TRUE(SamePixels(first, Draw("Apply 800 DPI", 0xFFFFFFFF))) << "a fresh layout draws the same";
}

TEST_F(TextCache, MeasuringAndDrawingAgree) {
  const Font f{"Open Sans", 14, FontStyleRegular};
  const CSize before = Text::Measure("Polling rate 1000 Hz", f);
  Draw("Polling rate 1000 Hz", 0xFFFFFFFF, 0, -1);
  EXPECT_EQ(Text::Measure("Polling rate 1000 Hz", f), before);
  CRect r(0, 0, 0, 0);
  Surface s(10, 10);
  Canvas c(s);
  // DT_CALCRECT makes the call report the text's extent in `r` instead of drawing. Its width must
  // match what Measure gave.
  c.DrawText("Polling rate 1000 Hz", &r, f, 0xFFFFFFFF, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.Width(), before.cx);
}

TEST_F(TextCache, StaysWithinItsBound) {
  // With the `substr(1)` below, i = 5 gives "1005", then "005". That yields the 300 names "Item
  // 000" to "Item 299", each costed against this one.
  const size_t perText = Text::LayoutCost("Item 000");
  Text::SetLayoutCacheLimits(perText * 50, 4096);
  for (int i = 0; i < 300; ++i) Draw("Item " + std::to_string(1000 + i).substr(1), 0xFFFFFFFF);
  Text::LayoutCacheStats s = Text::GetLayoutCacheStats();
  EXPECT_LE(s.bytes, perText * 50);
  EXPECT_EQ(s.entries, 50u);
  // The most recent ones stay, the oldest went.
  const size_t misses = Misses();
  Draw("Item 299", 0xFFFFFFFF);
  EXPECT_EQ(Misses(), misses);
  Draw("Item 000", 0xFFFFFFFF);
  EXPECT_EQ(Misses(), misses + 1);
  // Only the count limit drops, from 4096 to 10. The test expects the surplus entries to be
  // evicted during this call, before any draw.
  Text::SetLayoutCacheLimits(perText * 50, 10);
  EXPECT_EQ(Text::GetLayoutCacheStats().entries, 10u) << "lowering the bound evicts at once";
  // A text too big for the whole bound is drawn, and not kept.
  const std::string huge(perText * 50 / 64 + 1, 'x');
  ASSERT_GT(Text::LayoutCost(huge), perText * 50);
  Draw(huge, 0xFFFFFFFF);
  EXPECT_LE(Text::GetLayoutCacheStats().bytes, perText * 50);
}

TEST_F(TextCache, RegisteringAFontOrChangingTheLanguageStartsAfresh) {
  Draw("Lighting", 0xFFFFFFFF);
  ASSERT_GT(Text::GetLayoutCacheStats().entries, 0u);
  // AddFile returns a non-empty result when the font registers, and the test requires that before
  // checking that the cache was emptied.
  ASSERT_FALSE(Fonts::AddFile(std::string(kFontDir) + "OpenSans-Bold.ttf").empty());
  EXPECT_EQ(Text::GetLayoutCacheStats().entries, 0u);
  Draw("Lighting", 0xFFFFFFFF);
  Text::SetLanguage("ja");
  EXPECT_EQ(Text::GetLayoutCacheStats().entries, 0u);
  Text::SetLanguage("");
}

}  // namespace
