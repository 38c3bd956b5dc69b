/*
 * Implements the base control of the widget tree. Each control keeps two child lists, areas and
 * controls, each under its own recursive lock, and a paint manager pointer that it uses for focus,
 * hover, tooltip, cursor and timers. Drawing walks the areas, then the control's own DrawControl,
 * then the controls. Pointer, scroll and key input walk down the same tree, keeping one hover
 * child per level and mapping points with ChildPoint. Changes of rectangle, visibility or state go
 * up through the parent's OnControlUpdate, and notifications through the parent's OnBaseMessage. A
 * control that repaints often can keep a pixel cache: the window's pixels under it are copied in,
 * possibly once per side-by-side slice, drawn over, then copied back out.
 */
#include "widgets/core/MControl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gui/Blit.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Surface.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// Both pointers are nulled, so a second call does nothing and the `m_cacheDC` checks see no cache.
void FreeSurface(cairo_surface_t*& surface, cairo_t*& cr) {
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
  cr = nullptr;
  surface = nullptr;
}
}  // namespace

MControl::MControl(MObject* parent, unsigned id, CRect rect, int visible, int enabled, int response)
    : m_parent(parent), m_id(id), m_rect(rect), m_visible(visible), m_enabled(enabled), m_response(response) {}

MControl::~MControl() {
  // The children go first, and each child's destructor clears its own manager entries before this
  // control clears its own.
  RemoveAllControl();
  // The manager must not keep a pointer to a control that is gone: hover, focus, capture,
  // tooltip owner, tick list, timers and caret all forget it here.
  if (m_manager) m_manager->ForgetControl(this);
  FreeSurface(m_cacheSurface, m_cacheDC);
  FreeSurface(m_animateSurface, m_animateDC);
}

void MControl::InitControl(PaintManager*) {}

int MControl::PtInRect(CPoint pt) { return m_visible && m_rect.PtInRect(pt) ? 1 : 0; }

// Children draw in list order, so a later child paints over an earlier one. The lock is recursive,
// so drawing code on this thread may reach this list again.
int MControl::DrawSubControls(HDC& dc, CRect clip) {
  Lock lock(m_controlsLock);
  for (MControl* child : m_controls)
    if (child->IsVisible()) child->Draw(dc, clip);
  return 1;
}

int MControl::IsDraw(CPoint) { return 0; }

// The flag goes down only to children whose rectangle meets this control's rectangle.
void MControl::SetUpdate(int update, Color back) {
  m_update = update;
  Lock lock(m_controlsLock);
  for (MControl* child : m_controls)
    if (RectsMeet(child->GetRect(), m_rect)) child->SetUpdate(update, back);
}

// Gaining focus changes nothing here. Losing it clears the focus flag of every child, and
// ApplyFocus carries the loss on down each subtree.
int MControl::SetControlFocus(int focus) {
  if (focus) return 0;
  Lock lock(m_controlsLock);
  for (MControl* child : m_controls) ApplyFocus(child, 0);
  return 0;
}

void MControl::ApplyFocus(MControl* control, int focus) {
  if (!control) return;
  // The flag is set before SetControlFocus, so an override already sees the new state.
  control->m_focused = focus ? 1 : 0;
  control->SetControlFocus(focus);
}

void MControl::MoveFocus(PaintManager* manager, MControl* to) {
  if (manager) manager->SetFocusControl(to);
}

void MControl::InitUI(CRect) {}
// By default the point is left as it is. Locate and GetWindowPosRect use this hook to learn a
// panel's offset.
int MControl::OnMousePointChange(CPoint&) { return 0; }
int MControl::OnCheckMouseResponse(unsigned, CPoint) { return 1; }
long MControl::OnWindowMessage(unsigned, unsigned long, long) { return 0; }
long MControl::OnMessage(unsigned, unsigned, unsigned long, long) { return 0; }

void MControl::SetControlRect(CRect rect) { m_rect = rect; }
void MControl::SetControlVisible(int visible) { m_visible = visible; }
void MControl::SetControlWndVisible(int) {}
void MControl::SetControlEnabled(int enabled) { m_enabled = enabled; }
int MControl::OnControlTimer() { return 0; }
cairo_surface_t* MControl::GetControlDropBitmap() { return nullptr; }
int MControl::OnControlMouseMove(unsigned, CPoint) { return 0; }

// A cursor of 0 means none was chosen. The result is 1 only when a shape was applied, so the
// caller stops looking.
int MControl::OnControlSetCursor(unsigned, CPoint pt) {
  if (m_cursor == 0 || !m_rect.PtInRect(pt)) return 0;
  if (m_manager) m_manager->SetCursorShape(m_cursor);
  return 1;
}

