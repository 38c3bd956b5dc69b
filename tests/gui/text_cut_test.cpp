// A single line too long for its rectangle is cut with an ellipsis where the line may break
// (a word's end, between two ideographs), and a drawing observer sees what each drawn text
// needed against its rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Canvas.h"

namespace {

using namespace DUI;

// Appended after the kept part both for the reference drawing and for every width measured, so
// expected pixels and widths carry the same suffix the cut drawing must end with.
const std::string kEllipsis = "\xE2\x80\xA6";

// Built afresh on each call; the observer test compares the recorded font against it with ==, so
// the two must be equal by value.
Font Sans() { return Font{"Open Sans", 14, FontStyleRegular}; }

// Each test starts with the font file registered and an observer that appends every drawn text to
// seen_, in drawing order.
class TextCut : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty result from registering the font fails the test at once, so no width below is
    // measured without it.
    ASSERT_FALSE(Fonts::AddFile("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf").empty());
    Text::SetDrawObserver([this](const Text::DrawnText& d) { seen_.push_back(d); });
  }
  // The observer lambda captures this fixture; removing it keeps any later drawing from writing
  // into a destroyed vector.
  void TearDown() override { Text::SetDrawObserver(nullptr); }

  std::vector<Text::DrawnText> seen_;
};

// Walks a's size only, so b must be at least as large; every caller builds both surfaces with
// equal sizes. One differing pixel is enough to fail.
bool SamePixels(const Surface& a, const Surface& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

TEST_F(TextCut, AnEllipsisCutEndsAtTheLastBreakThatFits) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;    // what is shown before the ellipsis
    std::string longer;  // the next longer part: must not fit the rectangle
    UINT format;
  };
  const Case cases[] = {
      {"word ellipsis", "Middle button", "Middle", "Middle button", DT_WORD_ELLIPSIS},
      {"end ellipsis", "Forward button here", "Forward", "Forward button", DT_END_ELLIPSIS},
      {"blanks before the cut go", "Left   side key", "Left", "Left   side", DT_END_ELLIPSIS},
      {"three words, two kept", "Scroll wheel tilt left", "Scroll wheel", "Scroll wheel tilt", DT_WORD_ELLIPSIS},
      // Ideographs: a break between any two.
      {"ideographs", "\xE9\xBC\xA0\xE6\xA0\x87\xE4\xB8\xAD\xE9\x94\xAE\xE8\xAE\xBE\xE7\xBD\xAE",
       "\xE9\xBC\xA0\xE6\xA0\x87\xE4\xB8\xAD", "\xE9\xBC\xA0\xE6\xA0\x87\xE4\xB8\xAD\xE9\x94\xAE", DT_END_ELLIPSIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One pixel wider than the kept part plus ellipsis, e.g. a measure of 52 gives a rectangle 53
    // wide, so that string fits with room to spare.
    const int width = Text::Measure(c.kept + kEllipsis, Sans()).cx + 1;
    // Guards the case itself: if the next longer break plus ellipsis also fit, a correct cut would
    // keep more than c.kept and the pixel comparison would prove nothing.
    ASSERT_GT(Text::Measure(c.longer + kEllipsis, Sans()).cx, width);
    const CRect box(0, 0, width, 30);
    const UINT format = DT_SINGLELINE | DT_VCENTER | c.format;
    Surface cut(width, 30), expected(width, 30);
    // Cleared per case so that index 0 is this case's cut drawing and index 1 its reference
    // drawing.
    seen_.clear();
    Canvas(cut).DrawText(c.text, box, Sans(), 0xFFFFFFFF, format);
    // Drawn without any ellipsis flag into a same-sized surface, so it shows exactly kept plus
    // ellipsis; seen_[1].cut being false confirms it was not cut itself.
    Canvas(expected).DrawText(c.kept + kEllipsis, box, Sans(), 0xFFFFFFFF, DT_SINGLELINE | DT_VCENTER);
    EXPECT_TRUE(SamePixels(cut, expected));
    ASSERT_EQ(seen_.size(), 2u);
    // The observer reports the text as passed in, not the shortened string.
    EXPECT_EQ(seen_[0].text, c.text);
    EXPECT_TRUE(seen_[0].cut);
    EXPECT_TRUE(seen_[0].cutAtBreak);
    // laidOut is the width actually drawn, natural the width the whole uncut text needs.
    EXPECT_EQ(seen_[0].laidOut.cx, Text::Measure(c.kept + kEllipsis, Sans()).cx);
    EXPECT_EQ(seen_[0].natural.cx, Text::Measure(c.text, Sans()).cx);
    EXPECT_FALSE(seen_[1].cut);
  }
}

