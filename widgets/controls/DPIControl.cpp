/*
 * A horizontal row of DPI stage cards, each a colour band above a plate showing the stage label
 * and value, with an in-place numeric TextEditor drawn into the card. Stages, selection, colour
 * item, hover and edit item are guarded by m_stagesLock. Relayout stores card and value-field
 * rectangles in local coordinates, while the editor works in host coordinates (EditorRect). A
 * press in a value field opens the editor. Losing focus or pressing another card closes it with a
 * commit; hiding, clearing or an outside selection discards. m_opening and m_closing stop focus
 * changes and editor callbacks from re-entering OpenEditor and CloseEditor.
 */
#include "widgets/controls/DPIControl.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "platform/gui/Keys.h"
#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"
#include "widgets/core/Manager.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {

constexpr Color kPlate(0xFF231C14);
constexpr Color kLabel(0xFF050505);
constexpr Color kSelectedValue = Color::FromCOLORREF(RGB(255, 28, 20));

// Drops the alpha and reorders the channels into a COLORREF, red in the low byte; e.g. 0xFF3366CC
// gives RGB(0x33, 0x66, 0xCC).
COLORREF ColorRefOf(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// A rectangle with rounded top corners, filled, and outlined when outline has alpha.
void BandPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Only builds the path: from the bottom-left corner up, across the top through two quarter arcs
  // of radius r, then down the right side. The bottom corners stay square, and the caller fills or
  // strokes the path.
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + r);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_line_to(cr, x + w - r, y);
  cairo_arc(cr, x + w - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
}

void SetColor(cairo_t* cr, Color c) {
  // Cairo takes components from 0 to 1; e.g. alpha 0xC8 becomes 200/255, about 0.78.
  cairo_set_source_rgba(cr, ((c.argb >> 16) & 0xFF) / 255.0, ((c.argb >> 8) & 0xFF) / 255.0, (c.argb & 0xFF) / 255.0,
                        ((c.argb >> 24) & 0xFF) / 255.0);
}

}  // namespace

DPIControl::DPIControl(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible), m_editor(this), m_editColor(ColorRefOf(Manager::GetSelectColor())) {
  m_enableScroll = 0;
  m_fontFace = Manager::GetFontName();
  m_fontStyle = FontStyleBold;
  m_fontSize = 16;
  // A Commit close reason from the editor commits; any other reason discards.
  m_editor.onCloseRequest = [this](TextEditor::CloseReason why) { CloseEditor(why == TextEditor::CloseReason::Commit); };
}

DPIControl::~DPIControl() {
  // The callbacks are cleared first, so closing here runs none of them against this control.
  m_editor.onCloseRequest = nullptr;
  m_editor.onTextChanged = nullptr;
  m_editor.Close();
}

CRect DPIControl::CardRect(int index, int height) {
  return CRect(kCardPitch * index, 0, kCardPitch * index + kCardWidth, height);
}

CRect DPIControl::EditRect(int index) {
  const int x = kCardPitch * index;
  // The value field, 65 by 20 pixels, at a fixed offset inside the card.
  return CRect(x + 24, 51, x + 89, 71);
}

CRect DPIControl::EditorRect(int index) const {
  CRect r = EditRect(index);
  // Shifted from local to host coordinates, which the editor uses.
  r.OffsetRect(m_rect.left, m_rect.top);
  return r;
}

void DPIControl::Relayout() {
  Lock lock(m_stagesLock);
  for (size_t i = 0; i < m_stages.size(); ++i) {
    // Cards take the full control height, so they must be rebuilt on each resize.
    m_stages[i].card = CardRect(static_cast<int>(i), m_rect.Height());
    m_stages[i].edit = EditRect(static_cast<int>(i));
  }
}

void DPIControl::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  // Relayout reads m_rect, so m_rect must hold the new rectangle first.
  m_rect = rect;
  Relayout();
  // An open editor moves with its card.
  if (m_editor.IsOpen() && m_editItem >= 0) m_editor.SetRect(EditorRect(m_editItem));
}

void DPIControl::SetControlVisible(int visible) {
  // Hiding the control discards what was typed.
  if (!visible) CloseEditor(false);
  MPanel::SetControlVisible(visible);
}

