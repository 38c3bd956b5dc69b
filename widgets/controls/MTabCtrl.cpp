/*
 * Keeps a list of tabs, lays them out in window coordinates inside the control, and tracks hover,
 * selection and the previous selection by index. Every change of list or geometry goes through
 * RefreshItems, which rebuilds the tab, separator and small-button rectangles and repairs indexes.
 * SetSelectItem or ShowPages then decides which page is visible. Pointer, wheel and key events
 * become hover changes, selections, button notifications or calls on the selected page, and the
 * timer only counts down the slide of the selection outline.
 */
#include "widgets/controls/MTabCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "widgets/controls/MButton.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"

namespace DUI {

MTabCtrl::MTabCtrl(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_hAlign = DT_CENTER;
  // Three frames of the control image serve as the tab background in the hover and selected slices
  // (slice 0 draws none).
  m_imageCount = 3;
}

void MTabCtrl::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  // The timer is needed only for the slide; EnableAnimateChangeTab registers it if animation is
  // switched on later.
  if (manager && m_animateOn) manager->AddMTimer(this);
}

long MTabCtrl::OnBaseMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) {
  // Messages from child controls go to the parent unchanged; without a parent they are answered
  // with 0.
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

int MTabCtrl::InsertItem(unsigned id, const std::string& text, const char* iconFile, MControl* page, int frameCount,
                         int width) {
  // Example: a frameCount of 0 or -2 returns -1 and adds nothing.
  if (frameCount == -1) frameCount = 3;
  if (frameCount <= 0) return -1;
  TabItemInfo item;
  item.id = id;
  item.text = text;
  item.page = page;
  item.frameCount = frameCount;
  // The icon size is known only after a successful load; with no icon, or a failed load, both
  // sizes stay 0.
  if (iconFile && *iconFile && item.icon.Load(m_manager, iconFile, frameCount)) {
    item.iconWidth = item.icon.GetFrameWidth();
    item.iconHeight = item.icon.GetHeight();
  }
  // Example: width 0 with a 48-pixel icon frame gives 48, and no icon falls back to m_itemWidth.
  // RefreshItems reads this width only from the first tab.
  item.width = width > 0 ? width : item.iconWidth > 0 ? item.iconWidth : m_itemWidth;
  m_items.push_back(std::move(item));
  Relayout();
  // The new tab is not selected.
  return static_cast<int>(m_items.size()) - 1;
}

const TabItemInfo* MTabCtrl::GetItemInfo(int index) const {
  return index >= 0 && index < GetItemCount() ? &m_items[index] : nullptr;
}

unsigned MTabCtrl::GetItemID(int index) const {
  const TabItemInfo* item = GetItemInfo(index);
  return item ? item->id : 0;
}

int MTabCtrl::SetItemText(int index, const std::string& text) {
  if (!GetItemInfo(index)) return 0;
  m_items[index].text = text;
  // Text does not change the geometry, so a redraw is enough and no relayout is done.
  UpdateControl(1, 0);
  return 1;
}

int MTabCtrl::VisibleCount() const {
  int n = 0;
  for (const TabItemInfo& item : m_items) n += item.visible ? 1 : 0;
  return n;
}

int MTabCtrl::SetSelectItem(int index) {
  const int previous = m_selected;
  // Reselecting the current tab passes this check and sends the notification again.
  if (index < 0 || index >= GetItemCount() || !m_items[index].visible) return previous;
  m_previous = previous;
  // The old rectangle is taken before m_selected changes; a hidden or missing tab gives an empty
  // one, and so no slide.
  const CRect from = GetItemInfo(previous) ? m_items[previous].rect : CRect();
  m_selected = index;
  m_hover = -1;
  SendMessageW(NOTIFY_CLICK, static_cast<unsigned long>(index), 0);
  // The parent may have selected another tab from its handler: the page shown is the one of
  // the selection current now.
  ShowPages();
  // The slide runs only for a real change away from a laid-out tab; OnControlTimer counts
  // m_animStep down from m_animSteps.
  if (m_animateOn && previous != m_selected && !from.IsRectEmpty()) {
    m_animFrom = from;
    m_animStep = m_animSteps;
  }
  // A repaint only: the selection is copied from cached slice 2, and the slices are kept.
  UpdateControl(0, 0);
  return previous;
}

void MTabCtrl::ShowPages() {
  for (size_t i = 0; i < m_items.size(); ++i) {
    MControl* page = m_items[i].page;
    if (!page) continue;
    // With m_pagesShown off, or with no selection, every page is hidden.
    const bool show = m_pagesShown && static_cast<int>(i) == m_selected;
    page->SetVisible(show ? 1 : 0);
  }
}

void MTabCtrl::SetTabCtrlVisible(int visible) {
  m_pagesShown = visible ? 1 : 0;
  ShowPages();
}

void MTabCtrl::ReselectNear(int index) {
  const int n = GetItemCount();
  // The tab that took the place comes first, then the one before it, then further out.
  for (int d = 0; d <= n; ++d) {
    // Traced order: d = 0 checks index, then each larger d checks index + d before index - d. With
    // 5 tabs and index 2 the order is 2, 3, 1, 4, 0. After the last tab is deleted, index equals
    // n, so only the downward side can match.
    if (index + d < n && m_items[index + d].visible) {
      SetSelectItem(index + d);
      return;
    }
    if (d > 0 && index - d >= 0 && index - d < n && m_items[index - d].visible) {
      SetSelectItem(index - d);
      return;
    }
  }
  // No visible tab is left: no selection and no page.
  m_previous = m_selected;
  m_selected = -1;
  ShowPages();
}

void MTabCtrl::SetItemVisible(int index, int visible) {
  if (!GetItemInfo(index)) return;
  // Any non-zero value counts as 1, so 2 and 1 compare equal below.
  visible = visible ? 1 : 0;
  if (m_items[index].visible == visible) return;
  m_items[index].visible = visible;
  if (m_hover == index) m_hover = -1;
  // Layout comes first so the hidden tab already has an empty rectangle when SetSelectItem reads
  // it: no slide starts from it.
  Relayout();
  // Showing a tab never selects it.
  if (!visible && index == m_selected) {
    if (m_items[index].page) m_items[index].page->SetVisible(0);
    ReselectNear(index);
  }
}

int MTabCtrl::GetItemVisible(int index) const {
  const TabItemInfo* item = GetItemInfo(index);
  return item ? item->visible : 0;
}

void MTabCtrl::DeleteItem(int index) {
  if (!GetItemInfo(index)) return;
  const bool wasSelected = index == m_selected;
  // The page must be hidden before the erase; afterwards its tab, and with it the page pointer, is
  // gone from m_items and ShowPages cannot reach it.
  if (wasSelected && m_items[index].page) m_items[index].page->SetVisible(0);
  m_items.erase(m_items.begin() + index);
  // Indexes after the deleted tab move down by one: the same tabs stay selected and hovered.
  auto follow = [index](int& i) {
    if (i > index) --i;
    else if (i == index) i = -1;
  };
  follow(m_hover);
  follow(m_previous);
  // m_selected equal to index is left alone here; for a deleted last tab, Relayout then moves it
  // to the last visible tab without a notification.
  if (m_selected > index) --m_selected;
  Relayout();
  if (wasSelected) {
    // Cleared before ReselectNear so SetSelectItem finds no previous tab: no slide from the
    // deleted tab, and m_previous becomes -1.
    m_selected = -1;
    ReselectNear(index);
  }
}

void MTabCtrl::SetItemWidth(int preferred, int minimum, int refresh) {
  // With refresh 0 the values are only stored until the next layout.
  m_itemWidth = preferred;
  m_itemMinWidth = minimum;
  if (refresh) Relayout();
}

void MTabCtrl::SetItemHeight(int preferred, int minimum, int refresh) {
  m_itemHeight = preferred;
  m_itemMinHeight = minimum;
  if (refresh) Relayout();
}

void MTabCtrl::SetTabCtrlWidth(int width) {
  // Width of every tab in the vertical type (see RefreshItems).
  m_columnWidth = width;
  Relayout();
}

void MTabCtrl::SetTabCtrlHeight(int height) {
  // Same field as the preferred height in SetItemHeight.
  m_itemHeight = height;
  Relayout();
}

int MTabCtrl::GetCtrlWidth() const {
  // Zero settings fall back to the first tab's own width or icon height; an empty list gives 0.
  if (m_columnWidth > 0) return m_columnWidth;
  return m_items.empty() ? 0 : m_items.front().width;
}

int MTabCtrl::GetCtrlHeight() const {
  if (m_itemHeight > 0) return m_itemHeight;
  return m_items.empty() ? 0 : m_items.front().iconHeight;
}

void MTabCtrl::SetLeftRightPading(int left, int right) {
  m_padLeft = left;
  m_padRight = right;
  Relayout();
}

void MTabCtrl::SetTopBottomPading(int top, int bottom) {
  m_padTop = top;
  m_padBottom = bottom;
  Relayout();
}

void MTabCtrl::SetTabType(int type) {
  // Any value other than TAB_TYPE_VERTICAL means horizontal.
  m_type = type == TAB_TYPE_VERTICAL ? TAB_TYPE_VERTICAL : TAB_TYPE_HORIZONTAL;
  Relayout();
}

void MTabCtrl::EnableAnimateChangeTab(int on) {
  m_animateOn = on ? 1 : 0;
  // Registration happens now only if a manager is already set; otherwise InitControl does it.
  m_runTimer = m_animateOn;
  if (m_animateOn && m_manager) m_manager->AddMTimer(this);
}

int MTabCtrl::SetSmallButtonImage(const char* file) {
  // Three frames, drawn by each tab's buttonState; a null path or a failed load returns 0 and
  // keeps the current layout.
  if (!file || !m_smallButton.Load(m_manager, file, 3)) return 0;
  Relayout();
  return 1;
}

int MTabCtrl::SetSeparatorImage(const char* file) {
  if (!file || !m_separator.Load(m_manager, file, 1)) return 0;
  Relayout();
  return 1;
}

void MTabCtrl::SetControlRect(CRect rect) {
  // Tab rectangles are window coordinates worked out from m_rect, so they must follow the control.
  MControlFont::SetControlRect(rect);
  RefreshItems();
}

void MTabCtrl::Relayout() { RefreshItems(); }

void MTabCtrl::RefreshItemData() {
  RefreshItems();
  UpdateControl(1, 0);
}

void MTabCtrl::RefreshItems() {
  const int visible = VisibleCount();
  const TabItemInfo* first = m_items.empty() ? nullptr : &m_items.front();
  // Height and width fall back to the first tab when unset, so all tabs share one size.
  const int itemH = m_itemHeight > 0 ? m_itemHeight : first ? first->iconHeight : 0;
  int itemW = m_itemWidth > 0 ? m_itemWidth : first ? first->width : 0;
  // Example: control 400 wide, padding 10 and 10, 4 visible tabs: room is 95. Preferred 120 gives
  // 95, and a minimum of 100 then gives 100. With preferred 0 the minimum is used.
  if (m_type == TAB_TYPE_HORIZONTAL && m_itemMinWidth > 0 && visible > 0) {
    const int room = (m_rect.Width() - m_padLeft - m_padRight) / visible;
    itemW = std::max(std::min(m_itemWidth, room), m_itemMinWidth);
  }
  m_itemWidthUsed = itemW;
  const int column = m_columnWidth > 0 ? m_columnWidth : first ? first->width : 0;
  const bool seps = m_separator.IsValid();
  const int sepW = seps ? m_separator.GetFrameWidth() : 0, sepH = seps ? m_separator.GetHeight() : 0;
  m_separators.clear();
  int x = m_rect.left + m_padLeft, y = m_rect.top + m_padTop;
  // Separators go only between laid-out tabs, never before the first visible one.
  bool placed = false;
  for (TabItemInfo& item : m_items) {
    if (!item.visible) {
      // Hidden tabs get empty rectangles, which HitTest, RenderSlice and the slide rely on.
      item.rect = CRect();
      item.buttonRect = CRect();
      continue;
    }
    if (m_type == TAB_TYPE_HORIZONTAL) {
      if (placed && seps) {
        m_separators.push_back(CRect(x, y, x + sepW, y + itemH));
        x += sepW;
      }
      item.rect = CRect(x, y, x + itemW, y + itemH);
      x += itemW;
    } else {
      if (placed && seps) {
        m_separators.push_back(CRect(x, y, x + column, y + sepH));
        y += sepH;
      }
      item.rect = CRect(x, y, x + column, y + itemH);
      // Vertical tabs leave a one-pixel gap below each tab.
      y += itemH + 1;
    }
    placed = true;
    if (m_smallButton.IsValid()) {
      const int bw = m_smallButton.GetFrameWidth(), bh = m_smallButton.GetHeight();
      // The button is right-aligned 4 pixels inside the tab: right edge 200 and a 16-wide frame
      // give 180..196. It sits 6 pixels down, or 3 in the vertical type.
      const int top = item.rect.top + (m_type == TAB_TYPE_VERTICAL ? 3 : 6);
      item.buttonRect = CRect(item.rect.right - bw - 4, top, item.rect.right - 4, top + bh);
    } else {
      item.buttonRect = CRect();
    }
  }
  // Indexes past the end, as left by a delete, are repaired here; a selection past the end moves
  // to the last visible tab without a notification.
  if (m_hover >= GetItemCount()) m_hover = -1;
  if (m_selected >= GetItemCount()) {
    m_selected = -1;
    for (int i = GetItemCount() - 1; i >= 0; --i)
      if (m_items[i].visible) {
        m_selected = i;
        break;
      }
  }
  UpdateControl(1, 0);
}

MControl* MTabCtrl::CreatePanel(const char* className, unsigned id, CRect rect) {
  // A panel parent creates the page among its own children; otherwise the manager creates it for
  // the same parent. Returns nullptr when there is neither.
  if (auto* panel = dynamic_cast<MPanel*>(m_parent)) return panel->CreateControl(className, id, rect, "", 0, 1);
  if (m_manager) return m_manager->CreateControl(m_parent, className, id, rect, "", 0, 1);
  return nullptr;
}

int MTabCtrl::HitTest(CPoint pt) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[i].visible && m_items[i].rect.PtInRect(pt)) return i;
  return -1;
}

