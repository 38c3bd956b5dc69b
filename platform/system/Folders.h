#pragma once
// The folders in which every file of the program is found. Each result ends with "/".
//
// The roots follow the XDG base directories, so tests and unusual set-ups can move them
// with the same environment variables:
//   program folder   TAVRICK_PROGRAM_FOLDER, else the folder of /proc/self/exe
//   user data        $XDG_DATA_HOME (default ~/.local/share) + "/<device name> Files/"
//   settings         $XDG_CONFIG_HOME (default ~/.config) + "/<device name>/"
// The device name is base::DeviceName() at the time of the call (Manager's device name is the
// same value). Without HOME (or with a
// relative one) the home folder is the password database's; when there is none either, the
// user folders are "" and every file in them is refused (never a folder at the root).
#include <string>
#include <string_view>

namespace tavrick {

// $HOME when absolute, else the password database's home of the real user id, else "".
std::string GetHomeFolder();
std::string GetProgramFolder();
std::string GetSkinFolder();       // program folder + "skins/" + base::SkinTheme()
std::string GetUserDataFolder();   // "" without a home folder
std::string GetSettingsFolder();   // holds settings.ini, the program's per-user values; "" likewise
// $XDG_CONFIG_HOME (default ~/.config) + "/autostart/": the desktop session's log-in starts;
// "" without a home folder.
std::string GetAutostartFolder();
// $XDG_STATE_HOME (default ~/.local/state) + "/tavrick/": state kept between runs that is
// neither settings nor data (the emulated mice's memory); "" without a home folder.
std::string GetStateFolder();

// Makes sure the folder exists, creating every missing level from the top. True when it
// exists afterwards (created now or already there).
bool CreateFolderTree(const std::string& path);

// True when the text can be used as one file or folder name inside a folder of ours: it
// holds no "/" and no NUL and is not "." or "..". Values from config.xml that become
// names are checked with it, so a hostile file cannot reach outside its folder.
bool IsSafeFileName(std::string_view name);

}  // namespace tavrick
