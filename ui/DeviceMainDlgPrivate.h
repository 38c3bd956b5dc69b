#pragma once
// What the main window's source files share: its private window messages and small helpers.
#include <string>

#include "platform/system/Language.h"
#include "platform/gui/Messages.h"
#include "widgets/core/MControl.h"

namespace tavrick::ui::mainwin {

// Private window messages.
inline constexpr DUI::UINT kTrayCommand = DUI::WM_COMMAND;
inline constexpr DUI::WPARAM kCommandExit = 100;
inline constexpr DUI::WPARAM kCommandShow = 101;
inline constexpr DUI::WPARAM kCommandAbout = 102;
inline constexpr DUI::UINT kEndProgram = 1691;
inline constexpr DUI::LPARAM kEndProgramCode = 610;
inline constexpr DUI::UINT kUpdateOffer = 1692;
inline constexpr DUI::UINT kDownloadPercent = 1694;
inline constexpr DUI::UINT kLanguageChanged = 2022;

inline std::string Text(int number) { return GetLanguageText(number); }

// The profile label: the stored name as shown in the interface language, or "<text 61> n"
// while no name can be read (no database open yet).
std::string ProfileLabel(const std::string& stored, int profile);

template <class T>
T* As(DUI::MControl* c) {
  return dynamic_cast<T*>(c);
}

}  // namespace tavrick::ui::mainwin
