/*
 * Implements an owner-drawn text field that opens a windowless TextEditor over its text rectangle
 * while the user types. The editor's change callback keeps m_title equal to the typed text, and
 * CloseEditor ends each session: it keeps or restores the text, resets the state and notifies.
 * Focus changes, the press check in OnWindowMessage and the press handlers work together.
 * m_pressInside stops a press from being taken as a Tab-in or a focus loss, m_opening stops
 * ShowEdit's own focus change from reopening, and m_closing stops a nested close. Style setters
 * push a fresh MakeStyle to an open editor.
 */
#include "widgets/controls/MEdit.h"

#include <cairo.h>

#include "base/Text.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

MEdit::MEdit(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), m_editor(this) {
  m_tabStop = 1;
  m_dblClk = 1;
  m_imageCount = 4;
  m_textColor = Color(kDefaultTextColor);
  // Slice 3 is the disabled look; SetState keeps it whenever m_enabled is 0.
  m_state = enabled ? 0 : 3;
  // Returning early on equal text avoids a redraw and a change notification when the editor
  // reports text that is already the title.
  m_editor.onTextChanged = [this] {
    const std::string& text = m_editor.GetText();
    if (text == m_title) return;
    m_title = text;
    UpdateControl(1, 0);
    SendMessageW(NOTIFY_EDITCHANGE, 0, 0);
  };
  // A Cancel close puts back the text the field had when it opened; any other reason keeps the
  // typed text.
  m_editor.onCloseRequest = [this](TextEditor::CloseReason why) {
    CloseEditor(why == TextEditor::CloseReason::Cancel);
  };
}

MEdit::~MEdit() {
  // Leave without notifying: the parent may be going away too.
  m_editor.onTextChanged = nullptr;
  // Cleared before Close so that any callback Close might fire finds nothing to call on this
  // object.
  m_editor.onCloseRequest = nullptr;
  m_editor.Close();
}

std::string MEdit::GetEditText() const { return m_editor.IsOpen() ? m_editor.GetText() : m_title; }

void MEdit::SetEditText(const std::string& text) {
  // Text that is not valid UTF-8 is passed through UTF-16 and back to get valid UTF-8. It is then
  // cut to the limit in UTF-16 code units, so with the default limit 120 a 130-unit text keeps
  // 120.
  std::string t = base::IsValidUtf8(text) ? text : base::Utf16ToUtf8(base::Utf8ToUtf16(text));
  if (m_limit > 0) t = base::CutUtf16(t, static_cast<size_t>(m_limit));
  m_title = t;
  if (m_editor.IsOpen()) m_editor.SetText(t);
  UpdateControl(1, 0);
}

void MEdit::SetControlTitle(const char* title) {
  std::string t = title ? title : "";
  // Unlike SetEditText, this path applies no length limit and does not redraw.
  if (!base::IsValidUtf8(t)) t = base::Utf16ToUtf8(base::Utf8ToUtf16(t));
  m_title = t;
  if (m_editor.IsOpen()) m_editor.SetText(t);
}

void MEdit::SetTipInfo(const std::string& tip) {
  m_tip = tip;
  UpdateControl(1, 0);
}

std::string MEdit::GetTitleEx() const {
  if (m_title.empty()) return m_tip;
  if (!m_password) return m_title;
  std::string mask, out;
  base::AppendUtf8(mask, m_passwordChar);
  // One mask character per step of TextEditor::NextBoundary, not per byte, so multi-byte
  // characters get a single mask each.
  for (size_t p = 0; p < m_title.size(); p = TextEditor::NextBoundary(m_title, p)) out += mask;
  return out;
}

TextEditorStyle MEdit::MakeStyle() {
  TextEditorStyle s;
  s.multiLine = m_multiLine != 0;
  s.password = m_password != 0;
  s.passwordChar = m_passwordChar;
  s.numberOnly = m_numberOnly != 0;
  s.readOnly = m_readOnly != 0;
  s.charMessages = m_charMessages != 0;
  // A limit of 0 or less is passed to the editor as 0.
  s.limit = m_limit > 0 ? static_cast<size_t>(m_limit) : 0;
  // Only the two low bits of the alignment reach the editor, the same bits DrawControl uses.
  s.align = m_hAlign & 3;
  s.text = m_textColor;
  // -1 selects the theme background; any other value is read as a COLORREF.
  s.back = m_editBack == -1 ? Color(kThemeEditBack) : Color::FromCOLORREF(static_cast<COLORREF>(m_editBack));
  s.selection = Color(Manager::GetSelectColor());
  s.font = GetGDIFont();
  return s;
}

