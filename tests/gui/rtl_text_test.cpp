// Right-to-left text: Arabic is shaped right to left, yet drawn where the control's own
// alignment puts it, and carets move and select by what is on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Canvas.h"

namespace {

using namespace DUI;

constexpr const char* kFontDir = "/usr/share/fonts/truetype/open-sans/";

// "Mouse settings" and "resolution": Arabic words with spaces between them.
const std::string kArabic = "\xD8\xA5\xD8\xB9\xD8\xAF\xD8\xA7\xD8\xAF\xD8\xA7\xD8\xAA \xD8\xA7\xD9\x84\xD9\x81\xD8\xA3\xD8\xB1\xD8\xA9";
const std::string kWord = "\xD8\xA7\xD9\x84\xD8\xAF\xD9\x82\xD8\xA9";  // الدقة
// Three letters, two bytes each: alif, ba, ta.
const std::string kThree = "\xD8\xA7\xD8\xA8\xD8\xAA";

Font TestFont() { return Font{"Open Sans", 14, FontStyleRegular}; }

// The bounding box of the inked pixels in rows [top, bottom).
CRect InkIn(const Surface& s, int top, int bottom) {
  CRect r(s.Width(), 0, 0, 0);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.GetPixel(x, y) != 0) {
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x + 1);
      }
  return r;
}

class RtlText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Fonts::AddFile(std::string(kFontDir) + "OpenSans-Regular.ttf").empty()); }
};

TEST_F(RtlText, ArabicIsShapedRightToLeftWithAFont) {
  EXPECT_EQ(Text::UnknownGlyphs(kArabic, TestFont()), 0);
  EXPECT_TRUE(Text::IsRightToLeft(kArabic, TestFont()));
  EXPECT_FALSE(Text::IsRightToLeft("DPI " + kWord, TestFont()));  // the first strong letter decides
  // The first letter in memory is the rightmost on screen.
  EXPECT_GT(Text::XAtOffset(kThree, TestFont(), 0), Text::XAtOffset(kThree, TestFont(), 4));
}

// Pango swaps left and right for a right-to-left paragraph; the control's alignment holds
// whatever the format, for Arabic as for English.
TEST_F(RtlText, ControlsKeepTheirAlignment) {
  const int kW = 300;
  const std::string arabicLines = kWord + "\n" + kArabic;
  const std::string mixedLines = "Tavrick\n" + kWord;
  const struct {
    const char* name;
    std::string text;
    UINT format;
  } cases[] = {
      {"single line", kWord, DT_SINGLELINE | DT_VCENTER},
      {"single line with ellipsis", kWord, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS},
      {"word break", kArabic, DT_WORDBREAK},
      {"two paragraphs, no wrap", arabicLines, 0},
      {"two paragraphs with word break", arabicLines, DT_WORDBREAK},
      {"paragraphs of both directions", mixedLines, DT_WORDBREAK},
      {"English with ellipsis", "Tavrick", DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS},
  };
  for (const auto& c : cases) {
    for (UINT align : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
      Surface s(kW, 60);
      Canvas canvas(s);
      canvas.DrawText(c.text, CRect(0, 0, kW, 60), TestFont(), 0xFFFFFFFF, c.format | align);
      // Every line on its own: the upper and lower half (one line fills the middle).
      const bool twoLines = c.text.find('\n') != std::string::npos;
      const std::vector<std::pair<int, int>> bands =
          twoLines ? std::vector<std::pair<int, int>>{{0, 22}, {24, 48}} : std::vector<std::pair<int, int>>{{0, 60}};
      for (const auto& [top, bottom] : bands) {
        const CRect ink = InkIn(s, top, bottom);
        ASSERT_LT(ink.left, ink.right) << c.name << ": nothing drawn in rows " << top << "-" << bottom;
        const std::string where = std::string(c.name) + ", align " + std::to_string(align) + ", rows " +
                                  std::to_string(top) + "-" + std::to_string(bottom);
        if (align == DT_LEFT) {
          EXPECT_LE(ink.left, 3) << where;
        } else if (align == DT_RIGHT) {
          EXPECT_GE(ink.right, kW - 3) << where;
        } else {
          EXPECT_NEAR((ink.left + ink.right) / 2.0, kW / 2.0, 3) << where;
        }
      }
    }
  }
}

