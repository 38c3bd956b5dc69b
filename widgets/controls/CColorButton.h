#pragma once
// Colour swatches and the translucent backdrop of the lighting page.
//
// CColorButton: a flat swatch that behaves as a grouped radio button. Buttons of one parent
// with equal group names (case-sensitive; the empty name is a group too) form a group: checking
// one unchecks the others. Colours are COLORREF (red in the low byte).
//
// | state       | event                        | next, notification                           |
// |-------------|------------------------------|----------------------------------------------|
// | 0 normal    | move inside                  | 1 hot                                        |
// | 1 hot       | move outside                 | 0 normal                                     |
// | 0 / 1       | press inside                 | 2 pressed, checked, group reset, code 1      |
// | 2 pressed   | release inside               | 1 hot, code 2                                |
// | 2 pressed   | release outside              | 0 normal                                     |
// | any         | disable / enable             | 3 disabled / 0 normal                        |
//
// The slice shown is the pressed look (2) while checked, else the state's.
#include <string>

#include "widgets/core/MControlFont.h"

namespace DUI {

class CColorButton : public MControlFont {
 public:
  CColorButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  const char* GetClassNameW() const override { return "ColorButton"; }

  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_color; }
  // Ignored while disabled (returns the old check); otherwise checks or unchecks, unchecking
  // the rest of the group when it becomes checked. Returns the check.
  int SetCheck(int check);
  // As SetCheck, the group left alone.
  int SetControlCheck(int check);
  int GetCheck() const { return m_checked; }
  void SetGroupName(const std::string& name) { m_group = name; }
  const std::string& GetGroupName() const { return m_group; }
  // Unchecks every other visible, enabled swatch of the group.
  void ResetGroupCheck();
  void SetVisibleBorder(bool visible) { m_border = visible; }
  bool GetVisibleBorder() const { return m_border; }
  int GetState() const { return m_state; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;

 private:
  int ApplyCheck(int check, bool resetGroup);
  void SetState(int state);

  int m_state = 0;
  COLORREF m_color = 0xFFFFFF;
  int m_checked = 0;
  bool m_border = true;
  bool m_pressInside = false;
  std::string m_group;
};

// A rectangle filled with a translucent colour (ARGB) over what lies beneath.
class CRoundArea : public MControl {
 public:
  CRoundArea(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  void SetColor(Color color);
  Color GetColor() const { return m_fill; }
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;

 private:
  Color m_fill = Color(0xC82B2B2B);
};

}  // namespace DUI
