#pragma once
// The mouse picture's callouts: for every programmable button a leader line from the button
// to a label that names the button's function. Clicking a label selects that button.
//
// Geometry (s = scale value; points scaled by s from the origin, SetOrigin, in the control):
//   side 1:     circle (6s) at (x1 - 5s, y1 - 3s), label (x2 + s, y2 - 13s) .. (x2 + 67s, y2 + 13s)
//   other side: circle (6s) at (x2 - s, y2 - 3s),  label (x1 - 67s, y1 - 13s) .. (x1 - 3s, y1 + 13s)
// A text wider than its label (with 6s on each side) widens it away from the line, within
// the control.
//
// Input: a move makes the label under the pointer the hover item; press and release act on
// the hover item only when it is still under the point.
//
// | state        | event                       | next, notification           |
// |--------------|-----------------------------|------------------------------|
// | any          | move over label i           | hover i (one repaint on change) |
// | any          | move off every label        | hover -1 (repaint on change) |
// | hover i      | press on label i            | selected i, code 1 (i)       |
// | hover i      | release on label i          | selected i, code 2 (i)       |
// | hover -1     | press or release            | nothing                      |
// | any          | DeleteAllItems              | hover -1, selected -1        |
#include <string>

#include "widgets/controls/ItemListCtrl.h"

namespace DUI {

struct MouseCallout {
  std::string text;
  int keyValue = 0;
  int side = 1;
  CPoint start, end;
  int dashed = 0;
  CRect label;  // control coordinates, computed
};

class MouseCtrl : public ItemListCtrl<MouseCallout> {
 public:
  using Item = MouseCallout;

  MouseCtrl(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "MouseCtrl"; }

  int AddItem(const std::string& text, int keyValue, int side, CPoint start, CPoint end, int dashed);
  // Repaints only when the text differs; a bad index is ignored.
  void SetItemText(int index, const std::string& text);
  std::string GetItemText(int index) const;
  // 0 for a bad index: check the index first, 0 is also a button's key value.
  int GetItemKeyValue(int index) const;
  // The label of an item in control coordinates; empty for a bad index.
  CRect GetItemLabel(int index) const;
  // Where the points' (0, 0) lies in the control, in pixels (0, 0 unless set): a control that
  // reaches beyond the picture gives its labels room there.
  void SetOrigin(CPoint origin);
  CPoint GetOrigin() const { return m_origin; }
  void SetScaleValue(double scale);
  double GetScaleValue() const { return m_scaleValue; }
  // The label under a point in control coordinates, or -1.
  int ItemAt(CPoint local) const override;

  static constexpr int kItemHeight = 36;
  static constexpr int kLabelCorner = 6;
  // Room beside a text that grows its label, each side, before scaling.
  static constexpr int kLabelPadding = 6;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;

 private:
  void Relayout();
  CRect LabelOf(const Item& item, const FontSpec& font) const;

  double m_scaleValue = 1.0;
  CPoint m_origin;
};

}  // namespace DUI
