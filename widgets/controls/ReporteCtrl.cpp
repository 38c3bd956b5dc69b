/*
 * Lays out a horizontal row of fixed-size buttons, one per item, every kPitch pixels. Relayout
 * stores each item's hit rect after every AddItem, and ItemAt tests points against those rects.
 * DrawControl paints a rounded plate and centred text at the same positions inside DrawCached,
 * under the items lock. Selection can also be set by an item's value rather than its index.
 */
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

ReporteCtrl::ReporteCtrl(MObject* parent, unsigned id, CRect rect, int visible)
    : ItemListCtrl(parent, id, rect, visible) {
  m_textColor = Color(0xFFFFFFFF);
}

void ReporteCtrl::Relayout() {
  Lock lock(m_itemsLock);
  for (size_t i = 0; i < m_items.size(); ++i) {
    // Items start 120 pixels apart at x = 10, 130, 250 and so on, each 100 wide and as tall as the
    // control.
    const int x = 10 + kPitch * static_cast<int>(i);
    m_items[i].button = CRect(x, 0, x + 100, m_rect.Height());
  }
}

int ReporteCtrl::AddItem(const std::string& text, int value, int extra) {
  const int index = Append({text, value, extra, CRect()});
  Relayout();
  UpdateControl(1, 0);
  return index;
}

int ReporteCtrl::SetSelectItemValue(int value) {
  int found = -1;
  {
    Lock lock(m_itemsLock);
    for (size_t i = 0; i < m_items.size() && found < 0; ++i)
      if (m_items[i].value == value) found = static_cast<int>(i);
    // The first item with the value wins. When none matches, -1 is stored, clearing the selection,
    // and the control repaints either way.
    m_select = found;
  }
  UpdateControl(1, 0);
  return found;
}

int ReporteCtrl::GetItemKeyValue(int index) const { return ItemField(index, &Item::value); }

int ReporteCtrl::GetItemExtra(int index) const { return ItemField(index, &Item::extra); }

std::string ReporteCtrl::GetItemKeyName(int index) const { return ItemField(index, &Item::text); }

void ReporteCtrl::SetItemText(int index, const std::string& text) { SetItemString(index, &Item::text, text); }

void ReporteCtrl::SetScaleValue(double scale) {
  if (scale <= 0) return;
  m_scaleValue = scale;
  UpdateControl(1, 0);
}

int ReporteCtrl::ItemAt(CPoint local) const {
  Lock lock(m_itemsLock);
  // Only the height is checked here; the button rects decide x, so the 20-pixel gaps between
  // buttons hit nothing.
  if (local.y < 0 || local.y >= m_rect.Height()) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].button.PtInRect(local)) return static_cast<int>(i);
  return -1;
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
      const bool lit = Lit(n);
      // The plate spans x 11 to 109 for item 0, one pixel inside its hit rect. Its outline takes
      // the accent colour only when the item is lit.
      MRender::DrawRoundRectange(c, 11 + kPitch * n, 1, kButtonWidth, h - 2, 10, kPlate, lit ? accent : kPlate, 2,
                                 true);
      MRender::DrawTextW(c, CRect(10 + kPitch * n, 0, 110 + kPitch * n, h), m_items[i].text.c_str(), m_textColor,
                         font, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  });
}

LUMET_REGISTER_CONTROL(ReporteCtrl, new ::DUI::ReporteCtrl(parent, id, rect, visible))

}  // namespace DUI
