#pragma once
// The drop-down combo box, its pop-up window and the list inside it.
//
// Draw state of a combo (one value):
//   state      event                               next    notification
//   0 normal   pointer moves inside                1       -
//   1 hover    pointer moves outside               0       -
//   0, 1       press inside                        2       -
//   2 pressed  release inside                      1       the list opens (or, when the press
//                                                          closed an open list, stays closed)
//   2 pressed  release outside                     0       -
//   any        disabled                            3       -
// While the list is open the combo shows slice 2.
//
// The pop-up is made at the first opening and kept: a choice, a loss of activation, a hide by
// anyone or a change of the items hides it, and the combo always learns of it. A choice hides
// the list, sets the selection and sends code 2 (wParam: the index) last.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "widgets/core/MPanel.h"
#include "widgets/core/MPopupWnd.h"

namespace DUI {

struct ComboItem {
  std::string text;
  std::string icon;
  Color color;
  long data = 0;
  CRect rect;
};

class MComboBox;

// The list inside the pop-up: rows of 30 pixels, a hover row and a pressed row, a scroll bar
// past what the pop-up shows.
class CComboBoxList : public MPanel {
 public:
  CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "CComboBoxList"; }

  static constexpr int kItemHeight = 30;

  void SetItems(const std::vector<ComboItem>& items, int selected);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int GetHoverIndex() const { return m_hover; }
  int GetSelectIndex() const { return m_selected; }
  int GetTopIndex() const;
  // Moves the keyboard row (hover) by delta and scrolls it into view.
  void MoveHover(int delta);
  // Scrolls so that the row is visible.
  void EnsureVisible(int index);
  void SetColors(Color normal, Color hover) { m_normal = normal; m_hoverColor = hover; }
  void SetHoverImage(const std::string& file);
  // Called with the index of the chosen row.
  std::function<void(int)> onChoose;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) override;

 private:
  int RowAt(CPoint pt) const;
  void UpdateScroll();

  std::vector<ComboItem> m_items;
  int m_hover = -1;
  int m_pressed = -1;
  int m_selected = -1;
  Color m_normal = Color(0xFFE6F0EE);
  Color m_hoverColor = Color(0xFF49FFE6);
  struct ImgResInfo* m_hoverImage = nullptr;
};

// The pop-up window of one combo ("MWindow" class, title "ComboWnd").
class CComboPopup : public MPopupWnd {
 public:
  explicit CComboPopup(MComboBox* combo);
  ~CComboPopup() override;
  const char* GetClassNameW() const override { return "CComboPopup"; }
  CComboBoxList* GetList() const { return m_list; }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnNcActivate(int active) override;
  void CloseWindow() override;
  void InitUI(CRect client) override;
  // Hides without telling the combo (it asked for it).
  void HideQuietly();
  void Detach() { m_combo = nullptr; }

 private:
  MComboBox* m_combo;
  CComboBoxList* m_list = nullptr;
  bool m_quiet = false;
};

class MComboBox : public MControlFont {
 public:
  MComboBox(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  ~MComboBox() override;
  const char* GetClassNameW() const override { return "MComboBox"; }

  static constexpr int kMaxVisibleItems = 8;

  int AddItem(const std::string& text, long data = 0, const std::string& icon = "", Color color = Color(0));
  int InsertItem(int index, const std::string& text, long data = 0, const std::string& icon = "",
                 Color color = Color(0));
  int SetItemText(int index, const std::string& text);
  std::string GetItemText(int index) const;
  int SetItemData(int index, long data);
  long GetItemData(int index) const;
  int GetItemCount() const;
  int SetCurSel(int index);
  int GetCurSel() const { return m_curSel; }
  long GetCurData() const;
  int FindData(long data) const;
  int SelectData(long data);
  int DeleteItem(int index);
  int DelAllItems();
  void SetBackImage(const std::string& file);
  void SetBackImage(unsigned resourceId, const std::string& type);
  void SetScrollResID(unsigned vertical, unsigned horizontal);
  void SetTextRect(CRect rect);
  CRect GetTextRect() const;
  void SetTextColorEx(Color normal, Color selected);
  void SetShowModeMID(int left, int top, int right, int bottom);
  void GetShowModeMID(int& left, int& top, int& right, int& bottom) const;

  int GetState() const { return m_state; }
  int IsDropped() const { return m_dropped ? 1 : 0; }
  CComboPopup* GetPopup() const { return m_popup.get(); }
  // The slice shown now (2 while the list is open).
  virtual int GetDrawState() const;
  // Opens the list (refilled from the items) below the control, or above it when the work
  // area has no room below.
  void ShowDropList();
  void HideDropList();

  // From the pop-up.
  void OnListChosen(int index);
  void OnPopupHidden();

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  void SetControlVisible(int visible) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  virtual void RenderSlice(HDC& dc, int k);
  // The nine-grid margins of the skin strip.
  virtual CRect SliceMargins() const { return CRect(6, 6, 39, 6); }
  // The title colour in slice k.
  virtual Color SliceTextColor(int k) const;
  virtual void OnReleaseInside();
  void SetState(int state);
  void ItemsChanged();

  mutable std::recursive_mutex m_itemsLock;
  std::vector<ComboItem> m_items;
  int m_curSel = -1;
  std::unique_ptr<CComboPopup> m_popup;
  int m_state = 0;
  bool m_dropped = false;
  bool m_pressClosedList = false;
  std::string m_backImage = "img_combobox_bkg.png";
  unsigned m_backResId = 0;
  std::string m_backResType;
  unsigned m_scrollV = 0, m_scrollH = 0;
  CRect m_textRect;  // relative to the control
  int m_margins[4] = {4, 4, 35, 4};
  Color m_selectHover, m_selectPressed;
  Color m_disabledColor = Color(0xFF808080);
};

}  // namespace DUI
