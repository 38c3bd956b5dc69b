/*
 * Supplies the shared defaults of the HID seam and a backend that joins two others. IsReadable
 * polls a descriptor without waiting, and the fallback ReadUntilWoken uses it once before an
 * ordinary Read. The base Pause sleeps on the real clock. CombinedBackend lists the first
 * backend's collections ahead of the second's and routes each path-based call to the second
 * backend when that one claims the path, else to the first.
 */
#include "device/HidBackend.h"

#include <poll.h>

#include <chrono>
#include <thread>

namespace tavrick {

// A zero poll timeout returns at once; only POLLIN counts, so a descriptor showing just an error
// or hang-up is reported as not readable.
bool IsReadable(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// A wake that arrives after this check does not cut the Read short; it is seen only when the Read
// times out.
int HidDevice::ReadUntilWoken(uint8_t* buffer, size_t length, int timeout_ms, int wake_fd) {
  if (IsReadable(wake_fd)) return 0;
  return Read(buffer, length, timeout_ms);
}

// Zero or negative pauses return at once.
void HidBackend::Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

class CombinedBackend final : public HidBackend {
 public:
  CombinedBackend(std::unique_ptr<HidBackend> first, std::unique_ptr<HidBackend> second)
      : first_(std::move(first)), second_(std::move(second)) {}

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> all = first_->Enumerate();
    std::vector<HidInterfaceInfo> more = second_->Enumerate();
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
  std::unique_ptr<HidDevice> Open(const std::string& path) override { return For(path).Open(path); }
  int OpenError(const std::string& path) override { return For(path).OpenError(path); }
  bool ReadReportDescriptor(const std::string& path, std::vector<uint8_t>* descriptor) override {
    return For(path).ReadReportDescriptor(path, descriptor);
  }
  // Both backends get the same handler, so an empty one stops delivery from both.
  void SetChangeHandler(DeviceChangeHandler handler) override {
    first_->SetChangeHandler(handler);
    second_->SetChangeHandler(handler);
  }
  // The second backend is the emulator in --emulate; its pauses must follow its clock.
  void Pause(int milliseconds) override { second_->Pause(milliseconds); }
  bool Owns(const std::string& path) const override { return first_->Owns(path) || second_->Owns(path); }

 private:
  // Only the second backend's Owns decides; a path it does not claim goes to the first, whatever
  // the first's Owns would say.
  HidBackend& For(const std::string& path) { return second_->Owns(path) ? *second_ : *first_; }

  std::unique_ptr<HidBackend> first_;
  std::unique_ptr<HidBackend> second_;
};

}  // namespace

std::unique_ptr<HidBackend> CreateCombinedBackend(std::unique_ptr<HidBackend> first,
                                                  std::unique_ptr<HidBackend> second) {
  return std::make_unique<CombinedBackend>(std::move(first), std::move(second));
}

}  // namespace tavrick
