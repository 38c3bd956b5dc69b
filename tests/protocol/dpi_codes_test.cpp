#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "store/DpiCodes.h"

namespace tavrick {
namespace {

TEST(DpiCodes, ValueToCodeAndBack) {
  struct Case { int sensor; int dpi; int code; int readBack; };
  const Case cases[] = {
      {0x04, 4000, 40, 4500},   // the two directions of 0x04 meet at 4000/4500
      {0x04, 3900, 39, 3900},   {0x04, 8000, 47, 8000},
      {0x05, 6400, 128, 6400},  {0x05, 12000, 184, 12000},
      {0x10, 4800, 48, 4800},   {0x12, 150, 1, 100},       {0x35, 16000, 160, 16000},
      {0x11, 800, 16, 800},     {0x11, 10000, 200, 10000}, {0x11, 12000, 220, 12000},
      {0x11, 12350, 220, 12000},  // no code between 12000 and 13000: rounds down
      {0x11, 13000, 221, 13000},  {0x11, 24000, 232, 24000},
      {0x19, 16000, 160, 16000},  {0x19, 26000, 170, 26000},
      {0x25, 5000, 50, 5000},   {0x25, 7777, 55, 7500},    {0x25, 10000, 60, 10000},
      // 0x26 and 0x96 read back what was sent (they used to drift by 100, 500 and 50).
      {0x26, 1600, 15, 1600},   {0x26, 5000, 49, 5000},    {0x26, 5500, 51, 5500},
      {0x26, 10000, 60, 10000}, {0x26, 200, 1, 200},
      {0x96, 1600, 31, 1600},   {0x96, 100, 1, 100},       {0x96, 32000, 639, 32000},
      {0x95, 1600, 31, 1600},   {0x77, 26000, 519, 26000}, {0x77, 50, 0, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DpiToCode(c.sensor, c.dpi), c.code) << "sensor " << c.sensor << " dpi " << c.dpi;
    EXPECT_EQ(CodeToDpi(c.sensor, static_cast<uint16_t>(c.code)), c.readBack)
        << "sensor " << c.sensor << " code " << c.code;
  }
}

// Every value the page can store for a sensor (what RoundTypedDpi gives for any typed
// number) is sent and read back unchanged, and sits on a slider position that reads back
// the same value within the slider's ends: no drift on a send, a restart or a slider step.
TEST(DpiCodes, EveryValueOnTheScaleSurvivesTheMouseAndTheSlider) {
  const std::pair<int, int> sensors[] = {{0x11, 0},   {0x05, 0},   {0x19, 121}, {0x19, 122}, {0x19, 131},
                                         {0x19, 7},   {0x25, 0},   {0x26, 0},   {0x04, 0},   {0x95, 0},
                                         {0x96, 0},   {0x10, 0},   {0x12, 0},   {0x35, 0},   {0x77, 0}};
  for (auto [sensor, type] : sensors) {
    const DpiSliderScale scale = SliderScaleForSensor(sensor, type);
    int checked = 0;
    for (int typed = 0; typed <= 40000; typed += 25) {
      const int v = RoundTypedDpi(sensor, type, typed);
      const uint16_t code = DpiToCode(sensor, v);
      ASSERT_EQ(CodeToDpi(sensor, code), v) << std::hex << "sensor 0x" << sensor << std::dec << " value " << v;
      const int p = DpiToSliderPosition(sensor, v);
      ASSERT_GE(p, scale.minimum) << "sensor " << sensor << " value " << v;
      ASSERT_LE(p, scale.maximum) << "sensor " << sensor << " value " << v;
      ASSERT_EQ(SliderPositionToDpi(sensor, type, p), v) << "sensor " << sensor << " value " << v;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

// Each row of the sensor table: the slider's ends and labels, and positions ↔ values at the
// ends and around each knee of the scale, both ways.
TEST(DpiCodes, SliderPositionsPerSensor) {
  struct Row {
    int sensor, type, minimum, maximum;
    const char *minText, *maxText;
    std::vector<std::pair<int, int>> points;  // position, value
  };
  const Row rows[] = {
      {0x11, 0, 1, 232, "50", "24000", {{1, 50}, {200, 10000}, {201, 10100}, {220, 12000}, {221, 13000}, {232, 24000}}},
      {0x05, 0, 1, 184, "50", "12000", {{1, 50}, {128, 6400}, {129, 6500}, {184, 12000}}},
      {0x19, 121, 1, 170, "100", "26000", {{1, 100}, {160, 16000}, {161, 17000}, {170, 26000}}},
      {0x19, 122, 1, 176, "100", "32000", {{1, 100}, {176, 32000}}},
      {0x19, 131, 1, 100, "100", "10000", {{1, 100}, {100, 10000}}},
      {0x19, 5, 1, 174, "100", "30000", {{1, 100}, {174, 30000}}},
      {0x25, 0, 1, 60, "100", "10000", {{1, 100}, {50, 5000}, {51, 5500}, {60, 10000}}},
      {0x26, 0, 1, 59, "200", "10000", {{1, 200}, {49, 5000}, {50, 5500}, {59, 10000}}},
      {0x04, 0, 1, 47, "100", "8000", {{1, 100}, {39, 3900}, {40, 4500}, {47, 8000}}},
      {0x95, 0, 2, 520, "100", "26000", {{2, 100}, {32, 1600}, {520, 26000}}},
      {0x96, 0, 2, 640, "100", "32000", {{2, 100}, {32, 1600}, {640, 32000}}},
      {0x10, 0, 1, 48, "100", "4800", {{1, 100}, {48, 4800}}},
      {0x12, 0, 1, 48, "100", "4800", {{1, 100}, {48, 4800}}},
      {0x35, 0, 1, 160, "100", "16000", {{1, 100}, {12, 1200}, {160, 16000}}},
      {0x42, 0, 1, 520, "50", "26000", {{1, 50}, {520, 26000}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "sensor 0x" << std::hex << r.sensor << std::dec << " type " << r.type);
    const DpiSliderScale s = SliderScaleForSensor(r.sensor, r.type);
    EXPECT_EQ(s.minimum, r.minimum);
    EXPECT_EQ(s.maximum, r.maximum);
    EXPECT_STREQ(s.minText, r.minText);
    EXPECT_STREQ(s.maxText, r.maxText);
    for (auto [position, value] : r.points) {
      EXPECT_EQ(SliderPositionToDpi(r.sensor, r.type, position), value) << "position " << position;
      EXPECT_EQ(DpiToSliderPosition(r.sensor, value), position) << "value " << value;
    }
  }
}

TEST(DpiCodes, LevelLimitPerModel) {
  for (auto [type, limit] : std::vector<std::pair<int, int>>{{125, 4}, {126, 4}, {124, 6}, {127, 6}, {1, 6}, {0, 6}})
    EXPECT_EQ(DpiLevelLimit(type), limit) << type;
}

TEST(DpiCodes, CodeNeverNegative) {
  // 0x26 and the default scale subtract 1: a value of 0 must not wrap to 0xFFFF.
  EXPECT_EQ(DpiToCode(0x26, 0), 0);
  EXPECT_EQ(DpiToCode(0x77, 0), 0);
  EXPECT_EQ(DpiToCode(0x77, -500), 0);
}

TEST(DpiCodes, RangePerSensorAndModel) {
  struct Case { int sensor; int type; int min; int max; };
  const Case cases[] = {
      {0x11, 0, 50, 24000},    {0x05, 0, 50, 12000},    {0x19, 121, 50, 26000},
      {0x19, 122, 50, 32000},  {0x19, 131, 50, 10000},  {0x19, 100, 50, 30000},
      {0x25, 0, 100, 10000},   {0x26, 0, 200, 10000},   {0x04, 0, 100, 8000},
      {0x95, 0, 100, 26000},   {0x96, 0, 100, 38000},   {0x10, 0, 100, 4800},
      {0x12, 0, 100, 4800},    {0x35, 0, 100, 16000},   {0x00, 0, 50, 26000},
      {0x11, 121, 50, 24000},  // the model matters only for 0x19
  };
  for (const auto& c : cases) {
    const DpiRange r = DpiRangeForSensor(c.sensor, c.type);
    EXPECT_EQ(r.minimum, c.min) << c.sensor << "/" << c.type;
    EXPECT_EQ(r.maximum, c.max) << c.sensor << "/" << c.type;
  }
  EXPECT_EQ(LimitDpi(100000, {50, 24000}), 24000);
  EXPECT_EQ(LimitDpi(10, {50, 24000}), 50);
  EXPECT_EQ(LimitDpi(800, {50, 24000}), 800);
}

}  // namespace
}  // namespace tavrick
