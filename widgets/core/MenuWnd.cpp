/*
 * A popup menu whose items are MenuItem controls made through the control factory. AddMenu and
 * AddSeparator each create one item, then lay out every item from top to bottom again and resize
 * the window to fit. OnMessage posts each notification to the owner under the menu's notify
 * message and closes the menu on a click. Return on the hovered item goes through the same path.
 * Up and Down move a single hover mark through the visible, enabled, non-separator items, wrapping
 * at either end.
 */
#include "widgets/core/MenuWnd.h"

#include "platform/gui/Keys.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"

namespace DUI {

MenuItem::MenuItem(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_trackLeave = 1;
}

void MenuItem::DrawControl(HDC& dc, CRect) {
  // A separator draws only its fill, never hover or text.
  if (m_separator) {
    MRender::DrawColor(dc, m_rect, Color(0xFF2A3A3A));
    return;
  }
  if (m_hot && m_enabled) {
    // Frame 1 of the skin's item strip is the hover look; without it, a tint of the accent.
    if (m_image)
      MRender::DrawImageFrame(dc, m_image, m_rect, m_imageFrameWidth, 0, m_imageFrameWidth, m_imageHeight, 4);
    else
      MRender::DrawColor(dc, m_rect, Color((Manager::GetSelectColor() & 0x00FFFFFF) | 0x30000000));
  }
  CRect text = m_rect;
  // A checked item shows a 6 x 6 square at the indent, centred vertically, and its text moves 14
  // px right to clear it.
  text.left += m_indent + (m_check ? 14 : 0);
  if (m_check) MRender::DrawColor(dc, CRect(m_rect.left + m_indent, m_rect.top + m_rect.Height() / 2 - 3,
                                            m_rect.left + m_indent + 6, m_rect.top + m_rect.Height() / 2 + 3),
                                  Color(Manager::GetSelectColor()));
  // Disabled wins over hover, so a disabled hot item is grey.
  const Color color = !m_enabled ? Color(0xFF6D6D6D) : m_hot ? Color(Manager::GetSelectColor()) : m_textColor;
  MRender::DrawTextW(dc, text, m_title.c_str(), color, GetGDIFont(), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

int MenuItem::OnControlMouseMove(unsigned, CPoint pt) {
  // The item repaints only when its hover state changes, and reports whether the point is inside
  // it.
  const int hot = m_rect.PtInRect(pt) ? 1 : 0;
  if (hot != m_hot) {
    m_hot = hot;
    UpdateControl(1, 0);
  }
  return hot;
}

void MenuItem::SetHot(int hot) {
  if (hot == m_hot) return;
  m_hot = hot;
  UpdateControl(1, 0);
}

int MenuItem::OnControlLButtonDown(unsigned, CPoint) { return 1; }

int MenuItem::OnControlLButtonUp(unsigned, CPoint pt) {
  // Only a release inside an enabled, non-separator item counts as a click.
  if (m_separator || !m_enabled || !m_rect.PtInRect(pt)) return 0;
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

// Registers the name "MenuItem" that AddMenu and AddSeparator pass to CreateControl.
LUMET_REGISTER_CONTROL(MenuItem, new ::DUI::MenuItem(parent, id, rect, title, visible, enabled))

MenuWnd::MenuWnd(MObject* parent) : m_fontFace(Manager::GetFontName()) {
  m_parentObject = parent;
  m_colorKey = 0xFFFFFF;
  m_alpha = 255;
}

int MenuWnd::Create(HWND owner, CPoint screen, UINT notifyMessage, int width) {
  m_width = width;
  return Create(owner, screen, notifyMessage);
}

int MenuWnd::Create(HWND owner, CPoint screen, UINT notifyMessage) {
  m_notify = notifyMessage;
  m_notifyOwner = owner;
  // Without the skin's plate, a border that stands off a dark window.
  m_pm.SetBackColor(RGB(11, 23, 21), RGB(61, 107, 100));
  // The window starts m_width square, and SetMenuPoint later sets its height from the items.
  if (!CreatePopup(owner, "Menu Window", CRect(screen.x, screen.y, screen.x + m_width, screen.y + m_width),
                   WS_EX_TOPMOST))
    return 0;
  // The skin's plate: the border and, on the right and at the bottom, a shadow line, inside
  // the 2-pixel margin the items leave.
  if (m_pm.LoadBKImage("img_menu_bk.png")) m_pm.SetBackMode(BACK_MODE_NINEGRID, 4);
  return 1;
}

int MenuWnd::OnCreate(CREATESTRUCT* cs) {
  MPopupWnd::OnCreate(cs);
  ModifyExStyle(0, WS_EX_TOOLWINDOW);
  return 0;
}

int MenuWnd::AddMenu(const char* title, unsigned id, const char* image, int, int) {
  auto* item = dynamic_cast<MenuItem*>(CreateControl("MenuItem", id, CRect(), title, 1, 1));
  if (!item) return -1;
  item->SetFont(m_fontFace.c_str(), m_fontSize, m_fontStyle);
  if (image && *image) item->SetImage(image, 4);
  SetMenuPoint();
  return -1;
}

int MenuWnd::AddSeparator(unsigned id, const char* title) {
  auto* item = dynamic_cast<MenuItem*>(CreateControl("MenuItem", id, CRect(), title, 1, 1));
  if (!item) return -1;
  item->SetSeparator(true);
  SetMenuPoint();
  return -1;
}

void MenuWnd::SetMenuPoint() {
  // A margin of 0 means 2 px. Example: item height 24, two items then a separator give items at
  // 2-26 and 26-50 and the line at 51-52; y ends at 54 and the window is 56 high.
  int y = m_topMargin == 0 ? 2 : m_topMargin;
  for (MControl* c : m_pm.GetControls()) {
    auto* item = dynamic_cast<MenuItem*>(c);
    if (!item) continue;
    // Hidden items get an empty rectangle and take up no space.
    if (!item->IsVisible()) {
      item->SetRect(CRect());
      continue;
    }
    item->SetIndent(m_indent);
    item->SetTextColor(m_itemColor);
    if (item->IsSeparator()) {
      item->SetRect(CRect(m_indent + 1, y + 1, m_width - 1, y + 2));
      y += 4;
    } else {
      item->SetRect(CRect(2, y, m_width - 2, y + m_itemHeight));
      y += m_itemHeight;
    }
  }
  const int bottom = m_bottomMargin == 0 ? 2 : m_bottomMargin;
  const CRect w = GetWindowRect();
  // The window keeps its position; only its size changes.
  if (m_hwnd) Native::SetWindowPos(m_hwnd, nullptr, w.left, w.top, m_width, y + bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  m_pm.Invalidate();
}

long MenuWnd::OnMessage(unsigned id, unsigned code, unsigned long wParam, long) {
  // Every child notification is forwarded with its wParam, and the control ID goes in lParam; only
  // a click closes the menu.
  if (m_notifyOwner) Native::PostMessage(m_notifyOwner, m_notify, wParam, static_cast<LPARAM>(id));
  if (code == NOTIFY_CLICK) CloseWindow();
  return 1;
}

std::vector<MenuItem*> MenuWnd::Choosable() const {
  std::vector<MenuItem*> items;
  for (MControl* c : m_pm.GetControls()) {
    auto* item = dynamic_cast<MenuItem*>(c);
    if (item && item->IsVisible() && item->IsEnabled() && !item->IsSeparator()) items.push_back(item);
  }
  return items;
}

void MenuWnd::MoveHover(int step) {
  const std::vector<MenuItem*> items = Choosable();
  if (items.empty()) return;
  const int n = static_cast<int>(items.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (items[static_cast<size_t>(i)]->IsHot()) at = i;
  // With no hot item, Down starts at the first item and Up at the last; otherwise the step wraps,
  // so position 0 stepping -1 among 3 items gives ((-1 % 3) + 3) % 3 = 2.
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  // One hover item, whether the pointer or the keys put it there.
  for (MControl* c : m_pm.GetControls())
    if (auto* item = dynamic_cast<MenuItem*>(c)) item->SetHot(item == items[static_cast<size_t>(next)] ? 1 : 0);
}

void MenuWnd::Choose(MenuItem* item) {
  // As the item's click does: the menu hears it as that item's notification.
  OnMessage(item->GetControlID(), NOTIFY_CLICK, 0, 0);
}

int MenuWnd::OnKeyDown(UINT key, UINT, UINT) {
  switch (key) {
    case VK_UP: MoveHover(-1); return 1;
    case VK_DOWN: MoveHover(1); return 1;
    case VK_RETURN:
      for (MenuItem* item : Choosable())
        if (item->IsHot()) {
          Choose(item);
          return 1;
        }
      // Return with nothing hovered is still reported as handled.
      return 1;
    case VK_ESCAPE: CloseWindow(); return 1;
    // Other keys return 0 and are left to the caller.
    default: return 0;
  }
}

}  // namespace DUI
