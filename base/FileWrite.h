#pragma once
// The one way the program replaces a small file whole (the settings file, the autostart
// entry): the contents go to a temporary file beside it, are flushed to disk and renamed over
// the old one, so a reader sees the old file or the new one, never a part of either, and a
// failed write leaves the old file as it was and no temporary behind.
#include <string>
#include <string_view>

#include <sys/types.h>

namespace base {

// False when any step failed (errno tells the last one).
bool WriteFileAtomically(const std::string& path, std::string_view contents, mode_t mode);

}  // namespace base
