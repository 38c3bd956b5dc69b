/*
 * Returns the program folder ending in "/": a non-empty override variable, else /proc/self/exe up
 * to its last slash, else "./".
 */
#include "base/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>

namespace base {

std::string ProgramFolder() {
  const char* forced = std::getenv("TAVRICK_PROGRAM_FOLDER");
  if (forced != nullptr && forced[0] != '\0') {
    std::string folder(forced);
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // A link that fills the whole buffer may have been cut short, so it counts as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= exe.size()) return "./";
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

}  // namespace base
