#pragma once
// A macro or profile file moved in or out through the open or save dialog: the dialog, the
// exchange call on the chosen path, and a message box (title 26 or 27) when the call refused
// the file or could not write it. A cancelled dialog calls nothing and shows nothing.
#include <functional>
#include <optional>
#include <string>

#include "platform/gui/Types.h"
#include "store/ExchangeFiles.h"

namespace tavrick::ui {

inline constexpr int kTextImportTitle = 26, kTextExportTitle = 27;
inline constexpr int kTextUnreadableFile = 720, kTextRefusedValue = 721, kTextWriteFailed = 722,
                     kTextImportNotStored = 723;

enum class ExportOutcome { kCancelled, kWritten, kFailed };

// The save dialog with one filter ("*.xml") and the suggested name; write gets the chosen
// path and tells whether the file was written. A failed write is shown (722).
ExportOutcome ExportThroughDialog(DUI::HWND owner, const std::string& filterName, const std::string& suggestedName,
                                  const std::function<bool(const std::string& path)>& write);

// The open dialog with one filter ("*.xml"); read gets the chosen path. Nothing when the
// dialog was cancelled; otherwise read's result, which was shown when it was not ok.
std::optional<ImportResult> ImportThroughDialog(DUI::HWND owner, const std::string& filterName,
                                                const std::function<ImportResult(const std::string& path)>& read);

// The message for an import that was not ok: 720 (unreadable), 721 with the refused element
// in place of its "%s" (invalid), 723 (the database refused).
std::string ImportRefusalText(const ImportResult& result);

}  // namespace tavrick::ui