void MEdit::EnablePassWord(int on) {
  m_password = on ? 1 : 0;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
  UpdateControl(1, 0);
}
void MEdit::SetPassWordChar(char32_t c) {
  // Rejects control characters below 0x20, values past the Unicode maximum and UTF-16 surrogates,
  // so the mask is always an encodable code point.
  if (c < 0x20 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  m_passwordChar = c;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
  UpdateControl(1, 0);
}
void MEdit::SetNumberOnly(int on) {
  m_numberOnly = on ? 1 : 0;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
}
void MEdit::SetReadOnly(int on) {
  m_readOnly = on ? 1 : 0;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
}
void MEdit::EnableMultLine(int on) {
  m_multiLine = on ? 1 : 0;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
}
void MEdit::EnableCharMessage(int on) {
  m_charMessages = on ? 1 : 0;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
}
void MEdit::SetLimitText(int limit) {
  // A negative limit is stored as 0. A title longer than a positive limit is cut through
  // SetEditText, which also updates an open editor and redraws. For example, limit 5 and an 8-unit
  // title leave 5 units.
  m_limit = limit < 0 ? 0 : limit;
  if (m_limit > 0 && base::Utf16Length(m_title) > static_cast<size_t>(m_limit))
    SetEditText(base::CutUtf16(m_title, static_cast<size_t>(m_limit)));
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
}
void MEdit::SetEditBKColor(long color) {
  m_editBack = color;
  if (m_editor.IsOpen()) m_editor.SetStyle(MakeStyle());
  UpdateControl(1, 0);
}

void MEdit::SetIconImage(const char* file, int count) {
  // Returns with nothing changed when there is no manager, the name is empty, the count is not
  // positive or the image fails to load; the previous icon stays.
  if (!m_manager || !file || !*file || count <= 0) return;
  ImgResInfo* info = m_manager->AddImgResInfo(file, count);
  if (!info || !info->image) return;
  m_icon = info;
  m_iconCount = count;
  LayoutIcon();
  UpdateControl(1, 0);
}

void MEdit::LayoutIcon() {
  if (!m_icon || m_icon->frameWidth <= 0) {
    m_iconRect = CRect();
  } else {
    const int w = m_icon->frameWidth, h = m_icon->height;
    const int top = m_rect.top + (m_rect.Height() - h) / 2;
    // The icon is centred vertically with its right edge 6 px inside the control. For a 200×30
    // control at the origin and a 16×16 frame: (178, 7, 194, 23).
    m_iconRect = CRect(m_rect.right - 6 - w, top, m_rect.right - 6, top + h);
  }
  // The computed text rectangle depends on the icon, so an open editor is moved with it.
  if (m_editor.IsOpen()) m_editor.SetRect(GetTextRect());
}

void MEdit::SetTextRect(CRect rect) {
  m_textRect = rect;
  if (m_editor.IsOpen()) m_editor.SetRect(GetTextRect());
  UpdateControl(1, 0);
}

CRect MEdit::CalcTextRect() const {
  CRect r(m_rect.left + 6, m_rect.top + 6, m_rect.right - 6, m_rect.bottom - 6);
  // The text stops 4 px before the icon but never left of its own left edge, and the bottom is
  // clamped as well, so the rectangle is never inverted. With the example icon above it gives (6,
  // 6, 174, 24).
  if (!m_iconRect.IsRectEmpty()) r.right = std::max(r.left, m_iconRect.left - 4);
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

CRect MEdit::GetTextRect() const {
  // The explicit rectangle is stored relative to the control and is shifted into control
  // coordinates here.
  if (m_textRect.IsRectEmpty()) return CalcTextRect();
  CRect r = m_textRect;
  r.OffsetRect(m_rect.left, m_rect.top);
  return r;
}

void MEdit::SetControlRect(CRect rect) {
  m_rect = rect;
  LayoutIcon();
}

void MEdit::SetControlVisible(int visible) {
  // The editor is closed, keeping the typed text, before the field is hidden, so no editor stays
  // open over a hidden field.
  if (!visible && m_editor.IsOpen()) CloseEditor(false);
  MControlFont::SetControlVisible(visible);
}

void MEdit::SetControlEnabled(int enabled) {
  if (!enabled && m_editor.IsOpen()) CloseEditor(false);
  MControlFont::SetControlEnabled(enabled);
  SetState(enabled ? 0 : 3);
}

void MEdit::SetState(int state) {
  // Whatever is requested, a disabled field shows 3 and an open editor shows 2.
  if (!m_enabled) state = 3;
  if (m_editor.IsOpen() && m_enabled) state = 2;
  if (state == m_state) return;
  m_state = state;
  UpdateControl(1, 0);
}

void MEdit::ShowEdit() {
  // Does nothing when the editor is already open or the field is disabled, hidden or not attached
  // to a manager.
  if (m_editor.IsOpen() || !m_enabled || !m_visible || !m_manager) return;
  // Raised around the focus change so that SetControlFocus does not call ShowEdit again from
  // inside this call.
  m_opening = true;
  if (m_manager->GetFocusControl() != this) m_manager->SetFocusControl(this);
  m_opening = false;
  // Saved for a Cancel close, which restores it.
  m_openText = m_title;
  // Every opening applies the settings as they are now.
  m_editor.Open(GetTextRect(), m_title, MakeStyle(), !m_openedOnce);
  m_openedOnce = true;
  m_state = 2;
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_EDITOPEN, 0, 0);
}

void MEdit::HideEdit() { CloseEditor(false); }

void MEdit::CloseEditor(bool restore) {
  // m_closing makes a nested call during this close return at once, so each session sends one
  // close notification.
  if (!m_editor.IsOpen() || m_closing) return;
  m_closing = true;
  // Restores only when the text actually changed, and reports the change because the title
  // reverts.
  if (restore && m_editor.GetText() != m_openText) {
    m_editor.SetText(m_openText);
    m_title = m_openText;
    SendMessageW(NOTIFY_EDITCHANGE, 0, 0);
  }
  // The editor's final text becomes the title before Close.
  if (m_editor.GetText() != m_title) m_title = m_editor.GetText();
  m_editor.Close();
  m_pressInside = false;
  m_state = m_enabled ? 0 : 3;
  UpdateControl(1, 0);
  // Cleared before the hook and the notification, so code they run sees a closed field and may
  // open it again.
  m_closing = false;
  OnEditClosed();
  SendMessageW(NOTIFY_EDITCLOSE, 0, 0);
}

int MEdit::SetControlFocus(int focus) {
  MControlFont::SetControlFocus(focus);
  if (focus) {
    // Tab into the field opens it; a press decides itself where it landed.
    if (!m_opening && !m_editor.IsOpen() && !m_pressInside) ShowEdit();
  } else if (m_editor.IsOpen() && !m_pressInside) {
    // Losing the focus closes the editor unless the focus moved because of a press on this field.
    CloseEditor(false);
  }
  return 0;
}

long MEdit::OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) {
  // A press on the field is seen here before the manager routes it: the focus may pass
  // through the enclosing panel before it reaches this field again, and the press itself
  // decides whether it opens the editor.
  m_pressInside = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && m_visible &&
                  WindowRectOf(this, m_rect).PtInRect(PointFromLParam(static_cast<LPARAM>(lParam)));
  // m_pressInside is recomputed on every message, so it is true only while a left press or
  // double-click inside the field is being routed.
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys and characters reach the editor only while it is open; its result is returned as the
      // message result.
      if (!m_editor.IsOpen()) return 0;
      return m_editor.OnKeyDown(static_cast<unsigned>(wParam), TextEditor::HeldModifiers());
    case WM_CHAR:
      if (!m_editor.IsOpen()) return 0;
      return m_editor.OnChar(static_cast<char32_t>(wParam));
    case WM_KILLFOCUS:
      if (m_editor.IsOpen()) CloseEditor(false);
      return 0;
    default:
      return 0;
  }
}

