/*
 * A list of recorded macro events, kept as RecordItem rows in the base RowListOf, whose row vector
 * is guarded by m_rowsLock. Besides the ordinary selection, the list keeps a time-stamp selection.
 * Every row whose stamp equals m_timeStampSelect is highlighted and shows the selected icon, so a
 * press and its release that share a stamp light up together. Methods that change rows take the
 * lock, then notify the base (RowsChanged, RowsRemoved, Repaint) after releasing it.
 */
#include "widgets/controls/CRecordList.h"

#include <algorithm>

#include "widgets/core/ControlFactory.h"
#include "widgets/core/MRender.h"

namespace DUI {

namespace {

// Gives the first frame of the icon pair for an event type; e.g. type 5 gives 4 (5 when selected),
// and type 0 or 13 gives 2.
int FramePair(int type) {
  if (type == 1) return 6;
  if (type >= 4 && type <= 7) return 4;
  if (type >= 8 && type <= 12) return 0;
  return 2;
}

}  // namespace

CRecordList::CRecordList(MObject* parent, unsigned id, CRect rect, int visible)
    : RowListOf(parent, id, rect, visible) {
  m_textColor = Color(0xFFFFFFFF);
}

int CRecordList::AddString(const std::string& text, int type, int value, int timeStamp) {
  return InsertString(-1, text, type, value, timeStamp);
}

int CRecordList::InsertString(int index, const std::string& text, int type, int value, int timeStamp) {
  // InsertRow reports failure with a negative index.
  const int at = InsertRow(index, RecordItem{text, type, value, timeStamp}, true);
  if (at < 0) return -1;
  {
    Lock lock(m_rowsLock);
    // Any new row clears the time-stamp selection.
    m_timeStampSelect = 0;
  }
  RowsChanged();
  return at;
}

void CRecordList::DeleteTimeStamp(int timeStamp) {
  {
    Lock lock(m_rowsLock);
    // Removes every row with that stamp, which can be a press and its release together.
    std::erase_if(m_rows, [&](const RecordItem& r) { return r.timeStamp == timeStamp; });
  }
  RowsRemoved();
}

int CRecordList::GetEventCount() const {
  Lock lock(m_rowsLock);
  // Counts every row whose type is not 1.
  return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const RecordItem& r) { return r.type != 1; }));
}

int CRecordList::GetSelectEvent() const {
  Lock lock(m_rowsLock);
  if (m_select < 0) return -1;
  // Searches forward from the selected row itself for the first type 1 row; e.g. selection 3, with
  // types 2 and 1 at rows 3 and 4, gives 4.
  for (int i = m_select; i < Count(); ++i)
    if (m_rows[static_cast<size_t>(i)].type == 1) return i;
  return -1;
}

bool CRecordList::GetRecordInfo(int index, std::string& text, int& type, int& value, int& timeStamp) const {
  Lock lock(m_rowsLock);
  // On failure the out parameters are left untouched.
  if (index < 0 || index >= Count()) return false;
  const RecordItem& r = m_rows[static_cast<size_t>(index)];
  text = r.text;
  type = r.type;
  value = r.value;
  timeStamp = r.timeStamp;
  return true;
}

int CRecordList::SetRecordInfo(int index, const std::string& text, int type, int value, int timeStamp) {
  {
    Lock lock(m_rowsLock);
    if (index < 0 || index >= Count()) return 0;
    m_rows[static_cast<size_t>(index)] = RecordItem{text, type, value, timeStamp};
  }
  Repaint();
  return 1;
}

void CRecordList::SetRecordInfo(int timeStamp, int type, const std::string& text, int value) {
  {
    Lock lock(m_rowsLock);
    // Changes the text and value of every row that matches both stamp and type; the list repaints
    // even when no row matches.
    for (RecordItem& r : m_rows)
      if (r.timeStamp == timeStamp && r.type == type) {
        r.text = text;
        r.value = value;
      }
  }
  Repaint();
}

int CRecordList::GetRecrodTimeStamp(int index) const {
  Lock lock(m_rowsLock);
  // An index out of range gives 0.
  return index >= 0 && index < Count() ? m_rows[static_cast<size_t>(index)].timeStamp : 0;
}

bool CRecordList::UpdateDelayTime(int time) {
  Lock lock(m_rowsLock);
  if (m_rows.empty()) return false;
  // Only the last row's stamp is set.
  m_rows.back().timeStamp = time;
  return true;
}

void CRecordList::UpdateTimeStamp(int type, int key, int time) {
  Lock lock(m_rowsLock);
  // Walks backwards from the last row, so the first press found for a release is the nearest
  // earlier one.
  for (int i = Count() - 1; i >= 0; --i) {
    RecordItem& r = m_rows[static_cast<size_t>(i)];
    if (r.value != key) continue;
    if (r.type == type) r.timeStamp = time;
    // A release (3, 5) belongs to the nearest earlier press (2, 4) of the same key.
    if ((type == 3 && r.type == 2) || (type == 5 && r.type == 4)) {
      r.timeStamp = time;
      break;
    }
  }
}

