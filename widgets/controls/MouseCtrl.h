#pragma once
// The mouse picture's callouts: for every programmable button a leader line from the button
// to a label that names the button's function. Clicking a label selects that button.
//
// Geometry (s = scale value; points in control coordinates, scaled by s):
//   side 1:     circle (6s) at (x1 - 5s, y1 - 3s), label (x2 + s, y2 - 13s) .. (x2 + 67s, y2 + 13s)
//   other side: circle (6s) at (x2 - s, y2 - 3s),  label (x1 - 67s, y1 - 13s) .. (x1 - 3s, y1 + 13s)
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
#include <mutex>
#include <string>
#include <vector>

#include "widgets/core/MPanel.h"

namespace DUI {

class MouseCtrl : public MPanel {
 public:
  struct Item {
    std::string text;
    int keyValue = 0;
    int side = 1;
    CPoint start, end;
    int dashed = 0;
    CRect label;  // control coordinates, computed
  };

  MouseCtrl(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "MouseCtrl"; }

  int AddItem(const std::string& text, int keyValue, int side, CPoint start, CPoint end, int dashed);
  void DeleteAllItems();
  int GetItemCount() const;
  // No effect when unchanged; -1 selects nothing; another bad index is ignored.
  void SetSelectItem(int index);
  int GetSelectItem() const;
  int GetHoverItem() const;
  // Repaints only when the text differs; a bad index is ignored.
  void SetItemText(int index, const std::string& text);
  std::string GetItemText(int index) const;
  // 0 for a bad index: check the index first, 0 is also a button's key value.
  int GetItemKeyValue(int index) const;
  // The label of an item in control coordinates; empty for a bad index.
  CRect GetItemLabel(int index) const;
  void SetScaleValue(double scale);
  double GetScaleValue() const { return m_scaleValue; }
  // The label under a point in control coordinates, or -1.
  int ItemAt(CPoint local) const;

  static constexpr int kItemHeight = 36;
  static constexpr int kLabelCorner = 6;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  void Relayout();
  CRect LabelOf(const Item& item) const;
  CPoint Local(CPoint pt) const { return CPoint(pt.x - m_rect.left, pt.y - m_rect.top); }
  int Act(CPoint pt);

  mutable std::recursive_mutex m_itemsLock;
  std::vector<Item> m_items;
  int m_hover = -1;
  int m_select = -1;
  double m_scaleValue = 1.0;
};

}  // namespace DUI
