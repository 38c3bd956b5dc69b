#pragma once
// The texts and limits of macro events as the store keeps them. An event's text is a
// function of its type and value alone, so texts that arrive from elsewhere (exchange files)
// are rebuilt here rather than trusted.
#include <string>

namespace tavrick {

// What one macro can hold: the mouse takes at most 101 events that are not pauses (the
// transfer's part byte limits it), and a macro keeps at most 1000 rows in all.
constexpr int kMacroMaxDeviceEvents = 101;
constexpr int kMacroMaxRows = 1000;
// The longest pause one event row holds, in milliseconds (the device's 16-bit delay).
constexpr int kMacroMaxPause = 65535;

// The name of a mouse-button bit of an event of type 4 or 5 ("LB", "RB", "MB",
// "Backward", "Forward"), or null for any other value.
const char* MacroButtonName(int bit);

// The text shown for an event: "%d ms" for a pause, an arrow (U+2193 pressed, U+2191
// released) and two spaces before the key or button name for the others. A key code
// without a name shows its number; an unknown type gives "".
std::string MacroEventText(int type, int value);

}  // namespace tavrick
