#pragma once
// The window scale S. The program lays everything out in logical pixels (the main window is
// 1300 × 788); the platform layer multiplies windows by S, draws surfaces in device pixels
// and divides input by S, so the program itself never scales.
#include <optional>
#include <string>

namespace tavrick {

// "Xft.dpi:\t144" in an X resource text (as the resource manager property holds it) → 144.
// Nothing when the entry is missing or not a positive number.
std::optional<double> ParseXftDpi(const std::string& resources);

// S from, in order: the TAVRICK_SCALE text (a positive number), the Xft dpi ÷ 96, else 1;
// rounded to the nearest 0.25 within 0.5..8, then lowered in 0.25 steps until
// base_width·S × base_height·S fits the work area (never below 0.5), so the whole window,
// its bottom strip too, is on a 1366 × 768 screen. A work area of 0 × 0 (unknown) does not
// lower it.
double ChooseScale(const char* scale_variable, std::optional<double> xft_dpi, int work_width,
                   int work_height, int base_width = 1300, int base_height = 788);

}  // namespace tavrick
