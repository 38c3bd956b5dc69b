/*
 * Table-driven checks of the display scale helpers: reading Xft.dpi out of X resource text, and
 * choosing a scale from an environment variable, a DPI and the work area.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system/DisplayScale.h"

namespace {

TEST(DisplayScale, XftDpiIsReadFromTheResourceText) {
  // Only an exact "Xft.dpi" key with a positive plain number counts. A trailing "\r" is accepted,
  // while a wildcard key, a longer key, an empty value, a negative value or a unit suffix give no
  // value.
  struct Case {
    std::string resources;
    std::optional<double> dpi;
  } cases[] = {
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 120", 120},
      {"Xft.dpi:\t96.5\r\n", 96.5},
      {"*.dpi:\t144\n", std::nullopt},
      {"Xft.dpix:\t144\n", std::nullopt},
      {"Xft.dpi:\t\n", std::nullopt},
      {"Xft.dpi:\t-96\n", std::nullopt},
      {"Xft.dpi:\t144dpi\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tavrick::ParseXftDpi(c.resources), c.dpi) << c.resources;
}

TEST(DisplayScale, ChoiceOrderStepsAndTheWorkArea) {
  // The expected values follow DPI/96 rounded to the nearest quarter, e.g. 130/96 ≈ 1.354 gives
  // 1.25. The result is then lowered while the 1300 × 788 window times the scale exceeds the work
  // area, e.g. 2.0 gives 2600 × 1576, which is too big for 1920 × 1080, so 1.25 is used. A usable
  // variable wins over the DPI and is clamped to 0.5 to 8.
  struct Case {
    const char* variable;
    std::optional<double> dpi;
    int width, height;
    double scale;
  } cases[] = {
      {nullptr, std::nullopt, 1920, 1080, 1.0},   // nothing known
      {nullptr, 96, 1920, 1080, 1.0},
      {nullptr, 144, 3840, 2160, 1.5},
      {nullptr, 192, 3840, 2160, 2.0},
      {nullptr, 120, 3840, 2160, 1.25},
      {nullptr, 130, 3840, 2160, 1.25},            // 1.354 → nearest quarter
      {nullptr, 140, 3840, 2160, 1.5},             // 1.458 → nearest quarter
      {"2", 96, 3840, 2160, 2.0},                  // the variable wins over Xft.dpi
      {"1.1", 192, 3840, 2160, 1.0},
      {"abc", 144, 3840, 2160, 1.5},               // an unusable variable is ignored
      {"0", 144, 3840, 2160, 1.5},
      {"", 144, 3840, 2160, 1.5},
      {nullptr, 192, 1920, 1080, 1.25},            // 2600 × 1576 does not fit: lowered
      {nullptr, 144, 1920, 1160, 1.25},            // 1950 × 1182 does not fit, 1625 × 985 does
      {nullptr, std::nullopt, 1366, 728, 0.75},    // 1366 × 768 with a panel: 975 × 591
      {nullptr, std::nullopt, 1300, 788, 1.0},     // exactly fits
      {nullptr, std::nullopt, 1299, 788, 0.75},
      {"3", std::nullopt, 0, 0, 3.0},              // unknown work area
      {"100", std::nullopt, 0, 0, 8.0},
      {"0.1", std::nullopt, 0, 0, 0.5},
      {nullptr, std::nullopt, 300, 200, 0.5},      // never below one half
  };
  // A width and height of 0 stand for an unknown work area, so only the variable and its clamping
  // decide those rows.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(tavrick::ChooseScale(c.variable, c.dpi, c.width, c.height), c.scale)
        << (c.variable ? c.variable : "-") << " dpi " << c.dpi.value_or(0) << " " << c.width << "x"
        << c.height;
  }
}

}  // namespace
