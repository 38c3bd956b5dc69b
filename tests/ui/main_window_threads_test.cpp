// The main window's threads: the worker, the hot-plug delivery and the timer only post; every
// widget change happens on the UI thread. A widget changed from another thread refuses and
// traces an error, which these tests collect and fail on. Built with TSan by `make tsan`.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/Config.h"
#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "ui/DeviceMainDlg.h"
#include "widgets/controls/DeviceList.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
namespace Headless = DUI::Headless;

constexpr int kVela = 1;
constexpr int kKestrel = 2;

class MainWindowThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("XDG_DATA_HOME", folder_.File("data"))
        .Set("XDG_CONFIG_HOME", folder_.File("config"))
        .Set("XDG_STATE_HOME", folder_.File("state"));
    SetCurrentLanguageId(1033);
    previous_ = base::SetTraceHook([this](base::TraceLevel level, const std::string& line) {
      if (level != base::TraceLevel::Error) return;
      std::lock_guard lock(mu_);
      errors_.push_back(line);
    });
    ASSERT_TRUE(DUI::Native::Initialize(DUI::Native::Backend::Headless));
    emu_ = std::make_shared<emu::Emulator>();
  }
  void TearDown() override {
    if (window_) window_->Shutdown();
    window_.reset();
    devices_.reset();
    DUI::Native::Shutdown();
    base::SetTraceHook(previous_);
  }
  void Start() {
    devices_ = std::make_unique<DeviceManager>(CreateEmulatorBackend(emu_));
    MainWindowOptions options;
    options.tray = false;
    options.dataFolder = folder_.File("data") + "/tavrick/";
    options.readDeviceConfig = [](DeviceConfigReceiver& receiver) { return ReadDeviceConfig(receiver); };
    window_ = std::make_unique<DeviceMainDlg>(*devices_, std::move(options));
    ASSERT_TRUE(window_->CreateMain());
  }
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
      Headless::Pump();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  void Settle() {
    ASSERT_TRUE(PumpUntil([&] { return window_->Worker().QueuedCount() == 0; }));
    std::this_thread::sleep_for(50ms);
    Headless::Pump();
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(mu_);
    return errors_;
  }
  const UiState& View() const { return window_->View(); }

  test::TempFolder folder_;
  test::ScopedEnv env_;
  base::TraceHook previous_;
  std::mutex mu_;
  std::vector<std::string> errors_;
  std::shared_ptr<emu::Emulator> emu_;
  std::unique_ptr<DeviceManager> devices_;
  std::unique_ptr<DeviceMainDlg> window_;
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
