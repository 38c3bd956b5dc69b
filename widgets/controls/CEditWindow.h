#pragma once
// The in-place editor of the list controls: a TextEditor drawn over a row by its list, never a
// window of its own, so opening it activates nothing and takes no focus from another window.
//
// The limit applies to what the user types or pastes, never to the text it opens with: a
// longer name (an imported one) is shown whole and kept unless the user edits it.
#include <functional>
#include <string>

#include "widgets/controls/TextEditor.h"

namespace DUI {

class CEditWindow {
 public:
  explicit CEditWindow(MControl* host);
  CEditWindow(const CEditWindow&) = delete;
  CEditWindow& operator=(const CEditWindow&) = delete;

  // UTF-16 units; 0 none.
  void SetLimitText(size_t limit) { m_limit = limit; }
  size_t GetLimitText() const { return m_limit; }
  void SetFont(const FontSpec& font) { m_font = font; }

  // Opens over rect (host coordinates) with the text whole, the caret at its end.
  void Open(CRect rect, const std::string& text);
  void Close() { m_editor.Close(); }
  bool IsOpen() const { return m_editor.IsOpen(); }
  void SetRect(CRect rect) { m_editor.SetRect(rect); }
  std::string GetText() const { return m_editor.GetText(); }
  // Replaces the text; the limit applies, as to a paste.
  void SetText(const std::string& text);
  TextEditor& Editor() { return m_editor; }

  // Enter (and Tab) ask to commit, Esc to cancel.
  std::function<void(bool commit)> onClose;

 private:
  TextEditor m_editor;
  size_t m_limit = 120;
  FontSpec m_font;
};

}  // namespace DUI
