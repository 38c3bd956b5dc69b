/*
 * Runs the colour dialog. m_result holds the one current colour, masked to its low 24 bits, and
 * Show pushes it to the preview and, on request, to the palette and the three fields. OnMessage
 * routes each source of change: a palette pick updates the fields, a typed field goes through
 * TakeTypedColour and updates the palette, and a preset swatch updates both. OK or the close
 * button ends the modal loop, and Run returns m_result only when the loop ended with IDOK.
 */
#include "ui/dialogs/MousePaletteDlg.h"

#include <algorithm>
#include <string>

#include "base/Number.h"
#include "platform/system/Language.h"
#include "ui/dialogs/DialogParts.h"
#include "widgets/controls/CColorButton.h"
#include "widgets/controls/MEdit.h"
#include "widgets/controls/MPalette.h"

namespace tavrick::ui {

using namespace DUI;

namespace {

constexpr DWORD kStyle = 0x86000000;
constexpr COLORREF kBack = 1710618, kBorder = 9868950;
constexpr int kTextOk = 22, kTextCaption = 271;
constexpr const char* kPresetGroup = "DEFAULTCOLOR";
constexpr int kPaletteHeight = 160;

// Gives byte i of a colour, low byte first: for 0x0080FF, part 0 is 255, part 1 is 128 and part 2
// is 0; field i shows part i.
int Part(COLORREF c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

}  // namespace

MousePaletteDlg::MousePaletteDlg(COLORREF start) : m_result(start & 0xFFFFFF) {}

void MousePaletteDlg::InitUI(CRect client) {
  m_pm.SetBackColor(kBack, kBorder);
  const int w = client.Width();
  MakeLabel(*this, kCaptionId, CRect(30, 14, w - 60, 44), GetLanguageText(kTextCaption), 16, kDialogTitleColor, DT_LEFT);
  if (auto* close = dynamic_cast<CImageButton*>(CreateControl("CImageButton", kCloseId, CRect(w - 40, 10, w - 10, 40)))) {
    close->SetImage("sysbtn_close.png", 4);
    close->SetTabStop(1);
  }
  m_palette = dynamic_cast<MPalette*>(CreateControl("MPalette", kPaletteId, CRect(30, 60, 200, 220)));
  if (m_palette) {
    m_palette->SetPalletHeight(kPaletteHeight);
    m_palette->SetRect(CRect(30, 60, 200, 220));
  }
  m_preview = dynamic_cast<CArea*>(CreateControl("CArea", kPreviewId, CRect(210, 60, 300, 110)));
  static const char* const kLabels[3] = {"R:", "G:", "B:"};
  for (int i = 0; i < 3; ++i) {
    const int top = 122 + 34 * i;
    MakeLabel(*this, kRedLabelId + i, CRect(210, top, 230, top + 26), kLabels[i], 14, kDialogTextColor, DT_LEFT);
    // Fields take digits only and at most three of them, so a typed value is at most 999 before
    // TakeTypedColour clamps it.
    m_fields[i] = dynamic_cast<MEdit*>(CreateControl("MEdit", kRedId + i, CRect(232, top, 300, top + 26)));
    if (m_fields[i]) {
      m_fields[i]->SetImage("img_edit.png", 4);
      m_fields[i]->SetNumberOnly(1);
      m_fields[i]->SetLimitText(3);
      m_fields[i]->SetTabStop(1);
    }
  }
  for (int i = 0; i < kPresetCount; ++i) {
    const int left = 30 + 35 * i;
    if (auto* b = dynamic_cast<CColorButton*>(CreateControl("CColorButton", kFirstPresetId + i, CRect(left, 230, left + 26, 256)))) {
      b->SetColor(kPresets[i]);
      b->SetGroupName(kPresetGroup);
    }
  }
  MakeButton(*this, kOkId, CRect(w - 120, 272, w - 30, 306), GetLanguageText(kTextOk));
  SetDefaultButton(kOkId);
  // Fills the palette, the preview and all three fields with the starting colour.
  Show(m_result, true, true);
}

void MousePaletteDlg::Show(COLORREF color, bool palette, bool fields) {
  // The flags skip the control the change came from, so a field being typed into or a palette
  // being dragged is not rewritten while the user works in it.
  m_result = color & 0xFFFFFF;
  if (palette && m_palette) m_palette->SetSelectColor(m_result);
  if (m_preview) m_preview->SetTransparent(0, 0, m_result);
  if (fields)
    for (int i = 0; i < 3; ++i)
      if (m_fields[i]) m_fields[i]->SetEditText(std::to_string(Part(m_result, i)));
}

void MousePaletteDlg::ClearPresetChecks() {
  for (int i = 0; i < kPresetCount; ++i)
    if (auto* b = dynamic_cast<CColorButton*>(GetControl(kFirstPresetId + i))) b->SetControlCheck(0);
}

void MousePaletteDlg::TakeTypedColour(unsigned fieldId) {
  MEdit* field = m_fields[fieldId - kRedId];
  if (!field) return;
  const std::string text = field->GetEditText();
  // An emptied field is still being typed into: nothing to take yet.
  if (text.empty()) return;
  // Out-of-range input is clamped and written back in plain form: "300" becomes 255, and "007"
  // becomes "7" because to_string(7) differs from the text.
  const int value = static_cast<int>(std::clamp<int64_t>(base::ParseDecimal64(text), 0, 255));
  if (std::to_string(value) != text) field->SetEditText(std::to_string(value));
  const int shift = 8 * static_cast<int>(fieldId - kRedId);
  // Replaces only this field's byte: for the second field shift is 8, so m_result 0x123456 with
  // value 0xAB gives 0x12AB56.
  const COLORREF color = (m_result & ~(0xFFu << shift)) | (static_cast<COLORREF>(value) << shift);
  // A typed or picked colour no longer comes from a swatch, so no swatch stays checked.
  ClearPresetChecks();
  Show(color, true, false);
}

long MousePaletteDlg::OnMessage(unsigned id, unsigned code, unsigned long, long) {
  if (id == kPaletteId && (code == NOTIFY_COLOR || code == NOTIFY_CLICK) && m_palette) {
    ClearPresetChecks();
    Show(m_palette->GetSelectColor(), false, true);
  } else if (id >= kRedId && id < kRedId + 3 && code == NOTIFY_EDITCHANGE) {
    TakeTypedColour(id);
  } else if (id >= kFirstPresetId && id < kFirstPresetId + kPresetCount && code == NOTIFY_PRESS) {
    // A preset replaces the colour outright, so the palette and the fields are both rewritten.
    Show(kPresets[id - kFirstPresetId], true, true);
  } else if (id == kOkId && code == NOTIFY_CLICK) {
    DoOK();
  } else if (id == kCloseId && code == NOTIFY_CLICK) {
    DoCancel();
  }
  return 0;
}

bool MousePaletteDlg::OnEscape() {
  DoCancel();
  return true;
}

std::optional<COLORREF> MousePaletteDlg::Run(HWND owner) {
  if (!Create(owner, kWindowTitle, kStyle, 0, CRect(0, 0, kWidth, kHeight))) return std::nullopt;
  CenterWindow();
  if (ShowModal() != IDOK) return std::nullopt;
  return m_result;
}

std::optional<COLORREF> ChooseColour(HWND owner, COLORREF start) {
  MousePaletteDlg dlg(start);
  return dlg.Run(owner);
}

}  // namespace tavrick::ui
