#pragma once
// The program's own open and save dialog ("FileDlg", 560 × 420), used when the desktop offers
// no file chooser: the folder line, the folders and then the "*.xml" files of the folder (no
// hidden entries), the name field, Up (704), OK (20) and Cancel (25).
//
// Keys: Enter opens the selected folder or accepts; Backspace (outside the name field) goes
// up; Esc cancels. Names that are not UTF-8 are shown with replacement marks and opened by
// their bytes. A folder that cannot be read shows text 706. Saving appends a missing ".xml"
// and asks (text 705) before replacing any file.
#include <string>
#include <vector>

#include "platform/system/FileDialog.h"
#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class DListBox;
class MEdit;
class MText;
}  // namespace DUI

namespace tavrick::ui {

class LumetFileDlg : public KeyboardDialog {
 public:
  static constexpr int kWidth = 560, kHeight = 420;
  static constexpr unsigned kFolderId = 31, kListId = 32, kNameLabelId = 33, kNameId = 34;
  static constexpr unsigned kUpId = 35, kOkId = 36, kCancelId = 37, kTitleId = 38;
  static constexpr const char* kWindowTitle = "FileDlg";

  explicit LumetFileDlg(FileDialogRequest request);
  // Runs modally over the owner.
  FileDialogResult Run(DUI::HWND owner);

  // The folder shown and its entries (folders first), as the list holds them.
  struct Entry {
    std::string name;  // the bytes on disk
    bool folder = false;
  };
  // Reads a folder: folders, then "*.xml" files, each sorted, no hidden entries. False when
  // the folder cannot be read.
  static bool ListFolder(const std::string& folder, const std::string& pattern, std::vector<Entry>& out);
  const std::string& Folder() const { return m_folder; }
  DUI::DListBox* List() const { return m_list; }

 protected:
  void InitUI(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;
  bool OnDialogKey(unsigned key) override;

 private:
  void Open(const std::string& folder);
  void Up();
  void Accept();
  std::string NameText() const;

  FileDialogRequest m_request;
  FileDialogResult m_result;
  std::string m_folder;
  std::vector<Entry> m_entries;
  DUI::DListBox* m_list = nullptr;
  DUI::MEdit* m_name = nullptr;
  DUI::MText* m_folderLine = nullptr;
};

// Shows the open or save dialog over the owner, the first available way of FileDialogOrder:
// a desktop chooser runs while the owner is disabled and the loop keeps painting and posted
// work going; a quit cancels it and is posted again. Saving appends a missing ".xml" and asks
// (text 705) before replacing a file the chooser did not confirm.
FileDialogResult RunFileDialog(DUI::HWND owner, FileDialogRequest request);

}  // namespace tavrick::ui
