/*
 * MComboBox keeps its items and current selection under a recursive lock, draws one skin slice
 * with the selected text as its title, and opens a drop-down list when a press and release both
 * land inside it. The list lives in a top-level CComboPopup that the combo creates on first use,
 * keeps hidden between openings and owns. The popup's CComboBoxList shows a copy of the items; a
 * chosen row goes through onChoose to OnListChosen, which hides the popup, selects the item and
 * sends NOTIFY_CLICK. Any other hiding reaches OnPopupHidden, which clears m_dropped and notes
 * whether the closing press landed on the combo, so that the following release does not reopen the
 * list.
 */
#include "widgets/controls/MComboBox.h"

#include <cairo.h>

#include <algorithm>

#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/controls/TextEditor.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
// Id of the single list control inside the popup's paint manager.
constexpr unsigned kListId = 1000;
// The popup's height is the rows plus twice this value, and the list rect is inset by it at the
// top and bottom.
constexpr int kPadding = 6;  // above and below the rows of the pop-up
}  // namespace

// --- CComboBoxList ---------------------------------------------------------------------------

CComboBoxList::CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
  m_dblClk = 0;
  m_trackLeave = 1;
  // Starts the bar at eight rows per page and one row per step; UpdateScroll replaces the page
  // size with the real height once the rect is set.
  if (m_vbar) m_vbar->SetScrollSize(kItemHeight * 8, kItemHeight);
}

// Takes its own copy of the items. An out-of-range selection becomes -1. Hover starts on the
// selection, so the arrow keys move from there. The view scrolls to the top first and then just
// far enough to show the selected row.
void CComboBoxList::SetItems(const std::vector<ComboItem>& items, int selected) {
  m_items = items;
  m_selected = selected >= 0 && selected < GetItemCount() ? selected : -1;
  m_hover = m_selected;
  m_pressed = -1;
  UpdateScroll();
  if (m_vbar) m_vbar->SetScrollCurrentPos(0);
  if (m_selected >= 0) EnsureVisible(m_selected);
  UpdateControl(1, 0);
}

// The image has 4 frames. When it is missing the pointer stays null and DrawControl falls back to
// a tinted hover colour.
void CComboBoxList::SetHoverImage(const std::string& file) {
  if (!m_manager) return;
  ImgResInfo* info = m_manager->AddImgResInfo(file, 4);
  m_hoverImage = (info && info->image) ? info : nullptr;
}

void CComboBoxList::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  UpdateScroll();
}

// Content height is count × kItemHeight, with no horizontal extent. The bar is shown only when the
// rows are taller than the list rect, and its page size is at least 1.
void CComboBoxList::UpdateScroll() {
  m_virtualHeight = GetItemCount() * kItemHeight;
  m_virtualWidth = 0;
  if (!m_vbar) return;
  m_vbar->SetVisible(m_rect.Height() < m_virtualHeight ? 1 : 0);
  m_vbar->SetScrollMaxRange(m_virtualHeight);
  m_vbar->SetScrollSize(std::max(m_rect.Height(), 1), kItemHeight);
  m_vbar->SetRange();
}

int CComboBoxList::GetTopIndex() const { return GetOffsetY() / kItemHeight; }

// Scrolls as little as possible to bring the row fully into view. The row's top wins when the row
// is taller than the view. Nothing happens when every row already fits.
void CComboBoxList::EnsureVisible(int index) {
  if (!m_vbar || index < 0 || index >= GetItemCount()) return;
  const int extra = m_virtualHeight - m_rect.Height();
  if (extra <= 0) return;
  const int top = index * kItemHeight, bottom = top + kItemHeight;
  int offset = GetOffsetY();
  if (top < offset) offset = top;
  if (bottom > offset + m_rect.Height()) offset = bottom - m_rect.Height();
  offset = std::clamp(offset, 0, extra);
  // The bar's position maps linearly onto the hidden height.
  const int max = m_vbar->GetScrollMaxRange();
  // Rounds the position up, and the loop then steps down until the bar's own offset is not past
  // the target. Example: extra 50, max 200, offset 13 gives pos (2600 + 49) / 50 = 52.
  int pos = static_cast<int>((static_cast<long long>(offset) * max + extra - 1) / extra);
  m_vbar->SetScrollCurrentPos(pos);
  while (pos > 0 && GetOffsetY() > offset) m_vbar->SetScrollCurrentPos(--pos);
  m_vbar->SetRange();
}