TEST_F(TextCut, AFirstWordTooLongIsCutBetweenLettersAndSaidSo) {
  // One word with no break inside, so the only way into 60 pixels is a cut between letters.
  const std::string word = "Überspannungsschutzschalter";
  const CRect box(0, 0, 60, 30);
  Surface s(60, 30);
  Canvas(s).DrawText(word, box, Sans(), 0xFFFFFFFF, DT_SINGLELINE | DT_WORD_ELLIPSIS);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].cut);
  // cut without cutAtBreak marks the fallback to a cut between letters.
  EXPECT_FALSE(seen_[0].cutAtBreak);
  EXPECT_LE(seen_[0].laidOut.cx, 60);
}

TEST_F(TextCut, TheObserverSeesFitsOverflowsAndOwners) {
  struct Case {
    const char* name;
    std::string text;
    UINT format;
    int width, height;
    bool cut;
    bool widerThanBox;   // natural width beyond the rectangle
    bool tallerThanBox;  // laid-out height beyond it
  };
  const Case cases[] = {
      {"fits", "Apply", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 100, 30, false, false, false},
      {"runs over, no cut rule", "Restore defaults", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 60, 30, false, true, false},
      {"wraps into three lines", "one two three", DT_WORDBREAK, 40, 20, false, true, true},
      {"cut by its rule", "Restore defaults", DT_SINGLELINE | DT_END_ELLIPSIS, 70, 30, true, true, false},
  };
  // Only its address is used, as the tag of draws made while it is the current owner.
  const int owner = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    Surface s(200, 100);
    // SetDrawOwner returns the previous owner, which is put back right after the draw; that second
    // call must hand back &owner, showing the setting held during the draw.
    const void* before = Text::SetDrawOwner(&owner);
    Canvas(s).DrawText(c.text, CRect(5, 5, 5 + c.width, 5 + c.height), Sans(), 0xFFFFFFFF, c.format);
    EXPECT_EQ(Text::SetDrawOwner(before), &owner);
    // Measuring is no drawing.
    CRect calc(0, 0, c.width, 0);
    // With DT_CALCRECT the text is only measured into calc, so seen_ must still hold a single
    // entry.
    Canvas(s).DrawText(c.text, &calc, Sans(), 0xFFFFFFFF, c.format | DT_CALCRECT);
    ASSERT_EQ(seen_.size(), 1u);
    const Text::DrawnText& d = seen_[0];
    EXPECT_EQ(d.owner, &owner);
    // The recorded rectangle is the one passed in, inset by 5 from the surface's corner, not a
    // computed or clipped one.
    EXPECT_EQ(d.rect, CRect(5, 5, 5 + c.width, 5 + c.height));
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.font, Sans());
    EXPECT_EQ(d.cut, c.cut);
    // natural is the single-line width even when the text wraps: "one two three" in 40 pixels is
    // expected to exceed 40 while laidOut.cy exceeds the 20-pixel height.
    EXPECT_EQ(d.natural.cx > c.width, c.widerThanBox);
    EXPECT_EQ(d.laidOut.cy > c.height, c.tallerThanBox);
    // Every case, cut or not, must have put down some ink.
    EXPECT_GT(d.ink.Height(), 0);
  }
  // Nothing is seen once the observer is gone.
  Text::SetDrawObserver(nullptr);
  Surface s(100, 30);
  // seen_ is not cleared here, so the count staying at 1 means this draw went unrecorded and only
  // the last case's entry remains.
  Canvas(s).DrawText("Apply", CRect(0, 0, 100, 30), Sans(), 0xFFFFFFFF, DT_SINGLELINE);
  EXPECT_EQ(seen_.size(), 1u);
}

}  // namespace
