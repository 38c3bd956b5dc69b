// ico-pack OUT.ico IN.png...: packs PNG images into one icon file (PNG entries), so that the
// window and tray icon is drawn from the same SVG as the desktop icon. Build-time tool.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file as raw bytes and returns false only when it cannot be opened, so an empty
// file still returns true and is rejected by the size check in main.
bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Reads a big-endian 32-bit value; PNG stores the IHDR width and height this way at byte offsets
// 16 and 20, after the 8-byte signature, the chunk length and the chunk type.
uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Appends the low 16 bits little-endian, the byte order of every header and directory field
// written here.
void Le16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Le32(std::vector<uint8_t>& out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ico-pack OUT.ico IN.png...\n");
    return 2;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::vector<uint8_t>> images;
  std::vector<uint8_t> out;
  Le16(out, 0);
  Le16(out, 1);  // an icon
  Le16(out, static_cast<uint32_t>(argc - 2));
  // The first image starts after the 6-byte header and one 16-byte directory entry per input; two
  // inputs give 6 + 32 = 38.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(argc - 2);
  for (int i = 2; i < argc; ++i) {
    std::vector<uint8_t> png;
    // 24 bytes are the least that holds the signature and the width and height read below.
    if (!ReadFile(argv[i], &png) || png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin())) {
      std::fprintf(stderr, "ico-pack: %s is not a PNG file\n", argv[i]);
      return 1;
    }
    const uint32_t width = Be32(&png[16]), height = Be32(&png[20]);
    if (width == 0 || height == 0 || width > 256 || height > 256) {
      std::fprintf(stderr, "ico-pack: %s: %ux%u does not fit an icon\n", argv[i], width, height);
      return 1;
    }
    // A size byte holds only 0 to 255, so 256 & 0xFF gives 0.
    out.push_back(static_cast<uint8_t>(width & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<uint8_t>(height & 0xFF));
    out.push_back(0);  // no palette
    out.push_back(0);
    Le16(out, 1);   // planes
    Le16(out, 32);  // bits per pixel
    Le32(out, static_cast<uint32_t>(png.size()));
    Le32(out, offset);
    offset += static_cast<uint32_t>(png.size());
    images.push_back(std::move(png));
  }
  // Image data follows all directory entries in input order, matching the offsets accumulated in
  // the loop.
  for (const auto& png : images) out.insert(out.end(), png.begin(), png.end());
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file.good()) {
    std::fprintf(stderr, "ico-pack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
