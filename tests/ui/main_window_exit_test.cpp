// The main window's every exit path while it flashes the emulated mouse's firmware: the
// flash finishes with the whole image, then the loop ends with 0, then the shutdown runs in
// its order. Signals need a process of their own, so each case runs the window in a forked
// child that reports what it saw through a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/Config.h"
#include "device/DeviceManager.h"
#include "device/DeviceWorker.h"
#include "device/EmulatorBackend.h"
#include "emulator/Emulator.h"
#include "platform/gui/Headless.h"
#include "platform/gui/Native.h"
#include "platform/system/Language.h"
#include "tests/support/Child.h"
#include "tests/support/TempFolder.h"
#include "tests/support/update/ScratchFolder.h"
#include "tests/support/update/UpdateServer.h"
#include "tests/support/update/ZipBuilder.h"
#include "ui/DeviceMainDlg.h"
#include "widgets/controls/MButton.h"

namespace tavrick::ui {
namespace {

using namespace std::chrono_literals;
namespace Headless = DUI::Headless;
namespace Native = DUI::Native;

using test::ReportingChild;
using test::Say;

// Seven ways of asking the window to end; for Signal the child itself does nothing, since the
// parent process sends the signal.
enum class Path { CloseButton, WindowManagerClose, TrayExit, EndProgramMessage, EndProgramHook, WindowSystemQuit, Signal };

// Each turn runs the headless loop once, then sleeps 1 ms, so it gives up after 10000 turns, about
// ten seconds plus pumping time; a false return makes RunChild leave with 92.
bool PumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000; ++i) {
    Headless::Pump();
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Once the exit has been asked for (UI thread): whether the flash was still running then.
void ReportWhenAsked(DeviceMainDlg* window, int out, int turns = 10000) {
  // Polls on the UI thread by posting itself again each turn, so the loop keeps running between
  // checks; exactly one of the three lines is written, and "no exit asked" after 10000 turns.
  Native::PostTask([=] {
    if (window->Exit().ExitPending()) return Say(out, window->Exit().Flashing() ? "exit waits" : "exit after the flash");
    if (turns <= 0) return Say(out, "no exit asked");
    std::this_thread::sleep_for(1ms);
    ReportWhenAsked(window, out, turns - 1);
  });
}

// Never returns: exit codes 90 to 94 mark a setup failure before any line is written, so the
// parent's first ReadLine is then not "flashing". The quit signals are installed first so that a
// signal reaches the window rather than killing the child.
[[noreturn]] void RunChild(int out, Path path, const std::string& home) {
  if (!Native::InstallQuitSignals()) _exit(90);
  ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
  SetCurrentLanguageId(1033);
  if (!Native::Initialize(Native::Backend::Headless)) _exit(90);
  auto emulator = std::make_shared<emu::Emulator>();
  const int unit = emulator->Plug(emu::VelaWired());
  emulator->SetBootloaderFaults(unit, 0, false, 0x0106);

  // Firmware 106 on a local HTTPS server, offered over the mouse's 100.
  test::ScratchFolder root("tavrick-winexit-root"), certs("tavrick-winexit-cert");
  ::mkdir((root.path() + "fw").c_str(), 0755);
  ::mkdir((root.path() + "fw/mouse").c_str(), 0755);
  // The server offers 106, above the 100 the mouse reports, so the firmware counts as newer.
  test::WriteWholeFile(root.path() + "fw/mouse/version", "106\r\n");
  std::vector<uint8_t> image(256 * 1024);
  // A varying byte pattern, so a block lost, repeated or moved in the flash makes the image
  // comparison fail.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 253);
  test::ZipBuilder zip;
  zip.AddFile("firmware-106.bin", std::string(image.begin(), image.end()));
  test::WriteWholeFile(root.path() + "fw/mouse/firmware-106.zip", zip.Build());
  test::LocalUpdateServer server;
  if (!server.Start(root.path(), true, certs.path())) _exit(94);

  DeviceManager devices(CreateEmulatorBackend(emulator));
  MainWindowOptions options;
  options.dataFolder = home + "/data/tavrick/";
  options.readDeviceConfig = [](DeviceConfigReceiver& receiver) { return ReadDeviceConfig(receiver); };
  options.tray = false;
  options.http.ca_file = certs.path() + "cert.pem";
  // Every shutdown step is written to the pipe as "step <name>", which gives the parent the order
  // it checks.
  options.onShutdownStep = [out](const std::string& step) { Say(out, "step " + step); };
  {
    // The window lives in this block so that it is destroyed before Native::Shutdown runs.
    DeviceMainDlg window(devices, std::move(options));
    if (!window.CreateMain()) _exit(91);
    if (!PumpUntil([&] { return window.Worker().Presence() && window.View().pagesShown; })) _exit(92);
    // Waiting for an empty queue keeps the flash command from queuing behind the start-up reads.
    if (!PumpUntil([&] { return window.Worker().QueuedCount() == 0; })) _exit(92);
    // The offer of 106 as the window hands over an accepted one (a check would ask first,
    // in a box of its own that the offers' tests answer).
    constexpr int kVela = 1;
    window.Updates().SetMouseFirmware(server.BaseUrl() + "fw", "100", kVela);
    window.Updates().AcceptFirmwareOffer({kVela, server.BaseUrl() + "fw", "106"});
    window.Worker().QueueCommand(command::kFlashFirmware);

    const DUI::HWND hwnd = window.GetSafeHwnd();
    // Asks for the exit only once the flash has started, and writes "flashing" first, so the
    // parent sends its signal while the flash runs.
    std::thread asker([&window, hwnd, path, out] {
      while (!window.Exit().Flashing()) std::this_thread::sleep_for(1ms);
      Say(out, "flashing");
      switch (path) {
        case Path::CloseButton:
          Native::PostTask([&window] {
            const DUI::CRect r = window.View().w.close->GetWindowPosRect();
            DUI::CRect w;
            Native::GetWindowRect(window.GetSafeHwnd(), &w);
            // The control's rectangle is relative to the window, so the window's screen origin is
            // added to reach the button's centre on screen.
            const DUI::CPoint pt(w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2);
            Headless::MouseMove(pt);
            Headless::Click(Headless::Button::Left, pt);
          });
          break;
        case Path::WindowManagerClose: Native::PostTask([hwnd] { Headless::RequestClose(hwnd); }); break;
        case Path::TrayExit: Native::PostMessage(hwnd, DUI::WM_COMMAND, 100, 0); break;
        case Path::EndProgramMessage: Native::PostMessage(hwnd, 1691, 0, 610); break;
        // Called straight from this thread, not posted to the UI thread.
        case Path::EndProgramHook: window.EndProgram(); break;
        case Path::WindowSystemQuit: Native::RequestQuit(); break;
        case Path::Signal: break;  // the parent sends it
      }
      ReportWhenAsked(&window, out);
    });
    // Runs the window's loop until an exit path ends it.
    window.ShowModal(DUI::SW_SHOWNORMAL);
    // Judged before the shutdown joins the worker: the loop may end only after the flash.
    const emu::BootloaderState boot = emulator->Bootloader(unit);
    std::vector<uint8_t> padded = image;
    // The bootloader's image is compared in 16-byte blocks filled with 0xFF: 262144 bytes stay as
    // they are, while 100 bytes would become 112.
    padded.resize((padded.size() + 15) / 16 * 16, 0xFF);
    Say(out, boot.left && boot.image == padded && boot.errors.empty() ? "image complete" : "image broken");
    Say(out, "loop ended " + std::to_string(window.ExitCode()));
    // The asker holds a reference to the window, so it is joined before Shutdown.
    asker.join();
    window.Shutdown();
    Say(out, "shut down");
  }
  Native::Shutdown();
  _exit(0);
}

// Each case gets a fresh home folder and its own forked child, and the parent reads the child's
// lines in a fixed order.
TEST(MainWindowExitThreads, EveryExitPathDuringAFlashWaitsForItThenShutsDownInOrder) {
  const struct {
    const char* name;
    Path path;
    int signal;
  } cases[] = {
      {"close button", Path::CloseButton, 0},
      {"window manager close", Path::WindowManagerClose, 0},
      {"tray Exit", Path::TrayExit, 0},
      {"1691", Path::EndProgramMessage, 0},
      {"EndProgram", Path::EndProgramHook, 0},
      {"window system quit", Path::WindowSystemQuit, 0},
      {"SIGTERM", Path::Signal, SIGTERM},
      {"SIGINT", Path::Signal, SIGINT},
      {"SIGHUP", Path::Signal, SIGHUP},
  };
  // The order the shutdown must keep, ending with the line written after Shutdown returns.
  const std::vector<std::string> order = {"step worker", "step update worker", "step hot-plug", "step tray", "step notification",
                                          "step pop-ups", "step window", "shut down"};
  for (const auto& c : cases) {
    test::TempFolder home;
    ReportingChild child([&](int out) -> int { RunChild(out, c.path, home.Path()); });
    const std::string first = child.ReadLine();
    ASSERT_EQ(first, "flashing") << c.name;
    // The signal is sent only after "flashing", so it arrives during the flash.
    if (c.signal) {
      ASSERT_EQ(::kill(child.Pid(), c.signal), 0) << c.name;
    }
    // "exit waits" means the exit was asked for while Flashing was still true.
    EXPECT_EQ(child.ReadLine(), "exit waits") << c.name;
    EXPECT_EQ(child.ReadLine(), "image complete") << c.name;
    EXPECT_EQ(child.ReadLine(), "loop ended 0") << c.name;
    std::vector<std::string> steps;
    for (size_t i = 0; i < order.size(); ++i) steps.push_back(child.ReadLine());
    EXPECT_EQ(steps, order) << c.name;
    // Zero only when the child reached its final _exit(0).
    EXPECT_EQ(child.WaitExit(), 0) << c.name;
  }
}

}  // namespace
}  // namespace tavrick::ui
