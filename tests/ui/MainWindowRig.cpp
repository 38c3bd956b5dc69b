// The main window's test rig: folders, backend, emulated units and the window's start.
#include "tests/ui/MainWindowRig.h"

#include <thread>

#include "app/Config.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"

namespace tavrick::ui {

using namespace std::chrono_literals;
namespace Headless = DUI::Headless;

// Points the XDG folders into the temporary folder before the headless backend starts, so settings
// and autostart entries never touch the real ones; the emulator starts empty for a test to plug
// units into.
void MainWindowRig::SetUp() {
  env_.Set("XDG_DATA_HOME", folder_.File("data"))
      .Set("XDG_CONFIG_HOME", folder_.File("config"))
      .Set("XDG_STATE_HOME", folder_.File("state"));
  SetCurrentLanguageId(1033);
  ASSERT_TRUE(DUI::Native::Initialize(DUI::Native::Backend::Headless));
  emu_ = std::make_shared<emu::Emulator>();
}

// The window shuts down and goes before the device manager it was built over, and the backend goes
// last.
void MainWindowRig::TearDown() {
  if (window_) window_->Shutdown();
  window_.reset();
  devices_.reset();
  DUI::Native::Shutdown();
}

void MainWindowRig::StartWindow(MainWindowOptions options) {
  devices_ = std::make_unique<DeviceManager>(CreateEmulatorBackend(emu_));
  options.dataFolder = folder_.File("data") + "/tavrick/";
  options.readDeviceConfig = [](DeviceConfigReceiver& receiver) { return ReadDeviceConfig(receiver); };
  window_ = std::make_unique<DeviceMainDlg>(*devices_, std::move(options));
  ASSERT_TRUE(window_->CreateMain());
}

// At most 10000 passes with a 1 ms sleep after each, so at least 10 s before it gives up with
// false.
bool MainWindowRig::PumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000; ++i) {
    Headless::Pump();
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// An empty queue can still leave posted results undispatched; the wait and the last pump let the
// UI apply them.
void MainWindowRig::Settle(std::chrono::milliseconds after) {
  ASSERT_TRUE(PumpUntil([&] { return window_->Worker().QueuedCount() == 0; }));
  std::this_thread::sleep_for(after);
  Headless::Pump();
}

// Adds the window's top-left corner on screen: with the window at (100, 50), the point (10, 20)
// becomes (110, 70).
DUI::CPoint MainWindowRig::Screen(DUI::CPoint window) {
  DUI::CRect r;
  DUI::Native::GetWindowRect(window_->GetSafeHwnd(), &r);
  return DUI::CPoint(r.left + window.x, r.top + window.y);
}

}  // namespace tavrick::ui
