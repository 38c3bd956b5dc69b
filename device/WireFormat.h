#pragma once
// The settings interface's wire format, written down once: frame lengths, header offsets and
// the checksum, command codes, reply and notification bytes, the device-information reply,
// the collections by usage, and the payload of every frame and reply as a packed struct.
// The builders and parsers (Reports.h, ButtonReports.h) and the transport (HidTransport.h)
// take their numbers from here. The emulator keeps names of its own on purpose
// (emulator/EmulatorWire.h): it is the tests' second opinion of this format.
//
// A frame is written behind report id 0x00, so frame byte n + 1 is device byte n: byte 0 the
// report id, 1 the command code, 2 the status, 3 the part, 4 the data length, 5-31 the data,
// 32 the checksum (the low byte of the sum of bytes 5-31), and in long frames bytes 33-64
// further data outside the checksum. Replies come without the report id: byte 0 the command
// code, byte 1 the status (0 = accepted), data from byte 4.
#include <cstddef>
#include <cstdint>

namespace tavrick {

// ---- frames --------------------------------------------------------------------------
inline constexpr size_t kShortFrameLength = 33;
inline constexpr size_t kLongFrameLength = 65;
inline constexpr size_t kFrameReportId = 0;
inline constexpr size_t kFrameCommand = 1;
inline constexpr size_t kFrameStatus = 2;
inline constexpr size_t kFramePart = 3;    // high nibble: index of the part, low: part count
inline constexpr size_t kFrameLength = 4;  // length of the data (by convention, see DPI)
inline constexpr size_t kFrameData = 5;    // first data byte, the first byte the checksum sums
inline constexpr size_t kFrameChecksum = 32;
inline constexpr uint8_t kSinglePart = 0x01;
static_assert(kFrameChecksum < kShortFrameLength);

// ---- replies -------------------------------------------------------------------------
inline constexpr size_t kReplyCode = 0;
inline constexpr size_t kReplyStatus = 1;
inline constexpr size_t kReplyData = 4;
inline constexpr uint8_t kStatusAccepted = 0;

// ---- command codes (device byte 0). A query is its write code plus 0x10 ----------------
namespace cmd {
inline constexpr uint8_t kReportRate = 0x02;
inline constexpr uint8_t kDpiLevels = 0x03;
inline constexpr uint8_t kDpiColors = 0x04;
inline constexpr uint8_t kLighting = 0x05;
inline constexpr uint8_t kLiftOff = 0x06;
inline constexpr uint8_t kPower = 0x07;
inline constexpr uint8_t kMacro = 0x08;
inline constexpr uint8_t kButtons = 0x09;
inline constexpr uint8_t kLightControl = 0x0E;
inline constexpr uint8_t kFactoryReset = 0x0F;
inline constexpr uint8_t kDeviceInfo = 0x10;
inline constexpr uint8_t kQuery11 = 0x11;
inline constexpr uint8_t kQueryReportRate = 0x12;
inline constexpr uint8_t kQueryDpiLevels = 0x13;
inline constexpr uint8_t kQueryDpiColors = 0x14;
inline constexpr uint8_t kQueryLighting = 0x15;
inline constexpr uint8_t kQueryLiftOff = 0x16;
inline constexpr uint8_t kQueryPower = 0x17;
inline constexpr uint8_t kQueryReceiverVersion = 0x20;
}  // namespace cmd

// ---- reports the mouse sends unasked (byte 0 their kind) -------------------------------
inline constexpr uint8_t kNotifyLink = 0xC0;  // [link, battery, charging]
inline constexpr uint8_t kNotifyDpi = 0xC2;   // [index << 4 | count]
inline constexpr size_t kNotifyLinkState = 1;  // 1: the mouse is linked
inline constexpr size_t kNotifyBattery = 2;    // 0: no battery news
inline constexpr size_t kNotifyCharging = 3;
inline constexpr size_t kNotifyDpiLevels = 1;  // current level high nibble, level count low
inline constexpr size_t kNotifyMinimumLength = 4;

// ---- the device-information reply (command 0x10) -------------------------------------
inline constexpr size_t kInfoDeviceId = 4;  // four bytes: identifier word (4-5), sensor (6), rate capability (7)
inline constexpr size_t kInfoDeviceIdLength = 4;
inline constexpr size_t kInfoCharging = 8;
inline constexpr size_t kInfoBattery = 9;
inline constexpr size_t kInfoLink = 10;
inline constexpr size_t kInfoMinimumReply = kInfoDeviceId + kInfoDeviceIdLength;  // the device id at least
inline constexpr size_t kInfoBufferSize = kLongFrameLength;

// ---- collections by usage page and usage ---------------------------------------------
inline constexpr uint16_t kSettingsPageVendor = 0xFF01;
inline constexpr uint16_t kSettingsUsageVendor = 0x0010;
inline constexpr uint16_t kSettingsPageGeneric = 0x0001;
inline constexpr uint16_t kSettingsUsageGeneric = 0x0000;
inline constexpr uint16_t kBootloaderUsagePage = 0xFFEF;
inline constexpr uint16_t kBootloaderUsage = 0x0000;

// ---- payloads ------------------------------------------------------------------------
// Each frame's data from byte 5 and each reply's data from byte 4, byte for byte. Frames are
// filled and replies read through a copy of these (never by casting the buffer), and every
// frame payload ends before the checksum.
namespace wire {

inline constexpr int kDpiLevelCount = 6;
inline constexpr int kLightColors = 7;

struct [[gnu::packed]] Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Colours are stored and handed around as red + green × 256 + blue × 65536.
constexpr Rgb ToRgb(int rgb) {
  return {static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
          static_cast<uint8_t>((rgb >> 16) & 0xFF)};
}
constexpr int FromRgb(const Rgb& c) { return c.red + c.green * 256 + c.blue * 65536; }

struct [[gnu::packed]] DpiCode {  // low byte first
  uint8_t low;
  uint8_t high;
};

struct [[gnu::packed]] ReportRatePayload {
  uint8_t code;  // 1 = 1000 Hz, 2 = 500 Hz, 4, 8, 16, 32, 64
};

// Written and read alike: each level's code twice.
struct [[gnu::packed]] DpiLevelsPayload {
  uint8_t indexAndCount;  // current level high nibble, level count low
  struct [[gnu::packed]] Level {
    DpiCode first;
    DpiCode second;
  } levels[kDpiLevelCount];
};

struct [[gnu::packed]] DpiColorsPayload {
  Rgb colors[kDpiLevelCount];
};

struct [[gnu::packed]] LiftOffPayload {
  uint8_t height;        // 1: 1.0 mm, 2: 2.0 mm
  uint8_t secondOption;  // sensor flag bit 8
  uint8_t firstOption;   // sensor flag bit 4
  uint8_t reserved[2];
};

struct [[gnu::packed]] PowerPayload {
  uint8_t sleepLight;         // sleep time in units of 10 s
  uint8_t moveWakeup;         // wake on movement
  uint8_t moveCloseLight;     // lights off while moving
  uint8_t buttonRespondTime;  // button response time
};

inline constexpr uint8_t kFactoryResetConfirm = 0xFF;
struct [[gnu::packed]] FactoryResetPayload {
  uint8_t confirm;
};

inline constexpr uint8_t kLightControlDefaults = 0x42;
struct [[gnu::packed]] LightControlPayload {
  uint8_t control;
  uint8_t reserved[3];
};

// The lighting frame's data differs by mode; its length byte is the payload's size. Modes
// other than these are not sent.
struct [[gnu::packed]] LightingHead {
  uint8_t mode;
  uint8_t brightnessAndSpeed;  // brightness high nibble, speed low
};
struct [[gnu::packed]] LightingPlainPayload {  // modes 0, 4 and 5
  LightingHead head;
};
struct [[gnu::packed]] LightingPaddedPayload {  // mode 1: one byte 0 follows
  LightingHead head;
  uint8_t zero;
};
struct [[gnu::packed]] LightingColorsPayload {  // mode 2: the colour count, seven colours
  LightingHead head;
  uint8_t colorCount;
  Rgb colors[kLightColors];
};
struct [[gnu::packed]] LightingColorPayload {  // mode 3: one colour
  LightingHead head;
  Rgb color;
};

// The button map: nine slots of action, parameter 1, parameter 2.
inline constexpr int kButtonSlotCount = 9;
inline constexpr uint8_t kButtonMapLength = 0x0F;  // the length byte the mice expect
struct [[gnu::packed]] ButtonSlot {
  uint8_t action;
  uint8_t first;
  uint8_t second;
};

// A macro part: up to 27 bytes; the first part starts with the slot. A macro is a run of
// four-byte events: the event code, the delay after it (16 bits, low byte first), the value.
inline constexpr size_t kMacroPartBytes = 27;
inline constexpr size_t kMacroEventBytes = 4;
inline constexpr uint8_t kEventMouseDown = 0x10;
inline constexpr uint8_t kEventModifierDown = 0x20;
inline constexpr uint8_t kEventKeyDown = 0x30;
inline constexpr uint8_t kEventMouseUp = 0x90;
inline constexpr uint8_t kEventModifierUp = 0xA0;
inline constexpr uint8_t kEventKeyUp = 0xB0;

struct [[gnu::packed]] DeviceInfoPayload {
  uint8_t identifierLow;
  uint8_t identifierHigh;
  uint8_t sensor;
  uint8_t rateCapability;
  uint8_t charging;
  uint8_t battery;
  uint8_t link;
};

struct [[gnu::packed]] LightStatePayload {
  uint8_t mode;
  uint8_t brightnessAndSpeed;
};

struct [[gnu::packed]] ReceiverVersionPayload {
  uint8_t major;
  uint8_t minor;
};

// A frame payload fits between the header and the checksum.
template <class Payload>
inline constexpr bool kFitsFrame = kFrameData + sizeof(Payload) <= kFrameChecksum;

static_assert(sizeof(DpiLevelsPayload) == 25 && kFitsFrame<DpiLevelsPayload>);
static_assert(sizeof(DpiColorsPayload) == 18 && kFitsFrame<DpiColorsPayload>);
static_assert(sizeof(LiftOffPayload) == 5 && kFitsFrame<LiftOffPayload>);
static_assert(sizeof(PowerPayload) == 4 && kFitsFrame<PowerPayload>);
static_assert(sizeof(FactoryResetPayload) == 1 && kFitsFrame<FactoryResetPayload>);
static_assert(sizeof(LightControlPayload) == 4 && kFitsFrame<LightControlPayload>);
static_assert(sizeof(LightingPlainPayload) == 2 && sizeof(LightingPaddedPayload) == 3);
static_assert(sizeof(LightingColorsPayload) == 24 && kFitsFrame<LightingColorsPayload>);
static_assert(sizeof(LightingColorPayload) == 5 && kFitsFrame<LightingColorPayload>);
static_assert(kFrameData + kButtonSlotCount * sizeof(ButtonSlot) == kFrameChecksum);
static_assert(kFrameData + kMacroPartBytes == kFrameChecksum);
// The device-information payload is the reply's bytes 4-10.
static_assert(kReplyData + sizeof(DeviceInfoPayload) == kInfoLink + 1);
static_assert(kReplyData + offsetof(DeviceInfoPayload, charging) == kInfoCharging);

}  // namespace wire

// Action codes of a button slot.
namespace action {
inline constexpr uint8_t kMouse = 0x10;
inline constexpr uint8_t kWheel = 0x20;
inline constexpr uint8_t kFire = 0x30;
inline constexpr uint8_t kDpi = 0x40;
inline constexpr uint8_t kSpecial = 0x60;  // parameter 0 disables the button
inline constexpr uint8_t kKey = 0x70;
inline constexpr uint8_t kConsumer = 0x80;
inline constexpr uint8_t kMacro = 0x90;
}  // namespace action

}  // namespace tavrick
