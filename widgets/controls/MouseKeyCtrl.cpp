/*
 * Shows a vertical list of rows, each holding a name, a function text and a key value kept by the
 * ItemListCtrl base. Row geometry comes from the scale value alone, and GetRowRect, RowsHeight and
 * ItemAt share one pitch, so drawing, sizing and hit testing agree. A release picks a row only
 * when it is the hover item, and a release between rows clears the choice. Drawing runs inside
 * DrawCached under the items lock. Every name and function is measured first, so the column split
 * is the same on every row.
 */
#include "widgets/controls/MouseKeyCtrl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Rounds half away from zero: 30 at scale 1.25 gives 37.5, which becomes 38.
int Scaled(double v, double s) { return static_cast<int>(std::lround(v * s)); }
}  // namespace

MouseKeyCtrl::MouseKeyCtrl(MObject* parent, unsigned id, CRect rect, int visible)
    : ItemListCtrl(parent, id, rect, visible) {
  m_textColor = Color(kTextColor);
}

int MouseKeyCtrl::AddItem(const std::string& name, const std::string& desc, int keyValue) {
  const int index = Append({name, desc, keyValue});
  UpdateControl(1, 0);
  return index;
}

void MouseKeyCtrl::SetItemText(int index, const std::string& name) { SetItemString(index, &Item::name, name); }

int MouseKeyCtrl::SetItemKeyDesc(int index, const std::string& desc) {
  return SetItemString(index, &Item::desc, desc) ? 1 : 0;
}

std::string MouseKeyCtrl::GetItemKeyDesc(int index) const { return ItemField(index, &Item::desc); }

int MouseKeyCtrl::GetItemKeyValue(int index) const { return ItemField(index, &Item::keyValue); }

std::string MouseKeyCtrl::GetItemKeyName(int index) const { return ItemField(index, &Item::name); }

CRect MouseKeyCtrl::GetRowRect(int index) const {
  const double s = m_scaleValue;
  // The row height scales but the gap does not: at s = 1.5 the pitch is 45 + 10 = 55, so row 2
  // spans y 110 to 155.
  const int pitch = Scaled(kRowHeight, s) + kRowGap;
  const int top = index * pitch;
  return CRect(0, top, m_rect.Width(), top + Scaled(kRowHeight, s));
}

// A gap is counted after the last row too: three rows at s = 1 need 3 * 40 = 120.
int MouseKeyCtrl::RowsHeight(int count) const { return count * (Scaled(kRowHeight, m_scaleValue) + kRowGap); }

void MouseKeyCtrl::SetScaleValue(double scale) {
  // Written as a negated test so that zero, negative values and NaN are all rejected.
  if (!(scale > 0)) return;
  m_scaleValue = scale;
  UpdateControl(1, 0);
}

int MouseKeyCtrl::ItemAt(CPoint local) const {
  Lock lock(m_itemsLock);
  // Points left or right of the control miss every row. Rows are then checked in order, and a
  // point in a gap matches none.
  if (local.x < 0 || local.x >= m_rect.Width()) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (GetRowRect(static_cast<int>(i)).PtInRect(local)) return static_cast<int>(i);
  return -1;
}

int MouseKeyCtrl::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled || !m_rect.PtInRect(pt)) return 1;
  const int item = ItemAt(Local(pt));
  if (item < 0) {
    // Between or below the rows: no button.
    Choose(-1, NOTIFY_CLICK);
    return 1;
  }
  // A release on a row other than the hover item does nothing.
  if (item == GetHoverItem()) Choose(item, NOTIFY_CLICK);
  return 1;
}

void MouseKeyCtrl::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* c) {
    Lock lock(m_itemsLock);
    HDC target = c;
    const double s = m_scaleValue;
    const FontSpec font = GetGDIFont();
    const int frames = m_imageCount > 0 ? m_imageCount : 1;
    const unsigned format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS;
    // The name column is as wide as the widest name (at least 80s), with a gap of 8s before
    // the functions, as long as the widest function still fits beside it; where both cannot,
    // the names keep 55 % of the row. "Forward button" is read whole beside short functions,
    // and a name or function still too long is cut after a word.
    const int gap = Scaled(8, s);
    int widest = 0, widestDesc = 0;
    for (const auto& item : m_items) {
      widest = std::max(widest, MRender::GetTextBounds(font, item.name).cx);
      widestDesc = std::max(widestDesc, MRender::GetTextBounds(font, item.desc).cx);
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
      const int n = static_cast<int>(i);
      const bool lit = Lit(n);
      const CRect row = GetRowRect(n);
      if (m_image && m_imageFrameWidth > 0) {
        // Frame 1 is used only when the row is lit and the strip has more than one frame.
        const int frame = lit && frames > 1 ? 1 : 0;
        MRender::DrawImageFrame(target, m_image, row, frame * m_imageFrameWidth, 0, m_imageFrameWidth, m_imageHeight,
                                kRowCorner);
      }
      const int namesAtMost = std::max(row.Width() * 55 / 100, row.Width() - widestDesc);
      // Example at s = 1: a 300-wide row whose widest function is 200 lets names take max(165,
      // 100) = 165. With the widest name 90, the split is max(80, min(108, 165)) = 108, so names
      // draw from 10 to 100 and functions from 108.
      const int split = std::max(Scaled(80, s), std::min(Scaled(10, s) + widest + gap, namesAtMost));
      MRender::DrawTextW(target, CRect(Scaled(10, s), row.top, split - gap, row.bottom), m_items[i].name.c_str(),
                         Color(kWhite), font, format);
      MRender::DrawTextW(target, CRect(split, row.top, row.right, row.bottom), m_items[i].desc.c_str(), Color(kWhite),
                         font, format);
    }
  });
}

LUMET_REGISTER_CONTROL(MouseKeyCtrl, new ::DUI::MouseKeyCtrl(parent, id, rect, visible))

}  // namespace DUI
