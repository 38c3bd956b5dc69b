/*
 * Implements a scrolling list of fixed-pitch text rows with hover, selection, keyboard navigation
 * and an in-place editor. Rows are reached through Count, RowText and SetRowText, and m_select,
 * m_hover and the row count are read under m_rowsLock. Content height is the row count times
 * m_itemHeight, which RowsChanged feeds to the vertical scroll bar; RowsRemoved and RowInsertedAt
 * keep the stored indexes consistent. The editor opens on F2 over the selected row. It commits
 * through HideEdit on close, focus loss or scrolling, and sends NOTIFY_LIST_EDITED only when the
 * row text changed.
 */
#include "widgets/controls/RowList.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {

bool Held(int vk) { return (Native::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

RowList::RowList(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible), m_edit(this) {
  m_tabStop = 1;
  m_edit.onClose = [this](bool commit) { HideEdit(1, commit); };
}

RowList::~RowList() {
  // The callback is cleared first so that closing the editor here does not call HideEdit on an
  // object being destroyed.
  m_edit.onClose = nullptr;
  m_edit.Close();
}

int RowList::GetItemCount() const {
  Lock lock(m_rowsLock);
  return Count();
}

int RowList::GetCurSel() const {
  Lock lock(m_rowsLock);
  return m_select;
}

int RowList::GetHoverItem() const {
  Lock lock(m_rowsLock);
  return m_hover;
}

int RowList::SetCurSel(int index) {
  {
    Lock lock(m_rowsLock);
    // -1 is allowed and clears the selection; any other index outside the rows returns 0 and
    // changes nothing.
    if (index < -1 || index >= Count()) return 0;
    if (index == m_select) return 1;
    m_select = index;
  }
  Repaint();
  return 1;
}

void RowList::SetItemHeight(int height) {
  // Kept at least 1 because RowAt, DrawControl and MoveSelection divide by it.
  m_itemHeight = std::max(1, height);
  RowsChanged();
}

void RowList::SetScaleValue(float scale) {
  if (scale > 0) m_scale = scale;
  Repaint();
}

int RowList::DrawnRowHeight() const {
  // Only the drawn height scales: 24 at scale 1.25 draws 30 high, while row tops, hit testing and
  // the scroll range keep the unscaled 24.
  return std::max(1, static_cast<int>(static_cast<double>(m_itemHeight) * m_scale));
}

void RowList::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  RowsChanged();
}

void RowList::RowsChanged() {
  int64_t content;
  {
    Lock lock(m_rowsLock);
    content = static_cast<int64_t>(Count()) * m_itemHeight;
  }
  // The product is taken in 64 bits and capped: 3,000,000 rows of 1000 pixels would give 3e9,
  // which is stored as INT_MAX.
  const int height = static_cast<int>(std::min<int64_t>(content, INT_MAX));
  m_virtualHeight = height;
  if (m_vbar) {
    m_vbar->SetVisible(m_rect.Height() < height ? 1 : 0);
    m_vbar->SetScrollMaxRange(height);
    m_vbar->SetRange();
  }
  if (m_editRow >= 0 && m_edit.IsOpen()) m_edit.SetRect(CRect());  // placed again at the next draw
  Repaint();
}

void RowList::RowsRemoved() {
  {
    Lock lock(m_rowsLock);
    // Stored indexes may now name different rows, so hover and selection are cleared.
    m_hover = -1;
    m_select = -1;
  }
  // The edited row may be gone or another row may sit at its index now: never commit into it.
  HideEdit(1, false);
  RowsChanged();
}

void RowList::RowInsertedAt(int at) {
  // Indexes at or after the insertion point move down one: a selection at 3 becomes 4 after an
  // insert at 2 and stays 3 after one at 5.
  if (m_select >= at) ++m_select;
  if (m_hover >= at) ++m_hover;
  if (m_editRow >= at) ++m_editRow;
}

int RowList::SelectAt(CPoint pt) {
  const int row = RowAt(pt);
  bool changed;
  {
    Lock lock(m_rowsLock);
    changed = row != m_select;
    m_select = row;
  }
  if (changed) Repaint();
  return row;
}

int RowList::LoadStrip(SkinStrip& strip, const char* file, int count) {
  if (!file || !strip.Load(m_manager, file, count)) return 0;
  Repaint();
  return 1;
}

void RowList::DrawRowStrip(HDC& dc, CRect r, bool lit) {
  if (m_rowStrip.IsValid()) m_rowStrip.DrawGrid(dc, CRect(r.left, r.top, r.right, r.bottom - 1), lit ? 1 : 0, 6);
}

CRect RowList::LocalRow(int i) const {
  const int64_t top = static_cast<int64_t>(i) * m_itemHeight - GetOffsetY();
  // Clamping to half the int range keeps t plus the row height from overflowing for rows far off
  // screen.
  const int t = static_cast<int>(std::clamp<int64_t>(top, INT_MIN / 2, INT_MAX / 2));
  int w = m_rect.Width();
  if (m_vbar && m_vbar->IsVisible()) w -= m_barThickness;
  return CRect(0, t, w, t + DrawnRowHeight());
}

CRect RowList::RowRect(int i) const {
  CRect r = LocalRow(i);
  r.OffsetRect(m_rect.left, m_rect.top);
  return r;
}

int RowList::RowAt(CPoint pt) const {
  if (!m_rect.PtInRect(pt)) return -1;
  if (m_vbar && m_vbar->IsVisible() && pt.x >= m_rect.right - m_barThickness) return -1;
  const int64_t y = static_cast<int64_t>(pt.y - m_rect.top) + GetOffsetY();
  if (y < 0) return -1;
  // Example: a point 10 pixels below the top, with offset 50 and row height 24, gives y = 60,
  // which is row 2.
  const int64_t i = y / m_itemHeight;
  Lock lock(m_rowsLock);
  return i < Count() ? static_cast<int>(i) : -1;
}

int RowList::PtInRect(CPoint pt) { return m_rect.PtInRect(pt) ? 1 : 0; }

void RowList::EnsureVisible(int row) {
  if (!m_vbar || row < 0) return;
  const int64_t content = m_virtualHeight;
  const int64_t extra = content - m_rect.Height();
  const int max = m_vbar->GetScrollMaxRange();
  if (extra <= 0 || max <= 0) return;
  const int64_t top = static_cast<int64_t>(row) * m_itemHeight;
  const int64_t bottom = top + m_itemHeight;
  const int64_t offset = GetOffsetY();
  int64_t want = offset;
  if (top < offset) want = top;
  // A row below the view is aligned to its bottom edge. This check comes last, so a row taller
  // than the view ends up bottom-aligned.
  if (bottom > offset + m_rect.Height()) want = bottom - m_rect.Height();
  if (want == offset) return;
  // The position that gives this offset, rounded up so the row is fully in view.
  const int64_t pos = (want * max + extra - 1) / extra;
  m_vbar->SetScrollCurrentPos(static_cast<int>(std::clamp<int64_t>(pos, 0, max)));
  Repaint();
}

int RowList::OnControlScroll(int, unsigned dir, CPoint) {
  if (!m_vbar || m_virtualHeight <= m_rect.Height()) return 0;
  const int old = m_vbar->GetScrollCurrentPos();
  m_vbar->ScrollRow(dir == 1 ? 10 : -10);
  m_vbar->SetRange();
  if (m_vbar->GetScrollCurrentPos() != old) {
    // An open editor is committed, since its rect was placed for the old offset.
    if (m_edit.IsOpen()) HideEdit(1, true);
    Repaint();
  }
  return 1;
}

FontSpec RowList::ListFont() {
  FontSpec f;
  f.face = GetFontFamily(m_fontFace.empty() ? Manager::GetFontName().c_str() : m_fontFace.c_str());
  if (f.face.empty()) f.face = m_fontFace.empty() ? Manager::GetFontName() : m_fontFace;
  f.size = m_fontSize;
  f.style = m_fontStyle;
  return f;
}

void RowList::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    Lock lock(m_rowsLock);
    m_drawn = true;
    const int count = Count();
    if (count > 0) {
      const int64_t offset = GetOffsetY();
      const int first = static_cast<int>(std::max<int64_t>(0, offset / m_itemHeight));
      const int last = static_cast<int>(
          std::min<int64_t>((static_cast<int64_t>(m_rect.Height()) + offset) / m_itemHeight, count - 1));
      const bool editing = m_edit.IsOpen();
      for (int i = first; i <= last; ++i) DrawRow(c, i, LocalRow(i), editing && i == m_editRow);
      if (editing && m_editRow >= first && m_editRow <= last) {
        cairo_save(cache);
        // The editor is placed in RowRect's parent coordinates while the cache is in control
        // coordinates, hence the shift by the control's origin.
        cairo_translate(cache, -m_rect.left, -m_rect.top);
        m_edit.Editor().Draw(c);
        cairo_restore(cache);
      }
    }
    if (m_focused && m_tabStop) DrawFocusOutline(c, CRect(0, 0, m_rect.Width(), m_rect.Height()));
  });
}

