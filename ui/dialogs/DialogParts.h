#pragma once
// The pieces the program's dialogs are built from, made the same way everywhere: labels,
// skinned push buttons (tab stops), the animated bar.
#include <string>

#include "widgets/controls/MButton.h"
#include "widgets/controls/MProgress.h"
#include "widgets/controls/MText.h"
#include "widgets/core/MDialog.h"

namespace tavrick::ui {

inline constexpr DUI::Color kDialogTitleColor{0xFFE6F0EE};
inline constexpr DUI::Color kDialogTextColor{0xFFC8D0D5};
inline constexpr DUI::Color kDialogQuietColor{0xFF969696};

DUI::MText* MakeLabel(DUI::MDialog& d, unsigned id, DUI::CRect r, const std::string& text, int size,
                      DUI::Color color, unsigned hAlign = DUI::DT_CENTER, bool multiLine = false);
// "img_button.png" with 4 frames, the program font at the size, a tab stop.
DUI::MButton* MakeButton(DUI::MDialog& d, unsigned id, DUI::CRect r, const std::string& text, int size = 16);
DUI::MProgress* MakeBar(DUI::MDialog& d, const char* className, unsigned id, DUI::CRect r);

}  // namespace tavrick::ui
