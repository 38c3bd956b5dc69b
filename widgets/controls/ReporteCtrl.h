#pragma once
// The report-rate choice: a row of rounded buttons, one per rate, the chosen one outlined in
// the accent colour.
//
// Input: a move makes the item under the pointer the hover item; a press and a release on
// it select it and report codes 1 and 2 with its index.
//
// | state        | event                     | next, notification        |
// |--------------|---------------------------|---------------------------|
// | any          | move over item i          | hover i (repaint on change) |
// | hover i      | press                     | selected i, code 1 (i)    |
// | hover i      | release over i            | selected i, code 2 (i)    |
// | any          | move off every item       | hover -1                  |
#include <mutex>
#include <string>
#include <vector>

#include "widgets/core/MPanel.h"

namespace DUI {

class ReporteCtrl : public MPanel {
 public:
  struct Item {
    std::string text;
    int value = 0;
    int extra = 0;  // the item's bar colour (0xRRGGBB); not drawn by the control
    CRect button;   // relative to the control
  };

  ReporteCtrl(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "ReporteCtrl"; }

  int AddItem(const std::string& text, int value, int extra);
  void DeleteAllItems();
  // No effect when unchanged; -1 selects nothing; another bad index is ignored.
  void SetSelectItem(int index);
  // Selects the first item with that value; a value no item has selects nothing, so a
  // choice the list cannot show is never shown as another one. Returns the index or -1.
  int SetSelectItemValue(int value);
  int GetSelectItem() const;
  int GetHoverItem() const;
  int GetItemCount() const;
  // 0 for a bad index.
  int GetItemKeyValue(int index) const;
  int GetItemExtra(int index) const;
  // Empty for a bad index.
  std::string GetItemKeyName(int index) const;
  void SetItemText(int index, const std::string& text);
  void SetScaleValue(double scale);
  // The item under a point in control coordinates, or -1.
  int ItemAt(CPoint local) const;

  static constexpr int kPitch = 120;
  static constexpr int kButtonWidth = 98;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  void Relayout();
  CPoint Local(CPoint pt) const { return CPoint(pt.x - m_rect.left, pt.y - m_rect.top); }

  mutable std::recursive_mutex m_itemsLock;
  std::vector<Item> m_items;
  int m_hover = -1;
  int m_select = -1;
  int m_itemHeight = 27;
  double m_scaleValue = 1.0;
};

}  // namespace DUI
