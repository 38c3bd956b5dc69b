/*
 * Implements the push buttons that share MButton's pointer state machine. State 0 is normal, 1
 * hot, 2 pressed and 3 disabled, and the state also picks the image frame and the cached slice.
 * MButton tracks hover, press and release, and calls OnClick only when both press and release fall
 * inside. Subclasses override RenderSlice, OnClick, OnHoverChange or GetDrawState. MButton2 and
 * MButton3 add a checked flag drawn as slice 2, MButton2 unchecks siblings in its group, and
 * CImageButton and CHelpButton show a balloon while hovered.
 */
#include "widgets/controls/MButton.h"

#include <algorithm>

#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"

namespace DUI {

// Returns the parent's children when the parent is a control, otherwise the manager's top-level
// controls, otherwise an empty list; group unchecking searches these.
std::vector<MControl*> SiblingControls(MControl* control) {
  if (auto* parent = dynamic_cast<MControl*>(control->GetParantObject())) return parent->GetControls();
  if (PaintManager* pm = control->GetManager()) return pm->GetControls();
  return {};
}

CPoint WindowToScreen(MControl* control, CPoint pt) {
  PaintManager* pm = control->GetManager();
  // Without a manager or paint window the point comes back unconverted.
  if (pm && pm->GetPaintWnd()) Native::ClientToScreen(pm->GetPaintWnd(), &pt);
  return pt;
}

// --- MButton -------------------------------------------------------------------------------

MButton::MButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_hAlign = DT_CENTER;
  // One frame per state, 0 to 3. RenderSlice clamps to the last frame when an image has fewer.
  m_imageCount = 4;
  m_state = enabled ? 0 : 3;
}

int MButton::SetIconImage(const char* file, int count) {
  // Returns 0 for a null name or a failed load. A hidden button is not repainted here.
  if (!file || !m_icon.Load(m_manager, file, count)) return 0;
  if (m_visible) UpdateControl(1, 0);
  return 1;
}

void MButton::SetTextRect(CRect rect) {
  m_textRect = rect;
  if (m_visible) UpdateControl(1, 0);
}

void MButton::SetFrameSize(int corner) {
  m_frameSize = corner;
  if (m_visible) UpdateControl(1, 0);
}

void MButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  // Only the slice changes: the cache stays as it is.
  UpdateControl(0, 0);
}

void MButton::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  // Clears press and hover, so a press begun before disabling cannot end as a click after
  // re-enabling. The state is set directly, without SetState's repaint.
  m_pressInside = 0;
  m_hovering = 0;
  m_state = enabled ? 0 : 3;
}

int MButton::SetControlFocus(int focus) {
  // DrawControl paints the focus outline over the cached slice, so only a tab-stop button needs
  // this repaint.
  if (m_tabStop) UpdateControl(0, 0);
  return MControlFont::SetControlFocus(focus);
}

int MButton::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_enabled || !m_manager) return 0;
  // State 2 keeps the hand cursor while a press that moved outside is still held.
  if (m_rect.PtInRect(pt) || m_state == 2) {
    m_manager->SetCursorShape(IDC_HAND);
    return 1;
  }
  return 0;
}

int MButton::OnControlMouseMove(unsigned, CPoint pt) {
  const bool inside = m_rect.PtInRect(pt);
  if (!m_enabled) return inside ? 1 : 0;
  // During a press that began inside, the state stays 2 wherever the pointer goes.
  if (!m_pressInside) {
    // Turns the hand back into an arrow when the pointer leaves a hot button.
    if (!inside && m_state == 1 && m_manager) m_manager->SetCursorShape(IDC_ARROW);
    SetState(inside ? 1 : 0);
  }
  // Hover is tracked apart from the press, and OnHoverChange fires only when it changes.
  if (inside != (m_hovering != 0)) {
    m_hovering = inside ? 1 : 0;
    OnHoverChange(inside);
  }
  return inside ? 1 : 0;
}

int MButton::OnControlLButtonDown(unsigned, CPoint pt) {
  // Presses outside return 0 so other controls can take them.
  if (!m_enabled || !m_rect.PtInRect(pt)) return 0;
  m_pressInside = 1;
  if (m_manager) m_manager->SetCursorShape(IDC_HAND);
  SetState(2);
  SendMessageW(NOTIFY_PRESS, 0, 0);
  return 1;
}

