#pragma once
// Starting with the desktop session: a desktop entry in the user's autostart folder,
// GetAutostartFolder() + "<device name>.desktop", that runs the program with "-autorun".
//
// The entry is on when that file exists and can be read. It is written whole (a temporary
// file in the same folder, then a rename) and its Exec line names the program by its whole
// path in double quotes, escaped so that any path a desktop session can run comes back
// unchanged: inside the quotes `"`, `` ` ``, `$` and `\` get a backslash and `%` becomes
// `%%`, then every backslash is doubled once more because the value is also an escaped
// string. A path the format cannot carry (empty, relative, a control character such as a
// line break, or not UTF-8) gets no entry.
#include <optional>
#include <string>
#include <string_view>

namespace tavrick {

// The entry's path; "" without a home folder or when the device name is no safe file name.
std::string AutostartFilePath();

// The path of the running program (/proc/self/exe); "" when it cannot be read.
std::string RunningProgramPath();

// One argument of an Exec line, quoted and escaped as above (the string-level doubling
// included); nothing when the argument cannot be carried.
std::optional<std::string> QuoteExecArgument(std::string_view argument);

// The whole entry for a program; nothing when the program's path or the name cannot be
// carried.
std::optional<std::string> AutostartEntry(std::string_view name, std::string_view program);

// The entry exists and can be read.
bool IsAutostartOn();

// Writes the entry for the program (creating the folder). False when nothing was written.
bool EnableAutostart(std::string_view program);
// Removes the entry. True when there is none afterwards.
bool DisableAutostart();

}  // namespace tavrick
