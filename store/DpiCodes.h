#pragma once
// DPI values as the mice exchange them: every sensor has its own 16-bit code scale and its
// own range. Sending limits a value to the range first (LimitDpi), then converts it.
#include <cstdint>

namespace tavrick {

struct DpiRange {
  int minimum = 50;     // also the smallest step the sensor offers
  int maximum = 26000;
};

// The range before any mouse reported its sensor.
inline constexpr DpiRange kDefaultDpiRange{50, 26000};

// Range of a sensor; sensor 0x19 depends on the model (device type).
DpiRange DpiRangeForSensor(int sensorCode, int deviceType);

// Clamps a stored value into the range.
int LimitDpi(int dpi, DpiRange range);

// DPI value → the code sent to the mouse. The result is never negative and fits 16 bits.
uint16_t DpiToCode(int sensorCode, int dpi);

// Code read from the mouse → DPI value; the inverse of DpiToCode for every value on the
// sensor's scale (RoundTypedDpi), so a level sent and read back keeps its value.
int CodeToDpi(int sensorCode, uint16_t code);

// The most DPI levels a model offers: 4 for device types 125 and 126, else 6.
int DpiLevelLimit(int deviceType);

}  // namespace tavrick

namespace tavrick {

// A DPI value typed by the user, brought down onto the sensor's own scale and limited to its
// range (the DPI page's rule for the inline editor): 0x11 12375 → 12000, 0x25 7777 → 7500,
// 0x04 4000 → 3900 (4000 has no code of its own), unknown 0 → 50.
int RoundTypedDpi(int sensorCode, int deviceType, int value);

// The DPI slider of a sensor: its highest position, its lowest (1 unless the sensor sets
// one) and its end labels.
struct DpiSliderScale {
  int maximum = 520;
  int minimum = 1;
  const char* minText = "50";
  const char* maxText = "26000";
};
DpiSliderScale SliderScaleForSensor(int sensorCode, int deviceType);
// DPI value → slider position, and back; the two are inverse on the sensor's scale.
int DpiToSliderPosition(int sensorCode, int value);
int SliderPositionToDpi(int sensorCode, int deviceType, int position);

}  // namespace tavrick
