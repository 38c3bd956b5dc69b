#pragma once
// The two update progress dialogs: UpdateProcessDlg while the program's installer downloads,
// UpdateTipDlg while the mouse's firmware is fetched and flashed.
//
//   state     event                                  next      what shows
//   running   SetPercent(p)                          running   bar and text at p clamped to 0..100
//   running   close request (window manager, Esc)    running   ignored: the work goes on
//   running   Finish()                               ended     closed with OK
//   running   ShowFailure(text)                      failed    the text and close button 34
//   failed    click 34, Enter, Esc, close request    ended     closed
#include <string>

#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class MProgress;
class MText;
}  // namespace DUI

namespace tavrick::ui {

class UpdateProgressDialog : public KeyboardDialog {
 public:
  static constexpr int kWidth = 360, kHeight = 100, kFailedHeight = 170;
  static constexpr unsigned kCloseId = 34;

  // 0..100 (outside clamped).
  virtual void SetPercent(int percent) = 0;
  // Ends the run: the text replaces the progress, the close button appears and takes Enter and Esc.
  void ShowFailure(const std::string& text);
  // The work ended well: the dialog closes with OK.
  void Finish();
  bool IsRunning() const { return !m_failed; }
  // Created over the owner, centred; ShowModal runs it.
  bool CreateOver(DUI::HWND owner);

  DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;

 protected:
  virtual const char* Title() const = 0;
  // Lays the failed dialog out: the text label, the bar hidden.
  virtual void LayOutFailure(const std::string& text) = 0;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;
  int OnUserCloseWindow(DUI::WPARAM wParam, DUI::LPARAM lParam) override;
  static int Clamp(int percent) { return percent < 0 ? 0 : percent > 100 ? 100 : percent; }

  DUI::MProgress* m_bar = nullptr;
  bool m_failed = false;
  bool m_finishing = false;
};

// The program's installer download: label 31 "Downloading: 55%", bar 32.
class UpdateProcessDlg : public UpdateProgressDialog {
 public:
  static constexpr unsigned kLabelId = 31, kBarId = 32;
  static constexpr const char* kWindowTitle = "UpdateProcessDlg";
  void SetPercent(int percent) override;

 protected:
  const char* Title() const override { return kWindowTitle; }
  void InitUI(DUI::CRect client) override;
  void LayOutFailure(const std::string& text) override;
  DUI::MText* m_label = nullptr;
};

// The firmware update: title 31 (text 596) stays; status 33 (text 592 at first) takes the
// progress; bar 32.
class UpdateTipDlg : public UpdateProgressDialog {
 public:
  static constexpr unsigned kTitleId = 31, kBarId = 32, kStatusId = 33;
  static constexpr const char* kWindowTitle = "UpdateTipDlg";
  void SetPercent(int percent) override;
  // The flashing procedure's progress line.
  void SetStatus(const std::string& text);

 protected:
  const char* Title() const override { return kWindowTitle; }
  void InitUI(DUI::CRect client) override;
  void LayOutFailure(const std::string& text) override;
  DUI::MText* m_title = nullptr;
  DUI::MText* m_status = nullptr;
};

}  // namespace tavrick::ui
