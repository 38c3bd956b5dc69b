/*
 * Simulates a HID bus for tests: each plugged unit gets a set of nodes (mouse, keyboard, settings,
 * one or more bootloader collections) with paths, collections and report descriptors, and handles
 * are opened on those nodes by path. A write to a settings node is turned into a reply queued on
 * that node with a due time, after the unit's injected faults have shaped it; reads take entries
 * from the node's queue in due-time order. All state sits under `mu_`, and plug events gathered
 * under it are delivered only after it is released. With the virtual clock on, time moves only
 * through Pause and through reads jumping ahead, so tests do not sleep. Unplugging bumps a unit's
 * generation, which makes every handle opened before it fail.
 */
#include "emulator/Emulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "emulator/EmulatorUnit.h"
#include "emulator/EmulatorWire.h"

namespace tavrick::emu {
namespace {

using wire::kBootloaderReport;
using wire::kBootloaderReportId;
using wire::kDeviceReport;
// Due time used for an empty queue, so that min() with the read deadline always picks the
// deadline.
constexpr int64_t kNever = INT64_MAX;

// Report descriptors, as the hidraw node would hand them out.
const std::vector<uint8_t> kMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01,
    0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01,
    0x75, 0x03, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38, 0x15, 0x81,
    0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0};
// A keyboard collection followed by a vendor collection that is not the settings one.
const std::vector<uint8_t> kKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x06, 0x75, 0x08,
    0x15, 0x00, 0x25, 0x65, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0,
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x01, 0x15, 0x00, 0x26,
    0xFF, 0x00, 0x75, 0x08, 0x95, 0x07, 0x81, 0x02, 0xC0};
const std::vector<uint8_t> kBootloaderDescriptor = {
    0x06, 0xEF, 0xFF, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x05, 0x09, 0x01, 0x15, 0x00, 0x26,
    0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x01, 0x95, 0x3F, 0x91, 0x02, 0xC0};

// Builds a settings-collection descriptor: a usage page up to 0xFF goes in a one-byte item, a
// larger one in a two-byte item, low byte first; `input_size` becomes the input report count.
std::vector<uint8_t> SettingsDescriptor(uint16_t page, uint16_t usage, size_t input_size) {
  std::vector<uint8_t> d;
  if (page <= 0xFF) {
    d.insert(d.end(), {0x05, static_cast<uint8_t>(page)});
  } else {
    d.insert(d.end(), {0x06, static_cast<uint8_t>(page & 0xFF), static_cast<uint8_t>(page >> 8)});
  }
  d.insert(d.end(), {0x09, static_cast<uint8_t>(usage), 0xA1, 0x01, 0x09, 0x01, 0x15, 0x00,
                     0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, static_cast<uint8_t>(input_size),
                     0x81, 0x02, 0x09, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0});
  return d;
}

}  // namespace

// If eventfd creation fails, `input_fd_` is -1 and readers wait on the condition variable instead
// of polling.
Emulator::Emulator()
    : input_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), start_(std::chrono::steady_clock::now()) {}
Emulator::~Emulator() {
  if (input_fd_ >= 0) ::close(input_fd_);
}

// Wakes both kinds of waiting reader: those in cv_.wait_until and those polling `input_fd_`. The
// eventfd counter just accumulates until a reader drains it.
void Emulator::NotifyReadersLocked() {
  cv_.notify_all();
  const uint64_t one = 1;
  if (input_fd_ >= 0) (void)!::write(input_fd_, &one, sizeof one);
}

// From now on NowLocked returns `virtual_now_us_`, which only Pause and ReadLocked advance.
void Emulator::UseVirtualClock() {
  std::lock_guard<std::mutex> lock(mu_);
  virtual_clock_ = true;
}

// Microseconds since construction on the real clock, or the virtual time when that is on. Caller
// holds `mu_`.
int64_t Emulator::NowLocked() const {
  if (virtual_clock_) return virtual_now_us_;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

int64_t Emulator::NowMs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return NowLocked() / 1000;
}

