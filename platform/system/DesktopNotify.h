#pragma once
// Desktop notifications (org.freedesktop.Notifications on the session bus) and the rule for
// the low-battery warning.
#include <cstdint>
#include <string>

namespace tavrick {

// One warning per discharge: a level of 10 % or less while not charging warns once; no
// warning again until the mouse has been charged above 20 %.
class LowBatteryWarning {
 public:
  static constexpr int kWarnAtOrBelow = 10;
  static constexpr int kRearmAbove = 20;
  // Takes a new reading; true when this reading should warn.
  bool Update(int percent, bool charging);

 private:
  bool armed_ = true;
};

// Sends one notification and returns its id, 0 when no notification service answered
// (no session bus, no service, an error reply or no answer within the time-out). Blocks
// for up to timeout_ms: call it off the UI thread.
uint32_t SendDesktopNotification(const std::string& app_name, const std::string& icon,
                                 const std::string& summary, const std::string& body,
                                 int timeout_ms = 1000);

}  // namespace tavrick
