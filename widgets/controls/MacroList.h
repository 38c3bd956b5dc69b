#pragma once
// MacroList (one row per macro: name, data, an edit button at the row's right end) and
// DListBox (a plain list with centred text). Rows are values owned by the list.
//
// Notifications: MacroList 2 (left release on a row) or 9 (on its edit button), 5 (right
// release: wParam = the row under the pointer, -1 over empty space), 29 (in-place rename
// committed, lParam = the renamed row); DListBox 2 (left release on a row: chosen), 5, 29.
// The in-place editor opens after EnableShowEdit(1) by a double click (MacroList), a right
// press (DListBox) or F2; its limit is 30 UTF-16 units in MacroList, 120 in DListBox.
#include <string>
#include <vector>

#include "widgets/controls/RowList.h"

namespace DUI {

struct MacroRow {
  std::string text;
  int image = 0;  // kept, not drawn
  long data = 0;
};

class MacroList : public RowListOf<MacroRow> {
 public:
  using Row = MacroRow;

  MacroList(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "MacroList"; }

  int AddString(const std::string& text, int image = 0) { return InsertString(-1, text, image, 0); }
  int AddString(const std::string& text, long data, int image) { return InsertString(-1, text, image, data); }
  // -1 (or an empty list) appends; 0..count-1 inserts before that row; else -1, nothing added.
  int InsertString(int index, const std::string& text, int image, long data);
  std::string GetItemText(int index) const;
  int ModifyItemString(int index, const std::string& text);
  long GetItemData(int index) const;
  int SetItemData(int index, long data);
  long GetCurData() const;
  int SetCurData(long data);
  int FindString(const std::string& text) const;
  int FindItemData(long data) const;
  std::vector<Row> GetRows() const;

  // Row background strip (frame 0 plain, frame 1 highlighted).
  int SetImage(const char* file, int count) override;
  // The edit button's image, always 4 frames; only its size places the button.
  int SetEditImage(const char* file, int unused = 4);
  // The edit button of row i in the parent's space (empty without an image).
  CRect EditButtonRect(int i) const;

 protected:
  void DrawRow(HDC& dc, int i, CRect r, bool editing) override;
  bool MovesNotify() const override { return true; }
  size_t EditLimit() const override { return 30; }
  virtual bool Centred() const { return false; }
  virtual bool ScrollsToEndOnInsert() const { return true; }

  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint pt) override;
  int OnControlRButtonDown(unsigned flags, CPoint pt) override;
  int OnControlRButtonUp(unsigned flags, CPoint pt) override;

  SkinStrip m_editImage;
};

class DListBox : public MacroList {
 public:
  DListBox(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "DListBox"; }

 protected:
  bool MovesNotify() const override { return false; }
  size_t EditLimit() const override { return 120; }
  // Centred unless SetAlignment(DT_LEFT) asked otherwise (the file dialog's list).
  bool Centred() const override { return m_hAlign == DT_CENTER; }
  bool ScrollsToEndOnInsert() const override { return false; }
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint pt) override;
  int OnControlRButtonDown(unsigned flags, CPoint pt) override;
};

}  // namespace DUI
