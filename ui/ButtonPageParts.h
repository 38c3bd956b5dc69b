#pragma once
// What the button page's files share: the function panel's selectors and categories, and the
// typed control lookup.
#include <vector>

#include "ui/ButtonPage.h"
#include "widgets/core/MControl.h"

namespace tavrick::ui {

template <class T>
T* ButtonPage::As(int id) const {
  return dynamic_cast<T*>(Control(id));
}

namespace button_page {

// Selector items: interface text (0: the literal) → item data.
struct SelectorItem {
  int text;
  const char* literal;
  long data;
};
struct Selector {
  int id;
  int type;
  std::vector<SelectorItem> items;
};

// The selectors of the function panel, in the panel's order.
const std::vector<Selector>& Selectors();
const Selector* SelectorOf(int id);

// The category control that shows a function type.
int CategoryOf(int type);

inline constexpr int kCategoryIds[] = {ButtonPage::kMouse,    ButtonPage::kMedia, ButtonPage::kMacro,
                                       ButtonPage::kShortcut, ButtonPage::kDpi,   ButtonPage::kSpecial,
                                       ButtonPage::kCustom,   ButtonPage::kFire,  ButtonPage::kDisable};

}  // namespace button_page
}  // namespace tavrick::ui