void MTabCtrl::SetTabTooltip(int index) {
  const TabItemInfo* item = GetItemInfo(index);
  if (!item || item->text.empty() || !item->visible) return;
  CRect r = item->rect;
  const CRect win = GetWindowPosRect();
  // Shifts the rectangle by the offset between GetWindowPosRect and m_rect before it becomes the
  // tooltip area.
  r.OffsetRect(win.left - m_rect.left, win.top - m_rect.top);
  SetTooltip(item->text, r);
}

void MTabCtrl::ClearTabTooltip() {
  // Only a tooltip owned by this control is cleared, so a tooltip shown by another control stays.
  if (m_manager && m_manager->GetTooltipOwner() == this) {
    m_manager->ClearTooltip();
    m_manager->SetTooltipOwner(nullptr);
  }
}

void MTabCtrl::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  // A disabled control shows no hover; the next move while enabled sets it again.
  m_hover = -1;
}

int MTabCtrl::SetControlFocus(int focus) {
  // The focus outline is drawn only for tab-stop controls, so only they repaint.
  if (m_tabStop) UpdateControl(0, 0);
  return MControlFont::SetControlFocus(focus);
}

int MTabCtrl::OnControlMouseMove(unsigned, CPoint pt) {
  // While disabled, every point counts as off the tabs, which clears the hover.
  const int hit = m_enabled ? HitTest(pt) : -1;
  // The tooltip and the repaint change only when the hovered tab changes, not on every move.
  if (hit != m_hover) {
    m_hover = hit;
    if (hit >= 0)
      SetTabTooltip(hit);
    else
      ClearTabTooltip();
    UpdateControl(0, 0);
  }
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int MTabCtrl::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 0;
  // Small buttons are tested before the tabs, so a press on a tab's button notifies without
  // selecting that tab.
  for (int i = 0; i < GetItemCount(); ++i) {
    TabItemInfo& item = m_items[i];
    if (item.visible && item.buttonRect.PtInRect(pt)) {
      item.buttonState = 2;
      SendMessageW(NOTIFY_SECOND, static_cast<unsigned long>(i), 0);
      UpdateControl(1, 0);
      return 1;
    }
  }
  const int hit = HitTest(pt);
  if (hit >= 0) {
    ClearTabTooltip();
    // Pressing the selected tab again still notifies.
    SetSelectItem(hit);
  }
  return hit >= 0 ? 1 : 0;
}

