#pragma once
// The one way the program reads a whole file whose size it does not control (images,
// firmware images, settings and language files, exchange files): only a regular file, and
// never more than the cap plus one byte, so that a device node, a pipe, /dev/zero or a file
// that grows while being read is refused without filling memory.
#include <cstddef>
#include <string>

namespace base {

enum class FileReadStatus {
  Ok,
  CannotOpen,  // missing, no permission (error_number says which)
  NotRegular,  // a folder, a device, a pipe, a socket
  TooLarge,    // more than the cap
  ReadFailed,  // the read itself failed (error_number)
};

struct [[nodiscard]] FileBytes {
  FileReadStatus status = FileReadStatus::CannotOpen;
  int error_number = 0;
  std::string bytes;  // empty unless status is Ok
  explicit operator bool() const { return status == FileReadStatus::Ok; }
};

FileBytes ReadRegularFile(const std::string& path, size_t cap);

// A short English reason for a message: "not a regular file", "larger than the limit", ...
std::string DescribeFileRead(const FileBytes& result);

}  // namespace base
