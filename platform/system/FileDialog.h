#pragma once
// The desktop's file choosers, which the program's open and save dialogs try in order:
//   1. the desktop portal (org.freedesktop.portal.FileChooser over the session bus),
//   2. kdialog or zenity from PATH (kdialog first under KDE),
//   3. the program's own dialog (ui/dialogs/LumetFileDlg; nothing of it lives here).
// TAVRICK_FILE_DIALOG=portal|kdialog|zenity|lumet forces one way.
//
// A chooser runs on a thread of its own; the caller keeps its own loop going and is told
// through onDone (called on that thread) when the answer is there. Cancel ends it unanswered:
// the portal's request is closed, a child program is killed by its pid.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrick {

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string filterName;        // the filter's label
  std::string pattern = "*.xml";
  std::string suggestedName;     // save: the proposed file name
  std::string folder;            // where it starts; empty: the chooser's own choice
  unsigned long parentX11 = 0;   // the owner's X11 window; 0 when unknown
};

struct FileDialogResult {
  bool chosen = false;
  std::string path;
  std::string fileTitle;  // the name without its folder
};

enum class FileDialogWay { Portal, KDialog, Zenity, Lumet };

const char* FileDialogWayName(FileDialogWay way);
// The order to try: the forced way alone, else portal, kdialog/zenity (kdialog first when
// XDG_CURRENT_DESKTOP names KDE), lumet.
std::vector<FileDialogWay> FileDialogOrder();

class DesktopFileDialog {
 public:
  // Starts the chooser. Null when that way is not available here (no portal on the session
  // bus, no such program on PATH): the caller tries the next one.
  static std::unique_ptr<DesktopFileDialog> Start(FileDialogWay way, const FileDialogRequest& request,
                                                  std::function<void()> onDone);
  virtual ~DesktopFileDialog() = default;
  virtual bool Done() const = 0;
  // Valid once Done().
  virtual FileDialogResult Result() const = 0;
  // Ends it unanswered and waits until its thread is gone; Done() is true afterwards.
  virtual void Cancel() = 0;
};

// "file:///a%20b.xml" -> "/a b.xml"; empty for anything but a local file URI or a bad escape.
std::string FilePathFromUri(std::string_view uri);
// The arguments a chooser program is started with (without the program name).
std::vector<std::string> ChooserArguments(FileDialogWay way, const FileDialogRequest& request);
// The program's path on PATH, empty when there is none.
std::string FindOnPath(const std::string& program);
// The name after the last "/".
std::string FileTitleOf(const std::string& path);

}  // namespace tavrick
