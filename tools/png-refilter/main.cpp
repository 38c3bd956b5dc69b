// png-refilter FILE [FILTERS]: rewrites a PNG's image data with row filters that are cheap to
// undo (None, Sub and Up, whichever the row compresses best with), keeping every other chunk and
// every pixel as they are. Build-time tool: the skin's images are decoded at the start, where a
// Paeth or Average row costs several times a Sub or Up row. 8-bit, non-interlaced images only;
// others are left as they are.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

void PutBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

struct Chunk {
  std::string type;
  Bytes data;
};

bool ReadChunks(const Bytes& file, std::vector<Chunk>* chunks, std::string* error) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return *error = "not a PNG file", false;
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = Be32(&file[at]);
    if (length > file.size() - at - 12) return *error = "a chunk runs past the end", false;
    Chunk c;
    c.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
    c.data.assign(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + length));
    // Over the type and the data read in place (an empty chunk's data has no buffer to give).
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &file[at + 4], 4 + length));
    if (crc != Be32(&file[at + 8 + length])) return *error = "chunk " + c.type + " fails its check", false;
    at += 12 + length;
    chunks->push_back(std::move(c));
    if (chunks->back().type == "IEND") return true;
  }
  return *error = "no end chunk", false;
}

bool Inflate(const Bytes& in, size_t expected, Bytes* out) {
  out->assign(expected, 0);
  uLongf size = static_cast<uLongf>(expected);
  return uncompress(out->data(), &size, in.data(), static_cast<uLong>(in.size())) == Z_OK && size == expected;
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes each row's filter in place (filter bytes kept); false on an unknown filter.
bool Unfilter(Bytes& raw, size_t rows, size_t stride, size_t bpp) {
  const Bytes zero(stride, 0);
  for (size_t y = 0; y < rows; ++y) {
    uint8_t* row = &raw[y * (stride + 1)];
    const uint8_t* cur = row + 1;
    const uint8_t* up = y ? &raw[(y - 1) * (stride + 1) + 1] : zero.data();
    uint8_t* px = row + 1;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
      switch (row[0]) {
        case 0: break;
        case 1: px[i] = static_cast<uint8_t>(px[i] + a); break;
        case 2: px[i] = static_cast<uint8_t>(px[i] + b); break;
        case 3: px[i] = static_cast<uint8_t>(px[i] + (a + b) / 2); break;
        case 4: px[i] = static_cast<uint8_t>(px[i] + Paeth(a, b, c)); break;
        default: return false;
      }
    }
  }
  return true;
}

// Each row with the cheapest of None, Sub and Up by the usual measure (the sum of the filtered
// bytes taken as signed), which also compresses well.
Bytes Refilter(const Bytes& raw, size_t rows, size_t stride, size_t bpp) {
  Bytes out;
  out.reserve(raw.size());
  Bytes candidate[3];
  for (Bytes& c : candidate) c.resize(stride);
  const Bytes zero(stride, 0);
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* px = &raw[y * (stride + 1) + 1];
    const uint8_t* up = y ? &raw[(y - 1) * (stride + 1) + 1] : zero.data();
    long best = -1;
    int chosen = 0;
    for (int f = 0; f < 3; ++f) {
      long cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        const uint8_t pred = f == 0 ? 0 : f == 1 ? (i >= bpp ? px[i - bpp] : 0) : up[i];
        const uint8_t v = static_cast<uint8_t>(px[i] - pred);
        candidate[f][i] = v;
        cost += v < 128 ? v : 256 - v;
      }
      if (best < 0 || cost < best) best = cost, chosen = f;
    }
    out.push_back(static_cast<uint8_t>(chosen));
    out.insert(out.end(), candidate[chosen].begin(), candidate[chosen].end());
  }
  return out;
}

void PutChunk(Bytes& out, const std::string& type, const Bytes& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png-refilter FILE.png\n");
    return 2;
  }
  const char* path = argv[1];
  Bytes file;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::fprintf(stderr, "png-refilter: cannot read %s\n", path), 1;
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<Chunk> chunks;
  std::string error;
  if (!ReadChunks(file, &chunks, &error)) return std::fprintf(stderr, "png-refilter: %s: %s\n", path, error.c_str()), 1;
  if (chunks.empty() || chunks[0].type != "IHDR" || chunks[0].data.size() != 13)
    return std::fprintf(stderr, "png-refilter: %s: no image header\n", path), 1;
  const Bytes& h = chunks[0].data;
  const size_t width = Be32(&h[0]), height = Be32(&h[4]);
  const int depth = h[8], colour = h[9], interlace = h[12];
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  if (depth != 8 || interlace != 0 || colour > 6 || kChannels[colour] == 0) return 0;  // left as it is
  const size_t bpp = static_cast<size_t>(kChannels[colour]), stride = width * bpp;
  Bytes compressed;
  for (const Chunk& c : chunks)
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  Bytes raw;
  if (!Inflate(compressed, height * (stride + 1), &raw) || !Unfilter(raw, height, stride, bpp))
    return std::fprintf(stderr, "png-refilter: %s: damaged image data\n", path), 1;
  const Bytes filtered = Refilter(raw, height, stride, bpp);
  uLongf size = compressBound(static_cast<uLong>(filtered.size()));
  Bytes idat(size);
  if (compress2(idat.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK)
    return std::fprintf(stderr, "png-refilter: %s: cannot compress\n", path), 1;
  idat.resize(size);
  Bytes out(file.begin(), file.begin() + 8);
  bool written = false;
  for (const Chunk& c : chunks) {
    if (c.type != "IDAT") PutChunk(out, c.type, c.data);
    else if (!written) PutChunk(out, "IDAT", idat), written = true;
  }
  // Written beside it and renamed over it, so an interrupted build never leaves half a file.
  const std::string temp = std::string(path) + ".part";
  {
    std::ofstream o(temp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!o.flush()) return std::fprintf(stderr, "png-refilter: cannot write %s\n", temp.c_str()), 1;
  }
  if (std::rename(temp.c_str(), path) != 0) return std::fprintf(stderr, "png-refilter: cannot replace %s\n", path), 1;
  return 0;
}