int MControl::OnControlLButtonDown(unsigned, CPoint) { return 0; }
int MControl::OnControlLButtonUp(unsigned, CPoint) { return 0; }
int MControl::OnControlLButtonDblClk(unsigned, CPoint) { return 0; }
int MControl::OnControlScroll(int, unsigned, CPoint) { return 0; }
int MControl::OnControlRButtonDown(unsigned, CPoint) { return 0; }
int MControl::OnControlRButtonUp(unsigned, CPoint) { return 0; }
int MControl::OnControlRButtonDblClk(unsigned, CPoint) { return 0; }

// The modifiers must match exactly. With a Ctrl hot key, Ctrl+Shift+key does not fire, and a hot
// key of 0 never fires.
int MControl::OnControlKeyDown(unsigned key, unsigned, unsigned modifiers) {
  return m_hotKey != 0 && key == m_hotKey && modifiers == m_hotKeyModifiers ? 1 : 0;
}

void MControl::OnPositionChange() {}

// In a layered window the manager repaints the whole window; otherwise only this control's
// rectangle.
void MControl::InvalidateRect(const CRect*, int erase) {
  if (!m_manager) return;
  if (m_manager->IsLayered())
    m_manager->Invalidate();
  else
    m_manager->InvalidateRect(m_rect, erase);
}

// Examples with start 100, end 300 and value 20: kind 0 gives 120, or 280 from the end; kind 1
// gives 220 or 180 around the middle 200; kind 2 gives 140, that is 20 percent of the span. An
// unknown kind gives 0.
int MControl::PositionItem2Value(const POSITION_ITEM& item, int start, int end) {
  switch (item.kind) {
    case 0:
      return item.fromEnd ? static_cast<int>(end - item.value) : static_cast<int>(start + item.value);
    case 1: {
      // `(end - start) / 2` is integer division before the float conversion. For 0..5 the middle
      // is 2, not 2.5.
      const float mid = start + (end - start) / 2;
      return static_cast<int>(item.fromEnd ? mid - item.value : mid + item.value);
    }
    case 2: {
      const int v = static_cast<int>(start + (end - start) * item.value / 100);
      // Values over 100 percent stop at end; nothing limits the low side.
      return std::min(v, end);
    }
    default:
      return 0;
  }
}

// --- geometry and state -------------------------------------------------------------------

void MControl::SetRect(CRect rect) {
  // The union is taken before the move, so the parent repaints both the old and the new place.
  const CRect both = RectUnion(m_rect, rect);
  // SetControlRect is virtual (TrackSlider places its thumb in it), so overrides see the new
  // rectangle before OnPositionChange runs.
  SetControlRect(rect);
  OnPositionChange();
  if (m_visible && m_parent) m_parent->OnControlUpdate(both, 1, this);
  // The control may have moved under or away from the pointer, so the hover has to be checked
  // again.
  if (m_visible && m_manager) m_manager->HoverMayHaveChanged();
}

void MControl::SetRect(int x, int y, int width, int height) { SetRect(CRect(x, y, x + width, y + height)); }

void MControl::SetVisible(int visible) { SetVisible(visible, 1); }