// Returns -1 outside the list, over a visible scroll bar, or below the last row. Adding the scroll
// offset turns the y into a content coordinate.
int CComboBoxList::RowAt(CPoint pt) const {
  if (!m_rect.PtInRect(pt)) return -1;
  if (m_vbar && m_vbar->IsVisible() && m_vbar->GetRect().PtInRect(pt)) return -1;
  const int y = pt.y - m_rect.top + GetOffsetY();
  const int row = y / kItemHeight;
  return (y >= 0 && row < GetItemCount()) ? row : -1;
}

// A move onto a row changes the hover. A move over the bar or the empty space under the rows keeps
// the old hover. Leaving the list clears it. Returns 1 only while inside.
int CComboBoxList::OnControlMouseMove(unsigned, CPoint pt) {
  const int row = RowAt(pt);
  if (row != m_hover && (row >= 0 || !m_rect.PtInRect(pt))) {
    m_hover = row;
    UpdateControl(1, 0);
  }
  return m_rect.PtInRect(pt) ? 1 : 0;
}

// The press highlights its row at once; the choice waits for the release.
int CComboBoxList::OnControlLButtonDown(unsigned, CPoint pt) {
  m_pressed = RowAt(pt);
  if (m_pressed >= 0) {
    m_selected = m_pressed;
    UpdateControl(1, 0);
  }
  return 1;
}

// A choice is made only when the release lands on the row that was pressed, so dragging off the
// row cancels it. m_pressed is cleared before the callback runs.
int CComboBoxList::OnControlLButtonUp(unsigned, CPoint pt) {
  const int pressed = m_pressed;
  m_pressed = -1;
  if (pressed >= 0 && RowAt(pt) == pressed && onChoose) onChoose(pressed);
  return 1;
}

// With no hover, Down starts at the first row and Up at the last. Otherwise the move is clamped
// and does not wrap: hover 0 with delta -1 stays at 0.
void CComboBoxList::MoveHover(int delta) {
  const int n = GetItemCount();
  if (n == 0) return;
  int row = m_hover < 0 ? (delta > 0 ? 0 : n - 1) : std::clamp(m_hover + delta, 0, n - 1);
  m_hover = row;
  EnsureVisible(row);
  for (MControl* c : GetControls()) c->SetUpdate(0, Color(0));
  UpdateControl(1, 0);
}

// Unhandled keys return 0.
int CComboBoxList::OnControlKeyDown(unsigned key, unsigned, unsigned) {
  switch (key) {
    case VK_UP: MoveHover(-1); return 1;
    case VK_DOWN: MoveHover(1); return 1;
    case VK_RETURN:
      if (m_hover >= 0 && m_hover < GetItemCount() && onChoose) onChoose(m_hover);
      return 1;
    default: return 0;
  }
}

