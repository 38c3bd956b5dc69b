/*
 * Adapts the emulator to the HID seam. EmulatorBackend maps the emulator's enumeration, opening,
 * descriptors, plug events and clock onto backend calls, and each opened interface becomes an
 * EmulatedDevice that forwards I/O under the emulator's integer handle. Both hold shared ownership
 * of the emulator, so a device that outlives its backend still reaches it. ProcessEmulator
 * supplies one emulator per process, and PlugEmulatedDevices plugs units into it.
 */
#include "device/EmulatorBackend.h"

#include "base/Trace.h"
#include "platform/system/Folders.h"

#include <mutex>

namespace tavrick {
namespace {

class EmulatedDevice final : public HidDevice {
 public:
  EmulatedDevice(std::shared_ptr<emu::Emulator> emulator, int handle, std::string path)
      : emulator_(std::move(emulator)), handle_(handle), path_(std::move(path)) {}
  // Destroying the device is what releases its emulator handle, so dropping the unique_ptr closes
  // it.
  ~EmulatedDevice() override { emulator_->Close(handle_); }
  int Write(const uint8_t* data, size_t length) override { return emulator_->Write(handle_, data, length); }
  int Read(uint8_t* buffer, size_t length, int timeout_ms) override {
    return emulator_->Read(handle_, buffer, length, timeout_ms);
  }
  int ReadUntilWoken(uint8_t* buffer, size_t length, int timeout_ms, int wake_fd) override {
    return emulator_->ReadUntilWoken(handle_, buffer, length, timeout_ms, wake_fd);
  }
  const std::string& Path() const override { return path_; }

 private:
  std::shared_ptr<emu::Emulator> emulator_;
  int handle_;
  std::string path_;
};

class EmulatorBackend final : public HidBackend {
 public:
  explicit EmulatorBackend(std::shared_ptr<emu::Emulator> emulator) : emulator_(std::move(emulator)) {}
  // The emulator may outlive this backend through shared ownership, so the plug handler installed
  // through it is removed here.
  ~EmulatorBackend() override { emulator_->SetPlugHandler({}); }

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> out;
    for (const auto& e : emulator_->Enumerate()) {
      out.push_back({e.path, e.vendor_id, e.product_id, e.release_number, e.usage_page, e.usage,
                     e.interface_number});
    }
    return out;
  }
  int OpenError(const std::string& path) override { return emulator_->OpenError(path); }
  std::unique_ptr<HidDevice> Open(const std::string& path) override {
    const int handle = emulator_->Open(path);
    // Any handle of zero or below is treated as failure and yields null.
    if (handle <= 0) return nullptr;
    return std::make_unique<EmulatedDevice>(emulator_, handle, path);
  }
  bool ReadReportDescriptor(const std::string& path, std::vector<uint8_t>* descriptor) override {
    *descriptor = emulator_->ReportDescriptor(path);
    return !descriptor->empty();
  }
  void SetChangeHandler(DeviceChangeHandler handler) override {
    if (!handler) {
      emulator_->SetPlugHandler({});
      return;
    }
    // The handler is copied into the lambda, so the caller's object need not outlive this call.
    // Each plug event becomes an arrival or removal carrying the path, ids and interface number.
    emulator_->SetPlugHandler([handler](const emu::PlugEvent& e) {
      DeviceChange change;
      change.kind = e.arrival ? DeviceChange::Kind::Arrival : DeviceChange::Kind::Removal;
      change.path = e.path;
      change.vendor_id = e.vendor_id;
      change.product_id = e.product_id;
      change.interface_number = e.interface_number;
      handler(change);
    });
  }
  void Pause(int milliseconds) override { emulator_->Pause(milliseconds); }
  // rfind at position 0 matches only a leading "emu:", so "emu:1" is owned and a path that merely
  // contains "emu:" later is not.
  bool Owns(const std::string& path) const override { return path.rfind("emu:", 0) == 0; }

 private:
  std::shared_ptr<emu::Emulator> emulator_;
};

}  // namespace

std::unique_ptr<HidBackend> CreateEmulatorBackend(std::shared_ptr<emu::Emulator> emulator) {
  return std::make_unique<EmulatorBackend>(std::move(emulator));
}

std::shared_ptr<emu::Emulator> ProcessEmulator() {
  // The function-local mutex serialises the first creation, so concurrent first callers all
  // receive the same emulator.
  static std::mutex mu;
  static std::shared_ptr<emu::Emulator> emulator;
  std::lock_guard<std::mutex> lock(mu);
  if (!emulator) emulator = std::make_shared<emu::Emulator>();
  return emulator;
}

std::pair<int, int> PlugEmulatedDevices(EmulatorMemory memory) {
  auto emulator = ProcessEmulator();
  const int wired = emulator->Plug(emu::VelaWired());
  const int receiver = emulator->Plug(emu::VelaReceiver());
  if (memory == EmulatorMemory::Kept) {
    const std::string folder = GetStateFolder();
    if (folder.empty()) {
      base::Trace(base::TraceLevel::Warning, "emulated mouse: no state folder; it starts at its factory state");
    } else {
      emulator->KeepStateIn(wired, folder + "emulator/vela-wired.state");
      emulator->KeepStateIn(receiver, folder + "emulator/vela-receiver.state");
    }
  }
  return {wired, receiver};
}

std::unique_ptr<HidBackend> CreateProgramBackend(bool emulate) {
  if (!emulate) return CreateHidapiBackend();
  return CreateCombinedBackend(CreateHidapiBackend(), CreateEmulatorBackend(ProcessEmulator()));
}

}  // namespace tavrick

#include "device/DeviceManager.h"

namespace tavrick {

bool InstallProcessBackend(bool emulate, EmulatorMemory memory) {
  // The units are plugged before the backend is offered, and they stay plugged even when
  // SetProcessBackend returns false because the manager already exists.
  if (emulate) PlugEmulatedDevices(memory);
  return DeviceManager::SetProcessBackend(CreateProgramBackend(emulate));
}

}  // namespace tavrick
