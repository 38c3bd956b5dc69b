#pragma once
// Controls that only show something: the text label, the picture and the coloured area. None
// of them takes a point, so a press on one reaches what lies beneath (the caption drag
// included).
#include "widgets/controls/SkinStrip.h"

namespace DUI {

class MText : public MControlFont {
 public:
  const char* GetClassNameW() const override { return "MControl"; }
  MText(MObject* parent, unsigned id, CRect rect, const char* title, int visible);
  void EnableMultiLine(int on);
  int IsMultiLine() const { return m_multiLine; }
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int m_multiLine = 0;
};

enum enumShowMode : int {
  SHOW_MODE_ORIGIN = 0,   // frame 0 at its own size, placed by the alignment
  SHOW_MODE_TILE = 1,     // frame 0 tiled
  SHOW_MODE_STRETCH = 2,  // stretched over the control
  SHOW_MODE_FRAME = 3,    // nine-grid with one corner size
  SHOW_MODE_MID = 4,      // nine-grid with four margins
  SHOW_MODE_CUSTOM = 5,   // a source rectangle stretched over the control
};

class MPicture : public MControlFont {
 public:
  const char* GetClassNameW() const override { return "MControl"; }
  MPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  // Loads the file from the skin folder and replaces the picture; a missing file leaves no
  // picture (and still repaints). A count <= 0 is refused and changes nothing. 1/0.
  int SetImage(const char* file, int count) override;
  int SetImage(unsigned resourceId, const std::string& type, int count) override;
  // 1 when the mode (or, for mode 3, the corner) changed.
  int SetShowMode(int mode, int corner = 4);
  int SetShowModeMID(int left, int top, int right, int bottom);
  void SetCustomRect(CRect rect);
  int GetShowMode() const { return m_showMode; }
  bool HasImage() const { return m_strip.IsValid(); }
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  SkinStrip m_strip;
  int m_showMode = SHOW_MODE_ORIGIN;
  int m_corner = 4;
  int m_margins[4] = {0, 0, 0, 0};
  CRect m_custom;
};

class CArea : public MControl {
 public:
  CArea(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  // Transparency in percent at the top (or left) and bottom (or right) ends, and the colour.
  void SetTransparent(int top, int bottom, COLORREF color);
  void SetFrame(int flag, Color frameColor, int unused = 0);
  // 1 vertical ramp (top to bottom), 0 horizontal (left to right).
  void SetDirection(int vertical);
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }
  // The constant alpha of line i of n.
  static int LineAlpha(int top, int bottom, int i, int n);

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int m_direction = 1;
  int m_top = 80, m_bottom = 80;
  COLORREF m_color = 0xFFFFFF;
  int m_frame = 0;
  Color m_frameColor = Color(0xFE050505);
};

}  // namespace DUI