int MButton::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(pt);
  // A click needs both press and release inside; releasing outside after a press inside only ends
  // the press.
  const bool click = m_pressInside && inside;
  // Cleared before OnClick, so its handlers see the press as over.
  m_pressInside = 0;
  SetState(inside ? 1 : 0);
  if (!inside) {
    if (m_manager) m_manager->SetCursorShape(IDC_ARROW);
    if (m_hovering) {
      m_hovering = 0;
      OnHoverChange(false);
    }
  }
  // OnClick runs last, after the state, cursor and hover are settled.
  if (click) OnClick();
  return 1;
}

int MButton::OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) {
  // A disabled button takes no keys, its hot key included.
  if (!m_enabled) return 0;
  return MControlFont::OnControlKeyDown(key, repeat, modifiers);
}

void MButton::OnClick() { SendMessageW(NOTIFY_CLICK, 0, 0); }

void MButton::DrawControl(HDC& dc, CRect) {
  // One slice is cached per state, and GetDrawState picks which one is shown, so SetState only
  // needs the cheap repaint.
  DrawCachedSlices(dc, SliceCount(), GetDrawState(), [this](HDC c, int k) {
    if (k == 0) ++m_renders;
    RenderSlice(c, k);
  });
  // Drawn on top of the cached slice at every paint, so a focus change needs no re-render.
  if (m_focused && m_tabStop) DrawFocusOutline(dc, m_rect);
}

void MButton::DrawTitle(HDC& dc, CRect rect, Color color, int k, unsigned extraFormat) {
  if (m_title.empty()) return;
  // The pressed slice shifts the title one pixel right and down.
  if (k == 2) rect.OffsetRect(1, 1);
  MRender::DrawTextW(dc, rect, m_title.c_str(), color, GetGDIFont(), DT_SINGLELINE | DT_CENTER | DT_VCENTER | extraFormat);
}

void MButton::RenderSlice(HDC& dc, int k) {
  // Frame index clamped: with m_imageCount 2, slice 3 uses frame 1, read at x offset 1 * frame
  // width.
  if (m_image && m_imageFrameWidth > 0)
    MRender::DrawImageFrame(dc, m_image, LocalRect(), std::min(k, m_imageCount - 1) * m_imageFrameWidth, 0,
                            m_imageFrameWidth, m_imageHeight, m_frameSize);
  DrawTitle(dc, TextRect(), k == 3 ? kDisabledText : m_textColor, k);
}

// --- CImageButton ----------------------------------------------------------------------------

CImageButton::CImageButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CImageButton::RenderSlice(HDC& dc, int k) {
  // The frame is drawn at its natural size at the top-left, not stretched over the control.
  if (m_image && m_imageFrameWidth > 0)
    MRender::DrawImage(dc, m_image, CRect(0, 0, m_imageFrameWidth, m_imageHeight),
                       std::min(k, m_imageCount - 1) * m_imageFrameWidth, 0, m_imageFrameWidth, m_imageHeight);
  if (m_icon.IsValid()) {
    const int iw = m_icon.GetFrameWidth(), ih = m_icon.GetHeight();
    // The icon is centred, then shifted 2 px right and 4 px up, and uses frame k.
    m_icon.DrawAt(dc, CPoint((m_rect.Width() - iw) / 2 + 2, (m_rect.Height() - ih) / 2 - 4), k);
  }
}

void CImageButton::OnHoverChange(bool inside) {
  // Balloon mode 0 or an empty title shows no balloon.
  if (!m_manager || m_balloonMode == 0 || m_title.empty()) return;
  if (!inside) {
    m_manager->ShowAirBladder(0, m_id);
    return;
  }
  const CRect r = GetWindowPosRect();
  // Mode 2 anchors the balloon at the button's left edge and any other mode at its right edge,
  // both at mid height, converted to screen coordinates.
  const CPoint at = WindowToScreen(this, CPoint(m_balloonMode == 2 ? r.left : r.right, r.top + r.Height() / 2));
  // The balloon is shown only when the manager accepted the message.
  if (m_manager->SetAirBladderMsg(m_title, at, 5, m_balloonMode, m_id)) m_manager->ShowAirBladder(1, m_id);
}

void CImageButton::SetControlVisible(int visible) {
  // A hidden button gets no further move events, so its hover is ended here and the balloon
  // closes.
  if (!visible && m_hovering) {
    m_hovering = 0;
    OnHoverChange(false);
  }
  MButton::SetControlVisible(visible);
}

