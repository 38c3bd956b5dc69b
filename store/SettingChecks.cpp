/*
 * Checks setting text before it is stored. CheckSetting applies the DPI and performance page's
 * limits, clamping or rounding where the page would and refusing any value outside a fixed list;
 * CheckExchangeSetting accepts whatever the store and the report bytes can hold, but only in its
 * exact decimal form. Both parse with base::ParseWholeNumber and answer with a CheckedSetting
 * whose value is the text to store. SettingContext supplies the device-dependent limits, and
 * SensorFlagAfterReadBack merges the mouse's read-back bits into the stored flag.
 */
#include "store/SettingChecks.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "base/Number.h"
#include "store/DpiCodes.h"

namespace tavrick {

namespace {

// The sensor_flag bits the user may change; every other bit keeps its stored value.
constexpr long kUserSensorBits = 4 | 8 | 16;

CheckedSetting Ok(long v) { return {true, std::to_string(v), {}}; }
CheckedSetting Refuse(const std::string& why) { return {false, {}, why}; }

bool OneOf(long v, std::initializer_list<long> allowed) {
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// "dpi_group<n>_<suffix>" → n, or -1.
int Level(const std::string& key, const char* suffix) {
  const std::string prefix = "dpi_group";
  const std::string end = suffix;
  // The exact length is tested first, so only one character can sit between "dpi_group" and the
  // suffix: "dpi_group3_value" with "_value" gives 3, while "dpi_group12_value" gives -1.
  if (key.size() != prefix.size() + 1 + end.size() || key.compare(0, prefix.size(), prefix) != 0 ||
      key.compare(prefix.size() + 1, std::string::npos, end) != 0)
    return -1;
  const char c = key[prefix.size()];
  // Digits 0 to 6 pass here; CheckExchangeSetting narrows this to 0 to 5 itself, whereas
  // CheckSetting also takes level 6.
  return c >= '0' && c <= '6' ? c - '0' : -1;
}

}  // namespace

CheckedSetting CheckSetting(const std::string& key, const std::string& value,
                            const SettingContext& c) {
  // Nine digits at most, as the page's fields take.
  const base::WholeNumber n = base::ParseWholeNumber(value, -99999999, 999999999);
  if (n.status == base::WholeNumberStatus::NotANumber)
    return Refuse(key + ": \"" + value + "\" is not a whole number");
  if (n.status == base::WholeNumberStatus::OutOfRange)
    return Refuse(key + ": " + value + " is too large (nine digits at most)");
  const long v = static_cast<long>(n.value);
  // Devices of these two types offer four DPI levels instead of six.
  const bool fourLevels = c.deviceType == 125 || c.deviceType == 126;
  if (key == "dpi_count") {
    const long high = fourLevels ? 4 : 6;
    if (v < 1 || v > high) return Refuse("dpi_count: 1 to " + std::to_string(high));
    return Ok(v);
  }
  if (key == "dpi_index") {
    // A stored count below 1 is treated as 1, so index 0 always stays acceptable.
    if (v < 0 || v >= std::max(c.dpiCount, 1))
      return Refuse("dpi_index: 0 to " + std::to_string(std::max(c.dpiCount, 1) - 1));
    return Ok(v);
  }
  if (Level(key, "_value") >= 0)
    return Ok(RoundTypedDpi(c.sensorCode, c.deviceType, static_cast<int>(std::clamp(v, 0L, 1000000L))));
  if (Level(key, "_rgb") >= 0) {
    if (v < 0 || v > 0xFFFFFF) return Refuse(key + ": 0 to 16777215 (red + green*256 + blue*65536)");
    return Ok(v);
  }
  if (key == "report_rate" || key == "report_rate_wireless") {
    const bool fast = c.reportRateMarker == 7;
    if (!OneOf(v, {1, 2, 4, 8}) && !(fast && OneOf(v, {16, 32, 64})))
      return Refuse(std::string("report_rate: one of 1, 2, 4, 8") + (fast ? ", 16, 32, 64" : ""));
    return Ok(v);
  }
  if (key == "liftoff_height") {
    if (v != 1 && v != 2) return Refuse("liftoff_height: 1 or 2");
    return Ok(v);
  }
  if (key == "sensor_flag") {
    // A value whose other bits equal the stored ones is accepted too, so that a dumped
    // value can be set back; only bits 4, 8 and 16 ever change.
    const long kept = static_cast<long>(c.storedSensorFlag) & ~kUserSensorBits;
    // Example: stored 35 gives kept 35, since none of 4, 8 or 16 is set in it; a value of 47
    // passes because 47 & ~28 is 35, and 35 | 12 = 47 is stored, while a value of 12 is refused
    // because its other bits are 0, not 35.
    if (v < 0 || (v & ~kUserSensorBits) != kept)
      return Refuse("sensor_flag: a sum of 4, 8 and 16 (other bits stay as stored: " + std::to_string(kept) + ")");
    return Ok(kept | (v & kUserSensorBits));
  }
  // Out-of-range response times are clamped to 4 to 20 rather than refused.
  if (key == "button_respondtime") return Ok(std::clamp(v, 4L, 20L));
  if (key == "sleep_light") {
    if (!OneOf(v, {6, 12, 30, 36, 60, 90, 120, 180}))
      return Refuse("sleep_light: one of 6, 12, 30, 36, 60, 90, 120, 180");
    return Ok(v);
  }
  if (key == "move_wakeup" || key == "move_closelight") {
    if (v != 0 && v != 1) return Refuse(key + ": 0 or 1");
    return Ok(v);
  }
  return Refuse(key + ": not a setting of the DPI and performance page");
}

int SensorFlagAfterReadBack(int stored, int readBits) {
  constexpr int kReadBits = 4 | 8;
  // Example: stored 29 (16 + 8 + 4 + 1) with read bits 8 gives 17 | 8 = 25: bits 1 and 16 stay,
  // bit 4 is cleared and bit 8 is set.
  return (stored & ~kReadBits) | (readBits & kReadBits);
}

CheckedSetting CheckExchangeSetting(const std::string& key, const std::string& value,
                                    const SettingContext& c) {
  const base::WholeNumber n = base::ParseWholeNumber(value, -99999999, 999999999);
  // Only the "%d" text of the number: no sign, blank or leading zero the store would keep.
  if (!n || std::to_string(n.value) != value) return Refuse(key + ": \"" + value + "\" is not a whole number");
  const long v = static_cast<long>(n.value);
  auto within = [&](long low, long high) {
    if (v < low || v > high) return Refuse(key + ": " + std::to_string(low) + " to " + std::to_string(high));
    return Ok(v);
  };
  const int level_value = Level(key, "_value");
  const int level_rgb = Level(key, "_rgb");
  if (key == "dpi_flag") return within(1, 6);
  // dpi_count takes the page's check, so its upper limit depends on the device type here too.
  if (key == "dpi_count") return CheckSetting(key, value, c);
  if (key == "dpi_index") return within(0, std::max(c.dpiCount, 1) - 1);
  // The sensor's range limits a level when it is sent; the store keeps the value as it is.
  if (level_value >= 0 && level_value <= 5) return within(50, 1000000);
  if (level_rgb >= 0 && level_rgb <= 5) return within(0, 0xFFFFFF);
  if (key == "report_rate") {
    if (!OneOf(v, {1, 2, 4, 8, 16, 32, 64})) return Refuse("report_rate: one of 1, 2, 4, 8, 16, 32, 64");
    return Ok(v);
  }
  // One report byte each; the lift-off byte's neighbours carry two bits of sensor_flag.
  if (key == "liftoff_height" || key == "sensor_flag" || key == "sleep_light" || key == "move_wakeup" ||
      key == "move_closelight" || key == "button_respondtime")
    return within(0, 255);
  // Flags that are on or off; any key not listed above is refused below.
  if (key == "scroll_flag" || key == "e-sports_flag") return within(0, 1);
  return Refuse(key + ": not a setting of a profile file");
}

}  // namespace tavrick
