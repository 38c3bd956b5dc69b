/*
 * Wraps an XML import or export around RunFileDialog: Request builds a one-filter request, the
 * caller's read or write callback runs on the chosen path, and a failure is logged and shown in a
 * one-button message box before the outcome is returned. ImportRefusalText picks that message from
 * the result's reason.
 */
#include "ui/dialogs/ExchangeDialog.h"

#include "base/Trace.h"
#include "platform/system/FileDialog.h"
#include "platform/system/Language.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "ui/dialogs/MessageBox.h"

namespace tavrick::ui {

namespace {

FileDialogRequest Request(bool save, const std::string& filterName, const std::string& suggestedName) {
  FileDialogRequest r;
  r.save = save;
  r.filterName = filterName;
  r.pattern = "*.xml";
  r.suggestedName = suggestedName;
  return r;
}

}  // namespace

std::string ImportRefusalText(const ImportResult& result) {
  switch (result.reason) {
    case ImportFailure::kInvalid: {
      // A language file's text is data: only its first "%s" is replaced, nothing is formatted.
      std::string text = GetLanguageText(kTextRefusedValue);
      // Text without a "%s" is shown as it stands, without the refused element.
      const size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, result.Describe());
      return text;
    }
    case ImportFailure::kDatabase:
      return GetLanguageText(kTextImportNotStored);
    case ImportFailure::kUnreadable:
    // Unreadable files and a reason of kNone both fall through to the unreadable-file message.
    case ImportFailure::kNone:
      break;
  }
  return GetLanguageText(kTextUnreadableFile);
}

ExportOutcome ExportThroughDialog(DUI::HWND owner, const std::string& filterName, const std::string& suggestedName,
                                  const std::function<bool(const std::string& path)>& write) {
  const FileDialogResult chosen = RunFileDialog(owner, Request(true, filterName, suggestedName));
  if (!chosen.chosen) return ExportOutcome::kCancelled;
  if (write(chosen.path)) return ExportOutcome::kWritten;
  base::Trace(base::TraceLevel::Warning, "exchange file not written: %s", chosen.path.c_str());
  ShowMessageBox(owner, GetLanguageText(kTextWriteFailed), GetLanguageText(kTextExportTitle), kMessageBoxOneButton);
  return ExportOutcome::kFailed;
}

std::optional<ImportResult> ImportThroughDialog(DUI::HWND owner, const std::string& filterName,
                                                const std::function<ImportResult(const std::string& path)>& read) {
  // Opening never suggests a name.
  const FileDialogResult chosen = RunFileDialog(owner, Request(false, filterName, ""));
  if (!chosen.chosen) return std::nullopt;
  ImportResult result = read(chosen.path);
  // A refused import is still returned after its message, so the caller can inspect its reason.
  if (!result.ok) {
    base::Trace(base::TraceLevel::Warning, "exchange file %s not imported: %s", chosen.path.c_str(),
                result.Describe().c_str());
    ShowMessageBox(owner, ImportRefusalText(result), GetLanguageText(kTextImportTitle), kMessageBoxOneButton);
  }
  return result;
}

}  // namespace tavrick::ui
