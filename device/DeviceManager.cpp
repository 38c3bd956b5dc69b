/*
 * Tracks the opened HID interfaces of supported mice and sends commands, reads and connection
 * changes to the one that matches the current device type. EnumerateDevice opens the settings
 * interface of each supported vendor/product pair, reads its info and appends a record for it.
 * CurrentDeviceLocked picks a wired record first, then the first wireless one while it is online,
 * and caches that choice until the type changes or the records are closed. The records, the cache
 * and the notification queue are accessed under mu_, while HID reads and exchanges run on a
 * shared_ptr copy of the handle outside the lock. Notifications caught during replies or polls are
 * queued, and ReadInput returns them before it reads anew.
 */
#include "device/DeviceManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Trace.h"

namespace tavrick {
namespace {

// Pause between a failed info query and its single retry.
constexpr int kInfoRetryPauseMs = 500;
// When the queue is full the oldest entry is dropped, so a burst of 20 keeps the last 16.
constexpr size_t kMaxKeptNotifications = 16;

// A backend installed before the manager exists; g_process_created marks that Instance has run,
// after which no backend can be installed.
std::mutex g_process_mu;
std::unique_ptr<HidBackend> g_process_backend;
bool g_process_created = false;

void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  base::TraceV(base::TraceLevel::Info, format, args);
  va_end(args);
}

// The device id is the text of reply bytes 4-7, one character each, ending early at a zero.
std::string DeviceIdText(const uint8_t* info) {
  std::string id;
  for (size_t i = 0; i < kInfoDeviceIdLength && info[kInfoDeviceId + i] != 0; ++i) id += static_cast<char>(info[kInfoDeviceId + i]);
  return id;
}

}  // namespace

DeviceManager::DeviceManager(std::unique_ptr<HidBackend> backend) : backend_(std::move(backend)) {}

// Records and the bootloader handle are released before the backend that opened them.
DeviceManager::~DeviceManager() {
  CloseAllDevices();
  bootloader_.reset();
  backend_.reset();
}

// The manager is built once, under g_process_mu, with the installed backend if there is one and
// otherwise the hidapi backend; the installed backend is moved out, so it is used only once.
DeviceManager& DeviceManager::Instance() {
  static DeviceManager* manager = [] {
    std::lock_guard<std::mutex> lock(g_process_mu);
    g_process_created = true;
    std::unique_ptr<HidBackend> backend =
        g_process_backend ? std::move(g_process_backend) : CreateHidapiBackend();
    return new DeviceManager(std::move(backend));
  }();
  // Destroyed at process exit so that every handle is closed before hid_exit.
  static struct Reaper {
    DeviceManager* m;
    ~Reaper() { delete m; }
  } reaper{manager};
  return *manager;
}

// Once Instance has run this returns false, and the passed backend is destroyed when the call
// returns.
bool DeviceManager::SetProcessBackend(std::unique_ptr<HidBackend> backend) {
  std::lock_guard<std::mutex> lock(g_process_mu);
  if (g_process_created) return false;
  g_process_backend = std::move(backend);
  return true;
}

// Duplicates are kept; EnumerateDevice uses the first entry whose ids match.
void DeviceManager::AddSupportedDevice(int vendor_id, int product_id, const std::string& name, int device_type,
                                       int connection_mode, const std::string& device_id) {
  std::lock_guard<std::mutex> lock(mu_);
  supported_.push_back({vendor_id, product_id, name, device_type, connection_mode, device_id});
}

void DeviceManager::ClearSupportedDevices() {
  std::lock_guard<std::mutex> lock(mu_);
  supported_.clear();
}

std::vector<SupportedDevice> DeviceManager::SupportedDevices() const {
  std::lock_guard<std::mutex> lock(mu_);
  return supported_;
}

// A new type drops the cached choice, so the next lookup searches the records again.
void DeviceManager::SetCurrentType(int device_type) {
  std::lock_guard<std::mutex> lock(mu_);
  current_type_ = device_type;
  cached_handle_ = nullptr;
  cached_record_ = nullptr;
}

int DeviceManager::GetCurrentType() const {
  std::lock_guard<std::mutex> lock(mu_);
  return current_type_;
}

void DeviceManager::ClearCachedHandle() {
  std::lock_guard<std::mutex> lock(mu_);
  cached_handle_ = nullptr;
  cached_record_ = nullptr;
}

