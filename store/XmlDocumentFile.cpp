// XmlDocument's files: LoadFile and SaveFile (the index, the parser, navigation and editing
// are in XmlDocument.cpp).
#include "store/XmlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Text.h"
#include "store/TextConverter.h"

namespace tavrick {
namespace {

constexpr uint32_t kFileModeFlags =
    XmlDocument::kFlagReading | XmlDocument::kFlagWriting | XmlDocument::kFlagAppend;

bool IsUtf16CodePage(int code_page) {
  return code_page == kCodePageUtf16LE || code_page == kCodePageUtf16BE;
}

bool IsWideCodePage(int code_page) {
  return IsUtf16CodePage(code_page) || code_page == kCodePageUtf32 || code_page == 12000 ||
         code_page == 12001;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A name for the temporary file beside the target that nobody else is likely to pick.
std::string TemporaryName(const std::string& target, int attempt) {
  // Documents on different threads may save at the same time.
  static std::atomic<unsigned> counter{0};
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof(suffix), ".%d.%u.%llx.%d.tmp", static_cast<int>(::getpid()),
                ++counter, static_cast<unsigned long long>(ticks) & 0xFFFFFFull, attempt);
  return target + suffix;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// LoadFile: read the bytes → detect the encoding → convert to UTF-8 → parse. Each step adds
// its result entries, in that order; a close error of the file comes last.

bool XmlDocument::LoadFile(const std::string& path) {
  if (flags_ & (kFlagReading | kFlagWriting)) return false;
  text_.clear();
  result_.clear();
  result_units_ = 0;
  ClearIndex();
  uint32_t file_flags = flags_ | kFlagReading;
  flags_ = file_flags;

  std::string bytes;
  int close_error = 0;
  const ReadStep read = ReadFileBytes(path, bytes, close_error);
  if (read != ReadStep::kStopped) {
    file_flags &= ~(kFlagUtf16LE | kFlagUtf8Mark | kFlagUtf16BE);
    if (read == ReadStep::kRead) {
      const FileEncoding encoding = DetectEncoding(bytes, file_flags);
      ConvertToText(std::string_view(bytes).substr(encoding.mark), encoding, file_flags);
    }
    if (close_error != 0) AddFileError(close_error);
  }
  flags_ = file_flags & ~kFileModeFlags;
  if (read != ReadStep::kRead) {
    text_.clear();
    ClearIndex();
    return false;
  }
  return Parse();
}

// Reads the whole file, refusing more than kMaxFileSize bytes: a regular file by its size,
// anything else (a pipe, a device) once it has delivered that much. The file is closed on
// return; an error of the close is handed back for the caller to report after the others.
XmlDocument::ReadStep XmlDocument::ReadFileBytes(const std::string& path, std::string& bytes,
                                                 int& close_error) {
  close_error = 0;
  FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) {
    AddFileError(errno);
    return ReadStep::kStopped;
  }
  struct stat st {};
  if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
    AddFileError(EFBIG, "file larger than 16 MiB");
    std::fclose(file);
    return ReadStep::kStopped;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  ReadStep step = ReadStep::kRead;
  char chunk[65536];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof(chunk), file);
    bytes.append(chunk, got);
    if (bytes.size() > kMaxFileSize) {
      AddFileError(EFBIG, "file larger than 16 MiB");
      std::fclose(file);
      return ReadStep::kStopped;
    }
    if (got < sizeof(chunk)) {
      if (std::ferror(file)) {
        AddFileError(errno);
        step = ReadStep::kReadFailed;
      }
      break;
    }
  }
  if (std::fclose(file) != 0) close_error = errno;
  return step;
}

// A byte-order mark, else what the first block declares, else UTF-8 when the text starts
// with a tag; the mark's flag goes into `file_flags`.
XmlDocument::FileEncoding XmlDocument::DetectEncoding(std::string_view bytes,
                                                      uint32_t& file_flags) {
  FileEncoding e;
  if (bytes.empty()) return e;
  auto starts = [&](std::string_view m) { return bytes.substr(0, m.size()) == m; };
  if (starts("\xEF\xBB\xBF")) {
    file_flags |= kFlagUtf8Mark;
    e.name = "UTF-8";
    e.mark = 3;
  } else if (starts("\xFF\xFE")) {
    file_flags |= kFlagUtf16LE;
    e.name = "UTF-16LE";
    e.mark = 2;
    e.char_size = 2;
  } else if (starts("\xFE\xFF")) {
    file_flags |= kFlagUtf16BE;
    e.name = "UTF-16BE";
    e.mark = 2;
    e.char_size = 2;
  }
  if (e.mark != 0) {
    AddResult("bom");
  } else {
    std::string_view block = bytes.substr(0, 1024);
    e.name = DeclaredEncoding(block);
    if (e.name.empty() && block[0] == '<') e.name = "UTF-8";
  }
  return e;
}

// The body (the bytes after any mark) becomes the document's UTF-8 text. Zero bytes are
// dropped, and counted in a "nulls_removed" entry.
void XmlDocument::ConvertToText(std::string_view body, const FileEncoding& encoding,
                                uint32_t file_flags) {
  AddResult("read", encoding.name.empty() ? std::string_view{} : std::string_view("encoding"),
            encoding.name, "length", static_cast<long long>(body.size() / encoding.char_size));
  if (encoding.char_size == 2) {
    ConvertUtf16(body, (file_flags & kFlagUtf16BE) != 0);
  } else {
    ConvertNarrow(body, encoding.name);
  }
}

