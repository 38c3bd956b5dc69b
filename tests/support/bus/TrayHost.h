#pragma once
// A tray host for tests: owns org.kde.StatusNotifierWatcher on the session bus (a
// PrivateBus), says a host is registered, and records every item that registers. Runs on a
// thread of its own; destroying it frees the name, as a tray that quits does.
#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrick::test {

class TrayHost {
 public:
  TrayHost();
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  bool Ok() const { return ok_; }
  // The service names given to RegisterStatusNotifierItem, in order.
  std::vector<std::string> Registered() const;

 private:
  static int OnRegister(sd_bus_message* m, void* self, sd_bus_error* error);
  static int GetItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                      sd_bus_error*);
  void Run();

  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<std::string> registered_;
  std::thread thread_;
};

}  // namespace tavrick::test
