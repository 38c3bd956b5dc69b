// Language switches in the main window (headless backend, the emulated Vela entered so the
// device pages exist, settings and database in a temporary folder, a real clock): from the
// Enter key that chooses a language in the settings page's selector to the first presented
// frame that shows the new texts (every text of the window, its pages and the tray menu read
// again by number). Goal: ≤ 50 ms per switch.
// - English and Simplified Chinese in turn; BENCH_RUNS=N changes the number of switches (40).
// - Through every language the installation offers, down the list and back up again, so every
//   language follows two others; the slowest switch is reported with its language.
//   BENCH_ROUNDS=N changes the number of passes down and up (3).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "ui/AppSettingsPage.h"
#include "ui/DeviceMainDlg.h"
#include "widgets/controls/MButton.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using DUI::CPoint;
using DUI::CRect;
namespace Headless = DUI::Headless;
namespace Native = DUI::Native;

constexpr int kScanEnter = 40, kScanDown = 81, kScanUp = 82;

// The UI thread's own processor time: on a loaded machine the wall time also holds the
// waits for a core.
double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

class Rig {
 public:
  // The languages listed (the selector offers those whose file can be read, in its own
  // order); the first it offers is current.
  explicit Rig(const std::vector<int>& languages) {
    env_.Set("XDG_DATA_HOME", folder_.File("data"))
        .Set("XDG_CONFIG_HOME", folder_.File("config"))
        .Set("XDG_STATE_HOME", folder_.File("state"));
    tavrick::ClearLanguageList();
    for (int id : languages) tavrick::AddLanguage(id);
    order_ = tavrick::OfferedLanguages();
    tavrick::SetCurrentLanguageId(order_.empty() ? 1033 : order_.front());
    ok_ = Native::Initialize(Native::Backend::Headless);
    Headless::SetFrameHistory(0);
    emu_ = std::make_shared<tavrick::emu::Emulator>();
    emu_->Plug(tavrick::emu::VelaWired());
    devices_ = std::make_unique<tavrick::DeviceManager>(tavrick::CreateEmulatorBackend(emu_));
    tavrick::ui::MainWindowOptions options;
    options.dataFolder = folder_.File("data") + "/tavrick/";
    options.tray = false;
    options.readDeviceConfig = [](tavrick::DeviceConfigReceiver& r) { return tavrick::ReadDeviceConfig(r); };
    window_ = std::make_unique<tavrick::ui::DeviceMainDlg>(*devices_, std::move(options));
    ok_ = ok_ && window_->CreateMain() && PumpUntil([&] { return window_->View().pagesShown; });
    Settle();
    // The settings page, as the settings button opens it.
    if (ok_ && window_->View().w.settings) {
      const CRect r = window_->View().w.settings->GetWindowPosRect();
      ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      Headless::Pump();
    }
    ok_ = ok_ && window_->View().appSettingsShown && Page() && Page()->Control(tavrick::ui::AppSettingsPage::kLanguage);
  }
  tavrick::ui::AppSettingsPage* Page() {
    for (const tavrick::ui::PagePlace& place : window_->View().pages)
      if (place.slot && std::string(place.slot->name) == "app_settings")
        return dynamic_cast<tavrick::ui::AppSettingsPage*>(place.page.get());
    return nullptr;
  }
  ~Rig() {
    if (window_) window_->Shutdown();
    window_.reset();
    devices_.reset();
    Native::Shutdown();
    tavrick::ClearLanguageList();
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
    Headless::AdvanceClock(600);
    Headless::MouseMove(CPoint(r.left + window.x, r.top + window.y));
    Headless::Click(Headless::Button::Left, CPoint(r.left + window.x, r.top + window.y));
  }
  const std::vector<int>& Order() const { return order_; }