int MTabCtrl::OnControlLButtonUp(unsigned, CPoint) {
  bool released = false;
  // Every pressed button is released wherever the pointer is; a full redraw is asked for only when
  // a button frame changed.
  for (TabItemInfo& item : m_items)
    if (item.buttonState == 2) {
      item.buttonState = 0;
      released = true;
    }
  UpdateControl(released ? 1 : 0, 0);
  return 1;
}

int MTabCtrl::OnControlScroll(int bar, unsigned dir, CPoint pt) {
  const TabItemInfo* item = GetItemInfo(m_selected);
  // The wheel is passed on only while the pointer is over the selected tab.
  if (!m_enabled || !item || !item->page || !item->rect.PtInRect(pt)) return 0;
  // The page takes the wheel as if the pointer were over it.
  const CRect page = item->page->GetRect();
  (void)pt;
  return item->page->OnScroll(bar, dir, CPoint(page.left + page.Width() / 2, page.top + page.Height() / 2));
}

int MTabCtrl::OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) {
  const TabItemInfo* item = GetItemInfo(m_selected);
  // Keys go to the selected page; without one they are not handled (0).
  if (!m_enabled || !item || !item->page) return 0;
  return item->page->OnKeyDown(key, repeat, modifiers);
}

int MTabCtrl::OnControlTimer() {
  // Returns 0 when no slide is running; otherwise it steps and repaints, so m_animSteps 10 means
  // 10 ticks.
  if (m_animStep <= 0) return 0;
  --m_animStep;
  UpdateControl(0, 0);
  return 1;
}