int DPIControl::AddItem(int value, int color) {
  int index;
  {
    Lock lock(m_stagesLock);
    // The rectangles start empty, and Relayout fills them.
    m_stages.push_back({value, color, CRect(), CRect()});
    index = static_cast<int>(m_stages.size()) - 1;
  }
  Relayout();
  UpdateControl(1, 0);
  return index;
}

void DPIControl::ClearList() {
  // What was typed belongs to a stage that no longer exists: it is dropped, not applied.
  CloseEditor(false);
  {
    Lock lock(m_stagesLock);
    m_stages.clear();
    m_hover = -1;
    m_hoverInBand = -1;
    m_colorItem = -1;
    // The selection goes back to 0, not -1.
    m_select = 0;
    m_editItem = -1;
  }
  UpdateControl(1, 0);
}

void DPIControl::SetDPIValue(int index, int value) {
  {
    Lock lock(m_stagesLock);
    if (index < 0 || index >= static_cast<int>(m_stages.size())) return;
    m_stages[static_cast<size_t>(index)].value = value;
  }
  UpdateControl(1, 0);
}

void DPIControl::SetDPIColorValue(int index, int color) {
  {
    Lock lock(m_stagesLock);
    if (index < 0 || index >= static_cast<int>(m_stages.size())) return;
    m_stages[static_cast<size_t>(index)].color = color;
  }
  UpdateControl(1, 0);
}

int DPIControl::GetDPIValue(int index) const {
  Lock lock(m_stagesLock);
  // Out-of-range indexes give fixed values: 50 below the range and 26000 above it.
  if (index < 0) return 50;
  if (index >= static_cast<int>(m_stages.size())) return 26000;
  return m_stages[static_cast<size_t>(index)].value;
}

int DPIControl::GetDPIColorValue(int index) const {
  Lock lock(m_stagesLock);
  if (index < 0 || index >= static_cast<int>(m_stages.size())) return 0;
  return m_stages[static_cast<size_t>(index)].color;
}

void DPIControl::SetSelectItem(int index) {
  // A selection made from outside (the mouse changed level, a refresh) does not apply
  // half-typed text to the stage being edited.
  if (m_editor.IsOpen() && index != m_editItem) CloseEditor(false);
  {
    Lock lock(m_stagesLock);
    m_select = index;
  }
  UpdateControl(1, 0);
}

int DPIControl::GetSelectItem() const {
  Lock lock(m_stagesLock);
  return m_select;
}
int DPIControl::GetColorItem() const {
  Lock lock(m_stagesLock);
  return m_colorItem;
}
int DPIControl::GetHoverItem() const {
  Lock lock(m_stagesLock);
  return m_hover;
}
bool DPIControl::GetHoverInBand() const {
  Lock lock(m_stagesLock);
  return m_hoverInBand == 1;
}
int DPIControl::GetItemCount() const {
  Lock lock(m_stagesLock);
  return static_cast<int>(m_stages.size());
}
int DPIControl::GetEditItem() const {
  Lock lock(m_stagesLock);
  return m_editItem;
}

std::string DPIControl::GetEditText() const { return m_editor.GetText(); }

void DPIControl::SetEditText(const std::string& text) {
  m_editor.SetText(text);
  UpdateControl(1, 0);
}

FontSpec DPIControl::CardFont() {
  FontSpec f;
  f.face = m_fontFace;
  f.size = m_fontSize;
  f.style = m_fontStyle;
  return f;
}

void DPIControl::OpenEditor(int index) {
  // Refuses a second editor, a control without a manager, or an index out of range.
  if (m_editor.IsOpen() || !m_manager || index < 0 || index >= GetItemCount()) return;
  // m_opening is raised while focus moves here, so SetControlFocus closes nothing during this
  // call.
  m_opening = true;
  if (m_manager->GetFocusControl() != this) m_manager->SetFocusControl(this);
  m_opening = false;
  TextEditorStyle style;
  style.numberOnly = true;
  // Digits only, at most six of them.
  style.limit = 6;
  style.align = DT_CENTER;
  style.text = Color::FromCOLORREF(m_editColor);
  style.back = Color(0xFF14181B);
  style.selection = Color(Manager::GetSelectColor());
  style.font = CardFont();
  {
    Lock lock(m_stagesLock);
    // Set before Open so that drawing and the cursor handler already know which card holds the
    // editor.
    m_editItem = index;
  }
  // The editor starts with the stage's current value as its text.
  m_editor.Open(EditorRect(index), std::to_string(GetDPIValue(index)), style, true);
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_EDITOPEN, 0, 0);
}

