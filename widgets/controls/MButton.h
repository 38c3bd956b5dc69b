#pragma once
// Push buttons drawn from skin strips: MButton and its kinds (image, text-only, icon, the two
// check-buttons MButton2 and MButton3) and the help button.
//
// Draw state of a push button (one value, indexes the pre-rendered slices):
//   state      event                               next    notification
//   0 normal   pointer moves inside                1       -
//   1 hover    pointer moves outside               0       -
//   0, 1       press inside                        2       code 1
//   2 pressed  pointer moves (in or out)           2       -
//   2 pressed  release inside (press was inside)   1       code 2 (the click)
//   2 pressed  release outside                     0       -
//   any        disabled                            3       -
//   3          enabled                             0       -
// MButton2 and MButton3 show slice 2 while checked, whatever the state (3 when disabled).
#include <string>

#include "widgets/controls/SkinStrip.h"

namespace DUI {

class MButton : public MControlFont {
 public:
  const char* GetClassNameW() const override { return "MControl"; }
  MButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);

  // An icon strip from the skin folder; frame width = width / count. 1 on success, 0 (old icon
  // kept) for a missing file or a count <= 0.
  virtual int SetIconImage(const char* file, int count);
  void SetTextRect(CRect rect);
  void SetFrameSize(int corner);
  int GetFrameSize() const { return m_frameSize; }
  void SetRect2(CRect rect) { m_rect2 = rect; }
  int GetState() const { return m_state; }
  // The slice shown now (0..3).
  virtual int GetDrawState() const { return m_state; }
  // How many times the slices were rendered (each repaint request that marks it dirty).
  int GetRenderCount() const { return m_renders; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int SetControlFocus(int focus) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) override;

  // Renders slice k into the cache; (0, 0) is the control's top-left.
  virtual void RenderSlice(HDC& dc, int k);
  virtual int SliceCount() const { return 4; }
  // The click after a press and release inside: sends code 2 by default.
  virtual void OnClick();
  // Hover changes (the balloon of some buttons follows them).
  virtual void OnHoverChange(bool inside) { (void)inside; }
  void SetState(int state);
  CRect LocalRect() const { return CRect(0, 0, m_rect.Width(), m_rect.Height()); }
  CRect TextRect() const { return m_textRect.IsRectEmpty() ? LocalRect() : m_textRect; }
  // The title centred in rect, one line, in color; shifted by one pixel in the pressed slice.
  void DrawTitle(HDC& dc, CRect rect, Color color, int k, unsigned extraFormat = 0);

  int m_state = 0;
  int m_pressInside = 0;
  int m_hovering = 0;
  SkinStrip m_icon;
  CRect m_textRect;
  CRect m_rect2;
  int m_frameSize = 8;
  int m_renders = 0;
};

// A button drawn at its image's own size, with an optional icon and a balloon of its title.
class CImageButton : public MButton {
 public:
  CImageButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  // 0 none, 1 balloon at the middle of the right edge, 2 of the left edge.
  void SetAlrBladderMode(AIRBLADDER_MODE mode) { m_balloonMode = mode; }
  AIRBLADDER_MODE GetAlrBladderMode() const { return m_balloonMode; }

 protected:
  void RenderSlice(HDC& dc, int k) override;
  void OnHoverChange(bool inside) override;
  void SetControlVisible(int visible) override;

  AIRBLADDER_MODE m_balloonMode = 0;
};

// A title only, coloured by state.
class CTextButton : public MButton {
 public:
  CTextButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  void SetTextButtonColor(Color normal, Color hover, Color pressed, Color disabled);

 protected:
  void RenderSlice(HDC& dc, int k) override;
  Color m_colors[4];
};

// Nine-grid frame, an icon strip and a title.
class CIconButton : public MButton {
 public:
  CIconButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  void SetTextRect(CRect text, CRect icon);
  void SetTextButtonColor(Color normal, Color hover, Color pressed, Color disabled);

 protected:
  void RenderSlice(HDC& dc, int k) override;
  CRect m_iconRect;
  Color m_colors[4];
};

// Members of a check group that a click on an MButton2 unchecks (MButton2, MComboBox2).
class MGroupCheck {
 public:
  virtual ~MGroupCheck() = default;
  virtual std::string GetGroupName() const = 0;
  // Unchecks without notifying and repaints.
  virtual void UncheckByGroup() = 0;
};

// A button that stays checked when clicked and unchecks the others of its group.
class MButton2 : public MButton, public MGroupCheck {
 public:
  MButton2(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  const char* GetClassNameW() const override { return "MButton2"; }
  int GetCheck() const { return m_checked; }
  int SetCheck(int check);
  void SetGroupName(const std::string& name) { m_group = name; }
  std::string GetGroupName() const override { return m_group; }
  // Unchecks every other MButton2 and MComboBox2 of the same child list and group name.
  void ResetGroupCheck();
  void UncheckByGroup() override;
  int GetDrawState() const override;

 protected:
  void RenderSlice(HDC& dc, int k) override;
  void OnClick() override;
  int m_checked = 0;
  std::string m_group = "MouseFunction";
};

// A button that toggles checked on each click.
class MButton3 : public MButton {
 public:
  MButton3(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  int GetCheck() const { return m_checked; }
  int SetCheck(int check);
  int GetDrawState() const override;

 protected:
  void RenderSlice(HDC& dc, int k) override;
  void OnClick() override;
  int m_checked = 0;
};

// An image stretched over the control; hovering shows the title in the balloon.
class CHelpButton : public MButton {
 public:
  CHelpButton(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);

 protected:
  void RenderSlice(HDC& dc, int k) override;
  int SliceCount() const override { return 1; }
  int GetDrawState() const override { return 0; }
  void OnHoverChange(bool inside) override;
  void SetControlVisible(int visible) override;
};

// The children of the object that owns a control: a control's child list, or the top-level
// controls of the window when the owner is a window.
std::vector<MControl*> SiblingControls(MControl* control);
// A point of the control's window in screen coordinates.
CPoint WindowToScreen(MControl* control, CPoint pt);

}  // namespace DUI
