// Frame cost of the widget core on the headless window layer: a full repaint of a dialog with
// 300 controls (every cache dirty, and with valid caches), the repaint after one control's
// update, and hit testing by pointer moves. The 15 ms pause after each paint is switched off:
// it throttles animation on purpose and is no cost of ours. Also the basic controls (an even
// mix of 300, all dirty), a hover change on a push button, and 300 new texts a frame (the
// text-layout cache only costs there) beside the same repaint without the cache. Nine-grid
// frames, rounded plates and texts come from the raster cache after the first frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "widgets/core/MControlFont.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MRender.h"
#include "platform/gui/Canvas.h"
#include "widgets/controls/CCheckButton.h"
#include "widgets/controls/MButton.h"
#include "widgets/controls/MProgress.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MText.h"

namespace {

using namespace DUI;

// A typical skinned control: a rounded plate, a title, and the pixel cache.
class Tile : public MControlFont {
 public:
  Tile(MObject* parent, unsigned id, CRect rect, const char* title) : MControlFont(parent, id, rect, title, 1, 1, 1) {}
  int draws = 0;

 protected:
  void DrawControl(HDC& dc, CRect) override {
    DrawCached(dc, [this](cairo_t* cr) {
      ++draws;
      HDC c = cr;
      MRender::DrawRoundRectange(c, 0.5, 0.5, m_rect.Width() - 1, m_rect.Height() - 1, 4, Color(0xFF1B2328),
                                 Color(0xFF2F6E66), 1, true);
      MRender::DrawTextW(c, CRect(4, 0, m_rect.Width() - 4, m_rect.Height()), m_title.c_str(), Color(0xFFE6F0EE),
                         GetGDIFont(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    });
  }
  int OnControlMouseMove(unsigned, CPoint pt) override { return m_rect.PtInRect(pt) ? 1 : 0; }
};

struct Scene {
  Scene() {
    Native::Initialize(Native::Backend::Headless);
    // The headless backend's frame history (a copy of the whole window per present, kept for
    // pixel checks) is a test aid no real window pays for.
    Headless::SetFrameHistory(0);
    dialog.Create(nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1300, 788));
    dialog.GetPaintManager().SetPaintPause(0);
    // 20 columns x 15 rows of 60 x 48 tiles.
    for (int i = 0; i < 300; ++i) {
      const int x = 10 + (i % 20) * 64, y = 10 + (i / 20) * 52;
      auto* t = new Tile(&dialog, 100 + i, CRect(x, y, x + 60, y + 48), ("Item " + std::to_string(i)).c_str());
      dialog.GetPaintManager().AddControl(t);
      tiles.push_back(t);
    }
    dialog.GetPaintManager().Render(CRect(0, 0, 1300, 788));
  }
  ~Scene() {
    dialog.DestroyWindow();
    Native::Shutdown();
  }
  MDialog dialog;
  std::vector<Tile*> tiles;
};

void BM_FullRepaintAllDirty(benchmark::State& state) {
  Scene s;
  PaintManager& pm = s.dialog.GetPaintManager();
  for (auto _ : state) {
    for (Tile* t : s.tiles) t->SetUpdate(0, Color(0));
    pm.Render(CRect(0, 0, 1300, 788));
  }
  state.counters["controls"] = 300;
}
BENCHMARK(BM_FullRepaintAllDirty)->Unit(benchmark::kMillisecond);

void BM_FullRepaintCached(benchmark::State& state) {
  Scene s;
  PaintManager& pm = s.dialog.GetPaintManager();
  for (auto _ : state) pm.Render(CRect(0, 0, 1300, 788));
}
BENCHMARK(BM_FullRepaintCached)->Unit(benchmark::kMillisecond);

// One control asks for a repaint; the next paint (through the window's paint message, with
// presenting) redraws only what the merged rectangle covers.
void BM_SingleControlUpdate(benchmark::State& state) {
  Scene s;
  Tile* t = s.tiles[150];
  int redrawnOthers = 0;
  for (auto _ : state) {
    const int before = s.tiles[151]->draws;
    t->UpdateControl(1, 0);
    Native::UpdateWindow(s.dialog.GetSafeHwnd());
    redrawnOthers += s.tiles[151]->draws - before;
  }
  state.counters["neighbour_redraws"] = redrawnOthers;
}
BENCHMARK(BM_SingleControlUpdate)->Unit(benchmark::kMicrosecond);

// The same update drawn into the off-screen surface only, without presenting it.
void BM_SingleControlRenderOnly(benchmark::State& state) {
  Scene s;
  Tile* t = s.tiles[150];
  PaintManager& pm = s.dialog.GetPaintManager();
  for (auto _ : state) {
    t->SetUpdate(0, Color(0));
    pm.Render(t->GetRect());
  }
}
BENCHMARK(BM_SingleControlRenderOnly)->Unit(benchmark::kMicrosecond);

// Hit testing: pointer moves across the dialog through the window procedure.
void BM_HitTest300(benchmark::State& state) {
  Scene s;
  int i = 0;
  for (auto _ : state) {
    const int x = 10 + (i * 37) % 1280, y = 10 + (i * 53) % 770;
    s.dialog.SendMessageW(WM_MOUSEMOVE, 0, LParamFromPoint(CPoint(x, y)));
    ++i;
  }
}
BENCHMARK(BM_HitTest300)->Unit(benchmark::kMicrosecond);

// The controls of the widget set, an even mix of 300 (each with a title where it has one),
// skinned from theme1, every cache dirty.
struct ControlScene {
  ControlScene() {
    Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);  // as above
    dialog.Create(nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1300, 788));
    PaintManager& pm = dialog.GetPaintManager();
    pm.SetPaintPause(0);
    for (int i = 0; i < 300; ++i) {
      const int x = 10 + (i % 20) * 64, y = 10 + (i / 20) * 52;
      const CRect r(x, y, x + 60, y + 48);
      const std::string title = "Item " + std::to_string(i);
      MControl* c = nullptr;
      switch (i % 10) {
        case 0: c = new MButton(&dialog, 100 + i, r, title.c_str(), 1, 1); break;
        case 1: c = new CTextButton(&dialog, 100 + i, r, title.c_str(), 1, 1); break;
        case 2: c = new CIconButton(&dialog, 100 + i, r, title.c_str(), 1, 1); break;
        case 3: c = new MButton2(&dialog, 100 + i, r, 1, 1); break;
        case 4: c = new CCheckButton(&dialog, 100 + i, r, title.c_str(), 1, 1); break;
        case 5: c = new CRadioButton(&dialog, 100 + i, r, title.c_str(), 1, 1); break;
        case 6: c = new MText(&dialog, 100 + i, r, title.c_str(), 1); break;
        case 7: c = new MPicture(&dialog, 100 + i, r, 1, 1); break;
        case 8: c = new MProgress(&dialog, 100 + i, r, 1, 1); break;
        default: c = new CArea(&dialog, 100 + i, r, 1, 1); break;
      }
      pm.AddControl(c);
      c->InitControl(&pm);
      if (auto* f = dynamic_cast<MControlFont*>(c)) {
        if (i % 10 == 3) f->SetTitle(title);
        if (i % 10 == 0 || i % 10 == 2) f->SetImage("img_button.png", 4);
        if (i % 10 == 3) f->SetImage("img_button2.png", 4);
        if (i % 10 == 4) f->SetImage("btn_checkbox.png", 8);
        if (i % 10 == 5) f->SetImage("btn_radiobox.png", 8);
        if (i % 10 == 7) f->SetImage("logo.png", 1);
      }
      if (auto* p = dynamic_cast<MProgress*>(c)) p->SetProgress(i % 100);
      controls.push_back(c);
    }
    pm.Render(CRect(0, 0, 1300, 788));
  }
  ~ControlScene() {
    dialog.DestroyWindow();
    Native::Shutdown();
  }
  MDialog dialog;
  std::vector<MControl*> controls;
};