bool DeviceManager::IsActive() const {
  std::lock_guard<std::mutex> lock(mu_);
  return active_;
}

void DeviceManager::SetActive(bool active) {
  std::lock_guard<std::mutex> lock(mu_);
  active_ = active;
  reserved_ = 0;
}

// The old records are closed first, which also clears active_. The manager becomes active only
// after enumeration, so SendCommand returns NotSent in between.
void DeviceManager::Rebuild() {
  ClearCachedHandle();
  CloseAllDevices();
  EnumerateDevice();
  SetActive(true);
}

void DeviceManager::CloseAllDevices() {
  // Records are swapped out under the lock and destroyed after it, so no handle is closed while
  // mu_ is held; queued notifications are discarded as well.
  std::vector<std::unique_ptr<Record>> closing;
  {
    std::lock_guard<std::mutex> lock(mu_);
    active_ = false;
    closing.swap(records_);
    cached_handle_ = nullptr;
    cached_record_ = nullptr;
    notifications_.clear();
  }
  // Handles close here, outside the lock; an exchange still running keeps its own share.
  closing.clear();
}

// Any report given to the sink is queued as a notification; the query is retried once after the
// pause.
bool DeviceManager::QueryWithRetry(HidDevice& device, uint8_t* info) {
  auto sink = [this](const uint8_t* report, size_t length) { KeepNotification(report, length); };
  if (QueryDeviceInfoOn(device, info, sink)) return true;
  backend_->Pause(kInfoRetryPauseMs);
  return QueryDeviceInfoOn(device, info, sink);
}

void DeviceManager::EnumerateDevice() {
  Info("========== EnumerateDevice Start ==========");
  const std::vector<HidInterfaceInfo> interfaces = backend_->Enumerate();
  Info("Step 1: Quick scan - collecting basic device info");
  const std::vector<SupportedDevice> supported = SupportedDevices();
  std::vector<std::unique_ptr<Record>> found;
  bool has_usb = false;
  // Pass one opens every supported settings interface. Pass two queries the info, but when any
  // wired mouse was found the wireless receivers get no details.
  for (const auto& hid : interfaces) {
    const SupportedDevice* variant = nullptr;
    for (const auto& s : supported) {
      if (s.vendor_id == hid.vendor_id && s.product_id == hid.product_id) {
        variant = &s;
        break;
      }
    }
    if (!variant) continue;
    // Only the first variant with these ids decides; later ones are not tried.
    if (ClassifyUsage(hid.usage_page, hid.usage) != InterfaceClass::Settings) continue;
    std::unique_ptr<HidDevice> handle = backend_->Open(hid.path);
    // Only a permission error keeps an unopened interface, as a link-down record typed from its
    // variant; any other open failure skips the interface.
    const bool no_access = !handle && backend_->OpenError(hid.path) == EACCES;
    if (!handle && !no_access) continue;
    auto record = std::make_unique<Record>();
    // Indexes count listed records, so they stay dense when interfaces are skipped.
    record->info.index = static_cast<int>(found.size());
    record->info.vendor_id = hid.vendor_id;
    record->info.product_id = hid.product_id;
    record->info.path = hid.path;
    record->info.firmware_version = hid.release_number;
    // The type stays 0 until an info reply names it, so a record whose query fails is never chosen
    // for a current type other than 0.
    record->info.device_type = 0;
    record->info.connection_mode = variant->connection_mode;
    record->info.state = kStateOnline;
    record->info.open = !no_access;
    record->handle = std::move(handle);
    if (no_access) {
      record->info.no_access = true;
      record->info.state = kStateLinkDown;
      record->info.device_type = variant->device_type;
      Info("  [%d] VID=0x%04X, PID=0x%04X: no access (permission denied)", record->info.index, hid.vendor_id,
           hid.product_id);
      found.push_back(std::move(record));
      continue;
    }
    Info("  Found [%d]: VID=0x%04X, PID=0x%04X, Mode=%s", record->info.index, hid.vendor_id, hid.product_id,
         variant->connection_mode == kModeWired ? "USB" : "2.4G");
    if (variant->connection_mode == kModeWired) has_usb = true;
    found.push_back(std::move(record));
  }
  if (has_usb) {
    Info("Step 2: USB device found, SKIP reading 2.4G details (reduce HID traffic)");
  } else {
    Info("Step 2: No USB device, will read 2.4G device details");
  }
  for (auto& record : found) {
    DeviceRecordInfo& r = record->info;
    if (r.no_access) continue;
    bool read_details = true;
    if (has_usb) {
      if (r.connection_mode != kModeWired) {
        Info("  [%d] 2.4G device - SKIP (USB exists)", r.index);
        read_details = false;
      } else {
        Info("  [%d] USB device - reading details...", r.index);
      }
    } else if (r.connection_mode == kModeWireless) {
      r.state = kStateOnline;
      Info("  [%d] 2.4G state: %s", r.index, "Online");
      Info("  [%d] 2.4G device - reading details...", r.index);
    }
    if (read_details && r.state > 0) {
      uint8_t info[kInfoBufferSize];
      if (QueryWithRetry(*record->handle, info)) {
        std::copy(info, info + kInfoBufferSize, r.info.begin());
        r.device_id = DeviceIdText(info);
        r.device_type = FindDeviceType(r.vendor_id, r.product_id, r.device_id);
        Info("  [%d] DeviceId: %s, DeviceType: %d", r.index, r.device_id.c_str(), r.device_type);
      }
    }
    Info("  [%d] Final: VID=0x%04X, PID=0x%04X, Type=%d, Mode=%d", r.index, r.vendor_id, r.product_id,
         r.device_type, r.connection_mode);
  }
  size_t total;
  {
    // New records are appended to any already listed; Rebuild closes the old ones first.
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& record : found) records_.push_back(std::move(record));
    total = records_.size();
  }
  Info("========== EnumerateDevice Complete! Total=%zu, HasUSB=%s ==========", total, has_usb ? "YES" : "NO");
}

