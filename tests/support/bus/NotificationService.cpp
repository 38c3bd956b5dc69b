/*
 * Serves Notify on the user bus from a thread of its own. The constructor connects, registers the
 * object and takes the name, and only then starts Run, so a false Ok() means no thread is running.
 * OnNotify runs inside sd_bus_process on that thread and appends to calls_ under mu_, and Calls
 * copies calls_ on the test thread.
 */
#include "tests/support/bus/NotificationService.h"

#include <systemd/sd-bus.h>

#include <mutex>

namespace tavrick::test {

NotificationService::NotificationService() {
  if (sd_bus_open_user(&bus_) < 0) return;
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &NotificationService::OnNotify,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  if (sd_bus_add_object_vtable(bus_, &slot_, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", table, this) < 0)
    return;
  if (sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0) return;
  ok_ = true;
  thread_ = std::thread(&NotificationService::Run, this);
}

NotificationService::~NotificationService() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  sd_bus_slot_unref(slot_);
  sd_bus_flush_close_unref(bus_);
}

std::vector<NotifyCall> NotificationService::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

int NotificationService::OnNotify(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* service = static_cast<NotificationService*>(self);
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  uint32_t replaces = 0;
  // Reads only the first five arguments. The replaces id is read but not used, and actions, hints
  // and timeout are left unread.
  int r = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
  if (r < 0) return r;
  uint32_t id = 0;
  {
    std::lock_guard lock(service->mu_);
    service->calls_.push_back({app, icon, summary, body});
    // The id is the running count of calls, so the first notification gets 1, and ids are distinct
    // and never 0.
    id = static_cast<uint32_t>(service->calls_.size());
  }
  return sd_bus_reply_method_return(m, "u", id);
}

void NotificationService::Run() {
  while (!stop_) {
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) return;
    if (r > 0) continue;
    sd_bus_wait(bus_, 50000);  // 50 ms, so that a stop is seen soon
  }
}

}  // namespace tavrick::test
