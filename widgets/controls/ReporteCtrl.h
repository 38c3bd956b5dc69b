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
#include <string>

#include "widgets/controls/ItemListCtrl.h"

namespace DUI {

struct ReportRateItem {
  std::string text;
  int value = 0;
  int extra = 0;  // the item's bar colour (0xRRGGBB); not drawn by the control
  CRect button;   // relative to the control
};

class ReporteCtrl : public ItemListCtrl<ReportRateItem> {
 public:
  using Item = ReportRateItem;

  ReporteCtrl(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "ReporteCtrl"; }

  int AddItem(const std::string& text, int value, int extra);
  // Selects the first item with that value; a value no item has selects nothing, so a
  // choice the list cannot show is never shown as another one. Returns the index or -1.
  int SetSelectItemValue(int value);
  // 0 for a bad index.
  int GetItemKeyValue(int index) const;
  int GetItemExtra(int index) const;
  // Empty for a bad index.
  std::string GetItemKeyName(int index) const;
  void SetItemText(int index, const std::string& text);
  void SetScaleValue(double scale);
  // The item under a point in control coordinates, or -1.
  int ItemAt(CPoint local) const override;

  static constexpr int kPitch = 120;
  static constexpr int kButtonWidth = 98;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  // Any point level with the items hovers, also one beside the control.
  int HoverAt(CPoint pt) const override { return ItemAt(Local(pt)); }

 private:
  void Relayout();

  double m_scaleValue = 1.0;
};

}  // namespace DUI
