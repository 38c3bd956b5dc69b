// tavrick-hid: shows what Tavrick sees of the HID interfaces, and sends one query.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/Config.h"
#include "base/Number.h"
#include "base/ProgramFolder.h"
#include "device/EmulatorBackend.h"
#include "device/HidTransport.h"
#include "device/TracingBackend.h"
#include "store/XmlDocument.h"
#include "tools/tavrick-hid/Flash.h"
#include "Settings.h"

namespace {

using namespace tavrick;

// Printed to stdout for --help or -h, which then exits 0.
const char kHelp[] =
    "Usage: tavrick-hid [options] [command]\n"
    "\n"
    "Shows the HID interfaces Tavrick sees and talks to one of them.\n"
    "\n"
    "Options:\n"
    "  --emulate        use the emulated wired mouse and receiver instead of the real devices;\n"
    "                   like real mice they keep their settings, macros and firmware release\n"
    "                   between runs, in $XDG_STATE_HOME/tavrick/emulator/ (~/.local/state/...)\n"
    "  --emulate=fresh  the same, starting from the factory state (nothing is read)\n"
    "  --verbose        print every report written and read, one line each:\n"
    "                     -> <path>  <bytes in hex>     a report written\n"
    "                     <- <path>  <bytes in hex>     a report read\n"
    "                   with (time-out), (failed) or (error) when nothing came or went\n"
    "  --config FILE    the config.xml that lists the supported ids\n"
    "                   (default: config.xml next to this program)\n"
    "  --help           this text\n"
    "  --flash IMAGE    replaces the command: sends the firmware image file into the mouse\n"
    "                   named by the one word that follows (a number of the list or a path\n"
    "                   of any of its collections) through its bootloader interface, with\n"
    "                   the progress on the terminal; with --emulate the emulated\n"
    "                   bootloader's copy is compared with the file afterwards\n"
    "  --update-firmware ADDRESS\n"
    "                   replaces the command: the program's firmware update for the mouse\n"
    "                   named by the second of the two words that follow (VERSION, then the\n"
    "                   mouse as for --flash): downloads ADDRESS/mouse/firmware-VERSION.zip\n"
    "                   into the user data folder's temp/ and flashes it only when every hop\n"
    "                   was https with a verified certificate; over plain http the package\n"
    "                   is kept, not flashed, and its path printed (exit status 1)\n"
    "  --ca-file FILE   with --update-firmware: also trust the authorities in FILE (PEM)\n"
    "\n"
    "Settings of the chosen mouse, on its settings database as Tavrick keeps it (the\n"
    "current profile); they run in this order, and any of them replaces the command:\n"
    "  --model TYPE     the mouse model (device_type of config.xml); default: the first\n"
    "                   supported mouse present\n"
    "  --reset          restores the mouse and the stored settings to the factory state\n"
    "  --set KEY=VALUE  stores one setting, with the checks of the DPI and performance page\n"
    "                   (repeatable; one refused value stores none of them, exit status 2)\n"
    "  --apply          sends every setting of the current profile to the mouse\n"
    "  --dump-settings  reads everything back from the mouse, stores it and prints it:\n"
    "                     key=value, one line each\n"
    "\n"
    "Commands:\n"
    "  list                       (the default) one line per HID collection:\n"
    "                               #  VID  PID  REL  PAGE USAGE IF CLASS SUPPORTED PATH\n"
    "                             all numbers in hexadecimal but # and IF; CLASS is settings,\n"
    "                             bootloader or -; SUPPORTED is yes when config.xml lists the ids\n"
    "  query <#|path> [code]      sends one query (hexadecimal code, default 10: device\n"
    "                             information) to a settings interface and prints the reply:\n"
    "                               reply <n> bytes: <bytes in hex>\n"
    "                             or \"no reply\" (exit status 1)\n"
    "\n"
    "Exit status: 0 on success, 1 when the device did not answer, 2 on a usage error.\n";

// The vendor and product ids of every "mode" element of config.xml, read with the program's
// own XML reader and the same element order as the program's device pass.
// False when the file cannot be read or is not a configuration.
bool SupportedIds(const std::string& config, std::set<std::pair<uint16_t, uint16_t>>& ids) {
  XmlDocument xml;
  // False only when the file does not load or has no config element.
  if (!xml.LoadFile(config) || !xml.FindElement("config") || !xml.EnterElement()) return false;
  // With no device element the set stays empty and the result is true, so list marks every
  // interface "no".
  if (!xml.FindElement("device") || !xml.EnterElement()) return true;  // a configuration without mice
  while (xml.FindElement("mouse")) {
    // A mouse element that cannot be entered is skipped.
    if (!xml.EnterElement()) continue;
    while (xml.FindElement("mode")) {
      // Ids above 0xFFFF are skipped rather than truncated, so a vid of "1FFFF" adds nothing.
      // Because ids is a set, duplicate modes collapse to one entry.
      const uint32_t vid = base::ParseHex(xml.GetAttribute("vid"));
      const uint32_t pid = base::ParseHex(xml.GetAttribute("pid"));
      if (vid <= 0xFFFF && pid <= 0xFFFF) ids.insert({static_cast<uint16_t>(vid), static_cast<uint16_t>(pid)});
    }
    xml.LeaveElement();
  }
  return true;
}

const char* ClassName(const HidInterfaceInfo& info) {
  // Any class other than Settings or Bootloader prints "-".
  switch (ClassifyUsage(info.usage_page, info.usage)) {
    case InterfaceClass::Settings: return "settings";
    case InterfaceClass::Bootloader: return "bootloader";
    default: return "-";
  }
}

int List(HidBackend& backend, const std::set<std::pair<uint16_t, uint16_t>>& supported) {
  const auto interfaces = backend.Enumerate();
  std::printf("#  VID  PID  REL  PAGE USAGE IF  CLASS       SUPPORTED  PATH\n");
  for (size_t i = 0; i < interfaces.size(); ++i) {
    const auto& d = interfaces[i];
    const bool known = supported.count({d.vendor_id, d.product_id}) > 0;
    // The list number and interface number are printed in decimal; the ids, release, page and
    // usage are printed as four hex digits.
    std::printf("%-2zu %04X %04X %04X %04X %04X  %2d  %-10s  %-3s  %s\n", i, d.vendor_id, d.product_id,
                d.release_number, d.usage_page, d.usage, d.interface_number, ClassName(d), known ? "yes" : "no",
                d.path.c_str());
  }
  // An empty list is still a success.
  if (interfaces.empty()) std::printf("(no HID interfaces)\n");
  return 0;
}

int Query(HidBackend& backend, const std::string& target, uint8_t code) {
  std::string path = target;
  const auto interfaces = backend.Enumerate();
  // Same rule as for --flash: an all-digit target is an index, and any other text is used as the
  // path directly. Whether that path opens is left to backend.Open.
  if (!target.empty() && target.find_first_not_of("0123456789") == std::string::npos) {
    const size_t index = static_cast<size_t>(base::ParseDecimal(target));
    if (index >= interfaces.size()) {
      std::fprintf(stderr, "tavrick-hid: no interface %s\n", target.c_str());
      return 2;
    }
    path = interfaces[index].path;
  }
  auto device = backend.Open(path);
  if (!device) {
    std::fprintf(stderr, "tavrick-hid: cannot open %s\n", path.c_str());
    return 1;
  }
  // The frame starts zeroed with the code at kFrameCommand. The reply is printed from this same
  // buffer, using the length ExchangeCommand returns.
  uint8_t frame[kShortFrameLength] = {};
  frame[kFrameCommand] = code;
  size_t n = 0;
  if (!ExchangeCommand(*device, frame, sizeof frame, &n)) {
    std::printf("no reply\n");
    return 1;
  }
  std::printf("reply %zu bytes: %s\n", n, HexBytes(frame, n).c_str());
  return 0;
}


// A usage error: the message and exit status 2.
int Usage(const std::string& message) {
  std::fprintf(stderr, "tavrick-hid: %s (see --help)\n", message.c_str());
  return 2;
}

// "what \"text\" is not ..." for a word that should have been a number.
std::string NumberProblem(const char* what, const std::string& text, const base::WholeNumber& n,
                          const char* range) {
  // NumberProblem("query code", "ZZ", n, "hex 00 to FF") gives: query code "ZZ" is not a
  // hexadecimal number (hex 00 to FF). The "hexadecimal" word is added because the range text
  // contains "hex".
  if (n.status == base::WholeNumberStatus::OutOfRange)
    return std::string(what) + " " + text + " is out of range (" + range + ")";
  return std::string(what) + " \"" + text + "\" is not a " + (std::strstr(range, "hex") ? "hexadecimal " : "") +
         "number (" + range + ")";
}

}  // namespace

