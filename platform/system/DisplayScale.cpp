/*
 * Turns a forced scale text or the Xft dpi resource into the window scale. Numbers are parsed
 * strictly, and the scaled base window is then fitted into the work area.
 */
#include "platform/system/DisplayScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrick {
namespace {

constexpr double kStep = 0.25;
constexpr double kMinScale = 0.5;  // below this no text is readable
constexpr double kMaxScale = 8.0;  // beyond any screen; keeps a typo from making a huge window

// strtod skips leading whitespace; trailing spaces, tabs and a CR from CRLF text are allowed,
// anything else is not: "1.5 " gives 1.5, while "1.5x", "0" and "inf" give nothing.
std::optional<double> PositiveNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
  if (!end || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ParseXftDpi(const std::string& resources) {
  size_t line_start = 0;
  while (line_start < resources.size()) {
    size_t line_end = resources.find('\n', line_start);
    if (line_end == std::string::npos) line_end = resources.size();
    const std::string line = resources.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    // Blanks before the key are not trimmed, and the first Xft.dpi line decides even when its
    // value is not a number.
    if (key != "Xft.dpi") continue;
    size_t v = colon + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    return PositiveNumber(line.substr(v));
  }
  return std::nullopt;
}

double ChooseScale(const char* scale_variable, std::optional<double> xft_dpi, int work_width,
                   int work_height, int base_width, int base_height) {
  double wanted = 1.0;
  // A forced text that does not parse falls through to the dpi.
  if (auto forced = scale_variable ? PositiveNumber(scale_variable) : std::nullopt)
    wanted = *forced;
  else if (xft_dpi)
    wanted = *xft_dpi / 96.0;
  // Example: dpi 144 gives 1.5, and 1.2 gives round(4.8)·0.25 = 1.25. With a 1366 × 768 work area,
  // 1.5 steps down past 1.25 and 1.0 (788 > 768) to 0.75 (975 × 591).
  double scale = std::round(std::clamp(wanted, kMinScale, kMaxScale) / kStep) * kStep;
  if (work_width > 0 && work_height > 0) {
    while (scale > kMinScale && (base_width * scale > work_width || base_height * scale > work_height))
      scale -= kStep;
  }
  return scale;
}

}  // namespace tavrick