  // The milliseconds from the Enter that chooses the next (or the previous) language of the
  // list to the presented frame with its title; -1 when none comes.
  double Switch(bool down, double* cpu) {
    const CRect combo = Page()->Control(tavrick::ui::AppSettingsPage::kLanguage)->GetWindowPosRect();
    ClickAt(CPoint((combo.left + combo.right) / 2, (combo.top + combo.bottom) / 2));
    Headless::Pump();
    Headless::KeyPress(down ? kScanDown : kScanUp);
    Headless::Pump();
    // Several languages keep the product name as the window's title: the switch is seen by
    // the current language, whose texts are all set in the same dispatch.
    const int before = tavrick::GetCurrentLanguageId();
    const DUI::HWND hwnd = window_->GetSafeHwnd();
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuMs();
    Headless::KeyPress(kScanEnter);
    bool changed = false;
    const auto end = start + 5s;
    while (Clock::now() < end) {
      const int frames = Headless::FrameCount(hwnd);
      Headless::Pump();
      changed = changed || tavrick::GetCurrentLanguageId() != before;
      if (changed && Headless::FrameCount(hwnd) > frames) {
        *cpu = ThreadCpuMs() - cpuStart;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
    }
    return -1;
  }

 private:
  tavrick::test::TempFolder folder_;
  tavrick::test::ScopedEnv env_;
  std::shared_ptr<tavrick::emu::Emulator> emu_;
  std::unique_ptr<tavrick::DeviceManager> devices_;
  std::unique_ptr<tavrick::ui::DeviceMainDlg> window_;
  std::vector<int> order_;
  bool ok_ = false;
};

void BM_LanguageChoiceToRepaintedFrame(benchmark::State& state) {
  int runs = 40;
  if (const char* n = std::getenv("BENCH_RUNS")) runs = std::atoi(n);
  Rig rig({1033, 2052});
  if (!rig.Ok()) {
    state.SkipWithError("the main window did not start");
    return;
  }
  std::vector<double> latencies, cpu;
  int lost = 0;
  for (auto _ : state) {
    for (int run = 0; run < runs; ++run) {
      double used = 0;
      // The list holds 2052 then 1033: down to English, up to Chinese.
      const double ms = rig.Switch(run % 2 == 0, &used);
      if (ms < 0) {
        ++lost;
      } else {
        latencies.push_back(ms);
        cpu.push_back(used);
      }
    }
  }
  state.counters["cpu_p50_ms"] = Percentile(cpu, 0.50);
  state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
  state.counters["max_ms"] = Percentile(latencies, 1.0);
  state.counters["runs"] = static_cast<double>(latencies.size());
  state.counters["no_frame"] = lost;
}

void BM_SwitchThroughEveryLanguage(benchmark::State& state) {
  int rounds = 3;
  if (const char* n = std::getenv("BENCH_ROUNDS")) rounds = std::max(1, std::atoi(n));
  std::vector<int> all;
  for (const tavrick::KnownLanguage& l : tavrick::KnownLanguages()) all.push_back(l.id);
  Rig rig(all);
  if (!rig.Ok() || rig.Order().size() < 2) {
    state.SkipWithError("the main window did not start with the languages");
    return;
  }
  const int count = static_cast<int>(rig.Order().size());
  std::vector<double> latencies, cpu;
  int lost = 0, slowest = 0;
  double slowestMs = -1;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (int down : {1, 0}) {
        for (int step = 1; step < count; ++step) {
          const int to = down ? step : count - 1 - step;
          double used = 0;
          const double ms = rig.Switch(down != 0, &used);
          if (ms < 0) {
            ++lost;
            continue;
          }
          latencies.push_back(ms);
          cpu.push_back(used);
          if (ms > slowestMs) slowestMs = ms, slowest = rig.Order()[to];
        }
      }
    }
  }
  state.counters["languages"] = count;
  state.counters["cpu_p50_ms"] = Percentile(cpu, 0.50);
  state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
  state.counters["max_ms"] = slowestMs;
  state.counters["max_to_lang"] = slowest;
  state.counters["switches"] = static_cast<double>(latencies.size());
  state.counters["no_frame"] = lost;
}

}  // namespace

BENCHMARK(BM_LanguageChoiceToRepaintedFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchThroughEveryLanguage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
