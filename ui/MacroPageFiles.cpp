// The macro page's context menu (1709): a macro or the whole list to and from exchange files.
#include "platform/gui/Native.h"
#include "store/SettingsDatabase.h"
#include "ui/MacroPage.h"
#include "ui/MacroPageParts.h"
#include "ui/dialogs/ExchangeDialog.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MenuWnd.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

// Both file dialogs below use this one filter, so import offers the same kind of file that export
// writes.
constexpr const char* kMacroFilter = "Macro (*.xml)";

}  // namespace

void MacroPage::OpenMacroMenu() {
  // No menu opens without the page's dialog or while a recording runs.
  if (!context_.dialog || Recording()) return;
  CPoint at;
  Native::GetCursorPos(&at);
  at.x += 2;
  at.y += 2;
  menu_ = std::make_unique<MenuWnd>(context_.dialog);
  menu_->SetItemColor(Color(0xFFD0DEDB));
  // The menu is placed 2 pixels right of and below the cursor, and its choices go to Owner() as
  // kMacroMenuMessage; if Create fails, no items are added.
  if (!menu_->Create(Owner(), at, kMacroMenuMessage, 150)) return;
  menu_->AddMenu(Text(26).c_str(), kItemImport, "img_menu_item.png");
  // With no macro shown (shown_id_ <= 0) only the single-macro import is offered; the list import
  // and both exports need a shown macro.
  if (shown_id_ > 0) {
    menu_->AddMenu(Text(27).c_str(), kItemExport, "img_menu_item.png");
    menu_->AddMenu(Text(410).c_str(), kItemImportList, "img_menu_item.png");
    menu_->AddMenu(Text(411).c_str(), kItemExportList, "img_menu_item.png");
  }
}

void MacroPage::RunMacroMenu(int item) {
  // A recording may have started while the menu was open, so the choice is checked again; unknown
  // items do nothing.
  if (Recording()) return;
  switch (item) {
    case kItemImport: ImportMacros(false); break;
    case kItemExport: ExportMacros(false); break;
    case kItemImportList: ImportMacros(true); break;
    case kItemExportList: ExportMacros(true); break;
    default: break;
  }
}

void MacroPage::ImportMacros(bool list_file) {
  SettingsDatabase& db = Db();
  const std::optional<ImportResult> result = ImportThroughDialog(Owner(), kMacroFilter, [&](const std::string& path) {
    // Another model may have become current while the file was being chosen.
    auto hold = db.Hold();
    if (!StoreIsShown()) {
      ImportResult other;
      other.reason = ImportFailure::kDatabase;
      return other;
    }
    return list_file ? ImportMacroListFile(db, path) : ImportMacroFile(db, path);
  });
  MacroList* list = List();
  // The list is left as it was when the dialog was cancelled (no result), the import failed, no
  // list exists or the file held no macros.
  if (!result || !result->ok || !list || result->macros.empty()) return;
  for (const ImportedMacro& m : result->macros) {
    list->AddString(ListName(m.name), static_cast<long>(m.id), 0);
    MacrosChanged(MacroChange::Added, m.id);
  }
  // Selects the first imported row, since AddString appends: 5 rows plus 3 imported gives 8, and 8
  // - 3 selects row 5.
  ShowRow(list->GetItemCount() - static_cast<int>(result->macros.size()));
}

void MacroPage::ExportMacros(bool list_file) {
  MacroList* list = List();
  if (!list) return;
  const int row = list->FindItemData(shown_id_);
  // A single export needs the shown macro to be in the list; a list export goes on without one,
  // with an empty name.
  if (!list_file && (shown_id_ <= 0 || row < 0)) return;
  const std::string shown_name = row >= 0 ? list->GetItemText(row) : std::string();
  // The suggested file is "Macros.xml" for the list, or the shown row's text plus ".xml".
  const std::string suggested = (list_file ? std::string("Macros") : shown_name) + ".xml";
  // Copied before the dialog opens, so the export writes the macro shown when it was chosen, even
  // if shown_id_ changes meanwhile.
  const int id = shown_id_;
  SettingsDatabase& db = Db();
  ExportThroughDialog(Owner(), kMacroFilter, suggested, [&](const std::string& path) {
    // Like the import, this runs under the store's hold and fails if another model became current
    // while the file was chosen.
    auto hold = db.Hold();
    if (!StoreIsShown()) return false;
    return list_file ? ExportMacroListFile(db, path) : ExportMacroFile(db, id, shown_name, path);
  });
}

}  // namespace tavrick::ui
