#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "device/DeviceDescription.h"
#include "store/DpiCodes.h"
#include "store/Profiles.h"
#include "store/SettingChecks.h"
#include "store/SettingsDatabase.h"
#include "store/SettingsKeys.h"
#include "tests/support/TempFolder.h"

namespace tavrick {
namespace {

TEST(TypedDpi, RoundedAndLimitedPerSensor) {
  struct Case { int sensor; int type; int typed; int stored; };
  const Case cases[] = {
      // Typed values go down onto the sensor's own scale, where the mouse has a code for them.
      {0x11, 0, 12375, 12000}, {0x11, 0, 13500, 13000}, {0x11, 0, 10075, 10000},
      {0x11, 0, 9975, 9950},   {0x05, 0, 6450, 6400},   {0x05, 0, 6499, 6400},
      {0x05, 0, 6500, 6500},   {0x19, 7, 16500, 16000}, {0x19, 7, 16999, 16000},
      {0x26, 0, 5300, 5000},   {0x26, 0, 5500, 5500},   {0x04, 0, 4000, 3900},
      {0x04, 0, 4499, 3900},   {0x04, 0, 4500, 4500},
      {0x11, 0, 99999, 24000}, {0x11, 0, 0, 50},
      {0x25, 0, 7777, 7500},   {0x25, 0, 50, 100},      {0x25, 0, 4999, 4900},
      {0x77, 0, 0, 50},        {0x77, 0, 30000, 26000},
      {0x19, 121, 40000, 26000}, {0x19, 122, 40000, 32000}, {0x19, 131, 40000, 10000},
      {0x19, 7, 40000, 30000},   {0x19, 7, 150, 100},
      {0x26, 0, 150, 200},     {0x04, 0, 6789, 6500},   {0x04, 0, 3999, 3900},
      {0x95, 0, 75, 100},      {0x96, 0, 40000, 32000}, {0x10, 0, 5000, 4800},
      {0x35, 0, 16050, 16000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundTypedDpi(c.sensor, c.type, c.typed), c.stored) << c.sensor << " " << c.typed;
}

TEST(SettingChecks, PageRules) {
  SettingContext ctx;
  ctx.sensorCode = 0x11;
  ctx.dpiCount = 4;
  struct Case { const char* key; const char* value; bool ok; const char* stored; };
  const Case cases[] = {
      {"dpi_count", "4", true, "4"},          {"dpi_count", "7", false, ""},
      {"dpi_count", "0", false, ""},          {"dpi_index", "3", true, "3"},
      {"dpi_index", "4", false, ""},          {"dpi_group2_value", "12375", true, "12000"},
      {"dpi_group6_value", "10", true, "50"}, {"dpi_group7_value", "800", false, ""},
      {"dpi_group0_rgb", "16744448", true, "16744448"}, {"dpi_group0_rgb", "16777216", false, ""},
      {"report_rate", "8", true, "8"},        {"report_rate", "16", false, ""},
      {"report_rate", "3", false, ""},        {"liftoff_height", "2", true, "2"},
      {"liftoff_height", "3", false, ""},     {"sensor_flag", "12", true, "12"},
      {"sensor_flag", "28", true, "28"},      {"sensor_flag", "1", false, ""},
      {"button_respondtime", "2", true, "4"}, {"button_respondtime", "25", true, "20"},
      {"sleep_light", "36", true, "36"},      {"sleep_light", "37", false, ""},
      {"move_wakeup", "1", true, "1"},        {"move_closelight", "2", false, ""},
      {"dpi_count", "4x", false, ""},         {"dpi_count", "", false, ""},
      {"light_mode", "1", false, ""},         {"report_rate", "99999999999", false, ""},
  };
  for (const auto& c : cases) {
    const CheckedSetting r = CheckSetting(c.key, c.value, ctx);
    EXPECT_EQ(r.ok, c.ok) << c.key << "=" << c.value;
    if (c.ok) EXPECT_EQ(r.value, c.stored) << c.key << "=" << c.value;
    else EXPECT_FALSE(r.error.empty()) << c.key << "=" << c.value;
  }
  ctx.reportRateMarker = 7;
  EXPECT_TRUE(CheckSetting("report_rate", "64", ctx).ok);
  ctx.deviceType = 125;
  EXPECT_FALSE(CheckSetting("dpi_count", "5", ctx).ok);
}

TEST(SettingChecks, SensorFlagChangesOnlyTheUsersBits) {
  struct Case { int stored; const char* typed; bool ok; const char* result; };
  const Case cases[] = {
      {53, "53", true, "53"},  // a dumped value can be set back
      {53, "41", true, "41"},  // 53 - 16 + 4: bit 16 off, bit 4 stays on, bit 8 on
      {53, "33", true, "33"},  // all three user bits off, 1 and 32 kept
      {53, "12", false, ""},   // would clear bits 1 and 32, which are not the user's
      {53, "55", false, ""},   // would set bit 2
      {0, "28", true, "28"},   {0, "-4", false, ""},
  };
  for (const auto& c : cases) {
    SettingContext ctx;
    ctx.storedSensorFlag = c.stored;
    const CheckedSetting r = CheckSetting("sensor_flag", c.typed, ctx);
    EXPECT_EQ(r.ok, c.ok) << c.stored << " " << c.typed;
    if (c.ok) {
      EXPECT_EQ(r.value, c.result) << c.stored << " " << c.typed;
    }
  }
}

TEST(SettingChecks, ReadBackReplacesOnlyBitsFourAndEight) {
  struct Case { int stored; int read; int result; };
  const Case cases[] = {
      {53, 8, 57},   // 32 + 16 + 1 kept, 4 cleared, 8 set
      {53, 0, 49},   {16, 12, 28}, {28, 0, 16}, {0, 12, 12},
      {16, 16, 16},  // a read-back never reports bit 16: it stays as stored
  };
  for (const auto& c : cases)
    EXPECT_EQ(SensorFlagAfterReadBack(c.stored, c.read), c.result) << c.stored << " " << c.read;
}

// Every value the program stores by itself (the store's defaults and each shipped model's
// description) must pass the DPI page's checks unchanged, or a dumped value could not be set
// back. The settings the page shows, with the sensor each shipped model reports.
TEST(SettingChecks, ShippedDefaultsPassThePageChecks) {
  const char* const shown[] = {
      "dpi_count", "dpi_index", "dpi_group0_value", "dpi_group1_value", "dpi_group2_value",
      "dpi_group3_value", "dpi_group4_value", "dpi_group5_value", "dpi_group0_rgb",
      "dpi_group1_rgb", "dpi_group2_rgb", "dpi_group3_rgb", "dpi_group4_rgb", "dpi_group5_rgb",
      "report_rate", "liftoff_height", "sensor_flag", "sleep_light", "move_wakeup",
      "move_closelight", "button_respondtime",
  };
  const std::map<std::string, int> sensors = {{"vela.xml", 0x35}, {"kestrel.xml", 0x25}};
  const std::filesystem::path folder = std::filesystem::path(TAVRICK_SOURCE_DIR) / "data" / "device";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".xml") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    ASSERT_TRUE(sensors.count(name)) << name << ": add its sensor to this table";
    MouseInfo info;
    ASSERT_TRUE(ReadMouseInfo(entry.path().string(), info)) << name;
    test::TempFolder temp;
    SettingsDatabase db;
    ASSERT_TRUE(db.OpenForDevice(temp.Path(), "defaults"));
    const int profile = InitProfiles(db, "Profile", &info);
    ASSERT_GT(profile, 0);
    std::map<std::string, std::string> stored;
    for (const char* key : shown) ASSERT_TRUE(db.GetConfigValue(profile, key, stored[key])) << key;
    SettingContext ctx;
    ctx.sensorCode = sensors.at(name);
    ctx.dpiCount = std::stoi(stored["dpi_count"]);
    ctx.storedSensorFlag = std::stoi(stored["sensor_flag"]);
    for (const char* key : shown) {
      const CheckedSetting r = CheckSetting(key, stored[key], ctx);
      EXPECT_TRUE(r.ok) << name << " " << key << "=" << stored[key] << ": " << r.error;
      if (r.ok) {
        EXPECT_EQ(r.value, stored[key]) << name << " " << key;
      }
    }
  }
  EXPECT_EQ(files, 2);

  // The store's own defaults, before any description: "sleep_light" 1 is in no list on
  // purpose (shown with no item selected and kept until the user chooses).
  SettingContext ctx;
  ctx.storedSensorFlag = std::stoi(DefaultConfigValue("sensor_flag"));
  ctx.dpiCount = std::stoi(DefaultConfigValue("dpi_count"));
  ctx.sensorCode = 0x77;  // the widest range: the defaults name 26000 DPI
  for (const char* key : shown) {
    const std::string value = DefaultConfigValue(key);
    const CheckedSetting r = CheckSetting(key, value, ctx);
    if (std::string(key) == "sleep_light") {
      EXPECT_EQ(value, "1");
      continue;
    }
    EXPECT_TRUE(r.ok) << key << "=" << value << ": " << r.error;
    if (r.ok) {
      EXPECT_EQ(r.value, value) << key;
    }
  }
}

}  // namespace
}  // namespace tavrick
