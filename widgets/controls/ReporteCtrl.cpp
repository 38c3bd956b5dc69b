#include "widgets/controls/ReporteCtrl.h"

#include <cairo.h>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr Color kPlate(0xFF231C14);
}

ReporteCtrl::ReporteCtrl(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
  m_textColor = Color(0xFFFFFFFF);
  m_enableScroll = 0;
}

void ReporteCtrl::Relayout() {
  Lock lock(m_itemsLock);
  for (size_t i = 0; i < m_items.size(); ++i) {
    const int x = 10 + kPitch * static_cast<int>(i);
    m_items[i].button = CRect(x, 0, x + 100, m_rect.Height());
  }
}

int ReporteCtrl::AddItem(const std::string& text, int value, int extra) {
  int index;
  {
    Lock lock(m_itemsLock);
    m_items.push_back({text, value, extra, CRect()});
    index = static_cast<int>(m_items.size()) - 1;
  }
  Relayout();
  UpdateControl(1, 0);
  return index;
}

void ReporteCtrl::DeleteAllItems() {
  {
    Lock lock(m_itemsLock);
    m_items.clear();
    m_hover = -1;
    m_select = -1;
  }
  UpdateControl(1, 0);
}

void ReporteCtrl::SetSelectItem(int index) {
  {
    Lock lock(m_itemsLock);
    if (index == m_select) return;
    if (index < -1 || index >= static_cast<int>(m_items.size())) return;
    m_select = index;
  }
  UpdateControl(1, 0);
}

int ReporteCtrl::SetSelectItemValue(int value) {
  int found = -1;
  {
    Lock lock(m_itemsLock);
    for (size_t i = 0; i < m_items.size() && found < 0; ++i)
      if (m_items[i].value == value) found = static_cast<int>(i);
    m_select = found;
  }
  UpdateControl(1, 0);
  return found;
}

int ReporteCtrl::GetSelectItem() const {
  Lock lock(m_itemsLock);
  return m_select;
}

int ReporteCtrl::GetHoverItem() const {
  Lock lock(m_itemsLock);
  return m_hover;
}

int ReporteCtrl::GetItemCount() const {
  Lock lock(m_itemsLock);
  return static_cast<int>(m_items.size());
}

int ReporteCtrl::GetItemKeyValue(int index) const {
  Lock lock(m_itemsLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].value : 0;
}

int ReporteCtrl::GetItemExtra(int index) const {
  Lock lock(m_itemsLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].extra : 0;
}

std::string ReporteCtrl::GetItemKeyName(int index) const {
  Lock lock(m_itemsLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].text
                                                                : std::string();
}

void ReporteCtrl::SetItemText(int index, const std::string& text) {
  {
    Lock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    auto& item = m_items[static_cast<size_t>(index)];
    if (item.text == text) return;
    item.text = text;
  }
  UpdateControl(1, 0);
}

void ReporteCtrl::SetScaleValue(double scale) {
  if (scale <= 0) return;
  m_scaleValue = scale;
  UpdateControl(1, 0);
}

int ReporteCtrl::ItemAt(CPoint local) const {
  Lock lock(m_itemsLock);
  if (local.y < 0 || local.y >= m_rect.Height()) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].button.PtInRect(local)) return static_cast<int>(i);
  return -1;
}

int ReporteCtrl::OnControlMouseMove(unsigned, CPoint pt) {
  const int item = m_enabled ? ItemAt(Local(pt)) : -1;
  bool changed;
  {
    Lock lock(m_itemsLock);
    changed = item != m_hover;
    m_hover = item;
  }
  if (changed) UpdateControl(1, 0);
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int ReporteCtrl::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_rect.PtInRect(pt) || !m_manager) return 0;
  m_manager->SetCursorShape(ItemAt(Local(pt)) >= 0 ? IDC_HAND : IDC_ARROW);
  return 1;
}

int ReporteCtrl::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int item = ItemAt(Local(pt));
  if (item < 0 || item != GetHoverItem()) return 1;
  SetSelectItem(item);
  SendMessageW(NOTIFY_PRESS, static_cast<unsigned long>(item), 0);
  return 1;
}

int ReporteCtrl::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int item = ItemAt(Local(pt));
  if (item < 0 || item != GetHoverItem()) return 1;
  SetSelectItem(item);
  SendMessageW(NOTIFY_CLICK, static_cast<unsigned long>(item), 0);
  return 1;
}

void ReporteCtrl::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    Lock lock(m_itemsLock);
    const int h = m_rect.Height();
    const Color accent(Manager::GetSelectColor());
    FontSpec font = GetGDIFont();
    for (size_t i = 0; i < m_items.size(); ++i) {
      const int n = static_cast<int>(i);
      const bool lit = n == m_hover || n == m_select;
      MRender::DrawRoundRectange(c, 11 + kPitch * n, 1, kButtonWidth, h - 2, 10, kPlate, lit ? accent : kPlate, 2,
                                 true);
      MRender::DrawTextW(c, CRect(10 + kPitch * n, 0, 110 + kPitch * n, h), m_items[i].text.c_str(), m_textColor,
                         font, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  });
}

LUMET_REGISTER_CONTROL(ReporteCtrl, new ::DUI::ReporteCtrl(parent, id, rect, visible))

}  // namespace DUI
