#pragma once
// The HID transport: the checksum, the acknowledged command exchange, the
// device-information exchange, interface classification and the bootloader search. The
// frames' layout, codes and offsets are in WireFormat.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/HidBackend.h"
#include "device/WireFormat.h"

namespace tavrick {

constexpr int kAckReadTimeoutMs = 30;
constexpr int kAckReads = 50;
constexpr int kCurrentDeviceReadTimeoutMs = 100;
constexpr int kReceiverReadTimeoutMs = 10;
constexpr size_t kCurrentDeviceReadLength = kLongFrameLength;
constexpr size_t kReceiverReadLength = kShortFrameLength;

enum class InterfaceClass { Other, Settings, Bootloader };
InterfaceClass ClassifyUsage(uint16_t usage_page, uint16_t usage);

// Sum of frame bytes 5-31 modulo 256; the frame must hold at least 33 bytes.
uint8_t FrameChecksum(const uint8_t* frame);

// A report that arrived unasked (0xC0 link and battery, 0xC2 DPI level).
bool IsNotification(const uint8_t* report, size_t length);

// Receives notifications read while a command waits for its reply.
using NotificationSink = std::function<void(const uint8_t* report, size_t length)>;

// How an acknowledged exchange ended. Only Accepted means the device took the command; the
// others say why not, for the caller's decision and the trace.
enum class ExchangeOutcome {
  Accepted,     // the reply to the command came with status 0
  NotSent,      // nothing written: a frame of another length, or no current device
  WriteFailed,  // the write did not go out
  Silent,       // written, but no reply to it within the reads
  Refused,      // the device answered the command, never with status 0 (status: its last)
};

struct [[nodiscard]] ExchangeResult {
  ExchangeOutcome outcome = ExchangeOutcome::NotSent;
  uint8_t status = 0;  // with Refused: the last status the device answered with

  bool ok() const { return outcome == ExchangeOutcome::Accepted; }
  explicit operator bool() const { return ok(); }
  friend bool operator==(const ExchangeResult& r, bool accepted) { return r.ok() == accepted; }
  // "accepted", "not sent", "the write failed", "no reply", "refused (status 0x02)".
  std::string Describe() const;
};

// The acknowledged exchange on one open interface. length is 33 or 65 (anything else:
// NotSent, nothing written). Stores the checksum in frame[32], writes the frame once, then
// reads up to 50 times (30 ms each) until a reply whose byte 0 is the command code and whose
// byte 1 is 0 arrives. Notifications read meanwhile go to sink; late replies to earlier
// commands and replies with a non-zero status count as failed attempts (Refused when no
// attempt was accepted and the device did answer).
// On success the reply's bytes lie over the start of frame (the command bytes it did not
// cover stay) and *reply_length (when given) is the number of bytes the reply had; callers
// take a value only from a reply long enough to hold it. On failure frame keeps the command
// with its checksum and *reply_length is 0.
ExchangeResult ExchangeCommand(HidDevice& device, uint8_t* frame, size_t length,
                               size_t* reply_length = nullptr, const NotificationSink& sink = {});

// The device-information exchange: a 33-byte 0x10 query, acknowledged like a command.
// info must hold 65 bytes; it is zeroed, and on success receives the reply (at least the
// device id's bytes 4-7). A reply shorter than 8 bytes does not count.
[[nodiscard]] bool QueryDeviceInfoOn(HidDevice& device, uint8_t* info, const NotificationSink& sink = {});

// The usage page and usage of the first top-level (application) collection of a report
// descriptor; false when there is none or the descriptor is cut short.
bool TopLevelUsage(const uint8_t* descriptor, size_t length, uint16_t* usage_page, uint16_t* usage);

// True when the node at path is a settings interface by its report descriptor. Opens its
// own short-lived access; safe on any thread.
bool IsSettingsInterface(HidBackend& backend, const std::string& path);

// Walks the enumeration in order and returns the first bootloader collection
// (0xFFEF/0x0000) of the given ids that opens; null when none does.
std::unique_ptr<HidDevice> OpenBootloader(HidBackend& backend, uint16_t vendor_id, uint16_t product_id);

}  // namespace tavrick
