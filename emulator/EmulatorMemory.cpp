// The unit's memory across processes: its settings, macros, firmware release and receiver
// version kept in a state file, written whole through a temporary file after each change, read at start.
#include "emulator/Emulator.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "emulator/EmulatorUnit.h"
namespace tavrick::emu {
namespace {

// Writes two lower-case digits per byte, high nibble first: 0x1A becomes "1a".
std::string Hex(const uint8_t* data, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

// Accepts only an even count of lower-case hex digits. Empty text gives empty out and true.
bool Unhex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// Fills a fixed-size field only when the byte count matches N exactly; otherwise out is left
// untouched.
template <size_t N>
bool Take(const std::vector<uint8_t>& bytes, std::array<uint8_t, N>& out) {
  if (bytes.size() != N) return false;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

// One "name hex" line per field; macros as "macro<slot> hex".
std::string Serialise(const MouseSettings& s, uint16_t release, uint16_t receiver) {
  // The header names the format, and Deserialise rejects any file whose first line differs.
  std::string out = "tavrick-emulated-mouse 1\n";
  auto line = [&](const std::string& name, const uint8_t* data, size_t length) {
    out += name + " " + Hex(data, length) + "\n";
  };
  // Release and receiver are written high byte first (0x0123 becomes "0123"). DPI codes are
  // written low byte first, so code 120 becomes "7800".
  const uint8_t rel[2] = {static_cast<uint8_t>(release >> 8), static_cast<uint8_t>(release)};
  line("release", rel, 2);
  const uint8_t rec[2] = {static_cast<uint8_t>(receiver >> 8), static_cast<uint8_t>(receiver)};
  line("receiver", rec, 2);
  line("report_rate", &s.report_rate, 1);
  line("dpi_levels", &s.dpi_levels, 1);
  uint8_t codes[12];
  for (int i = 0; i < 6; ++i) {
    codes[2 * i] = static_cast<uint8_t>(s.dpi_codes[i]);
    codes[2 * i + 1] = static_cast<uint8_t>(s.dpi_codes[i] >> 8);
  }
  line("dpi_codes", codes, 12);
  line("dpi_colors", s.dpi_colors.data(), s.dpi_colors.size());
  line("lighting", s.lighting.data(), s.lighting.size());
  line("lod_sensor", s.lod_sensor.data(), s.lod_sensor.size());
  line("power", s.power.data(), s.power.size());
  line("buttons", s.buttons.data(), s.buttons.size());
  line("light_control", &s.light_control, 1);
  // Macros follow map order by slot: slot 3 writes "macro3 " followed by its event bytes in hex.
  for (const auto& [slot, bytes] : s.macros) line("macro" + std::to_string(slot), bytes.data(), bytes.size());
  return out;
}

// Parses into a copy of the factory settings and assigns the outputs only after every line passes,
// so a rejected file leaves s, release and receiver as they were. Fields absent from the file keep
// factory values; release and receiver keep their input values.
bool Deserialise(const std::string& text, MouseSettings& s, uint16_t& release, uint16_t& receiver) {
  std::istringstream in(text);
  std::string header;
  if (!std::getline(in, header) || header != "tavrick-emulated-mouse 1") return false;
  MouseSettings read = FactorySettings();
  uint16_t rel = release, rec = receiver;
  std::string name, hex;
  std::vector<uint8_t> bytes;
  while (in >> name >> hex) {
    if (!Unhex(hex, bytes)) return false;
    std::array<uint8_t, 1> one{};
    std::array<uint8_t, 2> two{};
    std::array<uint8_t, 12> codes{};
    bool ok = true;
    // Comma operator: ok takes Take's result and the assignment still runs, but a false ok makes
    // the function return before anything reaches the outputs.
    if (name == "release") ok = Take(bytes, two), rel = static_cast<uint16_t>(two[0] << 8 | two[1]);
    else if (name == "receiver") ok = Take(bytes, two), rec = static_cast<uint16_t>(two[0] << 8 | two[1]);
    else if (name == "report_rate") ok = Take(bytes, one), read.report_rate = one[0];
    else if (name == "dpi_levels") ok = Take(bytes, one), read.dpi_levels = one[0];
    else if (name == "dpi_codes") {
      ok = Take(bytes, codes);
      for (int i = 0; i < 6; ++i) read.dpi_codes[i] = static_cast<uint16_t>(codes[2 * i] | codes[2 * i + 1] << 8);
    } else if (name == "dpi_colors") ok = Take(bytes, read.dpi_colors);
    else if (name == "lighting") ok = !bytes.empty() && bytes.size() <= 64, read.lighting = bytes;
    else if (name == "lod_sensor") ok = Take(bytes, read.lod_sensor);
    else if (name == "power") ok = Take(bytes, read.power);
    else if (name == "buttons") ok = Take(bytes, read.buttons);
    else if (name == "light_control") ok = Take(bytes, one), read.light_control = one[0];
    else if (name.rfind("macro", 0) == 0 && name.size() > 5 && name.size() < 9 &&
             name.find_first_not_of("0123456789", 5) == std::string::npos)
      read.macros[std::stoi(name.substr(5))] = bytes;
    else ok = false;
    // An unknown name, a wrong byte count or bad hex rejects the whole file.
    if (!ok) return false;
  }
  s = read;
  release = rel;
  receiver = rec;
  return true;
}

}  // namespace

// The path is stored before reading, so later changes are written there even when the file cannot
// be taken. Files of 65536 bytes or more are not parsed.
bool Emulator::KeepStateIn(int unit_id, const std::string& file) {
  std::lock_guard<std::mutex> lock(mu_);
  Unit* unit = FindUnit(unit_id);
  if (!unit) return false;
  unit->state_file = file;
  if (file.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::ifstream in(file, std::ios::binary);
  bool taken = false;
  if (in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() < 65536) taken = Deserialise(text, unit->settings, unit->spec.release_number, unit->spec.receiver_version);
  }
  // Writes the unit's current state, which replaces a missing or unusable file.
  if (!taken) SaveStateLocked(*unit);  // a missing or unusable file starts from this state
  // True only when the file was taken and the folder could be made.
  return taken && !ec;
}

void Emulator::SaveStateLocked(const Unit& unit) {
  if (unit.state_file.empty()) return;
  const std::string temporary = unit.state_file + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Serialise(unit.settings, unit.spec.release_number, unit.spec.receiver_version);
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return;
    }
  }
  std::rename(temporary.c_str(), unit.state_file.c_str());
}

}  // namespace tavrick::emu
