// The session's read-back: the device information, the mouse's settings into the store
// (once per model and run, or again after a factory reset), so that the next send does not
// overwrite the mouse with older values, and the receiver's firmware version (every full
// read-back of a wireless mouse).
#include "device/MouseSession.h"

#include <algorithm>

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/UiHooks.h"
#include "store/SettingChecks.h"
#include "store/SettingsDatabase.h"
#include "store/SettingsKeys.h"

namespace tavrick {

namespace {

constexpr int kDeviceInfoRetryPauseMs = 1000;

}  // namespace

bool MouseSession::ReadLightState() {
  Frame reply;
  size_t length = 0;
  if (!Query(cmd::kQueryLighting, reply, &length)) return false;
  const auto state = ParseLightState(reply.data(), length);
  if (!state) return false;
  const int profile = Profile();
  SetCurrentLightMode(state->mode);
  // The lighting page changes the same row on the UI thread: the read-modify-write is one.
  // A mouse read before anyone opened the lighting page finds no rows yet: they are made from
  // the description first, or the mouse's lighting would be dropped.
  MouseInfo defaults;
  {
    std::lock_guard lock(mutex_);
    defaults = defaults_;
  }
  const auto hold = db_.Hold();
  if (defaults.has_light_info) (void)StoreRead(db_.SeedLightModes(profile, defaults));
  bool stored = StoreRead(db_.ActivateLightMode(profile, state->mode));
  LightModeRecord record;
  if (db_.GetLightMode(profile, state->mode, record)) {  // a mode without a row keeps nothing
    record.brightness = state->brightness;
    record.speed = state->speed;
    stored = StoreRead(db_.UpdateLightMode(state->mode, record)) && stored;
  }
  return stored;
}


bool MouseSession::ReadMouseSettings(ReadMode mode) {
  const bool full = mode == ReadMode::Full;
  if (full) {
    MouseState last = State();
    hooks_.ShowBattery(last.battery, last.charging);
    std::lock_guard lock(mutex_);
    state_.link = 0;
  }

  Frame reply;
  size_t length = 0;
  std::optional<DeviceInfoReply> info;
  auto ask = [&] {
    if (Query(cmd::kDeviceInfo, reply, &length)) info = ParseDeviceInfo(reply.data(), length);
    return info.has_value();
  };
  if (!ask() && full) {
    const bool second = ask();
    Pause(kDeviceInfoRetryPauseMs);
    if (!second && KeepGoing()) ask();
  }
  if (!info) {
    // Quick mode fails here too: a mouse that does not answer has been read from nothing.
    base::Trace(base::TraceLevel::Warning, "ReadMouseSettings: no device information");
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return false;
  }
  const int deviceType = KeepDeviceInfo(*info);
  hooks_.ShowBattery(info->battery, info->charging);
  if (info->link == 0) {
    base::Trace(base::TraceLevel::Warning, "ReadMouseSettings: wireless device not connected");
    hooks_.OnSendFailure(devices_.GetConnectionMode());
    return false;
  }
  // The receiver's firmware version is asked on every full read-back, not once per run: a
  // switch back to this model or a flash may have changed it, and the firmware check
  // compares against it.
  auto readReceiverVersion = [&] {
    if (!full || devices_.GetConnectionMode() != kModeWireless || !KeepGoing()) return;
    if (!Query(cmd::kQueryReceiverVersion, reply, &length)) return;
    if (const auto version = ParseReceiverVersion(reply.data(), length)) hooks_.ShowReceiverVersion(*version);
  };
  bool readBefore;
  {
    std::lock_guard lock(mutex_);
    readBefore = !typesRead_.insert(deviceType).second;  // settings read once per run
  }
  if (readBefore) {
    readReceiverVersion();
    return true;
  }

  const int profile = Profile();
  const int sensor = info->sensorCode;
  auto step = [&](uint8_t code) { return KeepGoing() && Query(code, reply, &length); };
  // What the mouse holds must reach the store, or the next send would overwrite the mouse
  // with older values: a failed store write fails the read-back.
  StoreResult failure;
  auto store = [&](const std::string& key, int value) -> void {
    const StoreResult r = db_.SetConfigValue(profile, key, value);
    if (!r && failure.ok()) failure = r;
  };

  step(cmd::kQuery11);  // asked as the mice expect; the reply has no use here
  if (step(cmd::kQueryReportRate)) {
    if (const auto rate = ParseReportRate(reply.data(), length)) {
      store("report_rate", *rate);
      store("report_rate_wireless", *rate);
    }
  }
  if (step(cmd::kQueryDpiLevels)) {
    if (const auto dpi = ParseDpiLevels(reply.data(), length, sensor)) {
      const int count = std::min(dpi->count, DpiLevelLimit(DeviceType()));
      store("dpi_flag", count);
      store("dpi_count", count);
      store("dpi_index", std::min(dpi->index, count - 1));
      for (int n = 0; n < kMaxDpiLevels; ++n)
        if (dpi->values[n]) store(DpiValueKey(n), *dpi->values[n]);
    }
  }
  if (step(cmd::kQueryDpiColors)) {
    if (const auto colors = ParseDpiColors(reply.data(), length))
      for (int n = 0; n < kMaxDpiLevels; ++n)
        store(DpiColorKey(n), (*colors)[n]);
  }
  // The lighting state is the page's to show; its query or store failing leaves the mode as
  // stored and the settings read-back goes on.
  if (KeepGoing()) (void)ReadLightState();
  if (step(cmd::kQueryLiftOff)) {
    if (const auto lift = ParseLiftOff(reply.data(), length)) {
      store("liftoff_height", lift->liftoffHeight);
      // Without the stored flag its other bits are unknown: then it stays as it is.
      const StoreValue<int> stored = db_.GetConfigInt(profile, "sensor_flag");
      if (stored) store("sensor_flag", SensorFlagAfterReadBack(*stored, lift->sensorFlag));
      else if (failure.ok()) failure = stored.status();
    }
  }
  if (step(cmd::kQueryPower)) {
    if (const auto power = ParsePower(reply.data(), length)) {
      store("sleep_light", power->sleepLight);
      store("move_wakeup", power->moveWakeup);
      store("move_closelight", power->moveCloseLight);
      store("button_respondtime", power->buttonRespondTime);
    }
  }
  readReceiverVersion();
  if (!failure.ok()) {
    base::Trace(base::TraceLevel::Warning, "read-back: the mouse's settings could not be stored (%s)",
                failure.Describe().c_str());
    std::lock_guard lock(mutex_);
    typesRead_.erase(deviceType);  // read again next time
    return false;
  }
  return KeepGoing();
}

bool MouseSession::ReadDeviceInformation() {
  Frame reply;
  size_t length = 0;
  if (!Query(cmd::kDeviceInfo, reply, &length)) return false;
  const auto info = ParseDeviceInfo(reply.data(), length);
  if (!info) return false;
  KeepDeviceInfo(*info);
  return true;
}

int MouseSession::KeepDeviceInfo(const DeviceInfoReply& info) {
  std::lock_guard lock(mutex_);
  state_.identifier = info.identifier;
  state_.sensorCode = info.sensorCode;
  state_.dpiRange = DpiRangeForSensor(info.sensorCode, deviceType_);
  state_.reportRateMarker = info.reportRateMarker;
  state_.charging = info.charging;
  state_.battery = info.battery;
  state_.link = info.link;
  return deviceType_;
}

}  // namespace tavrick
