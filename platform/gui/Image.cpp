// Image decoding: PNG through cairo, icon files by our own reader (PNG or BMP entries).
#include <cairo.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/FileRead.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Resource.h"

namespace DUI {
namespace {

// Pictures and icons of a skin are small; anything larger is not one of them.
constexpr size_t kMaxImageFile = 16u << 20;

// Cursor over an in-memory byte block; cairo pulls from it through ReadChunk, and pos only ever
// grows, up to size.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Cairo's PNG stream callback: it copies exactly length bytes or fails, and never does a short
// read.
cairo_status_t ReadChunk(void* closure, unsigned char* out, unsigned int length) {
  Reader* r = static_cast<Reader*>(closure);
  // The test subtracts rather than adding to pos, so a huge length cannot wrap; a read that would
  // pass the end gives cairo a read error instead.
  if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Little-endian readers for the icon and BMP fields; the caller makes sure 2 or 4 bytes are there.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Checks the 8-byte PNG signature; anything shorter than 8 bytes is not PNG.
bool IsPng(const uint8_t* d, size_t n) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

// A BMP icon entry: BITMAPINFOHEADER, palette, XOR pixels (bottom-up, height doubled), then
// the 1-bit AND mask. 32-bit entries carry alpha; the others take transparency from the mask.
Image DecodeBmpEntry(const uint8_t* d, size_t n) {
  // 40 bytes is the smallest BITMAPINFOHEADER, so every fixed field read below lies inside the
  // data.
  if (n < 40) return {};
  uint32_t headerSize = U32(d);
  int32_t width = static_cast<int32_t>(U32(d + 4));
  int32_t height2 = static_cast<int32_t>(U32(d + 8));
  uint16_t bpp = U16(d + 14);
  uint32_t compression = U32(d + 16);
  uint32_t colors = U32(d + 32);
  // The height field counts the XOR rows plus the AND mask rows, which is why its limit (2048) is
  // twice the width's (1024). Only uncompressed entries are decoded.
  if (headerSize < 40 || headerSize > n || width <= 0 || width > 1024 || height2 <= 0 || height2 > 2048 ||
      compression != 0)
    return {};
  // A height field of 1 halves to 0 and is rejected.
  int height = height2 / 2;
  if (height <= 0) return {};
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return {};
  // A palette count of 0 means the full 1 << bpp (2, 16 or 256 colours), and only depths of 8 and
  // below have one. For example, a 4-bit entry with colors 0 has 16 entries and takes 64 bytes
  // after the header.
  size_t paletteCount = bpp <= 8 ? (colors ? colors : (1u << bpp)) : 0;
  if (paletteCount > 256) return {};
  size_t paletteAt = headerSize;
  size_t pixelsAt = paletteAt + paletteCount * 4;
  // Rows are padded to 32 bits. For example, a width of 20 at 4 bpp is 80 bits, which rounds up to
  // 96 bits, a 12-byte stride. The mask row for the same width is 4 bytes.
  size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  // The palette and the XOR pixels all end before andAt, so checking andAt against n covers every
  // pixel and palette read.
  size_t andAt = pixelsAt + xorStride * height;
  if (andAt > n) return {};
  // A missing or short mask is allowed. The image is then drawn without mask transparency.
  bool haveMask = andAt + andStride * height <= n;
  Surface s(width, height);
  if (!s.IsValid()) return {};
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so output row y reads stored row height-1-y.
    const uint8_t* row = d + pixelsAt + xorStride * (height - 1 - y);
    const uint8_t* mask = haveMask ? d + andAt + andStride * (height - 1 - y) : nullptr;
    for (int x = 0; x < width; ++x) {
      uint32_t argb = 0;
      if (bpp == 32) {
        const uint8_t* p = row + x * 4;
        argb = (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        if (p[3]) anyAlpha = true;
      } else if (bpp == 24) {
        const uint8_t* p = row + x * 3;
        argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
      } else {
        size_t bit = static_cast<size_t>(x) * bpp;
        // Packed pixels fill each byte from its high bits. For example, at 4 bpp, x=3 is bit 12,
        // so it is byte 1 shifted right by 8-4-4=0 and masked with 0xF.
        unsigned idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (idx < paletteCount) {
          const uint8_t* c = d + paletteAt + idx * 4;
          argb = 0xFF000000u | (c[2] << 16) | (c[1] << 8) | c[0];
        }
      }
      // A mask bit of 1 means transparent. Bits run from the high end of each byte, like the 1-bit
      // pixels.
      bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      // For 32-bit entries the alpha channel decides transparency, not the mask, unless every
      // alpha is 0 (handled below).
      if (bpp != 32 && transparent) argb = 0;
      s.SetPixel(x, y, argb);
    }
  }
  // A 32-bit entry with no alpha at all is opaque where the mask says so.
  if (bpp == 32 && !anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* mask = haveMask ? d + andAt + andStride * (height - 1 - y) : nullptr;
      for (int x = 0; x < width; ++x) {
        bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
        ARGB c = s.GetPixel(x, y);
        s.SetPixel(x, y, transparent ? 0 : (c | 0xFF000000u));
      }
    }
  }
  return Image(std::move(s));
}

}  // namespace

// Holds the path and the size read from a PNG header. The pixels are decoded on first use, under
// lock, and done is set once that has been tried.
struct Image::PendingFile {
  std::string path;
  int width = 0;
  int height = 0;
  std::mutex lock;
  std::atomic<bool> done{false};
};

Image::Image() = default;
Image::Image(Surface pixels) : pixels_(std::move(pixels)) {}
// Copying a pending image decodes the source first, so the copy is never pending itself.
Image::Image(const Image& other) : pixels_(other.Pixels()) {}
Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

// While pending, the size comes from the header with no decode. After a decode whose size did not
// match, pixels_ stays empty and this returns 0.
int Image::Width() const { return Pending() ? pending_->width : pixels_.Width(); }
int Image::Height() const { return Pending() ? pending_->height : pixels_.Height(); }

const Surface& Image::Pixels() const {
  if (Pending()) Decode();
  return pixels_;
}

Surface& Image::Pixels() {
  if (Pending()) Decode();
  return pixels_;
}

// Copy assignment drops any pending state of its own; move assignment takes pending_ along.
Image& Image::operator=(const Image& other) {
  if (this != &other) {
    pixels_ = other.Pixels();
    pending_.reset();
  }
  return *this;
}

// The acquire pairs with the release store in Decode, so a thread that sees done also sees
// pixels_.
bool Image::Pending() const { return pending_ && !pending_->done.load(std::memory_order_acquire); }

void Image::Decode() const {
  std::lock_guard<std::mutex> guard(pending_->lock);
  // Re-checked under the lock: another caller may have decoded while this one waited. Relaxed is
  // enough here because the mutex orders it.
  if (pending_->done.load(std::memory_order_relaxed)) return;
  Image decoded = FromFile(pending_->path);
  // The header promised this size; pixels of another would be read past by the frames the
  // callers cut from the promised width.
  if (decoded.pixels_.Width() == pending_->width && decoded.pixels_.Height() == pending_->height)
    pixels_ = std::move(decoded.pixels_);
  // Set even when the decode failed or the size did not match, so a bad file is read only once.
  pending_->done.store(true, std::memory_order_release);
}

Image Image::FromFileOnDemand(const std::string& path) {
  // The signature, then IHDR first with its width and height (big-endian).
  // Non-blocking: a FIFO of that name must not hold the caller; it fails the regular-file check.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  uint8_t head[24];
  // Only a regular file no larger than kMaxImageFile, with at least 24 bytes, passes. Only those
  // bytes are read now.
  const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxImageFile &&
                    ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
  ::close(fd);
  // The 24 bytes are the 8-byte signature, a 4-byte chunk length, "IHDR" at offset 12, and then
  // the width and height at 16 and 20.
  if (!read || !IsPng(head, sizeof head) || std::memcmp(head + 12, "IHDR", 4) != 0) return {};
  auto be32 = [](const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
  };
  const uint32_t width = be32(head + 16), height = be32(head + 20);
  // Cairo's limit for an image surface.
  if (width == 0 || height == 0 || width > 32767 || height > 32767) return {};
  // No pixels are made here; Pixels() decodes the file when first called.
  Image image;
  image.pending_ = std::make_unique<PendingFile>();
  image.pending_->path = path;
  image.pending_->width = static_cast<int>(width);
  image.pending_->height = static_cast<int>(height);
  return image;
}

Image Image::FromFile(const std::string& path) {
  const base::FileBytes file = base::ReadRegularFile(path, kMaxImageFile);
  if (!file) return {};
  return FromPngData(file.bytes.data(), file.bytes.size());
}

Image Image::FromPngData(const void* data, size_t size) {
  if (!data || !IsPng(static_cast<const uint8_t*>(data), size)) return {};
  Reader r{static_cast<const uint8_t*>(data), size, 0};
  return Image(Surface::Adopt(cairo_image_surface_create_from_png_stream(&ReadChunk, &r)));
}

Image Image::FromResource(int id, const char* type) {
  ResourceData res = FindResource(id, type);
  return res ? FromPngData(res.data, res.size) : Image();
}

Image Image::FromIconData(const void* data, size_t size, int wantedSize) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  // An icon directory starts with a reserved word of 0 and a type of 1, then the entry count.
  if (!d || size < 6 || U16(d) != 0 || U16(d + 2) != 1) return {};
  size_t count = U16(d + 4);
  // Every 16-byte directory entry must lie inside the data before any of them is read.
  if (count == 0 || 6 + count * 16 > size) return {};
  // Choose: the size nearest to the wanted one (largest when 0), then the deepest colour.
  int best = -1;
  long bestScore = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = d + 6 + i * 16;
    // A width byte of 0 means 256.
    int w = e[0] ? e[0] : 256;
    int bpp = U16(e + 6);
    uint32_t len = U32(e + 8), off = U32(e + 12);
    if (off >= size || len > size - off || len == 0) continue;
    // The size fit outweighs colour depth by a factor of 1000. For example, with wanted 32, a
    // 32-pixel 8-bit entry scores 8 and a 48-pixel 32-bit one scores -16000+32 = -15968. With
    // wanted 0, a 256-pixel 32-bit entry scores 256032. Entries whose data lies outside the file
    // are skipped.
    long fit = wantedSize > 0 ? -std::labs(static_cast<long>(w) - wantedSize) : w;
    long score = fit * 1000 + bpp;
    // The comparison is strict, so among equal scores the first entry wins.
    if (best < 0 || score > bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  if (best < 0) return {};
  const uint8_t* e = d + 6 + best * 16;
  const uint8_t* entry = d + U32(e + 12);
  size_t len = U32(e + 8);
  // An entry that is not PNG is taken as a BMP entry.
  return IsPng(entry, len) ? FromPngData(entry, len) : DecodeBmpEntry(entry, len);
}

Image Image::FromIconFile(const std::string& path, int wantedSize) {
  const base::FileBytes file = base::ReadRegularFile(path, kMaxImageFile);
  if (!file || file.bytes.empty()) return {};
  return FromIconData(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size(), wantedSize);
}

}  // namespace DUI
