// The button page on the headless window layer over a real database and the emulated Vela.
//
// BuildAndShow: the page built into its containers, laid out, filled from the Vela's
// description, refreshed from the database and painted once (the headless present included).
// HoverMove: a pointer move from one callout label to the next: the hover change, the repaint
// and the present.
// SelectorClickToFrame: a click on a multimedia item of the open list until the button map
// (0x09) reached the emulated mouse, the worker thread running with the mouse polled;
// p50/p99/max over 1000 clicks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "base/ProgramFolder.h"
#include "bench/WireTime.h"
#include "device/DeviceCatalogue.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/device/SessionRig.h"
#include "ui/ButtonPage.h"
#include "ui/MainLayout.h"
#include "widgets/controls/MComboBox2.h"
#include "widgets/controls/MouseCtrl.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace {

using namespace DUI;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tavrick::ui::ButtonPage;

// Hosts one page the way the main window does: once page is set, every command message the dialog
// gets goes to the page, whatever its id.
class PageHost : public MDialog {
 public:
  tavrick::ui::Page* page = nullptr;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    if (page) page->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam);
    return 0;
  }
};

// Drains the queue and gives the host's PreTranslateMessage the first look at each message; the
// 10000 cap ends the drain even if handling keeps posting new messages.
void Pump(MDialog& host) {
  MSG msg;
  for (int n = 0; n < 10000 && Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (!host.PreTranslateMessage(&msg)) {
      Native::TranslateMessage(&msg);
      Native::DispatchMessage(&msg);
    }
  }
}

using tavrick::bench::Percentile;

// One page on a host window, as the main window builds it.
struct Rig {
  // The Vela is plugged and fully read first (an unanswered read aborts); then come the window,
  // its two containers and the optional worker, and the description file is read last.
  explicit Rig(bool workerThread) : session(false) {
    unit = session.Plug(tavrick::emu::VelaWired());
    if (!session.session->ReadMouseSettings(tavrick::ReadMode::Full)) std::abort();
    host = std::make_unique<PageHost>();
    host->Create(nullptr, "Tavrick", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, tavrick::ui::kMainWidth, tavrick::ui::kMainHeight));
    host->GetPaintManager().SetPaintPause(0);
    Native::SetFocus(host->GetSafeHwnd());
    pages = tavrick::ui::ComputeMainLayout({CRect(0, 0, tavrick::ui::kMainWidth, tavrick::ui::kMainHeight), {}, {}}).pages;
    // Two tab containers, ids 50 and 51, each cover the whole page area from the main layout; Get
    // searches both.
    for (unsigned id : {50u, 51u}) {
      auto* c = new MTabLayout(host.get(), id, pages, 1);
      host->GetPaintManager().AddControl(c);
      c->InitControl(&host->GetPaintManager());
      containers.push_back(c);
    }
    if (workerThread) {
      session.worker->SetPresence(true);
      session.worker->Start();
    }
    if (!tavrick::ReadMainWindowDescription(base::ProgramFolder() + "device/vela.xml", &description)) std::abort();
  }
  // The worker stops before the page and window go, and the page is destroyed before the host that
  // points to it.
  ~Rig() {
    session.worker->Stop();
    page.reset();
    host.reset();
  }
  // Messages sent during Build reach no page, because host->page is set only afterwards; layout at
  // scale 1.0, the Vela's description and a refresh from the database follow.
  void BuildPage() {
    tavrick::ui::PageContext context;
    context.dialog = host.get();
    context.containers = containers;
    context.session = session.session.get();
    context.queue_command = [this](int code) { session.worker->QueueCommand(code); };
    context.text = [](int n) { return tavrick::GetLanguageText(n); };
    page = std::make_unique<ButtonPage>();
    page->Build(context);
    host->page = page.get();
    page->Layout(pages, 1.0);
    page->ApplyDescription(description);
    page->Refresh();
  }
  // Returns the first control with the id found in container 50 or 51, or nullptr.
  MControl* Get(int id) {
    for (MControl* c : containers)
      if (MControl* found = c->GetControl(static_cast<unsigned>(id))) return found;
    return nullptr;
  }
  // Moves the headless clock 600 ms on, then moves the pointer, presses and releases, pumping
  // after the first two; the caller pumps the release.
  void Click(CPoint pt) {
    Headless::AdvanceClock(600);
    Headless::MouseMove(pt);
    Pump(*host);
    Headless::MouseDown(Headless::Button::Left, pt);
    Pump(*host);
    Headless::MouseUp(Headless::Button::Left, pt);
  }

  tavrick::test::SessionRig session;
  int unit = 0;
  std::unique_ptr<PageHost> host;
  std::unique_ptr<ButtonPage> page;
  std::vector<MControl*> containers;
  CRect pages;
  tavrick::MainWindowDescription description;
};

