// A dialog on a scaled display: the controls are placed, hit and drawn in logical pixels, the
// window shows device pixels, and cached controls stay sharp and keep what lies under them.
#include "tests/widgets/WidgetFixture.h"

namespace wtest {
namespace {

constexpr ARGB kUnder = 0xFF204060;
constexpr ARGB kLine = 0xFFFF0000;

// Draws through the control cache: over the copied background, one red line half a logical
// pixel wide at x 5.5, which only a device-pixel cache keeps as one sharp column at scale 2.
class CachedLine : public MControlFont {
 public:
  CachedLine(MObject* parent, unsigned id, CRect rect) : MControlFont(parent, id, rect, "", 1, 1, 1) {}
  int OnCheckMouseResponse(unsigned, CPoint) override { return 0; }

 protected:
  void DrawControl(HDC& dc, CRect) override {
    DrawCached(dc, [](cairo_t* cache) {
      cairo_set_source_rgb(cache, 1, 0, 0);
      cairo_rectangle(cache, 5.5, 0, 0.5, 10);
      cairo_fill(cache);
    });
  }
};

using ScaledDialog = WidgetTest;

TEST_F(ScaledDialog, ControlsAreHitAndDrawnAtTheirLogicalPlace) {
  ASSERT_TRUE(Native::SetScale(2.0));
  TestDialog& d = MakeDialog(200, 100);
  Probe* p = Add<Probe>(d, 7u, CRect(20, 30, 60, 50), Color(kUnder));
  Add<CachedLine>(d, 8u, CRect(30, 35, 50, 45));
  d.GetPaintManager().Invalidate();
  Pump(d);

  const Surface f = Headless::Frame(d.GetSafeHwnd());
  ASSERT_EQ(f.Size(), CSize(400, 200));
  EXPECT_EQ(f.GetPixel(40, 60), kUnder);    // the probe's first device pixel
  EXPECT_EQ(f.GetPixel(119, 99), kUnder);   // and its last
  EXPECT_NE(f.GetPixel(39, 60), kUnder);
  EXPECT_NE(f.GetPixel(120, 99), kUnder);
  // The cached control: its background copied from the right place, its line one column.
  EXPECT_EQ(f.GetPixel(60, 72), kUnder);
  EXPECT_EQ(f.GetPixel(70, 72), kUnder);
  EXPECT_EQ(f.GetPixel(71, 72), kLine);
  EXPECT_EQ(f.GetPixel(72, 72), kUnder);

  // Input comes in device pixels from the dialog's device corner (200, 200).
  const CPoint corner(200, 200);
  auto at = [&](int x, int y) { return CPoint(corner.x + x, corner.y + y); };
  Headless::Click(Headless::Button::Left, at(39, 80));  // logical (19, 40): beside the probe
  Pump(d);
  EXPECT_EQ(p->downs, 0);
  Headless::Click(Headless::Button::Left, at(40, 80));  // logical (20, 40): its first column
  Pump(d);
  EXPECT_EQ(p->downs, 1);
  ASSERT_FALSE(d.notes.empty());
  EXPECT_EQ(d.notes.back(), (Note{7u, NOTIFY_CLICK, 0, 0}));

  // A later update of one control reaches exactly its device pixels.
  p->color = Color(0xFF00FF00);
  p->UpdateControl(1, 0);
  Pump(d);
  const Surface g = Headless::Frame(d.GetSafeHwnd());
  EXPECT_EQ(g.GetPixel(40, 60), 0xFF00FF00u);
  EXPECT_EQ(g.GetPixel(119, 99), 0xFF00FF00u);
  EXPECT_EQ(g.GetPixel(71, 72), kLine) << "the cached control drawn over it again";
  EXPECT_EQ(g.GetPixel(70, 72), 0xFF00FF00u) << "with the new background under it";
}

}  // namespace
}  // namespace wtest
