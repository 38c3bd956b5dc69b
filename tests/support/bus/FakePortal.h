#pragma once
// A desktop portal for tests: owns org.freedesktop.portal.Desktop on the session bus (a
// PrivateBus) with a FileChooser whose OpenFile and SaveFile record what they were asked and
// answer on the request object after a delay, with the response and URI set beforehand.
// Request.Close is recorded too. Runs on a thread of its own.
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrick::test {

struct PortalCall {
  std::string method;  // OpenFile or SaveFile
  std::string parent, title, handleToken, currentName, currentFolder;
  bool modal = false;
  std::string filterName;
  std::vector<std::pair<uint32_t, std::string>> filterPatterns;
  std::string requestPath;
};

class FakePortal {
 public:
  FakePortal();
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  bool Ok() const { return ok_; }
  // The next answer: response code, the URI (none when empty), after that delay.
  void Answer(uint32_t response, std::string uri, std::chrono::milliseconds delay);
  // Never answer (until closed).
  void Silent() { silent_ = true; }
  std::vector<PortalCall> Calls() const;
  std::vector<std::string> Closed() const;

 private:
  static int OnChooser(::sd_bus_message* m, void* self, ::sd_bus_error* error);
  static int OnClose(::sd_bus_message* m, void* self, ::sd_bus_error* error);
  void Run();

  ::sd_bus* bus_ = nullptr;
  ::sd_bus_slot* slot_ = nullptr;
  ::sd_bus_slot* requestSlot_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> stop_{false}, silent_{false};
  mutable std::mutex mu_;
  uint32_t response_ = 1;
  std::string uri_;
  std::chrono::milliseconds delay_{0};
  std::vector<PortalCall> calls_;
  std::vector<std::string> closed_;
  struct Due {
    std::chrono::steady_clock::time_point at;
    std::string path;
    uint32_t response;
    std::string uri;
  };
  std::vector<Due> due_;
  std::thread thread_;
};

}  // namespace tavrick::test
