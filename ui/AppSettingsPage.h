#pragma once
// The application settings page, reached by the frame's settings button: the interface
// language, starting at log-in (with the start-minimised option), what closing the window
// does, the software update line, restoring the mouse's defaults and the links.
//
// Ids 272-291 in container 56. Every choice is written at once: the language to "LCID",
// the log-in start to the autostart entry (platform/system/Autostart.h), the options to
// "autorun_minimize" and "exit_mode" of the settings file. After every write the controls
// show what is stored, so a write that failed leaves them as they were. A new language
// is made current and the window is told (message 2022) to read every text again.
#include <string>
#include <vector>

#include "ui/Page.h"
#include "ui/PageControls.h"

namespace DUI {
class MControl;
class MComboBox;
class CCheckButton;
class CRadioButton;
}  // namespace DUI

namespace tavrick::ui {

class AppSettingsPage : public Page {
 public:
  enum : int {
    kBackground = 272, kReturn = 273, kVersion = 274, kUpdateState = 275, kUpdate = 276, kRestore = 277,
    kLanguageLabel = 278, kLanguage = 279, kStartLabel = 280, kAutostart = 281, kMinimised = 282,
    kSeparator1 = 283, kSeparator2 = 284, kCloseLabel = 285, kHideToTray = 286, kExitProgram = 287,
    kLinksLabel = 288, kWebsite = 289, kFeedback = 290, kQa = 291,
  };
  // Message 2022: every text of the main window is read again.
  static constexpr unsigned kLanguageChangedMessage = 2022;

  void Build(PageContext& context) override;
  void Layout(const DUI::CRect& rect, double scale) override;
  bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  void ApplyTexts() override;
  void Refresh() override {}
  void ApplyDescription(const MainWindowDescription&) override {}
  void Dismiss() override;

  // Shows what is stored: the current language, the autostart entry, "autorun_minimize"
  // and "exit_mode".
  void ShowStored();
  // The languages the selector offers, in its order.
  std::vector<int> OfferedIds() const;
  DUI::MControl* Control(int id) const;

 private:
  void ChooseLanguage();
  void ToggleAutostart();
  std::string Text(int number) const;

  PageContext m_context;
  PageControls m_controls{kBackground, kQa};
  DUI::MComboBox* m_language = nullptr;
  DUI::CCheckButton* m_autostart = nullptr;
  DUI::CCheckButton* m_minimised = nullptr;
  DUI::CRadioButton* m_hide = nullptr;
  DUI::CRadioButton* m_exit = nullptr;
};

}  // namespace tavrick::ui
