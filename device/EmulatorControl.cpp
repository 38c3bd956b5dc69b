/*
 * Drives the emulator from text. ParseEmulatedUnits checks a comma list of unit names, PlugAll
 * plugs the chosen units and records name-to-id pairs in units_, and Execute runs one command line
 * (dump, plug, unplug, link, battery, dpi) against that map. StartFifo opens a named pipe, and a
 * thread in ReadFifo passes each complete line to Execute until Stop signals the eventfd and
 * joins. mu_ guards units_ because the reader thread and other callers both reach it.
 */
#include "device/EmulatorControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/Number.h"
#include "base/Trace.h"
#include "platform/system/Folders.h"
#include "device/EmulatorBackend.h"
#include "device/TracingBackend.h"

namespace tavrick {
namespace {

struct UnitName {
  const char* name;
  emu::UnitSpec (*spec)();
};

const UnitName kUnits[] = {
    {"vela-wired", &emu::VelaWired},
    {"vela-receiver", &emu::VelaReceiver},
    {"kestrel-wired", &emu::KestrelWired},
};

const UnitName* FindUnitName(const std::string& name) {
  for (const auto& u : kUnits)
    if (name == u.name) return &u;
  return nullptr;
}

// A decimal or 0x-hexadecimal number within 0..max.
bool ParseByte(const std::string& text, int max, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets strtol read decimal, 0x hexadecimal and leading-zero octal. Requiring *end to be
  // the terminator makes trailing text fail: with max 100, "0x64" gives 100 and "101" fails.
  const long value = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || !end || *end != '\0' || value < 0 || value > max) return false;
  *out = static_cast<int>(value);
  return true;
}

template <typename Array>
std::string Bytes(const Array& a) {
  std::vector<uint8_t> v(a.begin(), a.end());
  return HexBytes(v.data(), v.size());
}

std::string Describe(const emu::MouseSettings& s) {
  char head[96];
  std::snprintf(head, sizeof head, "report_rate=%u dpi_levels=%02X dpi_codes=", s.report_rate, s.dpi_levels);
  std::string out = head;
  for (size_t i = 0; i < s.dpi_codes.size(); ++i) out += (i ? "," : "") + std::to_string(s.dpi_codes[i]);
  out += " dpi_colors=" + Bytes(s.dpi_colors);
  out += " lighting=" + Bytes(s.lighting);
  out += " lod_sensor=" + Bytes(s.lod_sensor);
  out += " power=" + Bytes(s.power);
  out += " buttons=" + Bytes(s.buttons);
  out += " macros=" + std::to_string(s.macros.size());
  out += " factory_resets=" + std::to_string(s.factory_resets);
  return out;
}

}  // namespace

const std::vector<std::string>& EmulatedUnitNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& u : kUnits) n.emplace_back(u.name);
    return n;
  }();
  return names;
}

bool ParseEmulatedUnits(const std::string& list, std::vector<std::string>* names, std::string* error) {
  names->clear();
  if (list.empty()) {
    *names = EmulatedUnitNames();
    return true;
  }
  std::stringstream in(list);
  std::string word;
  while (std::getline(in, word, ',')) {
    // Empty words from doubled commas, and the word fresh, are skipped, so fresh can sit beside
    // unit names. An unknown or repeated name fails the whole list, clears names and reports that
    // word.
    if (word.empty() || word == "fresh") continue;
    if (!FindUnitName(word) || std::find(names->begin(), names->end(), word) != names->end()) {
      *error = word;
      names->clear();
      return false;
    }
    names->push_back(word);
  }
  if (names->empty()) {
    // Padding with commas matches fresh only as a whole word at either end. "fresh" alone, or
    // ",fresh,", selects every unit, while a list of only commas fails with the whole list as the
    // error.
    if (("," + list + ",").find(",fresh,") != std::string::npos) {
      *names = EmulatedUnitNames();
      return true;
    }
    *error = list;
    return false;
  }
  return true;
}

bool EmulationLog::Open(const std::string& path) {
  std::lock_guard lock(mu_);
  if (file_) std::fclose(file_);
  // Mode "ae" appends and, with glibc, opens close-on-exec. A repeated Open closes the earlier
  // file first.
  file_ = std::fopen(path.c_str(), "ae");
  return file_ != nullptr;
}

void EmulationLog::Line(const std::string& line) {
  std::lock_guard lock(mu_);
  if (!file_) return;
  std::fprintf(file_, "%s\n", line.c_str());
  std::fflush(file_);
}

EmulationLog::~EmulationLog() {
  if (file_) std::fclose(file_);
}

EmulatorControl::EmulatorControl(std::shared_ptr<emu::Emulator> emulator, std::function<void(const std::string&)> log)
    : emulator_(std::move(emulator)), log_(std::move(log)) {}

EmulatorControl::~EmulatorControl() { Stop(); }

void EmulatorControl::PlugAll(const std::vector<std::string>& names, EmulatorMemory memory) {
  memory_ = memory;
  const std::string folder = memory == EmulatorMemory::Kept ? GetStateFolder() : std::string();
  if (memory == EmulatorMemory::Kept && folder.empty())
    base::Trace(base::TraceLevel::Warning, "emulated mice: no state folder; they start at their factory state");
  for (const auto& name : names) {
    const UnitName* u = FindUnitName(name);
    if (!u) continue;
    const int id = emulator_->Plug(u->spec());
    if (!folder.empty()) emulator_->KeepStateIn(id, folder + "emulator/" + name + ".state");
    std::lock_guard lock(mu_);
    units_[name] = id;
  }
}