int main(int argc, char** argv) {
  bool emulate = false, emulate_fresh = false, verbose = false;
  std::string flash_image;
  std::string firmware_address, ca_file;
  SettingsCommands settings;
  std::string config;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options that take a value are checked before their value is consumed. --flash, --config and
    // --ca-file all report "a file" when their value is missing.
    const bool takes_value = a == "--set" || a == "--model" || a == "--flash" || a == "--config" ||
                             a == "--update-firmware" || a == "--ca-file";
    if (takes_value && i + 1 >= argc) {
      const char* what = a == "--set"               ? "KEY=VALUE"
                         : a == "--model"           ? "a model number (device_type)"
                         : a == "--update-firmware" ? "an address"
                                                    : "a file";
      return Usage(a + " needs " + what + " after it");
    }
    // Arguments after --help are not looked at. Arguments before it have already been checked.
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--emulate") {
      emulate = true;
    } else if (a == "--emulate=fresh") {
      emulate = emulate_fresh = true;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--dump-settings") {
      settings.dump = true;
    } else if (a == "--apply") {
      settings.apply = true;
    } else if (a == "--reset") {
      settings.reset = true;
    } else if (a == "--set") {
      settings.sets.push_back(argv[++i]);
    } else if (a == "--model") {
      const std::string text = argv[++i];
      // The range starts at 1, so 0 stays free to mean "no --model" in RunSettingsCommands.
      const base::WholeNumber n = base::ParseWholeNumber(text, 1, INT32_MAX);
      if (!n) return Usage(NumberProblem("--model", text, n, "a device_type of config.xml, 1 or more"));
      settings.deviceType = static_cast<int>(n.value);
    } else if (a == "--flash") {
      flash_image = argv[++i];
    } else if (a == "--update-firmware" && i + 1 < argc) {
      // Both options were already checked for a value, so the i + 1 test here always holds.
      firmware_address = argv[++i];
    } else if (a == "--ca-file" && i + 1 < argc) {
      ca_file = argv[++i];
    } else if (a == "--config") {
      config = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      // Only words starting with "--" are options. A word such as "-v" becomes a positional word.
      return Usage("unknown option " + a);
    } else {
      words.push_back(a);
    }
  }
  if (config.empty()) {
    const std::string folder = base::ProgramFolder();
    // The default path is only used by list. An explicit file is also handed to UseConfigFile.
    config = folder + "config.xml";
  } else {
    // The settings commands read the models through the program's reader: it reads this file.
    UseConfigFile(config);
  }
  std::unique_ptr<HidBackend> backend;
  std::vector<int> emulated_units;
  // Two emulated units, wired and receiver, are plugged in. Their numbers are kept for the check
  // after --flash.
  if (emulate) {
    const auto [wired, receiver] =
        PlugEmulatedDevices(emulate_fresh ? EmulatorMemory::Fresh : EmulatorMemory::Kept);
    emulated_units = {wired, receiver};
    backend = CreateEmulatorBackend(ProcessEmulator());
  } else {
    backend = CreateHidapiBackend();
  }
  if (verbose) {
    // Tracing wraps whichever backend was made, real or emulated. The flush keeps each report line
    // in order with the tool's other output.
    backend = CreateTracingBackend(std::move(backend), [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
  }
  if (!flash_image.empty()) {
    // --flash is checked first, then --update-firmware, then the settings options, then the
    // command. Each mode refuses the others.
    if (words.size() != 1 || settings.Any() || !firmware_address.empty()) {
      std::fprintf(stderr, "tavrick-hid: --flash IMAGE takes one mouse and nothing else (see --help)\n");
      return 2;
    }
    const std::vector<uint8_t> image = ReadFirmwareImage(flash_image);
    // ReadFirmwareImage has already printed why, so only the exit status is left to set.
    if (image.empty()) return 2;
    HidInterfaceInfo flashed;
    const int rc = FlashImage(*backend, image, words[0], &flashed);
    // The emulated comparison runs only after a successful flash, and its result becomes the exit
    // status.
    if (rc == 0 && emulate)
      return CheckEmulatedFlash(emulated_units, flashed.vendor_id, flashed.product_id, image);
    return rc;
  }
  if (!firmware_address.empty()) {
    if (words.size() != 2 || settings.Any() || !flash_image.empty()) {
      std::fprintf(stderr,
                   "tavrick-hid: --update-firmware ADDRESS takes a version and one mouse and "
                   "nothing else (see --help)\n");
      return 2;
    }
    // The first word is the version and the second names the mouse.
    return UpdateFirmware(*backend, firmware_address, words[0], words[1], ca_file);
  }
  if (settings.Any()) {
    if (!words.empty()) {
      std::fprintf(stderr, "tavrick-hid: the settings options take no command (see --help)\n");
      return 2;
    }
    settings.verbose = verbose;
    return RunSettingsCommands(std::move(backend), settings);
  }
  // With no words the command is list. A list followed by anything falls through to the usage
  // error below.
  const std::string command = words.empty() ? "list" : words[0];
  if (command == "list" && words.size() <= 1) {
    std::set<std::pair<uint16_t, uint16_t>> supported;
    if (!SupportedIds(config, supported))
      return Usage("cannot read " + config + ": without it no interface can be called supported");
    return List(*backend, supported);
  }
  if (command == "query" && (words.size() == 2 || words.size() == 3)) {
    // The query code is cmd::kDeviceInfo unless a third word gives one in hex, from 00 to FF.
    uint8_t code = cmd::kDeviceInfo;
    if (words.size() == 3) {
      const base::WholeNumber n = base::ParseWholeNumber(words[2], 0, 0xFF, /*hex=*/true);
      if (!n) return Usage(NumberProblem("query code", words[2], n, "hex 00 to FF"));
      code = static_cast<uint8_t>(n.value);
    }
    return Query(*backend, words[1], code);
  }
  if (command == "query") return Usage("query takes a collection (# or path) and at most one code");
  if (command == "list") return Usage("list takes nothing after it");
  return Usage("unknown command " + command);
}
