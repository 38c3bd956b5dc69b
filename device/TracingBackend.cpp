/*
 * Wraps a HID backend so that every write and read through the devices it opens is also reported
 * as one text line to a sink, while enumeration, open errors, descriptors, change handlers, pauses
 * and ownership pass straight to the inner backend. Open returns the inner device wrapped in a
 * TracingDevice, or null when the inner open fails. Each wrapped device holds the sink through a
 * shared_ptr, so a device opened here keeps the sink alive even if the backend goes first.
 */
#include "device/TracingBackend.h"

namespace tavrick {

// Renders bytes as uppercase two-digit hex separated by single spaces, e.g. {0x0A, 0xFF} gives "0A
// FF"; an empty range gives an empty string.
std::string HexBytes(const uint8_t* data, size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    if (i) out += ' ';
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0x0F];
  }
  return out;
}

namespace {

using Sink = std::function<void(const std::string&)>;

class TracingDevice final : public HidDevice {
 public:
  TracingDevice(std::unique_ptr<HidDevice> inner, std::shared_ptr<Sink> sink)
      : inner_(std::move(inner)), sink_(std::move(sink)) {}
  // Logs "-> path  bytes" after the inner write; on success it shows all `length` bytes asked for,
  // not the count returned, and a result of 0 or less shows "(failed)".
  int Write(const uint8_t* data, size_t length) override {
    const int n = inner_->Write(data, length);
    (*sink_)("-> " + inner_->Path() + "  " + (n > 0 ? HexBytes(data, length) : "(failed)"));
    return n;
  }
  // Logs only the `n` bytes actually received; 0 is shown as a time-out and a negative result as
  // an error.
  int Read(uint8_t* buffer, size_t length, int timeout_ms) override {
    const int n = inner_->Read(buffer, length, timeout_ms);
    std::string what = n > 0 ? HexBytes(buffer, static_cast<size_t>(n)) : n == 0 ? "(time-out)" : "(error)";
    (*sink_)("<- " + inner_->Path() + "  " + what);
    return n;
  }
  int ReadUntilWoken(uint8_t* buffer, size_t length, int timeout_ms, int wake_fd) override {
    const int n = inner_->ReadUntilWoken(buffer, length, timeout_ms, wake_fd);
    // An idle read that ends without a report is not traffic.
    if (n != 0) (*sink_)("<- " + inner_->Path() + "  " + (n > 0 ? HexBytes(buffer, static_cast<size_t>(n)) : "(error)"));
    return n;
  }
  const std::string& Path() const override { return inner_->Path(); }

 private:
  std::unique_ptr<HidDevice> inner_;
  std::shared_ptr<Sink> sink_;
};

class TracingBackend final : public HidBackend {
 public:
  TracingBackend(std::unique_ptr<HidBackend> inner, Sink sink)
      : inner_(std::move(inner)), sink_(std::make_shared<Sink>(std::move(sink))) {}
  std::vector<HidInterfaceInfo> Enumerate() override { return inner_->Enumerate(); }
  std::unique_ptr<HidDevice> Open(const std::string& path) override {
    auto device = inner_->Open(path);
    if (!device) return nullptr;
    return std::make_unique<TracingDevice>(std::move(device), sink_);
  }
  int OpenError(const std::string& path) override { return inner_->OpenError(path); }
  bool ReadReportDescriptor(const std::string& path, std::vector<uint8_t>* descriptor) override {
    return inner_->ReadReportDescriptor(path, descriptor);
  }
  void SetChangeHandler(DeviceChangeHandler handler) override { inner_->SetChangeHandler(std::move(handler)); }
  void Pause(int milliseconds) override { inner_->Pause(milliseconds); }
  bool Owns(const std::string& path) const override { return inner_->Owns(path); }

 private:
  std::unique_ptr<HidBackend> inner_;
  std::shared_ptr<Sink> sink_;
};

}  // namespace

std::unique_ptr<HidBackend> CreateTracingBackend(std::unique_ptr<HidBackend> inner, Sink sink) {
  return std::make_unique<TracingBackend>(std::move(inner), std::move(sink));
}

}  // namespace tavrick