int EmulatorControl::UnitId(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = units_.find(name);
  return it == units_.end() ? 0 : it->second;
}

std::string EmulatorControl::Execute(const std::string& line) {
  std::stringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  // fail logs the whole line with its reason and returns the reason. That reason is the non-empty
  // result of a rejected command; success returns an empty string.
  auto fail = [&](const std::string& why) {
    const std::string text = "control: " + line + ": " + why;
    if (log_) log_(text);
    return why;
  };
  if (w.empty()) return "";
  const std::string& verb = w[0];
  if (verb == "dump") {
    std::map<std::string, int> units;
    {
      std::lock_guard lock(mu_);
      units = units_;
    }
    for (const auto& [name, id] : units) {
      if (log_)
        log_("dump " + name + (emulator_->IsPlugged(id) ? "" : " (unplugged)") + ": " +
             Describe(emulator_->Settings(id)));
    }
    return "";
  }
  if (w.size() < 2) return fail("a unit name is missing");
  const UnitName* u = FindUnitName(w[1]);
  if (!u) return fail("unknown unit " + w[1]);
  const int id = UnitId(w[1]);
  if (verb == "plug") {
    if (id != 0 && emulator_->IsPlugged(id)) return fail("already plugged");
    emu::MouseSettings kept;
    const bool keep = id != 0;
    // Settings are read from the old id before plugging, because the new plug receives a new id
    // that would otherwise start at the factory state.
    if (keep) kept = emulator_->Settings(id);
    const int fresh = emulator_->Plug(u->spec());
    // A mouse plugged in again keeps what it was sent, as a real one does.
    if (keep) emulator_->SetSettings(fresh, kept);
    if (memory_ == EmulatorMemory::Kept && !GetStateFolder().empty())
      emulator_->KeepStateIn(fresh, GetStateFolder() + "emulator/" + w[1] + ".state");
    std::lock_guard lock(mu_);
    units_[w[1]] = fresh;
    return "";
  }
  // Every verb past this point needs the unit plugged now: "link vela-wired 1" after "unplug
  // vela-wired" fails with not plugged.
  if (id == 0 || !emulator_->IsPlugged(id)) return fail("not plugged");
  if (verb == "unplug" && w.size() == 2) {
    emulator_->Unplug(id);
    return "";
  }
  int a = 0, b = 0, c = 0;
  // link takes one to three values, a in 0..1, b in 0..100 and c in 0..1, and missing ones stay 0.
  // For example, "link vela-receiver 1 80" sends (1, 80, 0).
  if (verb == "link" && (w.size() >= 3 && w.size() <= 5) && ParseByte(w[2], 1, &a) &&
      (w.size() < 4 || ParseByte(w[3], 100, &b)) && (w.size() < 5 || ParseByte(w[4], 1, &c))) {
    emulator_->SendLinkState(id, static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c));
    return "";
  }
  if (verb == "battery" && w.size() == 4 && ParseByte(w[2], 100, &b) && ParseByte(w[3], 1, &c)) {
    // battery is link with the first value fixed at 1.
    emulator_->SendLinkState(id, 1, static_cast<uint8_t>(b), static_cast<uint8_t>(c));
    return "";
  }
  if (verb == "dpi" && w.size() == 3 && ParseByte(w[2], 255, &a)) {
    emulator_->SendDpiChange(id, static_cast<uint8_t>(a));
    return "";
  }
  return fail("not understood");
}

bool EmulatorControl::StartFifo(const std::string& path) {
  // A second start while the reader runs is refused. An existing path must already be a FIFO; a
  // missing one is created with owner-only access.
  if (thread_.joinable()) return false;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (::mkfifo(path.c_str(), 0600) != 0) return false;
  } else if (!S_ISFIFO(st.st_mode)) {
    return false;
  }
  // Opened for reading and writing, so that a writer closing it never ends our reads.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Stop writes to this eventfd, and ReadFifo polls it beside the pipe so that the wait with no
  // timeout can be ended.
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd_ < 0) {
    ::close(fd);
    return false;
  }
  thread_ = std::thread(&EmulatorControl::ReadFifo, this, fd);
  return true;
}

void EmulatorControl::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
  stop_fd_ = -1;
}

void EmulatorControl::ReadFifo(int fd) {
  std::string pending;
  char buffer[512];
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    // A signal interruption just loops; any other poll error ends the reader. The stop check below
    // comes before reading, so stopping wins over pending pipe data.
    if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
    if (p[1].revents & POLLIN) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // With O_NONBLOCK, a read that finds nothing or returns zero bytes just goes back to poll.
    if (n <= 0) continue;
    pending.append(buffer, static_cast<size_t>(n));
    // Complete lines run in arrival order, and a tail without a newline waits in pending for the
    // next read.
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      Execute(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    if (pending.size() > 4096) pending.clear();  // no line is this long
  }
  ::close(fd);
}

std::unique_ptr<HidBackend> CreateEmulatingBackend(std::shared_ptr<emu::Emulator> emulator,
                                                   std::function<void(const std::string&)> log) {
  std::unique_ptr<HidBackend> emulated = CreateEmulatorBackend(std::move(emulator));
  // Tracing wraps only the emulated backend, so hidapi traffic is not logged.
  if (log) emulated = CreateTracingBackend(std::move(emulated), std::move(log));
  return CreateCombinedBackend(CreateHidapiBackend(), std::move(emulated));
}

}  // namespace tavrick
