#pragma once
// The controls a page creates in its container, found again by id, and placed in logical
// units measured from the page's top left at the window's scale.
#include <vector>

#include "platform/gui/Types.h"

namespace DUI {
class MControl;
class MPanel;
}  // namespace DUI

namespace tavrick::ui {

class PageControls {
 public:
  PageControls(int first_id, int last_id) : first_(first_id), last_(last_id) {}

  // Forgets the controls of an earlier build (their container owned and deleted them).
  void Reset() { controls_.assign(static_cast<size_t>(last_ - first_ + 1), nullptr); }
  // The control of that id in the panel (which owns it), with a skin image of that many
  // frames when one is given; null for an unknown class or an id outside the page's.
  DUI::MControl* Create(DUI::MPanel& panel, const char* cls, int id, const char* image = nullptr, int frames = 1,
                        const char* title = "");
  DUI::MControl* Get(int id) const;

  void SetArea(const DUI::CRect& rect, double scale) {
    area_ = rect;
    scale_ = scale > 0 ? scale : 1.0;
  }
  const DUI::CRect& Area() const { return area_; }
  double Scale() const { return scale_; }
  // Logical units from the area's top left, in the window's pixels.
  DUI::CRect At(int l, int t, int r, int b) const;
  void Place(int id, const DUI::CRect& rect) const;

 private:
  int first_, last_;
  std::vector<DUI::MControl*> controls_;
  DUI::CRect area_;
  double scale_ = 1.0;
};

}  // namespace tavrick::ui
