/*
 * Implements the acknowledged command exchange and the HID lookups built on it. ExchangeCommand
 * and QueryDeviceInfoOn both write one frame and then share AwaitReply, which reads until the
 * reply whose first byte repeats the command code arrives with status 0, passing notifications
 * read meanwhile to the sink. TopLevelUsage parses a report descriptor far enough to find its
 * first application collection, and ClassifyUsage turns that page and usage into an interface
 * class. IsSettingsInterface and OpenBootloader combine these lookups with the backend's
 * descriptor reads and enumeration.
 */
#include "device/HidTransport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tavrick {

// Two page and usage pairs mark a settings interface; a single pair marks the bootloader.
InterfaceClass ClassifyUsage(uint16_t usage_page, uint16_t usage) {
  if ((usage_page == kSettingsPageGeneric && usage == kSettingsUsageGeneric) ||
      (usage_page == kSettingsPageVendor && usage == kSettingsUsageVendor)) {
    return InterfaceClass::Settings;
  }
  if (usage_page == kBootloaderUsagePage && usage == kBootloaderUsage) return InterfaceClass::Bootloader;
  return InterfaceClass::Other;
}

// The sum wraps to 8 bits: data bytes adding up to 300 give 300 - 256 = 44 (0x2C).
uint8_t FrameChecksum(const uint8_t* frame) {
  unsigned sum = 0;
  for (size_t i = kFrameData; i < kFrameChecksum; ++i) sum += frame[i];
  return static_cast<uint8_t>(sum);
}

// Only the reply-code byte decides; the length check guards an empty report.
bool IsNotification(const uint8_t* report, size_t length) {
  return length > 0 && (report[kReplyCode] == kNotifyLink || report[kReplyCode] == kNotifyDpi);
}

std::string ExchangeResult::Describe() const {
  switch (outcome) {
    case ExchangeOutcome::Accepted: return "accepted";
    case ExchangeOutcome::NotSent: return "not sent";
    case ExchangeOutcome::WriteFailed: return "the write failed";
    case ExchangeOutcome::Silent: return "no reply";
    // A status of 2 gives "refused (status 0x02)".
    case ExchangeOutcome::Refused: {
      char text[32];
      std::snprintf(text, sizeof text, "refused (status 0x%02X)", status);
      return text;
    }
  }
  // Reached only for a value outside the enumeration.
  return "?";
}

namespace {

// Reads until the reply to `code` with status 0 arrives; returns its length or 0. A reply to
// `code` with another status is remembered in *refusal (when given).
size_t AwaitReply(HidDevice& device, uint8_t code, uint8_t* reply, size_t length, const NotificationSink& sink,
                  std::optional<uint8_t>* refusal = nullptr) {
  // Each failed read (time-out or error) uses one attempt, so silence costs up to 50 × 30 ms = 1.5
  // s. The buffer is zeroed first so no bytes of an earlier read remain.
  for (int attempt = 0; attempt < kAckReads; ++attempt) {
    std::fill(reply, reply + length, 0);
    const int n = device.Read(reply, length, kAckReadTimeoutMs);
    if (n <= 0) continue;
    const size_t got = std::min(static_cast<size_t>(n), length);
    if (reply[kReplyCode] != code) {
      // Not ours: a notification is handed on, a late reply to an earlier command dropped.
      if (IsNotification(reply, got) && sink) sink(reply, got);
      continue;
    }
    // A reply with the right code but too short to carry a status is neither accepted nor
    // remembered. A later accepted reply still wins over an earlier refusal, and the refusal kept
    // is the last one seen.
    if (got > kReplyStatus && reply[kReplyStatus] == kStatusAccepted) return got;
    if (got > kReplyStatus && refusal) *refusal = reply[kReplyStatus];
  }
  return 0;
}

}  // namespace

ExchangeResult ExchangeCommand(HidDevice& device, uint8_t* frame, size_t length, size_t* reply_length,
                               const NotificationSink& sink) {
  // Cleared first so every failing return leaves 0.
  if (reply_length) *reply_length = 0;
  if (!frame || (length != kShortFrameLength && length != kLongFrameLength))
    return {ExchangeOutcome::NotSent};
  // The checksum goes into the caller's frame, which is why a failed exchange leaves the command
  // there with its checksum.
  frame[kFrameChecksum] = FrameChecksum(frame);
  std::vector<uint8_t> work(frame, frame + length);
  if (device.Write(work.data(), length) < 1) return {ExchangeOutcome::WriteFailed};
  // The reply buffer has the frame's length, so the copy below never writes past the frame and
  // overwrites only the first got bytes.
  std::vector<uint8_t> reply(length);
  std::optional<uint8_t> refusal;
  const size_t got = AwaitReply(device, frame[kFrameCommand], reply.data(), length, sink, &refusal);
  if (got == 0) {
    if (refusal) return {ExchangeOutcome::Refused, *refusal};
    return {ExchangeOutcome::Silent};
  }
  std::copy(reply.begin(), reply.begin() + got, frame);
  if (reply_length) *reply_length = got;
  return {ExchangeOutcome::Accepted};
}

