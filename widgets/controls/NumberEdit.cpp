/*
 * Builds a stepper panel out of two image buttons and a number-only MEdit. InitControl creates
 * them once, and Layout places them whenever the rect or text rect changes. The value lives as
 * text in m_title, which follows each keystroke and is clamped to [m_min, m_max] whenever it is
 * read, stepped or closed by the field. Button clicks and Up/Down keys all end in Step, which
 * notifies the parent only when the text actually changes. NumberEdit2 differs only in starting at
 * 1 with a minimum of 1.
 */
#include "widgets/controls/NumberEdit.h"

#include <algorithm>

#include "base/Number.h"
#include "platform/gui/Keys.h"
#include "widgets/controls/MButton.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

NumberEdit::NumberEdit(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
  m_tabStop = 1;
  m_enableScroll = 0;
  m_textColor = Color(MEdit::kDefaultTextColor);
  m_hAlign = DT_CENTER;
  m_title = "0";
}

void NumberEdit::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  // Children are created only on the first call, so a second InitControl adds no duplicates.
  if (m_add) return;
  m_add = new CImageButton(this, kAddId, CRect(), "", 1, m_enabled);
  m_subtract = new CImageButton(this, kSubtractId, CRect(), "", 1, m_enabled);
  m_edit = new MEdit(this, kEditId, CRect(), m_title.c_str(), 1, m_enabled);
  for (MControl* c : {static_cast<MControl*>(m_add), static_cast<MControl*>(m_subtract), static_cast<MControl*>(m_edit)}) {
    c->SetManager(manager);
    AddControl(c);
    c->InitControl(manager);
  }
  m_add->SetImage("img_btn_addvalue.png", 4);
  m_subtract->SetImage("img_btn_subtract.png", 4);
  m_edit->SetNumberOnly(1);
  // Eleven characters hold the longest int text, -2147483648.
  m_edit->SetLimitText(11);
  m_edit->SetAlignment(DT_CENTER);
  m_edit->SetTextColor(m_textColor);
  m_edit->SetEditBKColor(m_editBack);
  // Only the panel is a tab stop; the field is left out of the tab order.
  m_edit->SetTabStop(0);
  m_edit->SetFont(m_fontFace.c_str(), m_fontSize, m_fontStyle);
  Layout();
}

void NumberEdit::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  Layout();
}

void NumberEdit::Layout() {
  if (!m_add) return;
  // The buttons are 15 pixels square and centred vertically: for top 0 and height 30, middle is 15
  // and they span y 8 to 23.
  const int middle = m_rect.top + m_rect.Height() / 2;
  m_add->SetRect(CRect(m_rect.left + 2, middle - 7, m_rect.left + 17, middle + 8));
  m_subtract->SetRect(CRect(m_rect.right - 17, middle - 7, m_rect.right - 2, middle + 8));
  // The max keeps the field's right edge from passing its left edge when the control is narrower
  // than 38 pixels.
  m_edit->SetRect(CRect(m_rect.left + 19, m_rect.top, std::max(m_rect.left + 19, m_rect.right - 19), m_rect.bottom));
  CRect text = m_textRect;
  if (!text.IsRectEmpty()) text.OffsetRect(-19, 0);  // the field starts 19 pixels in
  m_edit->SetTextRect(text.IsRectEmpty() ? CRect(0, 0, m_edit->GetRect().Width(), m_rect.Height()) : text);
  // Buttons and field live in this panel's coordinates, which are the parent's: no scrolling.
  m_virtualHeight = m_virtualWidth = 0;
}

void NumberEdit::SetControlTitle(const char* title) {
  m_title = title ? title : "";
  if (m_edit) m_edit->SetEditText(m_title);
}

void NumberEdit::SetControlEnabled(int enabled) {
  if (!enabled && m_edit && m_edit->IsEditFocused()) m_edit->HideEdit();
  MPanel::SetControlEnabled(enabled);
}

void NumberEdit::SetRange(int min, int max) {
  // Reversed bounds are swapped, so SetRange(10, 2) gives 2..10. The current title is not clamped
  // here.
  if (min > max) std::swap(min, max);
  m_min = min;
  m_max = max;
}

// With the range 0..20, a title of "35" reads as 20 and "-4" as 0.
int NumberEdit::GetValue() const { return std::clamp(static_cast<int>(base::ParseDecimal(m_title)), m_min, m_max); }

