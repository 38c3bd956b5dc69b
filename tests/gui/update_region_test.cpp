// The update area of a window: rectangles kept apart unless they overlap, bounded in number.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gui/UpdateRegion.h"

namespace {

using DUI::CPoint;
using DUI::CRect;
using DUI::UpdateRegion;

// Orders by top, then left, as the expected lists are written, so comparisons do not depend on the
// order in which the region keeps its rectangles.
std::vector<CRect> Sorted(std::vector<CRect> v) {
  std::sort(v.begin(), v.end(), [](const CRect& a, const CRect& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  return v;
}

TEST(UpdateRegion, KeepsAreasApartAndMergesWhatOverlaps) {
  // For the bridge, (5,2,45,4) overlaps both (0,0,10,10) and (40,0,50,10), so all three become
  // their bounding box (0,0,50,10). Rectangles touching at x=10 share no pixel, since right and
  // bottom are exclusive, so they stay two.
  const struct {
    const char* name;
    std::vector<CRect> added;
    std::vector<CRect> rects;  // top to bottom, left to right
    // Bounding box of what is kept; CRect() when nothing was added, and also when only empty
    // rectangles were, such as zero-wide (5,5,5,9) or inverted (9,9,3,3).
    CRect bounds;
  } cases[] = {
      {"nothing", {}, {}, CRect()},
      {"empty rectangles add nothing", {CRect(5, 5, 5, 9), CRect(9, 9, 3, 3)}, {}, CRect()},
      {"far apart", {CRect(0, 0, 10, 10), CRect(100, 50, 120, 60)},
       {CRect(0, 0, 10, 10), CRect(100, 50, 120, 60)}, CRect(0, 0, 120, 60)},
      {"touching edges stay two", {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)},
       {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)}, CRect(0, 0, 20, 10)},
      {"overlap merges", {CRect(0, 0, 10, 10), CRect(5, 5, 15, 15)}, {CRect(0, 0, 15, 15)}, CRect(0, 0, 15, 15)},
      {"inside adds nothing", {CRect(0, 0, 50, 50), CRect(10, 10, 20, 20)}, {CRect(0, 0, 50, 50)}, CRect(0, 0, 50, 50)},
      {"a bridge joins two", {CRect(0, 0, 10, 10), CRect(40, 0, 50, 10), CRect(5, 2, 45, 4)},
       {CRect(0, 0, 50, 10)}, CRect(0, 0, 50, 10)},
      // Taking in the second, the new one grows over the third.
      {"a merge that grows over a third", {CRect(0, 0, 10, 10), CRect(20, 0, 30, 10), CRect(12, 20, 18, 30), CRect(15, 5, 25, 25)},
       {CRect(0, 0, 10, 10), CRect(12, 0, 30, 30)}, CRect(0, 0, 30, 30)},
  };
  // In the chain case, (15,5,25,25) overlaps (20,0,30,10) and becomes (15,0,30,25); that overlaps
  // (12,20,18,30) and becomes (12,0,30,30), which still misses (0,0,10,10) because 12 is past its
  // right edge of 10.
  for (const auto& c : cases) {
    UpdateRegion region;
    for (const CRect& r : c.added) region.Add(r);
    EXPECT_EQ(Sorted(region.Rects()), Sorted(c.rects)) << c.name;
    EXPECT_EQ(region.Bounds(), c.bounds) << c.name;
    // IsEmpty must agree with the rectangle list, so a region fed only empty rectangles counts as
    // empty.
    EXPECT_EQ(region.IsEmpty(), c.rects.empty()) << c.name;
  }
}

// Many small areas: the count stays bounded, the rectangles stay disjoint, and every pixel
// asked for is still covered.
TEST(UpdateRegion, ManyAreasAreBoundedAndStillCoverEverything) {
  UpdateRegion region;
  std::vector<CRect> added;
  for (int i = 0; i < 30; ++i) {
    // Column i%6 in 50-pixel steps, row i/6 in 40-pixel steps, 8 to 10 wide and 6 tall; e.g. i=7
    // gives (50,40,59,46). No two overlap, so any drop below 30 rectangles comes from the count
    // bound, not from overlap merging.
    const CRect r((i % 6) * 50, (i / 6) * 40, (i % 6) * 50 + 8 + i % 3, (i / 6) * 40 + 6);
    added.push_back(r);
    region.Add(r);
  }
  const std::vector<CRect>& rects = region.Rects();
  EXPECT_LE(rects.size(), UpdateRegion::kMaxRects);
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j) {
      CRect both;
      // IntersectRect returns false when the common area is empty, so shared edges pass and only a
      // real overlap fails.
      EXPECT_FALSE(both.IntersectRect(rects[i], rects[j])) << i << " and " << j << " overlap";
    }
  // Visits each asked-for pixel with right and bottom excluded, as PtInRect also treats them, so
  // the region may cover more than was asked but never less.
  for (const CRect& r : added)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        ASSERT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const CRect& k) { return k.PtInRect(CPoint(x, y)); }))
            << x << "," << y << " is lost";
  // Clear must reset the bounds as well as the list.
  region.Clear();
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_EQ(region.Bounds(), CRect());
}

}  // namespace
