/*
 * A colour swatch that acts as a grouped radio button, plus a plain translucent fill area. The
 * swatch keeps a look state (0 normal, 1 hot, 2 pressed, 3 disabled) apart from its check. A left
 * press checks the swatch at once and clears the other visible, enabled swatches of the same
 * parent and group name. DrawControl shows slice 2 whenever the swatch is checked.
 */
#include "widgets/controls/CColorButton.h"

#include "platform/gui/Canvas.h"
#include "widgets/controls/MButton.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"

namespace DUI {

namespace {
constexpr ARGB kHotOutline = 0xFFFFFFFF;
constexpr ARGB kDisabledOutline = 0xFF808080;
}  // namespace

CColorButton::CColorButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, "", visible, enabled, 1) {
  m_state = enabled ? 0 : 3;
}

void CColorButton::SetColor(COLORREF color) {
  // An equal colour skips the redraw.
  if (color == m_color) return;
  m_color = color;
  UpdateControl(1, 0);
}

void CColorButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

int CColorButton::ApplyCheck(int check, bool resetGroup) {
  if (!m_enabled) return m_checked;
  const int v = check ? 1 : 0;
  const bool changed = v != m_checked;
  m_checked = v;
  // The state follows the check even when the check did not change, but the redraw and the group
  // reset happen only on a change.
  m_state = v ? 2 : 0;
  if (changed) {
    if (resetGroup && v) ResetGroupCheck();
    UpdateControl(0, 0);
  }
  return v;
}

int CColorButton::SetCheck(int check) { return ApplyCheck(check, true); }

int CColorButton::SetControlCheck(int check) { return ApplyCheck(check, false); }

void CColorButton::ResetGroupCheck() {
  for (MControl* c : SiblingControls(this)) {
    // Hidden and disabled swatches keep their check.
    if (c == this || !c->IsClass("ColorButton") || !c->IsVisible() || !c->IsEnabled()) continue;
    auto* other = dynamic_cast<CColorButton*>(c);
    if (!other || other->m_group != m_group) continue;
    // The other swatch's fields are written directly, not through ApplyCheck, so its press is also
    // dropped and it is redrawn one by one.
    other->m_checked = 0;
    other->m_pressInside = false;
    other->m_state = 0;
    other->UpdateControl(0, 0);
  }
}

void CColorButton::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  m_pressInside = false;
  m_state = enabled ? 0 : 3;
}

int CColorButton::OnControlMouseMove(unsigned, CPoint pt) {
  const bool inside = m_rect.PtInRect(pt);
  if (m_enabled && !m_pressInside) SetState(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int CColorButton::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled || !m_rect.PtInRect(pt)) return 0;
  m_pressInside = true;
  m_state = 2;
  // The swatch is checked on press, not on release, so NOTIFY_PRESS goes out with the group
  // already reset.
  m_checked = 1;
  ResetGroupCheck();
  UpdateControl(0, 0);
  SendMessageW(NOTIFY_PRESS, 0, 0);
  return 1;
}

int CColorButton::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(pt);
  const bool click = m_pressInside && inside;
  m_pressInside = false;
  // The look returns to hot or normal; a checked swatch still draws slice 2.
  SetState(inside ? 1 : 0);
  if (click) SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

void CColorButton::DrawControl(HDC& dc, CRect) {
  // There are four slices: 0 is the fill only, 1 and 2 add a white outline, and 3 adds a grey
  // outline.
  const int slice = m_checked ? 2 : m_state;
  DrawCachedSlices(dc, 4, slice, [this](HDC c, int k) {
    const int w = m_rect.Width(), h = m_rect.Height();
    MRender::DrawColor(c, CRect(0, 0, w, h), Color::FromCOLORREF(m_color));
    if (k == 0) return;
    // A 2-pixel outline along the edge: white when hot or pressed, grey when disabled.
    Canvas(c).DrawRect(CRect(0, 0, w, h), k == 3 ? kDisabledOutline : kHotOutline, 2);
  });
}

// --- CRoundArea ------------------------------------------------------------------------------

CRoundArea::CRoundArea(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled, 0) {}

void CRoundArea::SetColor(Color color) {
  // Redraws even when the colour is unchanged.
  m_fill = color;
  UpdateControl(1, 0);
}

void CRoundArea::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    // The cairo cache context is passed to MRender as an HDC.
    HDC c = cache;
    MRender::DrawColor(c, CRect(0, 0, m_rect.Width(), m_rect.Height()), m_fill);
  });
}

// Registers both classes with the control factory.
LUMET_REGISTER_CONTROL(CColorButton, new ::DUI::CColorButton(parent, id, rect, visible, enabled))
LUMET_REGISTER_CONTROL(CRoundArea, new ::DUI::CRoundArea(parent, id, rect, visible, enabled))

}  // namespace DUI
