// Hot-plug sources, the tray icon, the low-battery notification, and the shutdown that ends them.
#include "ui/DeviceMainDlg.h"

#include "base/Trace.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Native.h"
#include "platform/gui/Surface.h"
#include "platform/system/Folders.h"
#include "ui/DeviceMainDlgPrivate.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace tavrick::ui {

using namespace DUI;
using namespace mainwin;

void DeviceMainDlg::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  auto step = [this](const char* name) {
    base::Trace(base::TraceLevel::Info, "shutdown: %s", name);
    if (options_.onShutdownStep) options_.onShutdownStep(name);
  };
  // The worker first and without a time cap: it may be writing the database or flashing.
  worker_.Stop();
  step("worker");
  // After the device worker: a check it queued last is taken or dropped, never left running.
  updateWorker_.Stop();
  step("update worker");
  if (hotplug_) {
    devices_.Backend().SetChangeHandler({});
    std::lock_guard lock(hotplug_->mu);
    hotplug_->alive = false;
  }
  monitor_.Stop();
  step("hot-plug");
  if (tray_) tray_->Stop();  // removes the item from the bus
  tray_.reset();
  step("tray");
  if (notifyThread_.joinable()) notifyThread_.join();
  step("notification");
  if (GetSafeHwnd() && Native::IsWindow(GetSafeHwnd())) {
    DismissPopupsOnUi();
    step("pop-ups");
    for (MWindow* kept : {static_cast<MWindow*>(dpiTip_.get()), static_cast<MWindow*>(saveWait_.get())})
      if (kept && kept->GetSafeHwnd() && Native::IsWindow(kept->GetSafeHwnd())) Native::DestroyWindow(kept->GetSafeHwnd());
    m_pm.KillMTimer();
    Native::DestroyWindow(GetSafeHwnd());
    step("window");
  }
  hwnd_ = nullptr;
}

bool DeviceMainDlg::TrayHostAvailable() const { return trayHost_ || (tray_ && tray_->HostAvailable()); }

void DeviceMainDlg::ShowAndRaise() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  Native::ShowWindow(hwnd, SW_SHOWNORMAL);
  Native::BringWindowToTop(hwnd);
  Native::SetForegroundWindow(hwnd);
}

// ---- hot-plug, tray, notifications --------------------------------------------------------

void DeviceMainDlg::StartHotplug() {
  // A receiver's settings node is known by its interface number (hid_interface, 2) as well;
  // a wired mouse's by its report descriptor alone: the "0" its mode carries is not the
  // number its settings interface has (the emulated and the shipped mice use 1).
  std::vector<HotplugVariant> variants;
  for (const auto& [mouse, mode] : def_.ui.modes)
    variants.push_back({static_cast<uint16_t>(mode.vid), static_cast<uint16_t>(mode.pid),
                        mode.value == kModeWireless ? InterfaceNumberOf(mode.hid_interface) : -1});
  hotplug_ = std::make_shared<HotplugSink>();
  hotplug_->filter = std::make_unique<HotplugFilter>(devices_.Backend(), std::move(variants));
  hotplug_->filter->Seed(devices_.Backend().Enumerate());
  hotplug_->hwnd = GetSafeHwnd();
  // Both sources filter on their own threads and post only the command: 2 when a supported
  // settings interface arrives, 3 when one goes.
  DeviceChangeHandler handler = [sink = hotplug_, this](const DeviceChange& change) {
    std::lock_guard lock(sink->mu);
    if (!sink->alive) return;
    const int code = sink->filter->CommandFor(change);
    if (code != 0) Native::PostTask([this, code] { worker_.QueueCommand(code); }, sink->hwnd.load());
  };
  devices_.Backend().SetChangeHandler(handler);
  if (!monitor_.Start(handler)) base::Trace(base::TraceLevel::Info, "no udev monitor: real mice are not watched for hot-plug");
}

std::vector<std::string> DeviceMainDlg::TrayLabels() const { return {Text(13), Text(708), Text(12)}; }

void DeviceMainDlg::StartTray() {
  TrayOptions options;
  options.id = "tavrick";
  options.title = Manager::GetDeviceName();
  const std::string icon = GetSkinFolder() + "DeviceDriver.ico";
  for (int size : {16, 32, 48}) {
    const Image image = Image::FromIconFile(icon, size);
    if (!image.IsValid()) continue;
    const Surface& pixels = image.Pixels();
    options.icons.push_back(PixmapFromPremultiplied(pixels.Bits(), pixels.Width(), pixels.Height(), pixels.Stride()));
  }
  const std::vector<std::string> labels = TrayLabels();
  options.menu = {{1, labels[0], static_cast<int>(kCommandShow)},
                  {2, labels[1], static_cast<int>(kCommandAbout)},
                  {3, labels[2], static_cast<int>(kCommandExit)}};
  const HWND hwnd = GetSafeHwnd();
  TrayCallbacks callbacks;
  callbacks.on_activate = [hwnd] { Native::PostMessage(hwnd, kTrayCommand, kCommandShow, 0); };
  callbacks.on_command = [hwnd](int command) { Native::PostMessage(hwnd, kTrayCommand, static_cast<WPARAM>(command), 0); };
  callbacks.on_host = [this, hwnd](bool available) {
    Native::PostTask([this, available] {
      trayHost_ = available;
      // Without a host nothing could bring a hidden window back.
      if (!available && !Native::IsWindowVisible(GetSafeHwnd())) ShowAndRaise();
    }, hwnd);
  };
  tray_ = std::make_unique<StatusNotifier>();
  if (!tray_->Start(std::move(options), std::move(callbacks))) {
    base::Trace(base::TraceLevel::Info, "no session bus: no tray icon");
    tray_.reset();
  }
}

void DeviceMainDlg::NotifyLowBattery(int level) {
  // Worker thread. The call may wait up to a second for the notification service, so it
  // runs on a thread of its own; one at a time.
  if (notifyThread_.joinable()) notifyThread_.join();
  const std::string name = Manager::GetDeviceName();
  std::string text = Text(712);
  if (text.empty()) text = "%s: battery low (%d%%)";
  std::string mouse;
  if (const MouseRecord* m = FindMouse(def_.worker.currentType)) mouse = m->name;
  // The text is a format of the language file: only its own %s and %d are filled in.
  std::string body;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      const char c = text[++i];
      if (c == 's') body += mouse.empty() ? name : mouse;
      else if (c == 'd') body += std::to_string(level);
      else if (c == '%') body += '%';
      else body += std::string("%") + c;
      continue;
    }
    body += text[i];
  }
  const std::string icon = GetSkinFolder() + "DeviceDriver.ico";
  notifyThread_ = std::thread([name, icon, body] {
    if (SendDesktopNotification(name, icon, body, "") == 0)
      base::Trace(base::TraceLevel::Info, "no notification service answered: %s", body.c_str());
  });
}

}  // namespace tavrick::ui
