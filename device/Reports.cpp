/*
 * Builds the byte frames of the settings commands and turns the mouse's replies back into plain
 * values. Each builder starts from MakeFrame, which writes the header, then copies one wire
 * payload struct behind it with Put. Each parser goes through Read, which gives nothing unless the
 * reply is long enough and answers the query that was sent, and then converts the payload's fields
 * to ints. DPI values go through the sensor's code table (DpiToCode, CodeToDpi), and each code
 * travels as a low byte and a high byte.
 */
#include "device/Reports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "store/DpiCodes.h"

namespace tavrick {

namespace {

// Keeps only the low 8 bits, so 500 (0x1F4) becomes 0xF4.
uint8_t Low(int v) { return static_cast<uint8_t>(v & 0xFF); }

// A payload copied into the frame after its header; it ends before the checksum.
template <class Payload>
void Put(Frame& f, const Payload& payload) {
  static_assert(wire::kFitsFrame<Payload>);
  // The copy is bytewise, so the payload struct's memory layout is exactly the byte order on the
  // wire.
  std::memcpy(f.data() + kFrameData, &payload, sizeof payload);
}

// A reply's payload, when the reply answers the query that was sent and holds the first
// `used` bytes of it (what the parser reads); bytes beyond the reply read as zero.
template <class Payload>
std::optional<Payload> Read(const uint8_t* reply, size_t length, uint8_t query,
                            size_t used = sizeof(Payload)) {
  // `used` can be smaller than the payload, which lets a parser accept a reply that ends before
  // fields it never reads.
  if (reply == nullptr || length < kReplyData + used || reply[kReplyCode] != query)
    return std::nullopt;
  Payload payload{};
  // The length test above makes `length - kReplyData` at least `used`, so it cannot wrap. Bytes
  // the reply lacks keep the zeroes from the value-initialisation.
  std::memcpy(&payload, reply + kReplyData, std::min(sizeof payload, length - kReplyData));
  return payload;
}

// Splits a 16-bit code low byte first: 0x0123 gives low 0x23 and high 0x01. FromCode puts them
// back together.
wire::DpiCode ToCode(uint16_t code) { return {Low(code), Low(code >> 8)}; }
uint16_t FromCode(const wire::DpiCode& c) { return static_cast<uint16_t>(c.low | c.high << 8); }

}  // namespace

// The other bytes stay zero from Frame's initialiser, and `length` decides how many bytes the
// transport writes.
Frame MakeFrame(uint8_t command, size_t length, uint8_t part, uint8_t dataLength) {
  Frame f;
  f.length = length;
  f[kFrameReportId] = 0x00;
  f[kFrameCommand] = command;
  f[kFrameStatus] = kStatusAccepted;
  f[kFramePart] = part;
  f[kFrameLength] = dataLength;
  return f;
}

// The status, part and length bytes stay zero, unlike MakeFrame, which writes kStatusAccepted.
Frame MakeQuery(uint8_t queryCode) {
  Frame f;
  f.length = kShortFrameLength;
  f[kFrameCommand] = queryCode;
  return f;
}

// 0 becomes 1 and 9 becomes kMaxDpiLevels.
int LimitDpiCount(int count) { return std::clamp(count, 1, kMaxDpiLevels); }

// An index outside the range falls back to 0 rather than being clamped: index 5 with count 3 gives
// 0.
int LimitDpiIndex(int index, int count) {
  return index >= 0 && index < LimitDpiCount(count) ? index : 0;
}

Frame BuildReportRateFrame(int reportRate) {
  Frame f = MakeFrame(cmd::kReportRate, kLongFrameLength, kSinglePart, 1);
  Put(f, wire::ReportRatePayload{Low(reportRate)});
  return f;
}

Frame BuildDpiLevelsFrame(const DpiLevels& levels, int sensorCode, const DpiRange& range) {
  // Byte 4 is 0x25 on every model, not the data length; the mice expect it so.
  Frame f = MakeFrame(cmd::kDpiLevels, kShortFrameLength, kSinglePart, 0x25);
  const int count = LimitDpiCount(levels.count);
  const int index = LimitDpiIndex(levels.index, count);
  wire::DpiLevelsPayload payload{};
  // The index goes in the high nibble and the count in the low one: index 2 with count 4 gives
  // 0x24. ParseDpiLevels splits the byte the same way.
  payload.indexAndCount = static_cast<uint8_t>(index * 16 + count);
  // All six levels are written, even those beyond the count. Each level's DPI is limited to the
  // sensor's range and converted to its code, and the code is stored in both copies.
  for (int n = 0; n < kMaxDpiLevels; ++n) {
    const wire::DpiCode code = ToCode(DpiToCode(sensorCode, LimitDpi(levels.values[n], range)));
    payload.levels[n] = {code, code};
  }
  Put(f, payload);
  return f;
}

Frame BuildDpiColorsFrame(const std::array<int, kMaxDpiLevels>& colors) {
  wire::DpiColorsPayload payload{};
  Frame f = MakeFrame(cmd::kDpiColors, kLongFrameLength, kSinglePart, sizeof payload);
  // Each stored colour int is split into its red, green and blue bytes by wire::ToRgb.
  for (int n = 0; n < kMaxDpiLevels; ++n) payload.colors[n] = wire::ToRgb(colors[n]);
  Put(f, payload);
  return f;
}

Frame BuildLiftOffFrame(int liftoffHeight, int sensorFlag) {
  wire::LiftOffPayload payload{};
  Frame f = MakeFrame(cmd::kLiftOff, kLongFrameLength, kSinglePart, sizeof payload);
  payload.height = Low(liftoffHeight);
  // Bit 0x08 of the flag sets the second option and bit 0x04 the first, so a flag of 12 sets both.
  // ParseLiftOff maps them back.
  payload.secondOption = (sensorFlag & 0x08) ? 1 : 0;
  payload.firstOption = (sensorFlag & 0x04) ? 1 : 0;
  Put(f, payload);
  return f;
}

Frame BuildPowerFrame(const PowerSettings& power) {
  // Each power value is cut to its low byte.
  const wire::PowerPayload payload{Low(power.sleepLight), Low(power.moveWakeup),
                                  Low(power.moveCloseLight), Low(power.buttonRespondTime)};
  Frame f = MakeFrame(cmd::kPower, kLongFrameLength, kSinglePart, sizeof payload);
  Put(f, payload);
  return f;
}

Frame BuildFactoryResetFrame() {
  const wire::FactoryResetPayload payload{wire::kFactoryResetConfirm};
  Frame f = MakeFrame(cmd::kFactoryReset, kShortFrameLength, kSinglePart, sizeof payload);
  Put(f, payload);
  return f;
}

Frame BuildLightControlFrame() {
  const wire::LightControlPayload payload{wire::kLightControlDefaults, {}};
  Frame f = MakeFrame(cmd::kLightControl, kShortFrameLength, kSinglePart, sizeof payload);
  Put(f, payload);
  return f;
}

// Any other capability byte, including a combination of these bits, gives marker 4.
int ReportRateMarker(uint8_t capability) {
  switch (capability) {
    case 0x10: return 5;
    case 0x20: return 6;
    case 0x40: return 7;
    default: return 4;
  }
}

std::optional<DeviceInfoReply> ParseDeviceInfo(const uint8_t* reply, size_t length) {
  const auto p = Read<wire::DeviceInfoPayload>(reply, length, cmd::kDeviceInfo);
  if (!p) return std::nullopt;
  DeviceInfoReply r;
  // High byte 0x12 and low byte 0x34 give 0x1234.
  r.identifier = p->identifierHigh * 256 + p->identifierLow;
  r.sensorCode = p->sensor;
  r.reportRateMarker = ReportRateMarker(p->rateCapability);
  r.charging = p->charging;
  r.battery = p->battery;
  r.link = p->link;
  return r;
}

std::optional<int> ParseReportRate(const uint8_t* reply, size_t length) {
  const auto p = Read<wire::ReportRatePayload>(reply, length, cmd::kQueryReportRate);
  if (!p) return std::nullopt;
  return p->code;
}

std::optional<DpiLevelsReply> ParseDpiLevels(const uint8_t* reply, size_t length,
                                             int sensorCode) {
  // Level 1 is taken from the second copy of its code; the others from their first copy,
  // so the last level's second copy is not needed.
  constexpr size_t kUsed = offsetof(wire::DpiLevelsPayload, levels) +
                           (kMaxDpiLevels - 1) * sizeof(wire::DpiLevelsPayload::Level) +
                           sizeof(wire::DpiCode);
  const auto p = Read<wire::DpiLevelsPayload>(reply, length, cmd::kQueryDpiLevels, kUsed);
  if (!p) return std::nullopt;
  DpiLevelsReply r;
  r.count = p->indexAndCount & 0x0F;
  r.index = p->indexAndCount >> 4;
  // A malformed count or index rejects the whole reply. Byte 0x70 gives count 0, and 0x33 gives
  // index 3, which is not below count 3.
  if (r.count < 1 || r.count > kMaxDpiLevels || r.index >= r.count) return std::nullopt;
  for (int n = 0; n < kMaxDpiLevels; ++n) {
    const wire::DpiCode& code = n == 0 ? p->levels[n].second : p->levels[n].first;
    const int dpi = CodeToDpi(sensorCode, FromCode(code));
    if (dpi >= 50) r.values[n] = dpi;
  }
  return r;
}

std::optional<std::array<int, kMaxDpiLevels>> ParseDpiColors(const uint8_t* reply,
                                                             size_t length) {
  const auto p = Read<wire::DpiColorsPayload>(reply, length, cmd::kQueryDpiColors);
  if (!p) return std::nullopt;
  std::array<int, kMaxDpiLevels> colors{};
  for (int n = 0; n < kMaxDpiLevels; ++n) colors[n] = wire::FromRgb(p->colors[n]);
  return colors;
}

std::optional<LiftOffReply> ParseLiftOff(const uint8_t* reply, size_t length) {
  const auto p = Read<wire::LiftOffPayload>(reply, length, cmd::kQueryLiftOff,
                                            offsetof(wire::LiftOffPayload, reserved));
  if (!p) return std::nullopt;
  LiftOffReply r;
  r.liftoffHeight = p->height;
  // An option byte of anything but 1 counts as off.
  r.sensorFlag = (p->firstOption == 1 ? 4 : 0) + (p->secondOption == 1 ? 8 : 0);
  return r;
}

std::optional<PowerSettings> ParsePower(const uint8_t* reply, size_t length) {
  const auto p = Read<wire::PowerPayload>(reply, length, cmd::kQueryPower);
  if (!p) return std::nullopt;
  return PowerSettings{p->sleepLight, p->moveWakeup, p->moveCloseLight, p->buttonRespondTime};
}

std::optional<LightStateReply> ParseLightState(const uint8_t* reply, size_t length) {
  const auto p = Read<wire::LightStatePayload>(reply, length, cmd::kQueryLighting);
  if (!p) return std::nullopt;
  // Brightness is the high nibble and speed the low one: 0x35 gives brightness 3 and speed 5.
  return LightStateReply{p->mode, p->brightnessAndSpeed >> 4, p->brightnessAndSpeed & 0x0F};
}

std::optional<std::string> ParseReceiverVersion(const uint8_t* reply, size_t length) {
  const auto p = Read<wire::ReceiverVersionPayload>(reply, length, cmd::kQueryReceiverVersion);
  if (!p) return std::nullopt;
  char text[8];
  // Major 0x1 with minor 0x05 gives "105", since the minor byte is always padded to two hex
  // digits.
  std::snprintf(text, sizeof text, "%X%02X", p->major, p->minor);
  return std::string(text);
}

}  // namespace tavrick
