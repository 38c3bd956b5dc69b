// The low-battery warning on a private session bus with a test notification service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/DesktopNotify.h"
#include "tests/support/bus/NotificationService.h"
#include "tests/support/bus/PrivateBus.h"

namespace {

using tavrick::LowBatteryWarning;

TEST(LowBatteryWarning, OncePerDischarge) {
  struct Step {
    int percent;
    bool charging;
    bool warns;
  } steps[] = {
      {50, false, false}, {11, false, false},
      {9, false, true},   // first time at or below 10 % while discharging
      {8, false, false},  // the same discharge
      {10, false, false}, {5, true, false},
      {15, true, false},  // charged, but not above 20 %: still the same discharge
      {9, false, false},
      {25, true, false},  // above 20 %: armed again
      {9, false, true},   // a second discharge
      {3, false, false},
      {21, false, false}, {10, true, false},  // charging at 10 %: no warning, stays armed
      {10, false, true},
  };
  LowBatteryWarning rule;
  int index = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(rule.Update(s.percent, s.charging), s.warns) << "step " << index << ": " << s.percent;
    ++index;
  }
}

TEST(DesktopNotification, ReachesTheServiceOnThePrivateBus) {
  tavrick::test::PrivateBus bus;
  ASSERT_TRUE(bus.Ok());
  tavrick::test::NotificationService service;
  ASSERT_TRUE(service.Ok());
  LowBatteryWarning rule;
  const int readings[][2] = {{9, 0}, {8, 0}, {25, 1}, {9, 0}};
  for (const auto& r : readings) {
    if (rule.Update(r[0], r[1] != 0)) {
      const std::string body = "Orvell Tavrick Vela: battery low (" + std::to_string(r[0]) + "%)";
      EXPECT_GT(tavrick::SendDesktopNotification("Orvell Tavrick", "/icons/tavrick.png",
                                                 "Orvell Tavrick Vela", body),
                0u);
    }
  }
  const auto calls = service.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].app_name, "Orvell Tavrick");
  EXPECT_EQ(calls[0].icon, "/icons/tavrick.png");
  EXPECT_EQ(calls[0].summary, "Orvell Tavrick Vela");
  EXPECT_EQ(calls[0].body, "Orvell Tavrick Vela: battery low (9%)");
  EXPECT_EQ(calls[1].body, "Orvell Tavrick Vela: battery low (9%)");
}

TEST(DesktopNotification, NobodyAnsweringGivesZeroQuickly) {
  {
    tavrick::test::PrivateBus bus;  // a bus without a notification service
    ASSERT_TRUE(bus.Ok());
    EXPECT_EQ(tavrick::SendDesktopNotification("Orvell Tavrick", "", "s", "b", 500), 0u);
  }
  // No bus at all.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string keep = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  EXPECT_EQ(tavrick::SendDesktopNotification("Orvell Tavrick", "", "s", "b", 500), 0u);
  if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1); else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