// Under the virtual clock this advances time without sleeping and wakes readers so they re-check
// which entries are now due; zero or negative durations return at once.
void Emulator::Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (virtual_clock_) {
      virtual_now_us_ += int64_t{milliseconds} * 1000;
      NotifyReadersLocked();
      return;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Finds units by id whether plugged or not, since unplugged units stay in `units_`.
Emulator::Unit* Emulator::FindUnit(int unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

const Emulator::Unit* Emulator::FindUnit(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

// Searches only plugged units and returns the first node whose path matches.
Emulator::Node* Emulator::FindNode(const std::string& path) {
  for (auto& [id, unit] : units_) {
    if (!unit->plugged) continue;
    for (auto& node : unit->nodes) if (node.path == path) return &node;
  }
  return nullptr;
}

const Emulator::Node* Emulator::FindNode(const std::string& path) const {
  return const_cast<Emulator*>(this)->FindNode(path);
}

// Rebuilds the unit's nodes. A receiver puts the keyboard on interface 1 and settings on 2; any
// other kind swaps them. Bootloader nodes start at interface 3, and at least one is made: a count
// of 0 or 1 gives interface 3, a count of 2 gives 3 and 4. A path such as "emu:1a2b:3c4d:0:1" is
// built from vendor, product, unit id and interface, plus the spec's suffix.
void Emulator::PlugNodesLocked(Unit& unit, std::vector<PlugEvent>* events) {
  const UnitSpec& s = unit.spec;
  const bool receiver = s.kind == UnitKind::Receiver;
  auto make_path = [&](int iface) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "emu:%04x:%04x:%d:%d", s.vendor_id, s.product_id, unit.id, iface);
    return std::string(buf) + s.path_suffix;
  };
  unit.nodes.clear();
  Node mouse;
  mouse.role = NodeRole::Mouse;
  mouse.interface_number = 0;
  mouse.collections = {{kGenericDesktopPage, 0x0002}};
  mouse.descriptor = kMouseDescriptor;
  Node settings;
  settings.role = NodeRole::Settings;
  settings.interface_number = receiver ? 2 : 1;
  settings.collections = {{s.settings_usage_page, s.settings_usage}};
  settings.descriptor = SettingsDescriptor(s.settings_usage_page, s.settings_usage, s.input_report_size);
  Node keyboard;
  keyboard.role = NodeRole::Keyboard;
  keyboard.interface_number = receiver ? 1 : 2;
  keyboard.collections = {{kGenericDesktopPage, 0x0006}, {kVendorPage, kVendorDecoyUsage}};
  keyboard.descriptor = kKeyboardDescriptor;
  // Enumeration order follows the interface numbers, as on a real bus.
  unit.nodes.push_back(mouse);
  if (receiver) {
    unit.nodes.push_back(keyboard);
    unit.nodes.push_back(settings);
  } else {
    unit.nodes.push_back(settings);
    unit.nodes.push_back(keyboard);
  }
  for (int b = 0; b < std::max(1, s.bootloader_collections); ++b) {
    Node boot;
    boot.role = NodeRole::Bootloader;
    boot.interface_number = 3 + b;
    boot.collections = {{kBootloaderPage, 0x0000}};
    boot.descriptor = kBootloaderDescriptor;
    unit.nodes.push_back(boot);
  }
  for (auto& node : unit.nodes) {
    node.path = make_path(node.interface_number);
    // Plug events are collected only when the caller passes a list, to be delivered later outside
    // the lock.
    if (events) events->push_back({true, node.path, s.vendor_id, s.product_id, node.interface_number});
  }
  unit.plugged = true;
}

// The generation bump makes handles opened earlier fail in Write and ReadLocked even if nodes come
// back later; clearing the nodes discards queued input, and the notify makes blocked readers
// notice and return -1.
void Emulator::UnplugLocked(Unit& unit, std::vector<PlugEvent>* events) {
  if (!unit.plugged) return;
  for (auto& node : unit.nodes) {
    if (events) events->push_back({false, node.path, unit.spec.vendor_id, unit.spec.product_id, node.interface_number});
  }
  unit.plugged = false;
  ++unit.generation;
  unit.nodes.clear();
  NotifyReadersLocked();
}

// Copies the handler under its own mutex and calls it with no lock held, so the handler may call
// back into the emulator; callers release `mu_` before calling.
void Emulator::DeliverEvents(const std::vector<PlugEvent>& events) {
  std::function<void(const PlugEvent&)> handler;
  {
    std::lock_guard<std::mutex> lock(plug_handler_mu_);
    handler = plug_handler_;
  }
  if (!handler) return;
  for (const auto& e : events) handler(e);
}

void Emulator::SetPlugHandler(std::function<void(const PlugEvent&)> handler) {
  std::lock_guard<std::mutex> lock(plug_handler_mu_);
  plug_handler_ = std::move(handler);
}

// Ids come from a counter and are not reused; a new unit starts with factory settings.
int Emulator::Plug(const UnitSpec& spec) {
  std::vector<PlugEvent> events;
  int id;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto unit = std::make_unique<Unit>();
    unit->id = id = next_unit_++;
    unit->spec = spec;
    unit->settings = FactorySettings();
    PlugNodesLocked(*unit, &events);
    units_[id] = std::move(unit);
  }
  DeliverEvents(events);
  return id;
}

