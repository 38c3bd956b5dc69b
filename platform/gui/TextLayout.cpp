// Text with pango and private fonts with fontconfig.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/Trace.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Blit.h"
#include "platform/gui/detail/RasterCache.h"

namespace DUI {
namespace {

// One font map for the process, so private fonts reach every layout. Text is drawn on the UI
// thread; the lock keeps a measurement from another thread (tests, benchmarks) safe.
std::recursive_mutex& TextLock() {
  static std::recursive_mutex m;
  return m;
}

PangoFontMap* FontMap() {
  static PangoFontMap* map = [] {
    PangoFontMap* m = pango_cairo_font_map_new();
    return m;
  }();
  return map;
}

PangoContext* MeasureContext() {
  static PangoContext* ctx = [] {
    PangoContext* c = pango_font_map_create_context(FontMap());
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, o);
    cairo_font_options_destroy(o);
    return c;
  }();
  return ctx;
}

// Font descriptions are made once per font.
PangoFontDescription* Describe(const Font& font) {
  static std::map<std::tuple<std::string, int, int>, PangoFontDescription*> cache;
  auto key = std::make_tuple(font.face, font.pixelSize, font.style);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.face.c_str());
  pango_font_description_set_absolute_size(d, std::max(1, font.pixelSize) * PANGO_SCALE);
  pango_font_description_set_weight(d, (font.style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, (font.style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  cache.emplace(key, d);
  return d;
}

// Pango swaps left and right alignment for a line it resolves right to left (automatic
// direction is on, the contexts are left to right). A control keeps its own alignment: an
// Arabic text in a left-aligned control starts at the control's left edge. The directions are
// known once the text is laid out, which its first use does anyway; only a right-to-left text
// is laid out again. A text with paragraphs of both directions gets the context's direction
// for all of them (no swap at all): its right-to-left words still run right to left.
void KeepAlignment(PangoLayout* layout) {
  const PangoAlignment align = pango_layout_get_alignment(layout);
  if (align == PANGO_ALIGN_CENTER) return;
  bool rtl = false, ltr = false;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    if (line->length == 0) continue;  // an empty paragraph takes a direction from its neighbours
    const PangoDirection d = pango_layout_line_get_resolved_direction(line);
    (d == PANGO_DIRECTION_RTL ? rtl : ltr) = true;
  }
  if (!rtl) return;
  if (ltr)
    pango_layout_set_auto_dir(layout, FALSE);
  else
    pango_layout_set_alignment(layout, align == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
}

int LogicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return logical.width;
}

// A single line cut with an ellipsis ends where pango allows a line break (after a word,
// between two ideographs, between Thai words), at the last such place whose part still fits
// with the ellipsis: "Middle…", never "Middle butt…". False, with the layout holding the whole
// text again, when not even the first word fits; pango then cuts between characters.
bool CutAtBreak(PangoLayout* layout, const std::string& shown, int width) {
  const int limit = width * PANGO_SCALE;
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
  std::vector<size_t> ends;  // byte offsets of the parts that end before a break
  const char* p = shown.c_str();
  for (int i = 1; i < count && *p; ++i) {
    p = g_utf8_next_char(p);
    if (i < count && attrs[i].is_line_break) ends.push_back(static_cast<size_t>(p - shown.c_str()));
  }
  auto part = [&shown](size_t end) {
    std::string s = shown.substr(0, end);
    while (!s.empty()) {
      const char* last = g_utf8_find_prev_char(s.c_str(), s.c_str() + s.size());
      if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
      s.resize(static_cast<size_t>(last - s.c_str()));
    }
    return s.empty() ? s : s + "\u2026";
  };
  auto fits = [&](size_t end) {
    const std::string s = part(end);
    if (s.empty()) return false;
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));
    return LogicalWidth(layout) <= limit;
  };
  // Longer parts are wider: the last that fits, by halving.
  size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (fits(ends[mid])) lo = mid + 1;
    else hi = mid;
  }
  if (lo > 0 && fits(ends[lo - 1])) {
    g_object_set_data(G_OBJECT(layout), "lumet-cut-at-break", GINT_TO_POINTER(1));
    return true;
  }
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
  return false;
}

