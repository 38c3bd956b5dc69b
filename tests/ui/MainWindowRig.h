#pragma once
// The main window as the tests start it: temporary XDG folders, the headless backend, the
// emulated units behind the real device manager and worker, and the shipped device list.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "emulator/Emulator.h"
#include "platform/gui/Types.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "ui/DeviceMainDlg.h"

namespace tavrick::ui {

class MainWindowRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the window over what the emulator has plugged, with the rig's data folder and
  // device list added to the options.
  void StartWindow(MainWindowOptions options = {});
  // Dispatches what the worker posts until the condition holds (at most 10 s).
  bool PumpUntil(const std::function<bool()>& done);
  // The worker has nothing queued and the UI has applied what it posted.
  void Settle(std::chrono::milliseconds after = std::chrono::milliseconds(50));

  const UiState& View() const { return window_->View(); }
  // A point of the window in screen coordinates.
  DUI::CPoint Screen(DUI::CPoint window);

  test::TempFolder folder_;
  test::ScopedEnv env_;
  std::shared_ptr<emu::Emulator> emu_;
  std::unique_ptr<DeviceManager> devices_;
  std::unique_ptr<DeviceMainDlg> window_;
};

}  // namespace tavrick::ui
