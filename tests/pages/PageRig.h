#pragma once
// The DPI page as the main window hosts it: container 52 on a headless dialog, the page
// built with a context whose commands go to a real worker over the emulated mouse and a real
// settings database (SessionRig), and whose texts come from the shipped language file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/DeviceCatalogue.h"
#include "device/DeviceWorker.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/Screenshot.h"
#include "tests/support/device/SessionRig.h"
#include "ui/DpiPerformancePage.h"
#include "widgets/core/MDialog.h"
#include "widgets/core/MPanel.h"

namespace pagetest {

using namespace DUI;
using Bytes = std::vector<uint8_t>;

inline constexpr int kScanEnter = 40, kScanEsc = 41, kScanSpace = 44;

// A written report: `length` bytes, the given ones set, the checksum over bytes 5-31.
inline Bytes Report(size_t length, std::initializer_list<std::pair<size_t, int>> set) {
  Bytes v(length, 0);
  for (auto [at, value] : set) v[at] = static_cast<uint8_t>(value);
  unsigned sum = 0;
  for (size_t i = 5; i <= 31; ++i) sum += v[i];
  v[32] = static_cast<uint8_t>(sum);
  return v;
}

// The main window's part: it routes its page's ids to the page.
class HostDialog : public MDialog {
 public:
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override {
    if (page && id >= 109 && id <= 149) page->OnControl(static_cast<int>(id), static_cast<int>(code), wParam, lParam);
    return 0;
  }
  tavrick::ui::Page* page = nullptr;
};

class PageTest : public ::testing::Test {
 protected:
  static constexpr CRect kPages{200, 80, 1280, 738};  // the main window's page area

  void SetUp() override {
    ASSERT_TRUE(Native::Initialize(Native::Backend::Headless));
    tavrick::SetCurrentLanguageId(1033);
  }
  void TearDown() override {
    if (rig) rig->worker->Stop();
    page.reset();
    host.reset();
    Native::Shutdown();
    rig.reset();
  }

  // The rig with one unit plugged and read, the page built over it with the description
  // file's flags, the settings set to known values and the page refreshed.
  // prepare runs on the rig before the unit is plugged (a model of the test's own).
  void Start(const tavrick::emu::UnitSpec& spec, const char* description, int deviceType = tavrick::test::kVelaType,
             const std::function<void(tavrick::test::SessionRig&)>& prepare = {}, bool virtualClock = true) {
    rig = std::make_unique<tavrick::test::SessionRig>(virtualClock, deviceType);
    if (prepare) prepare(*rig);
    unit = rig->Plug(spec);
    ASSERT_TRUE(rig->session->ReadMouseSettings(tavrick::ReadMode::Full));
    for (auto [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"sensor_flag", "16"}, {"liftoff_height", "1"}, {"sleep_light", "60"}, {"move_wakeup", "0"},
             {"move_closelight", "0"}, {"button_respondtime", "8"}})
      rig->Set(key, value);
    rig->ForgetWritten(unit);
    rig->hooks.Clear();

    host = std::make_unique<HostDialog>();
    ASSERT_TRUE(host->Create(nullptr, "Tavrick", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1300, 788)));
    host->GetPaintManager().SetPaintPause(0);
    Native::SetFocus(host->GetSafeHwnd());
    panel = new MPanel(host.get(), 52, kPages, 1);
    host->GetPaintManager().AddControl(panel);
    panel->InitControl(&host->GetPaintManager());

    page = std::make_unique<tavrick::ui::DpiPerformancePage>();
    host->page = page.get();
    tavrick::ui::PageContext context;
    context.dialog = host.get();
    context.containers = {panel};
    context.session = rig->session.get();
    context.queue_command = [this](int code) { rig->worker->QueueCommand(code); };
    context.queue_command_unless_waiting = [this](int code) { rig->worker->QueueCommandUnlessWaiting(code); };
    context.text = [](int n) { return tavrick::GetLanguageText(n); };
    context.show_dpi_tip = [this](int dpi) { tips.push_back(dpi); };
    context.show_save_wait = [this] { ++waits; };
    page->Build(context);
    page->Layout(kPages, 1.0);
    tavrick::MainWindowDescription d;
    ASSERT_TRUE(tavrick::ReadMainWindowDescription(tavrick::DescriptionPath(description), &d));
    page->ApplyDescription(d);
    page->Refresh();
    Pump();
  }

  void Pump() {
    MSG msg;
    for (int n = 0; n < 10000 && Native::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (msg.message == WM_QUIT) {
        Native::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!host->PreTranslateMessage(&msg)) {
        Native::TranslateMessage(&msg);
        Native::DispatchMessage(&msg);
      }
    }
  }
  // Runs what the page queued, one command at a time, as the worker would.
  void Drain() {
    for (int n = 0; n < 100 && rig->worker->QueuedCount() > 0; ++n) rig->worker->RunOneCycle();
  }
  // Frames written since the last call.
  std::vector<Bytes> Frames() {
    auto w = rig->Written(unit);
    rig->ForgetWritten(unit);
    return w;
  }
  std::vector<int> Codes(const std::vector<Bytes>& frames) {
    std::vector<int> out;
    for (const auto& f : frames) out.push_back(f.size() > 1 ? f[1] : -1);
    return out;
  }

  MControl* Control(int id) { return panel->GetControl(static_cast<unsigned>(id)); }
  template <class T>
  T* As(int id) {
    return dynamic_cast<T*>(Control(id));
  }
  CPoint Centre(int id) { return Control(id)->GetWindowPosRect().CenterPoint(); }

  void MoveTo(CPoint pt) {
    Headless::MouseMove(pt);
    Pump();
  }
  void ClickAt(CPoint pt) {
    Headless::AdvanceClock(600);  // never a double click
    MoveTo(pt);
    Headless::MouseDown(Headless::Button::Left, pt);
    Pump();
    Headless::MouseUp(Headless::Button::Left, pt);
    Pump();
  }
  void Click(int id) { ClickAt(Centre(id)); }
  // A click whose release runs `then` first thing in whatever loop the release starts (a
  // modal box).
 public:
  void ClickAtThen(CPoint pt, const std::function<void()>& then) {
    Headless::AdvanceClock(600);
    MoveTo(pt);
    Headless::MouseDown(Headless::Button::Left, pt);
    Pump();
    Headless::MouseUp(Headless::Button::Left, pt);
    then();
    Pump();
  }

 protected:
  void Key(int scancode) {
    Headless::KeyPress(scancode);
    Pump();
  }
  void Type(const std::string& text) {
    Headless::Text(text);
    Pump();
  }
  // Paints the window and writes it to build/screenshots/<name> (next to the program folder).
  void Screenshot(const std::string& name) {
    host->GetPaintManager().Invalidate();
    Pump();
    tavrick::test::WriteScreenshot(host->GetSafeHwnd(), name);
  }
  // Opens the combo box and clicks row i of its list.
  void Choose(int comboId, int row);

  std::unique_ptr<tavrick::test::SessionRig> rig;
  int unit = 0;
  std::unique_ptr<HostDialog> host;
  MPanel* panel = nullptr;
  std::unique_ptr<tavrick::ui::DpiPerformancePage> page;
  std::vector<int> tips;
  int waits = 0;
};

}  // namespace pagetest
