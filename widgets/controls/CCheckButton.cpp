/*
 * Check box and radio button behaviour built on one image-state number, (checked ? 4 : 0) plus a
 * look from 0 to 3. The mouse and key handlers change this number, and DrawControl uses it to pick
 * one of eight cached slices. Moves and presses change only the look, through SetLook. A completed
 * click, the hot key or Space changes the check through the virtual Toggle, which the radio button
 * overrides to check itself and clear its group. StoreCheck, SetCheck and SetControlEnabled
 * rewrite the whole state.
 */
#include "widgets/controls/CCheckButton.h"

#include "platform/gui/Keys.h"
#include "widgets/controls/MButton.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"

namespace DUI {

CCheckButton::CCheckButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_textColor = Color(0xFFC8C8C8);
  m_vAlign = DT_VCENTER;
  m_tabStop = 1;
  m_imageCount = 8;
  // A control built disabled starts unchecked at look 3.
  m_imageState = enabled ? 0 : 3;
}

void CCheckButton::SetLook(int look) {
  // The check half is kept as it is; e.g. checked with look 1 gives 5. Nothing is redrawn when the
  // state is unchanged.
  const int state = (m_checked ? 4 : 0) + look;
  if (state == m_imageState) return;
  m_imageState = state;
  UpdateControl(0, 0);
}

void CCheckButton::StoreCheck(int check) {
  m_checked = check ? 1 : 0;
  // Keeps the current look, except that look 3 on an enabled control becomes 0 and any look on a
  // disabled control becomes 3. For example, state 1 followed by StoreCheck(1) gives 5, and state
  // 3 while enabled gives 4. Unlike SetCheck, this also works while disabled.
  m_imageState = (m_checked ? 4 : 0) + (m_enabled ? (m_imageState & 3) == 3 ? 0 : (m_imageState & 3) : 3);
  UpdateControl(0, 0);
}

int CCheckButton::SetCheck(int check) {
  if (!m_enabled) return m_checked;
  m_checked = check ? 1 : 0;
  // The look drops to normal here, so a hover or pressed look is lost.
  m_imageState = m_checked ? 4 : 0;
  UpdateControl(0, 0);
  return m_checked;
}

void CCheckButton::Toggle() { StoreCheck(!m_checked); }

void CCheckButton::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  // A press in progress is forgotten, so its later release is not a click.
  m_pressInside = 0;
  m_imageState = (m_checked ? 4 : 0) + (enabled ? 0 : 3);
}

int CCheckButton::SetControlFocus(int focus) {
  UpdateControl(0, 0);
  return MControlFont::SetControlFocus(focus);
}

int CCheckButton::OnControlMouseMove(unsigned, CPoint pt) {
  const bool inside = m_rect.PtInRect(pt);
  // While a press is held, the pressed look stays until the release.
  if (m_enabled && !m_pressInside) SetLook(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled || !m_rect.PtInRect(pt)) return 0;
  m_pressInside = 1;
  SetLook(2);
  return 1;
}

int CCheckButton::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(pt);
  const bool click = m_pressInside && inside;
  m_pressInside = 0;
  if (click) {
    // Toggle runs first so that SetLook(1) adds the new check half; StoreCheck had kept the
    // pressed look 2 until then.
    Toggle();
    SetLook(1);
    SendMessageW(NOTIFY_CLICK, 0, 0);
  } else {
    SetLook(inside ? 1 : 0);
  }
  return 1;
}

int CCheckButton::OnControlKeyDown(unsigned key, unsigned, unsigned modifiers) {
  if (!m_enabled) return 0;
  const bool hot = m_hotKey != 0 && key == m_hotKey && modifiers == m_hotKeyModifiers;
  // Space needs focus and no modifiers; the hot key must be nonzero and needs its exact modifier
  // set.
  const bool space = key == static_cast<unsigned>(VK_SPACE) && modifiers == 0 && m_focused;
  if (!hot && !space) return 0;
  Toggle();
  // lParam carries the new check.
  SendMessageW(NOTIFY_KEYTOGGLE, 0, m_checked);
  return 1;
}

void CCheckButton::DrawControl(HDC& dc, CRect) {
  DrawCachedSlices(dc, 8, m_imageState, [this](HDC c, int k) {
    // m_renders counts each render of slice 0, and GetRenderCount reads it back.
    if (k == 0) ++m_renders;
    RenderSlice(c, k);
  });
  if (m_focused && m_tabStop) DrawFocusOutline(dc, m_rect);
}

void CCheckButton::RenderSlice(HDC& dc, int k) {
  const int h = m_rect.Height();
  int textLeft = 0;
  if (m_image && m_imageFrameWidth > 0) {
    // Clamped so that a strip with fewer frames than slices repeats its last frame; e.g. with 4
    // frames, slice 6 uses frame 3.
    const int frame = std::min(k, m_imageCount - 1);
    // Centred vertically; a 24-pixel row and a 16-pixel image give y = 4.
    const int y = (h - m_imageHeight) / 2;
    MRender::DrawImage(dc, m_image, CRect(0, y, m_imageFrameWidth, y + m_imageHeight), frame * m_imageFrameWidth, 0,
                       m_imageFrameWidth, m_imageHeight);
    textLeft = m_imageFrameWidth + 8;
  }
  if (m_title.empty()) return;
  // Disabled wins over checked: slices 3 and 7 use kDisabledText, and slices 4 to 6 use
  // m_checkedColor.
  const Color color = (k & 3) == 3 ? kDisabledText : k >= 4 ? m_checkedColor : m_textColor;
  MRender::DrawTextW(dc, CRect(textLeft, 0, m_rect.Width(), h), m_title.c_str(), color, GetGDIFont(),
                     DT_SINGLELINE | m_hAlign | m_vAlign);
}

// --- CRadioButton ----------------------------------------------------------------------------

CRadioButton::CRadioButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : CCheckButton(parent, id, rect, title, visible, enabled) {}

int CRadioButton::SetCheck(int check) {
  if (!m_enabled) return m_checked;
  // Compared before the base call, which may change m_checked.
  const bool changed = (check ? 1 : 0) != m_checked;
  CCheckButton::SetCheck(check);
  // Checking one radio unchecks the others; unchecking one leaves the group alone.
  if (changed && m_checked) ResetGroupCheck();
  return m_checked;
}

// Calls the base non-virtually, so the group is not reset.
int CRadioButton::SetControlCheck(int check) { return CCheckButton::SetCheck(check); }

void CRadioButton::ResetGroupCheck() {
  for (MControl* c : SiblingControls(this)) {
    if (c == this || !c->IsClass("RadioButton")) continue;
    auto* radio = dynamic_cast<CRadioButton*>(c);
    // StoreCheck keeps the sibling's own look while unchecking it.
    if (radio && radio->m_group == m_group && radio->m_checked) radio->StoreCheck(0);
  }
}

void CRadioButton::Toggle() {
  // A click or key on a radio button always checks it and never unchecks it.
  StoreCheck(1);
  ResetGroupCheck();
}

// Registers both classes with the control factory.
LUMET_REGISTER_CONTROL(CCheckButton, new ::DUI::CCheckButton(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(CRadioButton, new ::DUI::CRadioButton(parent, id, rect, title, visible, enabled))

}  // namespace DUI
