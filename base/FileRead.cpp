#include "base/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace base {

FileBytes ReadRegularFile(const std::string& path, size_t cap) {
  FileBytes result;
  // O_NONBLOCK: opening a pipe without a writer must not hang before fstat refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.error_number = errno;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = FileReadStatus::NotRegular;
    return result;
  }
  // The size is a hint only (files under /proc say 0, a file may grow): the loop itself stops
  // one byte past the cap.
  const size_t limit = cap + 1;
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(std::min(static_cast<size_t>(st.st_size), limit));
  char chunk[65536];
  result.status = FileReadStatus::Ok;
  while (bytes.size() < limit) {
    const size_t want = std::min(sizeof chunk, limit - bytes.size());
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.status = FileReadStatus::ReadFailed;
      result.error_number = errno;
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (result.status == FileReadStatus::Ok && bytes.size() > cap) result.status = FileReadStatus::TooLarge;
  if (result.status == FileReadStatus::Ok) result.bytes = std::move(bytes);
  return result;
}

std::string DescribeFileRead(const FileBytes& r) {
  switch (r.status) {
    case FileReadStatus::Ok: return "read";
    case FileReadStatus::CannotOpen: return std::string("cannot be opened (") + std::strerror(r.error_number) + ")";
    case FileReadStatus::NotRegular: return "not a regular file";
    case FileReadStatus::TooLarge: return "larger than the limit";
    case FileReadStatus::ReadFailed: return std::string("read failed (") + std::strerror(r.error_number) + ")";
  }
  return "unknown";
}

}  // namespace base
