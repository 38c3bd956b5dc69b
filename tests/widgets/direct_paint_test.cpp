// A window of every basic control in many looks, over a translucent stretched background and
// overlapping one another, gives the same bytes whether its pieces are composited straight
// (platform/gui/Blit) or all through cairo: after a repaint with every cache dirty, and after
// a hover and a press that only copy slices.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Blit.h"
#include "tests/widgets/ControlsFixture.h"

namespace wtest {
namespace {

using DirectPaintTest = ControlsTest;

struct Scene {
  TestDialog* dialog = nullptr;
  std::vector<MControl*> controls;
  MButton* hoverTarget = nullptr;
};

Scene Build(TestDialog& d, const std::function<MControl*(MControl*)>& add) {
  Scene s;
  s.dialog = &d;
  PaintManager& pm = d.GetPaintManager();
  // Layered: each paint starts from clear pixels, so translucent corners do not build up.
  d.SetLayeredWindow(1);
  pm.LoadBKImage("img_area_content.png");
  pm.SetBackMode(BACK_MODE_NINEGRID, 16);
  // A picture under two controls: their caches hold its pixels.
  auto* picture = static_cast<MPicture*>(add(new MPicture(&d, 10u, CRect(150, 4, 290, 60), 1, 1)));
  picture->SetImage("logo.png", 1);
  for (int i = 0; i < 40; ++i) {
    const int x = 6 + (i % 8) * 72, y = 40 + (i / 8) * 52;
    const CRect r(x, y, x + 66, y + 44);
    const std::string title = i % 3 ? "Item " + std::to_string(i) : "Apply all";
    const bool enabled = i % 7 != 6;
    MControl* c = nullptr;
    switch (i % 10) {
      case 0: c = new MButton(&d, 100u + i, r, title.c_str(), 1, enabled); break;
      case 1: c = new CTextButton(&d, 100u + i, r, title.c_str(), 1, enabled); break;
      case 2: c = new CIconButton(&d, 100u + i, r, title.c_str(), 1, enabled); break;
      case 3: c = new MButton2(&d, 100u + i, r, 1, enabled); break;
      case 4: c = new CCheckButton(&d, 100u + i, r, title.c_str(), 1, enabled); break;
      case 5: c = new CRadioButton(&d, 100u + i, r, title.c_str(), 1, enabled); break;
      case 6: c = new MText(&d, 100u + i, r, (title + "\nsecond line").c_str(), 1); break;
      case 7: c = new MButton3(&d, 100u + i, r, 1, enabled); break;
      case 8: c = new MProgress(&d, 100u + i, r, 1, 1); break;
      default: c = new CArea(&d, 100u + i, r, 1, 1); break;
    }
    add(c);
    if (auto* f = dynamic_cast<MControlFont*>(c)) {
      if (i % 10 == 3 || i % 10 == 7) f->SetTitle(title);
      if (i % 10 == 0 || i % 10 == 2) f->SetImage("img_button.png", 4);
      if (i % 10 == 3 || i % 10 == 7) f->SetImage("img_button2.png", 4);
      if (i % 10 == 4) f->SetImage("btn_checkbox.png", 8);
      if (i % 10 == 5) f->SetImage("btn_radiobox.png", 8);
    }
    if (auto* b = dynamic_cast<CIconButton*>(c)) b->SetIconImage("icon/icon_rec.png", 4);
    if (auto* b = dynamic_cast<CCheckButton*>(c); b && i % 4 == 0) b->SetCheck(1);
    if (auto* b = dynamic_cast<MButton2*>(c); b && i % 20 == 3) b->SetCheck(1);
    if (auto* p = dynamic_cast<MProgress*>(c)) p->SetProgress(i * 3);
    if (auto* a = dynamic_cast<CArea*>(c)) {
      a->SetTransparent(10 + i, 90 - i, RGB(73, 255, 230));
      a->SetDirection(i % 20 == 9);
    }
    if (!s.hoverTarget && i % 10 == 0) s.hoverTarget = static_cast<MButton*>(c);
    s.controls.push_back(c);
  }
  auto* tabs = static_cast<MTabCtrl*>(add(new MTabCtrl(&d, 20u, CRect(300, 4, 560, 40), "", 1, 1)));
  for (int i = 0; i < 3; ++i) tabs->InsertItem(600u + i, "Tab " + std::to_string(i), nullptr, nullptr, -1, 80);
  s.controls.push_back(picture);
  s.controls.push_back(tabs);
  return s;
}

// Every control's cache dirty, the whole window painted; the bytes of the result.
std::vector<uint32_t> PaintAll(Scene& s) {
  PaintManager& pm = s.dialog->GetPaintManager();
  for (MControl* c : s.controls) c->SetUpdate(0, Color(0));
  const CSize size = pm.GetClientSize();
  pm.Render(CRect(0, 0, size.cx, size.cy));
  const Surface& back = pm.GetSurface();
  const uint32_t* bits = back.Bits();
  return std::vector<uint32_t>(bits, bits + back.Stride() / 4 * back.PixelHeight());
}

int RowsDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int stride) {
  if (stride <= 0 || a.size() != b.size()) return -1;
  int rows = 0;
  for (size_t y = 0; y * stride < a.size(); ++y) rows += std::memcmp(&a[y * stride], &b[y * stride], stride * 4) != 0;
  return rows;
}

TEST_F(DirectPaintTest, AWindowOfEveryControlIsTheSameThroughCairoAlone) {
  TestDialog& d = MakeDialog(590, 310);
  Scene s = Build(d, [&](MControl* c) {
    d.GetPaintManager().AddControl(c);
    c->InitControl(&d.GetPaintManager());
    return c;
  });
  Blit::ForceCairo(true);
  const std::vector<uint32_t> byCairo = PaintAll(s);
  const int stride = d.GetPaintManager().GetSurface().Stride() / 4;
  ASSERT_GT(stride, 0);
  Blit::ForceCairo(false);
  const size_t direct = Blit::DirectCount();
  const std::vector<uint32_t> straight = PaintAll(s);
  EXPECT_GT(Blit::DirectCount() - direct, s.controls.size()) << "the pieces went straight to pixman";
  EXPECT_EQ(RowsDiffering(byCairo, straight, stride), 0);

  // A hover and a press copy other slices of the caches rendered straight; a whole paint
  // through cairo of the same looks must give the same.
  const CPoint in(s.hoverTarget->GetRect().left + 8, s.hoverTarget->GetRect().top + 8);
  auto sameAsCairo = [&](const char* step) {
    SCOPED_TRACE(step);
    const Surface& back = d.GetPaintManager().GetSurface();
    const std::vector<uint32_t> copied(back.Bits(), back.Bits() + stride * back.PixelHeight());
    Blit::ForceCairo(true);
    EXPECT_EQ(RowsDiffering(PaintAll(s), copied, stride), 0);
    Blit::ForceCairo(false);
  };
  Move(d, in);
  EXPECT_EQ(s.hoverTarget->GetState(), 1);
  sameAsCairo("hover");
  Down(d, in);
  EXPECT_EQ(s.hoverTarget->GetState(), 2);
  sameAsCairo("press");
}

}  // namespace
}  // namespace wtest
