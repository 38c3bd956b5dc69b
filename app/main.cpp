// Tavrick's entry point: the main window (app/Startup), or with --report the start-up check,
// which reads the configuration and the language as start-up does and tells what it found.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/Startup.h"
#include "platform/system/Language.h"
#include "device/DeviceManager.h"
#include "device/EmulatorBackend.h"
#include "device/EmulatorControl.h"
#include "platform/system/Folders.h"
#include "platform/system/SettingsFile.h"
#include "widgets/core/Manager.h"

namespace {

// Formats an id with its name; an id without a name prints as, for example, "7 (unknown id)".
std::string LanguageLabel(int id) {
  const std::string name = tavrick::GetLanguageName(id);
  return std::to_string(id) + (name.empty() ? std::string(" (unknown id)") : " " + name);
}

// At least four uppercase hex digits: 0x12 gives "0012" and 0x1A2B gives "1A2B". The 16-byte
// buffer holds any 32-bit value.
std::string HexId(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", id);
  return text;
}

// The mode values from config.xml and the records' connection modes share these names; any other
// value is reported rather than guessed.
const char* ModeName(int mode) {
  switch (mode) {
    case 0: return "wired";
    case 1: return "receiver";
    default: return "unknown mode";
  }
}

// Only the English source needs a reason worked out. A remembered language is blamed first, then
// an unrecognised system language (0), then a recognised one that is not offered.
std::string WhyChosen(const tavrick::LanguageChoice& c) {
  using tavrick::LanguageSource;
  switch (c.source) {
    case LanguageSource::Stored:
      return "remembered in the settings file";
    case LanguageSource::SystemLanguage:
      return "your system language (from LANGUAGE, LC_ALL, LC_MESSAGES or LANG); now remembered";
    case LanguageSource::SettingsUnavailable:
      return "fallback: the settings file can be neither read nor created";
    case LanguageSource::English:
      break;
  }
  if (c.stored != 0) return "fallback: the remembered language " + std::to_string(c.stored) + " is not offered";
  if (c.system == 0) return "fallback: the system language is not one we know";
  return "fallback: the system language " + LanguageLabel(c.system) + " is not offered";
}

// "?" covers a value outside the three listed states.
const char* SettingsStateText(const tavrick::LanguageChoice& choice) {
  switch (choice.settings) {
    case tavrick::SettingsState::Ok: return "found";
    case tavrick::SettingsState::Missing: return choice.created ? "not found, created" : "not found, and it cannot be created";
    case tavrick::SettingsState::Unreadable: return "present but unreadable";
  }
  return "?";
}

// Receives ReadDeviceConfig's callbacks for the report. Mice and modes are printed as they arrive;
// the variants are kept in order for the device scan, and the software details are kept for
// PrintSoftware at the end.
class Printer : public tavrick::DeviceConfigReceiver {
 public:
  int mice = 0;
  void OnMouse(const tavrick::MouseRecord& m) override {
    ++mice;
    // The device pictures belong to the main window's skin, which is not drawn yet.
    const bool picture = !m.image_path.empty() && ::access(m.image_path.c_str(), R_OK) == 0;
    // A picture path that cannot be read gets a note, not an error.
    std::printf("  %s (device type %d%s%s%s)\n", m.name.c_str(), m.device_type,
                m.image_path.empty() ? "" : ", picture ", m.image_path.c_str(),
                m.image_path.empty() || picture ? "" : ": not drawn yet, it comes with the main window");
  }
  void OnMode(const tavrick::MouseRecord&, const tavrick::ModeRecord& mode) override {
    std::printf("    %-8s %-5s  USB %s:%s  device id \"%s\"  HID interface %s\n", ModeName(mode.value),
                mode.desc.c_str(), HexId(mode.vid).c_str(), HexId(mode.pid).c_str(), mode.dev_id.c_str(),
                mode.hid_interface.c_str());
  }
  void OnSupportedDevice(const tavrick::SupportedVariant& v) override { variants.push_back(v); }
  std::vector<tavrick::SupportedVariant> variants;
  // Only the last software record is kept; has_software_ tells absence apart from a record whose
  // fields are all empty.
  void OnSoftware(const tavrick::SoftwareInfo& s) override { software_ = s; has_software_ = true; }

  void PrintSoftware() const {
    if (!has_software_) {
      std::printf("Software details: none in config.xml\n");
      return;
    }
    std::printf("Software: version %s; update server %s\n", software_.version.empty() ? "(none)" : software_.version.c_str(),
                software_.upgrade.empty() ? "(none)" : software_.upgrade.c_str());
  }

 private:
  tavrick::SoftwareInfo software_;
  bool has_software_ = false;
};

}  // namespace

