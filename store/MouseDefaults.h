#pragma once
// A model's default settings as its description file gives them: the record the store
// seeds profiles from. It lives with the store, below the device layer that reads the files.
#include <cstdint>
#include <optional>
#include <string>

namespace tavrick {

// "mouse/mouse_info": the model's default settings. An attribute that is missing stays
// empty (std::nullopt), so that copying the defaults leaves that setting as it was.
struct MouseInfo {
  bool found = false;  // the file had a "mouse_info" element

  // light_info
  bool has_light_info = false;
  int32_t default_light = 0;   // "default_light", decimal
  bool light_enable[6] = {};   // "light_1" ... "light_6" "enable" = 1

  // dpi_info
  bool has_dpi_info = false;
  std::optional<std::string> default_dpi;  // "dpi_index"
  std::optional<std::string> dpi_count;    // "dpi_count" and "dpi_flag"
  std::optional<std::string> dpi_value[6]; // "dpi_1" ... "dpi_6" "value"
  std::optional<std::string> dpi_color[6]; // "dpi_1" ... "dpi_6" "color", "#RRGGBB"

  std::optional<int32_t> report_rate;      // "report_rate" "default_value", decimal
  std::optional<std::string> sleep_light;
  std::optional<std::string> move_wakeup;
  std::optional<std::string> move_closelight;
  std::optional<std::string> lod;          // "lod" "value" → "liftoff_height"
  std::optional<int32_t> lod_extra;        // "lod" "lod", decimal; kept for the DPI page
  std::optional<std::string> button_respondtime;
};

// The colour text "#RRGGBB" as red + green * 256 + blue * 65536. The first character is
// dropped whatever it is; the rest is read by its length (2 to 6 digits, see the .cpp);
// any other length, or a non-hexadecimal digit, gives 0 for that part.
uint32_t ParseColorText(const std::string& text);

}  // namespace tavrick