TEST_F(RtlText, CaretMovesByWhatIsOnScreen) {
  const Font f = TestFont();
  // In a right-to-left line, Left goes on in memory and Right goes back.
  const struct {
    size_t from;
    int direction;
    size_t to;
  } steps[] = {
      {0, -1, 2}, {2, -1, 4}, {4, -1, 6}, {6, -1, 6},  // the left end is the end of the text
      {6, +1, 4}, {2, +1, 0}, {0, +1, 0},              // the right end is its start
  };
  for (const auto& st : steps)
    EXPECT_EQ(Text::MoveVisually(kThree, f, st.from, st.direction), st.to) << st.from << " by " << st.direction;
  for (const auto& st : steps)
    EXPECT_EQ(Text::MoveVisually("abc", f, st.from / 2, -st.direction), st.to / 2) << "English, mirrored";

  // The caret at the start of an Arabic line is at its right end, at its end at the left.
  const int width = Text::Measure(kThree, f).cx;
  EXPECT_NEAR(Text::XAtOffset(kThree, f, 0), width, 1);
  EXPECT_NEAR(Text::XAtOffset(kThree, f, kThree.size()), 0, 1);
  // A point at the right end is the start of the text, at the left end its end.
  EXPECT_EQ(Text::OffsetAtX(kThree, f, width + 5), 0u);
  EXPECT_EQ(Text::OffsetAtX(kThree, f, -5), kThree.size());
}

// In a line of both directions, stepping right from the left end passes every caret position
// once, each further right, and stepping left comes back the same way.
TEST_F(RtlText, MixedLineIsWalkedInScreenOrder) {
  const Font f = TestFont();
  for (const std::string& text : {"ab " + kThree + " cd", kThree + " 12 " + kWord, "DPI: " + kWord}) {
    size_t at = Text::OffsetAtX(text, f, -5);  // the left end
    std::vector<size_t> right = {at};
    for (int guard = 0; guard < 64; ++guard) {
      const size_t next = Text::MoveVisually(text, f, at, +1);
      if (next == at) break;
      EXPECT_GT(Text::XAtOffset(text, f, next), Text::XAtOffset(text, f, at)) << text << ": " << at << " -> " << next;
      right.push_back(at = next);
    }
    EXPECT_EQ(at, Text::OffsetAtX(text, f, 10000)) << text << ": ends at the right end";
    // One stop per character boundary, the two ends included.
    size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(right.size(), characters + 1) << text;
    std::vector<size_t> left = {at};
    for (size_t i = 0; i + 1 < right.size(); ++i) left.push_back(at = Text::MoveVisually(text, f, at, -1));
    EXPECT_EQ(std::vector<size_t>(left.rbegin(), left.rend()), right) << text;
  }
}

TEST_F(RtlText, SelectionCoversTheCharactersWhereTheyAreShown) {
  const Font f = TestFont();
  const int width = Text::Measure(kThree, f).cx;
  // The first Arabic letter is the rightmost.
  const auto first = Text::RangesOf(kThree, f, 0, 2);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NEAR(first[0].second, width, 1);
  EXPECT_GT(first[0].first, 0);
  // English then Arabic: the first letter of "ab" and the first Arabic letter are apart.
  const std::string mixed = "ab " + kThree;
  const auto split = Text::RangesOf(mixed, f, 0, 5);  // "ab " and alif
  ASSERT_EQ(split.size(), 2u);
  EXPECT_NEAR(split[0].first, 0, 1);
  EXPECT_NEAR(split[1].second, Text::Measure(mixed, f).cx, 1);
  EXPECT_TRUE(Text::RangesOf(mixed, f, 3, 3).empty());
}

}  // namespace
