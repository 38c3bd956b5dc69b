/*
 * Keeps an update area as at most kMaxRects disjoint rectangles. Add merges the new rectangle with
 * every rectangle it overlaps, then merges the cheapest pairs until the count fits, and then
 * recomputes the bounding rectangle.
 */
#include "platform/gui/UpdateRegion.h"

#include <cstdint>
#include <limits>

namespace DUI {
namespace {

// Multiplying in 64 bits keeps a large width times height from overflowing int.
int64_t Area(const CRect& r) { return r.IsRectEmpty() ? 0 : int64_t{r.Width()} * r.Height(); }

CRect Union(const CRect& a, const CRect& b) {
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

bool Overlap(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Puts r into rects, absorbing every rectangle it overlaps (and what the grown rectangle then
// overlaps), so the list stays disjoint.
void Insert(std::vector<CRect>& rects, CRect r) {
  // The scan restarts after each merge, because the grown r may now overlap rectangles that were
  // already passed.
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < rects.size(); ++i) {
      if (!Overlap(rects[i], r)) continue;
      r = Union(r, rects[i]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
      grew = true;
      break;
    }
  }
  rects.push_back(r);
}

}  // namespace

void UpdateRegion::Add(const CRect& r) {
  if (r.IsRectEmpty()) return;
  Insert(rects_, r);
  while (rects_.size() > kMaxRects) {
    size_t bestI = 0, bestJ = 1;
    int64_t bestWaste = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rects_.size(); ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        // A 10x10 rectangle at (0,0) and one at (10,0) have a 20x10 union, so the waste is
        // 200-100-100=0.
        const int64_t waste = Area(Union(rects_[i], rects_[j])) - Area(rects_[i]) - Area(rects_[j]);
        if (waste < bestWaste) {
          bestWaste = waste;
          bestI = i;
          bestJ = j;
        }
      }
    const CRect merged = Union(rects_[bestI], rects_[bestJ]);
    // bestJ is erased first because it is greater than bestI, so bestI's index stays valid.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestJ));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestI));
    // The merged box may overlap others, so Insert absorbs them to keep the rectangles disjoint.
    Insert(rects_, merged);
  }
  // rects_ cannot be empty here, because r was non-empty.
  bounds_ = rects_.front();
  for (const CRect& x : rects_) bounds_ = Union(bounds_, x);
}

}  // namespace DUI
