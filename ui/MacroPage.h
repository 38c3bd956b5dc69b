#pragma once
// The macro page ("macro", ids 150-191, container 53): the stored macros on the left
// (create, rename in place, delete, import and export from a context menu), the shown
// macro's events in the middle (record from the keyboard, insert clicks, keys and pauses,
// move, delete, edit one event) and its delay and loop settings on the right.
//
// Rules the page keeps:
// - The page remembers the shown macro's id; every save goes to it. Any change of the
//   selected row (a click, the edit button, a delete, the arrows) shows that row's macro,
//   so the list's selection and the events shown never belong to two macros.
// - Without a shown macro the event buttons, the move buttons and the editing panel are
//   off: rows added then would belong to nobody.
// - Every change of a macro's events or play settings is stored at once; when buttons of
//   the current profile are bound to it, their macros go out with one button map (command 6).
// - A capture (recording, the value field's key) takes keys only from our focused window,
//   and the key message that follows a taken record reaches no control (Space would click
//   the focused record button, Tab or Enter would move on).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/KeyRecorder.h"
#include "store/Records.h"
#include "ui/NativeKeyState.h"
#include "ui/Page.h"

namespace DUI {
class CRecordList;
class MacroList;
class MControl;
class MenuWnd;
class MEdit;
struct RecordItem;
}  // namespace DUI

namespace tavrick {
class SettingsDatabase;
}

namespace tavrick::ui {

class MacroPage : public Page {
 public:
  enum : int {
    kFrame = 150, kCaptionStrip = 151, kTitle = 152, kListArea = 153, kListTitle = 154, kListFrame = 155,
    kMacroList = 156, kNew = 157, kDelete = 158, kEventArea = 159, kEventTitle = 160, kEventFrame = 161,
    kColumnStrip = 162, kColumnNumber = 163, kColumnEvent = 164, kColumnValue = 165, kEvents = 166,
    kInsert = 167, kDeleteEvent = 168, kDeleteAll = 169, kOptionsArea = 170, kPanel = 171, kRecord = 172,
    kDelayTitle = 173, kDelayNone = 174, kDelayRecorded = 175, kDelayFixed = 176, kDelayFrame = 177,
    kDelayField = 178, kMsLabel = 179, kLoopTitle = 180, kLoopHeld = 181, kLoopToggle = 182, kLoopCount = 183,
    kCountField = 184, kPanelTitle = 185, kKind = 186, kValueField = 187, kButtonChoice = 188,
    kValueLabel = 189, kUp = 190, kDown = 191,
  };
  // Window messages of the two menus (lParam: the item).
  static constexpr unsigned kMacroMenuMessage = 1709, kInsertMenuMessage = 1710;
  enum : int { kItemImport = 101, kItemExport = 102, kItemImportList = 105, kItemExportList = 106 };
  enum : int { kItemKey = 101, kItemDelay = 103, kItemLeft = 105, kItemMiddle = 106, kItemRight = 107 };
  // Raw keyboard capture modes: recording, the value field's key.
  static constexpr int kRecordMode = 1, kFieldMode = 12;
  // What one macro may hold on this page.
  static constexpr int kRecordLimit = 60, kRowLimit = 200, kMaxRecordedPause = 31000;

  MacroPage();
  ~MacroPage() override;

  void Build(PageContext& context) override;
  void Layout(const DUI::CRect& rect, double scale) override;
  bool OnControl(int id, int code, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  void ApplyTexts() override;
  void Refresh() override;
  void ApplyDescription(const MainWindowDescription& description) override;
  void OnRawKeyboard(DUI::LPARAM lParam) override;
  bool OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  bool TakeKeyMessage(const DUI::MSG& msg) override;
  void Dismiss() override;
  void OnMouseOffline() override;
  bool ShowsMousePicture() const override { return false; }

  // What the page shows (tests and the main window).
  int ShownMacro() const { return shown_id_; }
  bool Recording() const { return capture_mode_ == kRecordMode; }
  int CaptureMode() const { return capture_mode_; }
  void StopRecording();
  DUI::MControl* Control(int id) const;

 private:
  SettingsDatabase& Db() const;
  // True while the database is still open on the file the list was read from. The worker
  // opens another model's file when that model becomes current, before the page hears of
  // it: nothing the page holds may be written there. Checked under the database's Hold().
  bool StoreIsShown() const;
  std::string Text(int number) const;
  DUI::HWND Owner() const;
  template <class T>
  T* As(int id) const;
  DUI::MacroList* List() const;
  DUI::CRecordList* Events() const;

  // ---- the macros (MacroPage.cpp) ----
  std::string ListName(const std::string& stored) const;
  void ShowRow(int row);
  void ShowMacro(int macro_id);
  void NewMacro();
  void DeleteMacro();
  void RenameMacro(int row);
  void ChooseDelay(int id);
  void ChooseLoop(int id);
  void StoreSettings();
  void LimitDelayField();
  void LimitCountField();
  void SaveEvents();
  // Bound buttons of the current profile play the changed macro: their macros go out with
  // one button map.
  void SendBoundMacro(int macro_id);
  void EnableEventButtons();
  void MacrosChanged(MacroChange change, int macro_id);
  void Notice(int title, int message);

  // ---- recording and key capture (MacroPageRecord.cpp) ----
  void ToggleRecording();
  void StartRecording();
  void AddRecordedRow(const std::string& text, int type, int value);
  void StartFieldCapture();
  void StopFieldCapture();
  void LockForRecording(bool lock);
  bool DecodeRaw(DUI::LPARAM lParam, KeyEvent& event);
  int NextStamp();

  // ---- inserts and the editing panel (MacroPageEdit.cpp) ----
  void OpenInsertMenu();
  void Insert(int item);
  void InsertPair(int down_type, int up_type, int value, const std::string& name);
  void MoveRow(int delta);
  void DeleteRow();
  void DeleteAllRows();
  void ShowPanel(int row);
  void HidePanel();
  void ChooseKind(int index);
  void ValueFieldClosed();
  void ChooseButton(int index);
  int RowAfterSelection() const;
  // A stamp no row of the list carries, from the clock's low bits on (wrapping unsigned).
  int FreeStamp(int from) const;

  // ---- the macro menu and exchange files (MacroPageFiles.cpp) ----
  void OpenMacroMenu();
  void RunMacroMenu(int item);
  void ImportMacros(bool list);
  void ExportMacros(bool list);

  PageContext context_;
  std::vector<DUI::MControl*> controls_;  // by id - kFrame
  DUI::CRect rect_;
  double scale_ = 1.0;
  int shown_id_ = 0;
  std::string store_;       // the file the list was read from
  int panel_row_ = -1;      // the row the editing panel shows
  int panel_stamp_ = 0;     // and its stamp, remembered when the value field opened
  int panel_kind_ = 0;      // 1 button, 2 key, 3 pause
  int device_type_ = 0;

  // Recording and the value field's capture.
  NativeKeyState key_state_;
  std::unique_ptr<KeyRecorder> recorder_;
  int capture_mode_ = 0;
  int delay_mode_ = 0;
  int fixed_delay_ = 0;
  uint64_t last_event_ = 0;  // clock of the last recorded event
  bool has_last_event_ = false;
  unsigned sequence_ = 0;    // stamps of recorded rows
  bool swallow_key_ = false;
  bool field_taken_ = false;
  int captured_key_ = 0;
  std::string captured_name_;

  std::unique_ptr<DUI::MenuWnd> menu_;
};

}  // namespace tavrick::ui