void Configure(PangoLayout* layout, const std::string& text, const Font& font, UINT format, int width) {
  pango_layout_set_font_description(layout, Describe(font));
  if (font.style & (FontStyleUnderline | FontStyleStrikeout)) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.style & FontStyleUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  bool single = (format & DT_SINGLELINE) || !(format & DT_WORDBREAK);
  std::string shown = text;
  if (format & DT_SINGLELINE) {
    // One line: line breaks show as spaces, as the native single-line drawing does.
    for (char& c : shown)
      if (c == '\n' || c == '\r') c = ' ';
  }
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
  PangoAlignment align = (format & DT_CENTER) ? PANGO_ALIGN_CENTER : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(layout, align);
  const bool cut = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(format & DT_PATH_ELLIPSIS);
  if (width > 0 && single && cut && LogicalWidth(layout) > width * PANGO_SCALE && CutAtBreak(layout, shown, width)) {
    KeepAlignment(layout);
    return;
  }
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
      pango_layout_set_ellipsize(layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
      if (!single) pango_layout_set_height(layout, -1);
    }
    if (single && !(format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))) {
      // No wrapping: a long line runs past the width (and is clipped by the rectangle).
      pango_layout_set_width(layout, -1);
    } else if (!single) {
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
  }
  KeepAlignment(layout);
}

std::string& LanguageTag() {
  static std::string tag;
  return tag;
}

// A context follows the language last set; pango marks it changed only when it differs.
void ApplyLanguage(PangoContext* c) {
  const std::string& tag = LanguageTag();
  pango_context_set_language(c, tag.empty() ? pango_language_get_default() : pango_language_from_string(tag.c_str()));
}

PangoLayout* NewMeasureLayout() {
  ApplyLanguage(MeasureContext());
  return pango_layout_new(MeasureContext());
}

PangoContext* DrawContext() {
  // One drawing context over the process font map, brought to each cairo context's transform
  // before use; layouts made on it notice a changed transform by the context's serial.
  static PangoContext* ctx = [] {
    PangoContext* c = pango_font_map_create_context(FontMap());
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, o);
    cairo_font_options_destroy(o);
    return c;
  }();
  return ctx;
}

// Brings the drawing context to a cairo context's transform and target options, only when they
// differ from the last ones: pango marks the context changed at every update, whatever it
// finds, and every kept layout is then laid out (shaped) again at its next use. Translation
// is no part of it (pango leaves it to the cairo context). Under TextLock.
size_t g_contextUpdates = 0;

void UpdateDrawContext(cairo_t* cr) {
  static bool known = false;
  static cairo_matrix_t last;
  static cairo_font_options_t* lastOptions = cairo_font_options_create();
  static cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_surface_get_font_options(cairo_get_target(cr), options);
  if (known && m.xx == last.xx && m.yx == last.yx && m.xy == last.xy && m.yy == last.yy &&
      cairo_font_options_equal(options, lastOptions))
    return;
  pango_cairo_update_context(cr, DrawContext());
  ++g_contextUpdates;
  last = m;
  cairo_font_options_destroy(lastOptions);
  lastOptions = cairo_font_options_copy(options);
  known = true;
}