// An unknown id or an already unplugged unit yields no events.
void Emulator::Unplug(int unit_id) {
  std::vector<PlugEvent> events;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (Unit* unit = FindUnit(unit_id)) UnplugLocked(*unit, &events);
  }
  DeliverEvents(events);
}

bool Emulator::IsPlugged(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  return unit && unit->plugged;
}

// Empty for an unknown or unplugged unit, because unplugging clears the nodes.
std::string Emulator::SettingsPath(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  if (!unit) return {};
  for (const auto& node : unit->nodes) if (node.role == NodeRole::Settings) return node.path;
  return {};
}

// `which` counts bootloader nodes from 0 in node order; out of range gives an empty string.
std::string Emulator::BootloaderPath(int unit_id, int which) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  if (!unit) return {};
  int seen = 0;
  for (const auto& node : unit->nodes) {
    if (node.role == NodeRole::Bootloader && seen++ == which) return node.path;
  }
  return {};
}

void Emulator::SetOpenFails(const std::string& path, bool fails) { SetOpenError(path, fails ? EIO : 0); }

// An error of 0 makes opens succeed again; the entry stays in the map.
void Emulator::SetOpenError(const std::string& path, int error) {
  std::lock_guard<std::mutex> lock(mu_);
  open_fails_[path] = error;
}

// An injected error wins over the node's existence; otherwise a path with no plugged node gives
// ENOENT.
int Emulator::OpenError(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto fail = open_fails_.find(path);
  if (fail != open_fails_.end() && fail->second != 0) return fail->second;
  return FindNode(path) ? 0 : ENOENT;
}

// Each node yields one entry per collection, so the keyboard node shows up twice with the same
// path.
std::vector<InterfaceEntry> Emulator::Enumerate() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<InterfaceEntry> out;
  for (const auto& [id, unit] : units_) {
    if (!unit->plugged) continue;
    for (const auto& node : unit->nodes) {
      for (const auto& [page, usage] : node.collections) {
        out.push_back({node.path, unit->spec.vendor_id, unit->spec.product_id,
                       unit->spec.release_number, page, usage, node.interface_number});
      }
    }
  }
  return out;
}

std::vector<uint8_t> Emulator::ReportDescriptor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Node* node = FindNode(path);
  return node ? node->descriptor : std::vector<uint8_t>{};
}

