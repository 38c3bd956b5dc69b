/*
 * Builds a mouse session over an emulator for device tests. The constructor creates the emulator,
 * a DeviceManager on the emulator backend with three supported devices, and a store in a folder of
 * its own. It then makes the profiles from RigMouseInfo, seeds the lighting modes and wires a
 * MouseSession to the devices, the store and the recording hooks, with its commands registered on
 * a worker. Plug adds a unit and rebuilds the device list, Written returns the reports written
 * since ForgetWritten last marked a unit, and Get and Set reach the current profile's settings.
 */
#include "tests/support/device/SessionRig.h"

#include "device/EmulatorBackend.h"
#include "store/Profiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tavrick::test {

// Six DPI levels from 400 to 12000, each with a colour, default level "1", and every light
// enabled.
MouseInfo RigMouseInfo() {
  MouseInfo info;
  info.found = true;
  info.has_light_info = true;
  info.default_light = 1;
  for (bool& e : info.light_enable) e = true;
  info.has_dpi_info = true;
  info.default_dpi = "1";
  info.dpi_count = "6";
  const char* values[6] = {"400", "800", "1600", "3200", "6400", "12000"};
  const char* colors[6] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF", "#FF00FF"};
  for (int n = 0; n < 6; ++n) {
    info.dpi_value[n] = values[n];
    info.dpi_color[n] = colors[n];
  }
  info.report_rate = 1;
  return info;
}

// Order matters: the devices exist before the session that is built on them, and the profile
// exists before it is made current.
SessionRig::SessionRig(bool virtualClock, int type) : deviceType(type) {
  emu = std::make_shared<emu::Emulator>();
  if (virtualClock) emu->UseVirtualClock();
  devices = std::make_unique<DeviceManager>(CreateEmulatorBackend(emu));
  devices->AddSupportedDevice(0x1209, 0x0001, "", kVelaType, kModeWired, "V15@");
  devices->AddSupportedDevice(0x1209, 0x0002, "", kVelaType, kModeWireless, "V15@");
  devices->AddSupportedDevice(0x1209, 0x0003, "", kKestrelType, kModeWired, "K2%@");
  db.OpenForDevice(folder.Path(), "rig");
  const MouseInfo info = RigMouseInfo();
  profile = InitProfiles(db, "Profile", &info);
  Require(db.SeedLightModes(profile, info), "seeding the lighting modes");
  worker = std::make_unique<DeviceWorker>();
  session = std::make_unique<MouseSession>(*devices, db, hooks);
  session->SetModel(deviceType, true, info);
  session->SetCurrentProfile(profile);
  session->RegisterCommands(*worker);
}

// The worker stops first, so no command runs while things are torn down; the session is then
// released before the worker and devices it was built with.
SessionRig::~SessionRig() {
  worker->Stop();
  session.reset();
  worker.reset();
  devices.reset();
}

int SessionRig::Plug(const emu::UnitSpec& spec) {
  const int unit = emu->Plug(spec);
  Rebuild();
  return unit;
}

// The rig's device type is set again after every rebuild.
void SessionRig::Rebuild() {
  devices->Rebuild();
  devices->SetCurrentType(deviceType);
}

std::vector<std::vector<uint8_t>> SessionRig::Written(int unit) const {
  auto all = emu->WrittenReports(unit);
  auto it = writtenMark.find(unit);
  // Starts from the unit's mark, clamped to the current count: with 5 reports and a mark of 3, the
  // last 2 are returned.
  const size_t from = it == writtenMark.end() ? 0 : std::min(it->second, all.size());
  return {all.begin() + static_cast<long>(from), all.end()};
}

void SessionRig::ForgetWritten(int unit) { writtenMark[unit] = emu->WrittenReports(unit).size(); }

std::string SessionRig::Get(const char* key) {
  std::string value;
  const StoreResult read = db.GetConfigValue(session->CurrentProfile(), key, value);
  // A missing key reads as ""; anything else that failed shows in the compared text.
  if (!read && read.error() != StoreError::NotFound) return "<unreadable: " + read.Describe() + ">";
  return value;
}

void SessionRig::Set(const char* key, const std::string& value) {
  Require(db.SetConfigValue(session->CurrentProfile(), key, value), key);
}

// Ends the test run at once with a message on stderr when a fixture store step fails.
void Require(StoreResult result, const char* what) {
  if (result) return;
  // The fixture's own store must work; a test built on a failed write would prove nothing.
  std::fprintf(stderr, "test fixture: %s failed: %s\n", what, result.Describe().c_str());
  std::abort();
}

}  // namespace tavrick::test