// Draws only rows that reach the view, starting at the first one partly scrolled off the top. Rows
// stop 2 pixels short of a visible scroll bar.
void CComboBoxList::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    const int offset = GetOffsetY();
    const int right = m_rect.Width() - ((m_vbar && m_vbar->IsVisible()) ? m_vbar->GetRect().Width() + 2 : 0);
    const int first = offset / kItemHeight;
    for (int i = first; i < GetItemCount(); ++i) {
      const int top = i * kItemHeight - offset;
      if (top >= m_rect.Height()) break;
      const ComboItem& item = m_items[static_cast<size_t>(i)];
      const CRect row(2, top, right - 2, top + kItemHeight);
      const bool hot = i == m_hover;
      if (hot) {
        if (m_hoverImage)
          MRender::DrawImageFrame(c, m_hoverImage->image, row, m_hoverImage->frameWidth, 0, m_hoverImage->frameWidth,
                                  m_hoverImage->height, 4);
        else
          MRender::DrawColor(c, row, Color((m_hoverColor.argb & 0x00FFFFFF) | 0x30000000));
      }
      CRect text(row.left + 10, row.top, row.right - 6, row.bottom);
      if (!item.icon.empty() && m_manager) {
        ImgResInfo* icon = m_manager->AddImgResInfo(item.icon, 1);
        if (icon && icon->image) {
          // Scales the icon to fit the row less 4 pixels while keeping its aspect ratio. Example:
          // a 32×32 frame in a row that allows 20 pixels is drawn 20×20, and the text then starts
          // 26 pixels further right.
          const int ih = std::min(icon->height, kItemHeight - 4), iw = icon->frameWidth * ih / std::max(icon->height, 1);
          const int iy = row.top + (kItemHeight - ih) / 2;
          MRender::DrawImage(c, icon->image, CRect(text.left, iy, text.left + iw, iy + ih), 0, 0, icon->frameWidth,
                             icon->height);
          text.left += iw + 6;
        }
      }
      // An item's own colour is used only when its alpha is non-zero. The hover and selected rows
      // both take the hover colour.
      Color color = item.color.GetA() ? item.color : m_normal;
      if (hot || i == m_selected) color = m_hoverColor;
      MRender::DrawTextW(c, text, item.text.c_str(), color, GetGDIFont(),
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
  });
}

// --- CComboPopup -----------------------------------------------------------------------------

CComboPopup::CComboPopup(MComboBox* combo) : m_combo(combo) { m_parentObject = combo; }

// Cleared so that messages arriving during teardown no longer reach the combo; every use of
// m_combo checks it.
CComboPopup::~CComboPopup() { m_combo = nullptr; }

void CComboPopup::InitUI(CRect client) {
  MPopupWnd::InitUI(client);
  // The list fills the client area less kPadding at the top and bottom; ShowDropList resizes it on
  // each opening.
  m_list = new CComboBoxList(this, kListId, CRect(0, kPadding, client.Width(), client.Height() - kPadding), 1);
  m_pm.AddControl(m_list);
  m_list->SetManager(&m_pm);
  m_list->InitControl(&m_pm);
  m_list->SetHoverImage("img_menu_item.png");
  m_list->onChoose = [this](int index) {
    if (m_combo) m_combo->OnListChosen(index);
  };
}

// m_quiet stops the WM_SHOWWINDOW handler from calling OnPopupHidden. The combo uses this path
// when it closes the list itself and has already updated m_dropped.
void CComboPopup::HideQuietly() {
  if (!m_hwnd || !Native::IsWindowVisible(m_hwnd)) return;
  m_quiet = true;
  Native::ShowWindow(m_hwnd, SW_HIDE);
  m_quiet = false;
}

void CComboPopup::CloseWindow() { HideQuietly(); }

int CComboPopup::OnNcActivate(int active) {
  // Losing the activation hides the list; the window is kept for the next opening.
  if (!active && m_hwnd && Native::IsWindowVisible(m_hwnd)) Native::ShowWindow(m_hwnd, SW_HIDE);
  return 0;
}

