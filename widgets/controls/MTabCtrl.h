#pragma once
// A row (horizontal) or column (vertical) of tabs, each bound to a page control. Selecting a tab
// shows its page and hides the others; the pages stay owned and drawn by their own parent.
//
// Draw state: three pre-rendered slices of the whole strip (0 normal, 1 hover, 2 selected);
// slice 0 is copied over the control, then the hover tab's rectangle from slice 1 and the
// selected tab's from slice 2. Hover and selection changes copy other parts, the cache stays.
//   event                                  hover       selected        notification
//   pointer over tab i / off every tab     i / -1      -               -
//   press on tab i (enabled)               -1          i               code 2 (wParam i)
//   press on the small button of tab i     -           -               code 9 (wParam i)
//   SetSelectItem(i), i a visible tab      -1          i               code 2 (wParam i)
//   SetSelectItem(bad or hidden index)     -           -               -
//   selected tab deleted or hidden         -1          nearest visible code 2 (wParam new)
#include <string>
#include <vector>

#include "widgets/controls/SkinStrip.h"

namespace DUI {

struct TabItemInfo {
  int visible = 1;
  SkinStrip icon;
  int iconWidth = 0;
  int iconHeight = 0;
  int frameCount = 3;
  CRect rect;  // window coordinates, empty while hidden
  std::string text;
  unsigned id = 0;
  CRect buttonRect;
  int buttonState = 0;
  int scale = 0;
  MControl* page = nullptr;  // not owned
  int width = 0;             // the tab's own width
};

enum TAB_TYPE : int { TAB_TYPE_HORIZONTAL = 0, TAB_TYPE_VERTICAL = 1 };

class MTabCtrl : public MControlFont {
 public:
  const char* GetClassNameW() const override { return "MControl"; }
  MTabCtrl(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);

  void InitControl(PaintManager* manager) override;
  long OnBaseMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;

  // Appends a visible tab and returns its index; -1 (nothing added) for a frame count of 0 or
  // below -1. Frame count -1 means 3; width 0 takes the icon's frame width, else the item width.
  int InsertItem(unsigned id, const std::string& text, const char* iconFile, MControl* page, int frameCount = -1,
                 int width = 0);
  // Returns the previous selection. A bad or hidden index is ignored (no notification).
  int SetSelectItem(int index);
  int GetSelectItem() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }
  int GetPrevSelectItem() const { return m_previous; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  const TabItemInfo* GetItemInfo(int index) const;
  unsigned GetItemID(int index) const;
  int SetItemText(int index, const std::string& text);
  void SetItemVisible(int index, int visible);
  int GetItemVisible(int index) const;
  void SetItemWidth(int preferred, int minimum, int refresh);
  void SetItemHeight(int preferred, int minimum, int refresh);
  void SetTabCtrlWidth(int width);
  void SetTabCtrlHeight(int height);
  int GetCtrlWidth() const;
  int GetCtrlHeight() const;
  void SetLeftRightPading(int left, int right);
  void SetTopBottomPading(int top, int bottom);
  void SetTabCtrlVisible(int visible);
  void DeleteItem(int index);
  void RefreshItems();
  void RefreshItemData();
  // Creates a page through the parent's factory (a panel's, or the window's).
  MControl* CreatePanel(const char* className, unsigned id, CRect rect);
  void SetTabTooltip(int index);
  void ClearTabTooltip();
  void SetTabType(int type);
  int GetTabType() const { return m_type; }
  void EnableAnimateChangeTab(int on);
  int IsAnimating() const { return m_animStep > 0; }
  void SetUpdataRect(CRect rect) { m_updateRect = rect; }
  // Small buttons on every tab (code 9 when pressed) and separators between the tabs.
  int SetSmallButtonImage(const char* file);
  int SetSeparatorImage(const char* file);
  // The item width in use (horizontal type).
  int GetItemWidth() const { return m_itemWidthUsed; }
  int GetRenderCount() const { return m_renders; }
  // The tab under a point, -1 for none.
  int HitTest(CPoint pt) const;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  int SetControlFocus(int focus) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlScroll(int bar, unsigned dir, CPoint pt) override;
  int OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) override;
  int OnControlTimer() override;
  virtual void RenderSlice(HDC& dc, int s);

  void ShowPages();
  // After the selected tab went away or was hidden: the nearest visible tab, by SetSelectItem.
  void ReselectNear(int index);
  int VisibleCount() const;
  void Relayout();
  CRect ToLocal(CRect r) const {
    r.OffsetRect(-m_rect.left, -m_rect.top);
    return r;
  }

  int m_type = TAB_TYPE_HORIZONTAL;
  std::vector<TabItemInfo> m_items;
  std::vector<CRect> m_separators;
  SkinStrip m_separator;
  SkinStrip m_smallButton;
  int m_hover = -1, m_selected = -1, m_previous = -1;
  int m_itemWidth = 0, m_itemMinWidth = 0, m_itemWidthUsed = 0;
  int m_itemHeight = 0, m_itemMinHeight = 0;
  int m_columnWidth = 0;
  int m_padLeft = 0, m_padRight = 0, m_padTop = 0, m_padBottom = 0;
  int m_animateOn = 0, m_animSteps = 10, m_animStep = 0;
  CRect m_animFrom;
  CRect m_updateRect;
  int m_pagesShown = 1;
  Color m_textColors[3] = {Color(0xE1C8C8C8), Color(0xFF191919), Color(0xFFCCCCCC)};
  int m_renders = 0;
};

}  // namespace DUI
