// The lighting page's colour controls through injected input: the palette, the colour swatches,
// the stepped slider and the translucent backdrop.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "widgets/controls/CColorButton.h"
#include "widgets/controls/LightSlider.h"
#include "widgets/controls/MPalette.h"

namespace wtest {
namespace {

class ColourControlsTest : public ControlsTest {
 public:
  void SetUp() override {
    ControlsTest::SetUp();
    d = &MakeDialog(600, 400);
    d->GetPaintManager().SetBackColor(0x101010, 0x101010);
  }
  std::vector<Note> NotesOf(unsigned id) const {
    std::vector<Note> out;
    for (const Note& n : d->notes)
      if (n.id == id) out.push_back(n);
    return out;
  }
  void Press(CPoint pt) {
    Headless::AdvanceClock(600);  // never a double click
    Move(*d, pt);
    Down(*d, pt);
  }
  // A palette of 300 × 160 at (20, 20) with the default height 150: field 20..282 (262 wide),
  // bar 288..320, both 20..170.
  MPalette* Palette() { return Add<MPalette>(*d, 32u, CRect(20, 20, 320, 180), 1, 1); }
  TestDialog* d = nullptr;
};

TEST_F(ColourControlsTest, PaletteConvertsColoursBothWays) {
  MPalette* p = Palette();
  struct Case {
    COLORREF in;
    int hue, saturation, lightness;
    COLORREF back;
  };
  const std::vector<Case> cases = {
      {0x0000FF, 0, 200, 100, 0x0000FF},    // pure red
      {0x00FF00, 120, 200, 100, 0x00FF00},  // pure green
      {0xFF0000, 240, 200, 100, 0xFF0000},  // pure blue
      {0xFFFFFF, 0, 0, 200, 0xFFFFFF},
      {0x000000, 0, 0, 0, 0x000000},
      {0x808080, 0, 0, 100, 0x7F7F7F},     // grey: lightness 0.5 cuts to 127
      {0x00FFFF, 60, 200, 100, 0x00FFFF},   // yellow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    d->notes.clear();
    p->SetSelectColor(c.in);
    EXPECT_EQ(p->GetHue(), c.hue);
    EXPECT_EQ(p->GetSaturation(), c.saturation);
    EXPECT_EQ(p->GetLightness(), c.lightness);
    EXPECT_EQ(p->GetSelectColor(), c.back);
    EXPECT_EQ(p->GetLastColor(), c.in);
    EXPECT_TRUE(d->notes.empty());
  }
}

TEST_F(ColourControlsTest, PaletteFieldEdgesGiveHue360AndLightnessTwenty) {
  MPalette* p = Palette();
  ASSERT_EQ(p->GetFieldRect(), CRect(20, 20, 282, 170));
  ASSERT_EQ(p->GetBarRect(), CRect(288, 20, 320, 170));
  struct Case {
    CPoint at;
    int hue, lightness;
    COLORREF color;  // at full saturation; 0: not checked
  };
  const std::vector<Case> cases = {
      {{282, 95}, 360, 110, 0x1919FF},  // the right edge converts like hue 0
      {{20, 95}, 0, 110, 0x1919FF},
      {{151, 20}, 180, 20, 0},          // the top row: lightness 0.1, not 0
      {{151, 170}, 180, 200, 0xFFFFFF},  // the bottom row: white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    p->SetSelectColor(0x0000FF);
    Press(c.at);
    EXPECT_EQ(p->GetMarker(), c.at);
    Up(*d, c.at);
    EXPECT_EQ(p->GetHue(), c.hue);
    EXPECT_EQ(p->GetLightness(), c.lightness);
    EXPECT_EQ(p->GetSaturation(), 200);  // the field leaves the saturation alone
    if (c.color) {
      EXPECT_EQ(p->GetSelectColor(), c.color);
    }
  }
}

TEST_F(ColourControlsTest, BarDragReportsEveryMoveFieldDragOnlyItsRelease) {
  MPalette* p = Palette();
  p->SetSelectColor(0x0000FF);  // hue 0, saturation 200, lightness 100
  struct Case {
    const char* name;
    CPoint press;
    std::vector<CPoint> moves;
    CPoint release;
    std::vector<Note> notes;
  };
  const std::vector<Case> cases = {
      // Bar at y 95: saturation (95 - 20) * 200 / 150 = 100, colour (hue 0, 0.5, 0.5) = 0x3F3FBF;
      // the release at the bottom is saturation 200 again.
      {"bar",
       {300, 95},
       {{300, 100}, {300, 120}, {500, 170}},
       {500, 170},
       {{32, 27, 0x3F3FBF, 0}, {32, 27, 0, 0}, {32, 27, 0, 0}, {32, 27, 0, 0}, {32, 2, 0x0000FF, 0}}},
      // The field drag is silent until the release; a move outside the field changes nothing.
      // Press: hue 10 * 360 / 262 = 13, lightness 37 * 180 / 150 + 20 = 64: 0x0023A3.
      // Last field point: hue 180 at lightness 64: 0xA3A300.
      {"field",
       {30, 57},
       {{60, 57}, {151, 57}, {400, 300}},
       {400, 300},
       {{32, 27, 0x0023A3, 0}, {32, 2, 0xA3A300, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->SetSelectColor(0x0000FF);
    d->notes.clear();
    Press(c.press);
    for (CPoint m : c.moves) Move(*d, m);
    Up(*d, c.release);
    EXPECT_EQ(NotesOf(32), c.notes);
    EXPECT_EQ(p->GetLastColor(), c.notes.back().wParam);
  }
}

TEST_F(ColourControlsTest, ColourButtonGroupsAndDisabledCheck) {
  auto* a1 = Add<CColorButton>(*d, 209u, CRect(10, 10, 36, 36), 1, 1);
  auto* a2 = Add<CColorButton>(*d, 210u, CRect(50, 10, 76, 36), 1, 1);
  auto* b1 = Add<CColorButton>(*d, 211u, CRect(90, 10, 116, 36), 1, 1);
  a1->SetGroupName("A");
  a2->SetGroupName("A");
  b1->SetGroupName("B");
  a2->SetCheck(1);
  b1->SetCheck(1);
  Press(CPoint(20, 20));
  EXPECT_EQ(NotesOf(209), (std::vector<Note>{{209, 1, 0, 0}}));
  Up(*d, CPoint(20, 20));
  EXPECT_EQ(NotesOf(209), (std::vector<Note>{{209, 1, 0, 0}, {209, 2, 0, 0}}));
  EXPECT_EQ(a1->GetCheck(), 1);
  EXPECT_EQ(a2->GetCheck(), 0);
  EXPECT_EQ(b1->GetCheck(), 1);

  // A release outside after the press: checked, but no click.
  d->notes.clear();
  Press(CPoint(60, 20));
  Up(*d, CPoint(200, 200));
  EXPECT_EQ(NotesOf(210), (std::vector<Note>{{210, 1, 0, 0}}));
  EXPECT_EQ(a2->GetCheck(), 1);
  EXPECT_EQ(a1->GetCheck(), 0);

  // Disabled: SetCheck is ignored and returns the old check; a press does nothing.
  struct Case {
    int before, set, returned;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}}) {
    b1->SetEnabled(1);
    b1->SetCheck(c.before);
    b1->SetEnabled(0);
    EXPECT_EQ(b1->GetState(), 3);
    EXPECT_EQ(b1->SetCheck(c.set), c.returned);
    EXPECT_EQ(b1->GetCheck(), c.before);
  }
  d->notes.clear();
  Press(CPoint(100, 20));
  Up(*d, CPoint(100, 20));
  EXPECT_TRUE(NotesOf(211).empty());

  // SetControlCheck leaves the group alone.
  a1->SetControlCheck(1);
  EXPECT_EQ(a2->GetCheck(), 1);
  a1->SetCheck(0);
  a1->SetCheck(1);
  EXPECT_EQ(a2->GetCheck(), 0);
}

TEST_F(ColourControlsTest, SwatchesAndPaletteDrawTheirColours) {
  auto* red = Add<CColorButton>(*d, 209u, CRect(10, 10, 36, 36), 1, 1);
  red->SetColor(0x0000FF);
  auto* hot = Add<CColorButton>(*d, 210u, CRect(50, 10, 76, 36), 1, 1);
  hot->SetColor(0x00FF00);
  MPalette* p = Add<MPalette>(*d, 32u, CRect(100, 100, 400, 250), 1, 1);
  p->SetSelectColor(0xFF0000);
  auto* veil = Add<CRoundArea>(*d, 40u, CRect(450, 300, 500, 350), 1, 1);
  Move(*d, CPoint(60, 20));
  Repaint(*d);
  EXPECT_EQ(Pixel(*d, 20, 20), 0xFFFF0000u);  // COLORREF 0x0000FF is red on screen
  EXPECT_EQ(Pixel(*d, 63, 23), 0xFF00FF00u);  // the hot swatch's middle keeps its colour
  EXPECT_EQ(Pixel(*d, 50, 20), 0xFFFFFFFFu);  // and has a white outline
  EXPECT_EQ(Pixel(*d, 11, 20), 0xFFFF0000u);  // the normal swatch has none
  // The field's top-left pixel is hue 0 at lightness 0.1: (51, 0, 0).
  EXPECT_TRUE(Near(Pixel(*d, 100, 100), 0xFF330000, 2)) << std::hex << Pixel(*d, 100, 100);
  // Its bottom row is white, and the bar at saturation 0 (top) is grey at the lightness (blue: 0.5).
  EXPECT_TRUE(Near(Pixel(*d, 200, 249), 0xFFFFFFFF, 6)) << std::hex << Pixel(*d, 200, 249);
  EXPECT_TRUE(Near(Pixel(*d, 400 - 32 + 8, 100), 0xFF7F7F7F, 2)) << std::hex << Pixel(*d, 376, 100);
  EXPECT_TRUE(Near(Pixel(*d, 400 - 32 + 8, 249), 0xFF0000FF, 4)) << std::hex << Pixel(*d, 376, 249);
  // The backdrop blends its default 0xC82B2B2B over the dialog's 0x101010.
  const unsigned blended = (0x2B * 200 + 0x10 * 55) / 255;
  EXPECT_TRUE(Near(Pixel(*d, 470, 320) | 0xFF000000u, 0xFF000000u | blended * 0x010101u, 2))
      << std::hex << Pixel(*d, 470, 320);
  (void)veil;
}

TEST_F(ColourControlsTest, SliderPressDragAndRelease) {
  // 0..10 on a 120-pixel track: the control is 140 wide (half a 20-pixel thumb at each end).
  auto* s = Add<LightSlider>(*d, 204u, CRect(100, 50, 240, 80), 1, 1);
  ASSERT_EQ(s->TrackLeft(), 10);
  ASSERT_EQ(s->TrackWidth(), 120);
  Press(CPoint(100 + 10 + 60, 65));
  EXPECT_EQ(s->GetProgress(), 5);
  EXPECT_EQ(NotesOf(204), (std::vector<Note>{{204, 8, 5, 0}}));
  EXPECT_EQ(s->GetState(), 2);  // the thumb jumped under the point
  // The drag goes on outside the slider until the release.
  Move(*d, CPoint(400, 300));
  EXPECT_EQ(s->GetProgress(), 10);
  Move(*d, CPoint(0, 0));
  EXPECT_EQ(s->GetProgress(), 0);
  Up(*d, CPoint(0, 0));
  EXPECT_EQ(NotesOf(204), (std::vector<Note>{{204, 8, 5, 0}, {204, 8, 10, 0}, {204, 8, 0, 0}, {204, 2, 0, 0}}));
  EXPECT_EQ(s->GetState(), 0);

  struct Case {
    int minimum, maximum, set, position;
  };
  // Below the minimum is ignored (the position kept, 2 after the ends moved); above, the end.
  for (const Case& c : {Case{0, 4, 3, 3}, Case{0, 4, 9, 4}, Case{2, 6, 1, 2}, Case{2, 6, 5, 3}}) {
    s->SetMinProgress(c.minimum);
    s->SetMaxProgress(c.maximum);
    EXPECT_EQ(s->SetProgress(c.set), c.position) << c.set;
  }
}

TEST_F(ColourControlsTest, SliderCaptionShowsPercentOnlyForHundred) {
  auto* s = Add<LightSlider>(*d, 204u, CRect(100, 50, 240, 100), 1, 1);
  struct Case {
    int maximum, value, scale;
    const char* title;
    std::string caption;
  };
  const std::vector<Case> cases = {
      {100, 37, 1, "", "37%"}, {10, 7, 1, "", "7"}, {100, 37, 10, "", "3%"}, {100, 37, 0, "Speed ", "Speed 37%"}};
  for (const Case& c : cases) {
    s->SetMaxProgress(c.maximum);
    s->SetProgress(c.value);
    s->SetScale(c.scale);
    s->SetTitle(c.title);
    EXPECT_EQ(s->CaptionText(), "");
    s->SetShowText(1);
    EXPECT_EQ(s->CaptionText(), c.caption);
    s->SetShowText(0);
  }
}

TEST_F(ColourControlsTest, DegenerateSizesDrawAndTakeInput) {
  auto* flat = Add<LightSlider>(*d, 204u, CRect(10, 10, 150, 40), 1, 1);
  flat->SetMinProgress(3);
  flat->SetMaxProgress(3);
  auto* narrow = Add<LightSlider>(*d, 207u, CRect(10, 50, 10, 80), 1, 1);
  auto* thin = Add<LightSlider>(*d, 205u, CRect(10, 90, 25, 120), 1, 1);  // narrower than a thumb
  MPalette* low = Add<MPalette>(*d, 32u, CRect(200, 10, 400, 200), 1, 1);
  low->SetPalletHeight(0);
  low->SetRect(CRect(200, 10, 400, 200));
  MPalette* empty = Add<MPalette>(*d, 33u, CRect(420, 10, 420, 200), 1, 1);
  Repaint(*d);
  for (CPoint pt : {CPoint(50, 25), CPoint(10, 60), CPoint(15, 100), CPoint(300, 10), CPoint(300, 100),
                    CPoint(390, 10), CPoint(420, 50)}) {
    Press(pt);
    Move(*d, CPoint(pt.x + 7, pt.y + 3));
    Up(*d, CPoint(pt.x + 7, pt.y + 3));
    Repaint(*d);
  }
  EXPECT_EQ(flat->GetProgress(), 3);
  EXPECT_EQ(narrow->GetProgress(), 0);
  EXPECT_EQ(thin->GetProgress(), 0);
  EXPECT_EQ(low->GetLightness(), 20);  // the top of a field with no height
  EXPECT_EQ(empty->GetHue(), 180);
}

}  // namespace
}  // namespace wtest