LRESULT CComboPopup::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    // Closing means hiding: the combo owns the window and deletes it with itself.
    if (m_hwnd && Native::IsWindowVisible(m_hwnd)) Native::ShowWindow(m_hwnd, SW_HIDE);
    return 0;
  }
  // wParam 0 means the window is being hidden. The base handler runs first, then the combo is
  // told, unless the hide was quiet.
  if (msg == WM_SHOWWINDOW && !wParam) {
    const LRESULT r = MPopupWnd::OnWindowMessage(msg, wParam, lParam);
    if (!m_quiet && m_combo) m_combo->OnPopupHidden();
    return r;
  }
  // Destruction always tells the combo, whether or not the hide was quiet; the combo ignores it
  // when the list was not open.
  if (msg == WM_DESTROY && m_combo) {
    MComboBox* combo = m_combo;
    const LRESULT r = MPopupWnd::OnWindowMessage(msg, wParam, lParam);
    combo->OnPopupHidden();
    return r;
  }
  return MPopupWnd::OnWindowMessage(msg, wParam, lParam);
}

// --- MComboBox -------------------------------------------------------------------------------

MComboBox::MComboBox(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1),
      m_selectHover(Manager::GetSelectColor()),
      m_selectPressed(Manager::GetSelectColor()) {
  // Four frames, one per draw state (normal, hover, pressed, disabled). The title is cleared
  // because it always shows the selected item's text.
  m_imageCount = 4;
  m_hAlign = DT_CENTER;
  m_state = enabled ? 0 : 3;
  m_title.clear();
}

MComboBox::~MComboBox() {
  if (m_popup) m_popup->Detach();
  m_popup.reset();
}

int MComboBox::AddItem(const std::string& text, long data, const std::string& icon, Color color) {
  return InsertItem(-1, text, data, icon, color);
}

// Index -1 appends, and any other out-of-range index returns -1. The selection moves with its
// item: with selection 2, an insert at 1 or at 2 makes it 3. ItemsChanged runs after the lock is
// released.
int MComboBox::InsertItem(int index, const std::string& text, long data, const std::string& icon, Color color) {
  int at;
  {
    Lock lock(m_itemsLock);
    const int n = static_cast<int>(m_items.size());
    if (index < -1 || index >= n) {
      if (index != -1) return -1;
    }
    at = index == -1 ? n : index;
    m_items.insert(m_items.begin() + at, ComboItem{text, icon, color, data, CRect()});
    if (m_curSel >= at) ++m_curSel;
  }
  ItemsChanged();
  return at;
}

// When the renamed item is the selected one, the shown title changes too.
int MComboBox::SetItemText(int index, const std::string& text) {
  {
    Lock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items[static_cast<size_t>(index)].text = text;
    if (index == m_curSel) m_title = text;
  }
  ItemsChanged();
  return 1;
}

