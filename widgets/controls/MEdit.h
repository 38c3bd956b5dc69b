#pragma once
// The text field: an owner-drawn field (skin frame, icon, title or tip) that opens the
// windowless editor over its text rectangle while the user types.
//
// Notifications to the parent: 1 press in the text area (the editor opens), 30 the editor was
// opened, 26 the text changed while typing, 29 once per editing session when it ends (a press
// elsewhere, Tab, Enter in a single line, the window losing the focus, Esc, HideEdit), 9 and 31
// press and release on the icon, 1 then 2 for Space while the field has the focus and is closed.
#include <memory>
#include <string>

#include "platform/gui/Types.h"
#include "widgets/controls/TextEditor.h"
#include "widgets/core/MControlFont.h"

namespace DUI {

class MEdit : public MControlFont {
 public:
  MEdit(MObject* parent, unsigned id, CRect rect, const char* title, int visible, int enabled);
  ~MEdit() override;
  const char* GetClassNameW() const override { return "MEdit"; }

  // Light text on the dark edit background by default.
  static constexpr uint32_t kDefaultTextColor = 0xFFE6F0EE;
  static constexpr COLORREF kDefaultEditBack = 2237735;  // RGB 39, 37, 34
  static constexpr uint32_t kThemeEditBack = 0xFF1A1F23;
  static constexpr uint32_t kTipColor = 0xFF808080;

  // The text: the editor's while it is open, else the title (the same text: typing updates it).
  std::string GetEditText() const;
  // Replaces the title, and the open editor's text too.
  void SetEditText(const std::string& text);
  void SetTipInfo(const std::string& tip);
  const std::string& GetTipInfo() const { return m_tip; }
  int IsEditFocused() const { return m_editor.IsOpen() ? 1 : 0; }
  // The text as it is drawn: the tip when empty, password characters in password mode.
  std::string GetTitleEx() const;

  // Settings take effect at the next opening, and at once on an open editor.
  void EnablePassWord(int on);
  void SetPassWordChar(char32_t c);
  char32_t GetPassWordChar() const { return m_passwordChar; }
  void SetNumberOnly(int on);
  void SetReadOnly(int on);
  void EnableMultLine(int on);
  void EnableCharMessage(int on);
  // In UTF-16 code units; the title is cut to it.
  void SetLimitText(int limit);
  int GetLimitText() const { return m_limit; }
  // COLORREF; -1 = the theme's.
  void SetEditBKColor(long color);
  long GetEditBKColor() const { return m_editBack; }
  void SetIconImage(const char* file, int count);
  CRect GetIconRect() const { return m_iconRect; }
  // An explicit text rectangle (relative to the control); empty = computed.
  void SetTextRect(CRect rect);
  CRect GetTextRect() const;
  // The computed text rectangle: the control inset by 6, less the icon.
  CRect CalcTextRect() const;

  void ShowEdit();
  void HideEdit();
  TextEditor& GetEditor() { return m_editor; }
  int GetState() const { return m_state; }

  long OnWindowMessage(unsigned msg, unsigned long wParam, long lParam) override;
  int SetControlFocus(int focus) override;

 protected:
  void DrawControl(HDC& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlVisible(int visible) override;
  void SetControlEnabled(int enabled) override;
  void SetControlTitle(const char* title) override;
  int OnControlMouseMove(unsigned flags, CPoint pt) override;
  int OnControlSetCursor(unsigned flags, CPoint pt) override;
  int OnControlLButtonDown(unsigned flags, CPoint pt) override;
  int OnControlLButtonUp(unsigned flags, CPoint pt) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint pt) override;
  int OnControlKeyDown(unsigned key, unsigned repeat, unsigned modifiers) override;

  // Hooks for fields built on this one: the editor's style and the end of a session.
  virtual TextEditorStyle MakeStyle();
  virtual void OnEditClosed() {}

  void CloseEditor(bool restore);
  void LayoutIcon();
  void SetState(int state);

  TextEditor m_editor;
  std::string m_tip;
  std::string m_openText;
  int m_password = 0;
  char32_t m_passwordChar = U'\u2022';
  int m_numberOnly = 0;
  int m_readOnly = 0;
  int m_multiLine = 0;
  int m_charMessages = 1;
  int m_limit = 120;
  long m_editBack = static_cast<long>(kDefaultEditBack);
  CRect m_textRect;  // explicit, relative to the control
  CRect m_iconRect;  // control coordinates
  struct ImgResInfo* m_icon = nullptr;
  int m_iconCount = 1;
  int m_state = 0;
  bool m_iconPressed = false;
  bool m_pressInside = false;  // a press on the open field: keep it open across the focus move
  bool m_opening = false;
  bool m_closing = false;
  bool m_openedOnce = false;
};

}  // namespace DUI