// Shaped layouts, most recently used first. Shaping is nearly all the cost of drawing a
// control's text, and a repaint draws the same few texts again and again; the colour is
// applied when drawing, so it is no part of the key. Bounded by an estimate of the memory the
// layouts hold, and emptied when a font is registered (a family may then resolve otherwise).
// Every use is under TextLock.
class LayoutCache {
 public:
  struct Key {
    std::string text;
    std::string face;
    int size, style;
    UINT format;
    int width;
    bool draw;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<std::string>()(k.text);
      auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
      mix(std::hash<std::string>()(k.face));
      mix(static_cast<size_t>(k.size) * 31 + static_cast<size_t>(k.style));
      mix(k.format);
      mix(static_cast<size_t>(k.width) * 2 + (k.draw ? 1 : 0));
      return h;
    }
  };

  // A layout configured for the key, owned by the cache; valid until the next call.
  PangoLayout* Get(const std::string& text, const Font& font, UINT format, int width, bool draw) {
    // Only the flags that change the layout tell layouts apart.
    format &= DT_SINGLELINE | DT_WORDBREAK | DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS |
              DT_PATH_ELLIPSIS;
    // A changed language marks the context changed, and pango lays the kept layouts out again.
    ApplyLanguage(draw ? DrawContext() : MeasureContext());
    Key key{text, font.face, font.pixelSize, font.style, format, width > 0 ? width : -1, draw};
    auto it = index_.find(key);
    if (it != index_.end()) {
      ++stats_.hits;
      order_.splice(order_.begin(), order_, it->second);
      return it->second->layout;
    }
    ++stats_.misses;
    PangoLayout* layout = pango_layout_new(draw ? DrawContext() : MeasureContext());
    Configure(layout, text, font, format, width);
    const size_t cost = Cost(text);
    if (cost > limitBytes_) {
      // Too big to keep: handed out once, freed on the next call.
      if (oversized_) g_object_unref(oversized_);
      oversized_ = layout;
      return layout;
    }
    order_.push_front(Entry{key, layout, cost});
    index_.emplace(std::move(key), order_.begin());
    stats_.bytes += cost;
    while (stats_.bytes > limitBytes_ || order_.size() > limitEntries_) Evict();
    stats_.entries = order_.size();
    return layout;
  }

  void Clear() {
    while (!order_.empty()) Evict();
    stats_.entries = 0;
  }

  void SetLimits(size_t bytes, size_t entries) {
    limitBytes_ = bytes;
    limitEntries_ = entries;
    while (!order_.empty() && (stats_.bytes > limitBytes_ || order_.size() > limitEntries_)) Evict();
    stats_.entries = order_.size();
  }

  Text::LayoutCacheStats Stats() const {
    Text::LayoutCacheStats s = stats_;
    s.limitBytes = limitBytes_;
    s.limitEntries = limitEntries_;
    return s;
  }

  // What a layout of the text holds, about: the object, its line and run lists, and per byte
  // the glyph, its position and the log attributes.
  static size_t Cost(const std::string& text) { return 1024 + 64 * text.size(); }

 private:
  struct Entry {
    Key key;
    PangoLayout* layout;
    size_t cost;
  };
  void Evict() {
    Entry& last = order_.back();
    index_.erase(last.key);
    stats_.bytes -= last.cost;
    g_object_unref(last.layout);
    order_.pop_back();
  }

  std::list<Entry> order_;
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
  PangoLayout* oversized_ = nullptr;
  Text::LayoutCacheStats stats_;
  size_t limitBytes_ = 4u << 20;
  size_t limitEntries_ = 4096;
};

LayoutCache& Layouts() {
  static LayoutCache* cache = new LayoutCache();  // lives as long as the font map it uses
  return *cache;
}

// Line heights per font, dropped with the layouts.
std::map<std::tuple<std::string, int, int>, double>& LineHeights() {
  static std::map<std::tuple<std::string, int, int>, double> heights;
  return heights;
}

void FontsChanged() {
  Layouts().Clear();
  LineHeights().clear();
  detail::ClearRasterCache();  // text masks too
}

}  // namespace

namespace Text {

LayoutCacheStats GetLayoutCacheStats() {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  LayoutCacheStats s = Layouts().Stats();
  s.contextUpdates = g_contextUpdates;
  return s;
}

void SetLayoutCacheLimits(size_t bytes, size_t entries) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  Layouts().SetLimits(bytes, entries);
}

void ClearLayoutCache() {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  FontsChanged();
}

size_t LayoutCost(const std::string& text) { return LayoutCache::Cost(text); }

CSize Measure(const std::string& text, const Font& font, UINT format, int maxWidth) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  PangoLayout* layout = Layouts().Get(text, font, format, maxWidth, false);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<int>(std::ceil(logical.width / static_cast<double>(PANGO_SCALE))),
          static_cast<int>(std::ceil(logical.height / static_cast<double>(PANGO_SCALE)))};
}