void DPIControl::CloseEditor(bool commit) {
  // m_closing makes a nested call, such as one from onCloseRequest during Close, return at once.
  if (!m_editor.IsOpen() || m_closing) return;
  m_closing = true;
  m_editor.Close();
  UpdateControl(1, 0);
  m_closing = false;
  // The stage value is not written here; only a commit sends NOTIFY_EDITCLOSE.
  if (commit) SendMessageW(NOTIFY_EDITCLOSE, 0, 0);
}

int DPIControl::SetControlFocus(int focus) {
  MPanel::SetControlFocus(focus);
  // Losing focus commits, except during OpenEditor's own focus change.
  if (!focus && !m_opening && m_editor.IsOpen()) CloseEditor(true);
  return 0;
}

long DPIControl::OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) {
  (void)lParam;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys reach the editor only while it is open; otherwise 0 is returned.
      if (!m_editor.IsOpen()) return 0;
      return m_editor.OnKeyDown(static_cast<unsigned>(wParam), TextEditor::HeldModifiers());
    case WM_CHAR:
      if (!m_editor.IsOpen()) return 0;
      return m_editor.OnChar(static_cast<char32_t>(wParam));
    case WM_KILLFOCUS:
      // Focus leaving the window commits.
      if (m_editor.IsOpen()) CloseEditor(true);
      return 0;
    default:
      return 0;
  }
}

int DPIControl::CardAt(CPoint local) const {
  Lock lock(m_stagesLock);
  // Points above or below the control hit no card; otherwise the first stored card that contains
  // the point wins.
  if (local.y < 0 || local.y >= m_rect.Height()) return -1;
  for (size_t i = 0; i < m_stages.size(); ++i)
    if (m_stages[i].card.PtInRect(local)) return static_cast<int>(i);
  return -1;
}

int DPIControl::OnControlMouseMove(unsigned, CPoint pt) {
  // While the editor drags a selection, moves go to the editor in host coordinates and the hover
  // stays as it was.
  if (m_editor.IsDragging()) {
    m_editor.OnButtonMove(pt);
    return 1;
  }
  const CPoint local = Local(pt);
  const int card = m_enabled ? CardAt(local) : -1;
  // band is 1 over the colour band, 0 over the plate below it and -1 off the cards; a disabled
  // control hovers nothing.
  const int band = card >= 0 ? (local.y < kBandHeight ? 1 : 0) : -1;
  bool changed;
  {
    Lock lock(m_stagesLock);
    changed = card != m_hover || band != m_hoverInBand;
    m_hover = card;
    m_hoverInBand = band;
  }
  // The cursor is set only while the pointer is inside.
  if (m_manager && m_rect.PtInRect(pt)) m_manager->SetCursorShape(card >= 0 ? IDC_HAND : IDC_ARROW);
  // Redraws only when the card or the band changes.
  if (changed) UpdateControl(1, 0);
  return m_rect.PtInRect(pt) ? 1 : 0;
}

int DPIControl::OnControlSetCursor(unsigned, CPoint pt) {
  if (!m_rect.PtInRect(pt) || !m_manager) return 0;
  const CPoint local = Local(pt);
  const int card = CardAt(local);
  // Shows an I-beam over the value field of the card being edited.
  if (m_editor.IsOpen() && card == GetEditItem() && EditRect(card).PtInRect(local))
    m_manager->SetCursorShape(IDC_IBEAM);
  else
    m_manager->SetCursorShape(card >= 0 ? IDC_HAND : IDC_ARROW);
  return 1;
}

int DPIControl::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const CPoint local = Local(pt);
  const int card = CardAt(local);
  // A press counts only on the card that the last mouse move marked as hovered.
  if (card < 0 || card != GetHoverItem()) return 1;
  // A press inside the open field goes to the editor; Shift extends the selection.
  if (m_editor.IsOpen() && card == GetEditItem() && EditRect(card).PtInRect(local)) {
    m_editor.OnButtonDown(pt, (TextEditor::HeldModifiers() & TextEditor::kShift) != 0);
    return 1;
  }
  // Commits unless the pressed card is both selected and edited. For example, while editing card
  // 2, pressing its band keeps the editor open, and pressing card 1 commits.
  if (card != GetSelectItem() || card != GetEditItem()) CloseEditor(true);
  {
    Lock lock(m_stagesLock);
    m_select = card;
    // Only a press in the band changes the colour item.
    if (local.y < kBandHeight) m_colorItem = card;
  }
  UpdateControl(1, 0);
  // Opens the editor only for a press in the value field; OpenEditor ignores the call when the
  // editor is already open.
  if (EditRect(card).PtInRect(local)) OpenEditor(card);
  return 1;
}