// --- CTextButton -----------------------------------------------------------------------------

CTextButton::CTextButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
  m_colors[0] = m_textColor;
  // By default, hover and pressed both use the accent colour.
  m_colors[1] = m_colors[2] = Color(Manager::GetSelectColor());
  m_colors[3] = kDisabledText;
}

void CTextButton::SetTextButtonColor(Color normal, Color hover, Color pressed, Color disabled) {
  m_colors[0] = normal;
  m_colors[1] = hover;
  m_colors[2] = pressed;
  m_colors[3] = disabled;
  // m_textColor is kept equal to the normal colour because RenderSlice reads slice 0 from it.
  m_textColor = normal;
  if (m_visible) UpdateControl(1, 0);
}

void CTextButton::RenderSlice(HDC& dc, int k) {
  // The normal colour follows SetTextColor as well.
  const Color color = k == 0 ? m_textColor : m_colors[k];
  // No image is drawn: the button is only its text, cut with an ellipsis when too long.
  if (m_title.empty()) return;
  MRender::DrawTextW(dc, TextRect(), m_title.c_str(), color, GetGDIFont(),
                     DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
}

// --- CIconButton -----------------------------------------------------------------------------

CIconButton::CIconButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
  m_colors[0] = m_colors[1] = m_colors[2] = Color(0xFFFFFFFF);
  m_colors[3] = Color(0xFF323232);
}

void CIconButton::SetTextRect(CRect text, CRect icon) {
  m_textRect = text;
  m_iconRect = icon;
  if (m_visible) UpdateControl(1, 0);
}

void CIconButton::SetTextButtonColor(Color normal, Color hover, Color pressed, Color disabled) {
  m_colors[0] = normal;
  m_colors[1] = hover;
  m_colors[2] = pressed;
  m_colors[3] = disabled;
  m_textColor = normal;
  if (m_visible) UpdateControl(1, 0);
}

void CIconButton::RenderSlice(HDC& dc, int k) {
  if (m_image && m_imageFrameWidth > 0)
    MRender::DrawImageFrame(dc, m_image, LocalRect(), std::min(k, m_imageCount - 1) * m_imageFrameWidth, 0,
                            m_imageFrameWidth, m_imageHeight, m_frameSize);
  CRect text = TextRect();
  if (m_icon.IsValid()) {
    const int iw = m_icon.GetFrameWidth(), ih = m_icon.GetHeight();
    // An icon with one frame is used for every state; otherwise it uses frame k.
    const int frame = m_icon.GetCount() == 1 ? 0 : k;
    // Without an icon rectangle the icon sits 8 px from the left, vertically centred. Example:
    // icon width 16 gives area 8..24, and the title then starts at 30.
    const CRect area = m_iconRect.IsRectEmpty() ? CRect(8, 0, 8 + iw, m_rect.Height()) : m_iconRect;
    m_icon.DrawAt(dc, CPoint(area.left + (area.Width() - iw) / 2, area.top + (area.Height() - ih) / 2), frame);
    // Without a text rectangle of its own the title is centred in the room beside the icon,
    // never under it.
    if (m_textRect.IsRectEmpty()) text.left = std::min(text.right, area.right + 6);
  }
  DrawTitle(dc, text, k == 0 ? m_textColor : m_colors[k], k);
}

// --- MButton2 --------------------------------------------------------------------------------

MButton2::MButton2(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, "", visible, enabled) {
  m_frameSize = 10;
}

int MButton2::GetDrawState() const {
  if (!m_enabled) return 3;
  // A checked button draws the pressed slice whatever its hover state.
  return m_checked ? 2 : m_state;
}

int MButton2::SetCheck(int check) {
  // Normalised to 0 or 1, so any non-zero value counts as checked and setting the same value again
  // does nothing.
  check = check ? 1 : 0;
  if (check != m_checked) {
    m_checked = check;
    // Only the chosen slice changes, so the cache is not rebuilt.
    UpdateControl(0, 0);
  }
  return m_checked;
}

void MButton2::UncheckByGroup() { SetCheck(0); }

