// The main window's threads: the worker, the hot-plug delivery and the timer only post; every
// widget change happens on the UI thread. A widget changed from another thread refuses and
// traces an error, which these tests collect and fail on. Built with TSan by `make tsan`.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "base/Trace.h"
#include "emulator/Emulator.h"
#include "tests/ui/MainWindowRig.h"
#include "ui/DeviceMainDlg.h"
#include "widgets/controls/DeviceList.h"

namespace tavrick::ui {
namespace {

constexpr int kVela = 1;
constexpr int kKestrel = 2;

class MainWindowThreads : public MainWindowRig {
 protected:
  void SetUp() override {
    previous_ = base::SetTraceHook([this](base::TraceLevel level, const std::string& line) {
      if (level != base::TraceLevel::Error) return;
      std::lock_guard lock(mu_);
      errors_.push_back(line);
    });
    MainWindowRig::SetUp();
  }
  void TearDown() override {
    MainWindowRig::TearDown();
    base::SetTraceHook(previous_);
  }
  void Start() {
    MainWindowOptions options;
    options.tray = false;
    StartWindow(std::move(options));
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(mu_);
    return errors_;
  }
  base::TraceHook previous_;
  std::mutex mu_;
  std::vector<std::string> errors_;
};

TEST_F(MainWindowThreads, EveryChangeTheWorkerCausesIsMadeOnTheUiThread) {
  const int receiver = emu_->Plug(emu::VelaReceiver());
  const int kestrel = emu_->Plug(emu::KestrelWired());
  Start();
  ASSERT_TRUE(PumpUntil([&] { return View().stateText != 50; }));
  Settle();
  // Link, battery, DPI notifications through the idle poll; unplug and plug through the
  // emulator's hot-plug thread; entering a card hands the model to the worker.
  emu_->SendLinkState(receiver, 0, 40, 0);
  ASSERT_TRUE(PumpUntil([&] { return View().stateText == 50 || View().currentType == kKestrel; }));
  emu_->SendLinkState(receiver, 1, 9, 0);
  emu_->SendDpiChange(receiver, 0x24);
  emu_->Unplug(kestrel);
  ASSERT_TRUE(PumpUntil([&] { return View().w.cards->GetDeviceState(kKestrel) == 0; }));
  emu_->Plug(emu::KestrelWired());
  ASSERT_TRUE(PumpUntil([&] { return View().w.cards->GetDeviceState(kKestrel) != 0; }));
  Settle();
  View().w.cards->SetSelectDevice(kKestrel);
  window_->OnMessage(frame::kCards, DUI::NOTIFY_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return View().currentType == kKestrel; }));
  Settle();
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(MainWindowThreads, AControlChangedOffTheUiThreadChangesNothingAndSaysSo) {
  emu_->Plug(emu::VelaWired());
  Start();
  ASSERT_TRUE(PumpUntil([&] { return View().stateText == 51; }));
  Settle();
  DUI::CDeviceList* cards = View().w.cards;
  DUI::BatteryCtrl* battery = View().w.battery;
  const int level = battery->GetLevel();
  ASSERT_EQ(cards->GetDeviceState(kVela), 1);
  std::thread([&] {
    cards->SetDeviceState(kVela, 0, 0);
    battery->SetBatteryInfo(level == 5 ? 6 : 5, 1);
  }).join();
  EXPECT_EQ(cards->GetDeviceState(kVela), 1);
  EXPECT_EQ(battery->GetLevel(), level);
  EXPECT_EQ(Errors().size(), 2u);
}

}  // namespace
}  // namespace tavrick::ui
