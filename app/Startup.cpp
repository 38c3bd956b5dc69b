#include "app/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/Config.h"
#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"
#include "platform/gui/Native.h"
#include "platform/system/DisplayScale.h"
#include "platform/system/Folders.h"
#include "platform/system/Language.h"
#include "platform/system/SettingsFile.h"
#include "platform/system/SingleInstance.h"
#include "ui/DeviceMainDlg.h"
#include "widgets/core/Manager.h"

namespace tavrick {

HttpOptions UpdateHttpOptions(const char* ca_file) {
  HttpOptions options;
  if (!ca_file || !*ca_file) return options;
  options.ca_file = ca_file;
  if (::access(ca_file, R_OK) != 0)
    base::Trace(base::TraceLevel::Warning, "TAVRICK_UPDATE_CA: %s cannot be read; the update server will not verify",
                ca_file);
  return options;
}

int SetUpDevices(const CommandLine& cl, DeviceSetup& setup) {
  std::function<void(const std::string&)> log_line;
  if (!cl.emulate_log.empty()) {
    if (!setup.log.Open(cl.emulate_log)) {
      std::fprintf(stderr, "Tavrick: --emulate-log: cannot append to %s\n", cl.emulate_log.c_str());
      return 2;
    }
    log_line = [&setup](const std::string& line) { setup.log.Line(line); };
  }
  if (!cl.emulate) {
    InstallProcessBackend(false);
    return 0;
  }
  std::vector<std::string> units;
  std::string wrong;
  if (!ParseEmulatedUnits(cl.emulate_units, &units, &wrong)) {
    std::fprintf(stderr, "Tavrick: --emulate: unknown or repeated unit \"%s\"\n", wrong.c_str());
    return 2;
  }
  setup.control = std::make_unique<EmulatorControl>(ProcessEmulator(), log_line);
  setup.control->PlugAll(units, cl.emulate_fresh ? EmulatorMemory::Fresh : EmulatorMemory::Kept);
  DeviceManager::SetProcessBackend(CreateEmulatingBackend(ProcessEmulator(), log_line));
  if (!cl.emulate_control.empty() && !setup.control->StartFifo(cl.emulate_control)) {
    std::fprintf(stderr, "Tavrick: --emulate-control: %s is not a FIFO we can open\n", cl.emulate_control.c_str());
    return 2;
  }
  return 0;
}

namespace {

bool StartHidden(const CommandLine& cl) {
  if (cl.hide) return true;
  if (!cl.autorun) return false;
  const SettingsValue minimise = ReadSetting("autorun_minimize");
  return minimise.found && minimise.text == "1";
}

}  // namespace

int RunProgram(const CommandLine& cl) {
  // First, before any thread starts, so that every thread inherits the blocked signals and
  // SIGTERM, SIGINT and SIGHUP end the program through its one exit path.
  DUI::Native::InstallQuitSignals();
  ReadStartupConfig();
  const std::string device_name = DUI::Manager::GetDeviceName();

  // One copy per user, decided before settings, database, devices or display are touched.
  SingleInstance instance;
  if (instance.Acquire(device_name) == SingleInstance::Outcome::OtherShown) return 0;

  if (!DUI::Native::Initialize()) {
    std::fprintf(stderr, "Tavrick: no display: cannot open a window (is DISPLAY set?)\n");
    return 1;
  }
  // The scale S for the 1300 × 788 window. The platform layer applies it (windows × S,
  // drawing in device pixels, input ÷ S); the program stays in logical pixels.
  const DUI::CRect work = DUI::Native::GetWorkArea();
  const double scale = ChooseScale(std::getenv("TAVRICK_SCALE"), ParseXftDpi(DUI::Native::GetDisplayResources()),
                                   work.Width(), work.Height());
  base::Trace(base::TraceLevel::Info, "display scale %.2f for a work area of %d x %d", scale, work.Width(),
              work.Height());
  if (!DUI::Native::SetScale(scale))
    base::Trace(base::TraceLevel::Warning, "display scale %.2f refused; the window stays at 1", scale);

  LoadLanguageId();
  const std::string data = GetUserDataFolder();
  if (data.empty()) {
    std::fprintf(stderr, "Tavrick: no home folder: HOME is unset or not absolute and the password database has "
                         "none for this user; set HOME and start again\n");
    DUI::Native::Shutdown();
    return 1;
  }
  if (!CreateFolderTree(data + "db"))
    base::Trace(base::TraceLevel::Warning, "the database folder %sdb cannot be created", data.c_str());

  DeviceSetup devices;
  if (const int code = SetUpDevices(cl, devices); code != 0) {
    DUI::Native::Shutdown();
    return code;
  }

  int code = 0;
  {
    ui::MainWindowOptions options;
    options.dataFolder = data;
    options.readDeviceConfig = [](DeviceConfigReceiver& receiver) { return ReadDeviceConfig(receiver); };
    options.http = UpdateHttpOptions(std::getenv("TAVRICK_UPDATE_CA"));
    ui::DeviceMainDlg window(DeviceManager::Instance(), std::move(options));
    if (!window.CreateMain()) {
      std::fprintf(stderr, "Tavrick: the main window could not be created\n");
      window.Shutdown();
      DUI::Native::Shutdown();
      return 1;
    }
    const DUI::HWND hwnd = window.GetSafeHwnd();
    instance.StartListening([&window, hwnd] { DUI::Native::PostTask([&window] { window.ShowAndRaise(); }, hwnd); });
    // Hidden only where a tray icon can bring the window back; otherwise minimised.
    const int show = !StartHidden(cl) ? DUI::SW_SHOWNORMAL : window.TrayHostAvailable() ? DUI::SW_HIDE : DUI::SW_SHOWMINIMIZED;
    window.ShowModal(show);
    code = window.ExitCode();
    // The worker first (it may be writing or flashing), the hot-plug sources, the tray and
    // the window; then the instance listener, the emulator's control channel, the devices.
    window.Shutdown();
    instance.Stop();
    if (devices.control) devices.control->Stop();
    DeviceManager::Instance().CloseAllDevices();
  }
  DUI::Native::Shutdown();
  return code;
}

}  // namespace tavrick
