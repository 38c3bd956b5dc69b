/*
 * Runs the settings commands against one mouse. It reads the models and variants from the
 * configuration, registers the variants with a DeviceManager and picks a model, either the one
 * given or the first present. It then opens that model's settings database and current profile and
 * drives a MouseSession in a fixed order: reset, the checked --set values, apply, then the dump.
 * ConsoleHooks stands in for the window: it prints the UI callbacks as text and counts send and
 * reset failures, and that count decides the final exit status. Configuration and usage problems
 * return 2; a silent mouse or a failed store returns 1.
 */
#include "Settings.h"

#include <cstdio>

#include "ConfigModels.h"
#include "platform/system/Language.h"
#include "device/DeviceCatalogue.h"
#include "device/DeviceDescription.h"
#include "device/DeviceManager.h"
#include "device/MouseSession.h"
#include "store/SettingChecks.h"
#include "device/UiHooks.h"
#include "platform/system/Folders.h"
#include "store/Profiles.h"
#include "store/SettingsDatabase.h"

namespace tavrick {

namespace {

// The settings the DPI and performance page shows, in its order.
const char* const kShownKeys[] = {
    "dpi_count",        "dpi_index",        "dpi_group0_value", "dpi_group1_value",
    "dpi_group2_value", "dpi_group3_value", "dpi_group4_value", "dpi_group5_value",
    "dpi_group0_rgb",   "dpi_group1_rgb",   "dpi_group2_rgb",   "dpi_group3_rgb",
    "dpi_group4_rgb",   "dpi_group5_rgb",   "report_rate",      "liftoff_height",
    "sensor_flag",      "sleep_light",      "move_wakeup",      "move_closelight",
    "button_respondtime",
};

// What the window would show, as text; failures always, the rest with --verbose.
class ConsoleHooks : public DeviceUiHooks {
 public:
  // verbose gates only the Say lines. The two failure callbacks always print.
  explicit ConsoleHooks(bool verbose) : verbose_(verbose) {}
  // Increased by OnSendFailure and OnResetFailed. Any nonzero count makes RunSettingsCommands
  // return 1.
  int failures = 0;
  void RefreshPage(UiPage page) override { Say("refresh page %d", static_cast<int>(page)); }
  void ShowBattery(int level, int charging) override {
    // "%%" prints a literal percent sign, so level 80 while charging prints "battery 80%,
    // charging".
    Say("battery %d%%%s", level, charging ? ", charging" : "");
  }
  void ShowReceiverVersion(const std::string& v) override { Say("receiver firmware %s", v.c_str()); }
  void OnSendFailure(int mode) override {
    ++failures;
    std::printf("failure: the mouse did not accept a report (connection mode %d)\n", mode);
  }
  void OnResetFailed() override {
    ++failures;
    std::printf("failure: the mouse did not take the factory reset; nothing stored changed\n");
  }
  void ShowDpiTip(int dpi) override { Say("DPI %d", dpi); }
  void DismissPopups() override {}
  void ShowDpiLevelCount(int count) override { Say("DPI levels %d", count); }
  void ShowDpiLevel(int index, int dpi) override { Say("DPI level %d: %d", index, dpi); }
  void ShowLink(bool online) override { Say("link %s", online ? "up" : "down"); }
  void ShowProfile(int profile) override { Say("profile %d", profile); }
  void SelectRememberedMouse() override {}
  // Reports 0 without refreshing anything.
  int RefreshDeviceStates() override { return 0; }

