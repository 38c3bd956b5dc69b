/*
 * Replaces a file through a temporary named from the path plus six X's, created by mkostemp. The
 * temporary is given the requested mode, filled, synced, closed and renamed over the target; if
 * any step fails, the temporary is removed.
 */
#include "base/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace base {

bool WriteFileAtomically(const std::string& path, std::string_view contents, mode_t mode) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // errno is saved around unlink so the caller sees the failing step's error.
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace base
