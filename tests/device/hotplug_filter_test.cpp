// Hot-plug events of the emulated units through the filter the main window uses: one
// command per plug or unplug of a supported settings interface, nothing for the rest.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "device/EmulatorBackend.h"
#include "device/HotplugFilter.h"

namespace tavrick {
namespace {

TEST(HotplugFilter, InterfaceNumbersFromTheConfiguration) {
  const std::pair<const char*, int> cases[] = {{"2", 2}, {"0", 0}, {"12", 12}, {"", -1},
                                               {"x", -1}, {"-1", -1}, {"2a", -1}, {"1234", -1}};
  for (const auto& [text, number] : cases) EXPECT_EQ(InterfaceNumberOf(text), number) << text;
}

TEST(HotplugFilter, OneCommandPerSupportedSettingsNode) {
  auto emu = std::make_shared<emu::Emulator>();
  auto backend = CreateEmulatorBackend(emu);
  // The Vela variants: wired on any interface, the receiver's settings on interface 2. The
  // Kestrel is not configured here. Product ids below 0x1000 must match as numbers.
  HotplugFilter filter(*backend, {{0x1209, 0x0001, -1}, {0x1209, 0x0002, 2}});
  const int before = emu->Plug(emu::VelaWired());  // present when the window starts
  filter.Seed(backend->Enumerate());

  std::mutex mu;
  std::vector<int> commands;
  int events = 0;
  backend->SetChangeHandler([&](const DeviceChange& change) {
    const int command = filter.CommandFor(change);
    std::lock_guard lock(mu);
    ++events;
    if (command) commands.push_back(command);
  });
  auto take = [&] {
    std::lock_guard lock(mu);
    auto out = commands;
    commands.clear();
    return out;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<int> expected;
  };
  int receiver = 0, kestrel = 0;
  const Step steps[] = {
      {"unplug the wired Vela seen at start", [&] { emu->Unplug(before); }, {3}},
      {"plug the wired Vela", [&] { emu->Plug(emu::VelaWired()); }, {2}},
      {"plug the receiver", [&] { receiver = emu->Plug(emu::VelaReceiver()); }, {2}},
      {"unplug the receiver", [&] { emu->Unplug(receiver); }, {3}},
      {"plug a Kestrel", [&] { kestrel = emu->Plug(emu::KestrelWired()); }, {}},
      {"unplug the Kestrel", [&] { emu->Unplug(kestrel); }, {}},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(take(), step.expected) << step.what;
  }
  backend->SetChangeHandler({});
  EXPECT_GT(events, 6);  // the units have nodes besides their settings interface
}

}  // namespace
}  // namespace tavrick
