// The display scale applied at the window system's edge: the program places windows, reads
// input and draws in logical pixels; the display (here the headless one) sees device pixels.
#include <cairo.h>

#include <cmath>

#include "platform/gui/Canvas.h"
#include "tests/gui/GuiFixture.h"

namespace {

using namespace DUI;
using guitest::GuiTest;

constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;

class GuiScale : public GuiTest {
 protected:
  // A window whose paint fills its client area blue and draws what `draw` adds, in a surface
  // made the way the widget library makes its own (logical size at the display's scale).
  HWND MakePainted(CRect logical, std::function<void(cairo_t*)> draw) {
    return Make("scaled", logical, nullptr, 0, [draw](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_PAINT) return false;
      PAINTSTRUCT ps;
      Native::BeginPaint(h, &ps);
      CRect client;
      Native::GetClientRect(h, &client);
      Surface s(client.Width(), client.Height(), Native::GetScale());
      s.Clear(kBlue);
      cairo_t* cr = cairo_create(s.Native());
      draw(cr);
      cairo_destroy(cr);
      Native::PresentSurface(h, s, client);
      Native::EndPaint(h, &ps);
      *r = 0;
      return true;
    });
  }
};

TEST_F(GuiScale, WindowsAreasAndMovesAreLogicalOnTheProgramsSide) {
  struct Case {
    double scale;
    CRect deviceWork;      // what the display reports
    CRect logicalWork;     // what the program sees: whole logical pixels inside
    CSize deviceFrame;     // a 401 × 300 window on the display
    CPoint deviceMove;     // the window manager moves it there
    CPoint logicalMoved;   // and the program reads
  };
  const Case cases[] = {
      {1.0, CRect(0, 0, 1366, 740), CRect(0, 0, 1366, 740), CSize(401, 300), CPoint(31, 17), CPoint(31, 17)},
      {1.5, CRect(0, 27, 2880, 1800), CRect(0, 18, 1920, 1200), CSize(602, 450), CPoint(301, 150), CPoint(201, 100)},
      {2.0, CRect(0, 0, 3840, 2111), CRect(0, 0, 1920, 1055), CSize(802, 600), CPoint(400, 202), CPoint(200, 101)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Native::Shutdown();
    ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
    Native::RegisterClass("MWindow", CS_DBLCLKS, &guitest::LoggingProc);
    EXPECT_EQ(Native::GetScale(), 1.0);  // every start begins unscaled
    ASSERT_TRUE(Native::SetScale(c.scale));
    Headless::SetScreen(CRect(0, 0, c.deviceWork.right, c.deviceWork.bottom), c.deviceWork);
    EXPECT_EQ(Native::GetWorkArea(), c.logicalWork);

    HWND w = MakePainted(CRect(10, 20, 411, 320), [](cairo_t*) {});
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(Native::SetScale(1.25));  // not under existing windows
    Native::ShowWindow(w, SW_SHOW);
    Headless::Pump();
    const Surface frame = Headless::Frame(w);
    ASSERT_TRUE(frame.IsValid());
    EXPECT_EQ(frame.Size(), c.deviceFrame);
    EXPECT_EQ(frame.GetPixel(c.deviceFrame.cx - 1, c.deviceFrame.cy - 1), kBlue);  // covered to the last pixel

    CRect r;
    Headless::SystemMove(w, c.deviceMove);
    Native::GetWindowRect(w, &r);
    EXPECT_EQ(r.TopLeft(), c.logicalMoved);
    EXPECT_EQ(r.Size(), CSize(401, 300));  // a move is no resize
    // Maximising fills the logical work area.
    Native::ShowWindow(w, SW_MAXIMIZE);
    Native::GetWindowRect(w, &r);
    EXPECT_EQ(r, c.logicalWork);
  }
  EXPECT_FALSE(Native::SetScale(0.25));
  EXPECT_FALSE(Native::SetScale(9.0));
}

TEST_F(GuiScale, PointerInputArrivesInLogicalPixels) {
  struct Case {
    double scale;
    CPoint deviceOffset;  // from the window's first device pixel
    CPoint client;        // the point the window is told
  };
  // The window sits at logical (101, 51): at 1.5 its device corner (152, 77) is rounded, and
  // input is still exact relative to the window.
  const Case cases[] = {
      {1.0, CPoint(10, 20), CPoint(10, 20)}, {1.5, CPoint(16, 31), CPoint(10, 20)},
      {1.5, CPoint(0, 0), CPoint(0, 0)},     {1.5, CPoint(1, 1), CPoint(0, 0)},
      {2.0, CPoint(21, 41), CPoint(10, 20)}, {2.0, CPoint(799, 599), CPoint(399, 299)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " at " << c.deviceOffset.x << "," << c.deviceOffset.y);
    Native::Shutdown();
    ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
    Native::RegisterClass("MWindow", CS_DBLCLKS, &guitest::LoggingProc);
    ASSERT_TRUE(Native::SetScale(c.scale));
    HWND w = Make("input", CRect(101, 51, 501, 351));
    Native::ShowWindow(w, SW_SHOW);
    Headless::Pump();
    guitest::Log().clear();
    const CPoint corner(static_cast<int>(std::lround(101 * c.scale)), static_cast<int>(std::lround(51 * c.scale)));
    const CPoint device(corner.x + c.deviceOffset.x, corner.y + c.deviceOffset.y);
    Headless::Click(Headless::Button::Left, device);
    Headless::Wheel(1, device);
    Headless::Pump();
    auto down = Of(w, WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(PointFromLParam(down[0].lParam), c.client);
    auto wheel = Of(w, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    const CPoint screen(101 + c.client.x, 51 + c.client.y);
    EXPECT_EQ(PointFromLParam(wheel[0].lParam), screen);  // wheel: screen point
    CPoint cursor;
    Native::GetCursorPos(&cursor);
    EXPECT_EQ(cursor, screen);
  }
}

TEST_F(GuiScale, SurfacesHoldDevicePixelsDrawnInLogicalOnes) {
  // A half-pixel line at logical x 5.5..6 is one sharp device column at scale 2; a surface
  // drawn at 1 and scaled up would smear it over two.
  ASSERT_TRUE(Native::SetScale(2.0));
  HWND w = MakePainted(CRect(0, 0, 20, 10), [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 5.5, 0, 0.5, 10);
    cairo_fill(cr);
  });
  Native::ShowWindow(w, SW_SHOW);
  Headless::Pump();
  const Surface f = Headless::Frame(w);
  ASSERT_EQ(f.Size(), CSize(40, 20));
  EXPECT_EQ(f.GetPixel(10, 5), kBlue);
  EXPECT_EQ(f.GetPixel(11, 5), kRed);
  EXPECT_EQ(f.GetPixel(12, 5), kBlue);
  EXPECT_EQ(f.GetPixel(11, 19), kRed);

  // A part presented after a logical invalidation reaches exactly its device pixels.
  HWND v = Make("plain", CRect(100, 0, 120, 10), nullptr, 0, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    Native::BeginPaint(h, &ps);
    // A plain surface (scale 1) on the scaled display: shown scaled to fit.
    Surface s(20, 10);
    s.Fill(CRect(0, 0, 20, 10), kBlue);
    s.Fill(CRect(3, 2, 4, 3), kRed);
    Native::PresentSurface(h, s, ps.rcPaint);
    Native::EndPaint(h, &ps);
    *r = 0;
    return true;
  });
  Native::ShowWindow(v, SW_SHOW);
  Headless::Pump();
  const Surface g = Headless::Frame(v);
  ASSERT_EQ(g.Size(), CSize(40, 20));
  EXPECT_EQ(g.GetPixel(6, 4), kRed);
  EXPECT_EQ(g.GetPixel(7, 5), kRed);
  EXPECT_EQ(g.GetPixel(8, 4), kBlue);
  EXPECT_EQ(g.GetPixel(5, 4), kBlue);
}

TEST(GuiScaleSurface, LogicalSizeCoveredByDevicePixels) {
  struct Case {
    double scale;
    int logical;
    int pixels;
  };
  const Case cases[] = {{1.0, 1300, 1300}, {1.25, 1300, 1625}, {1.5, 788, 1182}, {1.25, 101, 127}, {2.0, 1, 2}, {0.5, 1300, 650}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " × " << c.logical);
    Surface s(c.logical, 3, c.scale);
    ASSERT_TRUE(s.IsValid());
    EXPECT_EQ(s.Width(), c.logical);
    EXPECT_EQ(s.PixelWidth(), c.pixels);
    EXPECT_EQ(Surface(s).PixelWidth(), c.pixels);  // copies keep the scale
    EXPECT_EQ(Surface(s).Scale(), c.scale);
  }
  // Logical rectangles cover every device pixel they touch.
  Surface s(10, 10, 1.5);
  EXPECT_EQ(s.PixelRect(CRect(1, 1, 3, 3)), CRect(1, 1, 5, 5));
  EXPECT_EQ(s.PixelRect(CRect(8, 0, 12, 1)), CRect(12, 0, 15, 2));  // clipped to the surface
}

}  // namespace