std::string MComboBox::GetItemText(int index) const {
  Lock lock(m_itemsLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
  return m_items[static_cast<size_t>(index)].text;
}

int MComboBox::SetItemData(int index, long data) {
  Lock lock(m_itemsLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  m_items[static_cast<size_t>(index)].data = data;
  return 1;
}

long MComboBox::GetItemData(int index) const {
  Lock lock(m_itemsLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  return m_items[static_cast<size_t>(index)].data;
}

int MComboBox::GetItemCount() const {
  Lock lock(m_itemsLock);
  return static_cast<int>(m_items.size());
}

// Index -1 clears the selection and the title. No notification is sent, unlike a choice made from
// the list.
int MComboBox::SetCurSel(int index) {
  {
    Lock lock(m_itemsLock);
    if (index < -1 || index >= static_cast<int>(m_items.size())) return 0;
    m_curSel = index;
    m_title = index == -1 ? std::string() : m_items[static_cast<size_t>(index)].text;
  }
  UpdateControl(1, 0);
  return 1;
}

long MComboBox::GetCurData() const {
  Lock lock(m_itemsLock);
  if (m_curSel < 0 || m_curSel >= static_cast<int>(m_items.size())) return 0;
  return m_items[static_cast<size_t>(m_curSel)].data;
}

// Returns the first item whose data matches, or -1.
int MComboBox::FindData(long data) const {
  Lock lock(m_itemsLock);
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].data == data) return static_cast<int>(i);
  return -1;
}

int MComboBox::SelectData(long data) {
  const int index = FindData(data);
  if (index < 0) return 0;
  return SetCurSel(index);
}

// Example: with selection 3, deleting item 1 makes it 2; deleting item 3 leaves no selection.
int MComboBox::DeleteItem(int index) {
  {
    Lock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    m_items.erase(m_items.begin() + index);
    // The selection keeps naming the same item; a deleted one leaves none.
    if (index == m_curSel) {
      m_curSel = -1;
      m_title.clear();
    } else if (index < m_curSel) {
      --m_curSel;
    }
  }
  ItemsChanged();
  return 1;
}

int MComboBox::DelAllItems() {
  {
    Lock lock(m_itemsLock);
    m_items.clear();
    m_curSel = -1;
    m_title.clear();
  }
  ItemsChanged();
  return 1;
}

void MComboBox::ItemsChanged() {
  // An open list shows copies of the items: it closes rather than name a wrong item.
  if (m_dropped) HideDropList();
  UpdateControl(1, 0);
}

// The file and the resource exclude each other: setting one clears the other. Both take effect at
// the next ShowDropList.
void MComboBox::SetBackImage(const std::string& file) {
  m_backImage = file;
  m_backResId = 0;
}

void MComboBox::SetBackImage(unsigned resourceId, const std::string& type) {
  m_backResId = resourceId;
  m_backResType = type;
  m_backImage.clear();
}

void MComboBox::SetScrollResID(unsigned vertical, unsigned horizontal) {
  m_scrollV = vertical;
  m_scrollH = horizontal;
}

void MComboBox::SetTextRect(CRect rect) {
  m_textRect = rect;
  UpdateControl(1, 0);
}

// With no text rect set, the title uses the whole control inset by 3 pixels.
CRect MComboBox::GetTextRect() const {
  if (!m_textRect.IsRectEmpty()) return m_textRect;
  return CRect(3, 3, m_rect.Width() - 3, m_rect.Height() - 3);
}

void MComboBox::SetTextColorEx(Color normal, Color selected) {
  m_textColor = normal;
  m_selectHover = selected;
  m_selectPressed = selected;
  UpdateControl(1, 0);
}

void MComboBox::SetShowModeMID(int left, int top, int right, int bottom) {
  m_margins[0] = left;
  m_margins[1] = top;
  m_margins[2] = right;
  m_margins[3] = bottom;
  UpdateControl(1, 0);
}

void MComboBox::GetShowModeMID(int& left, int& top, int& right, int& bottom) const {
  left = m_margins[0];
  top = m_margins[1];
  right = m_margins[2];
  bottom = m_margins[3];
}

// Disabled outranks the open list, and the open list shows the pressed slice whatever the pointer
// does.
int MComboBox::GetDrawState() const {
  if (!m_enabled) return 3;
  if (m_dropped) return 2;
  return m_state;
}

// A disabled control is always forced to 3. A repaint happens only on a real change.
void MComboBox::SetState(int state) {
  if (!m_enabled) state = 3;
  if (state == m_state) return;
  m_state = state;
  UpdateControl(1, 0);
}

void MComboBox::SetControlEnabled(int enabled) {
  if (!enabled && m_dropped) HideDropList();
  MControlFont::SetControlEnabled(enabled);
  // The -1 makes SetState see a change, so the control repaints even if the state value stays the
  // same.
  m_state = -1;
  SetState(enabled ? 0 : 3);
}

void MComboBox::SetControlVisible(int visible) {
  if (!visible && m_dropped) HideDropList();
  MControlFont::SetControlVisible(visible);
}

int MComboBox::OnControlMouseMove(unsigned, CPoint pt) {
  const bool inside = m_rect.PtInRect(pt);
  // While pressed, moves leave the state at 2; the release decides the next one.
  if (m_enabled && m_state != 2) SetState(inside ? 1 : 0);
  if (inside && m_manager) m_manager->SetCursorShape(IDC_HAND);
  return inside ? 1 : 0;
}

int MComboBox::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled || !m_rect.PtInRect(pt)) return 1;
  SetState(2);
  return 1;
}