// Caller holds mu_. A cached choice returns at once. Otherwise the first wired record of the
// current type with a handle wins over any wireless one: with a wired and a wireless mouse of type
// 5 both listed, the wired handle is cached and returned.
std::shared_ptr<HidDevice> DeviceManager::CurrentDeviceLocked() {
  if (cached_record_) return cached_record_->handle;
  for (auto& record : records_) {
    if (record->info.device_type == current_type_ && record->info.connection_mode == kModeWired && record->handle) {
      cached_record_ = record.get();
      cached_handle_ = record->handle.get();
      return record->handle;
    }
  }
  for (auto& record : records_) {
    if (record->info.device_type == current_type_ && record->info.connection_mode == kModeWireless) {
      // Only the first wireless record counts, and only while its mouse is reachable.
      if (record->info.state != kStateOnline || !record->handle) return nullptr;
      cached_record_ = record.get();
      cached_handle_ = record->handle.get();
      return record->handle;
    }
  }
  return nullptr;
}

// The raw pointer belongs to the record; CurrentDevice returns a shared_ptr that keeps the handle
// alive through CloseAllDevices.
HidDevice* DeviceManager::GetDeviceHandle() {
  std::lock_guard<std::mutex> lock(mu_);
  return CurrentDeviceLocked().get();
}

std::shared_ptr<HidDevice> DeviceManager::CurrentDevice() {
  std::lock_guard<std::mutex> lock(mu_);
  return CurrentDeviceLocked();
}

bool DeviceManager::GetCurrentDeviceIds(uint16_t* vendor_id, uint16_t* product_id) {
  std::lock_guard<std::mutex> lock(mu_);
  *vendor_id = 0;
  *product_id = 0;
  // The owning record is found by comparing handle pointers, after both outputs have been set to
  // 0.
  HidDevice* current = CurrentDeviceLocked().get();
  if (!current) return false;
  for (const auto& record : records_) {
    if (record->handle.get() == current) {
      *vendor_id = record->info.vendor_id;
      *product_id = record->info.product_id;
      return true;
    }
  }
  return false;
}

int DeviceManager::GetConnectionMode() const {
  std::lock_guard<std::mutex> lock(mu_);
  bool wireless = false;
  for (const auto& record : records_) {
    // A mouse we may not open is listed for its card, never connected.
    if (record->info.device_type != current_type_ || record->info.no_access) continue;
    // A wired record of the current type wins; -1 when there is neither a wired nor a wireless
    // one.
    if (record->info.connection_mode == kModeWired) return kModeWired;
    if (record->info.connection_mode == kModeWireless) wireless = true;
  }
  return wireless ? kModeWireless : -1;
}

