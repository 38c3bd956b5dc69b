// The hidapi (hidraw) implementation of the HID seam.
#include <fcntl.h>
#include <poll.h>
#include <hidapi/hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "base/Trace.h"
#include "device/HidBackend.h"

namespace tavrick {
namespace {

std::mutex g_init_mu;
int g_users = 0;
bool g_init_ok = false;

// Writes go through hidapi; reads go through a descriptor of our own on the same hidraw
// node, because hidapi hides its descriptor and the idle read must wait in poll() on the
// node and the worker's wake-up together. Reading only here keeps every report in one
// stream: hidapi's own copy of the input is never read (the kernel drops what its full
// queue cannot take).
class HidapiDevice final : public HidDevice {
 public:
  HidapiDevice(hid_device* device, std::string path) : device_(device), path_(std::move(path)) {
    read_fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~HidapiDevice() override {
    if (read_fd_ >= 0) ::close(read_fd_);
    hid_close(device_);
  }
  int Write(const uint8_t* data, size_t length) override { return hid_write(device_, data, length); }
  int Read(uint8_t* buffer, size_t length, int timeout_ms) override {
    if (read_fd_ < 0) return hid_read_timeout(device_, buffer, length, timeout_ms);
    return ReadUntilWoken(buffer, length, timeout_ms, -1);
  }
  int ReadUntilWoken(uint8_t* buffer, size_t length, int timeout_ms, int wake_fd) override {
    if (read_fd_ < 0) return HidDevice::ReadUntilWoken(buffer, length, timeout_ms, wake_fd);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
    for (;;) {
      const ssize_t n = ::read(read_fd_, buffer, length);
      if (n >= 0) return static_cast<int>(n);
      if (errno != EAGAIN && errno != EINTR) return -1;  // ENODEV: unplugged
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return 0;
      pollfd fds[2] = {{read_fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      const int r = ::poll(fds, wake_fd >= 0 ? 2 : 1, static_cast<int>(left));
      if (r < 0 && errno != EINTR) return -1;
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
      if (wake_fd >= 0 && (fds[1].revents & POLLIN) && !(fds[0].revents & POLLIN)) return 0;
    }
  }
  const std::string& Path() const override { return path_; }

 private:
  hid_device* device_;
  std::string path_;
  int read_fd_ = -1;
};

class HidapiBackend final : public HidBackend {
 public:
  HidapiBackend() {
    std::lock_guard<std::mutex> lock(g_init_mu);
    if (g_users++ == 0) {
      g_init_ok = hid_init() == 0;
      if (!g_init_ok) base::Trace(base::TraceLevel::Error, "hid_init failed");
    }
  }
  ~HidapiBackend() override {
    std::lock_guard<std::mutex> lock(g_init_mu);
    if (--g_users == 0) {
      if (g_init_ok) hid_exit();
      g_init_ok = false;
    }
  }

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> out;
    if (!g_init_ok) return out;  // a failed hid_init leaves every enumeration empty
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next) {
      HidInterfaceInfo info;
      info.path = d->path ? d->path : "";
      info.vendor_id = d->vendor_id;
      info.product_id = d->product_id;
      info.release_number = d->release_number;
      info.usage_page = d->usage_page;
      info.usage = d->usage;
      info.interface_number = d->interface_number;
      out.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return out;
  }

  std::unique_ptr<HidDevice> Open(const std::string& path) override {
    if (!g_init_ok) return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    if (!device) return nullptr;
    return std::make_unique<HidapiDevice>(device, path);
  }

  int OpenError(const std::string& path) override {
    // hidapi keeps the reason to itself: try the same open it makes.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }

  bool ReadReportDescriptor(const std::string& path, std::vector<uint8_t>* descriptor) override {
    // Opened for reading and writing like the interface itself: a node we may not write to
    // is of no use as a settings interface either.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int size = 0;
    bool ok = ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE;
    if (ok) {
      hidraw_report_descriptor raw{};
      raw.size = static_cast<__u32>(size);
      ok = ioctl(fd, HIDIOCGRDESC, &raw) == 0;
      if (ok) descriptor->assign(raw.value, raw.value + size);
    }
    ::close(fd);
    return ok;
  }

  bool Owns(const std::string& path) const override { return path.rfind("emu:", 0) != 0; }
};

}  // namespace

std::unique_ptr<HidBackend> CreateHidapiBackend() { return std::make_unique<HidapiBackend>(); }

}  // namespace tavrick