// m_pressClosedList is used up by every release. The list opens only for a press and release both
// inside, and not when that press closed the list. Otherwise a click on the combo while it is open
// would close the list and reopen it at once.
int MComboBox::OnControlLButtonUp(unsigned, CPoint pt) {
  const bool closedByPress = m_pressClosedList;
  m_pressClosedList = false;
  if (!m_enabled) return 1;
  const bool inside = m_rect.PtInRect(pt);
  const bool wasPressed = m_state == 2;
  SetState(inside ? 1 : 0);
  if (inside && wasPressed && !closedByPress) OnReleaseInside();
  return 1;
}

void MComboBox::OnReleaseInside() { ShowDropList(); }

// The items are copied under the lock, so the list never reads m_items. Height example: 3 items
// gives 3 × kItemHeight + 12; no items gives just the 12 pixels of padding. Width is the control's
// width, at least 1.
void MComboBox::ShowDropList() {
  if (!m_manager || !m_manager->GetPaintWnd() || !m_enabled) return;
  const HWND owner = m_manager->GetPaintWnd();
  std::vector<ComboItem> items;
  int selected;
  {
    Lock lock(m_itemsLock);
    items = m_items;
    selected = m_curSel;
  }
  const int n = static_cast<int>(items.size());
  const int height = std::min(n, kMaxVisibleItems) * CComboBoxList::kItemHeight + 2 * kPadding;
  const int width = std::max(m_rect.Width(), 1);
  // Below the control in screen coordinates; above it when the work area has no room below;
  // always inside the work area.
  CRect win = WindowRectOf(this, m_rect);
  CPoint topLeft = win.TopLeft();
  Native::ClientToScreen(owner, &topLeft);
  win.OffsetRect(topLeft.x - win.left, topLeft.y - win.top);
  const CRect work = Native::GetWorkAreaFromPoint(topLeft);
  int y = win.bottom + 2;
  // Example: work bottom 1000, control bottom 900, height 200. The list would start at 902 and end
  // at 1102, so it moves above the control if there is room there.
  if (y + height > work.bottom && win.top - 2 - height >= work.top) y = win.top - 2 - height;
  // The max() keeps the range valid when the list is taller than the work area; the list then
  // starts at the work area's top.
  y = std::clamp(y, work.top, std::max(work.top, work.bottom - height));
  const int x = std::clamp(win.left, work.left, std::max(work.left, work.right - width));
  const CRect place(x, y, x + width, y + height);

  // Recreated when it was never made or its window is gone. It is created hidden and shown only
  // after its contents are set.
  if (!m_popup || !m_popup->GetSafeHwnd() || !Native::IsWindow(m_popup->GetSafeHwnd())) {
    if (m_popup) m_popup->Detach();
    m_popup = std::make_unique<CComboPopup>(this);
    m_popup->GetPaintManager().SetBackColor(13750737, 9868950);
    if (!m_popup->CreatePopup(owner, "ComboWnd", place, WS_EX_TOPMOST)) {
      m_popup->Detach();
      m_popup.reset();
      return;
    }
    Native::ShowWindow(m_popup->GetSafeHwnd(), SW_HIDE);
  }
  CComboPopup& popup = *m_popup;
  PaintManager& pm = popup.GetPaintManager();
  // The background is applied again on every opening, so a change made since the last one takes
  // effect.
  if (!m_backImage.empty()) {
    pm.LoadBKImage(m_backImage);
    pm.SetBackMode(BACK_MODE_NINEGRID, 6);
  } else if (m_backResId) {
    pm.LoadBKImage(m_backResId, m_backResType);
    pm.SetBackMode(BACK_MODE_NINEGRID, 6);
  }
  if (m_scrollV || m_scrollH) pm.SetScrollResID(m_scrollV, m_scrollH);
  // Moved into place without activation.
  Native::SetWindowPos(popup.GetSafeHwnd(), HWND_TOPMOST, place.left, place.top, place.Width(), place.Height(),
                       SWP_NOACTIVATE);
  if (CComboBoxList* list = popup.GetList()) {
    list->SetRect(CRect(0, kPadding, width, height - kPadding));
    list->SetFont(m_fontFace.c_str(), m_fontSize, m_fontStyle);
    list->SetAlignment(DT_LEFT);
    list->SetColors(m_textColor, Color(Manager::GetSelectColor()));
    list->SetItems(items, selected);
  }
  pm.Invalidate();
  // m_dropped is set before the window is shown, so a hide that follows at once finds the list
  // open.
  m_dropped = true;
  m_pressClosedList = false;
  UpdateControl(1, 0);
  Native::ShowWindow(popup.GetSafeHwnd(), SW_SHOW);
}

