#pragma once
// A notification service for tests: owns org.freedesktop.Notifications on the session bus
// (a PrivateBus) and records every Notify call it answers. Runs on a thread of its own.
#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrick::test {

struct NotifyCall {
  std::string app_name;
  std::string icon;
  std::string summary;
  std::string body;
};

class NotificationService {
 public:
  NotificationService();   // connects and takes the name; Ok() tells whether it did
  ~NotificationService();  // stops and joins
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  bool Ok() const { return ok_; }
  std::vector<NotifyCall> Calls() const;

 private:
  static int OnNotify(::sd_bus_message* m, void* self, ::sd_bus_error* error);
  void Run();

  ::sd_bus* bus_ = nullptr;
  ::sd_bus_slot* slot_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<NotifyCall> calls_;
  std::thread thread_;
};

}  // namespace tavrick::test
