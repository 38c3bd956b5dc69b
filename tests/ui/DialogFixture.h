#pragma once
// The program's dialogs on the headless window layer, over a real owner window: input is
// injected from inside the dialog's own modal loop (posted tasks), exactly as a user's keys
// and clicks arrive while the dialog runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Headless.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/Screenshot.h"
#include "widgets/core/MDialog.h"

namespace uitest {

using namespace DUI;

// SDL scancodes of the keys the tests press.
inline constexpr int kScanEnter = 40, kScanEsc = 41, kScanBackspace = 42, kScanTab = 43, kScanSpace = 44;
inline constexpr int kScanF2 = 59, kScanUp = 82, kScanDown = 81, kScanLShift = 225, kScanEnd = 77;

class OwnerWindow : public MDialog {};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
    tavrick::SetCurrentLanguageId(1033);
    owner_ = std::make_unique<OwnerWindow>();
    ASSERT_TRUE(owner_->Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, CRect(200, 100, 1000, 700)));
    Native::SetFocus(owner_->GetSafeHwnd());
  }
  void TearDown() override {
    owner_.reset();
    Native::Shutdown();
  }

  HWND Owner() const { return owner_->GetSafeHwnd(); }

  // The top-level window of class MWindow with that title, or null.
  static HWND Find(const std::string& title) { return Native::FindWindow("MWindow", title); }

  // Runs fn once the loop that is about to start is running.
  static void Later(std::function<void()> fn) { Native::PostTask(std::move(fn)); }

  // A case that failed to end its dialog would hang the test: after enough turns of the loop
  // for any posted close to have arrived, the window still there is destroyed.
  static void EndIfStillThere(HWND hwnd, int turns = 20) {
    Later([hwnd, turns] {
      if (turns > 0) return EndIfStillThere(hwnd, turns - 1);
      if (Native::IsWindow(hwnd)) Native::DestroyWindow(hwnd);
    });
  }

  // Runs fn inside whatever loop runs next, once a window of that title exists: a bounded
  // wait of about 1 ms per turn of the loop, since what opens it may be another process.
  static void WhenOpen(const std::string& title, std::function<void(HWND)> fn, int turns = 10000) {
    Later([title, fn, turns] {
      if (HWND h = Find(title)) return fn(h);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (turns > 0) WhenOpen(title, fn, turns - 1);
    });
  }

  // A click at a point of the window's client area.
  static void ClickAt(HWND hwnd, CPoint client) {
    CPoint pt = client;
    Native::ClientToScreen(hwnd, &pt);
    Headless::MouseMove(pt);
    Headless::Click(Headless::Button::Left, pt);
  }
  static void Key(int scancode) { Headless::KeyPress(scancode); }
  static void ShiftKey(int scancode) {
    Headless::KeyDown(kScanLShift);
    Headless::KeyPress(scancode);
    Headless::KeyUp(kScanLShift);
  }

  // Writes the window's last frame into build/screenshots/ (next to the program folder).
  static void Screenshot(HWND hwnd, const std::string& name) { tavrick::test::WriteScreenshot(hwnd, name); }

  std::unique_ptr<OwnerWindow> owner_;
};

}  // namespace uitest
