/*
 * Keeps one control pointer for each id in the page's range, filled by Create and read back by
 * Get, as an index from the range's first id. SetArea stores the page rectangle and scale; At
 * turns logical coordinates into window pixels, and Place moves an existing control there.
 */
#include "ui/PageControls.h"

#include "widgets/core/MControlFont.h"
#include "widgets/core/MPanel.h"

namespace tavrick::ui {

using namespace DUI;

MControl* PageControls::Create(MPanel& panel, const char* cls, int id, const char* image, int frames,
                               const char* title) {
  if (id < first_ || id > last_) return nullptr;
  // The slots are sized on the first Create, so Get returns null until a control exists.
  if (controls_.empty()) Reset();
  MControl* c = panel.CreateControl(cls, static_cast<unsigned>(id), CRect(), title);
  controls_[static_cast<size_t>(id - first_)] = c;
  if (image)
    if (auto* f = dynamic_cast<MControlFont*>(c)) f->SetImage(image, frames);
  return c;
}

MControl* PageControls::Get(int id) const {
  if (id < first_ || id > last_ || controls_.empty()) return nullptr;
  return controls_[static_cast<size_t>(id - first_)];
}

CRect PageControls::At(int l, int t, int r, int b) const {
  const CRect& a = area_;
  const double s = scale_;
  // Each coordinate is scaled and then truncated: with area left 200, scale 1.5 and l = 10, the
  // left edge becomes 215.
  return CRect(a.left + static_cast<int>(l * s), a.top + static_cast<int>(t * s), a.left + static_cast<int>(r * s),
               a.top + static_cast<int>(b * s));
}

void PageControls::Place(int id, const CRect& rect) const {
  if (MControl* c = Get(id)) c->SetRect(rect);
}

}  // namespace tavrick::ui
