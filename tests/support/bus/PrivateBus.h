#pragma once
// A session bus of our own for one test: a dbus-daemon started with the system's session
// configuration, its address put into DBUS_SESSION_BUS_ADDRESS for the life of the object
// (the earlier value is restored), the daemon ended and reaped on destruction.
#include <optional>
#include <string>
#include <sys/types.h>

namespace tavrick::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Ok() const { return pid_ > 0 && !address_.empty(); }
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
  std::optional<std::string> saved_;
};

}  // namespace tavrick::test