void CRecordList::SetTimeStampSelect(int timeStamp) {
  // 0 means no time-stamp selection, as IconFrame and DrawRow test.
  m_timeStampSelect = timeStamp;
  Repaint();
}

void CRecordList::MoveTop(int index) {
  Lock lock(m_rowsLock);
  if (index < 0 || index >= Count()) return;
  // Moves the row to the front and shifts the rows before it down by one; e.g. [A,B,C,D] with
  // index 2 gives [C,A,B,D]. The selection follows the row to 0.
  std::rotate(m_rows.begin(), m_rows.begin() + index, m_rows.begin() + index + 1);
  m_select = 0;
}

void CRecordList::MoveBottom(int index) {
  Lock lock(m_rowsLock);
  if (index < 0 || index >= Count()) return;
  // Moves the row to the end; e.g. [A,B,C,D] with index 1 gives [A,C,D,B], with the last row
  // selected.
  std::rotate(m_rows.begin() + index, m_rows.begin() + index + 1, m_rows.end());
  m_select = Count() - 1;
}

std::vector<RecordItem> CRecordList::GetRecordItems() const { return CopyRows(); }

int CRecordList::SetItemImage(const char* file, int count) { return LoadStrip(m_rowStrip, file, count); }

int CRecordList::SetMoreImage(const char* file, int count) { return LoadStrip(m_more, file, count); }

int CRecordList::SetImage(const char* file, int count) { return LoadStrip(m_icons, file, count); }

int CRecordList::IconFrame(int i) const {
  Lock lock(m_rowsLock);
  if (i < 0 || i >= Count()) return -1;
  const RecordItem& r = m_rows[static_cast<size_t>(i)];
  // A row is marked when it is selected or shares the time-stamp selection.
  const bool marked = i == m_select || (m_timeStampSelect != 0 && r.timeStamp == m_timeStampSelect);
  return FramePair(r.type) + (marked ? 1 : 0);
}

void CRecordList::DrawRow(HDC& dc, int i, CRect r, bool editing) {
  const RecordItem& row = m_rows[static_cast<size_t>(i)];
  const bool stamped = m_timeStampSelect != 0 && row.timeStamp == m_timeStampSelect;
  // Editing, selected, hovered and stamped rows use the highlighted strip. While editing, only the
  // strip is drawn, under the editor.
  DrawRowStrip(dc, r, editing || i == m_select || i == m_hover || stamped);
  if (editing) return;
  const FontSpec font = ListFont();
  // The number column shows the 0-based row index.
  const std::string number = std::to_string(i);
  MRender::DrawTextW(dc, CRect(15, r.top, 65, r.bottom), number.c_str(), m_textColor, font,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (m_icons.IsValid()) {
    // The icon and text columns scale with m_scale; the number column does not.
    const int x = static_cast<int>(90 * m_scale);
    const int y = r.top + (r.Height() - m_icons.GetHeight()) / 2;
    m_icons.DrawAt(dc, CPoint(x, y), IconFrame(i));
  }
  MRender::DrawTextW(dc, CRect(static_cast<int>(130 * m_scale), r.top, r.right - 10, r.bottom), row.text.c_str(),
                     m_textColor, font, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

int CRecordList::OnControlLButtonDown(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  const int row = RowAt(pt);
  bool changed;
  {
    Lock lock(m_rowsLock);
    changed = row != m_select;
    m_select = row;
    // A press over empty space clears the row selection to -1 but keeps the time-stamp selection.
    if (row >= 0) m_timeStampSelect = m_rows[static_cast<size_t>(row)].timeStamp;
  }
  if (changed || row >= 0) Repaint();
  // The row is sent even when it is -1.
  SendMessageW(NOTIFY_PRESS, static_cast<unsigned long>(row), 0);
  return 1;
}

int CRecordList::OnControlLButtonUp(unsigned, CPoint pt) {
  if (!m_enabled || !m_rect.PtInRect(pt)) return 1;
  const int row = RowAt(pt);
  if (row < 0) return 1;
  // Selects and notifies only for a release over a row inside the control.
  SetCurSel(row);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

int CRecordList::OnControlLButtonDblClk(unsigned, CPoint pt) {
  const int row = RowAt(pt);
  if (row >= 0) SetCurSel(row);
  return 1;
}

int CRecordList::OnControlRButtonUp(unsigned, CPoint pt) {
  if (!m_enabled) return 1;
  // Notifies only when SelectAt yields a row.
  const int row = SelectAt(pt);
  if (row >= 0) SendMessageW(NOTIFY_LIST_CONTEXT, static_cast<unsigned long>(row), 0);
  return 1;
}

LUMET_REGISTER_CONTROL(CRecordList, new ::DUI::CRecordList(parent, id, rect, visible))

}  // namespace DUI
