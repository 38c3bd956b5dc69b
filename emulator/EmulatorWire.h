#pragma once
// The wire format as the emulated mice read it, named here once for the emulator's files. The
// emulator keeps its own names on purpose: it is the tests' second opinion of the format, so it
// never takes the program's (device/) constants. Not for use outside emulator/.
#include <cstddef>
#include <cstdint>

namespace tavrick::emu::wire {

// A settings report as the device sees it, without the report id: the command code, a status
// in replies, the part of a macro transfer, the payload's length, the payload, and the
// checksum (the low byte of the sum of bytes 4 to 30).
inline constexpr size_t kCode = 0;
inline constexpr size_t kStatus = 1;
inline constexpr size_t kPart = 2;
inline constexpr size_t kLength = 3;
inline constexpr size_t kPayload = 4;
inline constexpr size_t kChecksumFirst = 4;
inline constexpr size_t kChecksumLast = 30;
inline constexpr size_t kChecksum = 31;
inline constexpr size_t kDeviceReport = 64;  // device bytes of one settings output report

// Command codes: writes of the settings, then the queries that read them back.
inline constexpr uint8_t kSetReportRate = 0x02;
inline constexpr uint8_t kSetDpiLevels = 0x03;
inline constexpr uint8_t kSetDpiColors = 0x04;
inline constexpr uint8_t kSetLighting = 0x05;
inline constexpr uint8_t kSetLiftOff = 0x06;
inline constexpr uint8_t kSetPower = 0x07;
inline constexpr uint8_t kSetMacro = 0x08;
inline constexpr uint8_t kSetButtons = 0x09;
inline constexpr uint8_t kLightControl = 0x0E;
inline constexpr uint8_t kFactoryReset = 0x0F;
inline constexpr uint8_t kDeviceInfo = 0x10;
inline constexpr uint8_t kReleaseNumber = 0x11;
inline constexpr uint8_t kGetReportRate = 0x12;
inline constexpr uint8_t kGetDpiLevels = 0x13;
inline constexpr uint8_t kGetDpiColors = 0x14;
inline constexpr uint8_t kGetLighting = 0x15;
inline constexpr uint8_t kGetLiftOff = 0x16;
inline constexpr uint8_t kGetPower = 0x17;
inline constexpr uint8_t kReceiverVersion = 0x20;  // only a receiver answers it

// Payload values and sizes.
inline constexpr uint8_t kLightControlDefaults = 0x42;  // the light control that restores the lighting
inline constexpr uint8_t kFactoryResetConfirm = 0xFF;   // the only byte a factory reset accepts
inline constexpr int kDpiLevels = 6;                    // each level twice, 16 bits little-endian
inline constexpr size_t kDpiColorBytes = 18;            // six RGB triples
inline constexpr size_t kLiftOffBytes = 5;
inline constexpr size_t kPowerBytes = 4;
inline constexpr size_t kButtonBytes = 27;              // nine three-byte slots
inline constexpr size_t kMacroPartBytes = 27;           // the most one macro part carries
inline constexpr size_t kLightingReplyBytes = 27;

// The device-information reply: the four-byte device id, then charging, battery and link.
inline constexpr size_t kInfoDeviceId = 4;
inline constexpr size_t kInfoCharging = 8;
inline constexpr size_t kInfoBattery = 9;
inline constexpr size_t kInfoLink = 10;

// Reports the mouse sends by itself (byte 0), 32 bytes long.
inline constexpr uint8_t kLinkNotification = 0xC0;  // link, battery, charging
inline constexpr uint8_t kDpiNotification = 0xC2;   // level count (low nibble), level (high)
inline constexpr size_t kNotificationReport = 32;

// Bootloader reports (usage page 0xFFEF), report id included.
inline constexpr size_t kBootloaderReport = 64;
inline constexpr uint8_t kBootloaderReportId = 0x05;

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace tavrick::emu::wire
