#pragma once
// The list beside the mouse picture: one row per programmable button with its name and its
// current function. Clicking a row selects that button; a click on the list outside every
// row reports "no button" (code 2 with index -1), so the page can close its function panel.
//
// Rows (s = scale value): row i spans the control's width from y = i * (30s + 10), 30s high,
// its background the strip's frame 0 (frame 1 when selected or hovered) as a nine-grid; the
// name from 10s, the function from max(80s, 45 % of the width).
//
// | state        | event                       | next, notification             |
// |--------------|-----------------------------|--------------------------------|
// | any          | move over row i             | hover i (one repaint on change) |
// | any          | move off every row          | hover -1 (repaint on change)   |
// | hover i      | press on row i              | selected i, code 1 (i)         |
// | hover i      | release on row i            | selected i, code 2 (i)         |
// | any          | release outside every row   | selected -1, code 2 (-1)       |
// | hover -1     | press or release on a row   | nothing                        |
// | any          | DeleteAllItems              | hover -1, selected -1          |
#include <string>

#include "widgets/controls/ItemListCtrl.h"

namespace DUI {

struct MouseKeyRow {
  std::string name;
  std::string desc;
  int keyValue = 0;
};

class MouseKeyCtrl : public ItemListCtrl<MouseKeyRow> {
 public:
  using Item = MouseKeyRow;

  MouseKeyCtrl(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "MouseKeyCtrl"; }

  int AddItem(const std::string& name, const std::string& desc, int keyValue);
  // The button name; a bad index is ignored.
  void SetItemText(int index, const std::string& name);
  // 1 when the index exists (repaints when the text differs), 0 otherwise.
  int SetItemKeyDesc(int index, const std::string& desc);
  std::string GetItemKeyDesc(int index) const;
  // 0 for a bad index: check the index first, 0 is also a button's key value.
  int GetItemKeyValue(int index) const;
  // Empty for a bad index.
  std::string GetItemKeyName(int index) const;
  // Row i in control coordinates (computed even past the end).
  CRect GetRowRect(int index) const;
  // The height n rows need: n * (30s + 10).
  int RowsHeight(int count) const;
  void SetScaleValue(double scale);
  double GetScaleValue() const { return m_scaleValue; }
  // The row under a point in control coordinates, or -1.
  int ItemAt(CPoint local) const override;

  static constexpr int kRowHeight = 30;
  static constexpr int kRowGap = 10;
  static constexpr int kRowCorner = 6;  // the row strip is a nine-grid
  static constexpr ARGB kTextColor = 0xFFB8D3EF;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;

 private:
  double m_scaleValue = 1.0;
};

}  // namespace DUI
