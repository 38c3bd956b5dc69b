#pragma once
// What the three list controls (MacroList, DListBox, CRecordList) share: rows drawn by the
// list itself over the panel's vertical bar, the scroll model, the wheel, hit testing, the
// list keys and the in-place editor.
//
// Scroll model: content height = count × item height (64 bits, kept within int); the bar is
// shown exactly when the control is lower than the content; its maximum is the content
// height; the content offset is position × (content − control height) / maximum.
//
// Keys (the list is a tab stop; keys count only while it has the focus):
//   Up, Down, Home, End, Page Up, Page Down   move the selection into view; code 2 when
//                                             MovesNotify() (not in DListBox, where 2 means
//                                             "chosen")
//   Enter                                     code 2 (with a selection)
//   Menu key, Shift+F10                       code 5 with the selection
//   F2                                        opens the in-place editor (show-edit on)
// In-place editor: Enter or focus loss commits (code 29, lParam = the edited row, only when
// the text changed), Esc restores the text and sends nothing; deleting rows cancels it.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "widgets/controls/CEditWindow.h"
#include "widgets/controls/SkinStrip.h"
#include "widgets/core/MPanel.h"

namespace DUI {

inline constexpr unsigned NOTIFY_LIST_EDITED = 29;
inline constexpr unsigned NOTIFY_LIST_CONTEXT = 5;
inline constexpr unsigned NOTIFY_LIST_EDITBUTTON = 9;

class RowList : public MPanel {
 public:
  RowList(MObject* parent, unsigned id, CRect rect, int visible);
  ~RowList() override;

  int GetItemCount() const;
  int GetCurSel() const;
  // -1..count-1 accepted (1), else 0; repaints when it changed; no notification.
  int SetCurSel(int index);
  int GetHoverItem() const;
  // Kept at 1 or more.
  void SetItemHeight(int height);
  int GetItemHeight() const { return m_itemHeight; }
  // Multiplies the drawn row height; kept above 0.
  void SetScaleValue(float scale);
  float GetScaleValue() const { return m_scale; }
  void EnableShowEdit(int on) { m_showEdit = on ? 1 : 0; }
  int IsShowEdit() const { return m_showEdit; }
  CRect GetItemRect(int) const { return CRect(); }

  // The in-place editor.
  bool IsEditing() const { return m_edit.IsOpen(); }
  int GetEditItem() const { return m_editRow; }
  std::string GetEditText() const { return m_edit.IsOpen() ? m_edit.GetText() : std::string(); }
  void SetEditText(const std::string& text) {
    if (m_edit.IsOpen()) m_edit.SetText(text);
  }
  CEditWindow& GetEditWindow() { return m_edit; }
  // Opens the editor on the selection (show-edit on, enabled, a selection).
  void OpenEditor();
  // Closes the editor: commit (code 29 when the text changed) or restore. force 0 keeps an
  // editor that is on the selected row open.
  void HideEdit(int force, bool commit = true);

  // The row under a point of the parent's space, -1 for none.
  int RowAt(CPoint pt) const;
  // Row i in the parent's space at the current scroll position (pitch = item height).
  CRect RowRect(int i) const;
  // Scrolls so that the row is fully visible.
  void EnsureVisible(int row);
  // The pixel offset of the content; 0 when everything fits.
  int ContentOffset() const { return GetOffsetY(); }

  int PtInRect(CPoint pt) override;

 protected:
  virtual int Count() const = 0;
  virtual std::string RowText(int i) const = 0;
  virtual void SetRowText(int i, const std::string& text) = 0;
  // Draws row i into the cache at r (control-local), highlighted or not.
  virtual void DrawRow(HDC& dc, int i, CRect r, bool editing) = 0;
  virtual bool MovesNotify() const = 0;
  virtual size_t EditLimit() const { return 120; }
  // Horizontal insets of the editor within the row.
  virtual int EditInsetLeft() const { return 15; }
  virtual int EditInsetRight() const { return 50; }

  using Lock = std::lock_guard<std::recursive_mutex>;

  // After a change of the row count: the scroll model again, the drawn range reset.
  void RowsChanged();
  // Rows went away: hover, selection and the drawn range go back to -1 and an edit is
  // cancelled (its row may be gone or moved).
  void RowsRemoved();
  // Rows at or after `at` moved down by one: selection, hover and the edited row follow.
  // Called under the rows' lock.
  void RowInsertedAt(int at);
  // Selects the row under a point (-1 outside every row), repainting on a change; the row.
  int SelectAt(CPoint pt);
  // Loads an image strip into one of the list's strips; 1 (and a repaint) when it loaded.
  int LoadStrip(SkinStrip& strip, const char* file, int count);
  // The row's background: the row strip as a nine-grid, frame 1 when lit.
  void DrawRowStrip(HDC& dc, CRect r, bool lit);
  int DrawnRowHeight() const;
  CRect LocalRow(int i) const;
  void Repaint() { UpdateControl(1, 0); }
  FontSpec ListFont();

  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlScroll(int bar, unsigned dir, CPoint pt) override;
  int SetControlFocus(int focus) override;
  long OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) override;
  int OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  // Moves the selection by a key; returns the new selection.
  int MoveSelection(unsigned key);

  mutable std::recursive_mutex m_rowsLock;
  int m_hover = -1;
  int m_select = -1;
  int m_itemHeight = 36;
  float m_scale = 1.0f;
  int m_showEdit = 0;
  int m_editRow = -1;
  bool m_drawn = false;
  bool m_opening = false;
  std::string m_editOriginal;
  CEditWindow m_edit;
  SkinStrip m_rowStrip;
};

// A RowList over rows held as values (Row has a `text`, the text the editor renames).
template <class Row>
class RowListOf : public RowList {
 public:
  using RowList::RowList;

  // 1 when the row existed.
  int DeleteItem(int index) {
    {
      Lock lock(m_rowsLock);
      if (index < 0 || index >= Count()) return 0;
      m_rows.erase(m_rows.begin() + index);
    }
    RowsRemoved();
    return 1;
  }

  void DeleteAllItems() {
    {
      Lock lock(m_rowsLock);
      m_rows.clear();
    }
    RowsRemoved();
    if (m_vbar) m_vbar->SetScrollCurrentPos(0);
  }

  // 1 when both rows exist and differ; the selection stays where it was.
  int SwapItem(int a, int b) {
    Lock lock(m_rowsLock);
    if (a == b || a < 0 || b < 0 || a >= Count() || b >= Count()) return 0;
    std::swap(m_rows[static_cast<size_t>(a)], m_rows[static_cast<size_t>(b)]);
    return 1;
  }

 protected:
  int Count() const override { return static_cast<int>(m_rows.size()); }
  std::string RowText(int i) const override { return m_rows[static_cast<size_t>(i)].text; }
  void SetRowText(int i, const std::string& text) override { m_rows[static_cast<size_t>(i)].text = text; }

  // -1 or an empty list appends; else the row goes before index 0..count-1 (0..count when
  // `endIndex`); another index adds nothing and gives -1. Returns the new row's index. The
  // caller calls RowsChanged.
  int InsertRow(int index, Row row, bool endIndex) {
    Lock lock(m_rowsLock);
    const int count = Count();
    int at = index;
    if (index == -1 || count == 0)
      at = count;
    else if (index < -1 || index > (endIndex ? count : count - 1))
      return -1;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    RowInsertedAt(at);
    return at;
  }

  // A copy that stays valid whatever happens to the list afterwards.
  std::vector<Row> CopyRows() const {
    Lock lock(m_rowsLock);
    return m_rows;
  }

  std::vector<Row> m_rows;
};

}  // namespace DUI
