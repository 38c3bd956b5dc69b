#pragma once
#include <string>

namespace base {

// The folder the program's files are found in (config.xml, language/, skins/, font/), ending
// with "/": TAVRICK_PROGRAM_FOLDER when set (tests and unusual installs), else the folder of
// /proc/self/exe. Read anew on every call, so a change of the variable takes effect at once.
std::string ProgramFolder();

}  // namespace base
