/*
 * Plays the StatusNotifierWatcher on the user bus from a thread of its own. The constructor
 * connects, registers the watcher object, takes the name and then starts Run. OnRegister and the
 * property getters run on that thread inside sd_bus_process. The list of registered service names
 * is shared with the test thread under mu_.
 */
#include "tests/support/bus/TrayHost.h"

namespace tavrick::test {
namespace {

// The host-registered property always reads true, and ProtocolVersion always reads 0.
int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 0);
}

}  // namespace

TrayHost::TrayHost() {
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &TrayHost::OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &GetTrue, 0, 0),
      SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", &TrayHost::GetItems, 0, 0),
      SD_BUS_PROPERTY("ProtocolVersion", "i", &GetVersion, 0, 0),
      SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
      SD_BUS_VTABLE_END,
  };
  if (sd_bus_open_user(&bus_) < 0) return;
  if (sd_bus_add_object_vtable(bus_, &slot_, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", table,
                               this) < 0)
    return;
  if (sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0) < 0) return;
  ok_ = true;
  thread_ = std::thread(&TrayHost::Run, this);
}

TrayHost::~TrayHost() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  sd_bus_slot_unref(slot_);
  sd_bus_flush_close_unref(bus_);
}

std::vector<std::string> TrayHost::Registered() const {
  std::lock_guard lock(mu_);
  return registered_;
}

// Stores the name exactly as given, duplicates included. It emits StatusNotifierItemRegistered
// before replying, and the emit's result is ignored.
int TrayHost::OnRegister(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* host = static_cast<TrayHost*>(self);
  const char* service = nullptr;
  const int r = sd_bus_message_read(m, "s", &service);
  if (r < 0) return r;
  {
    std::lock_guard lock(host->mu_);
    host->registered_.emplace_back(service);
  }
  sd_bus_emit_signal(host->bus_, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                     "StatusNotifierItemRegistered", "s", service);
  return sd_bus_reply_method_return(m, "");
}

// Builds the array under the lock, stops appending at the first error and returns that error.
int TrayHost::GetItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                       sd_bus_error*) {
  auto* host = static_cast<TrayHost*>(self);
  std::lock_guard lock(host->mu_);
  int r = sd_bus_message_open_container(reply, 'a', "s");
  for (const auto& s : host->registered_)
    if (r >= 0) r = sd_bus_message_append(reply, "s", s.c_str());
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

void TrayHost::Run() {
  while (!stop_) {
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) return;
    if (r > 0) continue;
    // 20 ms, in microseconds.
    sd_bus_wait(bus_, 20000);
  }
}

}  // namespace tavrick::test
