/*
 * Keeps the once-per-discharge battery warning state, and sends each notification as one blocking
 * method call over a session bus connection that is opened and closed for that notification alone.
 */
#include "platform/system/DesktopNotify.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "base/Trace.h"

namespace tavrick {

// Trace: armed at 9 % while discharging warns and disarms; 8 % stays quiet; 15 % does not rearm;
// 21 % rearms, even while charging; the next 10 % or less warns again. A negative reading never
// warns.
bool LowBatteryWarning::Update(int percent, bool charging) {
  if (percent > kRearmAbove) armed_ = true;
  if (!armed_ || charging || percent < 0 || percent > kWarnAtOrBelow) return false;
  armed_ = false;
  return true;
}

uint32_t SendDesktopNotification(const std::string& app_name, const std::string& icon,
                                 const std::string& summary, const std::string& body,
                                 int timeout_ms) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    base::Trace(base::TraceLevel::Info, "notification: no session bus");
    return 0;
  }
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  uint32_t id = 0;
  int r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.Notifications",
                                         "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications", "Notify");
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
  // server's default).
  if (r >= 0)
    r = sd_bus_message_append(call, "susssasa{sv}i", app_name.c_str(), 0u, icon.c_str(),
                              summary.c_str(), body.c_str(), 0, 0, -1);
  if (r >= 0)
    r = sd_bus_call(bus, call, static_cast<uint64_t>(timeout_ms) * 1000, &error, &reply);
  if (r >= 0) r = sd_bus_message_read(reply, "u", &id);
  if (r < 0) {
    base::Trace(base::TraceLevel::Info, "notification not shown: %s",
                error.message ? error.message : std::strerror(-r));
    id = 0;
  }
  // Reached on every path once the bus is open; reply is still null when the call failed, which
  // the sd-bus unref calls accept.
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return id;
}

}  // namespace tavrick
