#pragma once
// Writes a headless window's last frame into build/screenshots/ (next to the program
// folder), for a person to look at after a run.
#include <string>

#include "platform/gui/Types.h"

namespace tavrick::test {

void WriteScreenshot(DUI::HWND window, const std::string& name);

}  // namespace tavrick::test