double LineHeight(const Font& font) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  const auto key = std::make_tuple(font.face, font.pixelSize, font.style);
  auto known = LineHeights().find(key);
  if (known != LineHeights().end()) return known->second;
  PangoFontMetrics* m = pango_context_get_metrics(MeasureContext(), Describe(font), nullptr);
  double h = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / static_cast<double>(PANGO_SCALE);
  int spacing = pango_font_metrics_get_height(m);
  if (spacing > 0) h = spacing / static_cast<double>(PANGO_SCALE);
  pango_font_metrics_unref(m);
  LineHeights()[key] = h;
  return h;
}

CSize Bounds(const std::string& text, const Font& font) {
  CSize logical = Measure(text, font, DT_SINGLELINE, -1);
  double h = LineHeight(font);
  double whole = std::floor(h);
  int height = (h - whole > 1e-9) ? static_cast<int>(whole) + 4 : static_cast<int>(whole) + 1;
  return {logical.cx, height};
}

// The caret helpers work on the single line the measurement cache keeps for the text.
static PangoLayout* CaretLayout(const std::string& text, const Font& font) {
  return Layouts().Get(text, font, DT_SINGLELINE, -1, false);
}

// The byte offset after stepping over `trailing` characters from index (pango counts grapheme
// positions after an index as "trailing").
static size_t AfterTrailing(const std::string& text, int index, int trailing) {
  if (index < 0) return 0;
  const char* p = text.c_str() + std::min(text.size(), static_cast<size_t>(index));
  while (trailing-- > 0 && *p) p = g_utf8_next_char(p);
  return std::min(text.size(), static_cast<size_t>(p - text.c_str()));
}

size_t OffsetAtX(const std::string& text, const Font& font, int x) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(CaretLayout(text, font), x * PANGO_SCALE, 0, &index, &trailing);
  return AfterTrailing(text, index, trailing);
}

int XAtOffset(const std::string& text, const Font& font, size_t offset) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  // The strong caret: where text typed at the offset appears, in a run of either direction.
  PangoRectangle strong;
  pango_layout_get_cursor_pos(CaretLayout(text, font), static_cast<int>(std::min(offset, text.size())), &strong,
                              nullptr);
  return static_cast<int>(std::lround(strong.x / static_cast<double>(PANGO_SCALE)));
}

size_t MoveVisually(const std::string& text, const Font& font, size_t offset, int direction) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  int index = 0, trailing = 0;
  pango_layout_move_cursor_visually(CaretLayout(text, font), TRUE, static_cast<int>(std::min(offset, text.size())), 0,
                                    direction < 0 ? -1 : 1, &index, &trailing);
  // Off either end of the line: the caret is at that visual end already.
  if (index < 0 || index == G_MAXINT) return offset;
  return AfterTrailing(text, index, trailing);
}

std::vector<std::pair<int, int>> RangesOf(const std::string& text, const Font& font, size_t begin, size_t end) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  std::vector<std::pair<int, int>> out;
  begin = std::min(begin, text.size());
  end = std::min(end, text.size());
  if (begin >= end) return out;
  PangoLayoutLine* line = pango_layout_get_line_readonly(CaretLayout(text, font), 0);
  if (line == nullptr) return out;
  int* ranges = nullptr;
  int n = 0;
  pango_layout_line_get_x_ranges(line, static_cast<int>(begin), static_cast<int>(end), &ranges, &n);
  for (int i = 0; i < n; ++i) {
    const int a = static_cast<int>(std::lround(ranges[2 * i] / static_cast<double>(PANGO_SCALE)));
    const int b = static_cast<int>(std::lround(ranges[2 * i + 1] / static_cast<double>(PANGO_SCALE)));
    if (!out.empty() && out.back().second >= a)
      out.back().second = std::max(out.back().second, b);  // runs that touch make one range
    else
      out.emplace_back(a, b);
  }
  g_free(ranges);
  return out;
}

bool IsRightToLeft(const std::string& text, const Font& font) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  PangoLayoutLine* line = pango_layout_get_line_readonly(CaretLayout(text, font), 0);
  return line != nullptr && pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL;
}

void SetLanguage(const std::string& tag) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  if (LanguageTag() != tag) FontsChanged();
  LanguageTag() = tag;
}

