#pragma once
// Check boxes and radio buttons: an eight-frame skin strip at the left edge and the title.
//
// Image state (one value, indexes the pre-rendered slices): (checked ? 4 : 0) + look, where
// look is 0 normal, 1 hover, 2 pressed, 3 disabled.
//   look       event                                  next look   check / notification
//   0 normal   pointer moves inside                   1           -
//   1 hover    pointer moves outside                  0           -
//   0, 1       press inside                           2           -
//   2 pressed  release inside                         1           toggles (box) / checks and
//                                                                  resets the group (radio); code 2
//   2 pressed  release outside                        0           -
//   any        hot key, or Space while focused        same        as a click; code 7 (new check)
//   any        disabled / enabled                     3 / 0       (input and keys ignored)
#include <string>

#include "widgets/controls/SkinStrip.h"

namespace DUI {

class CCheckButton : public MControlFont {
 public:
  const char* GetClassNameW() const override { return "MControl"; }
  CCheckButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);

  int GetCheck() const { return m_checked; }
  // Ignored when disabled (returns the old state); otherwise stores and returns the state.
  virtual int SetCheck(int check);
  void SetCheckedColor(Color color) { m_checkedColor = color; if (m_visible) UpdateControl(1, 0); }
  int GetImageState() const { return m_imageState; }
  int GetRenderCount() const { return m_renders; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int SetControlFocus(int focus) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) override;
  virtual void RenderSlice(HDC& dc, int k);
  // What a click or the key does to the check state.
  virtual void Toggle();
  void SetLook(int look);
  void StoreCheck(int check);

  Color m_checkedColor = Color(0xFFFFFFFF);
  int m_imageState = 0;
  int m_checked = 0;
  int m_pressInside = 0;
  int m_renders = 0;
};

class CRadioButton : public CCheckButton {
 public:
  CRadioButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  const char* GetClassNameW() const override { return "RadioButton"; }

  int SetCheck(int check) override;
  // As SetCheck, without touching the group.
  int SetControlCheck(int check);
  void SetGroupName(const std::string& name) { m_group = name; }
  const std::string& GetGroupName() const { return m_group; }
  // Unchecks every other radio button of the parent's child list with the same group name
  // (an empty name is a group too).
  void ResetGroupCheck();

 protected:
  void Toggle() override;
  std::string m_group;
};

}  // namespace DUI