// Returns 0 on failure. Each successful open gets a new handle, even for a path already open, and
// records the unit's generation at that moment.
int Emulator::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  auto fail = open_fails_.find(path);
  if (fail != open_fails_.end() && fail->second != 0) return 0;
  for (auto& [id, unit] : units_) {
    if (!unit->plugged) continue;
    for (auto& node : unit->nodes) {
      if (node.path != path) continue;
      const int handle = next_handle_++;
      handles_[handle] = {id, path, unit->generation};
      return handle;
    }
  }
  return 0;
}

// Closing an unknown handle does nothing.
void Emulator::Close(int handle) {
  std::lock_guard<std::mutex> lock(mu_);
  handles_.erase(handle);
}

// Caller holds `mu_`. Times are on the emulator clock in milliseconds; failures are recorded with
// result -1.
void Emulator::Record(const std::string& path, TrafficRecord::Direction direction,
                      const uint8_t* data, size_t length, int result) {
  TrafficRecord r;
  r.time_ms = NowLocked() / 1000;
  r.path = path;
  r.direction = direction;
  if (data && length) r.bytes.assign(data, data + length);
  r.result = result;
  traffic_.push_back(std::move(r));
}

// Entries stay sorted by due time; upper_bound places the new one after every entry with the same
// or earlier due time, so equal due times keep queueing order. A negative delay counts as 0.
void Emulator::Queue(Node& node, std::vector<uint8_t> bytes, int delay_ms) {
  const int64_t due = NowLocked() + int64_t{std::max(0, delay_ms)} * 1000;
  auto pos = std::upper_bound(node.input.begin(), node.input.end(), due,
                              [](int64_t d, const Pending& p) { return d < p.due_us; });
  node.input.insert(pos, Pending{due, std::move(bytes)});
  NotifyReadersLocked();
}

// Returns the length on acceptance and -1 otherwise. Plug events raised here (unplug on write,
// bootloader handling) are delivered after the lock is released.
int Emulator::Write(int handle, const uint8_t* data, size_t length) {
  std::vector<PlugEvent> events;
  int result = -1;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto h = handles_.find(handle);
    if (h == handles_.end()) return -1;
    const std::string path = h->second.path;
    Unit* unit = FindUnit(h->second.unit);
    Node* node = FindNode(path);
    const bool live = unit && unit->plugged && node && h->second.generation == unit->generation;
    // A stale handle (unit gone, node gone, or opened before an unplug) is recorded as a failed
    // write.
    if (!live || !data) {
      Record(path, TrafficRecord::Direction::Write, data, data ? length : 0, -1);
      return -1;
    }
    std::vector<uint8_t> report(data, data + length);
    switch (node->role) {
      case NodeRole::Settings:
        // An injected write failure consumes one count and returns -1 without the unit seeing the
        // report.
        if (unit->faults.fail_writes > 0) {
          --unit->faults.fail_writes;
        } else if (length >= 2 && length <= kDeviceReport + 1 && data[0] == 0x00) {
          unit->written.push_back(report);
          unit->written_at.push_back(std::chrono::steady_clock::now());
          HandleSettingsWrite(*unit, *node, report);
          SaveStateLocked(*unit);
          result = static_cast<int>(length);
          // One-shot fault: the write itself succeeds and is recorded first, then the unit
          // unplugs; the goto skips the second Record below.
          if (unit->faults.unplug_on_write) {
            unit->faults.unplug_on_write = false;
            Record(path, TrafficRecord::Direction::Write, data, length, result);
            UnplugLocked(*unit, &events);
            goto done;
          }
        }
        break;
      case NodeRole::Bootloader:
        if (unit->boot.fail_writes > 0) {
          --unit->boot.fail_writes;
          // A failed bootloader write can still produce an answer, queued 5 ms later.
          if (unit->boot.answer_failed_writes) {
            std::vector<uint8_t> answer(kBootloaderReport - 1, 0xFF);
            answer[0] = 0x02;
            answer[1] = 0x00;
            Queue(*node, answer, 5);
          }
        } else if (length == kBootloaderReport && data[0] == kBootloaderReportId) {
          // Recorded before handling, so the traffic log keeps the write ahead of whatever the
          // handler causes.
          result = static_cast<int>(length);
          Record(path, TrafficRecord::Direction::Write, data, length, result);
          HandleBootloaderWrite(*unit, *node, report, &events);
          SaveStateLocked(*unit);
          goto done;
        } else {
          unit->boot.errors.push_back("report rejected: wrong report id or length");
        }
        break;
      default:
        // Writes to any other node succeed with nothing done.
        result = static_cast<int>(length);  // the ordinary mouse and keyboard take anything
        break;
    }
    Record(path, TrafficRecord::Direction::Write, data, length, result);
  }
