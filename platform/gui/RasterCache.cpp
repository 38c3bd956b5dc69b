/*
 * Keeps rasterised drawings in one process-wide least-recently-used cache, guarded by a mutex. A
 * miss creates an image surface, runs the caller's draw callback on it, stores it at the front of
 * the list and evicts from the back until the byte and entry limits hold. Each surface returned
 * carries a reference the caller owns.
 */
#include "platform/gui/detail/RasterCache.h"

#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

namespace DUI::detail {
namespace {

struct KeyHash {
  size_t operator()(const RasterKey& k) const {
    // Params are folded in with shifts of the running hash, so the same params in another order
    // hash differently.
    size_t h = std::hash<int>()(k.kind) ^ (std::hash<const void*>()(k.source) << 1) ^ (std::hash<std::string>()(k.text) << 2);
    for (int64_t v : k.params) h ^= std::hash<int64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

class Cache {
 public:
  ~Cache() { Clear(); }

  cairo_surface_t* Get(const RasterKey& key, int width, int height, const std::function<void(cairo_t*)>& draw,
                       cairo_format_t format) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) {
      ++stats_.hits;
      // A hit moves the entry to the front, marking it most recently used; splice keeps the
      // iterator stored in index_ valid.
      order_.splice(order_.begin(), order_, it->second);
      // The cache keeps its own reference; the caller gets a new one to destroy.
      return cairo_surface_reference(it->second->pixels);
    }
    ++stats_.misses;
    // One byte per pixel for A8, four otherwise, plus the key's text. Example: 800×700 ARGB is
    // 2,240,000 bytes, above a quarter of the default 8 MiB (2,097,152), so nothing is drawn and
    // nullptr returns.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * (format == CAIRO_FORMAT_A8 ? 1 : 4) +
                         key.text.size();
    if (width <= 0 || height <= 0 || bytes > limitBytes_ / 4) return nullptr;  // too big to be worth keeping
    cairo_surface_t* pixels = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(pixels);
      return nullptr;
    }
    cairo_t* cr = cairo_create(pixels);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(pixels);
    // The source address is part of the key; holding a reference keeps that surface alive while
    // the entry exists. Evict releases it.
    if (key.source) cairo_surface_reference(key.source);
    order_.push_front(Entry{key, pixels, bytes});
    index_.emplace(key, order_.begin());
    // The eviction loop that follows stops at one entry, so the surface just drawn stays cached
    // even with an entry limit of zero.
    stats_.bytes += bytes;
    while (order_.size() > 1 && (stats_.bytes > limitBytes_ || order_.size() > limitEntries_)) Evict();
    stats_.entries = order_.size();
    return cairo_surface_reference(pixels);
  }

  RasterCacheStats Stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    RasterCacheStats s = stats_;
    s.limitBytes = limitBytes_;
    return s;
  }

  void SetLimits(size_t bytes, size_t entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    limitBytes_ = bytes;
    limitEntries_ = entries;
    while (!order_.empty() && (stats_.bytes > limitBytes_ || order_.size() > limitEntries_)) Evict();
    stats_.entries = order_.size();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!order_.empty()) Evict();
    stats_.entries = 0;
  }

 private:
  struct Entry {
    RasterKey key;
    cairo_surface_t* pixels;
    size_t bytes;
  };
  void Evict() {
    // The back is the least recently used entry; index_ is erased before pop_back because last.key
    // lives in the node being removed.
    Entry& last = order_.back();
    index_.erase(last.key);
    stats_.bytes -= last.bytes;
    cairo_surface_destroy(last.pixels);
    if (last.key.source) cairo_surface_destroy(last.key.source);
    order_.pop_back();
  }

  std::mutex mutex_;
  std::list<Entry> order_;
  std::unordered_map<RasterKey, std::list<Entry>::iterator, KeyHash> index_;
  RasterCacheStats stats_;
  size_t limitBytes_ = 8u << 20;
  size_t limitEntries_ = 2048;
};

Cache& TheCache() {
  // Never deleted, so no destructor runs at exit.
  static Cache* cache = new Cache();  // outlives every canvas, at exit included
  return *cache;
}

bool Whole(double v) { return std::floor(v) == v; }

}  // namespace

cairo_surface_t* CachedRaster(const RasterKey& key, int width, int height, const std::function<void(cairo_t*)>& draw,
                              cairo_format_t format) {
  return TheCache().Get(key, width, height, draw, format);
}

RasterCacheStats GetRasterCacheStats() { return TheCache().Stats(); }
void SetRasterCacheLimits(size_t bytes, size_t entries) { TheCache().SetLimits(bytes, entries); }
void ClearRasterCache() { TheCache().Clear(); }

// True only for OVER, default antialiasing, an identity matrix with whole translation, and a
// target at device scale 1 with whole offsets: one user unit is then exactly one device pixel.
bool PixelAligned(cairo_t* cr) {
  if (!cr || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !Whole(m.x0) || !Whole(m.y0)) return false;
  cairo_surface_t* target = cairo_get_target(cr);
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &ox, &oy);
  return sx == 1 && sy == 1 && Whole(ox) && Whole(oy);
}

}  // namespace DUI::detail
