/*
 * Parses numbers from text without exceptions. ParseDecimal64 and ParseHex skip leading blanks,
 * read the digits and stop at the first other character, saturating instead of overflowing;
 * ParseDecimal clamps the 64-bit result into int32. ParseWholeNumber instead demands that the
 * whole text be digits and reports the range separately.
 */
#include "base/Number.h"

#include <limits>

namespace base {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int64_t ParseDecimal64(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  bool saturated = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const int digit = s[i] - '0';
    // Tested before multiplying. With value 922337203685477580 and digit 8, (kMax - 8) / 10 is
    // 922337203685477579, so it saturates, because the sum would exceed kMax.
    if (value > (kMax - digit) / 10) saturated = true;
    if (!saturated) value = value * 10 + digit;
  }
  // No digits at all yields 0; a saturated negative yields int64 min.
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : kMax;
  return negative ? -value : value;
}

int32_t ParseDecimal(std::string_view s) {
  const int64_t v = ParseDecimal64(s);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

uint32_t ParseHex(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * 16 + digit;
    // At most FFFFFFFF × 16 + 15 before this test, which fits in 64 bits.
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

WholeNumber ParseWholeNumber(std::string_view text, int64_t low, int64_t high, bool hex) {
  WholeNumber r;
  size_t i = 0;
  // Hex takes no sign. An empty text or a lone "-" returns r with its initial status.
  const bool negative = !hex && !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return r;
  const int64_t radix = hex ? 16 : 10;
  // Magnitudes are gathered up to a bound past any int64 range end; beyond it the number is
  // out of range whatever follows, but the text must still be all digits.
  constexpr int64_t kBound = std::numeric_limits<int64_t>::max() / 16 - 16;
  int64_t magnitude = 0;
  bool huge = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return r;
    // Past kBound the magnitude stops growing, but the loop still rejects a non-digit that
    // follows.
    if (magnitude > kBound) huge = true;
    else magnitude = magnitude * radix + digit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (huge || value < low || value > high) {
    r.status = WholeNumberStatus::OutOfRange;
    return r;
  }
  r.status = WholeNumberStatus::Ok;
  r.value = value;
  return r;
}

}  // namespace base
