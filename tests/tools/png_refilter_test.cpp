// png-refilter run as the build runs it, on PNG files written here row by row with every row
// filter: the pixels (as cairo decodes them) stay, only cheap filters are left, and a file it
// cannot read or does not handle is left as it was.
#include <gtest/gtest.h>
#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/Folders.h"
#include "tests/support/Child.h"
#include "tests/support/TempFolder.h"

namespace tavrick {
namespace {

using Bytes = std::vector<uint8_t>;

void PutBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

// A PNG of `depth` bits per channel whose row y is filtered with filter y % 5, over pixels that
// change from row to row and column to column (so every filter has something to predict).
Bytes MakePng(uint32_t width, uint32_t height, int colour, int channels, int depth) {
  const size_t bpp = static_cast<size_t>(channels * depth / 8), stride = width * bpp;
  std::vector<Bytes> rows(height, Bytes(stride));
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < height; ++y)
    for (size_t i = 0; i < stride; ++i) {
      seed = seed * 1103515245u + 12345u;
      rows[y][i] = static_cast<uint8_t>(y * 3 + i / bpp * 2 + (seed >> 28));
    }
  Bytes raw;
  const Bytes zero(stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const int filter = static_cast<int>(y % 5);
    raw.push_back(static_cast<uint8_t>(filter));
    const Bytes& cur = rows[y];
    const Bytes& up = y ? rows[y - 1] : zero;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const int predicted[5] = {0, a, b, (a + b) / 2, paeth};
      raw.push_back(static_cast<uint8_t>(cur[i] - predicted[filter]));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes idat(size);
  EXPECT_EQ(compress2(idat.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
  idat.resize(size);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colour), 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "bKGD", Bytes(colour == 0 ? 2 : 6, 0));  // an ancillary chunk, to be kept
  // Image data split over two chunks, as encoders may write it.
  const Bytes first(idat.begin(), idat.begin() + static_cast<long>(idat.size() / 2));
  const Bytes second(idat.begin() + static_cast<long>(idat.size() / 2), idat.end());
  PutChunk(png, "IDAT", first);
  PutChunk(png, "IDAT", second);
  PutChunk(png, "IEND", {});
  return png;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The pixels as the program decodes them; empty when cairo cannot.
Bytes Decoded(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  Bytes pixels;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    pixels.assign(data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  }
  cairo_surface_destroy(s);
  return pixels;
}

// The chunk types in order and the filter byte of every row (image data of 8-bit pixels).
void Inspect(const Bytes& png, size_t stride, size_t rows, std::vector<std::string>* types, std::vector<int>* filters) {
  Bytes idat;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    types->emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    if (types->back() == "IDAT") idat.insert(idat.end(), png.begin() + static_cast<long>(at + 8), png.begin() + static_cast<long>(at + 8 + n));
    at += 12 + n;
  }
  Bytes raw(rows * (stride + 1));
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  ASSERT_EQ(size, raw.size());
  for (size_t y = 0; y < rows; ++y) filters->push_back(raw[y * (stride + 1)]);
}

test::ProgramRun Refilter(const std::string& path) { return test::RunProgram({GetProgramFolder() + "png-refilter", path}, {}); }

TEST(PngRefilter, PixelsStayAndOnlyCheapFiltersAreLeft) {
  struct Case {
    const char* name;
    int colour, channels;
  } const cases[] = {{"grey", 0, 1}, {"RGB", 2, 3}, {"grey and alpha", 4, 2}, {"RGBA", 6, 4}};
  test::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(std::string(c.name) + ".png");
    constexpr uint32_t kWidth = 37, kHeight = 23;
    WriteAll(path, MakePng(kWidth, kHeight, c.colour, c.channels, 8));
    const Bytes before = Decoded(path);
    ASSERT_FALSE(before.empty());
    const test::ProgramRun run = Refilter(path);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Decoded(path), before);
    std::vector<std::string> types;
    std::vector<int> filters;
    Inspect(ReadAll(path), kWidth * static_cast<size_t>(c.channels), kHeight, &types, &filters);
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "bKGD", "IDAT", "IEND"}));
    for (size_t y = 0; y < filters.size(); ++y) EXPECT_LE(filters[y], 2) << "row " << y;
  }
}

TEST(PngRefilter, WhatItCannotReadOrDoesNotHandleIsLeftAsItWas) {
  test::TempFolder folder;
  Bytes damaged = MakePng(8, 8, 2, 3, 8);
  damaged[damaged.size() - 20] ^= 0x55;  // inside the second image chunk: its check fails
  Bytes truncated = MakePng(8, 8, 2, 3, 8);
  truncated.resize(truncated.size() - 30);
  struct Case {
    const char* name;
    Bytes file;
    int status;
    const char* says;
  } const cases[] = {
      {"damaged chunk", damaged, 1, "fails its check"},
      {"cut short", truncated, 1, "runs past the end"},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, 1, "not a PNG file"},
      {"16 bits per channel", MakePng(8, 8, 2, 3, 16), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("image.png");
    WriteAll(path, c.file);
    const test::ProgramRun run = Refilter(path);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(ReadAll(path), c.file);
  }
}

}  // namespace
}  // namespace tavrick
