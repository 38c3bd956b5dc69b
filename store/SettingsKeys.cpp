/*
 * Keeps the fixed table of default settings, each a key and a value as text, and reaches it three
 * ways: the whole table as a span, a linear lookup of one key's default, and builders for the
 * per-level dpi key names, which match the table's own spelling.
 */
#include "store/SettingsKeys.h"

#include <cstring>

namespace tavrick {
namespace {

constexpr ConfigDefault kDefaults[] = {
    {"version", "1.0.1"},
    {"lightmode", "3"},
    {"sleep_light", "1"},
    {"move_wakeup", "1"},
    {"move_closelight", "1"},
    {"report_rate", "2"},
    {"report_rate_wireless", "1"},
    {"report_count", "4"},
    {"report_flag", "127"},
    {"button_respondtime", "8"},
    {"sensor_flag", "53"},
    {"liftoff_height", "1"},
    {"scroll_flag", "1"},
    {"e-sports_flag", "0"},
    {"leftbtn_lock", "1"},
    {"dpi_flag", "6"},
    {"dpi_index", "1"},
    {"dpi_count", "6"},
    {"dpi_group0_value", "800"},
    {"dpi_group1_value", "1600"},
    {"dpi_group2_value", "2400"},
    {"dpi_group3_value", "3200"},
    {"dpi_group4_value", "6400"},
    {"dpi_group5_value", "26000"},
    {"dpi_group6_value", "26000"},
    {"dpi_group7_value", "0"},
    {"dpi_group0_rgb", "255"},
    {"dpi_group1_rgb", "16711680"},
    {"dpi_group2_rgb", "65280"},
    {"dpi_group3_rgb", "65535"},
    {"dpi_group4_rgb", "16711935"},
    {"dpi_group5_rgb", "16776960"},
    {"dpi_group6_rgb", "16712191"},
    {"dpi_group7_rgb", "16777215"},
    {"dpi_group8_rgb", "2139135"},
    {"mouse_speed", "10"},
    {"mouse_sensitivity", "1"},
    {"wheel_scrollflag", "0"},
    {"wheel_scrolllines", "3"},
    {"doubleclick_time", "550"},
};
// The count is pinned so that adding or dropping an entry without changing this number fails to
// compile.
static_assert(std::size(kDefaults) == 40);

}  // namespace

std::span<const ConfigDefault> DefaultConfig() { return kDefaults; }

// Linear scan in table order; a key not in the table gives nullptr, otherwise the table's string
// for it, which has static storage.
const char* DefaultConfigValue(const std::string& key) {
  for (const ConfigDefault& d : kDefaults)
    if (key == d.key) return d.value;
  return nullptr;
}

// No range check: DpiValueKey(3) gives "dpi_group3_value". The table has value keys for levels 0
// to 7 and colour keys for 0 to 8, so DpiColorKey(8) finds a default while DpiValueKey(8) looks up
// to nullptr.
std::string DpiValueKey(int level) { return "dpi_group" + std::to_string(level) + "_value"; }
std::string DpiColorKey(int level) { return "dpi_group" + std::to_string(level) + "_rgb"; }

}  // namespace tavrick
