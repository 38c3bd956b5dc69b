#pragma once
// The checks the DPI and performance page applies before it stores a setting, for callers
// that store settings without the page (the command-line front end): a value is limited or
// rounded where the page limits it, and refused where the page offers only fixed choices.
#include <optional>
#include <string>

namespace tavrick {

struct SettingContext {
  int sensorCode = 0;        // from the mouse's device information, 0 when unknown
  int deviceType = 0;
  int reportRateMarker = 4;  // 7: the four fastest rates are offered too
  int dpiCount = 6;          // the stored level count, for "dpi_index"
  // The stored "sensor_flag": only its bits 4, 8 and 16 are the user's; the others are
  // kept as they are stored.
  int storedSensorFlag = 0;
};

struct CheckedSetting {
  bool ok = false;
  std::string value;  // the text to store when ok
  std::string error;  // why not, when !ok
};

// key=value as text; the key must be one the pages write.
CheckedSetting CheckSetting(const std::string& key, const std::string& value,
                            const SettingContext& context);

// The stored "sensor_flag" after a read-back that gave the mouse's bits 4 and 8: bit 16 is
// stored but neither sent nor read back, so it and every other bit keep their stored value.
int SensorFlagAfterReadBack(int stored, int readBits);

// The check for a setting that arrives in a profile exchange file. It judges by what the
// store and the report bytes can hold, not by the page's lists, because files carry what
// description defaults and read-backs stored (a sleep time of 10, a response time of 2);
// and it never adjusts: a value that is not exactly the "%d" text of an acceptable number
// is refused. Keys: "dpi_flag", "dpi_index", "dpi_count", "dpi_group0_value" ...
// "dpi_group5_value", "dpi_group0_rgb" ... "dpi_group5_rgb", "report_rate", and the nine
// of the file's "Mouse" section. context.dpiCount is the count the same file carries.
CheckedSetting CheckExchangeSetting(const std::string& key, const std::string& value,
                                    const SettingContext& context);

}  // namespace tavrick