int DeviceManager::FindDeviceType(int vendor_id, int product_id, const std::string& device_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& s : supported_) {
    // Entries are tried in order. The first entry with matching ids and an id shorter than 4
    // characters answers kShortDeviceIdType whatever the mouse reports; otherwise an exact id
    // match returns its type, and 0 when none matches.
    if (s.vendor_id != vendor_id || s.product_id != product_id) continue;
    if (s.device_id.size() < 4) return kShortDeviceIdType;
    if (s.device_id == device_id) return s.device_type;
  }
  return 0;
}

void DeviceManager::SetConnectionState(int device_type, int connection_mode, int state) {
  std::lock_guard<std::mutex> lock(mu_);
  // Every record matching both type and mode changes together, so two receivers of one type share
  // one state.
  for (auto& record : records_) {
    if (record->info.device_type == device_type && record->info.connection_mode == connection_mode &&
        !record->info.no_access) {
      record->info.state = state;
    }
  }
}

// Returns the first record with this mode, whatever its type; false while inactive.
bool DeviceManager::GetFirmwareVersion(int connection_mode, int* version) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!active_) return false;
  for (const auto& record : records_) {
    if (record->info.connection_mode == connection_mode) {
      *version = record->info.firmware_version;
      return true;
    }
  }
  return false;
}

std::vector<DeviceRecordInfo> DeviceManager::Records() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<DeviceRecordInfo> out;
  for (const auto& record : records_) {
    out.push_back(record->info);
    // open is read from the handle at copy time.
    out.back().open = record->handle != nullptr;
  }
  return out;
}

void DeviceManager::KeepNotification(const uint8_t* report, size_t length) {
  std::lock_guard<std::mutex> lock(mu_);
  if (notifications_.size() >= kMaxKeptNotifications) notifications_.pop_front();
  // A longer report is cut to kInfoBufferSize; a shorter one keeps its length.
  notifications_.emplace_back(report, report + std::min(length, kInfoBufferSize));
}

// The device is looked up under the lock and the exchange runs outside it; the shared_ptr copy
// keeps the device alive if the records are closed meanwhile.
ExchangeResult DeviceManager::SendCommand(uint8_t* frame, size_t length, size_t* reply_length) {
  if (reply_length) *reply_length = 0;
  std::shared_ptr<HidDevice> device;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!active_) return {ExchangeOutcome::NotSent};
    device = CurrentDeviceLocked();
  }
  if (!device) return {ExchangeOutcome::NotSent};
  return ExchangeCommand(*device, frame, length, reply_length,
                         [this](const uint8_t* report, size_t n) { KeepNotification(report, n); });
}

bool DeviceManager::QueryDeviceInfo(uint8_t* info, HidDevice* handle) {
  if (!info) return false;
  // Without a handle, the info stored at enumeration for the current record is copied and no
  // device traffic happens.
  if (!handle) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!CurrentDeviceLocked() || !cached_record_) return false;
    std::copy(cached_record_->info.info.begin(), cached_record_->info.info.end(), info);
    return true;
  }
  return QueryDeviceInfoOn(*handle, info, [this](const uint8_t* report, size_t n) { KeepNotification(report, n); });
}

// Caller holds mu_; checks whether a Record pointer taken earlier is still in the list.
bool DeviceManager::StillListed(const Record* record) const {
  for (const auto& r : records_) if (r.get() == record) return true;
  return false;
}

