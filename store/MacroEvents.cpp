/*
 * Builds the text shown for a stored macro event from its type and value alone. Pauses read as
 * milliseconds, and key and button events as an arrow plus a name, taken from KeyNameOfCode or
 * MacroButtonName. A code or bit without a name falls back to its decimal number.
 */
#include "store/MacroEvents.h"

#include "store/KeyRecorder.h"
#include "store/Records.h"

namespace tavrick {

const char* MacroButtonName(int bit) {
  switch (bit) {
    case 1: return "LB";
    case 2: return "RB";
    case 4: return "MB";
    case 8: return "Backward";
    case 16: return "Forward";
    default: return nullptr;
  }
}

std::string MacroEventText(int type, int value) {
  constexpr char kDown[] = "\xE2\x86\x93  ";  // U+2193
  constexpr char kUp[] = "\xE2\x86\x91  ";    // U+2191
  switch (type) {
    case kMacroEventPause: return std::to_string(value) + " ms";
    case kMacroEventKeyDown:
    case kMacroEventKeyUp: {
      std::string name = KeyNameOfCode(value);
      if (name.empty()) name = std::to_string(value);
      return (type == kMacroEventKeyDown ? kDown : kUp) + name;
    }
    case kMacroEventButtonDown:
    case kMacroEventButtonUp: {
      const char* name = MacroButtonName(value);
      // Button values are single bits, so a combined value such as 3 has no name and shows as "3"
      // after the arrow.
      return (type == kMacroEventButtonDown ? kDown : kUp) + std::string(name ? name : std::to_string(value));
    }
    default: return {};
  }
}

}  // namespace tavrick
