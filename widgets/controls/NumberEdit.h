#pragma once
// The small numeric steppers: an increment button (id 20) at the left, a decrement button
// (id 21) at the right, and the value between them, typed in place as a number-only field.
//
// Code 2 when a button changed the value; code 29 when typing ended (the typed value clamped
// to the range and written back); other notifications of the buttons pass unchanged. Up and
// Down step while the stepper has the focus.
#include <string>

#include "widgets/controls/MEdit.h"
#include "widgets/core/MPanel.h"

namespace DUI {

class CImageButton;

class NumberEdit : public MPanel {
 public:
  NumberEdit(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "NumberEdit"; }

  static constexpr unsigned kAddId = 20;
  static constexpr unsigned kSubtractId = 21;
  static constexpr unsigned kEditId = 22;

  void InitControl(PaintManager* manager) override;
  long OnMessage(unsigned id, unsigned code, unsigned long wParam, long lParam) override;
  long OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) override;

  void SetRange(int min, int max);
  int GetMin() const { return m_min; }
  int GetMax() const { return m_max; }
  // The value as the title reads, clamped to the range.
  int GetValue() const;
  std::string GetEditText() const;
  void SetEditText(const std::string& text);
  void SetEditFont(const char* face, int size, int style);
  void SetEditBKColor(long color);
  void SetTextRect(CRect rect);
  CRect GetTextRect() const;
  // Steps by delta within the range; code 2 when the text changed.
  void Step(int delta);
  MEdit* GetEdit() const { return m_edit; }

 protected:
  void SetControlRect(CRect rect) override;
  void SetControlTitle(const char* title) override;
  void SetControlEnabled(int enabled) override;
  void DrawControl(HDC& dc, CRect clip) override;

  void Layout();
  std::string Clamped(const std::string& text) const;

  int m_min = 0;
  int m_max = 20;
  CImageButton* m_add = nullptr;
  CImageButton* m_subtract = nullptr;
  MEdit* m_edit = nullptr;
  CRect m_textRect;  // relative to the control; empty = between the buttons
  long m_editBack = 6311482;
};

class NumberEdit2 : public NumberEdit {
 public:
  NumberEdit2(MObject* parent, unsigned id, CRect rect, int visible);
  const char* GetClassNameW() const override { return "NumberEdit2"; }
};

}  // namespace DUI