// With a current device, a queued notification comes first, then a read until timeout or wake_fd,
// true when data arrived. Otherwise each wireless receiver is read briefly, and the first report
// is handled and left in buffer, but the call returns false.
bool DeviceManager::ReadInput(uint8_t* buffer, int* device_type, int current_timeout_ms, int wake_fd) {
  std::shared_ptr<HidDevice> device;
  std::vector<std::pair<Record*, std::shared_ptr<HidDevice>>> receivers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!active_) return false;
    std::fill(buffer, buffer + kInfoBufferSize, 0);
    *device_type = current_type_;
    device = CurrentDeviceLocked();
    if (device && !notifications_.empty()) {
      // A notification that arrived while a command waited for its reply.
      const std::vector<uint8_t> kept = std::move(notifications_.front());
      notifications_.pop_front();
      std::copy(kept.begin(), kept.end(), buffer);
      return true;
    }
    if (!device) {
      for (auto& record : records_) {
        if (record->info.connection_mode == kModeWireless && record->handle) {
          receivers.emplace_back(record.get(), record->handle);
        }
      }
    }
  }
  if (device) return device->ReadUntilWoken(buffer, kCurrentDeviceReadLength, current_timeout_ms, wake_fd) > 0;
  for (auto& [record, handle] : receivers) {
    uint8_t work[kInfoBufferSize] = {};
    if (handle->Read(work, kReceiverReadLength, kReceiverReadTimeoutMs) <= 0) continue;
    int record_type = 0, record_mode = kModeWireless;
    uint16_t vid = 0, pid = 0;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // The list may have been rebuilt during the unlocked read, and a vanished record ends the
      // call.
      if (!StillListed(record)) return false;
      record_type = record->info.device_type;
      record_mode = record->info.connection_mode;
      vid = record->info.vendor_id;
      pid = record->info.product_id;
    }
    *device_type = record_type;
    if (work[kReplyCode] == kNotifyLink) {
      int new_state = kStateLinkDown;
      // On link-up the info query and FindDeviceType run before mu_ is taken, because
      // FindDeviceType locks mu_ itself; a failed query still marks the record online but keeps
      // its old info.
      if (work[kNotifyLinkState] == 1) {
        new_state = kStateOnline;
        uint8_t info[kInfoBufferSize];
        const bool ok = QueryWithRetry(*handle, info);
        std::string id = ok ? DeviceIdText(info) : std::string();
        const int type = ok ? FindDeviceType(vid, pid, id) : 0;
        std::lock_guard<std::mutex> lock(mu_);
        if (StillListed(record)) {
          record->info.state = kStateOnline;
          if (ok) {
            std::copy(info, info + kInfoBufferSize, record->info.info.begin());
            record->info.device_id = id;
            record->info.device_type = type;
          }
          record_type = record->info.device_type;
        }
      } else {
        std::lock_guard<std::mutex> lock(mu_);
        if (StillListed(record)) record->info.state = kStateLinkDown;
      }
      // Then every record with the resulting type and this mode takes the new state.
      SetConnectionState(record_type, record_mode, new_state);
    }
    std::copy(work, work + kInfoBufferSize, buffer);
    return false;
  }
  return false;
}

// Reads each wireless receiver of the current type once. A reported link-down becomes
// kStatePolledDown rather than kStateLinkDown, and any other notification is queued for ReadInput.
void DeviceManager::PollConnection() {
  std::vector<std::pair<int, std::shared_ptr<HidDevice>>> receivers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& record : records_) {
      if (record->info.device_type == current_type_ && record->info.connection_mode == kModeWireless &&
          record->handle) {
        receivers.emplace_back(record->info.device_type, record->handle);
      }
    }
  }
  for (auto& [type, handle] : receivers) {
    uint8_t work[kInfoBufferSize] = {};
    const int n = handle->Read(work, kReceiverReadLength, kReceiverReadTimeoutMs);
    if (n <= 0) continue;
    if (work[kReplyCode] == kNotifyLink) {
      SetConnectionState(type, kModeWireless, work[kNotifyLinkState] == 1 ? kStateOnline : kStatePolledDown);
    } else if (IsNotification(work, static_cast<size_t>(n))) {
      KeepNotification(work, static_cast<size_t>(n));  // a DPI change is not lost to the poll
    }
  }
}

std::unique_ptr<HidDevice> DeviceManager::OpenBootloader(uint16_t vendor_id, uint16_t product_id) {
  return tavrick::OpenBootloader(*backend_, vendor_id, product_id);
}

HidDevice* DeviceManager::GetBootloaderHandle() {
  std::lock_guard<std::mutex> lock(mu_);
  return bootloader_.get();
}

// The previous bootloader handle is destroyed after the lock is released, when old goes out of
// scope.
void DeviceManager::SetBootloaderHandle(std::unique_ptr<HidDevice> handle) {
  std::unique_ptr<HidDevice> old;
  {
    std::lock_guard<std::mutex> lock(mu_);
    old = std::move(bootloader_);
    bootloader_ = std::move(handle);
  }
}

}  // namespace tavrick