done:
  DeliverEvents(events);
  return result;
}

// Passes no wake descriptor, so only data, the timeout or an unplug ends the wait.
int Emulator::Read(int handle, uint8_t* buffer, size_t length, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  return ReadLocked(lock, handle, buffer, length, timeout_ms, -1);
}

int Emulator::ReadUntilWoken(int handle, uint8_t* buffer, size_t length, int timeout_ms, int wake_fd) {
  std::unique_lock<std::mutex> lock(mu_);
  return ReadLocked(lock, handle, buffer, length, timeout_ms, wake_fd);
}

// Returns the byte count of the earliest due entry, 0 on time-out or when `wake_fd` is readable,
// and -1 on a stale handle. It does not drain `wake_fd`. A timeout of 0 checks once and returns 0
// if nothing is due.
int Emulator::ReadLocked(std::unique_lock<std::mutex>& lock, int handle, uint8_t* buffer,
                         size_t length, int timeout_ms, int wake_fd) {
  auto h = handles_.find(handle);
  if (h == handles_.end() || !buffer) return -1;
  const int unit_id = h->second.unit;
  const std::string path = h->second.path;
  const int generation = h->second.generation;
  const int64_t deadline = NowLocked() + int64_t{std::max(0, timeout_ms)} * 1000;
  for (;;) {
    Unit* unit = FindUnit(unit_id);
    Node* node = FindNode(path);
    if (!unit || !unit->plugged || !node || unit->generation != generation) {
      Record(path, TrafficRecord::Direction::Read, nullptr, 0, -1);
      return -1;
    }
    const int64_t now = NowLocked();
    // A due entry is returned before the deadline and wake checks, so data wins over a pending
    // wake.
    if (!node->input.empty() && node->input.front().due_us <= now) {
      std::vector<uint8_t> bytes = std::move(node->input.front().bytes);
      node->input.pop_front();
      // An entry longer than the buffer is cut to `length`, and the rest of it is lost.
      const size_t n = std::min(length, bytes.size());
      std::copy(bytes.begin(), bytes.begin() + n, buffer);
      Record(path, TrafficRecord::Direction::Read, buffer, n, static_cast<int>(n));
      return static_cast<int>(n);
    }
    if (now >= deadline) return 0;
    if (wake_fd >= 0) {
      pollfd woken{wake_fd, POLLIN, 0};
      if (::poll(&woken, 1, 0) > 0) return 0;
    }
    const int64_t next = node->input.empty() ? kNever : node->input.front().due_us;
    // The virtual clock jumps straight to the next due entry or the deadline, whichever is sooner.
    // Example: at 0 µs with a 50 ms timeout and a reply due at 5000 µs, time jumps to 5000 and the
    // next pass returns the reply; with an empty queue it jumps to the deadline and returns 0.
    if (virtual_clock_) {
      virtual_now_us_ = std::min(next, deadline);
      continue;
    }
    const int64_t wake = std::min(next, deadline);
    // Without a wake descriptor or an eventfd, it waits on the condition variable until the wake
    // time, which is measured from `start_`.
    if (wake_fd < 0 || input_fd_ < 0) {
      cv_.wait_until(lock, start_ + std::chrono::microseconds(wake));
      continue;
    }
    // Drained under the lock: whatever is queued after this signals it again, so the poll
    // below cannot miss it.
    uint64_t count = 0;
    (void)!::read(input_fd_, &count, sizeof count);
    const int64_t wait_us = wake - now;
    // Rounds up to whole milliseconds so the poll does not return before the due time, e.g. 1500
    // µs gives 2 ms; capped at 1,000,000 ms.
    const int wait_ms = static_cast<int>(std::min<int64_t>((wait_us + 999) / 1000, 1000000));
    lock.unlock();
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(fds, 2, wait_ms);
    lock.lock();
  }
}

