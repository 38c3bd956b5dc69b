/*
 * Lays out and draws the callouts of MouseCtrl, each a leader line from a mouse button to a label,
 * scaled by m_scaleValue from m_origin. LabelOf computes a label rectangle from an item's points,
 * side and text width. Relayout stores these rectangles under m_itemsLock whenever the scale,
 * origin or text changes, and DrawControl recomputes them on each paint. ItemAt hit-tests the
 * stored labels, so it depends on them being current.
 */
#include "widgets/controls/MouseCtrl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kLitText = 0xFF050505;

// Rounds to the nearest pixel. For example, 67 at scale 1.5 gives 101 (100.5 rounded).
int Scaled(double v, double s) { return static_cast<int>(std::lround(v * s)); }

void SetSource(cairo_t* c, uint32_t argb) {
  // Unpacks 0xAARRGGBB into cairo's 0..1 channels, with alpha taken from the top byte.
  cairo_set_source_rgba(c, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}
}  // namespace

MouseCtrl::MouseCtrl(MObject* parent, unsigned id, CRect rect, int visible)
    : ItemListCtrl(parent, id, rect, visible) {
  m_textColor = Color(kWhite);
}

CRect MouseCtrl::LabelOf(const Item& item, const FontSpec& font) const {
  const double s = m_scaleValue;
  // A function name wider than the label grows it away from its leader line, up to the
  // control's edge: "Clique esquerdo" is read whole, not as "Clique…".
  const int needed = item.text.empty() ? 0 : MRender::GetTextBounds(font, item.text).cx + 2 * Scaled(kLabelPadding, s);
  if (item.side == 1) {
    const int x2 = m_origin.x + Scaled(item.end.x, s), y2 = m_origin.y + Scaled(item.end.y, s);
    const int left = x2 + Scaled(1, s);
    // A side-1 label starts just past the end point and is at least 67s wide. It grows right to
    // fit the text, but not past the control's width. With s = 1, x2 = 100, needed = 90 and a
    // width of 300: left = 101, right = max(167, 191) = 191.
    const int right = std::max(x2 + Scaled(67, s), std::min(left + needed, m_rect.Width()));
    return CRect(left, y2 - Scaled(13, s), right, y2 + Scaled(13, s));
  }
  const int x1 = m_origin.x + Scaled(item.start.x, s), y1 = m_origin.y + Scaled(item.start.y, s);
  const int right = x1 - Scaled(3, s);
  // Labels on the other side sit to the left of the start point and grow leftward, but not past x
  // = 0, keeping the 67s minimum.
  const int left = std::min(x1 - Scaled(67, s), std::max(right - needed, 0));
  return CRect(left, y1 - Scaled(13, s), right, y1 + Scaled(13, s));
}

void MouseCtrl::Relayout() {
  const FontSpec font = GetGDIFont();
  Lock lock(m_itemsLock);
  for (Item& item : m_items) item.label = LabelOf(item, font);
}

void MouseCtrl::SetItemText(int index, const std::string& text) {
  SetItemString(index, &Item::text, text);
  // Labels are laid out again because a new text can change a label's width.
  Relayout();
}


int MouseCtrl::AddItem(const std::string& text, int keyValue, int side, CPoint start, CPoint end, int dashed) {
  Item item{text, keyValue, side, start, end, dashed, CRect()};
  // The label is computed before Append, so ItemAt can hit the new item as soon as it is added.
  item.label = LabelOf(item, GetGDIFont());
  const int index = Append(std::move(item));
  UpdateControl(1, 0);
  return index;
}

std::string MouseCtrl::GetItemText(int index) const { return ItemField(index, &Item::text); }

int MouseCtrl::GetItemKeyValue(int index) const { return ItemField(index, &Item::keyValue); }

CRect MouseCtrl::GetItemLabel(int index) const { return ItemField(index, &Item::label); }

void MouseCtrl::SetScaleValue(double scale) {
  // The negated comparison also rejects NaN along with zero and negative values.
  if (!(scale > 0)) return;
  m_scaleValue = scale;
  Relayout();
  UpdateControl(1, 0);
}

void MouseCtrl::SetOrigin(CPoint origin) {
  // An unchanged origin causes no relayout and no repaint.
  if (origin == m_origin) return;
  m_origin = origin;
  Relayout();
  UpdateControl(1, 0);
}

int MouseCtrl::ItemAt(CPoint local) const {
  Lock lock(m_itemsLock);
  // Returns the first label containing the point, in insertion order, so the earlier item wins
  // where labels overlap.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].label.PtInRect(local)) return static_cast<int>(i);
  return -1;
}

void MouseCtrl::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* c) {
    // The lock is held for the whole paint because each item's label is rewritten here.
    Lock lock(m_itemsLock);
    const double s = m_scaleValue;
    const uint32_t accent = Manager::GetSelectColor();
    const FontSpec font = GetGDIFont();
    // A zero image count is treated as one frame, so the frame index below stays 0.
    const int frames = m_imageCount > 0 ? m_imageCount : 1;
    const int frameWidth = m_image ? m_imageFrameWidth : 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
      // The font may have changed since the labels were placed.
      m_items[i].label = LabelOf(m_items[i], font);
      const Item& item = m_items[i];
      const int n = static_cast<int>(i);
      const bool lit = Lit(n);
      const double x1 = m_origin.x + item.start.x * s, y1 = m_origin.y + item.start.y * s;
      const double x2 = m_origin.x + item.end.x * s, y2 = m_origin.y + item.end.y * s;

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
      // The dash is cleared so that the circle is drawn with a solid line; its 2-pixel width still
      // applies until the restore.
      cairo_set_dash(c, nullptr, 0, 0);

      // The circle marks the button end of the line.
      const double d = 6.0 * s;
      // The circle marks the button end of the line: near the start point for side 1, near the end
      // point for the other side.
      const double cx = item.side == 1 ? x1 - 5.0 * s : x2 - s;
      const double cy = item.side == 1 ? y1 - 3.0 * s : y2 - 3.0 * s;
      SetSource(c, lit ? accent : kWhite);
      cairo_new_path(c);
      // cx and cy are the top-left corner of the circle's d-by-d box, so the centre is offset by
      // half the diameter.
      cairo_arc(c, cx + d / 2, cy + d / 2, d / 2, 0, 2 * M_PI);
      cairo_stroke(c);
      cairo_restore(c);

      HDC target = c;
      if (m_image && frameWidth > 0) {
        // A lit label uses frame 1 only when the image has more than one frame; otherwise it
        // shares frame 0 and is marked only by the circle's and text's colours.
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
