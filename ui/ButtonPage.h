#pragma once
// The button assignment page ("keys", ids 62-108): the mouse picture's callouts (108), the
// button list (68) and the function panel, all in container 50, which the tab strip shows
// and hides with the tab (container 51 stays empty: the strip knows only 50). Choosing a button
// opens the panel; choosing a function there stores it for the current profile, shows what
// the store then holds, and sends the button map (command 6).
//
// Rules the page keeps:
// - Everything shown comes from the store after the write: a failed write shows the old
//   assignment, never the wished one.
// - A selector acts on a choice only (code 2 with an item); opening its list checks nothing,
//   so a list closed without a choice leaves the stored category checked. Nothing with both
//   values 0 is stored except a reset.
// - The left button (key value 0) is never reassigned.
// - A question (reset, restore all) acts on the model, profile and button of the moment it
//   was asked, and only when model and profile still hold after it.
// - The custom key field takes one key per opening (modifiers come from the toggles), then
//   the focus moves to Apply, so a keyboard user is never trapped in it.
#include <memory>
#include <string>
#include <vector>

#include "store/KeyRecorder.h"
#include "store/Records.h"
#include "ui/NativeKeyState.h"
#include "ui/Page.h"

namespace DUI {
class MButton;
class MButton2;
class MButton3;
class MComboBox2;
class MControl;
class MEdit;
class MPicture;
class MText;
class MouseCtrl;
class MouseKeyCtrl;
class CImageButton;
}  // namespace DUI

namespace tavrick {
class SettingsDatabase;
}

namespace tavrick::ui {

class SaveWaitDlg;

class ButtonPage : public Page {
 public:
  // Control ids.
  enum : int {
    kFrame = 62, kCaptionStrip = 63, kTitle = 64, kListArea = 65, kListTitle = 66, kRestoreAll = 67,
    kList = 68, kPanel = 69, kPanelTitle = 70, kReset = 71,
    kMouseLabel = 72, kMouse = 73, kMediaLabel = 74, kMedia = 75, kMacroLabel = 76, kMacro = 77,
    kShortcutLabel = 78, kShortcut = 79, kDpiLabel = 80, kDpi = 81, kSpecialLabel = 82, kSpecial = 83,
    kCustomLabel = 84, kCustom = 85, kFireLabel = 86, kFire = 87, kDisableLabel = 88, kDisable = 89,
    kKeyPanel = 90, kKeyClose = 91, kKeyTitle = 92, kKeyField = 93,
    kCtrl = 94, kWin = 95, kAlt = 96, kShift = 97, kKeyApply = 98,
    kFirePanel = 99, kFireTitle = 100, kCountLabel = 101, kCount = 102, kIntervalLabel = 103, kMsLabel = 104,
    kInterval = 105, kFireApply = 106, kFireClose = 107, kPicture = 108,
  };
  static constexpr int kCaptureMode = 10;

  ButtonPage();
  ~ButtonPage() override;

  void Build(PageContext& context) override;
  void Layout(const DUI::CRect& rect, double scale) override;
  bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  void ApplyTexts() override;
  void Refresh() override;
  void ApplyDescription(const MainWindowDescription& description) override;
  void OnRawKeyboard(DUI::LPARAM lParam) override;
  void Dismiss() override;
  void OnMacrosChanged(MacroChange change, int macro_id) override;

  // For the macro page: a macro was added, removed or renamed. Selector 77 is filled again
  // and the selected button shows its stored assignment again.
  void OnMacroAdded(int macro_id);
  void OnMacroRemoved(int macro_id);
  void OnMacroRenamed(int macro_id);

  // The selected button's key value, -1 when no button is chosen.
  int SelectedKey() const;
  int CaptureMode() const { return capture_mode_; }
  int CapturedKey() const { return captured_key_; }
  bool PanelShown() const;

 private:
  struct Question {
    int model, profile, key;
  };

  SettingsDatabase& Db() const;
  std::string Text(int number) const;
  int Profile() const;
  int Model() const;
  DUI::HWND Owner() const;
  DUI::MControl* Control(int id) const;
  template <class T>
  T* As(int id) const;

  void FillSelectors();
  void FillMacros();
  void SetTexts();
  // The function shown for a button: its stored row, else its description default.
  std::string ShownFunction(const ButtonEntry& button) const;
  void ShowFunctions();
  void ShowAssignment();
  void CheckCategory(int id);
  void ShowSubPanel(int id);  // kKeyPanel, kFirePanel or 0 for none
  void ApplyPanelVisibility();
  void ChooseButton(int index);
  void SetFrameWide(bool wide);
  bool RefuseLeftButton();
  // Stores the assignment of the selected button, shows what the store holds, sends.
  void Assign(int type, int value, int value2, const std::string& description);
  void AfterStore();
  void ResetButton();
  void RestoreAll();
  bool StillHolds(const Question& q) const;
  int IndexOfKey(int key) const;
  void StartCapture();
  void StopCapture();
  void LimitField(int id, int low, int high);
  int ModifierMask() const;

  PageContext context_;
  std::vector<ButtonEntry> buttons_;
  int selected_ = -1;  // index into buttons_
  bool show_savetips_ = false;
  bool wide_ = false;
  int sub_panel_ = 0;
  DUI::CRect rect_;
  std::string picture_;  // the mouse picture in the skin, "" when none
  double scale_ = 1.0;

  // Custom key capture.
  NativeKeyState key_state_;
  std::unique_ptr<KeyRecorder> recorder_;
  int capture_mode_ = 0;
  int captured_key_ = 0;
  std::string captured_name_;
  bool capture_done_ = false;

  std::unique_ptr<SaveWaitDlg> save_wait_;
};

}  // namespace tavrick::ui
