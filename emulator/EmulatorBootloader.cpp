// The emulated bootloader: the enter, data and leave reports of a firmware transfer, checked
// byte for byte (headers, 0xFF filling, block order, CRCs), and the restart into the new
// firmware after the leave.
#include "emulator/Emulator.h"

#include <string>

#include "emulator/EmulatorUnit.h"
#include "emulator/EmulatorWire.h"

namespace tavrick::emu {

using wire::kBootloaderReport;
using wire::Le16;

// Handles one write to a bootloader node. Byte 2 and byte 4 pick the enter, leave or data report.
// A broken rule adds a line to boot.errors instead of refusing the write. The report is indexed up
// to kBootloaderReport and up to byte 63 with no size check, so the caller must pass a full
// report.
void Emulator::HandleBootloaderWrite(Unit& unit, Node& node, const std::vector<uint8_t>& r,
                                     std::vector<PlugEvent>* events) {
  (void)node;
  BootloaderState& b = unit.boot;
  auto error = [&](const std::string& text) { b.errors.push_back(text); };
  auto filled_from = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) if (r[i] != 0xFF) return false;
    return true;
  };
  if (r[1] != 0x02 || r[3] != 0x00) {
    error("malformed report header");
    return;
  }
  // Enter clears every transfer field, so a second enter starts the image again from block 0.
  if (r[2] == 0x02 && r[4] == 0x01) {
    if (!filled_from(5, kBootloaderReport)) error("enter report not filled with 0xFF");
    b.entered = true;
    b.left = false;
    b.finished_data = false;
    b.image.clear();
    b.next_block = 0;
    b.data_reports = 0;
    return;
  }
  if (r[2] == 0x06 && r[4] == 0x02) {
    if (!filled_from(5, kBootloaderReport)) error("leave report not filled with 0xFF");
    // A leave without an enter is recorded and returns before the restart, so the release number
    // stays as it was.
    if (!b.entered) {
      error("leave without enter");
      return;
    }
    b.entered = false;
    b.left = true;
    // The mouse restarts into the new firmware: it goes away and comes back.
    unit.spec.release_number = b.release_after_flash ? b.release_after_flash
                                                     : static_cast<uint16_t>(unit.spec.release_number + 1);
    if (unit.spec.kind == UnitKind::Receiver)
      unit.spec.receiver_version = b.release_after_flash ? b.release_after_flash
                                                         : static_cast<uint16_t>(unit.spec.receiver_version + 1);
    // Saving comes before the replug so the state file already holds the raised release (0x0100
    // becomes 0x0101 when release_after_flash is 0). The unplug and plug then append a departure
    // and an arrival to events.
    SaveStateLocked(unit);
    UnplugLocked(unit, events);
    PlugNodesLocked(unit, events);
    return;
  }
  // Byte 2 is the block count times 20: 0x3C gives 3 blocks, 0x28 gives 2, 0x14 gives 1. Each
  // 20-byte block holds its number (low byte first), 16 data bytes and a CRC over the first 18
  // bytes, starting at byte 4, 24 or 44.
  if (r[2] == 0x3C || r[2] == 0x28 || r[2] == 0x14) {
    if (!b.entered) {
      error("data outside enter and leave");
      return;
    }
    // Data after a short packet is flagged but still taken into the image.
    if (b.finished_data) error("data after the last packet");
    ++b.data_reports;
    const int blocks = r[2] / 20;
    for (int i = 0; i < 3; ++i) {
      const size_t at = 4 + 20 * static_cast<size_t>(i);
      if (i >= blocks) {
        if (!filled_from(at, at + 20)) error("absent block " + std::to_string(i) + " not filled with 0xFF");
        continue;
      }
      const uint16_t number = Le16(&r[at]);
      const uint16_t crc = Le16(&r[at + 18]);
      if (crc != Crc16Modbus(&r[at], 18)) error("block " + std::to_string(number) + ": CRC mismatch");
      // next_block counts blocks received, not the numbers they carry. After one block arrives out
      // of place, every later block is compared with that count and is flagged too.
      if (number != static_cast<uint16_t>(b.next_block)) {
        error("block " + std::to_string(number) + " out of sequence, expected " +
              std::to_string(static_cast<uint16_t>(b.next_block)));
      }
      ++b.next_block;
      // The 16 data bytes are appended even when the CRC or the sequence failed.
      b.image.insert(b.image.end(), r.begin() + at + 2, r.begin() + at + 18);
    }
    if (blocks < 3) b.finished_data = true;
    return;
  }
  error("unknown bootloader report");
}

// Returns a copy taken under the lock; an unknown unit gives a default state.
BootloaderState Emulator::Bootloader(int unit_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Unit* unit = FindUnit(unit_id);
  return unit ? unit->boot : BootloaderState{};
}

void Emulator::SetBootloaderFaults(int unit_id, int fail_writes, bool answer_failed_writes,
                                   uint16_t release_after_flash) {
  std::lock_guard<std::mutex> lock(mu_);
  Unit* unit = FindUnit(unit_id);
  if (!unit) return;
  unit->boot.fail_writes = fail_writes;
  unit->boot.answer_failed_writes = answer_failed_writes;
  unit->boot.release_after_flash = release_after_flash;
}

}  // namespace tavrick::emu
