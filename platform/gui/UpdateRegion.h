#pragma once
// A window's pending update area as a few rectangles rather than one: two small changes far
// apart (a card and the status line) repaint and present two small areas, not the whole window
// between them. Rectangles that overlap are merged so no pixel is painted twice; past a handful
// the two whose merge wastes the least area are merged, which bounds the work per paint.
#include <cstddef>
#include <vector>

#include "platform/gui/Types.h"

namespace DUI {

class UpdateRegion {
 public:
  static constexpr size_t kMaxRects = 8;

  // Adds r (empty rectangles add nothing).
  void Add(const CRect& r);
  void Clear() {
    rects_.clear();
    bounds_ = CRect();
  }
  bool IsEmpty() const { return rects_.empty(); }
  // Disjoint rectangles whose union is the area; their bounding rectangle.
  const std::vector<CRect>& Rects() const { return rects_; }
  const CRect& Bounds() const { return bounds_; }
  bool operator==(const UpdateRegion&) const = default;

 private:
  std::vector<CRect> rects_;
  CRect bounds_;
};

}  // namespace DUI