void MControl::SetVisible(int visible, int repaint) {
  // Any nonzero value counts as 1, so SetVisible(5) on a shown control is a no-op.
  visible = visible ? 1 : 0;
  if (visible == (m_visible ? 1 : 0)) return;
  SetControlVisible(visible);
  if (!visible && m_manager) m_manager->ForgetHidden(this);
  if (visible && m_manager) m_manager->HoverMayHaveChanged();
  // This runs for hiding too, so the parent repaints the area the control leaves. repaint 0 skips
  // it.
  if (repaint && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

void MControl::SetEnabled(int enabled) {
  enabled = enabled ? 1 : 0;
  if (enabled == (m_enabled ? 1 : 0)) return;
  SetControlEnabled(enabled);
  // A hidden control changes state without asking for a repaint.
  if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

// --- children -----------------------------------------------------------------------------

std::vector<MControl*> MControl::GetControls() const {
  // This returns a copy, so callers can iterate after the lock is released even if the list
  // changes.
  Lock lock(m_controlsLock);
  return m_controls;
}

std::vector<MControl*> MControl::GetAreas() const {
  Lock lock(m_areasLock);
  return m_areas;
}

void MControl::AddControl(MControl* child) {
  if (!child) return;
  Lock lock(m_controlsLock);
  m_controls.push_back(child);
}

void MControl::AddArea(MControl* child) {
  if (!child) return;
  Lock lock(m_areasLock);
  m_areas.push_back(child);
}

// The search is depth first: the controls come before the areas, and each child is tested before
// its subtree, so the first match in list order wins. The controls lock is released before the
// areas lock is taken.
MControl* MControl::GetControl(unsigned id) {
  {
    Lock lock(m_controlsLock);
    for (MControl* child : m_controls) {
      if (child->GetControlID() == id) return child;
      if (MControl* found = child->GetControl(id)) return found;
    }
  }
  Lock lock(m_areasLock);
  for (MControl* area : m_areas) {
    if (area->GetControlID() == id) return area;
    if (MControl* found = area->GetControl(id)) return found;
  }
  return nullptr;
}

void MControl::ForgetChild(MControl* child) {
  if (m_hoverChild == child) m_hoverChild = nullptr;
}

// The child is erased under the lock, and then the focus and this control's hover pointer are
// cleared before the delete. That way nothing left holds the pointer. The result is 0 in both
// outcomes.
int MControl::RemoveControl(MControl* child) {
  if (!child) return 0;
  {
    Lock lock(m_controlsLock);
    auto it = std::find(m_controls.begin(), m_controls.end(), child);
    if (it == m_controls.end()) return 0;
    m_controls.erase(it);
  }
  if (m_manager && m_manager->GetFocusControl() == child) m_manager->SetFocusControl(nullptr);
  ForgetChild(child);
  delete child;  // the destructor unregisters it from the manager
  return 0;
}

// Both lists are swapped out under their locks and the children are deleted outside them. While a
// child's destructor runs, this control's lists are already empty. Areas are deleted before
// controls.
void MControl::RemoveAllControl() {
  std::vector<MControl*> areas, controls;
  {
    Lock lock(m_areasLock);
    areas.swap(m_areas);
  }
  {
    Lock lock(m_controlsLock);
    controls.swap(m_controls);
  }
  m_hoverChild = nullptr;
  for (MControl* c : areas) delete c;
  for (MControl* c : controls) delete c;
}

// --- repaint requests ---------------------------------------------------------------------

void MControl::UpdateControl(int redraw, int force) {
  // force lets a hidden control still ask its parent to repaint its rectangle.
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(m_rect, redraw, this);
}

// The argument order is (rect, force, redraw), unlike the (redraw, force) overload above.
void MControl::UpdateControl(CRect rect, int force, int redraw) {
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(rect, redraw, this);
}

void MControl::UpdateAControl(int animate, int force) {
  m_animate = animate ? 0 : 1;
  UpdateControl(0, force);
}

// The control's own flag is not tested, only its ancestors'. The walk ends with 1 at a dialog or
// at a parent that is not a control, and gives 0 when there is no parent.
int MControl::IsParentVisible() const {
  if (!m_parent) return 0;
  if (m_parent->IsClass("MDialog")) return 1;
  const MControl* parent = dynamic_cast<const MControl*>(m_parent);
  if (!parent) return 1;  // another window kind (pop-up, menu) owns it directly
  return parent->IsParentVisible() && parent->IsVisible() ? 1 : 0;
}

// --- tooltip, cursor, ticks, focus ---------------------------------------------------------

void MControl::SetTooltip(const std::string& text, CRect rect) {
  if (!m_manager) return;
  m_manager->SetTooltip(text, rect);
  // Setting the owner here keeps OnMouseMove from replacing this tooltip with m_tooltip while the
  // pointer stays on the control.
  m_manager->SetTooltipOwner(this);
}

void MControl::ClearTooltip() {
  if (m_manager) m_manager->ClearTooltip();
}

// Names are matched exactly and case-sensitively. An unknown name leaves the current cursor, and
// the result is 0 either way.
int MControl::SetCursorEx(const char* name) {
  static const struct { const char* word; int shape; } kCursors[] = {
      {"arrow", IDC_ARROW}, {"wait", IDC_WAIT},   {"cross", IDC_CROSS}, {"sizewe", IDC_SIZEWE},
      {"sizens", IDC_SIZENS}, {"hand", IDC_HAND}, {"help", IDC_HELP},
  };
  if (!name) return 0;
  for (const auto& c : kCursors)
    if (std::strcmp(c.word, name) == 0) m_cursor = c.shape;
  return 0;
}

void MControl::AddMTimer() {
  if (m_manager) m_manager->AddMTimer(this);
}

void MControl::OnFocus(int focus) { SetControlFocus(focus); }

int MControl::IsFocusControl() const { return m_manager && m_manager->GetFocusControl() == this ? 1 : 0; }

// The parent receives this control's id as the sender. Without a parent the message is dropped and
// 0 is returned.
long MControl::SendMessageW(unsigned code, unsigned long wParam, long lParam) {
  return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

// --- pixel cache --------------------------------------------------------------------------

namespace {

// A cache for drawing onto dc's surface: as many device pixels per logical one as that surface
// (the window's scale), so cached pixels go back unchanged.
cairo_surface_t* CreateCacheFor(HDC dc, int w, int h) {
  if (dc) {
    cairo_surface_t* target = cairo_get_target(dc);
    double sx = 1.0, sy = 1.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Surface::PixelsFor(w, sx),
                                                    Surface::PixelsFor(h, sy));
    cairo_surface_set_device_scale(s, sx, sy);
    return s;
  }
  // Without a drawing context the cache is plain w x h pixels at scale 1.
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Only the horizontal scale is read; a null surface counts as scale 1.
double CacheScale(cairo_surface_t* s) {
  double sx = 1.0, sy = 1.0;
  if (s) cairo_surface_get_device_scale(s, &sx, &sy);
  return sx;
}

// An ARGB32 image at scale 1 and offset 0: its pixels can be copied by rows.
bool PlainSurface(cairo_surface_t* s) {
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
    return false;
  double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
  cairo_surface_get_device_scale(s, &sx, &sy);
  cairo_surface_get_device_offset(s, &ox, &oy);
  return sx == 1.0 && sy == 1.0 && ox == 0.0 && oy == 0.0;
}

// Copies the w x h block of `from` at (fx, fy) into `to` at (dx, dy), what lies outside `from`
// as transparent: what painting `from` with OPERATOR_SOURCE through a clip of that block does,
// without cairo setting up a pattern over the whole window for each slice of each control (a
// quarter of drawing 300 controls anew). Only for plain ARGB32 images at scale 1, offset 0 and
// a whole-pixel position; false when it does not apply.
bool CopyBlock(cairo_surface_t* from, double fx, double fy, cairo_surface_t* to, int dx, int dy, int w, int h) {
  // A fractional source position means whole pixels cannot be copied row by row, so the caller is
  // left to use cairo. The 1e6 bound keeps the int conversion and the offsets below in range.
  if (!PlainSurface(from) || !PlainSurface(to) || fx != std::floor(fx) || fy != std::floor(fy)) return false;
  if (std::abs(fx) > 1e6 || std::abs(fy) > 1e6) return false;
  const int sx0 = static_cast<int>(fx), sy0 = static_cast<int>(fy);
  const CRect dest = RectIntersection(CRect(dx, dy, dx + w, dy + h),
                                      CRect(0, 0, cairo_image_surface_get_width(to), cairo_image_surface_get_height(to)));
  // A block that lies wholly outside the target is finished work, so this returns true and the
  // caller does not fall back.
  if (dest.IsRectEmpty()) return true;
  // Flushing before touching the raw bytes, and marking the result dirty afterwards, keep cairo's
  // view of both surfaces in step with direct memory access.
  cairo_surface_flush(from);
  cairo_surface_flush(to);
  const int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
  const int fstride = cairo_image_surface_get_stride(from), tstride = cairo_image_surface_get_stride(to);
  const unsigned char* fdata = cairo_image_surface_get_data(from);
  unsigned char* tdata = cairo_image_surface_get_data(to);
  if (!fdata || !tdata) return false;
  // Example: dx 0, width 10, fx −3, source width 5. At x 0, srcX is −3, so 3 pixels are zeroed. At
  // x 3 the 5 source pixels are copied. At x 8, srcX 5 is past the source, so the last 2 pixels
  // are zeroed.
  for (int y = dest.top; y < dest.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(tdata + static_cast<size_t>(y) * tstride);
    const int srcY = sy0 + (y - dy);
    for (int x = dest.left; x < dest.right;) {
      const int srcX = sx0 + (x - dx);
      if (srcY < 0 || srcY >= fh || srcX >= fw) {
        std::fill(row + x, row + dest.right, 0u);
        break;
      }
      if (srcX < 0) {
        const int n = std::min(dest.right - x, -srcX);
        std::fill(row + x, row + x + n, 0u);
        x += n;
        continue;
      }
      const int n = std::min(dest.right - x, fw - srcX);
      std::memcpy(row + x, fdata + static_cast<size_t>(srcY) * fstride + static_cast<size_t>(srcX) * 4,
                  static_cast<size_t>(n) * 4);
      x += n;
    }
  }
  cairo_surface_mark_dirty_rectangle(to, dest.left, dest.top, dest.Width(), dest.Height());
  return true;
}

}  // namespace

// m_update is set even when the cache is kept. Sizes are logical pixels, at least 1 each. With no
// context, the current cache's scale is the one compared.
void MControl::UpdateMemDC(HDC& dc, int w, int h) {
  m_update = 1;
  w = std::max(w, 1);
  h = std::max(h, 1);
  const double scale = dc ? CacheScale(cairo_get_target(dc)) : CacheScale(m_cacheSurface);
  // The cache is reused only when the size and the scale are both unchanged; otherwise it is
  // recreated empty, and its old pixels are lost.
  if (m_cacheDC && m_cacheSize == CSize(w, h) && CacheScale(m_cacheSurface) == scale) return;
  FreeSurface(m_cacheSurface, m_cacheDC);
  m_cacheSurface = CreateCacheFor(dc, w, h);
  m_cacheDC = cairo_create(m_cacheSurface);
  m_cacheSize = CSize(w, h);
}

// Unlike UpdateMemDC, this always makes a new surface. m_animateSize keeps the requested size even
// when the surface was enlarged to 1.
void MControl::UpdateAnimateDC(HDC& dc, int w, int h) {
  m_animate = 1;
  FreeSurface(m_animateSurface, m_animateDC);
  m_animateSurface = CreateCacheFor(dc, std::max(w, 1), std::max(h, 1));
  m_animateDC = cairo_create(m_animateSurface);
  m_animateSize = CSize(w, h);
}

// Copies the pixels already on the target under this control into the cache, so the control can
// later draw its background back. The cairo fallback offsets the target by −x, −y, so its point
// (x, y) lands on the cache's origin.
void MControl::CacheBackground(HDC& dc) {
  if (!m_cacheDC || !dc) return;
  double x = m_rect.left, y = m_rect.top;
  // In the target's logical pixels: cairo keeps a surface's device scale out of this.
  cairo_user_to_device(dc, &x, &y);
  cairo_surface_t* target = cairo_get_target(dc);
  if (CopyBlock(target, x, y, m_cacheSurface, 0, 0, m_cacheSize.cx, m_cacheSize.cy)) return;
  cairo_surface_flush(target);
  cairo_save(m_cacheDC);
  cairo_set_operator(m_cacheDC, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(m_cacheDC, target, -x, -y);
  cairo_paint(m_cacheDC);
  cairo_restore(m_cacheDC);
}

void MControl::PaintCache(HDC& dc) {
  if (!m_cacheSurface || !dc) return;
  // When Blit::Image does not handle the copy, a clip and OPERATOR_SOURCE make the cached pixels
  // replace the window's pixels instead of blending over them.
  if (Blit::Image(dc, m_cacheSurface, CRect(0, 0, m_cacheSize.cx, m_cacheSize.cy), CPoint(m_rect.left, m_rect.top),
                  true))
    return;
  cairo_surface_flush(m_cacheSurface);
  cairo_save(dc);
  cairo_rectangle(dc, m_rect.left, m_rect.top, m_cacheSize.cx, m_cacheSize.cy);
  cairo_clip(dc);
  cairo_set_operator(dc, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(dc, m_cacheSurface, m_rect.left, m_rect.top);
  cairo_paint(dc);
  cairo_restore(dc);
}

// The cache holds slices side by side, each as wide as the control. With width 40, slice 2 uses
// cache columns 80..120, and the target is offset by 80 − x so that its x lands on column 80.
void MControl::CacheBackgroundSlice(HDC& dc, int slice) {
  if (!m_cacheDC || !dc) return;
  const int w = m_rect.Width();
  double x = m_rect.left, y = m_rect.top;
  // In the target's logical pixels: cairo keeps a surface's device scale out of this.
  cairo_user_to_device(dc, &x, &y);
  cairo_surface_t* target = cairo_get_target(dc);
  if (CopyBlock(target, x, y, m_cacheSurface, slice * w, 0, w, m_cacheSize.cy)) return;
  cairo_surface_flush(target);
  cairo_save(m_cacheDC);
  cairo_rectangle(m_cacheDC, slice * w, 0, w, m_cacheSize.cy);
  cairo_clip(m_cacheDC);
  cairo_set_operator(m_cacheDC, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(m_cacheDC, target, slice * w - x, -y);
  cairo_paint(m_cacheDC);
  cairo_restore(m_cacheDC);
}

// A count below 1 does nothing. The row-copy path needs a cache of at least width × count. For
// width 40 and count 3, each row copies its first 160 bytes to byte offsets 160 and 320. Otherwise
// each slice reads the window again.
void MControl::CacheBackgroundSlices(HDC& dc, int count) {
  if (!m_cacheDC || !dc || count < 1) return;
  CacheBackgroundSlice(dc, 0);
  if (count == 1) return;
  // Slice 0 now holds the background. In a cache of whole pixels (scale 1) the others are row
  // copies of it, which stay in the processor's cache instead of reading the window's rows
  // again per slice.
  const int w = m_rect.Width(), h = m_cacheSize.cy;
  if (PlainSurface(m_cacheSurface) && cairo_image_surface_get_width(m_cacheSurface) >= w * count &&
      cairo_image_surface_get_height(m_cacheSurface) >= h) {
    cairo_surface_flush(m_cacheSurface);
    unsigned char* data = cairo_image_surface_get_data(m_cacheSurface);
    const int stride = cairo_image_surface_get_stride(m_cacheSurface);
    if (data) {
      const size_t bytes = static_cast<size_t>(w) * 4;
      for (int row = 0; row < h; ++row) {
        unsigned char* line = data + static_cast<size_t>(row) * stride;
        for (int k = 1; k < count; ++k) std::memcpy(line + bytes * k, line, bytes);
      }
      cairo_surface_mark_dirty_rectangle(m_cacheSurface, w, 0, w * (count - 1), h);
      return;
    }
  }
  for (int k = 1; k < count; ++k) CacheBackgroundSlice(dc, k);
}

// Drawing at (0, 0) after this lands in the slice and cannot spill into its neighbours. The save
// must be paired with EndSlice's restore. m_cacheDC is used without a check, so a cache must
// exist.
void MControl::BeginSlice(int slice) {
  const int w = m_rect.Width();
  cairo_save(m_cacheDC);
  cairo_rectangle(m_cacheDC, slice * w, 0, w, m_cacheSize.cy);
  cairo_clip(m_cacheDC);
  cairo_translate(m_cacheDC, slice * w, 0);
}

void MControl::EndSlice() { cairo_restore(m_cacheDC); }

void MControl::PaintCacheSlice(HDC& dc, int slice) {
  if (!m_cacheSurface || !dc) return;
  // The control's height is used, not the cache's, so only the rows the control covers are copied
  // out.
  const int w = m_rect.Width(), h = m_rect.Height();
  if (Blit::Image(dc, m_cacheSurface, CRect(slice * w, 0, slice * w + w, h), CPoint(m_rect.left, m_rect.top), true))
    return;
  cairo_surface_flush(m_cacheSurface);
  cairo_save(dc);
  cairo_rectangle(dc, m_rect.left, m_rect.top, w, h);
  cairo_clip(dc);
  cairo_set_operator(dc, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(dc, m_cacheSurface, m_rect.left - slice * w, m_rect.top);
  cairo_paint(dc);
  cairo_restore(dc);
}

// The part is first limited to the control, and slices outside 0..m_cacheSlices−1 are ignored.
// Example: left 100, width 40, slice 1 and part.left 110 give cache column 40 + 10 = 50.
void MControl::PaintCacheSlicePart(HDC& dc, int slice, CRect part) {
  part = RectIntersection(part, m_rect);
  if (!m_cacheSurface || !dc || part.IsRectEmpty() || slice < 0 || slice >= m_cacheSlices) return;
  const int w = m_rect.Width();
  const CRect from(slice * w + part.left - m_rect.left, part.top - m_rect.top, slice * w + part.right - m_rect.left,
                   part.bottom - m_rect.top);
  if (Blit::Image(dc, m_cacheSurface, from, CPoint(part.left, part.top), true)) return;
  cairo_surface_flush(m_cacheSurface);
  cairo_save(dc);
  cairo_rectangle(dc, part.left, part.top, part.Width(), part.Height());
  cairo_clip(dc);
  cairo_set_operator(dc, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(dc, m_cacheSurface, m_rect.left - slice * w, m_rect.top);
  cairo_paint(dc);
  cairo_restore(dc);
}

// The walk climbs only through parents that are controls and stops at the first other kind. For
// each panel, OnMousePointChange on a zero point yields its offset, which is subtracted.
CRect MControl::GetWindowPosRect() const {
  CRect r = m_rect;
  const MControl* child = this;
  for (const MControl* p = dynamic_cast<const MControl*>(m_parent); p;
       child = p, p = dynamic_cast<const MControl*>(p->m_parent)) {
    // Scroll bars (ids 1 and 2) are placed in the panel's own coordinates, as ChildPoint says.
    if (child->m_id == 1 || child->m_id == 2) continue;
    CPoint offset(0, 0);
    const_cast<MControl*>(p)->OnMousePointChange(offset);
    r.OffsetRect(-offset.x, -offset.y);
  }
  return r;
}

// --- drawing ------------------------------------------------------------------------------

void MControl::Draw(HDC& dc, CRect clip) {
  // Areas meeting the control are drawn first, underneath, then the control's own content, then
  // its children on top.
  if (!m_visible || !RectsMeet(m_rect, clip)) return;
  {
    Lock lock(m_areasLock);
    for (MControl* area : m_areas)
      if (RectsMeet(area->GetRect(), m_rect)) area->Draw(dc, clip);
  }
  // The texts drawn now are this control's (for checks that every text fits its place).
  const void* owner = Text::SetDrawOwner(this);
  DrawControl(dc, clip);
  Text::SetDrawOwner(owner);
  DrawSubControls(dc, clip);
}

// --- input routing ------------------------------------------------------------------------

MControl::PointerPoints MControl::Locate(CPoint pt) {
  // raw stays in the coordinates the caller used; adjusted has this control's own offset applied.
  // ChildPoint picks between them for each child.
  PointerPoints at{pt, pt};
  OnMousePointChange(at.adjusted);
  return at;
}

int MControl::OnMouseMove(unsigned flags, CPoint pt) {
  if (!m_visible || !m_response) return 0;
  const auto [raw, adjusted] = Locate(pt);

  // The current hover child keeps the moves while it holds and accepts the point, or while this
  // control is pressed, so a drag that began on it keeps reaching it outside.
  if (MControl* hover = m_hoverChild) {
    const CPoint cp = ChildPoint(hover, raw, adjusted);
    if ((hover->PtInRect(cp) && hover->OnCheckMouseResponse(flags, cp)) || m_pressed)
      return hover->OnMouseMove(flags, cp);
  }
  const bool hadHover = m_hoverChild != nullptr;
  m_hoverChild = nullptr;

  // Only a change of owner installs the tooltip, so moving inside the control does not reset it
  // each time.
  const bool inside = m_rect.PtInRect(raw) && OnCheckMouseResponse(flags, raw);
  if (!m_tooltip.empty() && inside && m_manager && m_manager->GetTooltipOwner() != this) {
    m_manager->SetTooltip(m_tooltip, m_rect);
    m_manager->SetTooltipOwner(this);
  }
  OnControlSetCursor(flags, raw);
  const int result = OnControlMouseMove(flags, raw);
  if (m_trackLeave) m_outside = m_rect.PtInRect(raw) ? 0 : 1;
  // While pressed, no other child can take the hover.
  if (m_pressed) return result;

  {
    Lock lock(m_controlsLock);
    for (MControl* child : m_controls) {
      const CPoint cp = ChildPoint(child, raw, adjusted);
      // Every child sees the move, even one the pointer is not over, so it can drop its own hover
      // state. The last one in list order that answers and holds the point becomes the hover.
      if (child->OnMouseMove(flags, cp) && child->PtInRect(cp)) m_hoverChild = child;
    }
  }
  // A 1 when a hover child existed before tells the caller something changed even though no child
  // holds the pointer now.
  return (m_hoverChild || hadHover) ? 1 : result;
}

int MControl::ButtonDown(bool left, unsigned flags, CPoint pt) {
  if (!m_visible || !m_response) return 0;
  const auto [raw, adjusted] = Locate(pt);
  // m_pressed is set even when a child ends up taking the press, which keeps that child receiving
  // moves through the hover path.
  m_pressed = m_rect.PtInRect(raw) ? 1 : 0;

  MControl* target = nullptr;
  {
    Lock lock(m_controlsLock);
    for (MControl* child : m_controls) {
      const CPoint cp = ChildPoint(child, raw, adjusted);
      // The last hit child in list order wins, which is the one drawn on top.
      if (child->PtInRect(cp) && child->IsVisible() && child->IsEnabled() && child->GetRresponse()) target = child;
    }
  }
  if (target) {
    m_hoverChild = target;
    const CPoint cp = ChildPoint(target, raw, adjusted);
    return left ? target->OnLButtonDown(flags, cp) : target->OnRButtonDown(flags, cp);
  }
  // A press that no child takes gives this control the focus before its own handler runs.
  if (m_manager && m_manager->GetFocusControl() != this) m_manager->SetFocusControl(this);
  return left ? OnControlLButtonDown(flags, raw) : OnControlRButtonDown(flags, raw);
}

int MControl::ButtonUp(bool left, unsigned flags, CPoint pt) {
  // The pressed flag is cleared before any other test, so even a control that stops responding
  // never stays pressed.
  m_pressed = 0;
  if (!m_response) return 0;
  const auto [raw, adjusted] = Locate(pt);
  // The release goes to the hover child wherever the pointer now is, so a drag ends in the control
  // where it started.
  if (MControl* hover = m_hoverChild) {
    const CPoint cp = ChildPoint(hover, raw, adjusted);
    return left ? hover->OnLButtonUp(flags, cp) : hover->OnRButtonUp(flags, cp);
  }
  return left ? OnControlLButtonUp(flags, raw) : OnControlRButtonUp(flags, raw);
}

int MControl::ButtonDblClk(bool left, unsigned flags, CPoint pt) {
  if (!m_visible || !m_response) return 0;
  const auto [raw, adjusted] = Locate(pt);
  if (MControl* hover = m_hoverChild) {
    // The child turns the double click into a second press itself when it does not tell
    // double clicks apart, so it is offered exactly once here.
    const CPoint cp = ChildPoint(hover, raw, adjusted);
    return left ? hover->OnLButtonDblClk(flags, cp) : hover->OnRButtonDblClk(flags, cp);
  }
  // A control that does not tell double clicks apart treats one as a second press.
  if (!m_dblClk) return ButtonDown(left, flags, pt);
  if (left) {
    CPoint at = raw;
    // lParam points at a local copy of the point, which is valid only during this call.
    if (m_notifyDblClk && m_rect.PtInRect(raw)) SendMessageW(NOTIFY_DBLCLK, flags, reinterpret_cast<long>(&at));
    return OnControlLButtonDblClk(flags, raw);
  }
  return OnControlRButtonDblClk(flags, raw);
}

int MControl::OnLButtonDown(unsigned flags, CPoint pt) { return ButtonDown(true, flags, pt); }
int MControl::OnLButtonUp(unsigned flags, CPoint pt) { return ButtonUp(true, flags, pt); }
int MControl::OnLButtonDblClk(unsigned flags, CPoint pt) { return ButtonDblClk(true, flags, pt); }
int MControl::OnRButtonDown(unsigned flags, CPoint pt) { return ButtonDown(false, flags, pt); }
int MControl::OnRButtonUp(unsigned flags, CPoint pt) { return ButtonUp(false, flags, pt); }
int MControl::OnRButtonDblClk(unsigned flags, CPoint pt) { return ButtonDblClk(false, flags, pt); }

// The scroll goes to the hover child first, then to this control if the point is inside it, then
// to the other children in order. The first that takes it ends the search; a disabled control gets
// none.
int MControl::OnScroll(int bar, unsigned dir, CPoint pt) {
  if (!m_visible || !m_response || !m_enabled) return 0;
  const auto [raw, adjusted] = Locate(pt);
  if (MControl* hover = m_hoverChild) {
    const CPoint cp = ChildPoint(hover, raw, adjusted);
    if (hover->PtInRect(cp) && hover->OnCheckMouseResponse(0, cp) && hover->OnScroll(bar, dir, cp)) return 1;
  }
  if (m_rect.PtInRect(raw) && OnControlScroll(bar, dir, raw)) return 1;
  Lock lock(m_controlsLock);
  for (MControl* child : m_controls) {
    const CPoint cp = ChildPoint(child, raw, adjusted);
    if (child != m_hoverChild && child->PtInRect(cp) && child->OnScroll(bar, dir, cp)) return 1;
  }
  return 0;
}

MControl* MControl::FocusedChild() const {
  Lock lock(m_controlsLock);
  for (MControl* child : m_controls)
    if (child->IsFocused()) return child;
  return nullptr;
}

int MControl::OnKeyDown(unsigned key, unsigned repeat, unsigned modifiers) {
  if (!m_visible || !m_response) return 0;
  // The focused child gets the key on its own, and its result is returned even when it is 0.
  if (MControl* focused = FocusedChild()) return focused->OnKeyDown(key, repeat, modifiers);
  if (m_hoverChild && m_hoverChild->OnKeyDown(key, repeat, modifiers)) return 1;
  // NOTIFY_KEY is sent when this control or a non-hover child takes the key, and also when none
  // does, but not when the focused or hover child takes it.
  if (OnControlKeyDown(key, repeat, modifiers)) {
    if (m_notifyKeys) SendMessageW(NOTIFY_KEY, key, modifiers);
    return 1;
  }
  {
    Lock lock(m_controlsLock);
    for (MControl* child : m_controls) {
      if (child != m_hoverChild && child->OnKeyDown(key, repeat, modifiers)) {
        if (m_notifyKeys) SendMessageW(NOTIFY_KEY, key, modifiers);
        return 1;
      }
    }
  }
  if (m_notifyKeys) SendMessageW(NOTIFY_KEY, key, modifiers);
  return 0;
}

int MControl::OnKeyUp(unsigned, unsigned, unsigned) { return 0; }

// The timer runs depth first: the control's own tick, then each visible child marked to run
// timers. The result is 1 when any child returns 1, otherwise the control's own result.
int MControl::OnTimer() {
  int result = OnControlTimer();
  Lock lock(m_controlsLock);
  for (MControl* child : m_controls)
    if (child->IsRunTimer() && child->IsVisible() && child->OnTimer() == 1) result = 1;
  return result;
}

}  // namespace DUI
