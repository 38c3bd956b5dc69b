#include "widgets/controls/MouseCtrl.h"

#include <cairo.h>

#include <cmath>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kLitText = 0xFF050505;

int Scaled(double v, double s) { return static_cast<int>(std::lround(v * s)); }

void SetSource(cairo_t* c, uint32_t argb) {
  cairo_set_source_rgba(c, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}
}  // namespace

MouseCtrl::MouseCtrl(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
  m_enableScroll = 0;
  m_textColor = Color(kWhite);
}

CRect MouseCtrl::LabelOf(const Item& item) const {
  const double s = m_scaleValue;
  if (item.side == 1) {
    const int x2 = Scaled(item.end.x, s), y2 = Scaled(item.end.y, s);
    return CRect(x2 + Scaled(1, s), y2 - Scaled(13, s), x2 + Scaled(67, s), y2 + Scaled(13, s));
  }
  const int x1 = Scaled(item.start.x, s), y1 = Scaled(item.start.y, s);
  return CRect(x1 - Scaled(67, s), y1 - Scaled(13, s), x1 - Scaled(3, s), y1 + Scaled(13, s));
}

void MouseCtrl::Relayout() {
  Lock lock(m_itemsLock);
  for (Item& item : m_items) item.label = LabelOf(item);
}

int MouseCtrl::AddItem(const std::string& text, int keyValue, int side, CPoint start, CPoint end, int dashed) {
  int index;
  {
    Lock lock(m_itemsLock);
    Item item{text, keyValue, side, start, end, dashed, CRect()};
    item.label = LabelOf(item);
    m_items.push_back(item);
    index = static_cast<int>(m_items.size()) - 1;
  }
  UpdateControl(1, 0);
  return index;
}

void MouseCtrl::DeleteAllItems() {
  {
    Lock lock(m_itemsLock);
    m_items.clear();
    m_hover = -1;
    m_select = -1;
  }
  UpdateControl(1, 0);
}

int MouseCtrl::GetItemCount() const {
  Lock lock(m_itemsLock);
  return static_cast<int>(m_items.size());
}

void MouseCtrl::SetSelectItem(int index) {
  {
    Lock lock(m_itemsLock);
    if (index == m_select) return;
    if (index < -1 || index >= static_cast<int>(m_items.size())) return;
    m_select = index;
  }
  UpdateControl(1, 0);
}

int MouseCtrl::GetSelectItem() const {
  Lock lock(m_itemsLock);
  return m_select;
}

int MouseCtrl::GetHoverItem() const {
  Lock lock(m_itemsLock);
  return m_hover;
}

void MouseCtrl::SetItemText(int index, const std::string& text) {
  {
    Lock lock(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    Item& item = m_items[static_cast<size_t>(index)];
    if (item.text == text) return;
    item.text = text;
  }
  UpdateControl(1, 0);
}

std::string MouseCtrl::GetItemText(int index) const {
  Lock lock(m_itemsLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].text
                                                                : std::string();
}

int MouseCtrl::GetItemKeyValue(int index) const {
  Lock lock(m_itemsLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].keyValue : 0;
}

CRect MouseCtrl::GetItemLabel(int index) const {
  Lock lock(m_itemsLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].label : CRect();
}

void MouseCtrl::SetScaleValue(double scale) {
  if (!(scale > 0)) return;
  m_scaleValue = scale;
  Relayout();
  UpdateControl(1, 0);
}

int MouseCtrl::ItemAt(CPoint local) const {
  Lock lock(m_itemsLock);
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].label.PtInRect(local)) return static_cast<int>(i);
  return -1;
}

int MouseCtrl::OnControlMouseMove(unsigned, CPoint pt) {
  const int item = m_enabled && m_rect.PtInRect(pt) ? ItemAt(Local(pt)) : -1;
  bool changed;
  {
    Lock lock(m_itemsLock);
    changed = item != m_hover;
    m_hover = item;
  }
  if (changed) UpdateControl(1, 0);
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int MouseCtrl::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_rect.PtInRect(pt) || !m_manager) return 0;
  m_manager->SetCursorShape(ItemAt(Local(pt)) >= 0 ? IDC_HAND : IDC_ARROW);
  return 1;
}

// The hover item when it is still under the point, else -1.
int MouseCtrl::Act(CPoint pt) {
  if (!m_enabled) return -1;
  const int item = ItemAt(Local(pt));
  return item >= 0 && item == GetHoverItem() ? item : -1;
}

int MouseCtrl::OnControlLButtonDown(unsigned, CPoint pt) {
  const int item = Act(pt);
  if (item < 0) return 1;
  SetSelectItem(item);
  SendMessageW(NOTIFY_PRESS, static_cast<unsigned long>(item), 0);
  return 1;
}

int MouseCtrl::OnControlLButtonUp(unsigned, CPoint pt) {
  const int item = Act(pt);
  if (item < 0) return 1;
  SetSelectItem(item);
  SendMessageW(NOTIFY_CLICK, static_cast<unsigned long>(item), 0);
  return 1;
}

void MouseCtrl::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* c) {
    Lock lock(m_itemsLock);
    const double s = m_scaleValue;
    const uint32_t accent = Manager::GetSelectColor();
    const FontSpec font = GetGDIFont();
    const int frames = m_imageCount > 0 ? m_imageCount : 1;
    const int frameWidth = m_image ? m_imageFrameWidth : 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
      const Item& item = m_items[i];
      const int n = static_cast<int>(i);
      const bool lit = n == m_hover || n == m_select;
      const double x1 = item.start.x * s, y1 = item.start.y * s, x2 = item.end.x * s, y2 = item.end.y * s;

      // The leader line, 2 pixels, white; dashed for buttons out of sight (under the shell).
      cairo_save(c);
      cairo_set_antialias(c, CAIRO_ANTIALIAS_BEST);
      SetSource(c, kWhite);
      cairo_set_line_width(c, 2.0);
      if (item.dashed) {
        const double dash[] = {4.0 * s, 3.0 * s};
        cairo_set_dash(c, dash, 2, 0);
      }
      cairo_move_to(c, x1, y1);
      cairo_line_to(c, x2, y2);
      cairo_stroke(c);
      cairo_set_dash(c, nullptr, 0, 0);

      // The circle marks the button end of the line.
      const double d = 6.0 * s;
      const double cx = item.side == 1 ? x1 - 5.0 * s : x2 - s;
      const double cy = item.side == 1 ? y1 - 3.0 * s : y2 - 3.0 * s;
      SetSource(c, lit ? accent : kWhite);
      cairo_new_path(c);
      cairo_arc(c, cx + d / 2, cy + d / 2, d / 2, 0, 2 * M_PI);
      cairo_stroke(c);
      cairo_restore(c);

      HDC target = c;
      if (m_image && frameWidth > 0) {
        const int frame = lit && frames > 1 ? 1 : 0;
        MRender::DrawImageFrame(target, m_image, item.label, frame * frameWidth, 0, frameWidth, m_imageHeight,
                                kLabelCorner);
      }
      MRender::DrawTextW(target, item.label, item.text.c_str(), lit ? Color(kLitText) : m_textColor, font,
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
  });
}

LUMET_REGISTER_CONTROL(MouseCtrl, new ::DUI::MouseCtrl(parent, id, rect, visible))

}  // namespace DUI