// m_dropped is cleared first, and the hide is quiet, so OnPopupHidden is not triggered.
void MComboBox::HideDropList() {
  m_dropped = false;
  if (m_popup) m_popup->HideQuietly();
  UpdateControl(1, 0);
}

// Returns early when the combo already closed the list itself. The cursor is mapped into the owner
// window's client space and tested against the combo's rect there.
void MComboBox::OnPopupHidden() {
  if (!m_dropped) return;
  m_dropped = false;
  // A press on this combo took the activation from its open list: that press only closes.
  CPoint cursor;
  if (m_manager && m_manager->GetPaintWnd() && (Native::GetKeyState(VK_LBUTTON) & 0x8000) &&
      Native::GetCursorPos(&cursor)) {
    Native::ScreenToClient(m_manager->GetPaintWnd(), &cursor);
    m_pressClosedList = WindowRectOf(this, m_rect).PtInRect(cursor);
  }
  UpdateControl(1, 0);
}

void MComboBox::OnListChosen(int index) {
  // Hidden first, so the parent's handler runs with the list closed; code 2 comes last.
  if (m_popup) m_popup->HideQuietly();
  m_dropped = false;
  // An out-of-range index only repaints the combo, with no selection change and no notification.
  if (index < 0 || index >= GetItemCount()) {
    UpdateControl(1, 0);
    return;
  }
  SetCurSel(index);
  SendMessageW(NOTIFY_CLICK, static_cast<unsigned long>(index), 0);
}

// Only the disabled slice uses its own text colour.
Color MComboBox::SliceTextColor(int k) const { return k == 3 ? m_disabledColor : m_textColor; }

void MComboBox::RenderSlice(HDC& dc, int k) {
  const CRect whole(0, 0, m_rect.Width(), m_rect.Height());
  if (m_image && m_imageFrameWidth > 0) {
    // The frame is clamped to the last one, so a strip with fewer frames reuses its last frame for
    // the higher states.
    const int frame = std::min(k, m_imageCount - 1);
    const CRect m = SliceMargins();
    MRender::DrawImageFrameMID(dc, m_image, whole, frame * m_imageFrameWidth, 0, m_imageFrameWidth, m_imageHeight,
                               m.left, m.top, m.right, m.bottom);
  }
  if (m_title.empty()) return;
  CRect text = GetTextRect();
  // The title stops where the arrow begins.
  text.right = std::min(text.right, m_rect.Width() - SliceMargins().right);
  if (text.right <= text.left) return;
  MRender::DrawTextW(dc, text, m_title.c_str(), SliceTextColor(k), GetGDIFont(),
                     (m_hAlign & 3) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// Renders the one slice for the current draw state into the control's cache.
void MComboBox::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    RenderSlice(c, GetDrawState());
  });
}

// Registers both controls with the control factory so they can be created by class name.
LUMET_REGISTER_CONTROL(MComboBox, new ::DUI::MComboBox(parent, id, rect, title, visible, enabled))
LUMET_REGISTER_CONTROL(CComboBoxList, new ::DUI::CComboBoxList(parent, id, rect, visible))

}  // namespace DUI