// Each benchmark owns one headless platform for its run; 1033 is the U.S. English language id.
struct Gui {
  Gui() {
    Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);  // a display keeps no past frames: no copy of each present
    tavrick::SetCurrentLanguageId(1033);
  }
  ~Gui() { Native::Shutdown(); }
};

// Only BuildPage, the invalidation and the pump that paints and presents are timed; making and
// destroying the rig are paused.
void BM_BuildAndShow(benchmark::State& state) {
  Gui gui;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>(false);
    state.ResumeTiming();
    rig->BuildPage();
    rig->host->GetPaintManager().Invalidate();
    Pump(*rig->host);
    benchmark::DoNotOptimize(Headless::FrameCount(rig->host->GetSafeHwnd()));
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildAndShow)->Unit(benchmark::kMillisecond);

// The label rectangles are relative to the control, so their centres are offset by its top-left
// corner; alternating labels 0 and 1 makes every move a hover change.
void BM_HoverMove(benchmark::State& state) {
  Gui gui;
  Rig rig(false);
  rig.BuildPage();
  Pump(*rig.host);
  auto* callouts = dynamic_cast<MouseCtrl*>(rig.Get(ButtonPage::kPicture));
  const CPoint origin = callouts->GetRect().TopLeft();
  const CPoint a = callouts->GetItemLabel(0).CenterPoint(), b = callouts->GetItemLabel(1).CenterPoint();
  int frames = Headless::FrameCount(rig.host->GetSafeHwnd());
  bool toA = true;
  for (auto _ : state) {
    const CPoint p = toA ? a : b;
    toA = !toA;
    Headless::MouseMove(CPoint(origin.x + p.x, origin.y + p.y));
    Pump(*rig.host);
  }
  frames = Headless::FrameCount(rig.host->GetSafeHwnd()) - frames;
  // Frames presented over the loop divided by the moves: 2000 frames over 1000 moves gives 2.
  state.counters["presents_per_move"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMillisecond);

void BM_SelectorClickToFrame(benchmark::State& state) {
  Gui gui;
  Rig rig(true);
  rig.BuildPage();
  Pump(*rig.host);
  auto* list = rig.Get(ButtonPage::kList);
  auto* media = dynamic_cast<MComboBox2*>(rig.Get(ButtonPage::kMedia));
  // The middle button's row.
  rig.Click(CPoint(list->GetRect().left + 40, list->GetRect().top + 2 * 40 + 15));
  // The click above lands 15 pixels into the third 40-pixel row (with the list's top at 100 it
  // hits y 195); this pump handles its release.
  Pump(*rig.host);
  std::vector<double> latencies, returned;
  for (auto _ : state) {
    for (int run = 0; run < 1000; ++run) {
      Headless::AdvanceClock(2100);  // the wait dialog of the last change hides
      Pump(*rig.host);
      rig.Click(media->GetRect().CenterPoint());
      Pump(*rig.host);
      CRect popup;
      Native::GetWindowRect(media->GetPopup()->GetSafeHwnd(), &popup);
      // Popup rows are 30 pixels apart below a 6-pixel margin, so even runs click top + 21 and odd
      // runs top + 51, and each click picks a different item from the last.
      const CPoint row(popup.left + 40, popup.top + 6 + (run % 2) * 30 + 15);  // volume up, down
      Headless::AdvanceClock(600);
      Headless::MouseMove(row);
      Pump(*rig.host);
      Headless::MouseDown(Headless::Button::Left, row);
      Pump(*rig.host);
      const size_t before = rig.session.emu->WrittenReports(rig.unit).size();
      const auto start = Clock::now();
      Headless::MouseUp(Headless::Button::Left, row);
      Pump(*rig.host);
      while (rig.session.emu->WrittenReports(rig.unit).size() == before) std::this_thread::sleep_for(20us);
      // returned ends when this thread sees the write by polling; the latency uses the emulator's
      // own write time for the first report from index before, whatever its content.
      returned.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      latencies.push_back(tavrick::bench::MsToWire(*rig.session.emu, rig.unit, before, start, [](const auto&) { return true; }));
      while (rig.session.worker->QueuedCount() != 0) std::this_thread::sleep_for(100us);
      // The next click starts only after the worker's queue is empty, so each sample covers one
      // click alone.
      std::this_thread::sleep_for(1ms);  // the acknowledgement
    }
  }
  // Nearest rank: for 1000 samples, p 0.99 gives 0.99 × 999 + 0.5 = 989.51, which truncates to
  // sorted index 989; p 1.0 picks the largest.
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
  state.counters["max_ms"] = Percentile(latencies, 1.0);
  state.counters["returned_p50_ms"] = Percentile(returned, 0.50);
  state.counters["returned_p99_ms"] = Percentile(returned, 0.99);
  state.counters["clicks"] = static_cast<double>(latencies.size());
}
// A single iteration holds all 1000 clicks, so the counters describe one set of samples.
BENCHMARK(BM_SelectorClickToFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