void XmlDocument::ConvertUtf16(std::string_view body, bool big_endian) {
  // A trailing odd byte is not a character and is dropped with the rest of the reading.
  std::u16string units;
  units.reserve(body.size() / 2);
  size_t nulls = 0;
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(body[i]);
    auto b1 = static_cast<unsigned char>(body[i + 1]);
    char16_t unit = big_endian ? static_cast<char16_t>((b0 << 8) | b1)
                               : static_cast<char16_t>((b1 << 8) | b0);
    if (unit == 0) {
      ++nulls;
      continue;
    }
    units.push_back(unit);
  }
  if (nulls != 0) AddResult("nulls_removed", {}, {}, "count", static_cast<long long>(nulls));
  if (big_endian) AddResult("endian_swap");
  text_ = base::Utf16ToUtf8(units);
}

void XmlDocument::ConvertNarrow(std::string_view body, std::string encoding) {
  std::string_view narrow = body;
  std::string without_nulls;
  if (body.find('\0') != std::string_view::npos) {
    without_nulls.reserve(body.size());
    for (char c : body) {
      if (c != '\0') without_nulls += c;
    }
    AddResult("nulls_removed", {}, {}, "count",
              static_cast<long long>(body.size() - without_nulls.size()));
    narrow = without_nulls;
  }
  Utf8Scan scan = ScanUtf8(narrow);
  if (encoding.empty()) {
    if (scan.valid) {
      encoding = "UTF-8";
      SetReadEncoding(encoding);
    }
    AddResult("utf8_detection");
  }
  // After the zero bytes are gone the bytes cannot be UTF-16 or UTF-32 any more, whatever
  // the text declares; such a declaration is read as UTF-8.
  int code_page = CodePageFromName(encoding);
  if (IsWideCodePage(code_page)) code_page = kCodePageUtf8;
  if (code_page == kCodePageUtf8 && scan.valid) {
    text_.assign(narrow.data(), narrow.size());
  } else {
    text_ = DecodeToUtf8(narrow, code_page == kCodePageUtf8 ? "UTF-8" : encoding);
    scan = ScanUtf8(text_);
  }
  AddResult("converted_to", "encoding", "UTF-16", "length",
            static_cast<long long>(scan.utf16_units));
}

// ---------------------------------------------------------------------------------------
// SaveFile.

bool XmlDocument::SaveFile(const std::string& path) {
  uint32_t file_flags = flags_ | kFlagWriting;
  flags_ = file_flags;
  const bool append = (file_flags & kFlagAppend) != 0;
  auto finish = [&](bool ok) {
    flags_ = file_flags & ~kFileModeFlags;
    return ok;
  };

  // Replacing a file goes through a temporary file in the same folder, renamed over the
  // target once it is complete, so that a failed write never destroys the old file. A
  // symbolic link is followed, so the file it names is replaced and the link stays.
  std::string target = path;
  struct stat link_st {};
  if (!append && ::lstat(path.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  std::string temporary;
  int fd = -1;
  if (append) {
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  } else {
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      temporary = TemporaryName(target, attempt);
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    AddFileError(errno);
    return finish(false);
  }
  struct stat st {};
  bool at_start = true;
  if (append) {
    at_start = ::fstat(fd, &st) == 0 && st.st_size == 0;
  } else if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // The new file keeps the permissions of the one it replaces.
    ::fchmod(fd, st.st_mode & 07777);
  }

  std::string out;
  std::string encoding;
  if (file_flags & (kFlagUtf8Mark | kFlagUtf16LE | kFlagUtf16BE)) {
    if (file_flags & kFlagUtf8Mark) {
      encoding = "UTF-8";
      if (at_start) out = "\xEF\xBB\xBF";
    } else if (file_flags & kFlagUtf16LE) {
      encoding = "UTF-16LE";
      if (at_start) out = "\xFF\xFE";
    } else {
      encoding = "UTF-16BE";
      if (at_start) out = "\xFE\xFF";
    }
    if (at_start) AddResult("bom");
  } else {
    encoding = DeclaredEncoding(text_);
    if (encoding.empty()) encoding = "UTF-8";
    // A text that declares UTF-16 is written with the mark: without one, loading takes the
    // file for 8-bit text and only ASCII would come back.
    int code_page = CodePageFromName(encoding);
    if (IsUtf16CodePage(code_page) && at_start) {
      out = code_page == kCodePageUtf16BE ? "\xFE\xFF" : "\xFF\xFE";
      AddResult("bom");
    }
  }

  size_t characters = 0;
  if (!text_.empty()) {
    int code_page = CodePageFromName(encoding);
    if (IsUtf16CodePage(code_page)) {
      bool big_endian = code_page == kCodePageUtf16BE;
      std::u16string units = base::Utf8ToUtf16(text_);
      out.reserve(out.size() + units.size() * 2);
      for (char16_t u : units) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
      }
      if (big_endian) AddResult("endian_swap");
      characters = units.size();
    } else {
      AddResult("converted_from", "encoding", "UTF-16", "length",
                static_cast<long long>(ScanUtf8(text_).utf16_units));
      bool lost = false;
      std::string bytes = EncodeFromUtf8(text_, encoding, &lost);
      if (lost) AddResult("conversion_loss");
      characters = bytes.size() / (IsWideCodePage(code_page) ? 4 : 1);
      out += bytes;
    }
  }
  bool ok = WriteAll(fd, out);
  if (ok && !append && ::fsync(fd) != 0) ok = false;
  if (!ok) {
    AddFileError(errno);
  } else {
    AddResult("write", "encoding", encoding, "length", static_cast<long long>(characters));
  }
  if (::close(fd) != 0) AddFileError(errno);
  if (!append) {
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
      AddFileError(errno);
      ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
  }
  return finish(ok);
}

}  // namespace tavrick
