// Labels, pictures, coloured areas and progress bars: drawing by pixels, the caption drag that
// passes through them, ticks and the window rectangle through scrolled panels.
#include <unistd.h>

#include <cstdio>

#include "tests/widgets/ControlsFixture.h"
#include "widgets/core/ControlFactory.h"

namespace wtest {
namespace {

// Fixture that can write a small test PNG into the skin folder and removes every such file again
// when the test ends.
class DisplayTest : public ControlsTest {
 protected:
  // Runs before the base teardown, so files written by QuadImage are gone even when an assertion
  // has failed.
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
    ControlsTest::TearDown();
  }
  // An 8 x 6 PNG in the skin folder made of four 4 x 3 blocks: red, green / blue, yellow.
  std::string QuadImage() {
    // The process id in the name keeps test processes that run at the same time from writing the
    // same file.
    const std::string name = "quad_" + std::to_string(getpid()) + ".png";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    cairo_t* cr = cairo_create(s);
    // The cairo context is used as the drawing handle that MRender::DrawColor takes, so the blocks
    // go straight onto the image surface.
    HDC dc = cr;
    MRender::DrawColor(dc, CRect(0, 0, 4, 3), Color(kRed));
    MRender::DrawColor(dc, CRect(4, 0, 8, 3), Color(kGreen));
    MRender::DrawColor(dc, CRect(0, 3, 4, 6), Color(kBlue));
    MRender::DrawColor(dc, CRect(4, 3, 8, 6), Color(kYellow));
    cairo_destroy(cr);
    const std::string path = PaintManager::SkinPath(name);
    // EXPECT rather than ASSERT, so a failed write is reported but the path is still recorded for
    // removal.
    EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    // The full path is kept for TearDown, while the bare name is returned because the tests pass
    // it to SetImage.
    files_.push_back(path);
    return name;
  }
  // Opaque ARGB values with alpha in the top byte, as Pixel returns them; tests compare them
  // through Near with a small tolerance.
  static constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
                        kBlack = 0xFF000000;
  std::vector<std::string> files_;
};

TEST_F(DisplayTest, PictureModesByPixels) {
  const std::string quad = QuadImage();
  struct Probe {
    int x, y;
    ARGB color;
  };
  // Each case places the 8 x 6 quad image in a rectangle moved by (10, 10) and probes pixels
  // relative to that corner. Centred in 20 x 20, the image starts at (20 - 8) / 2 = 6 and (20 - 6)
  // / 2 = 7, so (6, 7) is red, (13, 12) is yellow and one pixel beyond either is black. Tiled in
  // 18 x 10, tiles start at x 0, 8 and 16, so x 12 is green, x 16 starts a cut third tile, and y 9
  // is row 3 of the second tile row, which is blue.
  const struct {
    const char* name;
    int mode;
    CRect rect;  // relative to (10, 10)
    std::vector<Probe> probes;
  } cases[] = {
      {"0 centred", 0, CRect(0, 0, 20, 20), {{6, 7, kRed}, {13, 12, kYellow}, {5, 7, kBlack}, {14, 12, kBlack}}},
      {"1 tiled, last tiles cut", 1, CRect(0, 0, 18, 10),
       {{0, 0, kRed}, {8, 0, kRed}, {12, 0, kGreen}, {16, 0, kRed}, {17, 9, kBlue}, {16, 6, kRed}, {18, 0, kBlack}}},
      {"2 stretched", 2, CRect(0, 0, 16, 12), {{0, 0, kRed}, {15, 0, kGreen}, {0, 11, kBlue}, {15, 11, kYellow}}},
      {"3 nine-grid", 3, CRect(0, 0, 30, 20), {{0, 0, kRed}, {29, 0, kGreen}, {0, 19, kBlue}, {29, 19, kYellow}}},
      {"4 margins", 4, CRect(0, 0, 30, 20), {{0, 0, kRed}, {29, 0, kGreen}, {0, 19, kBlue}, {29, 19, kYellow}}},
      {"5 custom part", 5, CRect(0, 0, 12, 12), {{0, 0, kGreen}, {11, 3, kGreen}, {0, 11, kYellow}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog(100, 100);
    // Qualified because the local struct Probe declared above hides the fixture's Probe control.
    // It paints the black background every probe falls back to.
    wtest::Probe* back = Add<wtest::Probe>(d, 1u, CRect(0, 0, 100, 100), Color(kBlack));
    back->SetRresponse(0);
    CRect r = c.rect;
    r.OffsetRect(10, 10);
    auto* pic = Add<MPicture>(d, 90u, r, 1, 1);
    // Centring matters only for mode 0; the other modes fill the whole rectangle.
    pic->SetAlignment(DT_CENTER, DT_VCENTER);
    ASSERT_EQ(pic->SetImage(quad.c_str(), 1), 1);
    // Nine-grid and margin modes keep the image corners unscaled, so the outermost pixels of the
    // rectangle must show the four corner colours.
    if (c.mode == 3) pic->SetShowMode(3, 2);
    else if (c.mode == 4) pic->SetShowModeMID(2, 1, 2, 1);
    else pic->SetShowMode(c.mode);
    // The custom part (4, 0)-(8, 6) is the right half of the image, green over yellow, stretched
    // to 12 x 12, so (11, 3) is still in the green top half.
    if (c.mode == 5) pic->SetCustomRect(CRect(4, 0, 8, 6));
    Repaint(d);
    for (const auto& p : c.probes)
      EXPECT_TRUE(Near(Pixel(d, 10 + p.x, 10 + p.y), p.color, 2))
          << p.x << "," << p.y << " " << std::hex << Pixel(d, 10 + p.x, 10 + p.y);
    // Empties the fixture's dialog list so the next case builds a fresh dialog.
    dialogs_.clear();
  }
}

TEST_F(DisplayTest, PictureImageAndModeChanges) {
  const std::string quad = QuadImage();
  TestDialog& d = MakeDialog();
  auto* pic = Add<MPicture>(d, 91u, CRect(10, 10, 40, 40), 1, 1);
  ASSERT_EQ(pic->SetImage(quad.c_str(), 1), 1);
  // A rejected call returns 0 and keeps the previous image, unlike the missing file below, which
  // drops it.
  EXPECT_EQ(pic->SetImage(quad.c_str(), 0), 0) << "a count of 0 is refused";
  EXPECT_TRUE(pic->HasImage()) << "and the picture stays";
  // Snapshot of the dialog's update counter, used to show that even a failed load requests a
  // repaint.
  const int updates = d.updates;
  EXPECT_EQ(pic->SetImage("no_such_file.png", 1), 0);
  EXPECT_FALSE(pic->HasImage()) << "a missing file leaves no picture";
  EXPECT_GT(d.updates, updates) << "and still repaints";
  // SetShowMode returns 1 when the mode or its corner size changes: 4 to 30 is a change, and
  // repeating 30 returns 0 with no repaint.
  EXPECT_EQ(pic->SetShowMode(3, 4), 1);
  EXPECT_EQ(pic->SetShowMode(3, 30), 1);
  const int before = d.updates;
  EXPECT_EQ(pic->SetShowMode(3, 30), 0);
  EXPECT_EQ(d.updates, before) << "the same mode and corner change nothing";
}

TEST_F(DisplayTest, AreaRampsLineByLine) {
  const struct {
    const char* name;
    int vertical, top, bottom;
    CRect rect;
    // Each ramp end is a transparency percentage of white over black, so red = 255 × (100 − value)
    // / 100. For example, 20 gives 204, 60 gives 102 and 80 gives 51. A one-pixel line or column
    // shows only the first end.
    int first, last;  // red of the first and last line over black
  } cases[] = {
      {"descending down", 1, 20, 60, CRect(10, 10, 30, 40), 204, 102},
      {"ascending down", 1, 60, 20, CRect(10, 10, 30, 40), 102, 204},
      {"equal ends", 1, 80, 80, CRect(10, 10, 30, 40), 51, 51},
      {"one line high", 1, 20, 60, CRect(10, 10, 30, 11), 204, 204},
      {"across", 0, 20, 60, CRect(10, 10, 50, 20), 204, 102},
      {"one column wide", 0, 60, 20, CRect(10, 10, 11, 20), 102, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog(100, 100);
    Add<Probe>(d, 1u, CRect(0, 0, 100, 100), Color(kBlack))->SetRresponse(0);
    auto* area = Add<CArea>(d, 92u, c.rect, 1, 1);
    area->SetDirection(c.vertical);
    // White is used so the red channel alone measures the blended opacity.
    area->SetTransparent(c.top, c.bottom, 0xFFFFFF);
    Repaint(d);
    const CRect r = c.rect;
    const ARGB first = Pixel(d, r.left, r.top);
    // A vertical ramp ends on the bottom row, a horizontal one on the right column.
    const ARGB last = c.vertical ? Pixel(d, r.left, r.bottom - 1) : Pixel(d, r.right - 1, r.top);
    EXPECT_NEAR(static_cast<int>((first >> 16) & 0xFF), c.first, 2);
    EXPECT_NEAR(static_cast<int>((last >> 16) & 0xFF), c.last, 2);
    // (right, bottom) is the first pixel outside the rectangle, since the rectangles are exclusive
    // at right and bottom.
    EXPECT_EQ(Pixel(d, r.right, r.bottom), kBlack) << "nothing outside";
    dialogs_.clear();
  }
}

TEST_F(DisplayTest, AreaSolidAndFramed) {
  TestDialog& d = MakeDialog(100, 100);
  Add<Probe>(d, 1u, CRect(0, 0, 100, 100), Color(kBlack))->SetRresponse(0);
  auto* solid = Add<CArea>(d, 93u, CRect(10, 10, 30, 30), 1, 1);
  // Both ends 0 means no transparency, so the area is a solid colour.
  solid->SetTransparent(0, 0, RGB(0, 0, 255));
  auto* framed = Add<CArea>(d, 94u, CRect(40, 10, 60, 30), 1, 1);
  framed->SetTransparent(0, 0, RGB(255, 0, 0));
  // A one-pixel frame covers the outermost ring, which is why (40, 10) and (59, 29) are green and
  // (41, 11) is already the red fill.
  framed->SetFrame(1, Color(0xFF00FF00));
  Repaint(d);
  EXPECT_TRUE(Near(Pixel(d, 15, 15), kBlue, 2));
  EXPECT_TRUE(Near(Pixel(d, 40, 10), kGreen, 2));
  EXPECT_TRUE(Near(Pixel(d, 59, 29), kGreen, 2));
  EXPECT_TRUE(Near(Pixel(d, 41, 11), kRed, 2));
}

TEST_F(DisplayTest, ProgressFillsValuesAndText) {
  const struct {
    const char* name;
    // stored is what SetProgress returns and keeps. fill is the accent width in pixels on the
    // 100-pixel bar: 50 of 200 gives 25.
    int maximum, set, stored, fill;
  } cases[] = {
      {"half", 100, 50, 50, 50},
      {"above the maximum", 100, 150, 100, 100},
      {"negative changes nothing", 100, -1, 0, 0},
      {"other maximum", 200, 50, 50, 25},
      {"maximum 0 draws no fill", 0, 50, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog(200, 100);
    Add<Probe>(d, 1u, CRect(0, 0, 200, 100), Color(kBlack))->SetRresponse(0);
    auto* bar = Add<MProgress>(d, 95u, CRect(0, 40, 100, 50), 1, 1);
    bar->SetMaxProgress(c.maximum);
    EXPECT_EQ(bar->SetProgress(c.set), c.stored);
    EXPECT_EQ(bar->GetProgress(), c.stored);
    Repaint(d);
    int fill = 0;
    while (fill < 100 && Near(Pixel(d, fill, 48), kAccent, 4)) ++fill;
    EXPECT_EQ(fill, c.fill);
    // The bar spans rows 40 to 50 but is drawn only near the bottom, so row 44 must not be accent.
    EXPECT_FALSE(Near(Pixel(d, 50, 44), kAccent, 40)) << "the bar is three pixels high at the bottom";
    dialogs_.clear();
  }
  TestDialog& d = MakeDialog(200, 100);
  Add<Probe>(d, 1u, CRect(0, 0, 200, 100), Color(kBlack))->SetRresponse(0);
  auto* bar = Add<MProgress>(d, 96u, CRect(0, 0, 200, 40), 1, 1);
  bar->SetProgress(70);
  Repaint(d);
  // A box around the middle of the top half of the 200-wide bar, where the value text is drawn.
  const CRect box(70, 0, 130, 20);
  EXPECT_FALSE(AnyNear(d, box, 0xFF808080, 40));
  bar->EnableShowText(1);
  // Pump instead of Repaint: the text must appear through the repaint that EnableShowText itself
  // requests.
  Pump(d);
  EXPECT_TRUE(AnyNear(d, box, 0xFF808080, 40)) << "the value is written in grey at the top";
  bar->SetMaxProgress(50);
  // Lowering the maximum to 50 clamps the stored 70.
  EXPECT_EQ(bar->GetProgress(), 50) << "a lower maximum clamps the value";
  bar->SetEnabled(0);
  // While disabled, SetProgress returns the current value unchanged.
  EXPECT_EQ(bar->SetProgress(10), 50) << "a disabled bar ignores values";
}

TEST_F(DisplayTest, RunningProgressStepsEveryThirdTickAndWraps) {
  TestDialog& d = MakeDialog(200, 100);
  auto* run = Add<MProgress2>(d, 97u, CRect(0, 40, 100, 50), 1, 1);
  auto* idle = Add<MProgress>(d, 98u, CRect(0, 60, 100, 70), 1, 1);
  auto* empty = Add<MProgress2>(d, 99u, CRect(0, 80, 100, 90), 1, 1);
  run->SetMaxProgress(2);
  empty->SetMaxProgress(0);
  // SendMessage delivers the tick before returning, so progress can be checked right after each
  // call.
  auto tick = [&] { Native::SendMessage(d.GetSafeHwnd(), WM_LUMET_TICK, 0, 0); };
  // With maximum 2, the first step comes on the third tick and then one every three ticks; after
  // 2, the next step wraps to 0 (tick 9).
  const int expected[] = {0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) {
    tick();
    EXPECT_EQ(run->GetProgress(), expected[i]) << "tick " << i + 1;
  }
  EXPECT_EQ(idle->GetProgress(), 0) << "a bar that does not run stays";
  EXPECT_EQ(empty->GetProgress(), 0) << "maximum 0: no steps";
  idle->SetRun(1, 5);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(idle->GetProgress(), 6);
  const int shown = run->GetProgress();
  // A hidden bar is expected to keep its value through six ticks, which would otherwise be two
  // steps.
  run->SetVisible(0);
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_EQ(run->GetProgress(), shown) << "a hidden bar does not step";
}

TEST_F(DisplayTest, PressOnLabelOrPictureInTheCaptionDragsTheWindow) {
  const struct {
    const char* name;
    int kind;  // 0 text, 1 picture, 2 button
    bool drags;
  } cases[] = {{"text", 0, true}, {"picture", 1, true}, {"button", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog& d = MakeDialog(300, 200);
    // Only the top 40 pixels count as caption; the press at (50, 20) lands inside both the caption
    // and the control.
    d.GetPaintManager().SetCaptionRect(CRect(0, 0, 300, 40));
    const CRect r(10, 5, 200, 35);
    if (c.kind == 0) Add<MText>(d, 100u, r, "Title", 1);
    if (c.kind == 1) Add<MPicture>(d, 101u, r, 1, 1)->SetImage("logo.png", 1);
    if (c.kind == 2) Add<MButton>(d, 102u, r, "Button", 1, 1);
    CRect before;
    Native::GetWindowRect(d.GetSafeHwnd(), &before);
    Move(d, CPoint(50, 20));
    Down(d, CPoint(50, 20));
    Move(d, CPoint(80, 50));
    Up(d, CPoint(80, 50));
    CRect after;
    Native::GetWindowRect(d.GetSafeHwnd(), &after);
    // A label or picture lets the press fall through to the caption drag, while a button keeps the
    // press and the window stays put.
    EXPECT_EQ(after.TopLeft() != before.TopLeft(), c.drags);
    dialogs_.clear();
  }
}

TEST_F(DisplayTest, TextAlignmentsAndWrapping) {
  TestDialog& d = MakeDialog(300, 200);
  Add<Probe>(d, 1u, CRect(0, 0, 300, 200), Color(kBlack))->SetRresponse(0);
  const struct {
    unsigned h, v;
    CRect inked;  // where the ink must lie inside (0, 0, 200, 40)
  } cases[] = {{DT_LEFT, DT_TOP, CRect(0, 0, 80, 20)}, {DT_RIGHT, DT_BOTTOM, CRect(120, 20, 200, 40)},
               {DT_CENTER, DT_VCENTER, CRect(60, 10, 140, 30)}};
  for (const auto& c : cases) {
    // Full-block glyphs give solid red ink whose bounding box shows where the alignment put the
    // text. Each case reuses id 103, so the previous label is removed below.
    MText* t = Add<MText>(d, 103u, CRect(0, 100, 200, 140), "\u2588\u2588\u2588", 1);
    t->SetTextColor(Color(kRed));
    t->SetAlignment(c.h, c.v);
    Repaint(d);
    // Bounds of red pixels, with y made relative to the label's top at 100; they start inverted so
    // an empty result fails the PtInRect check.
    int x0 = 999, x1 = -1, y0 = 999, y1 = -1;
    for (int y = 100; y < 140; ++y)
      for (int x = 0; x < 200; ++x)
        if (Near(Pixel(d, x, y), kRed, 60)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y - 100), y1 = std::max(y1, y - 100);
        }
    EXPECT_TRUE(c.inked.PtInRect(CPoint(x0, y0)) && c.inked.PtInRect(CPoint(x1, y1)))
        << c.h << "/" << c.v << ": " << x0 << "," << y0 << "-" << x1 << "," << y1;
    d.GetPaintManager().RemoveControl(t);
  }
  // Four two-block words: they fit on one line in 290 pixels but must wrap in 60.
  const char* words = "\u2588\u2588 \u2588\u2588 \u2588\u2588 \u2588\u2588";
  MText* single = Add<MText>(d, 104u, CRect(0, 0, 290, 100), words, 1);
  MText* multi = Add<MText>(d, 105u, CRect(0, 100, 60, 200), words, 1);
  for (MText* t : {single, multi}) {
    t->SetTextColor(Color(kRed));
    t->SetAlignment(DT_LEFT, DT_TOP);
  }
  multi->EnableMultiLine(1);
  auto rows = [&](int top) {
    int n = 0;
    // Counts inked rows in column 2 over 100 rows; two or more wrapped lines give at least twice
    // the rows of the single line.
    for (int y = top; y < top + 100; ++y) n += Near(Pixel(d, 2, y), kRed, 60) ? 1 : 0;
    return n;
  };
  Repaint(d);
  ASSERT_GT(rows(0), 0);
  EXPECT_GE(rows(100), rows(0) * 2) << "wrapped onto several lines";
  EXPECT_FALSE(multi->OnCheckMouseResponse(0, CPoint(5, 5)));
}

TEST_F(DisplayTest, WindowRectThroughScrolledPanels) {
  TestDialog& d = MakeDialog(300, 300);
  auto* outer = Add<MPanel>(d, 110u, CRect(0, 0, 300, 200), 1);
  // Inner is 400 high inside a 200-high outer, and deep sits at y 500 beyond inner's height, so
  // both panels have a vertical scroll range.
  auto* inner = new MPanel(outer, 111u, CRect(0, 50, 300, 450), 1);
  outer->AddControl(inner);
  inner->SetManager(&d.GetPaintManager());
  inner->InitControl(&d.GetPaintManager());
  auto* deep = new MButton(inner, 112u, CRect(20, 500, 80, 530), "", 1, 1);
  inner->AddControl(deep);
  deep->SetManager(&d.GetPaintManager());
  // Setting each rectangle to itself re-lays out the panels so their scroll ranges are computed
  // before scrolling.
  inner->SetRect(inner->GetRect());
  outer->SetRect(outer->GetRect());
  EXPECT_EQ(deep->GetWindowPosRect(), CRect(20, 500, 80, 530)) << "nothing scrolled";
  outer->GetScrollVertical()->SetScrollCurrentPos(outer->GetScrollVertical()->GetScrollMaxRange());
  inner->GetScrollVertical()->SetScrollCurrentPos(inner->GetScrollVertical()->GetScrollMaxRange());
  const int oy = outer->GetOffsetY(), iy = inner->GetOffsetY();
  ASSERT_GT(oy, 0);
  ASSERT_GT(iy, 0);
  // A child's window rectangle subtracts the scroll offset of every enclosing panel: outer's for
  // inner, and outer's plus inner's for deep.
  EXPECT_EQ(deep->GetWindowPosRect(), CRect(20, 500 - oy - iy, 80, 530 - oy - iy));
  EXPECT_EQ(inner->GetWindowPosRect(), CRect(0, 50 - oy, 300, 450 - oy));
  EXPECT_EQ(outer->GetScrollVertical()->GetWindowPosRect(), outer->GetScrollVertical()->GetRect())
      << "a panel's own scroll bar is not moved by it";
}

TEST_F(DisplayTest, FactoryMakesEveryClassInItsFactories) {
  const struct {
    const char* name;
    bool window, panel;
    // Expected GetClassNameW result. Most classes report the base name, and nullptr marks names
    // that neither factory creates.
    const char* className;
  } cases[] = {
      {"MButton", true, true, "MControl"},       {"CImageButton", true, true, "MControl"},
      {"CTextButton", true, true, "MControl"},   {"CIconButton", true, true, "MControl"},
      {"MButton2", false, true, "MButton2"},     {"MButton3", false, true, "MControl"},
      {"CCheckButton", true, true, "MControl"},  {"CRadioButton", true, true, "RadioButton"},
      {"CHelpButton", true, true, "MControl"},   {"MText", true, true, "MControl"},
      {"MPicture", true, true, "MControl"},      {"CArea", true, true, "MControl"},
      {"MProgress", true, true, "MControl"},     {"MProgress2", true, false, "MControl"},
      {"MTabCtrl", true, true, "MControl"},      {"CSwitchButton", false, false, nullptr},
      {"MSlider", false, false, nullptr},        {"MListBox", false, false, nullptr},
      {"TextCheckButton", false, false, nullptr}, {"MRichEdit", false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (FactoryKind kind : {FactoryKind::Window, FactoryKind::Panel}) {
      MControl* made = ControlFactory::Create(kind, c.name, nullptr, 7u, CRect(0, 0, 10, 10), "t", 1, 1);
      const bool expected = kind == FactoryKind::Window ? c.window : c.panel;
      EXPECT_EQ(made != nullptr, expected) << (kind == FactoryKind::Window ? "window" : "panel");
      if (made) {
        EXPECT_STREQ(made->GetClassNameW(), c.className);
        EXPECT_EQ(made->GetControlID(), 7u);
      }
      // Deleting nullptr does nothing, so this also covers names the factory refused.
      delete made;
    }
  }
  MControl* text = ControlFactory::Create(FactoryKind::Window, "MText", nullptr, 1u, CRect(), "x", 1, 1);
  // Unlike the other controls made with the enabled flag 1, a label from the window factory is
  // expected to start disabled.
  EXPECT_EQ(text->IsEnabled(), 0) << "labels are created disabled";
  delete text;
}

}  // namespace
}  // namespace wtest