int RowList::OnControlMouseMove(unsigned, CPoint pt) {
  const bool inside = m_rect.PtInRect(pt) != 0;
  // While the editor drags a selection, moves go to it and hover is left alone.
  if (m_edit.Editor().IsDragging()) {
    m_edit.Editor().OnButtonMove(pt);
    return inside ? 1 : 0;
  }
  if (!m_enabled) return inside ? 1 : 0;
  const int row = inside ? RowAt(pt) : -1;
  bool changed;
  {
    Lock lock(m_rowsLock);
    changed = row != m_hover;
    m_hover = row;
  }
  if (changed) Repaint();
  return inside ? 1 : 0;
}

void RowList::OpenEditor() {
  if (!m_showEdit || !m_enabled || !m_manager) return;
  int row;
  std::string text;
  {
    Lock lock(m_rowsLock);
    row = m_select;
    if (row < 0 || row >= Count()) return;
    text = RowText(row);
  }
  // Reopening on the edited row does nothing; opening on another row commits the current edit
  // first.
  if (m_edit.IsOpen() && row == m_editRow) return;
  if (m_edit.IsOpen()) HideEdit(1, true);
  // SetControlFocus does not close the editor while m_opening is set, and it is set only around
  // this focus change.
  m_opening = true;
  if (m_manager->GetFocusControl() != this) m_manager->SetFocusControl(this);
  m_opening = false;
  // Scrolled first so that RowRect reflects the new offset.
  EnsureVisible(row);
  const CRect r = RowRect(row);
  const int h = m_fontSize + 6;
  // The editor is font size + 6 high and centred in the row: a row at y 100, 24 high, with size 12
  // gives an 18-pixel editor at y 103.
  const int top = r.top + (r.Height() - h) / 2;
  m_edit.SetLimitText(EditLimit());
  m_edit.SetFont(ListFont());
  m_editRow = row;
  m_editOriginal = text;
  m_edit.Open(CRect(r.left + EditInsetLeft(), top, r.right - EditInsetRight(), top + h), text);
  Repaint();
}

