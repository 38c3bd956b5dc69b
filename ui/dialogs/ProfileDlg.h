#pragma once
// The profile dialog under the main window's profile selector: the model's profiles in table
// order (renamed in place by a right press or F2), Import (32) and Export (33).
//
// It reports to the notify window with message 1705, posted, so the main window acts after
// this dialog's loop has returned:
//   a click on a row (or Enter)      1705 (0, that profile), closed
//   button 32 / 33                   1705 (1 / 2, the selected profile), closed
//   deactivation (a press on the     1705 (0, the profile renamed last) when a rename
//   main window, Esc)                happened, closed
// A rename is stored at once for the row it was made on; an empty name is refused and the
// row shows the old name again.
//
// The owner stays enabled while it runs (like a menu), so that a press on the main window
// deactivates it; it has its own nested loop, which keeps painting and posted work going.
#include <string>

#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class DListBox;
}

namespace tavrick {
class SettingsDatabase;
}

namespace tavrick::ui {

inline constexpr DUI::UINT kProfileDialogMessage = 1705;

class ProfileDlg : public KeyboardDialog {
 public:
  static constexpr unsigned kAreaId = 30, kListId = 31, kImportId = 32, kExportId = 33;
  static constexpr int kHeight = 205;
  static constexpr const char* kWindowTitle = "ProfileDlg";

  ProfileDlg(SettingsDatabase& db, DUI::HWND notify, int currentProfile);
  // Shown at the screen rectangle over the owner and run until it closes; the close code.
  DUI::UINT Run(DUI::HWND owner, DUI::CRect screen);
  DUI::DListBox* List() const { return m_list; }

  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;

 protected:
  void InitUI(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;

 private:
  void Deactivated();
  void Rename(int row);
  void Finish(DUI::WPARAM kind, int profile);

  SettingsDatabase& m_db;
  DUI::HWND m_notify;
  int m_current;
  DUI::DListBox* m_list = nullptr;
  int m_renamed = 0;
  bool m_wasActive = false;
  bool m_closing = false;
  bool m_report = false;
  DUI::WPARAM m_kind = 0;
  int m_profile = 0;
};

}  // namespace tavrick::ui
