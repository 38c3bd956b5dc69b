/*
 * Builds the frame payloads for button maps, macros and lighting from values the caller passes in.
 * A button map starts from DefaultButtonMap; ApplyButtonFunction overwrites one three-byte slot
 * per stored assignment, and BuildButtonMapFrame copies the finished slots into a frame. Macro
 * records pass through EncodeMacroEvents into 4-byte events, then through BuildMacroFrames, which
 * puts the slot byte first and splits the buffer into numbered parts. BuildLightingFrame picks a
 * payload layout by mode and sets the frame's length byte to that layout's size.
 */
#include "device/ButtonReports.h"

#include <algorithm>
#include <cstring>

#include "store/KeyFunction.h"

namespace tavrick {

namespace {

// Keeps only the low byte, so 0x1234 gives 0x34 and -1 gives 0xFF; every value written into a slot
// or event passes through it.
uint8_t Low(int v) { return static_cast<uint8_t>(v & 0xFF); }

// Slot n covers bytes 3n to 3n+2, so slot 2 writes indices 6, 7 and 8; callers keep n within 0-8.
void SetSlot(ButtonSlots& s, int slot, int a, int b, int c) {
  s[3 * slot] = Low(a);
  s[3 * slot + 1] = Low(b);
  s[3 * slot + 2] = Low(c);
}

bool IsModifierUsage(int usage) { return usage >= 224 && usage <= 231; }

using wire::kEventKeyDown;
using wire::kEventKeyUp;
using wire::kEventModifierDown;
using wire::kEventModifierUp;
using wire::kEventMouseDown;
using wire::kEventMouseUp;
constexpr size_t kEventBytes = wire::kMacroEventBytes;

template <class Payload>
void Put(Frame& f, const Payload& payload) {
  // Compilation stops for any payload type that wire::kFitsFrame rejects, so the memcpy only ever
  // copies accepted layouts.
  static_assert(wire::kFitsFrame<Payload>);
  std::memcpy(f.data() + kFrameData, &payload, sizeof payload);
}

// Writes the delay little-endian into bytes 1 and 2 of the event at `at`, clamped to 0-65535, so
// 70000 becomes 0xFF 0xFF and a negative sum becomes 0.
void SetDelay(std::vector<uint8_t>& events, size_t at, long delay) {
  const int d = static_cast<int>(std::clamp<long>(delay, 0, 0xFFFF));
  events[at + 1] = Low(d);
  events[at + 2] = Low(d >> 8);
}

}  // namespace

// Slots 0-4 are the same for every model; only slots 5 and 6 depend on the type, slot 6 stays zero
// for types other than 111, 117 and 120, and slots 7 and 8 always stay zero.
ButtonSlots DefaultButtonMap(int deviceType) {
  ButtonSlots s{};
  SetSlot(s, 0, action::kMouse, 0x01, 0);  // left
  SetSlot(s, 1, action::kMouse, 0x02, 0);  // right
  SetSlot(s, 2, action::kMouse, 0x04, 0);  // middle
  SetSlot(s, 3, action::kMouse, 0x08, 0);  // back
  SetSlot(s, 4, action::kMouse, 0x10, 0);  // forward
  if (deviceType == 111) {
    SetSlot(s, 5, action::kSpecial, 0x03, 0);
    SetSlot(s, 6, action::kDpi, 0x01, 0);
  } else {
    SetSlot(s, 5, action::kDpi, 0x01, 0);
    if (deviceType == 117 || deviceType == 120) SetSlot(s, 6, action::kSpecial, 0x04, 0);
  }
  return s;
}

void ApplyButtonFunction(ButtonSlots& s, int i, const ButtonFunction& f,
                         const std::optional<MacroPlayMode>& macro, const ButtonSlots& defaults) {
  if (i < 0 || i >= kButtonSlots) return;
  const int v = f.value;
  const int w = f.value2;
  // The slot bytes of every fixed function come from the key-function table, the one
  // encoding the store, the description files and this report share.
  const KeyFunctionInfo* info = FindKeyFunction(f.type, v);
  // With no table entry, a special function keeps the default parameters, a type with a fallback
  // slot takes all three fallback bytes, and anything else leaves the slot as it already was.
  if (info == nullptr) {
    if (f.type == kFuncSpecial) {
      // An unlisted special function still marks the slot special; its parameters stay.
      SetSlot(s, i, action::kSpecial, defaults[3 * i + 1], defaults[3 * i + 2]);
    } else if (const uint8_t* fallback = FallbackSlot(f.type)) {
      SetSlot(s, i, fallback[0], fallback[1], fallback[2]);
    }
    return;  // any other type keeps the default slot
  }
  switch (info->rule) {
    case SlotRule::kFixed:
      SetSlot(s, i, info->slot[0], info->slot[1], info->slot[2]);
      return;
    case SlotRule::kKeepParameters:
      // The table's non-zero first parameter replaces the default's; the second never does.
      SetSlot(s, i, info->slot[0], info->slot[1] != 0 ? info->slot[1] : defaults[3 * i + 1],
              defaults[3 * i + 2]);
      return;
    case SlotRule::kFromValues:
      break;
  }
  switch (f.type) {
    case kFuncKeyboard: {  // modifier mask, then the usage; a modifier usage gives its bit
      const int key = Low(v);
      // With no mask, a modifier usage becomes its own bit in parameter 1, so usage 225 gives
      // (kKey, 0x02, 0); otherwise the mask fills parameter 1, so mask 0x01 with usage 4 gives
      // (kKey, 0x01, 4).
      if (w == 0 && IsModifierUsage(key))
        SetSlot(s, i, action::kKey, ModifierBitFromKey(key), 0x00);
      else
        SetSlot(s, i, action::kKey, w, IsModifierUsage(key) ? ModifierBitFromKey(key) : key);
      break;
    }
    case kFuncMacro:  // played from the mouse's macro store under the slot index
      // Without a play mode the slot keeps what it had. Otherwise play types 1 and 3 add flag 0x10
      // to the index and type 2 adds 0x40; any other type adds 0x20 plus the count when playTimes
      // is at least 1, so slot 3 played 5 times gives (kMacro, 0x23, 5).
      if (!macro) break;
      if (macro->playType == 1 || macro->playType == 3)
        SetSlot(s, i, action::kMacro, i | 0x10, 0);
      else if (macro->playType == 2)
        SetSlot(s, i, action::kMacro, i | 0x40, 0);
      else if (macro->playTimes >= 1)
        SetSlot(s, i, action::kMacro, i | 0x20, macro->playTimes);
      else
        SetSlot(s, i, action::kMacro, i, 0);
      break;
    case kFuncFire:  // two numbers
      SetSlot(s, i, action::kFire, v, w);
      break;
    default:
      break;
  }
}

Frame BuildButtonMapFrame(const ButtonSlots& slots) {
  Frame f = MakeFrame(cmd::kButtons, kShortFrameLength, kSinglePart, wire::kButtonMapLength);
  std::copy(slots.begin(), slots.end(), f.bytes.begin() + kFrameData);
  return f;
}

int ModifierBitFromKey(int code) {
  switch (code) {
    case 162: case 224: return 0x01;  // left Ctrl
    case 160: case 225: return 0x02;  // left Shift
    case 164: case 226: return 0x04;  // left Alt
    case 91: case 227: return 0x08;   // left Win
    case 163: case 228: return 0x10;  // right Ctrl
    case 161: case 229: return 0x20;  // right Shift
    case 165: case 230: return 0x40;  // right Alt
    case 92: case 231: return 0x80;   // right Win
    default: return code;
  }
}

bool IsModifierVirtualKey(int vk) { return (vk >= 160 && vk <= 165) || vk == 91 || vk == 92; }

std::vector<uint8_t> EncodeMacroEvents(const std::vector<MacroStep>& steps,
                                       int (*keyUsage)(int virtualKey)) {
  std::vector<uint8_t> events;
  events.reserve(steps.size() * kEventBytes);
  // pending sums the delay records seen since the last event; haveEvent tells whether an event
  // exists whose delay bytes can receive that sum.
  long pending = 0;  // delay summed since the last event
  bool haveEvent = false;
  for (size_t n = 0; n < steps.size(); ++n) {
    const MacroStep& step = steps[n];
    // A negative delay counts as 0. On the final record the sum overwrites the last event's delay
    // as it is, even when that is 0, and is dropped when there is no event.
    if (step.type == 1) {
      pending += std::max(step.value, 0);
      if (n + 1 == steps.size()) {
        if (haveEvent) SetDelay(events, events.size() - kEventBytes, pending);
        pending = 0;
      }
      continue;
    }
    // Each new event settles the previous event's delay at no less than 1 ms. For down A, delay
    // 30, delay 20, up A, the down event gets 50 and the up event keeps its 1.
    if (haveEvent) {
      // Delays before the first event count towards the delay after it.
      SetDelay(events, events.size() - kEventBytes, std::max(pending, 1L));
      pending = 0;
    }
    uint8_t code = 0;
    int value = 0;
    const bool modifier = IsModifierVirtualKey(step.value);
    switch (step.type) {
      case 2:
        code = modifier ? kEventModifierDown : kEventKeyDown;
        value = modifier ? ModifierBitFromKey(step.value) : keyUsage(step.value);
        break;
      case 3:
        code = modifier ? kEventModifierUp : kEventKeyUp;
        value = modifier ? ModifierBitFromKey(step.value) : keyUsage(step.value);
        break;
      case 4: code = kEventMouseDown; value = step.value; break;
      case 5: code = kEventMouseUp; value = step.value; break;
      // An unknown record has already settled the previous event's delay above, but it appends
      // nothing.
      default: continue;  // other records write nothing
    }
    events.insert(events.end(), {code, 0x01, 0x00, Low(value)});  // a new event waits 1 ms
    haveEvent = true;
  }
  return events;
}

std::optional<std::vector<Frame>> BuildMacroFrames(int slot, const std::vector<uint8_t>& events) {
  std::vector<uint8_t> buffer;
  buffer.reserve(events.size() + 1);
  buffer.push_back(Low(slot));
  buffer.insert(buffer.end(), events.begin(), events.end());
  const size_t total = buffer.size();
  std::vector<Frame> frames;
  // Six events give 1 + 24 = 25 bytes, so the frame's length byte is 25.
  if (total <= 25) {  // up to six events fit one frame
    Frame f = MakeFrame(cmd::kMacro, kShortFrameLength, kSinglePart, Low(static_cast<int>(total)));
    std::copy(buffer.begin(), buffer.end(), f.bytes.begin() + kFrameData);
    frames.push_back(f);
    return frames;
  }
  // The count rounds up, and the part byte holds the index in its high nibble and the count in its
  // low nibble. With 27-byte parts, 61 bytes become 3 parts of 27, 27 and 7 bytes, and part 1 of 3
  // is 0x13.
  const size_t parts = (total + kMacroPartBytes - 1) / kMacroPartBytes;
  if (parts > static_cast<size_t>(kMaxMacroParts)) return std::nullopt;
  for (size_t k = 0; k < parts; ++k) {
    const size_t from = k * kMacroPartBytes;
    const size_t size = std::min(kMacroPartBytes, total - from);
    Frame f = MakeFrame(cmd::kMacro, kShortFrameLength, static_cast<uint8_t>(k * 16 + parts),
                        static_cast<uint8_t>(size));
    std::copy_n(buffer.begin() + static_cast<long>(from), size, f.bytes.begin() + kFrameData);
    frames.push_back(f);
  }
  return frames;
}

// Brightness and speed are each clamped to 0-15 and packed as brightness × 16 + speed, so 10 and 3
// give 0xA3.
Frame BuildLightingFrame(const LightingValues& light) {
  const wire::LightingHead head{
      Low(light.mode),
      static_cast<uint8_t>(std::clamp(light.brightness, 0, 15) * 16 + std::clamp(light.speed, 0, 15))};
  Frame f = MakeFrame(cmd::kLighting, kLongFrameLength, kSinglePart, 0);
  // put writes the payload's size into the length byte before the copy, so every mode's frame
  // declares exactly its own layout.
  auto put = [&f](const auto& payload) {
    f[kFrameLength] = static_cast<uint8_t>(sizeof payload);
    Put(f, payload);
    return f;
  };
  // Modes 0, 4 and 5 send only the head, mode 1 adds one zero byte, mode 2 sends the count and all
  // converted colours, and mode 3 sends only the first colour.
  switch (light.mode) {
    case 0: case 4: case 5:
      return put(wire::LightingPlainPayload{head});
    case 1:
      return put(wire::LightingPaddedPayload{head, 0});
    case 2: {
      wire::LightingColorsPayload payload{head, wire::kLightColors, {}};
      for (int n = 0; n < wire::kLightColors; ++n) payload.colors[n] = wire::ToRgb(light.colors[n]);
      return put(payload);
    }
    case 3:
      return put(wire::LightingColorPayload{head, wire::ToRgb(light.colors[0])});
    default:
      return Frame{.bytes = {}, .length = 0};  // refused
  }
}

}  // namespace tavrick
