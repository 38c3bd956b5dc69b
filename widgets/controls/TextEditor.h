#pragma once
// The windowless text editor that edit fields put over themselves while the user types: UTF-8
// text with the caret and the selection on character boundaries, keyboard and pointer editing,
// the clipboard, the blinking caret of the window's paint manager and the platform's text
// input. The hosting control owns it, routes the window's key and character messages to it
// while it is open, forwards its own pointer events, and draws it inside its own drawing.
//
// Coordinates are those of the host control (its parent's content space), like the host's own
// rectangle; the caret is placed in window coordinates through every enclosing panel.
#include <functional>
#include <string>

#include "widgets/core/MControlFont.h"

namespace DUI {

struct TextEditorStyle {
  bool multiLine = false;
  bool password = false;
  char32_t passwordChar = U'\u2022';
  bool numberOnly = false;
  bool readOnly = false;
  // Off: the keyboard edits nothing (typing, paste, cut, Backspace, Delete); moving and
  // copying still work.
  bool charMessages = true;
  size_t limit = 120;  // UTF-16 code units, 0 = none
  unsigned align = DT_LEFT;
  Color text = Color(0xFFE6F0EE);
  Color back = Color(0);  // alpha 0: nothing is filled behind the text
  Color selection = Color(0xFF49FFE6);
  Color selectedText = Color(0xFF050505);
  FontSpec font;
};

class TextEditor {
 public:
  // Why the editor asks its host to close it.
  enum class CloseReason { Commit, Cancel };

  explicit TextEditor(MControl* host);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // The host is told of every change of the text by the user (not by SetText) and of keys
  // that end the editing (Enter in a single line, Tab, Esc).
  std::function<void()> onTextChanged;
  std::function<void(CloseReason)> onCloseRequest;

  // Opens over rect (host coordinates) with the text; selectAll selects everything, else the
  // caret goes to the end. Starts the caret and the platform's text input.
  void Open(CRect rect, const std::string& text, const TextEditorStyle& style, bool selectAll);
  // Stops the caret and the text input. The text stays readable.
  void Close();
  bool IsOpen() const { return m_open; }

  void SetRect(CRect rect);
  CRect GetRect() const { return m_rect; }
  void SetStyle(const TextEditorStyle& style);
  const TextEditorStyle& GetStyle() const { return m_style; }

  const std::string& GetText() const { return m_text; }
  // Replaces the text (cut to the limit at a character boundary); the caret goes to the end.
  void SetText(const std::string& text);
  // Byte offsets into the text; the selection runs between anchor and caret.
  size_t GetCaret() const { return m_caret; }
  size_t GetAnchor() const { return m_anchor; }
  std::string GetSelectedText() const;
  void SetSelection(size_t anchor, size_t caret);
  void SelectAll() { SetSelection(0, m_text.size()); }

  // Editing operations, also used by the key handler. They return true when something changed.
  bool InsertText(const std::string& utf8, bool typed);
  bool DeleteSelection();
  bool Copy() const;
  bool Cut();
  bool Paste();

  // Modifier bits of OnKeyDown.
  enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };
  // The modifier bits held now.
  static unsigned HeldModifiers();
  // Input while open. Keys: virtual-key code and the modifier bits. Returns 1 when taken.
  int OnKeyDown(unsigned key, unsigned modifiers);
  int OnChar(char32_t cp);
  void OnButtonDown(CPoint pt, bool extend);
  void OnButtonMove(CPoint pt);
  void OnButtonUp();
  void OnDoubleClick(CPoint pt);
  bool IsDragging() const { return m_dragging; }

  // Draws the background, text, selection; the caret is the paint manager's.
  void Draw(HDC& dc);
  // The text as the editor shows it (password characters in password mode).
  std::string DisplayText() const;
  // The byte offset of the character boundary nearest to the point.
  size_t OffsetAtPoint(CPoint pt) const;
  // Host-coordinate top-left of the caret.
  CPoint CaretPoint() const;

  // Character boundary helpers over UTF-8.
  static size_t NextBoundary(const std::string& s, size_t pos);
  static size_t PrevBoundary(const std::string& s, size_t pos);

 private:
  struct Line {
    size_t begin, end;  // byte range without the line break
  };
  std::vector<Line> Lines() const;
  size_t LineOf(size_t offset) const;
  int LineHeight() const;
  int TextWidth(const std::string& s) const;
  // x of the caret at a byte offset within its line, relative to the line's drawing origin,
  // and the offset nearest to an x: by what is on screen, in text of either direction.
  int XInLine(const Line& line, size_t offset) const;
  size_t OffsetInLine(const Line& line, int x) const;
  int LineWidth(const Line& line) const;
  bool IsRightToLeft(const Line& line) const;
  size_t ShownOffset(const Line& line, size_t offset) const;
  size_t TextOffset(const Line& line, size_t shown) const;
  // The caret one character left (direction < 0) or right on screen.
  size_t VisualStep(const Line& line, int direction) const;
  // The end of the selection that lies that way on screen.
  size_t SelectionEnd(int direction) const;
  int LineOriginX(const Line& line) const;
  int LineTopY(size_t index) const;
  std::string DisplayOf(size_t begin, size_t end) const;
  size_t WordLeft(size_t pos) const;
  size_t WordRight(size_t pos) const;
  void MoveCaret(size_t to, bool extend);
  void Changed();
  void ScrollToCaret();
  void PlaceCaret();
  void Repaint();
  bool CanEditByKeyboard() const { return !m_style.readOnly && m_style.charMessages; }
  std::string Filter(const std::string& in, bool typed) const;

  MControl* m_host;
  TextEditorStyle m_style;
  CRect m_rect;
  std::string m_text;
  size_t m_caret = 0;
  size_t m_anchor = 0;
  int m_goalX = -1;  // column kept by Up/Down
  int m_scrollX = 0;
  int m_scrollY = 0;
  bool m_open = false;
  bool m_dragging = false;
  mutable int m_lineHeight = 0;
  mutable FontSpec m_lineHeightFont;
};

// The control's rectangle in window coordinates: its own rectangle moved by the scroll
// offsets of every enclosing panel.
CRect WindowRectOf(const MControl* control, CRect rect);

}  // namespace DUI