void MButton2::ResetGroupCheck() {
  for (MControl* c : SiblingControls(this)) {
    // Only MButton2 and MComboBox2 siblings that are also MGroupCheck are unchecked, and only when
    // their group name equals this one's, an empty name included.
    if (c == this || !(c->IsClass("MButton2") || c->IsClass("MComboBox2"))) continue;
    auto* member = dynamic_cast<MGroupCheck*>(c);
    if (member && member->GetGroupName() == m_group) member->UncheckByGroup();
  }
}

void MButton2::OnClick() {
  // Checks itself first, unchecks the group, then notifies, so the listener sees the final group
  // state.
  SetCheck(1);
  ResetGroupCheck();
  SendMessageW(NOTIFY_CLICK, 0, 0);
}

void MButton2::RenderSlice(HDC& dc, int k) {
  // Uses a fixed corner size of 10 rather than m_frameSize.
  if (m_image && m_imageFrameWidth > 0)
    MRender::DrawImageFrame(dc, m_image, LocalRect(), std::min(k, m_imageCount - 1) * m_imageFrameWidth, 0,
                            m_imageFrameWidth, m_imageHeight, 10);
  // The checked slice is the accent plate: its title is dark.
  DrawTitle(dc, TextRect(), k == 3 ? kDisabledText : k == 2 ? Color(0xFF050505) : m_textColor, k);
}

// --- MButton3 --------------------------------------------------------------------------------

MButton3::MButton3(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, "", visible, enabled) {}

int MButton3::GetDrawState() const {
  if (!m_enabled) return 3;
  return m_checked ? 2 : m_state;
}

int MButton3::SetCheck(int check) {
  check = check ? 1 : 0;
  if (check != m_checked) {
    m_checked = check;
    UpdateControl(0, 0);
  }
  return m_checked;
}

void MButton3::OnClick() {
  // Toggles on each click and ignores any group.
  SetCheck(!m_checked);
  SendMessageW(NOTIFY_CLICK, 0, 0);
}

void MButton3::RenderSlice(HDC& dc, int k) {
  if (m_image && m_imageFrameWidth > 0)
    MRender::DrawImageFrame(dc, m_image, LocalRect(), std::min(k, m_imageCount - 1) * m_imageFrameWidth, 0,
                            m_imageFrameWidth, m_imageHeight, m_frameSize);
  DrawTitle(dc, TextRect(), k == 3 ? kDisabledText : k == 2 ? Color(0xFF050505) : m_textColor, k);
}

// --- CHelpButton -----------------------------------------------------------------------------

CHelpButton::CHelpButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
  // One frame serves every state; RenderSlice stretches frame 0 over the control.
  m_imageCount = 1;
}

void CHelpButton::RenderSlice(HDC& dc, int) {
  // The slice index is ignored, so every state looks the same.
  if (m_image && m_imageFrameWidth > 0)
    MRender::DrawImage(dc, m_image, LocalRect(), 0, 0, m_imageFrameWidth, m_imageHeight);
}

void CHelpButton::OnHoverChange(bool inside) {
  if (!m_manager || m_title.empty()) return;
  if (!inside) {
    // Only the balloon this button showed is hidden.
    m_manager->ShowAirBladder(0, m_id);
    return;
  }
  const CRect r = GetWindowPosRect();
  // The balloon is anchored 20 px in from the left edge at the top, in screen coordinates, with
  // balloon mode 1.
  const CPoint at = WindowToScreen(this, CPoint(r.left + 20, r.top));
  if (m_manager->SetAirBladderMsg(m_title, at, 5, 1, m_id)) m_manager->ShowAirBladder(1, m_id);
}

void CHelpButton::SetControlVisible(int visible) {
  // Ends the hover on hide, so the balloon closes.
  if (!visible && m_hovering) {
    m_hovering = 0;
    OnHoverChange(false);
  }
  MButton::SetControlVisible(visible);
}

// Each class is registered under its own name; MButton2 and MButton3 are built without a title.
LUMET_REGISTER_CONTROL(MButton, new ::DUI::MButton(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(CImageButton, new ::DUI::CImageButton(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(CTextButton, new ::DUI::CTextButton(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(CIconButton, new ::DUI::CIconButton(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(MButton2, new ::DUI::MButton2(parent, id, rect, visible, enabled))
LUMET_REGISTER_CONTROL(MButton3, new ::DUI::MButton3(parent, id, rect, visible, enabled))
LUMET_REGISTER_CONTROL(CHelpButton, new ::DUI::CHelpButton(parent, id, rect, title, visible, enabled))

}  // namespace DUI
