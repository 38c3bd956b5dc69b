// The session's core: the state the main window sets, and the exchanges every job goes
// through (a failed one is traced and shown as a send failure). The jobs are in
// MouseSessionSends, MouseSessionReadBack, MouseSessionResets, MouseSessionNotifications and
// MouseSessionCommands.
#include "device/MouseSession.h"

#include <algorithm>
#include <utility>

#include "base/Trace.h"
#include "device/DeviceManager.h"
#include "device/DeviceWorker.h"
#include "device/UiHooks.h"
#include "store/SettingsDatabase.h"

namespace tavrick {

MouseSession::MouseSession(DeviceManager& devices, SettingsDatabase& db, DeviceUiHooks& hooks)
    : devices_(devices), db_(db), hooks_(hooks) {}

MouseSession::~MouseSession() = default;

// ---- state set by the main window ----------------------------------------------------

void MouseSession::SetModel(int deviceType, bool hasLighting, const MouseInfo& defaults) {
  std::lock_guard lock(mutex_);
  deviceType_ = deviceType;
  hasLighting_ = hasLighting;
  defaults_ = defaults;
  state_.dpiRange = DpiRangeForSensor(state_.sensorCode, deviceType);
}

MouseInfo MouseSession::Defaults() const {
  std::lock_guard lock(mutex_);
  return defaults_;
}

int MouseSession::DeviceType() const {
  std::lock_guard lock(mutex_);
  return deviceType_;
}

void MouseSession::SetCurrentProfile(int profile) {
  std::lock_guard lock(mutex_);
  // The light mode chosen last belongs to the profile left: the next lighting send takes the
  // new profile's own active mode, and never marks the old profile's mode active in it.
  if (profile != profile_) lightMode_ = -1;
  profile_ = profile;
}

int MouseSession::CurrentProfile() const {
  std::lock_guard lock(mutex_);
  return profile_;
}

void MouseSession::SetCurrentLightMode(int mode) {
  std::lock_guard lock(mutex_);
  lightMode_ = mode;
}

int MouseSession::CurrentLightMode() const {
  std::lock_guard lock(mutex_);
  return lightMode_;
}

void MouseSession::MarkMacroPending(int slot) {
  std::lock_guard lock(mutex_);
  pendingMacros_.insert(slot);
}

std::set<int> MouseSession::PendingMacros() const {
  std::lock_guard lock(mutex_);
  return pendingMacros_;
}

MouseState MouseSession::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void MouseSession::SetFirmwareCheck(std::function<void()> check) {
  std::lock_guard lock(mutex_);
  firmwareCheck_ = std::move(check);
}

// ---- exchanges -----------------------------------------------------------------------

bool MouseSession::KeepGoing() const { return worker_ == nullptr || worker_->KeepGoing(); }

void MouseSession::Pause(int milliseconds) {
  // In short steps, so that a stop does not wait out a long pause.
  while (milliseconds > 0 && KeepGoing()) {
    const int step = std::min(milliseconds, 50);
    devices_.Pause(step);
    milliseconds -= step;
  }
}

void MouseSession::AfterNextExchange(std::function<void()> work) { afterNextExchange_ = std::move(work); }

std::function<void()> MouseSession::TakeAfterNextExchange() { return std::exchange(afterNextExchange_, nullptr); }

ExchangeResult MouseSession::Exchange(Frame& frame, size_t* replyLength) {
  size_t length = 0;
  const ExchangeResult result = devices_.SendCommand(frame.data(), frame.length, &length);
  if (replyLength) *replyLength = result ? std::min(length, frame.length) : 0;
  if (std::function<void()> after = TakeAfterNextExchange()) after();
  return result;
}

void MouseSession::Failed(const char* what, int code, const ExchangeResult& result) {
  base::Trace(base::TraceLevel::Warning, "%s: command 0x%02X not acknowledged: %s", what, code,
              result.Describe().c_str());
  hooks_.OnSendFailure(devices_.GetConnectionMode());
}

bool MouseSession::Send(Frame frame, const char* what) {
  const int code = frame[kFrameCommand];
  const ExchangeResult result = Exchange(frame, nullptr);
  if (result) return true;
  Failed(what, code, result);
  return false;
}

bool MouseSession::Query(uint8_t code, Frame& reply, size_t* replyLength) {
  reply = MakeQuery(code);
  // A query that fails gives no value; the read-back decides what that means.
  return Exchange(reply, replyLength).ok();
}

// The stored settings a send needs, read as one: all of them, or none and the send does
// not happen (a value that could not be read is never sent as a zero).
bool MouseSession::ReadSettings(const char* what, std::initializer_list<std::pair<std::string, int*>> wanted) {
  const int profile = Profile();
  for (const auto& [key, out] : wanted) {
    const StoreValue<int> value = db_.GetConfigInt(profile, key);
    if (!value) {
      base::Trace(base::TraceLevel::Warning, "%s: the stored %s cannot be read (%s); nothing sent", what,
                  key.c_str(), value.status().Describe().c_str());
      hooks_.OnSendFailure(devices_.GetConnectionMode());
      return false;
    }
    *out = *value;
  }
  return true;
}

bool MouseSession::StoreRead(StoreResult result) {
  // The store traced the failure; the caller's outcome carries it on.
  return result.ok();
}

}  // namespace tavrick