// The report id is stripped and the rest zero-padded to kDeviceReport. Early reports are queued
// first with no delay, even when the reply is then withheld. Then a receiver whose mouse is off
// answers only the receiver-version query, a silent unit answers nothing, and each drop count
// swallows one reply. A reply that survives may be scrambled, shortened, and preceded by copies
// marked busy.
void Emulator::HandleSettingsWrite(Unit& unit, Node& node, const std::vector<uint8_t>& report) {
  std::vector<uint8_t> device(kDeviceReport, 0);  // the interface pads short reports with zeros
  std::copy(report.begin() + 1, report.end(), device.begin());
  Faults& f = unit.faults;
  for (auto& early : f.before_reply) Queue(node, early, 0);
  f.before_reply.clear();
  const bool receiver = unit.spec.kind == UnitKind::Receiver;
  if (receiver && !unit.mouse_on && device[wire::kCode] != wire::kReceiverVersion) return;  // nobody behind the receiver
  if (f.silent) return;
  if (f.drop_replies > 0) {
    --f.drop_replies;
    return;
  }
  std::vector<uint8_t> reply = Reply(unit, device);
  // Each byte is replaced by the next value of a xorshift sequence whose state is shared by all
  // units.
  if (f.garbage) {
    for (auto& b : reply) {
      garbage_seed_ ^= garbage_seed_ << 13;
      garbage_seed_ ^= garbage_seed_ >> 17;
      garbage_seed_ ^= garbage_seed_ << 5;
      b = static_cast<uint8_t>(garbage_seed_);
    }
  }
  if (f.short_reply_length > 0 && static_cast<size_t>(f.short_reply_length) < reply.size()) {
    reply.resize(f.short_reply_length);
  }
  // The busy copies take the same delay as the real reply, so Queue's ordering puts them all
  // before it; they carry any scrambling or shortening already applied.
  for (; f.busy_replies > 0; --f.busy_replies) {
    std::vector<uint8_t> busy = reply;
    if (busy.size() > wire::kStatus) busy[wire::kStatus] = kStatusBusy;
    Queue(node, busy, f.reply_delay_ms);
  }
  Queue(node, reply, f.reply_delay_ms);
}

MouseSettings Emulator::Settings(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  return unit ? unit->settings : MouseSettings{};
}

void Emulator::SetSettings(int unit_id, const MouseSettings& settings) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Unit* unit = FindUnit(unit_id)) unit->settings = settings;
}

// Replaces the whole fault set at once; unknown ids are ignored.
void Emulator::SetFaults(int unit_id, const Faults& faults) {
  std::lock_guard<std::mutex> lock(mu_);
  if (Unit* unit = FindUnit(unit_id)) unit->faults = faults;
}

Faults Emulator::GetFaults(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  return unit ? unit->faults : Faults{};
}

std::vector<TrafficRecord> Emulator::Traffic() const {
  std::lock_guard<std::mutex> lock(mu_);
  return traffic_;
}

void Emulator::ClearTraffic() {
  std::lock_guard<std::mutex> lock(mu_);
  traffic_.clear();
}

// Holds only accepted settings writes, with the report id byte still first.
std::vector<std::vector<uint8_t>> Emulator::WrittenReports(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  return unit ? unit->written : std::vector<std::vector<uint8_t>>{};
}

// Stamped with the real steady clock even when the virtual clock is on.
std::vector<std::chrono::steady_clock::time_point> Emulator::WrittenReportTimes(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  return unit ? unit->written_at : std::vector<std::chrono::steady_clock::time_point>{};
}

}  // namespace tavrick::emu