int MEdit::OnControlMouseMove(unsigned, CPoint pt) {
  // While the editor drags a selection, every move goes to it, even outside the control.
  if (m_editor.IsDragging()) {
    m_editor.OnButtonMove(pt);
    return 1;
  }
  const bool inside = m_rect.PtInRect(pt);
  // Hover tracking applies only while the field is closed.
  if (m_enabled && !m_editor.IsOpen()) SetState(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int MEdit::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_rect.PtInRect(pt)) return 0;
  // I-beam over the text area outside the icon, arrow elsewhere in the control; outside it returns
  // 0 and sets nothing.
  if (m_enabled && GetTextRect().PtInRect(pt) && !m_iconRect.PtInRect(pt))
    m_manager->SetCursorShape(IDC_IBEAM);
  else
    m_manager->SetCursorShape(IDC_ARROW);
  return 1;
}

int MEdit::OnControlLButtonDown(unsigned, CPoint pt) {
  // The press is now handled here, so the flag set in OnWindowMessage is consumed.
  m_pressInside = false;
  if (!m_enabled) return 1;
  // A press on the icon closes the editor, keeping its text, and sends the icon-press
  // notification; the release decides whether it was a click.
  if (!m_iconRect.IsRectEmpty() && m_iconRect.PtInRect(pt)) {
    m_iconPressed = true;
    if (m_editor.IsOpen()) CloseEditor(false);
    SendMessageW(NOTIFY_SECOND, 0, 0);
    return 1;
  }
  // A press inside the control but outside both the text area and the icon is swallowed.
  if (!GetTextRect().PtInRect(pt)) return 1;
  if (m_editor.IsOpen()) {
    // Shift held extends the selection from the current caret instead of placing a new one.
    m_editor.OnButtonDown(pt, (TextEditor::HeldModifiers() & TextEditor::kShift) != 0);
    return 1;
  }
  ShowEdit();
  SendMessageW(NOTIFY_PRESS, 0, 0);
  return 1;
}

