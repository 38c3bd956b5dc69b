/*
 * Checks the base text, number and trace helpers against fixed inputs: UTF-16 unit counts and cuts
 * of UTF-8 text, round trips between the two encodings, and ASCII-only case folding. It also
 * checks the decimal and hexadecimal parsers with their saturation, and the hook that receives
 * formatted trace lines. Most tests run a table of cases and stream the input on failure, so a
 * failing entry names itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/Number.h"
#include "base/Text.h"
#include "base/Trace.h"

namespace {

TEST(Text, CountsUtf16Units) {
  struct Case { const char* text; size_t units; };
  // Each CJK character takes three UTF-8 bytes but one unit, while a code point above U+FFFF takes
  // a surrogate pair of two units.
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"配置", 2},
      {"\xF0\x9F\x98\x80", 2},       // U+1F600 takes a surrogate pair
      {"a\xFF" "b", 3},              // a stray byte counts as one replacement character
      {"\xE4\xB8", 2},               // a cut-off sequence: one unit per byte
  };
  for (const auto& c : cases) EXPECT_EQ(base::Utf16Length(c.text), c.units) << c.text;
}

TEST(Text, CutNeverSplitsACharacter) {
  // The limit is in UTF-16 units, not bytes: three CJK characters are nine bytes but three units.
  EXPECT_EQ(base::CutUtf16("abcdef", 3), "abc");
  EXPECT_EQ(base::CutUtf16("配置文件", 3), "配置文");
  EXPECT_EQ(base::CutUtf16("a\xF0\x9F\x98\x80", 2), "a");  // the pair would need units 2 and 3
  // With room for units 2 and 3, the whole pair fits.
  EXPECT_EQ(base::CutUtf16("a\xF0\x9F\x98\x80", 3), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(base::CutUtf16("abc", 10), "abc");
}

TEST(Text, RoundTripsThroughUtf16) {
  const std::string text = "Profile 配置 \xF0\x9F\x98\x80 end";
  EXPECT_EQ(base::Utf16ToUtf8(base::Utf8ToUtf16(text)), text);
  EXPECT_EQ(base::Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
  // A lone high surrogate has no UTF-8 form and comes back as the UTF-8 replacement character.
  EXPECT_EQ(base::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_TRUE(base::IsValidUtf8(text));
  // Validity concerns only the encoding, so the replacement character itself is valid.
  EXPECT_TRUE(base::IsValidUtf8("\xEF\xBF\xBD"));
  EXPECT_FALSE(base::IsValidUtf8("\xC0\xAF"));      // overlong "/"
  EXPECT_FALSE(base::IsValidUtf8("\xED\xA0\x80"));  // encoded surrogate
}

TEST(Text, FoldsOnlyAsciiLettersWhenComparing) {
  struct Case { const char* a; const char* b; bool equal; };
  const Case cases[] = {
      {"LAN", "lan", true},          {"Device_Info", "DEVICE_INFO", true},
      {"lan", "lan ", false},        {"@", "`", false},  // 0x40 and 0x60 differ only in bit 5
      {"[", "{", false},             {"Ä", "ä", false},  // other scripts are not folded
      {"", "", true},                {"a", "", false},
  };
  // Folding covers only A-Z and a-z, so pairs that differ only in bit 5 outside the letters, such
  // as '[' and '{', stay unequal.
  for (const Case& c : cases)
    EXPECT_EQ(base::EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Reads a leading number: blanks and a sign are taken, digits stop at the first non-digit, text
// with no digits gives 0, and values beyond int32 clamp to its maximum or minimum instead of
// wrapping.
TEST(Number, DecimalFollowsTheLeadingPartRuleAndSaturates) {
  struct Case { const char* text; int32_t value; };
  const Case cases[] = {
      {"42", 42}, {"", 0}, {"  -7x", -7}, {"+15", 15}, {"abc", 0}, {"12ab3", 12},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"99999999999999999999999", std::numeric_limits<int32_t>::max()},
      {"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(base::ParseDecimal(c.text), c.value) << c.text;
}

// "0x1209" gives 0 because parsing stops at the 'x' after the leading 0. Twelve f's clamp to the
// uint32 maximum.
TEST(Number, HexReadsBothCasesAndAPrefixAsZero) {
  struct Case { const char* text; uint32_t value; };
  const Case cases[] = {
      {"1a2B", 0x1A2B}, {"1A2b", 0x1A2B}, {"0x1209", 0}, {"", 0}, {"g", 0}, {"00ff", 0xFF},
      {"ffffffffffff", std::numeric_limits<uint32_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(base::ParseHex(c.text), c.value) << c.text;
}

TEST(Trace, HookReceivesFormattedLines) {
  std::string got;
  base::TraceLevel level = base::TraceLevel::Debug;
  // SetTraceHook returns the hook it replaced, and that hook is put back at the end so later code
  // keeps its own.
  auto previous = base::SetTraceHook([&](base::TraceLevel l, const std::string& line) {
    level = l;
    got = line;
  });
  base::Trace(base::TraceLevel::Warning, "open %s failed: %d", "x.db", 14);
  EXPECT_EQ(level, base::TraceLevel::Warning);
  EXPECT_EQ(got, "open x.db failed: 14");
  // level starts at Debug and the Warning call changes it, so seeing Debug here proves M_Trace
  // itself reports at Debug.
  M_Trace("tick %u", 7u);
  EXPECT_EQ(level, base::TraceLevel::Debug);
  EXPECT_EQ(got, "tick 7");
  base::SetTraceHook(previous);
}

}  // namespace
