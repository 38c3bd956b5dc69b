#pragma once
// The colour dialog of the lighting and DPI pages: a palette, a preview, red/green/blue fields
// and eight preset swatches over an owner it holds modal.
//
// The chosen colour starts as the caller's and is one value that the palette, the fields and
// the preview always show: a palette pick (a press, a drag's release, a bar drag), a typed
// field (limited to 0..255 and written back) and a preset each replace it. OK returns it; the
// close button, Esc, the window manager's close and the pop-up dismissal return nothing, so
// the caller keeps its colour. Black is a colour like any other.
#include <optional>

#include "platform/gui/Types.h"
#include "ui/dialogs/KeyboardDialog.h"

namespace DUI {
class MPalette;
class CArea;
class MEdit;
}  // namespace DUI

namespace tavrick::ui {

class MousePaletteDlg : public KeyboardDialog {
 public:
  static constexpr int kWidth = 330, kHeight = 320;
  static constexpr const char* kWindowTitle = "PaletteDlg";
  static constexpr unsigned kCaptionId = 30, kCloseId = 31, kPaletteId = 32, kPreviewId = 33;
  static constexpr unsigned kRedLabelId = 34, kRedId = 37, kFirstPresetId = 40, kOkId = 48;
  static constexpr int kPresetCount = 8;
  static constexpr DUI::COLORREF kPresets[kPresetCount] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF,
                                                      0xFF00FF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};

  explicit MousePaletteDlg(DUI::COLORREF start);
  // Creates the dialog centred over the owner and runs it modally.
  std::optional<DUI::COLORREF> Run(DUI::HWND owner);
  // The colour OK would return now.
  DUI::COLORREF GetResult() const { return m_result; }

 protected:
  void InitUI(DUI::CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  bool OnEscape() override;

 private:
  // Shows the colour everywhere but the source of the change.
  void Show(DUI::COLORREF color, bool palette, bool fields);
  void TakeTypedColour(unsigned fieldId);
  void ClearPresetChecks();

  DUI::COLORREF m_result;
  DUI::MPalette* m_palette = nullptr;
  DUI::CArea* m_preview = nullptr;
  DUI::MEdit* m_fields[3] = {};
};

// Runs the dialog: the chosen colour, or nothing when it was closed without OK.
std::optional<DUI::COLORREF> ChooseColour(DUI::HWND owner, DUI::COLORREF start);

}  // namespace tavrick::ui
