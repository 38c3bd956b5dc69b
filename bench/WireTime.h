#pragma once
// A click's cost as the mouse sees it: from the injected input to the report on the wire, timed
// by the emulator as the write arrives, so a repaint that runs after the worker was woken (or the
// benchmark's own polling) does not count.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "emulator/Emulator.h"

namespace tavrick::bench {

// Milliseconds from start to the first report written to unit at or after index `from` that
// match accepts; -1 when there is none yet.
template <typename Match>
double MsToWire(const emu::Emulator& emu, int unit, size_t from, std::chrono::steady_clock::time_point start,
                Match match) {
  const std::vector<std::vector<uint8_t>> reports = emu.WrittenReports(unit);
  const std::vector<std::chrono::steady_clock::time_point> times = emu.WrittenReportTimes(unit);
  for (size_t i = from; i < std::min(reports.size(), times.size()); ++i)
    if (match(reports[i])) return std::chrono::duration<double, std::milli>(times[i] - start).count();
  return -1;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace tavrick::bench
