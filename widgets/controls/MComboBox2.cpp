/*
 * Implements a combo box that also belongs to a check group. A release inside checks it, unchecks
 * the same-group MButton2 and MComboBox2 siblings, then opens the list. While it is checked or its
 * list is open it draws the pressed slice.
 */
#include "widgets/controls/MComboBox2.h"

#include "widgets/core/ControlFactory.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

MComboBox2::MComboBox2(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MComboBox(parent, id, rect, title, visible, enabled) {}

int MComboBox2::SetCheck(int check) {
  // Any nonzero value becomes 1, so the stored value stays 0 or 1 and the redraw happens only on a
  // real change.
  check = check ? 1 : 0;
  if (check != m_checked) {
    m_checked = check;
    UpdateControl(1, 0);
  }
  return m_checked;
}

int MComboBox2::SetControlCheck(int check) {
  SetCheck(check);
  if (m_checked) ResetGroupCheck();
  return m_checked;
}

void MComboBox2::ResetGroupCheck() {
  for (MControl* c : SiblingControls(this)) {
    // Only siblings of these two classes that are MGroupCheck members with the same group name get
    // unchecked; this control keeps its check.
    if (c == this || !(c->IsClass("MButton2") || c->IsClass("MComboBox2"))) continue;
    auto* member = dynamic_cast<MGroupCheck*>(c);
    if (member && member->GetGroupName() == m_group) member->UncheckByGroup();
  }
}

// Disabled wins (3); checked or open both show 2; otherwise the mouse state, 0 or 1, is shown.
int MComboBox2::GetDrawState() const {
  if (!m_enabled) return 3;
  if (m_checked || m_dropped) return 2;
  return m_state;
}

Color MComboBox2::SliceTextColor(int k) const {
  switch (k) {
    case 1: return m_selectHover;
    case 2: return m_selectPressed;
    case 3: return m_disabledColor;
    default: return m_textColor;
  }
}

void MComboBox2::OnReleaseInside() {
  SetCheck(1);
  ResetGroupCheck();
  ShowDropList();
}

LUMET_REGISTER_CONTROL(MComboBox2, new ::DUI::MComboBox2(parent, id, rect, title, visible, enabled))

}  // namespace DUI
