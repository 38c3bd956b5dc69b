/*
 * Import and export through the file chooser with a caller-chosen title text, which is both the
 * dialog's title when the request has none and the title of any failure message. Each direction
 * forces the request's save flag, so callers need not set it.
 */
#include "ui/dialogs/ExchangeDialogs.h"

#include "base/Trace.h"
#include "platform/system/Language.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "ui/dialogs/MessageBox.h"

namespace tavrick::ui {

std::string ImportFailureText(const ImportResult& result) {
  switch (result.reason) {
    case ImportFailure::kNone: return "";
    case ImportFailure::kUnreadable: return GetLanguageText(720);
    case ImportFailure::kDatabase: return GetLanguageText(723);
    case ImportFailure::kInvalid: {
      std::string text = GetLanguageText(721);
      const size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, result.Describe());
      return text;
    }
  }
  // Reached only for a reason value outside the listed enumerators.
  return "";
}

ImportResult ImportThroughDialog(DUI::HWND owner, FileDialogRequest request, int title_text,
                                 const std::function<ImportResult(const std::string& path)>& import) {
  request.save = false;
  if (request.title.empty()) request.title = GetLanguageText(title_text);
  const FileDialogResult chosen = RunFileDialog(owner, request);
  // An empty path counts as a cancel too: a default ImportResult comes back and import is never
  // called.
  if (!chosen.chosen || chosen.path.empty()) return {};
  ImportResult result = import(chosen.path);
  if (!result.ok) {
    // A refusal that gives no reason is reported as a database refusal, so the message box never
    // gets the empty text that kNone maps to.
    if (result.reason == ImportFailure::kNone) result.reason = ImportFailure::kDatabase;
    base::Trace(base::TraceLevel::Warning, "import of %s refused: %s", chosen.path.c_str(), result.Describe().c_str());
    ShowMessageBox(owner, ImportFailureText(result), GetLanguageText(title_text), kMessageBoxOneButton);
  }
  return result;
}

bool ExportThroughDialog(DUI::HWND owner, FileDialogRequest request, int title_text,
                         const std::function<bool(const std::string& path)>& write) {
  request.save = true;
  if (request.title.empty()) request.title = GetLanguageText(title_text);
  const FileDialogResult chosen = RunFileDialog(owner, request);
  // As with import, an empty path ends the call before write runs, with nothing shown.
  if (!chosen.chosen || chosen.path.empty()) return false;
  if (write(chosen.path)) return true;
  base::Trace(base::TraceLevel::Warning, "export to %s failed", chosen.path.c_str());
  ShowMessageBox(owner, GetLanguageText(722), GetLanguageText(title_text), kMessageBoxOneButton);
  return false;
}

}  // namespace tavrick::ui