// Follows start-up's order: the start-up configuration before LoadLanguageId, which chooses among
// the listed languages, then folders and devices. It returns 1 without a home folder,
// SetUpDevices' code when that fails, and otherwise 0.
static int StartupReport(const tavrick::CommandLine& cl) {
  std::printf("Tavrick %s: start-up check. This run reads the configuration and the language as\n"
              "start-up does, prints what it found, and ends.\n\n",
              TAVRICK_VERSION);
  std::printf("Program folder: %s\n", tavrick::GetProgramFolder().c_str());

  // A failed read does not stop the report; it goes on with whatever device name and language list
  // remain.
  const bool config_read = tavrick::ReadStartupConfig();
  if (config_read) std::printf("config.xml: read\n");
  else std::printf("config.xml: cannot be read (%s); using the defaults\n", tavrick::ConfigFilePath().c_str());

  std::printf("Device name: %s\n", DUI::Manager::GetDeviceName().c_str());
  const std::vector<int> languages = tavrick::GetLanguageList();
  std::printf("Languages offered:");
  if (languages.empty()) std::printf(" none");
  for (size_t i = 0; i < languages.size(); ++i) std::printf("%s %s", i ? "," : "", LanguageLabel(languages[i]).c_str());
  std::printf("\n");

  const tavrick::LanguageChoice choice = tavrick::LoadLanguageId();
  std::printf("Settings file: %s (%s)\n", tavrick::SettingsFilePath().c_str(), SettingsStateText(choice));
  std::printf("Interface language: %s; %s\n", LanguageLabel(choice.id).c_str(), WhyChosen(choice).c_str());
  std::string tabs;
  // The texts numbered 71 to 76 are printed as page names. Empty ones are skipped, and when all
  // are empty the language file is reported as missing.
  for (int number = 71; number <= 76; ++number) {
    const std::string text = tavrick::GetLanguageText(number);
    if (text.empty()) continue;
    tabs += (tabs.empty() ? "" : " | ") + text;
  }
  if (tabs.empty()) std::printf("Language file %s: missing or without texts\n", tavrick::LanguageFilePath(choice.id).c_str());
  else std::printf("Page names in this language: %s\n", tabs.c_str());

  const std::string data = tavrick::GetUserDataFolder();
  if (data.empty()) {
    std::fprintf(stderr, "Tavrick: no home folder: HOME is unset or not absolute and the password database has "
                         "none for this user; set HOME and start again\n");
    return 1;
  }
  std::printf("User data folder: %s (%s)\n", data.c_str(),
              tavrick::CreateFolderTree(data + "db") ? "ready" : "cannot be created");

  std::printf("Supported mice:\n");
  Printer printer;
  // Its result is not checked: an unreadable file shows up as no mice and no software details,
  // since nothing is handed on.
  tavrick::ReadDeviceConfig(printer);
  if (printer.mice == 0) std::printf("  none\n");
  printer.PrintSoftware();
  // The device scan the main window runs when it starts: register every supported variant,
  // then open and identify what is plugged in.
  tavrick::DeviceSetup setup;
  // SetUpDevices has to run before DeviceManager::Instance() is first used below.
  if (const int code = tavrick::SetUpDevices(cl, setup); code != 0) return code;
  tavrick::DeviceManager& devices = tavrick::DeviceManager::Instance();
  for (const auto& v : printer.variants) {
    // Every variant from config.xml is registered with an empty name before Rebuild scans what is
    // plugged in.
    devices.AddSupportedDevice(static_cast<int>(v.vid), static_cast<int>(v.pid), "", v.device_type, v.mode, v.dev_id);
  }
  devices.Rebuild();
  const auto records = devices.Records();
  std::printf("Devices found%s:", cl.emulate ? " (with the emulated mice)" : "");
  if (records.empty()) std::printf(" none%s", cl.emulate ? "" : " (try --emulate)");
  std::printf("\n");
  bool wired = false;
  // Worked out before printing, so the note under a receiver also covers a wired mouse listed
  // after it.
  for (const auto& r : records) wired = wired || (r.connection_mode == tavrick::kModeWired && r.open);
  bool explained = false;
  for (const auto& r : records) {
    // no_access takes precedence over state; a state above 0 counts as online.
    std::printf("  [%d] %s:%s %s, device id \"%s\", device type %d, firmware %X, %s  %s\n", r.index,
                HexId(r.vendor_id).c_str(), HexId(r.product_id).c_str(), ModeName(r.connection_mode),
                r.device_id.c_str(), r.device_type, static_cast<unsigned>(r.firmware_version),
                r.no_access ? "no access (install the udev rule)" : r.state > 0 ? "online" : "link down",
                r.path.c_str());
    // The note goes right under the receiver it explains.
    if (!explained && wired && r.open && r.connection_mode == tavrick::kModeWireless && r.device_id.empty()) {
      std::printf("  (a receiver is not asked for its mouse while a wired mouse is present, which is used\n"
                  "   first: its device id and type are read once no wired mouse is plugged in)\n");
      // Printed once, under the first receiver that matches, however many others do.
      explained = true;
    }
  }
  return 0;
}

// --help wins over --version, and both answer before any configuration is read. Unknown options
// only warn; wrongly given ones are all printed before the exit with 2.
int main(int argc, char** argv) {
  const tavrick::CommandLine cl = tavrick::ParseCommandLine(argc, argv);
  if (cl.help) {
    std::fputs(tavrick::CommandLineHelp().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("Tavrick %s\n", TAVRICK_VERSION);
    return 0;
  }
  for (const auto& a : cl.unknown) std::fprintf(stderr, "Tavrick: ignoring unknown option %s\n", a.c_str());
  for (const auto& e : cl.errors) std::fprintf(stderr, "Tavrick: %s\n", e.c_str());
  if (!cl.errors.empty()) return 2;
  return cl.report ? StartupReport(cl) : tavrick::RunProgram(cl);
}
