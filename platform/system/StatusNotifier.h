#pragma once
// The tray icon: a StatusNotifierItem with a com.canonical.dbusmenu menu on the session bus,
// registered with org.kde.StatusNotifierWatcher and registered again whenever a watcher
// appears. The bus is served on a thread of its own; the callbacks run on it, so the owner
// posts what they ask to its UI thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

namespace tavrick {

// One icon size: width × height pixels, 4 bytes each in A, R, G, B order (network order,
// not premultiplied), as IconPixmap wants them.
struct TrayPixmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> argb;
};

// Premultiplied native-endian ARGB32 pixels (cairo's image format) → a TrayPixmap.
TrayPixmap PixmapFromPremultiplied(const uint32_t* pixels, int width, int height, int stride_bytes);

struct TrayMenuItem {
  int id = 0;         // the dbusmenu item id (> 0)
  std::string label;
  int command = 0;    // handed to on_command when clicked
};

struct TrayOptions {
  std::string id;        // Id: a stable name of the program
  std::string title;     // Title and the tooltip's title: the device name
  std::vector<TrayPixmap> icons;
  std::vector<TrayMenuItem> menu;
};

struct TrayCallbacks {
  std::function<void()> on_activate;          // Activate: show and raise
  std::function<void(int command)> on_command;  // a menu item was clicked
  // A tray host came or went (a watcher with a host registered, or none).
  std::function<void(bool available)> on_host;
};

class StatusNotifier {
 public:
  StatusNotifier() = default;
  ~StatusNotifier();  // Stop()
  StatusNotifier(const StatusNotifier&) = delete;
  StatusNotifier& operator=(const StatusNotifier&) = delete;

  // Connects to the session bus, exports the item and its menu and starts the bus thread.
  // False when there is no session bus (then there is no tray either).
  bool Start(TrayOptions options, TrayCallbacks callbacks);
  // Removes the item from the bus and joins the thread. Safe to call twice.
  void Stop();

  // New menu labels (same order as the items), e.g. after a language change: the menu's
  // revision goes up and LayoutUpdated is sent. Any thread.
  void SetMenuLabels(const std::vector<std::string>& labels);

  // True while a watcher with a tray host is known.
  bool HostAvailable() const { return host_available_.load(); }
  const std::string& BusName() const { return bus_name_; }

  // The tooltip text: the title cut to 127 UTF-16 units.
  static std::string TooltipText(const std::string& title);

 private:
  friend struct StatusNotifierAccess;
  void Run();
  void RegisterWithWatcher();
  void SetHost(bool available);
  void Wake();

  sd_bus* bus_ = nullptr;
  sd_bus_slot* item_slot_ = nullptr;
  sd_bus_slot* menu_slot_ = nullptr;
  sd_bus_slot* watch_slot_ = nullptr;
  sd_bus_slot* host_slot_ = nullptr;
  std::string bus_name_;
  TrayOptions options_;
  TrayCallbacks callbacks_;
  std::mutex mu_;                 // options_.menu labels and revision_, pending_layout_
  uint32_t revision_ = 1;
  bool pending_layout_ = false;
  std::atomic<bool> host_available_{false};
  std::atomic<bool> stop_{false};
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace tavrick
