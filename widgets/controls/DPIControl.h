#pragma once
// The DPI levels as a row of cards: level number, colour band and value, the value
// editable in place with the windowless editor.
//
// Notifications to the parent: 2 a release below a card's colour band (the card becomes the
// selected stage), 9 a release on the band (top 40 pixels; it becomes the selected and the
// colour stage), 30 the value editor opened, 29 it closed with the typed text. The stage a
// 29 belongs to is GetEditItem(), the card whose editor opened, whatever was selected since;
// it is -1 once the list was cleared, and ClearList closes an open editor without a 29.
//
// | state            | event                            | next, notification            |
// |------------------|----------------------------------|-------------------------------|
// | any              | move over card i                 | hover i, band flag by y       |
// | hover i          | press                            | selected i (colour stage in the band); another card than the selected one commits an open editor (29) first; inside i's value rectangle the editor opens (30) |
// | hover i          | release                          | selected i; 9 in the band, else 2 |
// | editor open      | Enter, focus lost, press on another card | closed, 29             |
// | editor open      | Esc, ClearList, SetSelectItem(other) | closed, nothing applied   |
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/Types.h"
#include "widgets/controls/TextEditor.h"
#include "widgets/core/MPanel.h"

namespace DUI {

class DPIControl : public MPanel {
 public:
  struct Stage {
    int value = 0;
    int color = 0;  // COLORREF
    CRect card;     // relative to the control
    CRect edit;     // relative to the control
  };

  DPIControl(MObject* parent, unsigned id, CRect rect, int visible);
  ~DPIControl() override;
  const char* GetClassNameW() const override { return "DPIControl"; }

  int AddItem(int value, int color);
  void ClearList();
  void DeleteAllItems() { ClearList(); }
  void SetDPIValue(int index, int value);
  void SetDPIColorValue(int index, int color);
  // 50 for a negative index, 26000 for one past the end.
  int GetDPIValue(int index) const;
  // 0 for a bad index.
  int GetDPIColorValue(int index) const;
  void SetSelectItem(int index);
  int GetSelectItem() const;
  int GetColorItem() const;
  int GetHoverItem() const;
  bool GetHoverInBand() const;
  int GetItemCount() const;
  // The stage whose editor is open or last closed; -1 when none or the list was cleared.
  int GetEditItem() const;
  std::string GetEditText() const;
  void SetEditText(const std::string& text);
  bool IsEditing() const { return m_editor.IsOpen(); }
  // Colour of the value editor's text (COLORREF).
  void SetEditTextColor(COLORREF color) { m_editColor = color; }
  TextEditor& GetEditor() { return m_editor; }
  // The card and its value rectangle for a stage, relative to the control.
  static CRect CardRect(int index, int height);
  static CRect EditRect(int index);

  static constexpr int kCardWidth = 110;
  static constexpr int kCardPitch = 130;
  static constexpr int kBandHeight = 40;

  long OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) override;
  int SetControlFocus(int focus) override;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlVisible(int visible) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  CPoint Local(CPoint pt) const { return CPoint(pt.x - m_rect.left, pt.y - m_rect.top); }
  int CardAt(CPoint local) const;
  void Relayout();
  void OpenEditor(int index);
  // commit: send 29 (the page applies the text); else close quietly.
  void CloseEditor(bool commit);
  CRect EditorRect(int index) const;
  FontSpec CardFont();

  mutable std::recursive_mutex m_stagesLock;
  std::vector<Stage> m_stages;
  int m_hover = -1;
  int m_hoverInBand = -1;
  int m_colorItem = -1;
  int m_select = 0;
  int m_editItem = -1;
  TextEditor m_editor;
  COLORREF m_editColor;
  bool m_closing = false;
  bool m_opening = false;
};

}  // namespace DUI