std::string NumberEdit::Clamped(const std::string& text) const {
  return std::to_string(std::clamp(static_cast<int>(base::ParseDecimal(text)), m_min, m_max));
}

std::string NumberEdit::GetEditText() const { return m_edit ? m_edit->GetEditText() : m_title; }

void NumberEdit::SetEditText(const std::string& text) {
  m_title = text;
  if (m_edit) m_edit->SetEditText(text);
  UpdateControl(1, 0);
}

void NumberEdit::SetEditFont(const char* face, int size, int style) {
  SetFont(face, size, style);
  if (m_edit) m_edit->SetFont(face, size, style);
  UpdateControl(1, 0);
}

void NumberEdit::SetEditBKColor(long color) {
  m_editBack = color;
  if (m_edit) m_edit->SetEditBKColor(color);
}

void NumberEdit::SetTextRect(CRect rect) {
  m_textRect = rect;
  Layout();
  UpdateControl(1, 0);
}

CRect NumberEdit::GetTextRect() const { return m_edit ? m_edit->GetTextRect() : CRect(); }

void NumberEdit::Step(int delta) {
  if (!m_enabled) return;
  // The title is read and clamped first, so stepping up never lowers a value out of range.
  const int value = std::clamp(static_cast<int>(base::ParseDecimal(m_title)), m_min, m_max);
  // The sum is taken in long long so that INT_MAX + 1 cannot overflow before clamping.
  const int next = static_cast<int>(std::clamp(static_cast<long long>(value) + delta, static_cast<long long>(m_min),
                                               static_cast<long long>(m_max)));
  const std::string text = std::to_string(next);
  // At a bound nothing is reported: value 20, max 20 and delta 1 give "20" again. A title of "35"
  // still steps to "20", which differs, so it is written and reported.
  if (text == m_title) return;
  SetEditText(text);
  SendMessageW(NOTIFY_CLICK, 0, 0);
}

long NumberEdit::OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) {
  if (id == kAddId && code == NOTIFY_CLICK) {
    // Open typing is ended before stepping. m_title already holds the typed text through
    // NOTIFY_EDITCHANGE.
    if (m_edit && m_edit->IsEditFocused()) m_edit->HideEdit();
    Step(1);
    return 1;
  }
  if (id == kSubtractId && code == NOTIFY_CLICK) {
    if (m_edit && m_edit->IsEditFocused()) m_edit->HideEdit();
    Step(-1);
    return 1;
  }
  // Every message from the field is consumed here; only close and change are acted on.
  if (id == kEditId) {
    if (code == NOTIFY_EDITCLOSE) {
      // The typed value is clamped, written back and reported once.
      const std::string typed = m_edit->GetEditText();
      const std::string value = Clamped(typed);
      m_title = value;
      // The field is rewritten only when clamping changed the text. The close is reported even
      // when it did not.
      if (typed != value) m_edit->SetEditText(value);
      UpdateControl(1, 0);
      SendMessageW(NOTIFY_EDITCLOSE, 0, 0);
    } else if (code == NOTIFY_EDITCHANGE) {
      m_title = m_edit->GetEditText();
    }
    return 1;
  }
  return MPanel::OnMessage(id, code, wParam, lParam);
}

long NumberEdit::OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) {
  // Up and Down step only when the control is visible and enabled and focus is on the panel or its
  // field.
  if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && m_visible && m_enabled &&
      (IsFocused() || (m_edit && (m_edit->IsFocused() || m_edit->IsEditFocused())))) {
    if (m_edit && m_edit->IsEditFocused()) m_edit->HideEdit();
    Step(wParam == VK_UP ? 1 : -1);
    return 1;
  }
  return MPanel::OnWindowMessage(msg, wParam, lParam);
}

// The children paint themselves; the panel draws nothing of its own.
void NumberEdit::DrawControl(HDC&, CRect) {}

NumberEdit2::NumberEdit2(MObject* parent, unsigned id, CRect rect, int visible) : NumberEdit(parent, id, rect, visible) {
  m_min = 1;
  m_title = "1";
}

LUMET_REGISTER_CONTROL(NumberEdit, new ::DUI::NumberEdit(parent, id, rect, visible))
LUMET_REGISTER_CONTROL(NumberEdit2, new ::DUI::NumberEdit2(parent, id, rect, visible))

}  // namespace DUI
