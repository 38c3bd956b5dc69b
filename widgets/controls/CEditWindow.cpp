#include "widgets/controls/CEditWindow.h"

#include "base/Text.h"

namespace DUI {

CEditWindow::CEditWindow(MControl* host) : m_editor(host) {
  m_editor.onCloseRequest = [this](TextEditor::CloseReason why) {
    if (onClose) onClose(why == TextEditor::CloseReason::Commit);
  };
}

void CEditWindow::Open(CRect rect, const std::string& text) {
  TextEditorStyle style;
  // Opened without a limit so that the text is taken whole; the limit follows for typing.
  style.limit = 0;
  style.text = Color::FromCOLORREF(0x050505);
  style.back = Color(0xFFFFFFFF);
  style.selection = Color(0xFF49FFE6);
  style.selectedText = Color(0xFF050505);
  style.font = m_font;
  m_editor.Open(rect, text, style, false);
  style.limit = m_limit;
  m_editor.SetStyle(style);
}

void CEditWindow::SetText(const std::string& text) {
  m_editor.SetText(m_limit > 0 ? base::CutUtf16(text, m_limit) : text);
}

}  // namespace DUI