int UnknownGlyphs(const std::string& text, const Font& font) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  PangoLayout* layout = NewMeasureLayout();
  Configure(layout, text, font, DT_SINGLELINE, -1);
  const int unknown = pango_layout_get_unknown_glyphs_count(layout);
  g_object_unref(layout);
  return unknown;
}

std::string FamilyAt(const std::string& text, const Font& font, size_t offset) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  PangoLayout* layout = NewMeasureLayout();
  Configure(layout, text, font, DT_SINGLELINE, -1);
  std::string family;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;
    const PangoItem* item = run->item;
    if (offset < static_cast<size_t>(item->offset) || offset >= static_cast<size_t>(item->offset + item->length)) continue;
    PangoFontDescription* d = pango_font_describe(item->analysis.font);
    family = pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "";
    pango_font_description_free(d);
    break;
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  g_object_unref(layout);
  return family;
}

}  // namespace Text

namespace Fonts {
namespace {

std::vector<std::string> FamiliesOf(const std::string& path) {
  std::vector<std::string> out;
  int count = 0;
  FcBlanks* blanks = nullptr;
  FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, blanks, &count);
  if (!p) return out;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(family));
  FcPatternDestroy(p);
  return out;
}

// Font data written to files of our own for fontconfig, removed at exit.
struct TempFiles {
  std::string dir;
  std::vector<std::string> files;
  ~TempFiles() {
    for (const std::string& f : files) unlink(f.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
};
TempFiles& Temps() {
  static TempFiles t;
  return t;
}

}  // namespace

std::vector<std::string> AddFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  std::vector<std::string> families = FamiliesOf(path);
  if (families.empty()) return families;
  FcConfig* config = FcConfigGetCurrent();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) return {};
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(FontMap()));
  FontsChanged();
  return families;
}

std::vector<std::string> AddData(const void* data, size_t size) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  if (!data || size == 0) return {};
  TempFiles& t = Temps();
  if (t.dir.empty()) {
    const char* base = getenv("XDG_RUNTIME_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/lumet-fonts-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      tmpl = "/tmp/lumet-fonts-XXXXXX";
      if (!mkdtemp(tmpl.data())) return {};
    }
    t.dir = tmpl;
  }
  std::string path = t.dir + "/font" + std::to_string(t.files.size()) + ".ttf";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return {};
  bool ok = fwrite(data, 1, size, f) == size;
  ok = (fclose(f) == 0) && ok;
  if (!ok) {
    unlink(path.c_str());
    return {};
  }
  t.files.push_back(path);
  std::vector<std::string> families = AddFile(path);
  if (families.empty()) {
    unlink(path.c_str());
    t.files.pop_back();
  }
  return families;
}

bool HasFamily(const std::string& family) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(FontMap(), &families, &n);
  bool found = false;
  for (int i = 0; i < n && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
  g_free(families);
  return found;
}

}  // namespace Fonts

namespace {

std::function<void(const Text::DrawnText&)>& DrawObserver() {
  static std::function<void(const Text::DrawnText&)> observer;
  return observer;
}
std::atomic<bool> g_observed{false};  // read at every drawn text; only checks set an observer
thread_local const void* t_drawOwner = nullptr;

// What a drawn text's layout shows against its rectangle; called after the drawing is done
// with the layout (a later cache lookup may free it). Under TextLock.
void ReportDrawn(const std::string& text, const CRect& rect, const Font& font, UINT format, PangoLayout* layout,
                 CPoint origin) {
  Text::DrawnText d;
  d.owner = t_drawOwner;
  d.text = text;
  d.rect = rect;
  d.font = font;
  d.format = format;
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  d.laidOut = CSize(logical.width, logical.height);
  d.ink = CRect(origin.x + ink.x, origin.y + ink.y, origin.x + ink.x + ink.width, origin.y + ink.y + ink.height);
  d.cutAtBreak = g_object_get_data(G_OBJECT(layout), "lumet-cut-at-break") != nullptr;
  d.cut = d.cutAtBreak || pango_layout_is_ellipsized(layout);
  d.natural = Text::Measure(text, font, DT_SINGLELINE, -1);
  DrawObserver()(d);
}

}  // namespace

