// The lighting page's costs: building and showing the page (widgets made, laid out, the modes
// read from SQLite, one frame rendered), one drag step in the palette's field and one in a
// light slider (the move, the repaint and the headless present), and a press on a preset
// colour until its lighting frame reaches the emulated mouse, through the real main window,
// worker and store (latencies kept per press; p50 and p99 reported).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/Config.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "bench/WireTime.h"
#include "platform/system/Language.h"
#include "store/SettingsDatabase.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "ui/DeviceMainDlg.h"
#include "ui/LightingPage.h"
#include "widgets/controls/LightSlider.h"
#include "widgets/controls/MComboBox.h"
#include "widgets/controls/MTabCtrl.h"
#include "widgets/controls/MPalette.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace {

using namespace DUI;
using namespace std::chrono_literals;

struct Window {
  Window() {
    Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);  // a display keeps no past frames: no copy of each present
    dialog.Create(nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1300, 788));
    // A paint pause of 0 removes the wait after each paint, so every Render in the timed loops
    // measures drawing and presenting only.
    dialog.GetPaintManager().SetPaintPause(0);
  }
  ~Window() {
    // The dialog is destroyed while the headless backend still runs; the backend shuts down last,
    // in reverse order of creation.
    dialog.DestroyWindow();
    Native::Shutdown();
  }
  // Dispatches every queued message and returns once the queue is empty; the drag benchmarks call
  // it after each injected mouse event so the control handles the move before Render draws it.
  void Pump() {
    MSG msg;
    while (Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      Native::TranslateMessage(&msg);
      Native::DispatchMessage(&msg);
    }
  }
  MDialog dialog;
};

