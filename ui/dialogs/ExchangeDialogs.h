#pragma once
// Exchange files through the file dialog: the chooser, then the import or export, then a
// message box when it was refused or failed. A cancelled chooser changes nothing and shows
// nothing. The message's title is the caller's (text 26 for imports, 27 for exports); its
// text says why: 720 unreadable, 721 a value this mouse cannot use (naming it), 722 the file
// could not be written, 723 the database refused.
#include <functional>
#include <string>

#include "platform/gui/Types.h"
#include "platform/system/FileDialog.h"
#include "store/ExchangeFiles.h"

namespace tavrick::ui {

// The filters the exchange files are offered with.
inline constexpr const char* kMacroFilter = "Macro (*.xml)";
inline constexpr const char* kProfileSaveFilter = "Profile (*.xml)";
inline constexpr const char* kProfileOpenFilter = "MouseKey (*.xml)";

// The message text for a refused import ("" for a successful one).
std::string ImportFailureText(const ImportResult& result);

// Runs the open dialog and the import; the result has ok false and reason kNone when the
// user cancelled.
ImportResult ImportThroughDialog(DUI::HWND owner, FileDialogRequest request, int title_text,
                                 const std::function<ImportResult(const std::string& path)>& import);
// Runs the save dialog and the writer; true when a file was written.
bool ExportThroughDialog(DUI::HWND owner, FileDialogRequest request, int title_text,
                         const std::function<bool(const std::string& path)>& write);

}  // namespace tavrick::ui
