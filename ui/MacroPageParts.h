#pragma once
// What the macro page's files share: the typed control lookup, the radio groups and the
// mouse buttons the editing panel offers.
#include <vector>

#include "ui/MacroPage.h"
#include "widgets/core/MControl.h"

namespace tavrick::ui {

template <class T>
T* MacroPage::As(int id) const {
  return dynamic_cast<T*>(Control(id));
}

namespace macro_page {

inline constexpr const char* kDelayGroup = "IDC_MACRO_STC_DELAYSET";
inline constexpr const char* kLoopGroup = "IDC_MACRO_RADIO_LOOP1";

// The button choice (188): item text and data, and what the data means for an event.
struct ButtonChoice {
  int text;
  long data;
  const char* name;
  int code;
};
const std::vector<ButtonChoice>& ButtonChoices();

// Event row types.
inline constexpr int kPause = 1, kKeyDown = 2, kKeyUp = 3, kButtonDown = 4, kButtonUp = 5;

}  // namespace macro_page
}  // namespace tavrick::ui