int MEdit::OnControlLButtonUp(unsigned, CPoint pt) {
  // Any editor drag ends on release, wherever the press began.
  m_editor.OnButtonUp();
  if (m_iconPressed) {
    m_iconPressed = false;
    // The click is sent only if the release is still on the icon.
    if (m_iconRect.PtInRect(pt)) SendMessageW(NOTIFY_EDITCLICK, 0, 0);
  }
  return 1;
}

int MEdit::OnControlLButtonDblClk(unsigned flags, CPoint pt) {
  m_pressInside = false;
  // A double-click inside the open editor's text goes to the editor; any other double-click is
  // handled as a press.
  if (m_editor.IsOpen() && GetTextRect().PtInRect(pt)) {
    m_editor.OnDoubleClick(pt);
    return 1;
  }
  return OnControlLButtonDown(flags, pt);
}

int MEdit::OnControlKeyDown(unsigned key, unsigned, unsigned modifiers) {
  // Keys are handled here only while the field is closed. Space with no modifiers and the focus
  // sends press then click.
  if (!m_enabled || m_editor.IsOpen()) return 0;
  if (key == VK_SPACE && modifiers == 0 && IsFocused()) {
    SendMessageW(NOTIFY_PRESS, 0, 0);
    SendMessageW(NOTIFY_CLICK, 0, 0);
    return 1;
  }
  return 0;
}

void MEdit::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    cairo_save(cache);
    // The cache's origin is the control's corner, so drawing in control coordinates needs this
    // shift.
    cairo_translate(cache, -m_rect.left, -m_rect.top);
    HDC c = cache;
    if (m_image && m_imageFrameWidth > 0) {
      // The frame is clamped to the last one in the skin. With 2 images and state 3 it uses frame
      // 1.
      const int frame = std::min(m_state, m_imageCount - 1);
      MRender::DrawImageFrame(c, m_image, m_rect, frame * m_imageFrameWidth, 0, m_imageFrameWidth, m_imageHeight, 6);
    }
    if (m_icon && m_icon->image && !m_iconRect.IsRectEmpty()) {
      const int frame = std::min(m_state, m_iconCount - 1);
      MRender::DrawImage(c, m_icon->image, m_iconRect, frame * m_icon->frameWidth, 0, m_icon->frameWidth,
                         m_icon->height);
    }
    if (m_editor.IsOpen()) {
      m_editor.Draw(c);
    } else {
      const CRect text = GetTextRect();
      const bool tip = m_title.empty();
      const std::string shown = GetTitleEx();
      // The tip and any disabled text use the tip grey.
      Color color = tip ? Color(kTipColor) : m_textColor;
      if (!m_enabled) color = Color(kTipColor);
      unsigned format = (m_hAlign & 3) | DT_END_ELLIPSIS;
      // Single-line text is centred vertically; multi-line text wraps from the top; both end in an
      // ellipsis when cut.
      format |= m_multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
      MRender::DrawTextW(c, text, shown.c_str(), color, GetGDIFont(), format);
    }
    cairo_restore(cache);
  });
}

LUMET_REGISTER_CONTROL(MEdit, new ::DUI::MEdit(parent, id, rect, title, visible, enabled))

}  // namespace DUI