void BM_ControlsRepaintAllDirty(benchmark::State& state) {
  ControlScene s;
  PaintManager& pm = s.dialog.GetPaintManager();
  for (auto _ : state) {
    for (MControl* c : s.controls) c->SetUpdate(0, Color(0));
    pm.Render(CRect(0, 0, 1300, 788));
  }
  state.counters["controls"] = 300;
}
BENCHMARK(BM_ControlsRepaintAllDirty)->Unit(benchmark::kMillisecond);

// The pointer enters and leaves a push button: two slice changes, each repainted through the
// window's paint message, nothing rendered again.
void BM_ButtonHoverChange(benchmark::State& state) {
  ControlScene s;
  MControl* button = s.controls[0];
  const CPoint in(button->GetRect().left + 5, button->GetRect().top + 5);
  const CPoint out(button->GetRect().left - 2, button->GetRect().top - 2);
  int i = 0;
  for (auto _ : state) {
    s.dialog.SendMessageW(WM_MOUSEMOVE, 0, LParamFromPoint((i++ & 1) ? out : in));
    Native::UpdateWindow(s.dialog.GetSafeHwnd());
  }
  state.counters["renders"] = static_cast<MButton*>(button)->GetRenderCount();
}
BENCHMARK(BM_ButtonHoverChange)->Unit(benchmark::kMicrosecond);

// Every frame shows 300 texts never seen before: the cache only costs here.
void BM_FullRepaintNewTexts(benchmark::State& state) {
  Scene s;
  PaintManager& pm = s.dialog.GetPaintManager();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (Tile* t : s.tiles) t->SetTitle(("Item " + std::to_string(t->GetControlID()) + "/" + std::to_string(frame)).c_str());
    pm.Render(CRect(0, 0, 1300, 788));
  }
  const Text::LayoutCacheStats c = Text::GetLayoutCacheStats();
  state.counters["cache_entries"] = static_cast<double>(c.entries);
  state.counters["cache_bytes"] = static_cast<double>(c.bytes);
  state.counters["cache_limit_bytes"] = static_cast<double>(c.limitBytes);
}
BENCHMARK(BM_FullRepaintNewTexts)->Unit(benchmark::kMillisecond);

// The same with the cache kept to nothing: the figure without a cache.
void BM_FullRepaintAllDirtyNoCache(benchmark::State& state) {
  Scene s;
  PaintManager& pm = s.dialog.GetPaintManager();
  Text::SetLayoutCacheLimits(0, 0);
  for (auto _ : state) {
    for (Tile* t : s.tiles) t->SetUpdate(0, Color(0));
    pm.Render(CRect(0, 0, 1300, 788));
  }
  Text::SetLayoutCacheLimits(4u << 20, 4096);
}
BENCHMARK(BM_FullRepaintAllDirtyNoCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
