#pragma once
// The recorded events of a macro: row number, an event icon by type, the event text. The
// macro page stores the four values of every row (text, type, value, time stamp), read as
// values through GetRecordItems.
//
// Notifications: 1 (left press: wParam = the row, -1 over empty space), 2 (left release on a
// row), 5 (right release on a row: wParam = the row), 8 from the scroll bar.
// Icon frames, in pairs (plain, selected): type 1 -> 6, 4..7 -> 4, 8..12 -> 0, others -> 2.
#include <string>
#include <vector>

#include "widgets/controls/RowList.h"

namespace DUI {

struct RecordItem {
  std::string text;
  int type = 0;
  int value = 0;
  int timeStamp = 0;
  bool operator==(const RecordItem&) const = default;
};

class CRecordList : public RowListOf<RecordItem> {
 public:
  CRecordList(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "CRecordList"; }

  int AddString(const std::string& text, int type, int value, int timeStamp);
  // -1 or an empty list appends, else inserts before the row (0..count); the time-stamp
  // selection goes back to 0. -1 for an index out of range.
  int InsertString(int index, const std::string& text, int type, int value, int timeStamp);
  void DeleteTimeStamp(int timeStamp);
  int GetEventCount() const;
  int GetSelectEvent() const;
  bool GetRecordInfo(int index, std::string& text, int& type, int& value, int& timeStamp) const;
  int SetRecordInfo(int index, const std::string& text, int type, int value, int timeStamp);
  void SetRecordInfo(int timeStamp, int type, const std::string& text, int value);
  int GetRecrodTimeStamp(int index) const;
  bool UpdateDelayTime(int time);
  void UpdateTimeStamp(int type, int key, int time);
  void SetTimeStampSelect(int timeStamp);
  int GetTimeStampSelect() const { return m_timeStampSelect; }
  void MoveTop(int index);
  void MoveBottom(int index);
  // The rows as values: a copy that stays valid whatever happens to the list afterwards.
  std::vector<RecordItem> GetRecordItems() const;

  int SetItemImage(const char* file, int count);
  int SetMoreImage(const char* file, int count);
  // The event icon strip.
  int SetImage(const char* file, int count) override;
  // The icon frame row i shows now.
  int IconFrame(int i) const;

 protected:
  void DrawRow(HDC& dc, int i, CRect r, bool editing) override;
  bool MovesNotify() const override { return true; }
  int EditInsetLeft() const override { return 6; }
  int EditInsetRight() const override { return 6; }

  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint pt) override;
  int OnControlRButtonUp(unsigned flags, CPoint pt) override;

  int m_timeStampSelect = 0;
  SkinStrip m_icons;
  SkinStrip m_more;
};

}  // namespace DUI