// Unlike ExchangeCommand, no refusal is tracked: a refused query fails the same way as silence.
// The reply is read into a 33-byte buffer, so at most 33 bytes reach info and the rest stays zero.
bool QueryDeviceInfoOn(HidDevice& device, uint8_t* info, const NotificationSink& sink) {
  if (!info) return false;
  std::fill(info, info + kInfoBufferSize, 0);
  uint8_t query[kShortFrameLength] = {};
  query[kFrameCommand] = cmd::kDeviceInfo;
  query[kFrameChecksum] = FrameChecksum(query);
  if (device.Write(query, kShortFrameLength) < 1) return false;
  uint8_t reply[kShortFrameLength];
  const size_t got = AwaitReply(device, cmd::kDeviceInfo, reply, kShortFrameLength, sink);
  // A reply too short to carry the device id is no device information.
  if (got < kInfoMinimumReply) return false;
  std::copy(reply, reply + got, info);
  return true;
}

// Each short item's prefix holds the size code in bits 0-1 (0, 1, 2, 4 bytes), the type in bits
// 2-3 and the tag in bits 4-7; data is little-endian. Example: 06 EF FF sets page 0xFFEF, 09 00
// sets usage 0, A1 01 opens an application collection at depth 0, giving 0xFFEF/0x0000.
bool TopLevelUsage(const uint8_t* d, size_t length, uint16_t* usage_page, uint16_t* usage) {
  uint32_t page = 0;
  bool have_usage = false;
  uint32_t first_usage = 0;
  size_t first_usage_size = 0;
  int depth = 0;
  size_t i = 0;
  while (i < length) {
    const uint8_t prefix = d[i++];
    // When the skipped data runs past the end, the loop stops and the result is false.
    if (prefix == 0xFE) {  // long item: size byte, tag byte, data
      if (i + 2 > length) return false;
      const size_t size = d[i];
      i += 2 + size;
      continue;
    }
    static const size_t kSizes[4] = {0, 1, 2, 4};
    const size_t size = kSizes[prefix & 0x03];
    if (i + size > length) return false;
    uint32_t value = 0;
    for (size_t b = 0; b < size; ++b) value |= static_cast<uint32_t>(d[i + b]) << (8 * b);
    i += size;
    const int type = (prefix >> 2) & 0x03;
    const int tag = prefix >> 4;
    if (type == 1 && tag == 0) {         // global: usage page
      page = value;
    } else if (type == 2 && tag == 0) {  // local: usage; four bytes carry their own page
      if (!have_usage) {
        first_usage = value;
        first_usage_size = size;
        have_usage = true;
      }
    } else if (type == 0) {
      if (tag == 0x0A) {                 // collection
        // A top-level collection of another kind raises the depth, so collections nested in it are
        // passed over.
        if (depth == 0 && value == 0x01) {
          uint32_t u = first_usage;
          uint32_t p = page;
          // A four-byte usage such as 0xFF000001 gives page 0xFF00 and usage 0x0001, overriding
          // the global page.
          if (first_usage_size == 4) {
            p = u >> 16;
            u &= 0xFFFF;
          }
          *usage_page = static_cast<uint16_t>(p);
          *usage = static_cast<uint16_t>(u);
          return true;
        }
        ++depth;
      } else if (tag == 0x0C) {          // end collection
        // A stray end collection at the top leaves the depth at 0.
        if (depth > 0) --depth;
      }
      have_usage = false;                // main items end the local state
      first_usage = 0;
    }
  }
  return false;
}

// False also when the descriptor cannot be read or has no application collection.
bool IsSettingsInterface(HidBackend& backend, const std::string& path) {
  std::vector<uint8_t> descriptor;
  if (!backend.ReadReportDescriptor(path, &descriptor)) return false;
  uint16_t page = 0, usage = 0;
  if (!TopLevelUsage(descriptor.data(), descriptor.size(), &page, &usage)) return false;
  return ClassifyUsage(page, usage) == InterfaceClass::Settings;
}

// A matching collection that fails to open is skipped and the next one is tried.
std::unique_ptr<HidDevice> OpenBootloader(HidBackend& backend, uint16_t vendor_id, uint16_t product_id) {
  for (const auto& info : backend.Enumerate()) {
    if (info.vendor_id != vendor_id || info.product_id != product_id) continue;
    if (ClassifyUsage(info.usage_page, info.usage) != InterfaceClass::Bootloader) continue;
    if (auto device = backend.Open(info.path)) return device;
  }
  return nullptr;
}

}  // namespace tavrick
