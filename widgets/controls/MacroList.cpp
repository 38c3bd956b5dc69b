/*
 * Implements a row list built on RowListOf with MacroRow values. The accessors check the index and
 * read or write rows while holding m_rowsLock, and return an empty string, 0 or -1 for a bad
 * index. MacroList selects on a left press and notifies on release, with a separate code for its
 * per-row edit button, and opens the in-place editor on a double click. DListBox reuses the same
 * rows and drawing but notifies clicks without changing the selection, and opens its editor on a
 * right press. Both classes are registered with the control factory.
 */
#include "widgets/controls/MacroList.h"

#include <algorithm>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"

namespace DUI {

MacroList::MacroList(MObject* parent, unsigned id, CRect rect, int visible)
    : RowListOf(parent, id, rect, visible) {
  // The colour is set in the constructor so that DListBox's constructor can then override it.
  m_textColor = Color(0xFFB8D3EF);
  m_hAlign = DT_LEFT;
  m_vAlign = DT_VCENTER;
}

int MacroList::InsertString(int index, const std::string& text, int image, long data) {
  // A negative result from InsertRow means the index was rejected, and nothing is redrawn or
  // scrolled.
  const int at = InsertRow(index, Row{text, image, data}, false);
  if (at < 0) return -1;
  RowsChanged();
  // Only MacroList scrolls to the new row; DListBox turns ScrollsToEndOnInsert off. Without a
  // vertical bar there is nothing to scroll.
  if (ScrollsToEndOnInsert() && m_vbar) {
    m_vbar->SetScrollFinalPos();
    Repaint();
  }
  return at;
}

std::string MacroList::GetItemText(int index) const {
  Lock lock(m_rowsLock);
  return index >= 0 && index < Count() ? m_rows[static_cast<size_t>(index)].text : std::string();
}

int MacroList::ModifyItemString(int index, const std::string& text) {
  Lock lock(m_rowsLock);
  // Changes only the text. It returns 1 on success and 0 for a bad index, and does not repaint.
  if (index < 0 || index >= Count()) return 0;
  m_rows[static_cast<size_t>(index)].text = text;
  return 1;
}

long MacroList::GetItemData(int index) const {
  Lock lock(m_rowsLock);
  return index >= 0 && index < Count() ? m_rows[static_cast<size_t>(index)].data : 0;
}

int MacroList::SetItemData(int index, long data) {
  Lock lock(m_rowsLock);
  if (index < 0 || index >= Count()) return 0;
  m_rows[static_cast<size_t>(index)].data = data;
  return 1;
}

long MacroList::GetCurData() const {
  Lock lock(m_rowsLock);
  // Returns 0 when nothing is selected, which is the same value as a row whose data is 0.
  return m_select >= 0 && m_select < Count() ? m_rows[static_cast<size_t>(m_select)].data : 0;
}

int MacroList::SetCurData(long data) {
  // FindItemData takes and releases the lock before SetCurSel runs, and the first row holding that
  // data is chosen.
  const int row = FindItemData(data);
  if (row >= 0) SetCurSel(row);
  return row;
}

int MacroList::FindString(const std::string& text) const {
  Lock lock(m_rowsLock);
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].text == text) return static_cast<int>(i);
  return -1;
}

int MacroList::FindItemData(long data) const {
  Lock lock(m_rowsLock);
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].data == data) return static_cast<int>(i);
  return -1;
}

std::vector<MacroList::Row> MacroList::GetRows() const { return CopyRows(); }

int MacroList::SetImage(const char* file, int count) { return LoadStrip(m_rowStrip, file, count); }

// The count argument is ignored, and the image is always split into 4 frames.
int MacroList::SetEditImage(const char* file, int) { return LoadStrip(m_editImage, file, 4); }

CRect MacroList::EditButtonRect(int i) const {
  if (!m_editImage.IsValid()) return CRect();
  const CRect row = RowRect(i);
  const int bw = m_editImage.GetFrameWidth(), bh = m_editImage.GetHeight();
  // The button sits 15 pixels in from the row's right edge and is centred vertically. For example,
  // a row with top 40 and height 30 and a 20-pixel-high button gives a button top of 45.
  const int left = row.right - bw - 15;
  const int top = row.top + (row.Height() - bh) / 2;
  return CRect(left, top, left + bw, top + bh);
}

