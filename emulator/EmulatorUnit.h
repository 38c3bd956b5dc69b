#pragma once
// The emulator's private records of a plugged unit and its HID nodes, shared by the files the
// emulator is split into (traffic, notifications, memory). Not for use outside emulator/.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "emulator/Emulator.h"

namespace tavrick::emu {

struct Emulator::Node {
  std::string path;
  NodeRole role = NodeRole::Mouse;
  int interface_number = 0;
  std::vector<std::pair<uint16_t, uint16_t>> collections;
  std::vector<uint8_t> descriptor;
  std::deque<Pending> input;
};

struct Emulator::Unit {
  int id = 0;
  UnitSpec spec;
  bool plugged = false;
  int generation = 0;      // grows with every unplug; stale handles stop working
  bool mouse_on = true;    // receivers: the mouse behind them
  uint8_t link = 1;
  MouseSettings settings;
  Faults faults;
  BootloaderState boot;
  std::vector<Node> nodes;
  std::vector<std::vector<uint8_t>> written;
  std::vector<std::chrono::steady_clock::time_point> written_at;  // real time, one per written
  std::string state_file;  // where the unit keeps its memory ("" : nowhere)
  struct MacroTransfer {
    bool active = false;
    int parts = 0;
    int next = 0;
    int slot = 0;
    bool lost = false;
    std::vector<uint8_t> bytes;
  } macro;
};

}  // namespace tavrick::emu
