#pragma once
// Who the program is, for every layer that names files after it: the device name (the
// configuration's caption, which names the settings and user data folders) and the skin theme.
// The widget library's Manager and the program's folders read the same values from here.
#include <string>

namespace base {

inline constexpr const char* kDefaultDeviceName = "Orvell Tavrick";

void SetDeviceName(const std::string& name);
const std::string& DeviceName();

// The skin theme sub-folder, always "theme1/".
std::string SkinTheme();

}  // namespace base