 private:
  template <typename... Args>
  void Say(const char* format, Args... args) {
    if (!verbose_) return;
    std::printf("ui: ");
    std::printf(format, args...);
    std::printf("\n");
  }
  bool verbose_;
};

}  // namespace

int RunSettingsCommands(std::unique_ptr<HidBackend> backend, const SettingsCommands& c) {
  std::vector<ToolModel> models;
  std::vector<ToolVariant> variants;
  // ReadToolModels fills both vectors. If it fails, the message names the path ToolConfigPath
  // reports and the exit status is 2.
  if (!ReadToolModels(models, variants)) {
    std::fprintf(stderr, "tavrick-hid: cannot read %s\n", ToolConfigPath().c_str());
    return 2;
  }
  DeviceManager devices(std::move(backend));
  // Every variant is registered before Rebuild runs, so Rebuild sees all of them.
  for (const auto& v : variants) devices.AddSupportedDevice(v.vid, v.pid, "", v.deviceType, v.mode, v.devId);
  devices.Rebuild();
  // main accepts --model only from 1 upward, so 0 means it was not given. In that case the first
  // record with a positive device_type is used.
  int type = c.deviceType;
  if (type == 0) {
    for (const auto& r : devices.Records())
      if (r.device_type > 0) {
        type = r.device_type;
        break;
      }
  }
  const ToolModel* mouse = nullptr;
  // Only the first model with the type is taken; later duplicates are ignored.
  for (const auto& m : models)
    if (m.deviceType == type && mouse == nullptr) mouse = &m;
  // The message tells the two cases apart by whether --model was given.
  if (mouse == nullptr || mouse->attr.empty()) {
    std::fprintf(stderr, "tavrick-hid: no supported mouse%s\n",
                 c.deviceType ? " of that model in config.xml" : " present (use --model)");
    return 2;
  }
  devices.SetCurrentType(type);
  // Presence is decided after SetCurrentType, for the chosen type only.
  const bool present = devices.CurrentDevice() != nullptr;

  // The results of ReadMouseInfo and ReadMainWindowDescription are not checked. A description that
  // does not state has_lighting counts as having lighting.
  const std::string description = DescriptionPath(GetProgramFolder(), mouse->attr);
  MouseInfo info;
  ReadMouseInfo(description, info);
  MainWindowDescription window;
  ReadMainWindowDescription(description, &window);
  const bool lighting = window.has_lighting.value_or(true);

  // Checked before the database is opened, because the database is opened in this folder.
  if (GetUserDataFolder().empty()) {
    std::fprintf(stderr, "tavrick-hid: no home folder (HOME is unset and the password database has none); "
                         "nothing stored\n");
    return 2;
  }
  SettingsDatabase& db = SettingsDatabase::Instance();
  if (!db.OpenForDevice(GetUserDataFolder(), mouse->attr)) {
    std::fprintf(stderr, "tavrick-hid: cannot open the settings database of %s\n",
                 mouse->attr.c_str());
    return 2;
  }
  // The notice is printed only when it is not empty.
  if (const std::string aside = db.TakeMovedAsideNotice(); !aside.empty())
    std::printf("the settings database was damaged: it was moved to %s and a fresh one with the defaults "
                "made in its place\n",
                aside.c_str());
  std::string word = GetLanguageText(61);
  // InitProfiles gets GetLanguageText(61), or "Profile" when that text is empty. A result below 1
  // is treated as no profile and gives exit 2.
  const int profile = InitProfiles(db, word.empty() ? "Profile" : word, &info);
  if (profile < 1) {
    std::fprintf(stderr, "tavrick-hid: the settings database has no profile\n");
    return 2;
  }
  if (lighting) {
    // A failed seeding only warns; the commands still run.
    if (const StoreResult seeded = db.SeedLightModes(profile, info); !seeded)
      std::fprintf(stderr, "tavrick-hid: the lighting modes could not be stored: %s\n", seeded.Describe().c_str());
  }

  ConsoleHooks hooks(c.verbose);
  // devices, db and hooks are all declared before the session and outlive it.
  MouseSession session(devices, db, hooks);
  session.SetModel(type, lighting, info);
  session.SetCurrentProfile(profile);
  std::printf("model %d (%s), profile %d, %s\n", type, mouse->name.c_str(), profile,
              present ? "mouse present" : "no mouse present");
  // Only reset, apply and dump need the mouse. --set alone works on the stored settings.
  const bool needsMouse = c.reset || c.apply || c.dump;
  if (needsMouse && !present) {
    std::fprintf(stderr, "tavrick-hid: the mouse is not present\n");
    return 1;
  }

  // What the mouse is decides how values are limited and converted; the program learns it
  // when the mouse connects, and so does this tool before it stores or sends anything.
  if (present && !session.ReadDeviceInformation() && needsMouse) {
    // Reached only when the mouse is present but silent and a command needs it. With --set alone,
    // a silent mouse is passed over.
    std::fprintf(stderr, "tavrick-hid: the mouse does not answer\n");
    return 1;
  }
  // The reset runs first, so any --set values are stored after it.
  if (c.reset) session.ResetMouse();

  if (!c.sets.empty()) {
    SettingContext context;
    context.deviceType = type;
    const StoreValue<int> count = db.GetConfigInt(profile, "dpi_count");
    const StoreValue<int> flag = db.GetConfigInt(profile, "sensor_flag");
    // Either failed read stops the command before anything is stored.
    for (const StoreResult& read : {count.status(), flag.status()}) {
      if (!read) {
        std::fprintf(stderr, "tavrick-hid: the stored settings cannot be read: %s; nothing stored\n",
                     read.Describe().c_str());
        return 1;
      }
    }
    context.dpiCount = *count;
    context.storedSensorFlag = *flag;
    // ReadDeviceInformation is asked again here. If it fails, sensorCode and reportRateMarker keep
    // the context's defaults.
    if (present && session.ReadDeviceInformation()) {
      context.sensorCode = session.State().sensorCode;
      context.reportRateMarker = session.State().reportRateMarker;
    }
    std::vector<std::pair<std::string, std::string>> checked;
    // Every value is checked before any is stored, so one refused value stores none of them and
    // returns 2.
    for (const auto& set : c.sets) {
      const size_t eq = set.find('=');
      // eq == 0 refuses an empty key. An empty value, as in "dpi_count=", is still passed to
      // CheckSetting.
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "tavrick-hid: --set wants key=value, not \"%s\"\n", set.c_str());
        return 2;
      }
      const std::string key = set.substr(0, eq);
      const CheckedSetting r = CheckSetting(key, set.substr(eq + 1), context);
      if (!r.ok) {
        std::fprintf(stderr, "tavrick-hid: %s; nothing stored\n", r.error.c_str());
        return 2;
      }
      // Later --set values in the same run are checked against the new level count, not the stored
      // one.
      if (key == "dpi_count") context.dpiCount = std::stoi(r.value);
      checked.emplace_back(key, r.value);
    }
    // Prints why a value was not stored and returns whether it was stored.
    auto stored = [&](const std::string& key, const std::string& value, StoreResult r) {
      if (!r)
        std::fprintf(stderr, "tavrick-hid: %s=%s was not stored: %s\n", key.c_str(), value.c_str(),
                     r.Describe().c_str());
      return r.ok();
    };
    for (const auto& [key, value] : checked) {
      // Storing stops at the first failure, and values stored before it stay stored.
      if (!stored(key, value, db.SetConfigValue(profile, key, value))) return 1;
      // A report_rate is also written to report_rate_wireless with the same value.
      if (key == "report_rate" && !stored("report_rate_wireless", value,
                                          db.SetConfigValue(profile, "report_rate_wireless", value)))
        return 1;
      std::printf("set %s=%s\n", key.c_str(), value.c_str());
    }
    // A lowered level count takes the current level with it, as the page does.
    const StoreValue<int> levels = db.GetConfigInt(profile, "dpi_count");
    // Both values are read back after storing. With dpi_count now 2 and dpi_index 4, the index is
    // lowered to 1.
    const StoreValue<int> index = db.GetConfigInt(profile, "dpi_index");
    if (!levels || !index) {
      std::fprintf(stderr, "tavrick-hid: the stored level count cannot be read back: %s\n",
                   (!levels ? levels.status() : index.status()).Describe().c_str());
      return 1;
    }
    if (*index > *levels - 1 &&
        !stored("dpi_index", std::to_string(*levels - 1), db.SetConfigValue(profile, "dpi_index", *levels - 1)))
      return 1;
  }

  // apply runs after the sets, so the values just stored are what is sent.
  if (c.apply) session.SendAllSettings();

  bool unreadable = false;
  if (c.dump) {
    if (!session.ReadMouseSettings(ReadMode::Full)) {
      std::fprintf(stderr, "tavrick-hid: the settings could not be read\n");
      return 1;
    }
    const MouseState s = session.State();
    std::printf("sensor=0x%02X dpi_range=%d-%d report_rate_marker=%d link=%d battery=%d charging=%d\n",
                s.sensorCode, s.dpiRange.minimum, s.dpiRange.maximum, s.reportRateMarker, s.link,
                s.battery, s.charging);
    // Values are printed from the database, not from the session state. An unreadable key is
    // marked, the loop goes on, and the exit status becomes 1.
    for (const char* key : kShownKeys) {
      std::string value;
      if (const StoreResult read = db.GetConfigValue(profile, key, value); !read) {
        std::printf("%s (cannot be read: %s)\n", key, read.Describe().c_str());
        unreadable = true;
        continue;
      }
      std::printf("%s=%s\n", key, value.c_str());
    }
    std::printf("light_mode=%d\n", db.GetActiveLightMode(profile));
  }
  // On this path the database is closed before returning. The exit status is 1 if any hook failure
  // was counted or any key could not be read.
  db.CloseDevice();
  return hooks.failures > 0 || unreadable ? 1 : 0;
}

}  // namespace tavrick
