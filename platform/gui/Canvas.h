#pragma once
// Drawing into surfaces: fills with alpha, shapes with anti-aliasing, gradients, images (whole
// or a part, scaled), and text with pango. Colours are plain ARGB (0xAARRGGBB); everything is
// composited source-over unless a call says otherwise. Coordinates are pixels, with integer
// coordinates on pixel edges (a rectangle (0, 0, 2, 2) covers exactly four pixels).
//
// Text formats use the Windows DT_* numbers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Surface.h"
#include "platform/gui/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace DUI {

// A decoded image (premultiplied ARGB pixels). Cheap to move; copies share nothing.
// An image opened on demand knows its size from the file's header and decodes at the first
// look at its pixels (IsValid or Pixels), on whichever thread looks first.
class Image {
 public:
  Image();
  explicit Image(Surface pixels);
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;
  ~Image();
  bool IsValid() const { return Pixels().IsValid(); }
  int Width() const;
  int Height() const;
  const Surface& Pixels() const;
  Surface& Pixels();
  // False only for an image opened on demand that nobody has looked at yet.
  bool IsDecoded() const { return !Pending(); }

  // PNG from a file or from memory; an invalid image when it cannot be decoded.
  static Image FromFile(const std::string& path);
  // A PNG file whose header gives a size, decoded when first looked at; an image of width 0
  // when the file is no PNG or cannot be read. One whose data turns out broken is then
  // invalid (nothing to draw).
  static Image FromFileOnDemand(const std::string& path);
  static Image FromPngData(const void* data, size_t size);
  // An image compiled into the library (see Resource.h), PNG data.
  static Image FromResource(int id, const char* type = "PNG");
  // An icon file (.ico with PNG or BMP entries): the entry nearest to the wanted size (0 = the
  // largest), the deepest colour first among equals.
  static Image FromIconFile(const std::string& path, int wantedSize = 0);
  static Image FromIconData(const void* data, size_t size, int wantedSize = 0);

 private:
  struct PendingFile;
  bool Pending() const;
  void Decode() const;
  mutable Surface pixels_;
  std::unique_ptr<PendingFile> pending_;
};

// Font style bits.
inline constexpr int FontStyleRegular = 0;
inline constexpr int FontStyleBold = 1;
inline constexpr int FontStyleItalic = 2;
inline constexpr int FontStyleUnderline = 4;
inline constexpr int FontStyleStrikeout = 8;

struct Font {
  std::string face = "Open Sans Semibold";
  int pixelSize = 14;
  int style = FontStyleRegular;
  bool operator==(const Font&) const = default;
};

// Text format flags.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_EDITCONTROL = 0x2000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// Text measurement without a surface.
namespace Text {
// Logical size of the text laid out with the format (DT_WORDBREAK wraps at maxWidth; -1: no
// limit). Trailing spaces count.
CSize Measure(const std::string& text, const Font& font, UINT format = DT_SINGLELINE, int maxWidth = -1);
// Bounds for layout: width = the laid-out width rounded up (no wrap, trailing spaces
// measured); height = the font's line height + 4 when that height has a fraction (cut to
// whole pixels first), else + 1.
CSize Bounds(const std::string& text, const Font& font);
// The font's line height in pixels (may have a fraction).
double LineHeight(const Font& font);
// Carets of a single line of text, in either direction. The byte offset of the character
// boundary nearest to x (pixels from the line's left end); for hit tests.
size_t OffsetAtX(const std::string& text, const Font& font, int x);
// The x of the caret at a byte offset: where a character typed there appears (within a
// right-to-left run the right side of the character at the offset).
int XAtOffset(const std::string& text, const Font& font, size_t offset);
// The offset one character to the left (direction < 0) or right on screen, by the visual order
// of the line; the same offset at that end of the line.
size_t MoveVisually(const std::string& text, const Font& font, size_t offset, int direction);
// The x ranges [from, to) covering the characters of the byte range, left to right; a range of
// text that crosses runs of both directions may take several.
std::vector<std::pair<int, int>> RangesOf(const std::string& text, const Font& font, size_t begin, size_t end);
// Whether the line's paragraph direction is right to left (its first strong character).
bool IsRightToLeft(const std::string& text, const Font& font);
// The language every later layout is shaped for (an RFC 3066 tag such as "ja" or "zh-tw";
// empty: the process locale's). It picks among fonts that cover a character, so Japanese
// text takes Japanese glyph forms and Chinese text Chinese ones.
void SetLanguage(const std::string& tag);
// How many characters of the text no font can show (pango's missing-glyph boxes).
int UnknownGlyphs(const std::string& text, const Font& font);
// The family of the font that shows the character at a byte offset.
std::string FamilyAt(const std::string& text, const Font& font, size_t offset);

// The shaped-layout cache behind drawing and measuring: keyed by text, face, size, style, the
// layout flags of the format and the width (colour is applied when drawing), least recently
// used dropped first, emptied when a font is registered.
struct LayoutCacheStats {
  size_t entries = 0;
  size_t bytes = 0;  // the estimate of what the kept layouts hold
  size_t hits = 0;
  size_t misses = 0;
  size_t limitBytes = 0;
  size_t limitEntries = 0;
  // How often the drawing context was brought to another transform or target: each time pango
  // lays every kept layout out again at its next use.
  size_t contextUpdates = 0;
};
LayoutCacheStats GetLayoutCacheStats();

// One text as a drawing call laid it out in its rectangle: what a check that every text of a
// window fits where it is shown compares.
struct DrawnText {
  const void* owner = nullptr;  // what SetDrawOwner named on this thread while it was drawn
  std::string text;
  CRect rect;  // the rectangle it was given, in the drawing surface's coordinates
  Font font;
  UINT format = 0;
  CSize natural;  // the whole text on one line
  CSize laidOut;  // as laid out for the rectangle: wrapped, or cut to what is shown
  CRect ink;      // the inked pixels as drawn, relative to the rectangle's top left
  bool cut = false;         // shown with an ellipsis
  bool cutAtBreak = false;  // and the cut falls where the line may break (a word's end)
};
// Called on the drawing thread for every text drawn on a surface (measuring is not drawing);
// an empty function ends it. Meant for checks; costs nothing while unset.
void SetDrawObserver(std::function<void(const DrawnText&)> observer);
// Names the owner of the texts this thread draws from now on; returns the previous name.
const void* SetDrawOwner(const void* owner);
// Bounds (defaults: 4 MiB by estimate, 4096 layouts); lowering them evicts at once.
void SetLayoutCacheLimits(size_t bytes, size_t entries);
void ClearLayoutCache();
// The estimate one cached layout of the text counts against the bound.
size_t LayoutCost(const std::string& text);
}  // namespace Text

