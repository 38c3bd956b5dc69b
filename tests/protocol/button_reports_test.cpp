/*
 * Tests the pure encoders behind the mouse's button, macro and lighting reports; nothing here
 * talks to a device. The button tests build a nine-slot default map for a device type. They apply
 * one ButtonFunction to one slot, read it back three bytes at a time through SlotAt, and check the
 * 33-byte map frame. The macro tests turn recorded steps into four-byte events, then split the
 * slot byte plus those events into numbered 33-byte parts. The lighting tests check the 65-byte
 * frame per mode, the refusal of unknown modes, and how brightness and speed are packed into byte
 * 6.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/ButtonReports.h"

namespace tavrick {
namespace {

using Slot = std::array<int, 3>;

// Slot i occupies bytes 3i to 3i+2, so slot 5 is bytes 15 to 17. There is no bounds check, so i
// must name a slot inside the map; the tests use 0 to 8.
Slot SlotAt(const ButtonSlots& s, int i) { return {s[3 * i], s[3 * i + 1], s[3 * i + 2]}; }

// Slots 0 to 4 are the same for every listed type, and slots 7 and 8 are always zero. Only slots 5
// and 6 vary, and those are the two columns of each case.
TEST(ButtonMap, DefaultsPerDeviceType) {
  struct Case { int type; Slot five; Slot six; };
  const Case cases[] = {
      {100, {0x40, 0x01, 0}, {0, 0, 0}},
      {111, {0x60, 0x03, 0}, {0x40, 0x01, 0}},
      {117, {0x40, 0x01, 0}, {0x60, 0x04, 0}},
      {120, {0x40, 0x01, 0}, {0x60, 0x04, 0}},
  };
  for (const auto& c : cases) {
    const ButtonSlots s = DefaultButtonMap(c.type);
    EXPECT_EQ(SlotAt(s, 0), (Slot{0x10, 0x01, 0})) << c.type;
    EXPECT_EQ(SlotAt(s, 1), (Slot{0x10, 0x02, 0})) << c.type;
    EXPECT_EQ(SlotAt(s, 2), (Slot{0x10, 0x04, 0})) << c.type;
    EXPECT_EQ(SlotAt(s, 3), (Slot{0x10, 0x08, 0})) << c.type;
    EXPECT_EQ(SlotAt(s, 4), (Slot{0x10, 0x10, 0})) << c.type;
    EXPECT_EQ(SlotAt(s, 5), c.five) << c.type;
    EXPECT_EQ(SlotAt(s, 6), c.six) << c.type;
    EXPECT_EQ(SlotAt(s, 7), (Slot{0, 0, 0})) << c.type;
    EXPECT_EQ(SlotAt(s, 8), (Slot{0, 0, 0})) << c.type;
  }
}

// Every case writes one ButtonFunction {type, value, extra} into slot 1 of the type-100 defaults.
// Type 1 values are not in code order: 2 gives 0x04 and 3 gives 0x02, while the unknown 42 gives
// 0x10 0 0. Type 2 writes 0x70, then a modifier mask, then a usage. A modifier usage given alone
// moves into the mask byte, so 225 gives 0x02. Usage 91 stays a usage here, although
// ModifierBitFromKey maps 91 to 0x08. An unknown type leaves the slot's default.
TEST(ButtonMap, EveryFunctionKind) {
  struct Case { ButtonFunction f; Slot slot; };
  const Case cases[] = {
      {{1, 1, 0}, {0x10, 0x01, 0}},   {{1, 2, 0}, {0x10, 0x04, 0}},
      {{1, 3, 0}, {0x10, 0x02, 0}},   {{1, 5, 0}, {0x10, 0x10, 0}},
      {{1, 6, 0}, {0x10, 0x08, 0}},   {{1, 9, 0}, {0x10, 0x00, 0xF5}},
      {{1, 10, 0}, {0x10, 0x00, 0xF6}}, {{1, 4, 0}, {0x30, 0x32, 0x03}},
      {{1, 7, 0}, {0x20, 0x01, 0}},   {{1, 8, 0}, {0x20, 0xFF, 0}},
      {{1, 42, 0}, {0x10, 0, 0}},
      {{2, 4, 0x03}, {0x70, 0x03, 0x04}},   // Ctrl + Shift + A
      {{2, 225, 0}, {0x70, 0x02, 0x00}},    // left Shift alone
      {{2, 231, 0}, {0x70, 0x80, 0x00}},    // right Win alone
      {{2, 91, 0}, {0x70, 0x00, 91}},       // keypad 3 is usage 91, no modifier
      {{2, 224, 0x02}, {0x70, 0x02, 0x01}}, // modifier usage with a mask: its bit third
      {{3, 1, 0}, {0x80, 0x83, 0x01}},  {{3, 2, 0}, {0x80, 0xCD, 0}},
      {{3, 8, 0}, {0x80, 0xE2, 0}},     {{3, 9, 0}, {0x80, 0, 0}},
      {{5, 1, 0}, {0x40, 2, 0}},  {{5, 2, 0}, {0x40, 3, 0}},  {{5, 3, 0}, {0x40, 1, 0}},
      {{7, 20, 5}, {0x30, 20, 5}},
      {{8, 1, 0}, {0x80, 0x6F, 0}},   {{8, 3, 0}, {0x80, 0x92, 0x01}},
      {{8, 5, 0}, {0x80, 0x23, 0x02}}, {{8, 6, 0}, {0x80, 0x8A, 0x01}},
      {{8, 7, 0}, {0x70, 0x08, 0x07}}, {{8, 8, 0}, {0x70, 0x08, 0x2B}},
      {{8, 9, 0}, {0x70, 0x01, 0x06}}, {{8, 10, 0}, {0x70, 0x01, 0x19}},
      {{8, 11, 0}, {0x70, 0x01, 0x1B}}, {{8, 12, 0}, {0x80, 0, 0}},
      {{9, 0, 0}, {0x60, 0, 0}},
      {{42, 1, 1}, {0x10, 0x02, 0}},  // unknown type: slot 1 keeps its default
  };
  // The defaults are rebuilt on every pass, so each case starts from the same map and no earlier
  // case leaks into it.
  for (const auto& c : cases) {
    const ButtonSlots defaults = DefaultButtonMap(100);
    ButtonSlots s = defaults;
    // No case here is a macro binding, so the macro argument is always std::nullopt.
    ApplyButtonFunction(s, 1, c.f, std::nullopt, defaults);
    EXPECT_EQ(SlotAt(s, 1), c.slot) << "type " << c.f.type << " value " << c.f.value;
    EXPECT_EQ(SlotAt(s, 0), (Slot{0x10, 0x01, 0}));  // neighbours untouched
    EXPECT_EQ(SlotAt(s, 2), (Slot{0x10, 0x04, 0}));
  }
}

// Type 6 keeps the 0x60 code and picks the second byte from the value: 1 gives 4 and 2 gives 1. An
// unknown value keeps the default's second byte, which is 3 on slot 5 of type 111.
TEST(ButtonMap, SpecialFunctionKeepsDefaultBytes) {
  const ButtonSlots defaults = DefaultButtonMap(111);  // slot 5 default 0x60 0x03 0x00
  struct Case { int v; Slot slot; };
  for (const auto& c : {Case{1, {0x60, 4, 0}}, Case{2, {0x60, 1, 0}}, Case{7, {0x60, 3, 0}}}) {
    ButtonSlots s = defaults;
    ApplyButtonFunction(s, 5, {6, c.v, 0}, std::nullopt, defaults);
    EXPECT_EQ(SlotAt(s, 5), c.slot) << c.v;
  }
  // On slot 7, whose default is all zero, an unknown value leaves 0x60 0x00 0x00.
  ButtonSlots s = defaults;
  // The fallback copies the slot's own default byte rather than a fixed number, so on an all-zero
  // slot the result is 0x60 0 0.
  ApplyButtonFunction(s, 7, {6, 7, 0}, std::nullopt, defaults);
  EXPECT_EQ(SlotAt(s, 7), (Slot{0x60, 0, 0}));
}

// A type-4 binding writes 0x90, a mode byte and a third byte taken from the play mode. In these
// cases the low nibble of the mode byte is the slot (3 here; the session test shows slot 8 giving
// 0x28). Modes 1 and 3 both give a high nibble of 1, and mode 2 gives 4. Mode 0 gives 2 and
// carries the count as the third byte, falling to 0x03 0 when the count is 0.
TEST(ButtonMap, MacroPlayModes) {
  struct Case { std::optional<MacroPlayMode> macro; Slot slot; };
  const Case cases[] = {
      {MacroPlayMode{1, 1}, {0x90, 0x13, 0}},
      {MacroPlayMode{3, 1}, {0x90, 0x13, 0}},
      {MacroPlayMode{2, 1}, {0x90, 0x43, 0}},
      {MacroPlayMode{0, 5}, {0x90, 0x23, 5}},
      {MacroPlayMode{0, 0}, {0x90, 0x03, 0}},
      {std::nullopt, {0x10, 0x08, 0}},  // the macro does not exist: default stays
  };
  for (const auto& c : cases) {
    const ButtonSlots defaults = DefaultButtonMap(100);
    ButtonSlots s = defaults;
    // The macro id 17 appears nowhere in the expected bytes; only the play mode passed beside it
    // shapes the slot.
    ApplyButtonFunction(s, 3, {4, 17, 0}, c.macro, defaults);
    EXPECT_EQ(SlotAt(s, 3), c.slot);
  }
}

// Negative slots and slots of 9 or more change nothing. The frame that follows is 33 bytes long,
// with byte 1 at 0x09, byte 3 at 0x01 and byte 4 at 0x0F. Slot k starts at byte 5 + 3k.
TEST(ButtonMap, SlotsOutsideTheFrameAreIgnored) {
  const ButtonSlots defaults = DefaultButtonMap(100);
  for (int slot : {-1, -100, 9, 200}) {
    ButtonSlots s = defaults;
    ApplyButtonFunction(s, slot, {9, 0, 0}, std::nullopt, defaults);
    EXPECT_EQ(s, defaults) << slot;
  }
  const Frame f = BuildButtonMapFrame(defaults);
  EXPECT_EQ(f.length, 33u);
  EXPECT_EQ(f[1], 0x09);
  EXPECT_EQ(f[3], 0x01);
  EXPECT_EQ(f[4], 0x0F);
  EXPECT_EQ(f[5], 0x10);
  // Worked: slot 5 starts at 5 + 3 × 5 = 20, so bytes 20 to 22 hold its default 0x40 0x01 0.
  EXPECT_EQ(f[20], 0x40);  // slot 5 at bytes 20-22
  EXPECT_EQ(f[21], 0x01);
}

// Both virtual-key codes (160 to 165, 91, 92) and HID usages 224 to 231 map to the same eight
// modifier bits: left Ctrl, Shift, Alt and Win are 0x01 to 0x08, and the right ones are 0x10 to
// 0x80. Any other code, such as 0, 4, 65 or 232, comes back unchanged rather than as 0.
TEST(ModifierBits, VirtualKeysAndUsages) {
  const std::pair<int, int> cases[] = {
      {162, 0x01}, {224, 0x01}, {160, 0x02}, {225, 0x02}, {164, 0x04}, {226, 0x04},
      {91, 0x08},  {227, 0x08}, {163, 0x10}, {228, 0x10}, {161, 0x20}, {229, 0x20},
      {165, 0x40}, {230, 0x40}, {92, 0x80},  {231, 0x80}, {0, 0}, {4, 4}, {65, 65}, {232, 232},
  };
  for (auto [code, bit] : cases) EXPECT_EQ(ModifierBitFromKey(code), bit) << code;
}

// Usages of the few keys these tests record.
int TestUsage(int vk) { return vk == 65 ? 4 : vk == 66 ? 5 : 0; }

// Flattens four-int records into bytes, truncating each int to uint8_t.
std::vector<uint8_t> Events(std::initializer_list<std::array<int, 4>> events) {
  std::vector<uint8_t> v;
  for (const auto& e : events)
    for (int b : e) v.push_back(static_cast<uint8_t>(b));
  return v;
}

// Each event is four bytes: a code, a 16-bit little-endian delay and a usage or modifier bit. Keys
// use 0x30 for press and 0xB0 for release, modifiers 0x20 and 0xA0, and mouse buttons 0x10 and
// 0x90. Delay steps add to the previous event, and delays before the first event go onto it (30 +
// 20 = 50). An event with no delay gets 1. A delay of 300 (0x012C) is written as 0x2C 0x01, and
// 80000 is held at 0xFFFF. Unknown step types are dropped, and a list of only delays encodes to
// nothing.
TEST(MacroEvents, Encoding) {
  struct Case { const char* name; std::vector<MacroStep> steps; std::vector<uint8_t> events; };
  const Case cases[] = {
      {"press, 100 ms, release", {{2, 65}, {1, 100}, {3, 65}},
       Events({{0x30, 100, 0, 4}, {0xB0, 1, 0, 4}})},
      {"no delay between two events gives 1", {{2, 65}, {3, 65}},
       Events({{0x30, 1, 0, 4}, {0xB0, 1, 0, 4}})},
      {"delays before the first event count after it", {{1, 30}, {1, 20}, {2, 65}, {3, 65}},
       Events({{0x30, 50, 0, 4}, {0xB0, 1, 0, 4}})},
      {"a trailing delay goes to the last event", {{2, 65}, {3, 65}, {1, 300}},
       Events({{0x30, 1, 0, 4}, {0xB0, 0x2C, 0x01, 4}})},
      {"modifiers send their bit", {{2, 160}, {2, 65}, {3, 65}, {3, 160}, {2, 92}},
       Events({{0x20, 1, 0, 0x02}, {0x30, 1, 0, 4}, {0xB0, 1, 0, 4}, {0xA0, 1, 0, 0x02},
               {0x20, 1, 0, 0x80}})},
      {"mouse buttons and unknown records", {{4, 0x101}, {7, 3}, {5, 1}},
       Events({{0x10, 1, 0, 0x01}, {0x90, 1, 0, 0x01}})},
      {"delays are held to 16 bits", {{2, 66}, {1, 40000}, {1, 40000}, {3, 66}},
       Events({{0x30, 0xFF, 0xFF, 5}, {0xB0, 1, 0, 5}})},
      {"only delays", {{1, 10}, {1, 20}}, {}},
  };
  // TestUsage stands in for the key-to-usage lookup, so only keys 65 and 66 get usages 4 and 5.
  for (const auto& c : cases) EXPECT_EQ(EncodeMacroEvents(c.steps, TestUsage), c.events) << c.name;
}

// The last byte i+1 makes every event distinct, so a reordered or lost event shows up in the
// joined comparison.
std::vector<uint8_t> NEvents(int n) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) v.insert(v.end(), {0x30, 1, 0, static_cast<uint8_t>(i + 1)});
  return v;
}

// The payload is the slot byte plus four bytes per event, so L = 1 + 4n. Each part carries at most
// 27 payload bytes from byte 5, with the count in byte 4. Byte 3 is 0x01 for a single part;
// otherwise its high nibble is the part index and its low nibble the part count. Worked: 7 events
// give L = 29, which splits into 27 + 2 as parts 0x02 and 0x12. Zero events still send the slot
// byte alone.
TEST(MacroFrames, SplitIntoParts) {
  struct Case { int events; std::vector<std::pair<int, int>> partAndLength; };
  const Case cases[] = {
      {0, {{0x01, 1}}},
      {6, {{0x01, 25}}},
      {7, {{0x02, 27}, {0x12, 2}}},                // L = 29
      {13, {{0x02, 27}, {0x12, 26}}},              // L = 53
      {20, {{0x03, 27}, {0x13, 27}, {0x23, 27}}},  // L = 81: the last part is full
      {101, {}},                                   // L = 405: fifteen full parts
  };
  for (const auto& c : cases) {
    const auto events = NEvents(c.events);
    const auto frames = BuildMacroFrames(3, events);
    ASSERT_TRUE(frames) << c.events;
    // 405 bytes is exactly 15 × 27, so the last part 0xEF (index 14, count 15) is full.
    if (c.events == 101) {
      ASSERT_EQ(frames->size(), 15u);
      EXPECT_EQ((*frames)[14][3], 0xEF);
      EXPECT_EQ((*frames)[14][4], 27);
    } else {
      ASSERT_EQ(frames->size(), c.partAndLength.size()) << c.events;
      for (size_t k = 0; k < frames->size(); ++k) {
        EXPECT_EQ((*frames)[k][3], c.partAndLength[k].first) << c.events << " part " << k;
        EXPECT_EQ((*frames)[k][4], c.partAndLength[k].second) << c.events << " part " << k;
      }
    }
    // The parts carry the slot byte and then every event byte, in order, nothing lost.
    std::vector<uint8_t> joined;
    for (const auto& f : *frames) {
      // Byte 1 of every part is 0x08, the code the session tests see for macro parts.
      EXPECT_EQ(f[1], 0x08);
      EXPECT_EQ(f.length, 33u);
      joined.insert(joined.end(), f.bytes.begin() + 5, f.bytes.begin() + 5 + f[4]);
    }
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined[0], 3);
    EXPECT_EQ(std::vector<uint8_t>(joined.begin() + 1, joined.end()), events);
  }
}

// 102 events make 409 bytes, which needs 16 parts, more than the fifteen the part byte counts up
// to. The result is an empty optional rather than a cut macro.
TEST(MacroFrames, RefusesMoreThanFifteenParts) {
  EXPECT_FALSE(BuildMacroFrames(0, NEvents(102)));
  EXPECT_FALSE(BuildMacroFrames(0, NEvents(500)));
}

// Byte 4 is the body length and byte 5 the mode. Byte 6 packs brightness in the high nibble and
// speed in the low one, so 3 and 2 give 0x32. Mode 2's length of 24 is mode + byte 6 + a colour
// count of 7 + 7 × 3 colour bytes. Mode 3's length of 5 is mode + byte 6 + one colour.
TEST(LightingFrames, PerMode) {
  LightingValues light;
  light.brightness = 3;
  light.speed = 2;
  // Each colour's low byte is written first. Worked: n = 6 gives 0x070E15, which reads back at
  // bytes 26 to 28 as 21, 14, 7.
  for (int n = 0; n < 7; ++n) light.colors[n] = 0x010203 * (n + 1);  // red = 3(n+1)
  struct Case { int mode; int length; };
  for (const auto& c : {Case{0, 2}, Case{4, 2}, Case{5, 2}, Case{1, 3}, Case{2, 24}, Case{3, 5}}) {
    light.mode = c.mode;
    const Frame f = BuildLightingFrame(light);
    EXPECT_EQ(f.length, 65u);
    EXPECT_EQ(f[1], 0x05);
    EXPECT_EQ(f[3], 0x01);
    EXPECT_EQ(f[4], c.length) << c.mode;
    EXPECT_EQ(f[5], c.mode);
    EXPECT_EQ(f[6], 0x32);
  }
  light.mode = 2;
  Frame f = BuildLightingFrame(light);
  EXPECT_EQ(f[7], 7);
  EXPECT_EQ((std::array<int, 3>{f[8], f[9], f[10]}), (std::array<int, 3>{3, 2, 1}));
  EXPECT_EQ((std::array<int, 3>{f[26], f[27], f[28]}), (std::array<int, 3>{21, 14, 7}));
  EXPECT_EQ(f[29], 0);
  light.mode = 3;
  f = BuildLightingFrame(light);
  EXPECT_EQ((std::array<int, 4>{f[7], f[8], f[9], f[10]}), (std::array<int, 4>{3, 2, 1, 0}));
  light.mode = 9;  // unknown: refused, not even the header
  f = BuildLightingFrame(light);
  EXPECT_EQ(f[4], 0);
  EXPECT_EQ(f[5], 0);
  EXPECT_EQ(f[6], 0);
}

// Only modes 0-5 have a body the mice read; any other mode would go out as a bare header,
// which the mouse takes as a mode of its own with no colours. Such a frame is refused: length
// 0, which the transport never writes.
TEST(LightingFrames, UnknownModesAreRefused) {
  LightingValues light;
  light.brightness = 15;
  light.colors.fill(0xFFFFFF);
  // 256 and 0x102 are refused even though their low bytes are 0 and 2. The mode is therefore
  // checked as a whole int, not truncated to a byte first.
  for (int mode : {-1, 6, 7, 9, 0x42, 255, 256, 0x102, 1 << 20}) {
    light.mode = mode;
    const Frame f = BuildLightingFrame(light);
    EXPECT_TRUE(f.refused()) << mode;
    EXPECT_EQ(f.length, 0u) << mode;
  }
  for (int mode = 0; mode <= 5; ++mode) {
    light.mode = mode;
    EXPECT_FALSE(BuildLightingFrame(light).refused()) << mode;
  }
}

// Each value is held to 0 to 15 before packing: 16 becomes 0xF and negatives become 0. Worked: 1
// and 16 give 0x1F, and -1 and -5 give 0x00.
TEST(LightingFrames, BrightnessAndSpeedStayInTheirNibbles) {
  struct Case { int brightness; int speed; int byte6; };
  for (const auto& c : {Case{4, 4, 0x44}, Case{16, 0, 0xF0}, Case{1, 16, 0x1F},
                        Case{-1, -5, 0x00}, Case{15, 15, 0xFF}}) {
    LightingValues light;
    light.mode = 0;
    light.brightness = c.brightness;
    light.speed = c.speed;
    EXPECT_EQ(BuildLightingFrame(light)[6], c.byte6) << c.brightness << "/" << c.speed;
  }
}

}  // namespace
}  // namespace tavrick
