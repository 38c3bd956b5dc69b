// Costs of the list controls and of the file dialog's listing, on the headless window layer:
// a full repaint of a 200-row MacroList and CRecordList (their caches made dirty, as a row
// change does), one wheel step with the repaint it asks for, hit testing a row under the
// pointer, and reading a folder of 5000 entries (half folders, half files) for LumetFileDlg.
// The 15 ms pause after each paint is switched off: it throttles animation on purpose.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/Native.h"
#include "tests/support/TempFolder.h"
#include "ui/dialogs/LumetFileDlg.h"
#include "widgets/controls/CRecordList.h"
#include "widgets/controls/MacroList.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/PaintManager.h"

namespace {

using namespace DUI;

struct Scene {
  Scene() {
    Native::Initialize(Native::Backend::Headless);
    dialog.Create(nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 800, 700));
    dialog.GetPaintManager().SetPaintPause(0);
  }
  ~Scene() {
    dialog.DestroyWindow();
    Native::Shutdown();
  }
  template <class T>
  T* Add(CRect r) {
    T* c = new T(&dialog, 1u, r, 1);
    dialog.GetPaintManager().AddControl(c);
    c->InitControl(&dialog.GetPaintManager());
    return c;
  }
  void Render() { dialog.GetPaintManager().Render(CRect(0, 0, 800, 700)); }
  MDialog dialog;
};

const CRect kListRect(20, 20, 420, 620);  // 600 high: about 17 rows of 36 visible

MacroList* Macros(Scene& s) {
  auto* l = s.Add<MacroList>(kListRect);
  l->SetImage("img_list_bkg.png", 2);
  for (int i = 0; i < 200; ++i) l->AddString("Macro " + std::to_string(i), static_cast<long>(i), 0);
  return l;
}

CRecordList* Records(Scene& s) {
  auto* l = s.Add<CRecordList>(kListRect);
  l->SetItemImage("img_list_bkg.png", 2);
  l->SetImage("icon/icon_list.png", 8);
  for (int i = 0; i < 200; ++i) l->AddString("Key A down", 2 + i % 10, 30, i * 10);
  return l;
}

void BM_MacroListRepaint200(benchmark::State& state) {
  Scene s;
  MacroList* l = Macros(s);
  s.Render();
  for (auto _ : state) {
    l->SetUpdate(0, Color(0));
    s.Render();
  }
}
BENCHMARK(BM_MacroListRepaint200)->Unit(benchmark::kMicrosecond);

void BM_RecordListRepaint200(benchmark::State& state) {
  Scene s;
  CRecordList* l = Records(s);
  s.Render();
  for (auto _ : state) {
    l->SetUpdate(0, Color(0));
    s.Render();
  }
}
BENCHMARK(BM_RecordListRepaint200)->Unit(benchmark::kMicrosecond);

// One notch of the wheel (10 line steps) and the repaint; back and forth so it never stops.
void BM_MacroListWheelStep(benchmark::State& state) {
  Scene s;
  MacroList* l = Macros(s);
  l->GetScrollVertical()->SetScrollCurrentPos(3000);
  s.Render();
  const CPoint inside(200, 300);
  unsigned dir = 0;
  for (auto _ : state) {
    if (!l->OnScroll(1, dir, inside)) state.SkipWithError("the wheel did nothing");
    dir ^= 1;
    s.Render();
  }
}
BENCHMARK(BM_MacroListWheelStep)->Unit(benchmark::kMicrosecond);

void BM_MacroListHitTest(benchmark::State& state) {
  Scene s;
  MacroList* l = Macros(s);
  l->GetScrollVertical()->SetScrollCurrentPos(3000);
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(l->RowAt(CPoint(200, 20 + (y++ % 600))));
  }
}
BENCHMARK(BM_MacroListHitTest);

void BM_FileDialogList5000(benchmark::State& state) {
  tavrick::test::TempFolder folder;
  for (int i = 0; i < 2500; ++i) {
    std::filesystem::create_directory(folder.Path() + "/folder " + std::to_string(i));
    std::ofstream(folder.Path() + "/profile " + std::to_string(i) + ".xml") << "<x/>";
  }
  std::vector<tavrick::ui::LumetFileDlg::Entry> entries;
  for (auto _ : state) {
    if (!tavrick::ui::LumetFileDlg::ListFolder(folder.Path(), "*.xml", entries) || entries.size() != 5000)
      state.SkipWithError("the folder was not read whole");
  }
}
BENCHMARK(BM_FileDialogList5000)->Unit(benchmark::kMillisecond);

// The same folder read and shown: every entry a row of the dialog's list, then one paint.
void BM_FileDialogShow5000(benchmark::State& state) {
  tavrick::test::TempFolder folder;
  for (int i = 0; i < 2500; ++i) {
    std::filesystem::create_directory(folder.Path() + "/folder " + std::to_string(i));
    std::ofstream(folder.Path() + "/profile " + std::to_string(i) + ".xml") << "<x/>";
  }
  Scene s;
  auto* list = s.Add<DListBox>(kListRect);
  list->SetImage("img_list_bkg.png", 2);
  std::vector<tavrick::ui::LumetFileDlg::Entry> entries;
  for (auto _ : state) {
    tavrick::ui::LumetFileDlg::ListFolder(folder.Path(), "*.xml", entries);
    list->DeleteAllItems();
    for (size_t i = 0; i < entries.size(); ++i) list->AddString(entries[i].name, static_cast<long>(i), 0);
    s.Render();
  }
  if (list->GetItemCount() != 5000) state.SkipWithError("not every entry became a row");
}
BENCHMARK(BM_FileDialogShow5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
