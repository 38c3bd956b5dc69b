// The session's idle poll and the reaction to what the mouse reports by itself: its DPI
// level changed, its link came or went, its battery.
#include "device/MouseSession.h"

#include <algorithm>

#include <poll.h>

#include <chrono>
#include <thread>

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/UiHooks.h"
#include "store/SettingsDatabase.h"
#include "store/SettingsKeys.h"

namespace tavrick {

namespace {

constexpr size_t kNotificationLength = kLongFrameLength;  // the longest report read
constexpr int kIdlePollMs = 100;  // the longest an idle poll waits for the current device

}  // namespace

void MouseSession::StatePoll(const std::function<bool()>& interrupted, int wake_fd) {
  if (interrupted()) return;
  uint8_t report[kNotificationLength] = {};
  int type = 0;
  // The current device is read for up to 100 ms in one wait that a queued command ends
  // (wake_fd); without one, ReadInput listens to each receiver briefly.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const bool current = devices_.CurrentDevice() != nullptr;
  devices_.ReadInput(report, &type, kIdlePollMs, wake_fd);
  if (report[kReplyCode] != 0) {
    HandleNotification(report, sizeof report);
    return;
  }
  // A read that gives up at once (an unplugged mouse whose record is not rebuilt yet)
  // would make the worker spin: wait out the poll on the wake-up alone.
  const auto left = std::chrono::milliseconds(kIdlePollMs) -
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  if (current && left.count() > kIdlePollMs / 2 && !interrupted()) {
    if (wake_fd >= 0) {
      pollfd woken{wake_fd, POLLIN, 0};
      ::poll(&woken, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(left);
    }
  }
}

void MouseSession::HandleNotification(const uint8_t* r, size_t length) {
  if (length < kNotifyMinimumLength || r[kReplyCode] == 0) return;
  base::Trace(base::TraceLevel::Debug, "mouse notify data: %02X %02X %02X %02X %02X %02X", r[0],
              r[1], r[2], r[3], length > 4 ? r[4] : 0, length > 5 ? r[5] : 0);
  const int profile = Profile();
  if (r[kReplyCode] == kNotifyDpi) {
    int count = r[kNotifyDpiLevels] & 0x0F;
    int index = r[kNotifyDpiLevels] >> 4;
    // An impossible count or level would index past the six levels: ignore the report.
    if (count < 1 || count > kMaxDpiLevels || index >= count) return;
    // A model with fewer levels than the report names keeps to its own (its page has no
    // selector item for more).
    count = std::min(count, DpiLevelLimit(DeviceType()));
    index = std::min(index, count - 1);
    // The mouse changed its level by itself: the page follows it. An unreadable stored
    // value counts as different; a failed store write is traced by the store and the page
    // still shows what the mouse uses now.
    const StoreValue<int> storedCount = db_.GetConfigInt(profile, "dpi_count");
    if (!storedCount || count != *storedCount) {
      (void)StoreRead(db_.SetConfigValue(profile, "dpi_count", count));
      hooks_.ShowDpiLevelCount(count);
    }
    const StoreValue<int> storedIndex = db_.GetConfigInt(profile, "dpi_index");
    if (!storedIndex || index != *storedIndex) {
      (void)StoreRead(db_.SetConfigValue(profile, "dpi_index", index));
      const StoreValue<int> dpi = db_.GetConfigInt(profile, DpiValueKey(index));
      if (dpi) {
        hooks_.ShowDpiLevel(index, *dpi);
        hooks_.ShowDpiTip(*dpi);
      }
    }
    return;
  }
  if (r[kReplyCode] != kNotifyLink) return;
  hooks_.DismissPopups();
  if (r[kNotifyLinkState] == 1) {
    hooks_.ShowLink(true);
    if (ReadMouseSettings(ReadMode::Quick)) RefreshDevicePages(true);
  } else {
    {
      std::lock_guard lock(mutex_);
      state_.link = 0;
    }
    hooks_.ShowLink(false);
    devices_.SetConnectionState(DeviceType(), kModeWireless, kStateLinkDown);
    devices_.PollConnection();
  }
  if (r[kNotifyBattery] != 0) {
    {
      std::lock_guard lock(mutex_);
      state_.battery = r[kNotifyBattery];
      state_.charging = r[kNotifyCharging];
    }
    hooks_.ShowBattery(r[kNotifyBattery], r[kNotifyCharging]);
  }
}

}  // namespace tavrick
