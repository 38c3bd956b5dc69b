#pragma once
// The combo box that also takes part in a check group with MButton2: a release inside checks
// it, unchecks the other MButton2 and MComboBox2 controls of its group in the same child list,
// then opens the list. A checked combo shows slice 2.
#include <string>

#include "widgets/controls/MButton.h"
#include "widgets/controls/MComboBox.h"

namespace DUI {

class MComboBox2 : public MComboBox, public MGroupCheck {
 public:
  MComboBox2(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  const char* GetClassNameW() const override { return "MComboBox2"; }

  int GetCheck() const { return m_checked; }
  int SetCheck(int check);
  // Checks (or unchecks) and, when checking, unchecks the rest of the group.
  int SetControlCheck(int check);
  void SetGroupName(const std::string& name) { m_group = name; }
  std::string GetGroupName() const override { return m_group; }
  void ResetGroupCheck();
  void UncheckByGroup() override { SetCheck(0); }
  int GetDrawState() const override;

 protected:
  CRect SliceMargins() const override { return CRect(6, 6, 32, 6); }
  Color SliceTextColor(int k) const override;
  void OnReleaseInside() override;

  int m_checked = 0;
  std::string m_group = "MouseFunction";
};

}  // namespace DUI