int DPIControl::OnControlLButtonUp(unsigned, CPoint pt) {
  // The editor gets the release before any check, so a drag always ends.
  m_editor.OnButtonUp();
  if (!m_enabled) return 1;
  const CPoint local = Local(pt);
  const int card = CardAt(local);
  if (card < 0 || card != GetHoverItem()) return 1;
  const bool band = local.y < kBandHeight;
  {
    Lock lock(m_stagesLock);
    m_select = card;
    if (band) m_colorItem = card;
  }
  UpdateControl(1, 0);
  // A release over the band sends NOTIFY_SECOND; a release anywhere else on the card sends
  // NOTIFY_CLICK.
  SendMessageW(band ? NOTIFY_SECOND : NOTIFY_CLICK, 0, 0);
  return 1;
}

void DPIControl::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, [this](cairo_t* cache) {
    HDC c = cache;
    // The lock is held while all cards are drawn.
    Lock lock(m_stagesLock);
    const int h = m_rect.Height();
    const Color accent(Manager::GetSelectColor());
    const FontSpec font = CardFont();
    for (size_t i = 0; i < m_stages.size(); ++i) {
      const int n = static_cast<int>(i);
      const int x = kCardPitch * n;
      const bool hover = n == m_hover;
      // The hovered card skips its outer plate, and its highlight comes from the band or
      // lower-plate outline. A selected card that is not hovered passes the accent as the second
      // colour.
      if (!hover)
        MRender::DrawRoundRectange(c, x + 1, 1, 108, h - 2, 10, kPlate, n == m_select ? accent : kPlate, 2, true);
      // The colour band, opaque, with rounded top corners.
      cairo_save(cache);
      // The band spans y 2 to 47 and is 106 pixels wide.
      BandPath(cache, x + 2, 2, 106, 45, 10);
      SetColor(cache, Color::FromCOLORREF(static_cast<COLORREF>(m_stages[i].color)));
      // Hovering the band keeps the filled path and strokes it in the accent colour, 2 pixels
      // wide.
      if (hover && m_hoverInBand == 1) {
        cairo_fill_preserve(cache);
        SetColor(cache, accent);
        cairo_set_line_width(cache, 2);
        cairo_stroke(cache);
      } else {
        cairo_fill(cache);
      }
      cairo_restore(cache);
      // The lower plate starts at y 38, over the band's bottom 9 pixels, so it hides the band's
      // lower edge.
      if (hover && m_hoverInBand == 0)
        MRender::DrawRoundRectange(c, x + 2, 38, 106, h - 40, 10, kPlate, accent, 2, true);
      else
        MRender::DrawRoundRectange(c, x + 2, 38, 106, h - 40, 10, kPlate);
      if (m_editor.IsOpen() && n == m_editItem) {
        cairo_save(cache);
        // Undoes the host offset, since the editor draws at host coordinates into this local
        // cache.
        cairo_translate(cache, -m_rect.left, -m_rect.top);
        m_editor.Draw(c);
        cairo_restore(cache);
      } else {
        const std::string value = std::to_string(m_stages[i].value);
        // The value is red on the selected card and white otherwise.
        MRender::DrawTextW(c, CRect(x, 35, x + kCardWidth, h - 5), value.c_str(),
                           n == m_select ? kSelectedValue : Color(0xFFFFFFFF), font,
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      // Labels count from 1, so index 0 shows "DPI 1". They are drawn last, over the band.
      const std::string label = "DPI " + std::to_string(n + 1);
      MRender::DrawTextW(c, CRect(x, 5, x + kCardWidth, 35), label.c_str(), kLabel, font,
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  });
}

// Registers the control with the control factory.
LUMET_REGISTER_CONTROL(DPIControl, new ::DUI::DPIControl(parent, id, rect, visible))

}  // namespace DUI