namespace Text {

void SetDrawObserver(std::function<void(const DrawnText&)> observer) {
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  g_observed = static_cast<bool>(observer);
  DrawObserver() = std::move(observer);
}

const void* SetDrawOwner(const void* owner) {
  const void* previous = t_drawOwner;
  t_drawOwner = owner;
  return previous;
}

}  // namespace Text

int Canvas::DrawText(const std::string& text, CRect* rect, const Font& font, ARGB color, UINT format) {
  if (!rect) return 0;
  std::lock_guard<std::recursive_mutex> lock(TextLock());
  bool calc = (format & DT_CALCRECT) != 0;
  const bool drawing = cr_ && !calc;
  if (drawing) UpdateDrawContext(cr_);
  PangoLayout* layout = Layouts().Get(text, font, format, rect->Width(), drawing);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  int height = static_cast<int>(std::ceil(logical.height / static_cast<double>(PANGO_SCALE)));
  int width = static_cast<int>(std::ceil(logical.width / static_cast<double>(PANGO_SCALE)));
  if (calc) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  if (!cr_ || text.empty() || (color >> 24) == 0) {
    return text.empty() ? 0 : height;
  }
  double y = rect->top;
  if (format & DT_VCENTER) y = rect->top + (rect->Height() - height) / 2.0;
  else if (format & DT_BOTTOM) y = rect->bottom - height;
  double x = rect->left;
  if (pango_layout_get_width(layout) < 0) {
    // No layout width: align the line ourselves.
    if (format & DT_CENTER) x = rect->left + (rect->Width() - width) / 2.0;
    else if (format & DT_RIGHT) x = rect->right - width;
  }
  const int ox = static_cast<int>(std::round(x)) - rect->left, oy = static_cast<int>(std::round(y)) - rect->top;
  cairo_surface_t* mask = nullptr;
  // Only the inked part of the rectangle is kept and painted.
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  CRect inked(ox + ink.x - 1, oy + ink.y - 1, ox + ink.x + ink.width + 1, oy + ink.y + ink.height + 1);
  inked.IntersectRect(inked, CRect(0, 0, rect->Width(), rect->Height()));
  if (!(format & DT_NOCLIP) && !inked.IsRectEmpty() && detail::PixelAligned(cr_)) {
    // The text's coverage within its rectangle, kept: a control draws the same title in each
    // of its looks, and again at every repaint. The colour is the source painted through it.
    detail::RasterKey key;
    key.kind = 3;
    key.text = text + '\n' + font.face + '\n' + LanguageTag();
    key.params = {font.pixelSize, font.style, static_cast<int64_t>(format & ~DT_CALCRECT), rect->Width(),
                  rect->Height(), ox, oy, 0, 0, 0, 0, 0};
    mask = detail::CachedRaster(
        key, inked.Width(), inked.Height(),
        [&](cairo_t* c) {
          cairo_move_to(c, ox - inked.left, oy - inked.top);
          pango_cairo_show_layout(c, layout);
        },
        CAIRO_FORMAT_A8);
  }
  if (mask && Blit::Mask(cr_, color, mask, CPoint(rect->left + inked.left, rect->top + inked.top))) {
    cairo_surface_destroy(mask);
    if (g_observed) ReportDrawn(text, *rect, font, format, layout, CPoint(ox, oy));
    return height;
  }
  cairo_save(cr_);
  cairo_set_source_rgba(cr_, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        ((color >> 24) & 0xFF) / 255.0);
  if (mask) {
    // The mask lies within the rectangle already: no clip of its own to intersect and apply.
    cairo_mask_surface(cr_, mask, rect->left + inked.left, rect->top + inked.top);
    cairo_surface_destroy(mask);
  } else {
    if (!(format & DT_NOCLIP)) {
      cairo_rectangle(cr_, rect->left, rect->top, rect->Width(), rect->Height());
      cairo_clip(cr_);
    }
    cairo_move_to(cr_, rect->left + ox, rect->top + oy);
    pango_cairo_show_layout(cr_, layout);
  }
  cairo_restore(cr_);
  if (g_observed) ReportDrawn(text, *rect, font, format, layout, CPoint(ox, oy));
  return height;
}

}  // namespace DUI
