#pragma once
// What the button page's and the DPI page's item controls (MouseCtrl, MouseKeyCtrl,
// ReporteCtrl) share: items as values under one lock, the hover and selected indexes, and the
// pointer rules around them.
//
// | state        | event                         | next, notification            |
// |--------------|-------------------------------|-------------------------------|
// | any          | move (HoverAt gives i or -1)  | hover i (one repaint on change) |
// | hover i      | press on item i               | selected i, code 1 (i)        |
// | hover i      | release on item i             | selected i, code 2 (i)        |
// | hover -1     | press or release              | nothing                       |
// | any          | DeleteAllItems                | hover -1, selected -1         |
//
// A bad index reads as the field's empty value and is ignored by a write.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "widgets/core/MPanel.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

template <class Item>
class ItemListCtrl : public MPanel {
 public:
  ItemListCtrl(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
    m_enableScroll = 0;
  }

  void DeleteAllItems() {
    {
      Lock lock(m_itemsLock);
      m_items.clear();
      m_hover = -1;
      m_select = -1;
    }
    UpdateControl(1, 0);
  }

  int GetItemCount() const {
    Lock lock(m_itemsLock);
    return static_cast<int>(m_items.size());
  }

  // No effect when unchanged; -1 selects nothing; another bad index is ignored.
  void SetSelectItem(int index) {
    {
      Lock lock(m_itemsLock);
      if (index == m_select) return;
      if (index < -1 || index >= static_cast<int>(m_items.size())) return;
      m_select = index;
    }
    UpdateControl(1, 0);
  }

  int GetSelectItem() const {
    Lock lock(m_itemsLock);
    return m_select;
  }

  int GetHoverItem() const {
    Lock lock(m_itemsLock);
    return m_hover;
  }

  // The item under a point in control coordinates, or -1.
  virtual int ItemAt(CPoint local) const = 0;

 protected:
  using Lock = std::lock_guard<std::recursive_mutex>;

  CPoint Local(CPoint pt) const { return CPoint(pt.x - m_rect.left, pt.y - m_rect.top); }
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }
  // Drawn highlighted: hovered or selected.
  bool Lit(int index) const { return index == m_hover || index == m_select; }

  // Appends without a repaint (the caller may lay the items out first); returns the index.
  int Append(Item item) {
    Lock lock(m_itemsLock);
    m_items.push_back(std::move(item));
    return static_cast<int>(m_items.size()) - 1;
  }

  template <class T>
  T ItemField(int index, T Item::*field) const {
    Lock lock(m_itemsLock);
    return Valid(index) ? m_items[static_cast<size_t>(index)].*field : T();
  }

  // False for a bad index; repaints only when the text differs.
  bool SetItemString(int index, std::string Item::*field, const std::string& text) {
    {
      Lock lock(m_itemsLock);
      if (!Valid(index)) return false;
      std::string& current = m_items[static_cast<size_t>(index)].*field;
      if (current == text) return true;
      current = text;
    }
    UpdateControl(1, 0);
    return true;
  }

  // The item a move hovers; a control may take points outside its rectangle.
  virtual int HoverAt(CPoint pt) const { return m_rect.PtInRect(pt) ? ItemAt(Local(pt)) : -1; }

  // The hover item when it is still under the point (enabled), else -1.
  int HoveredAt(CPoint pt) const {
    if (!m_enabled) return -1;
    const int item = ItemAt(Local(pt));
    return item >= 0 && item == GetHoverItem() ? item : -1;
  }

  // Selects the item and reports it with the code.
  void Choose(int item, unsigned code) {
    SetSelectItem(item);
    SendMessageW(code, static_cast<unsigned long>(item), 0);
  }

  int OnControlMouseMove(unsigned, CPoint pt) override {
    const int item = m_enabled ? HoverAt(pt) : -1;
    bool changed;
    {
      Lock lock(m_itemsLock);
      changed = item != m_hover;
      m_hover = item;
    }
    if (changed) UpdateControl(1, 0);
    return m_rect.PtInRect(pt) ? 1 : 0;
  }

  int OnControlSetCursor(unsigned, CPoint pt) override {
    if (!m_rect.PtInRect(pt) || !m_manager) return 0;
    m_manager->SetCursorShape(ItemAt(Local(pt)) >= 0 ? IDC_HAND : IDC_ARROW);
    return 1;
  }

  int OnControlLButtonDown(unsigned, CPoint pt) override {
    const int item = HoveredAt(pt);
    if (item >= 0) Choose(item, NOTIFY_PRESS);
    return 1;
  }

  int OnControlLButtonUp(unsigned, CPoint pt) override {
    const int item = HoveredAt(pt);
    if (item >= 0) Choose(item, NOTIFY_CLICK);
    return 1;
  }

  mutable std::recursive_mutex m_itemsLock;
  std::vector<Item> m_items;
  int m_hover = -1;
  int m_select = -1;
};

}  // namespace DUI