void MTabCtrl::DrawControl(HDC& dc, CRect) {
  DrawCachedSlices(dc, 3, 0, [this](HDC c, int s) {
    // m_renders counts slice rebuilds once per build, on slice 0; GetRenderCount returns it.
    if (s == 0) ++m_renders;
    RenderSlice(c, s);
  });
  // The hover part is copied before the selection, so the selected tab always shows slice 2.
  if (const TabItemInfo* hover = GetItemInfo(m_hover)) PaintCacheSlicePart(dc, 1, hover->rect);
  if (const TabItemInfo* sel = GetItemInfo(m_selected)) {
    CRect at = sel->rect;
    if (m_animStep > 0 && !m_animFrom.IsRectEmpty()) {
      // The selection slides from the old tab to the new one, one tenth of the way per tick.
      const int dx = (m_animFrom.left - at.left) * m_animStep / m_animSteps;
      const int dy = (m_animFrom.top - at.top) * m_animStep / m_animSteps;
      // Example: old left 100 and new left 300 give dx -200 at step 10 (outline on the old tab),
      // -100 at step 5 and -20 at step 1.
      at.OffsetRect(dx, dy);
      MRender::DrawRectangle(dc, at, Color(Manager::GetSelectColor()), 1);
    }
    // The selected tab itself appears at its final place while the outline slides.
    PaintCacheSlicePart(dc, 2, sel->rect);
  }
  if (m_focused && m_tabStop) DrawFocusOutline(dc, m_rect);
}

