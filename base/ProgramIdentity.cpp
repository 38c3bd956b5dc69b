/*
 * Keeps the device name in one function-local static, set to the default on first use and replaced
 * by SetDeviceName.
 */
#include "base/ProgramIdentity.h"

namespace base {
namespace {
std::string& Name() {
  static std::string name = kDefaultDeviceName;
  return name;
}
}  // namespace

void SetDeviceName(const std::string& name) { Name() = name; }
const std::string& DeviceName() { return Name(); }
std::string SkinTheme() { return "theme1/"; }

}  // namespace base