// Each iteration builds a fresh lighting page into the same tab container, applies a description,
// lays it out in the container's rect, refreshes it and renders one full 1300 by 788 frame;
// removing the page is paused, so only building and showing are timed.
void BM_BuildAndShowThePage(benchmark::State& state) {
  tavrick::test::TempFolder folder;
  tavrick::SetCurrentLanguageId(1033);
  tavrick::SettingsDatabase db;
  // The database file lives in the temporary folder, so each run of this benchmark reads its own
  // store and leaves nothing behind.
  db.OpenForDevice(folder.Path() + "/", "vela");
  Window w;
  auto* container = new MTabLayout(&w.dialog, 54, CRect(200, 80, 1280, 738), 1);
  w.dialog.GetPaintManager().AddControl(container);
  container->InitControl(&w.dialog.GetPaintManager());
  tavrick::MainWindowDescription description;
  // The description is made once outside the loop and applied to every new page.
  description.light_info = tavrick::LightInfo{4, {true, true, true, true, true, true}};
  for (auto _ : state) {
    tavrick::ui::PageContext context;
    context.dialog = &w.dialog;
    context.containers = {container};
    context.text = [](int n) { return tavrick::GetLanguageText(n); };
    context.database = &db;
    auto page = tavrick::ui::CreateRegisteredPage("light");
    page->Build(context);
    page->ApplyDescription(description);
    page->Layout(container->GetRect(), 1.0);
    page->Refresh();
    w.dialog.GetPaintManager().Render(CRect(0, 0, 1300, 788));
    state.PauseTiming();
    // The container is emptied before the page is destroyed, so the next Build starts from an
    // empty container and widgets do not pile up across iterations.
    container->RemoveAllControl();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildAndShowThePage)->Unit(benchmark::kMillisecond);

// The button is pressed once before the loop and held, so each iteration is one drag move, its
// dispatch and one repaint.
void BM_PaletteFieldDragStep(benchmark::State& state) {
  Window w;
  auto* palette = new MPalette(&w.dialog, 226, CRect(360, 470, 610, 621), 1, 1);
  w.dialog.GetPaintManager().AddControl(palette);
  palette->InitControl(&w.dialog.GetPaintManager());
  w.dialog.GetPaintManager().Render(CRect(0, 0, 1300, 788));
  // The window sits at 0,0, so these points are also inside the palette's rect 360..610 by
  // 470..621.
  Headless::MouseMove(CPoint(400, 500));
  Headless::MouseDown(Headless::Button::Left, CPoint(400, 500));
  w.Pump();
  int x = 0;
  for (auto _ : state) {
    // x steps by 7 modulo 200 (for example 196, then 3), so the pointer stays within 362..561
    // across and 480..579 down, always inside the palette.
    x = (x + 7) % 200;
    Headless::MouseMove(CPoint(362 + x, 480 + x / 2));
    w.Pump();
    w.dialog.GetPaintManager().Render(CRect(0, 0, 1300, 788));
  }
  // Releasing after the loop ends the drag before the Window destructor destroys the dialog.
  Headless::MouseUp(Headless::Button::Left, CPoint(400, 500));
  w.Pump();
}
BENCHMARK(BM_PaletteFieldDragStep)->Unit(benchmark::kMillisecond);

void BM_LightSliderDragStep(benchmark::State& state) {
  Window w;
  auto* slider = new LightSlider(&w.dialog, 204, CRect(300, 290, 590, 330), 1, 1);
  w.dialog.GetPaintManager().AddControl(slider);
  slider->InitControl(&w.dialog.GetPaintManager());
  slider->SetMaxProgress(4);
  w.dialog.GetPaintManager().Render(CRect(0, 0, 1300, 788));
  // The press starts on the thumb's centre, so the following moves drag the thumb rather than
  // hover.
  const CRect thumb = slider->GetThumbRect();
  Headless::MouseMove(thumb.CenterPoint());
  Headless::MouseDown(Headless::Button::Left, thumb.CenterPoint());
  w.Pump();
  int step = 0;
  for (auto _ : state) {
    // With a maximum of 4, step cycles 1, 2, 3, 4, 0, giving x = 377, 444, 511, 578 and 310, all
    // inside the slider's 300..590 span.
    step = (step + 1) % 5;
    Headless::MouseMove(CPoint(310 + step * 67, 310));
    w.Pump();
    w.dialog.GetPaintManager().Render(CRect(0, 0, 1300, 788));
  }
  Headless::MouseUp(Headless::Button::Left, CPoint(310, 310));
  w.Pump();
}
BENCHMARK(BM_LightSliderDragStep)->Unit(benchmark::kMillisecond);

void BM_PresetPressToFrame(benchmark::State& state) {
  tavrick::test::TempFolder folder;
  tavrick::test::ScopedEnv env;
  // The data, config and state folders point into the temporary folder, so the window's files for
  // this run are created there.
  env.Set("XDG_DATA_HOME", folder.File("data")).Set("XDG_CONFIG_HOME", folder.File("config")).Set("XDG_STATE_HOME", folder.File("state"));
  tavrick::SetCurrentLanguageId(1033);
  Native::Initialize(Native::Backend::Headless);
  Headless::SetFrameHistory(0);
  auto emu = std::make_shared<tavrick::emu::Emulator>();
  const int unit = emu->Plug(tavrick::emu::VelaWired());
  auto devices = std::make_unique<tavrick::DeviceManager>(tavrick::CreateEmulatorBackend(emu));
  tavrick::ui::MainWindowOptions options;
  options.dataFolder = folder.File("data") + "/tavrick/";
  options.readDeviceConfig = [](tavrick::DeviceConfigReceiver& r) { return tavrick::ReadDeviceConfig(r); };
  auto window = std::make_unique<tavrick::ui::DeviceMainDlg>(*devices, std::move(options));
  window->CreateMain();
  // Pumps up to 100000 rounds with 100 µs sleeps (about ten seconds of sleep, plus the pumps' own
  // time) and returns whether the condition holds at the end.
  auto pumpUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); ++i) {
      Headless::Pump();
      std::this_thread::sleep_for(100us);
    }
    return done();
  };
  // The worker must report a device present with nothing queued; the 200 ms sleep and one more
  // pump give its last results time to arrive before the page is looked up.
  pumpUntil([&] { return window->Worker().Presence() && window->Worker().QueuedCount() == 0; });
  std::this_thread::sleep_for(200ms);
  Headless::Pump();
  tavrick::ui::LightingPage* page = nullptr;
  // The lighting page is found by its slot name; page stays null when none was built, and the
  // check below turns that into a skipped benchmark.
  for (const auto& place : window->View().pages)
    if (place.slot && std::string(place.slot->name) == "light") page = dynamic_cast<tavrick::ui::LightingPage*>(place.page.get());
  CRect wr;
  Native::GetWindowRect(window->GetSafeHwnd(), &wr);
  // Converts window coordinates to screen ones with the rect read once above, then moves the
  // headless clock 600 ms, the pointer and clicks.
  auto click = [&](CPoint p) {
    const CPoint s(wr.left + p.x, wr.top + p.y);
    Headless::AdvanceClock(600);
    Headless::MouseMove(s);
    Headless::Click(Headless::Button::Left, s);
  };
  const auto* tab = window->View().w.tabs->GetItemInfo(tavrick::ui::kLightTab);
  click(tab->rect.CenterPoint());
  Headless::Pump();
  // Steady: a mode with preset colours.
  auto* combo = page ? page->Control(tavrick::ui::LightingPage::kModeCombo) : nullptr;
  if (!page || !combo) {
    state.SkipWithError("no lighting page");
    return;
  }
  // OnControl is called directly with NOTIFY_CLICK, so the page reacts to the new selection as it
  // would to a user's choice in the combo.
  if (auto* modes = dynamic_cast<MComboBox*>(combo)) modes->SelectData(3);
  page->OnControl(tavrick::ui::LightingPage::kModeCombo, NOTIFY_CLICK, 0, 0);
  pumpUntil([&] { return window->Worker().QueuedCount() == 0; });
  std::this_thread::sleep_for(100ms);
  // The clock moves 2100 ms, as after every press below, so the first press starts from the same
  // state as the rest.
  Headless::AdvanceClock(2100);
  Headless::Pump();
  auto countFrames = [&] {
    size_t n = 0;
    for (const auto& w : emu->WrittenReports(unit))
      if (w.size() > 1 && w[1] == 0x05) ++n;
    return n;
  };
  // The press to the 0x05 report on the wire (the goal); returned: to the end of the pump that
  // handled it, the wait dialog's first paint included.
  std::vector<double> ms, returned;
  int i = 0;
  for (auto _ : state) {
    // Presses alternate between kFirstPreset and the control after it, so two consecutive presses
    // never hit the same preset.
    const CRect r = page->Control(tavrick::ui::LightingPage::kFirstPreset + (i++ % 2))->GetWindowPosRect();
    const size_t before = countFrames();
    // before counts only 0x05 reports, for the wait; from is an index into all written reports,
    // from which MsToWire looks for the press's report.
    const size_t from = emu->WrittenReports(unit).size();
    const auto start = std::chrono::steady_clock::now();
    click(r.CenterPoint());
    Headless::Pump();
    while (countFrames() == before) std::this_thread::yield();
    returned.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // The result is in ms; SetIterationTime takes seconds, so 1.5 ms becomes 0.0015.
    const double took = tavrick::bench::MsToWire(*emu, unit, from, start,
                                                 [](const std::vector<uint8_t>& w) { return w.size() > 1 && w[1] == 0x05; });
    ms.push_back(took);
    state.SetIterationTime(took / 1000.0);
    Headless::AdvanceClock(2100);  // the wait dialog's two seconds
    Headless::Pump();
  }
  state.counters["p50_ms"] = tavrick::bench::Percentile(ms, 0.50);
  state.counters["p99_ms"] = tavrick::bench::Percentile(ms, 0.99);
  state.counters["returned_p50_ms"] = tavrick::bench::Percentile(returned, 0.50);
  state.counters["returned_p99_ms"] = tavrick::bench::Percentile(returned, 0.99);
  // The worker's shutdown comes before the window and the device manager are destroyed, and the
  // backend ends last.
  window->Shutdown();
  window.reset();
  devices.reset();
  Native::Shutdown();
}
// With manual time, only the press-to-wire value counts, so the pumps and the clock advance after
// each report do not enter the reported time.
BENCHMARK(BM_PresetPressToFrame)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