void RowList::HideEdit(int force, bool commit) {
  if (!m_edit.IsOpen()) return;
  const int row = m_editRow;
  {
    Lock lock(m_rowsLock);
    // An unforced close keeps the editor open while its row is still selected.
    if (!force && row == m_select) return;
  }
  const std::string text = m_edit.GetText();
  m_edit.Close();
  m_editRow = -1;
  bool changed = false;
  if (commit) {
    Lock lock(m_rowsLock);
    // Commits only into a row that still exists and whose text differs. The notification carries
    // the row in lParam and is sent after the lock is released.
    if (row >= 0 && row < Count() && RowText(row) != text) {
      SetRowText(row, text);
      changed = true;
    }
  }
  Repaint();
  if (changed) SendMessageW(NOTIFY_LIST_EDITED, 0, row);
}

int RowList::SetControlFocus(int focus) {
  MPanel::SetControlFocus(focus);
  // Losing focus commits an open edit, except while OpenEditor itself moves the focus.
  if (!focus && !m_opening && m_edit.IsOpen()) HideEdit(1, true);
  Repaint();
  return 0;
}

long RowList::OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) {
  if (!m_edit.IsOpen()) return MPanel::OnWindowMessage(msg, wParam, lParam);
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return m_edit.Editor().OnKeyDown(static_cast<unsigned>(wParam), TextEditor::HeldModifiers());
    case WM_CHAR:
      return m_edit.Editor().OnChar(static_cast<char32_t>(wParam));
    case WM_KILLFOCUS:
      HideEdit(1, true);
      return 0;
    default:
      return MPanel::OnWindowMessage(msg, wParam, lParam);
  }
}

int RowList::MoveSelection(unsigned key) {
  Lock lock(m_rowsLock);
  const int count = Count();
  if (count == 0) return -1;
  // A page is the number of whole rows in the view, at least 1: height 100 with rows of 24 gives
  // 4.
  const int page = std::max(1, m_rect.Height() / m_itemHeight);
  const int cur = m_select;
  int next = cur;
  switch (key) {
    // With nothing selected, Up goes to the last row, and Down, Page Up and Page Down go to the
    // first.
    case VK_UP: next = cur < 0 ? count - 1 : cur - 1; break;
    case VK_DOWN: next = cur < 0 ? 0 : cur + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = cur < 0 ? 0 : cur - page; break;
    case VK_NEXT: next = cur < 0 ? 0 : cur + page; break;
    default: break;
  }
  // Moves past either end are clamped: Page Up from row 1 with a page of 4 lands on 0.
  return std::clamp(next, 0, count - 1);
}

int RowList::OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) {
  if (!m_focused || !m_enabled || m_edit.IsOpen()) return MPanel::OnControlKeyDown(key, repeat, modifiers);
  const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL), alt = Held(VK_MENU);
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
      if (ctrl || alt) return 0;
      const int next = MoveSelection(key);
      if (next < 0) return 1;
      bool changed;
      {
        Lock lock(m_rowsLock);
        changed = next != m_select;
        m_select = next;
      }
      EnsureVisible(next);
      Repaint();
      // The view scrolls and repaints even when the row stays the same. A click is reported only
      // on a change, and only when MovesNotify allows it.
      if (changed && MovesNotify()) SendMessageW(NOTIFY_CLICK, 0, 0);
      return 1;
    }
    case VK_RETURN:
      if (GetCurSel() < 0) return 0;
      SendMessageW(NOTIFY_CLICK, 0, 0);
      return 1;
    case VK_APPS:
      // The selected index goes in wParam as an unsigned long, and it is -1 when nothing is
      // selected.
      SendMessageW(NOTIFY_LIST_CONTEXT, static_cast<unsigned long>(GetCurSel()), 0);
      return 1;
    case VK_F10:
      if (!shift) return 0;
      SendMessageW(NOTIFY_LIST_CONTEXT, static_cast<unsigned long>(GetCurSel()), 0);
      return 1;
    case VK_F1 + 1:  // F2
      if (!m_showEdit || GetCurSel() < 0) return 0;
      OpenEditor();
      return 1;
    default:
      return 0;
  }
}

}  // namespace DUI
