// The main window over the real worker and the emulated mice (headless backend, SQLite in a
// temporary folder, a real clock): from an injected click that enters a mouse's card on the
// home page to the first report that mouse receives. SameModel enters the Vela's card again
// and again; ModelSwitch enters the two cards in turn, so every click switches the model
// (description, database, profiles, remembered type) on the worker before the read-back sends
// its first frame. Goal: p99 ≤ 2 ms from the click to the report on the wire (p99_ms, timed
// by the emulator); returned_p99_ms is the click to the end of the pump that handled it (the
// click's repaint included), as a user's next event would wait for it. BENCH_RUNS=N changes
// the number of clicks (100).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/Config.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "bench/WireTime.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "ui/DeviceMainDlg.h"
#include "widgets/controls/DeviceList.h"
#include "widgets/controls/MTabCtrl.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;
namespace Native = DUI::Native;

using tavrick::bench::Percentile;

class Rig {
 public:
  Rig() {
    env_.Set("XDG_DATA_HOME", folder_.File("data"))
        .Set("XDG_CONFIG_HOME", folder_.File("config"))
        .Set("XDG_STATE_HOME", folder_.File("state"));
    tavrick::SetCurrentLanguageId(1033);
    ok_ = Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);  // a display keeps no past frames: no copy of each present
    emu_ = std::make_shared<tavrick::emu::Emulator>();
    units_[0] = emu_->Plug(tavrick::emu::VelaWired());
    units_[1] = emu_->Plug(tavrick::emu::KestrelWired());
    devices_ = std::make_unique<tavrick::DeviceManager>(tavrick::CreateEmulatorBackend(emu_));
    tavrick::ui::MainWindowOptions options;
    options.dataFolder = folder_.File("data") + "/tavrick/";
    options.readDeviceConfig = [](tavrick::DeviceConfigReceiver& r) { return tavrick::ReadDeviceConfig(r); };
    window_ = std::make_unique<tavrick::ui::DeviceMainDlg>(*devices_, std::move(options));
    ok_ = ok_ && window_->CreateMain() && PumpUntil([&] { return window_->Worker().Presence(); });
    Settle();
  }
  ~Rig() {
    if (window_) window_->Shutdown();
    window_.reset();
    devices_.reset();
    Native::Shutdown();
  }
  bool Ok() const { return ok_; }

  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      Headless::Pump();
      if (done()) return true;
      std::this_thread::sleep_for(20us);
    }
    return false;
  }
  void Settle() {
    PumpUntil([&] { return window_->Worker().QueuedCount() == 0; });
    std::this_thread::sleep_for(20ms);
    Headless::Pump();
  }
  void ClickAt(CPoint window) {
    CRect r;
    Native::GetWindowRect(window_->GetSafeHwnd(), &r);
    Headless::Click(Headless::Button::Left, CPoint(r.left + window.x, r.top + window.y));
  }
  void Home() {
    const DUI::TabItemInfo* item = window_->View().w.tabs->GetItemInfo(tavrick::ui::kHomeTab);
    if (!item) return;
    ClickAt(CPoint((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2));
    Headless::Pump();
    Settle();
    // As a user would: the card is clicked a moment later, when what going home started on the
    // worker (the state refresh) is over. QueuedCount says only that nothing waits.
    PumpUntil([&] { return false; }, 300ms);
  }
  struct Took {
    double wire = -1;      // the click to the first report at card k's mouse
    double returned = -1;  // the click to the pump's return with that report sent
  };
  Took EnterCard(size_t k) {
    const std::vector<CRect> cards = window_->View().w.cards->GetCardRects();
    if (k >= cards.size()) return {};
    const CPoint centre((cards[k].left + cards[k].right) / 2, (cards[k].top + cards[k].bottom) / 2);
    const size_t before = emu_->WrittenReports(units_[k]).size();
    const auto start = Clock::now();
    ClickAt(centre);  // a click on a card selects and enters it
    if (!PumpUntil([&] { return emu_->WrittenReports(units_[k]).size() > before; })) return {};
    Took took;
    took.returned = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    took.wire = tavrick::bench::MsToWire(*emu_, units_[k], before, start, [](const auto&) { return true; });
    Settle();
    return took;
  }

 private:
  tavrick::test::TempFolder folder_;
  tavrick::test::ScopedEnv env_;
  std::shared_ptr<tavrick::emu::Emulator> emu_;
  int units_[2] = {0, 0};
  std::unique_ptr<tavrick::DeviceManager> devices_;
  std::unique_ptr<tavrick::ui::DeviceMainDlg> window_;
  bool ok_ = false;
};

int runs_ = 100;  // BENCH_RUNS overrides

// alternate: the two cards in turn (every click switches the model); else the Vela's card
// every time (the model stays, the mouse is read back).
void CardClicks(benchmark::State& state, bool alternate) {
  if (const char* n = std::getenv("BENCH_RUNS")) runs_ = std::atoi(n);
  Rig rig;
  if (!rig.Ok()) {
    state.SkipWithError("the main window did not start");
    return;
  }
  std::vector<double> latencies, returned;
  int lost = 0;
  for (auto _ : state) {
    for (int run = 0; run < runs_; ++run) {
      rig.Home();
      const auto took = rig.EnterCard(alternate ? static_cast<size_t>((run + 1) % 2) : 0);  // the Kestrel first
      if (took.wire < 0) {
        ++lost;
      } else {
        latencies.push_back(took.wire);
        returned.push_back(took.returned);
      }
    }
  }
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
  state.counters["max_ms"] = Percentile(latencies, 1.0);
  state.counters["returned_p50_ms"] = Percentile(returned, 0.50);
  state.counters["returned_p99_ms"] = Percentile(returned, 0.99);
  state.counters["runs"] = static_cast<double>(latencies.size());
  state.counters["no_frame"] = lost;
}

void BM_CardClickToFirstFrame_SameModel(benchmark::State& state) { CardClicks(state, false); }
void BM_CardClickToFirstFrame_ModelSwitch(benchmark::State& state) { CardClicks(state, true); }

}  // namespace

BENCHMARK(BM_CardClickToFirstFrame_SameModel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardClickToFirstFrame_ModelSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
