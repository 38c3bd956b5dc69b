/*
 * Binds the store's name-formatting helpers to the current language's texts, and the settings
 * database singleton to the user data folder, so callers pass only the stored value or the model
 * name.
 */
#include "store/StoreTexts.h"

#include "platform/system/Language.h"
#include "platform/system/Folders.h"
#include "store/KeyFunction.h"
#include "store/MacroNames.h"
#include "store/SettingsDatabase.h"

namespace tavrick {

std::string ShownProfileName(std::string_view stored) { return ProfileDisplayName(stored, GetLanguageText(61)); }

std::string ShownDialogProfileName(std::string_view stored) {
  return ProfileDialogName(stored, GetLanguageText(61));
}

std::string ShownMacroListName(std::string_view name) {
  return MacroListName(name, GetLanguageText(351), GetLanguageText(31));
}

std::string ShownAssignmentName(const KeyAssignment& row) {
  return AssignmentDisplayName(row, GetLanguageText, GetCurrentLanguageId());
}

std::string ShownDefaultAssignmentName(const KeyAssignment& default_entry) {
  return DefaultAssignmentDisplayName(default_entry, GetLanguageText);
}

// False for an empty model name or one holding '/', ".." or a NUL; otherwise the file used is the
// data folder's "db/<model>_data1.db".
bool OpenModelDatabase(const std::string& model) {
  return SettingsDatabase::Instance().OpenForDevice(GetUserDataFolder(), model);
}

}  // namespace tavrick