void MacroList::DrawRow(HDC& dc, int i, CRect r, bool editing) {
  // The highlighted frame is used for the edited, selected or hovered row. The edited row gets no
  // text because the editor is drawn over it.
  DrawRowStrip(dc, r, editing || i == m_select || i == m_hover);
  if (editing) return;
  const std::string& text = m_rows[static_cast<size_t>(i)].text;
  const FontSpec font = ListFont();
  if (Centred())
    MRender::DrawTextW(dc, CRect(r.left, r.top, r.right, r.top + m_itemHeight), text.c_str(), m_textColor, font,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  else
    MRender::DrawTextW(dc, CRect(15, r.top, r.right - (m_editImage.IsValid() ? 50 : 10), r.bottom), text.c_str(),
                       m_textColor, font, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

int MacroList::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int row = RowAt(pt);
  if (row < 0) return 1;
  {
    Lock lock(m_rowsLock);
    // A press only moves the selection; the notification is sent on release.
    m_select = row;
  }
  // A press on another row commits the rename first: code 29 names the edited row itself.
  if (m_edit.IsOpen() && row != m_editRow) HideEdit(1, true);
  // A press on the row being edited is passed to the editor, for example to place the caret.
  if (m_edit.IsOpen() && row == m_editRow) m_edit.Editor().OnButtonDown(pt, false);
  Repaint();
  return 1;
}

int MacroList::OnControlLButtonUp(unsigned, CPoint pt) {
  // The editor's press is ended first, even when the control is disabled or the release is off the
  // control, so a drag inside the editor cannot stay active.
  m_edit.Editor().OnButtonUp();
  if (!m_enabled || !m_rect.PtInRect(pt)) return 1;
  const int row = RowAt(pt);
  if (row < 0) return 1;
  {
    Lock lock(m_rowsLock);
    m_select = row;
  }
  Repaint();
  // A release on the row's edit button sends the edit-button code instead of a click.
  SendMessageW(EditButtonRect(row).PtInRect(pt) ? NOTIFY_LIST_EDITBUTTON : NOTIFY_CLICK, 0, 0);
  return 1;
}

int MacroList::OnControlLButtonDblClk(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int row = RowAt(pt);
  if (row < 0) return 1;
  SetCurSel(row);
  OpenEditor();
  return 1;
}

int MacroList::OnControlRButtonDown(unsigned, CPoint) { return 1; }

int MacroList::OnControlRButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int row = SelectAt(pt);
  // SelectAt's row, which may be -1 over empty space, is sent as wParam, but only when the release
  // is inside the control.
  if (m_rect.PtInRect(pt)) SendMessageW(NOTIFY_LIST_CONTEXT, static_cast<unsigned long>(row), 0);
  return 1;
}

DListBox::DListBox(MObject* parent, unsigned id, CRect rect, int visible) : MacroList(parent, id, rect, visible) {
  m_textColor = Color(0xFFFFFFFF);
  m_hAlign = DT_CENTER;
}

int DListBox::OnControlLButtonUp(unsigned, CPoint pt) {
  m_edit.Editor().OnButtonUp();
  // Unlike MacroList, a release here notifies without changing the selection; the selection
  // changes on a double click or a right press.
  if (!m_enabled || !m_rect.PtInRect(pt)) return 1;
  const int row = RowAt(pt);
  if (row < 0) return 1;
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

int DListBox::OnControlLButtonDblClk(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int row = RowAt(pt);
  if (row >= 0) SetCurSel(row);
  return 1;
}

int DListBox::OnControlRButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int row = RowAt(pt);
  if (row < 0) return 1;
  // A right press on another row first commits the rename that is open, then selects the new row
  // and opens its editor.
  if (m_edit.IsOpen() && row != m_editRow) HideEdit(1, true);
  SetCurSel(row);
  OpenEditor();
  return 1;
}

LUMET_REGISTER_CONTROL(MacroList, new ::DUI::MacroList(parent, id, rect, visible))
LUMET_REGISTER_CONTROL(DListBox, new ::DUI::DListBox(parent, id, rect, visible))

}  // namespace DUI
