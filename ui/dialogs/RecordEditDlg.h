#pragma once
// The key dialog of the macro page's insert menu ("RecordEditDlg", 360 × 150): a field that
// takes one key per opening from raw keyboard records (Esc, Enter and Tab included), after
// which the focus moves to OK. Enter on OK or a click of it confirms; the close button, Esc
// and every other end cancel. A click on the field (or Space on it) takes another key.
#include <memory>
#include <string>

#include "store/KeyRecorder.h"
#include "ui/NativeKeyState.h"
#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class MEdit;
}

namespace tavrick::ui {

class RecordEditDlg : public KeyboardDialog {
 public:
  static constexpr int kWidth = 360, kHeight = 150;
  static constexpr unsigned kTitleId = 31, kCloseId = 32, kLabelId = 33, kFieldId = 34, kOkId = 35;
  static constexpr const char* kWindowTitle = "RecordEditDlg";

  struct Result {
    bool ok = false;  // closed by OK
    int code = 0;     // the key's virtual-key code, 0 when none was taken
    std::string name;
  };

  RecordEditDlg();
  ~RecordEditDlg() override;
  // Created over the owner, centred, run modally.
  Result Run(DUI::HWND owner);

  int PreTranslateMessage(DUI::MSG* msg) override;
  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;

 protected:
  void InitUI(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;

 private:
  void StartCapture();
  void StopCapture();

  DUI::MEdit* field_ = nullptr;
  NativeKeyState key_state_;
  std::unique_ptr<KeyRecorder> recorder_;
  bool capturing_ = false;
  bool taken_ = false;
  bool swallow_key_ = false;
  Result result_;
};

}  // namespace tavrick::ui