void MTabCtrl::RenderSlice(HDC& dc, int s) {
  const Color white(0xFFFFFFFF), accent(Manager::GetSelectColor());
  // Separators are the same in all three slices.
  for (const CRect& sep : m_separators) m_separator.Draw(dc, ToLocal(sep), 0);
  for (const TabItemInfo& item : m_items) {
    if (!item.visible || item.rect.IsRectEmpty()) continue;
    const CRect r = ToLocal(item.rect);
    if (m_type == TAB_TYPE_HORIZONTAL) {
      // Slice 0 draws no background; slices 1 and 2 use frames 1 and 2, capped at the image's last
      // frame.
      if (s > 0 && m_image && m_imageFrameWidth > 0) DrawImageFrameIndex(dc, r, std::min(s, m_imageCount - 1));
      if (item.icon.IsValid()) {
        // A single-frame icon repeats frame 0, and other icons use the slice's frame. Horizontal
        // tabs draw no text.
        const int frame = item.icon.GetCount() == 1 ? 0 : s;
        item.icon.DrawAt(dc, CPoint(r.left + (r.Width() - item.iconWidth) / 2, r.top + 10), frame);
      }
    } else {
      if (s > 0 && m_image && m_imageFrameWidth > 0) DrawImageFrameIndex(dc, r, std::min(s, m_imageCount - 1));
      // The vertical icon is scaled into a 26 × 26 box 20 pixels in, centred vertically.
      if (item.icon.IsValid())
        item.icon.Draw(dc, CRect(r.left + 20, r.top + (r.Height() - 26) / 2, r.left + 46, r.top + (r.Height() - 26) / 2 + 26),
                       s);
      // Text starts 70 pixels in. max(70, width) keeps the right edge from falling left of that
      // start on narrow tabs, and only the selected slice uses the accent colour.
      if (!item.text.empty())
        MRender::DrawTextW(dc, CRect(r.left + 70, r.top, r.left + std::max(70, r.Width()), r.bottom), item.text.c_str(),
                           s == 2 ? accent : white, GetGDIFont(), DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    }
    // The button frame follows its state, which is why OnControlLButtonUp asks for the full
    // redraw.
    if (m_smallButton.IsValid() && !item.buttonRect.IsRectEmpty())
      m_smallButton.Draw(dc, ToLocal(item.buttonRect), item.buttonState);
  }
}

// Registers the tab control with the control factory.
LUMET_REGISTER_CONTROL(MTabCtrl, new ::DUI::MTabCtrl(parent, id, rect, title, visible, enabled))

}  // namespace DUI
