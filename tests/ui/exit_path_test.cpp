// The one way out, during a real firmware flash: each exit path asks while the image is
// going into the emulated bootloader; the program must finish the flash, then end its loop
// with exit code 0. Real signals need a process of their own, so each case runs in a forked
// child that reports what it saw through a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceManager.h"
#include "device/DeviceWorker.h"
#include "device/EmulatorBackend.h"
#include "update/FirmwareFlash.h"
#include "emulator/Emulator.h"
#include "platform/gui/Native.h"
#include "tests/support/Child.h"
#include "tests/support/update/ScratchFolder.h"
#include "tests/support/update/UpdateServer.h"
#include "tests/support/update/ZipBuilder.h"
#include "ui/ExitPath.h"
#include "update/UpdateCommands.h"

namespace tavrick {
namespace {

using test::ReportingChild;
using test::Say;

class ChildHooks : public UpdateHooks {
 public:
  explicit ChildHooks(int out) : out_(out) {}
  void SetLabelText(int, const std::string&) override {}
  void EnableButton(int, bool) override {}
  void PostUpdateOffer(int) override {}
  std::string LanguageText(int number) override { return "T" + std::to_string(number); }
  void ShowFlashProgress(const std::string& text, const std::string&, int) override {
    // The transfer has started (text 592): now is the moment to ask for the exit.
    if (text == "T592" && !announced_) {
      announced_ = true;
      Say(out_, "flashing");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  void CloseFlashDialog(const FlashResult&) override { Say(out_, "flash done"); }
  void ShowPackageKept(const std::string&) override {}
  void ShowInstallFailed() override {}
  void EndProgram() override {}
  void PostDownloadPercent(int) override {}

 private:
  int out_;
  bool announced_ = false;
};

enum class Path { Sigterm, Sigint, Sighup, WindowSystemQuit, CloseButton };

[[noreturn]] void RunChild(int out, Path path) {
  if (!DUI::Native::InstallQuitSignals() || !DUI::Native::Initialize(DUI::Native::Backend::Headless)) _exit(90);
  auto emulator = std::make_shared<emu::Emulator>();
  const int unit = emulator->Plug(emu::VelaWired());
  emulator->SetBootloaderFaults(unit, 0, false, 0x0106);
  DeviceManager manager(CreateEmulatorBackend(emulator));
  manager.AddSupportedDevice(0x1209, 0x0001, "", 1, kModeWired, "V15@");
  manager.Rebuild();
  manager.SetCurrentType(1);
  DeviceManagerFirmwareTarget target(manager);

  test::ScratchFolder root("tavrick-exit-root"), data("tavrick-exit-data"), certs("tavrick-exit-cert");
  ::mkdir((root.path() + "fw").c_str(), 0755);
  ::mkdir((root.path() + "fw/mouse").c_str(), 0755);
  test::WriteWholeFile(root.path() + "fw/mouse/version", "106\r\n");
  std::vector<uint8_t> image(256 * 1024);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + i / 251);
  test::ZipBuilder zip;
  zip.AddFile("firmware-106.bin", std::string(image.begin(), image.end()));
  test::WriteWholeFile(root.path() + "fw/mouse/firmware-106.zip", zip.Build());
  test::LocalUpdateServer server;
  if (!server.Start(root.path(), true, certs.path())) _exit(94);
  HttpOptions options;
  options.ca_file = certs.path() + "cert.pem";
  ChildHooks hooks(out);
  UpdateCommands commands(hooks, options);
  commands.SetUserDataFolder(data.path());
  commands.SetMouseFirmware(server.BaseUrl() + "fw", "100");
  commands.SetFirmwareTarget(&target);
  DeviceWorker worker;
  commands.Register(worker);
  ui::ExitPath exit_path(worker);
  exit_path.Install();
  commands.CheckFirmware();
  if (commands.State().offered_firmware_version != "106") _exit(95);
  worker.Start();
  worker.QueueCommand(command::kFlashFirmware);
  Say(out, "ready");
  std::thread asker;
  if (path == Path::WindowSystemQuit || path == Path::CloseButton) {
    // Asked from inside the program while the flash runs: the close button, the tray's Exit
    // and 1691 call RequestExit on the UI thread; the window system's quit is a request.
    asker = std::thread([&exit_path, path] {
      while (!exit_path.Flashing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (path == Path::WindowSystemQuit)
        DUI::Native::RequestQuit();
      else
        DUI::Native::PostTask([&exit_path] { exit_path.RequestExit(0); });
    });
  }
  const int code = DUI::Native::RunMessageLoop();
  Say(out, "loop ended " + std::to_string(code));
  if (asker.joinable()) asker.join();
  // The shutdown's first step: the worker is joined before anything it uses goes.
  worker.Stop();
  const emu::BootloaderState boot = emulator->Bootloader(unit);
  std::vector<uint8_t> padded = image;
  padded.resize((padded.size() + 15) / 16 * 16, 0xFF);
  Say(out, boot.left && boot.image == padded && boot.errors.empty() ? "image complete" : "image broken");
  DUI::Native::Shutdown();
  _exit(code);
}

TEST(ExitPathThreads, EveryExitPathWaitsForTheFlashThenEndsWithZero) {
  struct Case {
    const char* name;
    Path path;
    int signal;
  } cases[] = {
      {"SIGTERM", Path::Sigterm, SIGTERM},
      {"SIGINT", Path::Sigint, SIGINT},
      {"SIGHUP", Path::Sighup, SIGHUP},
      {"window system quit", Path::WindowSystemQuit, 0},
      {"close button / tray Exit / 1691", Path::CloseButton, 0},
  };
  for (const auto& c : cases) {
    ReportingChild child([&](int out) -> int { RunChild(out, c.path); });
    ASSERT_EQ(child.ReadLine(), "ready") << c.name;
    ASSERT_EQ(child.ReadLine(), "flashing") << c.name;
    if (c.signal) {
      ASSERT_EQ(::kill(child.Pid(), c.signal), 0) << c.name;
    }
    // The flash ends first, then the loop, with code 0, and the image is whole.
    EXPECT_EQ(child.ReadLine(), "flash done") << c.name;
    EXPECT_EQ(child.ReadLine(), "loop ended 0") << c.name;
    EXPECT_EQ(child.ReadLine(), "image complete") << c.name;
    EXPECT_EQ(child.WaitExit(), 0) << c.name;
  }
}

}  // namespace
}  // namespace tavrick