// Private fonts, made available to every text call of the process.
namespace Fonts {
// Registers a font file; returns the family names it brings (empty when it is no font).
std::vector<std::string> AddFile(const std::string& path);
// Registers font data (for fonts compiled into the library). Same result as AddFile.
std::vector<std::string> AddData(const void* data, size_t size);
// Whether a family of this name is known (installed or private), exactly, not by fallback.
bool HasFamily(const std::string& family);
}  // namespace Fonts

class Canvas {
 public:
  explicit Canvas(Surface& target);
  // Draws on a context someone else owns (a window's back buffer, a control's cache). Its
  // state is saved here and restored when the canvas ends, so nothing set through the canvas
  // leaks to the owner.
  explicit Canvas(cairo_t* borrowed);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool IsValid() const { return cr_ != nullptr; }

  // State: clip and translation are saved and restored together.
  void Save();
  void Restore();
  void ClipRect(const CRect& rect);  // intersects
  void Translate(int dx, int dy);
  void SetAntialias(bool on);

  void FillRect(const CRect& rect, ARGB color);
  // Replaces the pixels of the rectangle (within the clip) with the colour, alpha included.
  void ClearRect(const CRect& rect, ARGB color = 0);
  // An outline of the given width inside the rectangle.
  void DrawRect(const CRect& rect, ARGB color, double width = 1.0);
  // Rounded rectangle whose corner arcs have radius r.
  void FillRoundRect(double x, double y, double w, double h, double r, ARGB color);
  void DrawRoundRect(double x, double y, double w, double h, double r, ARGB color, double width = 1.0);
  // The rounded outline as a path: filled with fill (nothing when its alpha is 0), then
  // stroked along the path itself, the line centred on the outline (callers place hairlines
  // on half pixels). No stroke when the width is 0 or the colour's alpha is 0. Drawn from
  // pre-rendered pixels when the canvas is pixel-aligned.
  void PaintRoundPath(double x, double y, double w, double h, double r, ARGB fill, ARGB stroke, double strokeWidth);
  void FillEllipse(double x, double y, double w, double h, ARGB color);
  void DrawEllipse(double x, double y, double w, double h, ARGB color, double width = 1.0);
  void DrawLine(double x1, double y1, double x2, double y2, ARGB color, double width = 1.0);
  // Linear gradient across the rectangle: top to bottom when vertical, else left to right.
  void FillGradient(const CRect& rect, ARGB from, ARGB to, bool vertical);

  // Draws src (a part of the image) into dest, scaled, with a constant alpha. Parts of image
  // strips never bleed into their neighbours. An empty src means the whole image.
  void DrawImage(const Image& image, const CRect& dest, const CRect& src = CRect(), BYTE alpha = 255);
  void DrawSurface(const Surface& surface, const CRect& dest, const CRect& src = CRect(), BYTE alpha = 255);
  // The one implementation under both: a cairo image surface the caller keeps, with an
  // opacity of 0 to 1. Replace writes the pixels (alpha included) instead of compositing.
  enum class Blend { Over, Replace };
  void DrawNative(cairo_surface_t* surface, const CRect& dest, const CRect& src, double opacity,
                  Blend blend = Blend::Over);
  // The part src of an image stretched over dest as a nine-grid: the corners at their own size
  // (margins left, top, right, bottom of src, never more than half of src or dest), the edges
  // stretched along and the middle both ways. Drawn from pre-rendered pixels when the canvas
  // is pixel-aligned (the image must not change once drawn so: skin images).
  void DrawNineGrid(cairo_surface_t* image, const CRect& dest, const CRect& src, int left, int top, int right,
                    int bottom);

  // Draws text into rect with the format; returns the height of the laid-out text (DT_CALCRECT:
  // measures only, and sets rect's right/bottom when given).
  int DrawText(const std::string& text, CRect* rect, const Font& font, ARGB color, UINT format);
  int DrawText(const std::string& text, const CRect& rect, const Font& font, ARGB color, UINT format) {
    CRect r = rect;
    return DrawText(text, &r, font, color, format & ~DT_CALCRECT);
  }

  cairo_t* Native() const { return cr_; }

 private:
  void PaintRoundPathDirect(double x, double y, double w, double h, double r, ARGB fill, ARGB stroke,
                            double strokeWidth);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool borrowed_ = false;
};

}  // namespace DUI
