// The DPI page's costs: building and showing it (widgets made, laid out, the settings read
// from SQLite, one frame rendered), one slider drag step (the move, the store write, the
// repaint and the headless present), and a click on a report-rate item until its frame
// reaches the emulated mouse with the worker thread running (p50 and p99 over the clicks, to
// the report on the wire; returned_p99_ms to the end of the pump that handled the click).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/WireTime.h"
#include "device/DeviceCatalogue.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/device/SessionRig.h"
#include "ui/DpiPerformancePage.h"
#include "widgets/controls/DPISlider.h"
#include "widgets/controls/ReporteCtrl.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace {

using namespace DUI;
using Page = tavrick::ui::DpiPerformancePage;

// Only command ids 109 to 149 reach the page; any other message is dropped, and nothing is
// forwarded until page is set.
class Host : public MDialog {
 public:
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    if (page && id >= 109 && id <= 149) page->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam);
    return 0;
  }
  Page* page = nullptr;
};

// The Vela read into a real store, the page in container 52 of a headless window.
struct Rig {
  // Each rig owns the whole headless platform: it initializes it, then the session, plugs the Vela
  // and aborts if the full read fails, and builds a 1300×788 window whose container 52 spans
  // (200,80) to (1280,738).
  explicit Rig(bool virtualClock) {
    Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);  // a display keeps no past frames: no copy of each present
    tavrick::SetCurrentLanguageId(1033);
    session = std::make_unique<tavrick::test::SessionRig>(virtualClock);
    unit = session->Plug(tavrick::emu::VelaWired());
    if (!session->session->ReadMouseSettings(tavrick::ReadMode::Full)) std::abort();  // the Vela must answer
    host.Create(nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1300, 788));
    host.GetPaintManager().SetPaintPause(0);
    panel = new MPanel(&host, 52, CRect(200, 80, 1280, 738), 1);
    host.GetPaintManager().AddControl(panel);
    panel->InitControl(&host.GetPaintManager());
    if (!tavrick::ReadMainWindowDescription(tavrick::DescriptionPath("vela"), &description)) std::abort();
  }
  // Teardown runs in reverse: the worker stops, the page and then the window go, and the platform
  // shuts down last.
  ~Rig() {
    session->worker->Stop();
    page.reset();
    host.DestroyWindow();
    Native::Shutdown();
  }
  // Builds a fresh page in panel 52 and gives it to the caller; it is not hooked to the host, so
  // callers that want clicks set host.page.
  std::unique_ptr<Page> Make() {
    auto p = std::make_unique<Page>();
    tavrick::ui::PageContext context;
    context.dialog = &host;
    context.containers = {panel};
    context.session = session->session.get();
    context.queue_command = [this](int code) { session->worker->QueueCommand(code); };
    context.queue_command_unless_waiting = [this](int code) { session->worker->QueueCommandUnlessWaiting(code); };
    context.text = [](int n) { return tavrick::GetLanguageText(n); };
    p->Build(context);
    p->Layout(panel->GetRect(), 1.0);
    p->ApplyDescription(description);
    p->Refresh();
    return p;
  }
  // Drains every queued message, with no cap and no pre-translation.
  void Pump() {
    MSG msg;
    while (Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      Native::TranslateMessage(&msg);
      Native::DispatchMessage(&msg);
    }
  }
  void Render() { host.GetPaintManager().Render(CRect(0, 0, 1300, 788)); }
  std::unique_ptr<tavrick::test::SessionRig> session;
  int unit = 0;
  Host host;
  MPanel* panel = nullptr;
  tavrick::MainWindowDescription description;
  std::unique_ptr<Page> page;
};

// Timed are the build and one full-window render; the paused cleanup removes the page's controls
// (ids 109 and up) from the panel so it does not grow over iterations, then drops the page.
void BM_BuildAndShowTheDpiPage(benchmark::State& state) {
  Rig rig(true);
  for (auto _ : state) {
    auto page = rig.Make();
    rig.Render();
    state.PauseTiming();
    for (MControl* c : rig.panel->GetControls())
      if (c->GetControlID() >= 109) rig.panel->RemoveControl(c);
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildAndShowTheDpiPage)->Unit(benchmark::kMillisecond);

// The thumb is pressed once; each step moves the pointer to x = 320 + 15 × step, with step cycling
// 1 to 39 then 0, so x spans 320 to 905; each move is pumped and the window rendered.
void BM_DpiSliderDragStep(benchmark::State& state) {
  Rig rig(true);
  rig.page = rig.Make();
  rig.host.page = rig.page.get();
  rig.Render();
  auto* slider = dynamic_cast<DPISlider*>(rig.panel->GetControl(Page::kSlider));
  const CPoint thumb = slider->GetThumbRect().CenterPoint();
  Headless::MouseMove(thumb);
  Headless::MouseDown(Headless::Button::Left, thumb);
  rig.Pump();
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 40;
    Headless::MouseMove(CPoint(320 + step * 15, thumb.y));
    rig.Pump();
    rig.Render();
  }
  Headless::MouseUp(Headless::Button::Left, thumb);
  rig.Pump();
}
BENCHMARK(BM_DpiSliderDragStep)->Unit(benchmark::kMillisecond);

// The rig is made with virtualClock false and the worker is started, so the clicks' commands are
// written by the running worker.
void BM_ReportRateClickToFrame(benchmark::State& state) {
  Rig rig(false);
  rig.page = rig.Make();
  rig.host.page = rig.page.get();
  rig.session->worker->SetPresence(true);
  rig.session->worker->Start();
  rig.Render();
  auto* rates = dynamic_cast<ReporteCtrl*>(rig.panel->GetControl(Page::kRates));
  // Counts written reports whose second byte is 0x02; the wait loop and MsToWire use the same
  // test.
  auto frames = [&] {
    size_t n = 0;
    for (const auto& w : rig.session->emu->WrittenReports(rig.unit))
      if (w.size() > 1 && w[1] == 0x02) ++n;
    return n;
  };
  std::vector<double> ms, returned;
  int i = 0;
  for (auto _ : state) {
    // Even clicks land at the control's left + 60 and odd ones at left + 180, at its vertical
    // centre, so successive clicks alternate between two items 120 pixels apart.
    const CPoint at(rates->GetWindowPosRect().left + 10 + 120 * (i++ % 2) + 50, rates->GetWindowPosRect().CenterPoint().y);
    const size_t before = frames();
    // Indexes all written reports, so MsToWire starts scanning at the first report after this
    // click.
    const size_t from = rig.session->emu->WrittenReports(rig.unit).size();
    const auto start = std::chrono::steady_clock::now();
    Headless::AdvanceClock(600);
    Headless::MouseMove(at);
    Headless::Click(Headless::Button::Left, at);
    rig.Pump();
    while (frames() == before) std::this_thread::yield();
    // returned ends when this thread's yield loop sees the new frame, after the pump that handled
    // the click.
    returned.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    ms.push_back(tavrick::bench::MsToWire(*rig.session->emu, rig.unit, from, start,
                                          [](const std::vector<uint8_t>& w) { return w.size() > 1 && w[1] == 0x02; }));
  }
  state.counters["p50_ms"] = tavrick::bench::Percentile(ms, 0.50);
  state.counters["p99_ms"] = tavrick::bench::Percentile(ms, 0.99);
  state.counters["returned_p50_ms"] = tavrick::bench::Percentile(returned, 0.50);
  state.counters["returned_p99_ms"] = tavrick::bench::Percentile(returned, 0.99);
}
// One click per iteration, 1000 in all.
BENCHMARK(BM_ReportRateClickToFrame)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace
BENCHMARK_MAIN();
