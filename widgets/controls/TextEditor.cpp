/*
 * Edits text in place for a host control, in one line or several, as UTF-8 with caret and anchor
 * kept as byte offsets. Every change of the text goes through InsertText or DeleteSelection, which
 * end in Changed: the view scrolls to the caret, the native caret moves, the host repaints and
 * onTextChanged fires. Layout is not stored; each call splits the text into lines and measures the
 * shown string, which is masked for passwords, through the platform's text helpers. Key, character
 * and mouse handlers do nothing until Open. Close hides the caret and stops native text input, and
 * Enter, Esc and Tab only ask the host through onCloseRequest.
 */
#include "widgets/controls/TextEditor.h"

#include <cairo.h>

#include <algorithm>

#include "base/Text.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Native.h"
#include "widgets/core/MPanel.h"
#include "widgets/core/MRender.h"
#include "widgets/core/PaintManager.h"

namespace DUI {

namespace {

// The blanks for word movement and double-click selection: space, tab, line feed, the ideographic
// space and the no-break space.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == 0x3000 || c == 0xA0; }

// Decodes the character that starts at byte pos; past the end it gives 0, which IsSpace treats as
// a non-blank.
char32_t CharAt(const std::string& s, size_t pos) {
  size_t p = pos;
  return pos < s.size() ? base::DecodeUtf8(s, p) : 0;
}

}  // namespace

// Takes a rectangle into the window's space by removing the scroll offset of each panel among the
// control's ancestors; the walk stops at the first ancestor that is not a control.
CRect WindowRectOf(const MControl* control, CRect rect) {
  for (MObject* p = control ? control->GetParantObject() : nullptr; p;) {
    auto* c = dynamic_cast<MControl*>(p);
    if (!c) break;
    if (auto* panel = dynamic_cast<MPanel*>(c)) rect.OffsetRect(-panel->GetOffsetX(), -panel->GetOffsetY());
    p = c->GetParantObject();
  }
  return rect;
}

TextEditor::TextEditor(MControl* host) : m_host(host) {}

// Destroying an open editor hides its caret and stops native text input, as Close does.
TextEditor::~TextEditor() {
  if (m_open) Close();
}

// The byte offset just after the character at pos, capped at the size so that a cut-off sequence
// at the end cannot step past the string.
size_t TextEditor::NextBoundary(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t p = pos;
  base::DecodeUtf8(s, p);
  return std::min(p, s.size());
}

// Example: in "aé" (bytes 61 C3 A9), pos 3 steps back to byte 2, a continuation byte, and then to
// 1; decoding from 1 ends at 3, so 1 is returned.
size_t TextEditor::PrevBoundary(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  pos = std::min(pos, s.size());
  size_t p = pos - 1;
  // Step back over continuation bytes, at most three, to the lead byte.
  for (int n = 0; n < 3 && p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80; ++n) --p;
  // Only a lead byte whose sequence ends exactly at pos is a boundary; else one byte back.
  size_t q = p;
  base::DecodeUtf8(s, q);
  return q == pos ? p : pos - 1;
}

// Scroll, drag and the remembered column are reset before the text is loaded, so the caret starts
// at the end of the text or the whole text is selected.
void TextEditor::Open(CRect rect, const std::string& text, const TextEditorStyle& style, bool selectAll) {
  m_style = style;
  m_rect = rect;
  m_scrollX = m_scrollY = 0;
  m_dragging = false;
  m_goalX = -1;
  SetText(text);
  if (selectAll) SelectAll();
  // The editor is marked open only after SetText, so SetText does not scroll or repaint yet; the
  // calls below then run once on the complete state.
  m_open = true;
  PaintManager* pm = m_host ? m_host->GetManager() : nullptr;
  if (pm) {
    // The caret is as tall as a line, capped by the rectangle's height and never below 1.
    pm->CreateCaret(1, std::min(LineHeight(), std::max(rect.Height(), 1)));
    pm->ShowCaret(1);
  }
  ScrollToCaret();
  PlaceCaret();
  Repaint();
}

void TextEditor::Close() {
  if (!m_open) return;
  m_open = false;
  m_dragging = false;
  PaintManager* pm = m_host ? m_host->GetManager() : nullptr;
  if (pm) {
    // The caret is hidden only when it belongs to the host, so a caret that another control owns
    // is left alone.
    if (pm->GetCurrentCaretObject() == m_host) pm->ShowCaret(0);
    if (pm->GetPaintWnd()) Native::StopTextInput(pm->GetPaintWnd());
  }
  Repaint();
}

void TextEditor::SetRect(CRect rect) {
  m_rect = rect;
  if (m_open) {
    ScrollToCaret();
    PlaceCaret();
  }
}

void TextEditor::SetStyle(const TextEditorStyle& style) {
  m_style = style;
  // Clearing the cached height makes LineHeight measure again with the new font.
  m_lineHeight = 0;
  if (m_open) {
    ScrollToCaret();
    PlaceCaret();
    Repaint();
  }
}

// Shapes incoming text to what the field accepts. A single-line field keeps what comes before the
// first break; a multi-line field turns CR, LF and CR LF into one '\n'. Other control characters
// are dropped, except that a pasted tab becomes a space. In a number-only field any non-digit
// rejects the whole input. Example: "ab\r\ncd" gives "ab" in one line and "ab\ncd" in several.
std::string TextEditor::Filter(const std::string& in, bool typed) const {
  // Text from outside may be malformed: one pass through UTF-16 makes every byte a character.
  std::string s = base::IsValidUtf8(in) ? in : base::Utf16ToUtf8(base::Utf8ToUtf16(in));
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const size_t start = pos;
    const char32_t c = base::DecodeUtf8(s, pos);
    if (c == '\r') {
      if (pos < s.size() && s[pos] == '\n') continue;  // CR LF is one break
      if (!m_style.multiLine) break;
      out += '\n';
      continue;
    }
    if (c == '\n') {
      if (!m_style.multiLine) break;  // a single line takes a paste up to its first break
      out += '\n';
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      if (c == '\t' && !typed) out += ' ';
      continue;
    }
    if (m_style.numberOnly && (c < '0' || c > '9')) return std::string();
    out.append(s, start, pos - start);
  }
  return out;
}

// Replaces the selection with the filtered text and leaves the caret after it. The limit counts
// UTF-16 units outside the selection. Example: limit 10 and a text of 8 units with 2 of them
// selected leave kept 6 and room 4, so a 6-unit paste is cut to 4 units. Returns false when
// nothing was inserted.
bool TextEditor::InsertText(const std::string& utf8, bool typed) {
  if (m_style.readOnly) return false;
  std::string ins = Filter(utf8, typed);
  if (ins.empty()) return false;
  const size_t a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
  if (m_style.limit > 0) {
    const size_t kept = base::Utf16Length(m_text) - base::Utf16Length(std::string_view(m_text).substr(a, b - a));
    const size_t room = kept >= m_style.limit ? 0 : m_style.limit - kept;
    ins = base::CutUtf16(ins, room);
    if (ins.empty()) return false;
  }
  m_text.replace(a, b - a, ins);
  m_caret = m_anchor = a + ins.size();
  Changed();
  return true;
}

// Backspace and Delete set the anchor first, so single characters and words are removed here too;
// false when read-only or nothing is selected.
bool TextEditor::DeleteSelection() {
  if (m_style.readOnly || m_anchor == m_caret) return false;
  const size_t a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
  m_text.erase(a, b - a);
  m_caret = m_anchor = a;
  Changed();
  return true;
}

std::string TextEditor::GetSelectedText() const {
  const size_t a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
  return m_text.substr(a, b - a);
}

bool TextEditor::Copy() const {
  // A password never leaves the field.
  if (m_style.password || m_anchor == m_caret) return false;
  return Native::SetClipboardText(GetSelectedText());
}

bool TextEditor::Cut() {
  if (m_style.password || !CanEditByKeyboard() || m_anchor == m_caret) return false;
  // The selection is deleted only after the clipboard has taken it, so a failed copy loses no
  // text.
  if (!Native::SetClipboardText(GetSelectedText())) return false;
  return DeleteSelection();
}

bool TextEditor::Paste() {
  if (!CanEditByKeyboard()) return false;
  return InsertText(Native::GetClipboardText(), false);
}

// Malformed UTF-8 is repaired and the text cut to the limit. Unlike typed or pasted text it skips
// Filter and Changed, so line breaks stay even in a single-line field and onTextChanged does not
// fire.
void TextEditor::SetText(const std::string& text) {
  std::string t = base::IsValidUtf8(text) ? text : base::Utf16ToUtf8(base::Utf8ToUtf16(text));
  if (m_style.limit > 0) t = base::CutUtf16(t, m_style.limit);
  m_text = std::move(t);
  m_caret = m_anchor = m_text.size();
  m_goalX = -1;
  if (m_open) {
    ScrollToCaret();
    PlaceCaret();
    Repaint();
  }
}

// Both ends are clamped to the text and moved back to a character's first byte, so callers may
// pass any byte offset.
void TextEditor::SetSelection(size_t anchor, size_t caret) {
  auto snap = [this](size_t p) {
    p = std::min(p, m_text.size());
    while (p > 0 && p < m_text.size() && (static_cast<unsigned char>(m_text[p]) & 0xC0) == 0x80) --p;
    return p;
  };
  m_anchor = snap(anchor);
  m_caret = snap(caret);
  if (m_open) {
    ScrollToCaret();
    PlaceCaret();
    Repaint();
  }
}

// Skips the rest of the current word, then the blanks after it, and ends at the next word's start
// or at the text's end.
size_t TextEditor::WordRight(size_t pos) const {
  while (pos < m_text.size() && !IsSpace(CharAt(m_text, pos))) pos = NextBoundary(m_text, pos);
  while (pos < m_text.size() && IsSpace(CharAt(m_text, pos))) pos = NextBoundary(m_text, pos);
  return pos;
}

// Skips the blanks before pos, then the word before them, and ends at that word's start.
size_t TextEditor::WordLeft(size_t pos) const {
  while (pos > 0) {
    const size_t p = PrevBoundary(m_text, pos);
    if (!IsSpace(CharAt(m_text, p))) break;
    pos = p;
  }
  while (pos > 0) {
    const size_t p = PrevBoundary(m_text, pos);
    if (IsSpace(CharAt(m_text, p))) break;
    pos = p;
  }
  return pos;
}

// Keeping the anchor while extending lets Shift moves grow or shrink the selection; otherwise both
// ends meet at the new offset.
void TextEditor::MoveCaret(size_t to, bool extend) {
  m_caret = std::min(to, m_text.size());
  if (!extend) m_anchor = m_caret;
  ScrollToCaret();
  PlaceCaret();
  Repaint();
}

// A set high bit in a key's state marks the key as held.
unsigned TextEditor::HeldModifiers() {
  unsigned mods = 0;
  if (Native::GetKeyState(VK_SHIFT) & 0x8000) mods |= kShift;
  if (Native::GetKeyState(VK_CONTROL) & 0x8000) mods |= kCtrl;
  if (Native::GetKeyState(VK_MENU) & 0x8000) mods |= kAlt;
  return mods;
}

// Handles movement and editing keys and returns 1 for every key it takes while open. The lines are
// split once before the switch. Ctrl pressed together with Alt does not count as Ctrl.
int TextEditor::OnKeyDown(unsigned key, unsigned modifiers) {
  if (!m_open) return 0;
  const bool shift = (modifiers & kShift) != 0;
  const bool ctrl = (modifiers & kCtrl) != 0 && (modifiers & kAlt) == 0;
  const bool hasSel = m_anchor != m_caret;
  const std::vector<Line> lines = Lines();
  const size_t li = LineOf(m_caret);
  const bool vertical = key == VK_UP || key == VK_DOWN;
  // Any key other than Up or Down forgets the remembered column.
  if (!vertical) m_goalX = -1;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      // Left and right are on screen: in Arabic text Left goes on through the text.
      const int direction = key == VK_LEFT ? -1 : 1;
      // With a selection and no Shift, the selection collapses to its end that lies that way on
      // screen. Ctrl moves by words, and in a right-to-left line Left goes to the next word in
      // text order.
      if (hasSel && !shift)
        MoveCaret(SelectionEnd(direction), false);
      else if (ctrl)
        MoveCaret((direction < 0) != IsRightToLeft(lines[li]) ? WordLeft(m_caret) : WordRight(m_caret), shift);
      else
        MoveCaret(VisualStep(lines[li], direction), shift);
      return 1;
    }
    case VK_HOME:
      MoveCaret(ctrl ? 0 : lines[li].begin, shift);
      return 1;
    case VK_END:
      MoveCaret(ctrl ? m_text.size() : lines[li].end, shift);
      return 1;
    case VK_UP:
    case VK_DOWN: {
      // A single-line field takes Up and Down without moving.
      if (!m_style.multiLine) return 1;
      // The goal column is the caret's screen x, kept over several Up or Down presses. Example:
      // caret at x 120, Down onto a 60-pixel line lands at its end, and a further Down onto a long
      // line returns to x 120.
      if (m_goalX < 0) m_goalX = LineOriginX(lines[li]) + XInLine(lines[li], m_caret);
      const size_t target = key == VK_UP ? (li == 0 ? 0 : li - 1) : std::min(li + 1, lines.size() - 1);
      // Up on the first line goes to its start; Down on the last line goes to its end.
      if (target == li) {
        MoveCaret(key == VK_UP ? lines[li].begin : lines[li].end, shift);
      } else {
        const int goal = m_goalX;
        MoveCaret(OffsetInLine(lines[target], goal - LineOriginX(lines[target])), shift);
        m_goalX = goal;
      }
      return 1;
    }
    case VK_BACK:
      if (!CanEditByKeyboard()) return 1;
      if (hasSel) {
        DeleteSelection();
      } else if (m_caret > 0) {
        // Ctrl+Backspace reaches back to the start of the word before the caret, plain Backspace
        // one character; DeleteSelection then removes that range.
        m_anchor = ctrl ? WordLeft(m_caret) : PrevBoundary(m_text, m_caret);
        DeleteSelection();
      }
      return 1;
    case VK_DELETE:
      // Shift+Delete cuts even in a field where typing is refused, since Cut makes its own check.
      if (shift && !ctrl) {
        Cut();
        return 1;
      }
      if (!CanEditByKeyboard()) return 1;
      if (hasSel) {
        DeleteSelection();
      } else if (m_caret < m_text.size()) {
        m_anchor = ctrl ? WordRight(m_caret) : NextBoundary(m_text, m_caret);
        DeleteSelection();
      }
      return 1;
    case VK_INSERT:
      if (ctrl && !shift) Copy();
      if (shift && !ctrl) Paste();
      return 1;
    case VK_RETURN:
      // Enter inserts a break in a multi-line field; Ctrl+Enter there, and Enter in a single-line
      // field, ask the host to commit.
      if (m_style.multiLine && !ctrl) {
        if (CanEditByKeyboard()) InsertText("\n", false);
        return 1;
      }
      if (onCloseRequest) onCloseRequest(CloseReason::Commit);
      return 1;
    case VK_ESCAPE:
      if (onCloseRequest) onCloseRequest(CloseReason::Cancel);
      return 1;
    case VK_TAB:
      if (onCloseRequest) onCloseRequest(CloseReason::Commit);
      return 0;  // the window still moves the focus
    default:
      break;
  }
  // Shortcuts are matched by their uppercase letter codes.
  if (ctrl) {
    switch (key) {
      case 'A': SelectAll(); return 1;
      case 'C': Copy(); return 1;
      case 'X': Cut(); return 1;
      case 'V': Paste(); return 1;
      default: break;
    }
  }
  // Other keys come back as characters; the window does not see them while the editor is open.
  return 1;
}

// Each code point is encoded as UTF-8 and inserted as typed text over the selection; control
// characters are skipped here because OnKeyDown handles them as keys.
int TextEditor::OnChar(char32_t cp) {
  if (!m_open) return 0;
  if (!CanEditByKeyboard()) return 1;
  if (cp < 0x20 || cp == 0x7F) return 1;  // control characters come as keys
  std::string s;
  base::AppendUtf8(s, cp);
  InsertText(s, true);
  return 1;
}

// A press places the caret, or extends the selection, and starts a drag that OnButtonMove follows
// until OnButtonUp.
void TextEditor::OnButtonDown(CPoint pt, bool extend) {
  if (!m_open) return;
  m_goalX = -1;
  m_dragging = true;
  MoveCaret(OffsetAtPoint(pt), extend);
}

void TextEditor::OnButtonMove(CPoint pt) {
  if (!m_open || !m_dragging) return;
  const size_t at = OffsetAtPoint(pt);
  if (at != m_caret) MoveCaret(at, true);
}

void TextEditor::OnButtonUp() { m_dragging = false; }

void TextEditor::OnDoubleClick(CPoint pt) {
  if (!m_open) return;
  m_dragging = false;
  const size_t at = OffsetAtPoint(pt);
  // The word (or the run of blanks) the point is in.
  const bool space = IsSpace(CharAt(m_text, at));
  size_t a = at, b = at;
  while (a > 0) {
    const size_t p = PrevBoundary(m_text, a);
    const char32_t c = CharAt(m_text, p);
    // The run also stops at a line break, so a double-click never selects across lines.
    if (c == '\n' || IsSpace(c) != space) break;
    a = p;
  }
  while (b < m_text.size()) {
    const char32_t c = CharAt(m_text, b);
    if (c == '\n' || IsSpace(c) != space) break;
    b = NextBoundary(m_text, b);
  }
  SetSelection(a, b);
}

// --- layout ----------------------------------------------------------------------------------

std::vector<TextEditor::Line> TextEditor::Lines() const {
  // Each line is a byte range without its '\n', and a break at the end adds an empty last line. A
  // single-line field is one line over the whole text, even when SetText left breaks in it.
  std::vector<Line> out;
  size_t begin = 0;
  if (m_style.multiLine) {
    for (size_t p = m_text.find('\n'); p != std::string::npos; p = m_text.find('\n', begin)) {
      out.push_back({begin, p});
      begin = p + 1;
    }
  }
  out.push_back({begin, m_text.size()});
  return out;
}

size_t TextEditor::LineOf(size_t offset) const {
  if (!m_style.multiLine) return 0;
  size_t n = 0;
  for (size_t i = 0; i < offset && i < m_text.size(); ++i)
    if (m_text[i] == '\n') ++n;
  return n;
}

int TextEditor::LineHeight() const {
  // The height of "Ay" less 4, at least 1, is measured again only when the face, size or style of
  // the font differs from the one measured last.
  if (m_lineHeight <= 0 || m_lineHeightFont.face != m_style.font.face || m_lineHeightFont.size != m_style.font.size ||
      m_lineHeightFont.style != m_style.font.style) {
    m_lineHeight = std::max(1, MRender::GetTextBounds(m_style.font, "Ay").cy - 4);
    m_lineHeightFont = m_style.font;
  }
  return m_lineHeight;
}

int TextEditor::TextWidth(const std::string& s) const {
  return s.empty() ? 0 : MRender::GetTextBounds(m_style.font, s).cx;
}

// For a password, one mask character is shown per character of the text, so shown byte offsets
// differ from text offsets; ShownOffset and TextOffset convert between them.
std::string TextEditor::DisplayOf(size_t begin, size_t end) const {
  if (!m_style.password) return m_text.substr(begin, end - begin);
  std::string mask;
  base::AppendUtf8(mask, m_style.passwordChar);
  std::string out;
  for (size_t p = begin; p < end; p = NextBoundary(m_text, p)) out += mask;
  return out;
}

std::string TextEditor::DisplayText() const { return DisplayOf(0, m_text.size()); }

// Offsets into the shown line and back: the same text less the line's start, or one mask
// character per character of a password.
size_t TextEditor::ShownOffset(const Line& line, size_t offset) const {
  // Example: with a three-byte mask and a line "aé" starting at byte 0, offset 3 covers two
  // characters, which gives shown offset 6.
  offset = std::clamp(offset, line.begin, line.end);
  if (!m_style.password) return offset - line.begin;
  std::string mask;
  base::AppendUtf8(mask, m_style.passwordChar);
  size_t n = 0;
  for (size_t p = line.begin; p < offset; p = NextBoundary(m_text, p)) ++n;
  return n * mask.size();
}

size_t TextEditor::TextOffset(const Line& line, size_t shown) const {
  if (!m_style.password) return std::min(line.begin + shown, line.end);
  std::string mask;
  base::AppendUtf8(mask, m_style.passwordChar);
  size_t p = line.begin;
  // Shown offsets are rounded down to whole mask characters, then that many characters are stepped
  // through the real text, stopping at the line's end.
  for (size_t n = shown / mask.size(); n > 0 && p < line.end; --n) p = NextBoundary(m_text, p);
  return p;
}

int TextEditor::XInLine(const Line& line, size_t offset) const {
  const std::string shown = DisplayOf(line.begin, line.end);
  // The x is relative to the line's origin and is measured in the shown string, so masked and
  // bidirectional text are placed where they are drawn.
  return shown.empty() ? 0 : Text::XAtOffset(shown, MRender::PlatformFont(m_style.font), ShownOffset(line, offset));
}

size_t TextEditor::OffsetInLine(const Line& line, int x) const {
  const std::string shown = DisplayOf(line.begin, line.end);
  if (shown.empty()) return line.begin;
  return TextOffset(line, Text::OffsetAtX(shown, MRender::PlatformFont(m_style.font), x));
}

bool TextEditor::IsRightToLeft(const Line& line) const {
  const std::string shown = DisplayOf(line.begin, line.end);
  return !shown.empty() && Text::IsRightToLeft(shown, MRender::PlatformFont(m_style.font));
}

size_t TextEditor::VisualStep(const Line& line, int direction) const {
  const std::string shown = DisplayOf(line.begin, line.end);
  const size_t from = ShownOffset(line, m_caret);
  // One step in screen order within the shown line, mapped back to a text offset when it moved.
  const size_t to = shown.empty() ? from : Text::MoveVisually(shown, MRender::PlatformFont(m_style.font), from, direction);
  if (to != from) return TextOffset(line, to);
  // At that end of the line already: over the line break to the next or previous line.
  if (m_caret == line.end && (m_caret != line.begin || direction > 0)) return NextBoundary(m_text, m_caret);
  return PrevBoundary(m_text, m_caret);
}

size_t TextEditor::SelectionEnd(int direction) const {
  const size_t a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
  // When the selection spans lines, text order decides: the earlier end for Left, the later end
  // for Right.
  if (LineOf(a) != LineOf(b)) return direction < 0 ? a : b;
  // On one line: the end that is further that way on screen.
  const Line line = Lines()[LineOf(a)];
  const int xa = XInLine(line, a), xb = XInLine(line, b);
  return (direction < 0) == (xa <= xb) ? a : b;
}

int TextEditor::LineWidth(const Line& line) const { return TextWidth(DisplayOf(line.begin, line.end)); }

// A line narrower than the rectangle is placed by the low two bits of align and never scrolls; a
// wider line starts at the left edge less the horizontal scroll. Example: width 200, a 50-pixel
// line, centred: origin left + 75.
int TextEditor::LineOriginX(const Line& line) const {
  const int avail = m_rect.Width();
  const int w = LineWidth(line);
  int x = m_rect.left;
  if (w < avail) {
    if ((m_style.align & 3) == DT_CENTER) x += (avail - w) / 2;
    if ((m_style.align & 3) == DT_RIGHT) x += avail - w - 1;
    return x;
  }
  return x - m_scrollX;
}

int TextEditor::LineTopY(size_t index) const {
  const int lh = LineHeight();
  // A single line is centred vertically; in several lines each row starts at top + index × height,
  // less the vertical scroll.
  if (!m_style.multiLine) return m_rect.top + (m_rect.Height() - lh) / 2;
  return m_rect.top + static_cast<int>(index) * lh - m_scrollY;
}

size_t TextEditor::OffsetAtPoint(CPoint pt) const {
  const std::vector<Line> lines = Lines();
  size_t li = 0;
  if (m_style.multiLine) {
    // The row comes from y within the scrolled content; points above or below the text go to the
    // first or last line.
    const int row = (pt.y - m_rect.top + m_scrollY) / std::max(1, LineHeight());
    li = static_cast<size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1));
    if (pt.y - m_rect.top + m_scrollY < 0) li = 0;
  }
  return OffsetInLine(lines[li], pt.x - LineOriginX(lines[li]));
}

CPoint TextEditor::CaretPoint() const {
  const std::vector<Line> lines = Lines();
  const size_t li = LineOf(m_caret);
  return CPoint(LineOriginX(lines[li]) + XInLine(lines[li], m_caret), LineTopY(li));
}

void TextEditor::ScrollToCaret() {
  const std::vector<Line> lines = Lines();
  const size_t li = LineOf(m_caret);
  const int w = m_rect.Width();
  // Horizontal: keep the caret inside, and no empty space at the end while text is hidden.
  const int lineW = LineWidth(lines[li]);
  if (lineW < w) {
    m_scrollX = 0;
  } else {
    const int cx = XInLine(lines[li], m_caret);
    if (cx - m_scrollX > w - 2) m_scrollX = cx - w + 2;
    if (cx - m_scrollX < 0) m_scrollX = cx;
    m_scrollX = std::clamp(m_scrollX, 0, std::max(0, lineW - w + 2));
  }
  if (m_style.multiLine) {
    const int lh = LineHeight();
    const int top = static_cast<int>(li) * lh;
    // The caret's whole line is brought into view by the least scroll up or down.
    if (top - m_scrollY < 0) m_scrollY = top;
    if (top + lh - m_scrollY > m_rect.Height()) m_scrollY = top + lh - m_rect.Height();
    m_scrollY = std::max(0, m_scrollY);
  }
}

void TextEditor::PlaceCaret() {
  PaintManager* pm = m_host ? m_host->GetManager() : nullptr;
  if (!pm || !m_open) return;
  const CPoint at = CaretPoint();
  const int h = std::min(LineHeight(), std::max(m_rect.Height(), 1));
  CRect caret(at.x, at.y, at.x + 1, at.y + h);
  caret = WindowRectOf(m_host, caret);
  // The caret never leaves the text rectangle.
  const CRect box = WindowRectOf(m_host, m_rect);
  caret.left = std::clamp(caret.left, box.left, std::max(box.left, box.right - 1));
  caret.right = caret.left + 1;
  pm->SetCaretPos(m_host, caret.left, caret.top);
  if (pm->IsCaretShown() || pm->GetCurrentCaretObject() == m_host) {
    // Keep the caret visible while the user acts, as a native caret does.
    pm->ShowCaret(1);
  }
  // The caret rectangle, in window space, goes to native text input each time the caret is placed.
  if (pm->GetPaintWnd()) Native::StartTextInput(pm->GetPaintWnd(), &caret);
}

// The common end of every text edit: the remembered column is dropped and the view follows the
// caret. The host is told last, when the editor's state is complete.
void TextEditor::Changed() {
  m_goalX = -1;
  ScrollToCaret();
  PlaceCaret();
  Repaint();
  if (onTextChanged) onTextChanged();
}

void TextEditor::Repaint() {
  if (m_host) m_host->UpdateControl(1, 0);
}

// Paints the background, then each visible line clipped to the rectangle; the blinking caret
// belongs to the paint manager and is not drawn here.
void TextEditor::Draw(HDC& dc) {
  if (!dc) return;
  if (m_style.back.GetA() > 0) MRender::DrawColor(dc, m_rect, m_style.back);
  cairo_save(dc);
  cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  cairo_clip(dc);
  const std::vector<Line> lines = Lines();
  const int lh = LineHeight();
  const size_t sa = std::min(m_anchor, m_caret), sb = std::max(m_anchor, m_caret);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const int y = LineTopY(i);
    // Lines that lie wholly outside the rectangle are skipped.
    if (y + lh <= m_rect.top || y >= m_rect.bottom) continue;
    const int x0 = LineOriginX(line);
    const std::string shown = DisplayOf(line.begin, line.end);
    const int w = TextWidth(shown);
    const CRect textRect(x0, y, x0 + w + 8, y + lh);
    MRender::DrawTextW(dc, textRect, shown.c_str(), m_style.text, m_style.font, DT_LEFT | DT_SINGLELINE);
    // The selected part: accent behind, the text again in the dark colour over it.
    const size_t a = std::max(sa, line.begin), b = std::min(sb, line.end);
    // A line's break counts as selected when the selection starts at or before the line's end and
    // goes past it.
    const bool breakSelected = m_style.multiLine && sa <= line.end && sb > line.end;
    // The selection is drawn only while the editor is open.
    if (m_open && (a < b || breakSelected)) {
      // Where the selected characters are shown: in a line of both directions that may be
      // more than one stretch. A selected line break is a small block at the line's end.
      std::vector<CRect> parts;
      if (a < b) {
        for (const auto& [from, to] :
             Text::RangesOf(shown, MRender::PlatformFont(m_style.font), ShownOffset(line, a), ShownOffset(line, b)))
          parts.emplace_back(x0 + from, y, x0 + to, y + lh);
      }
      if (breakSelected) {
        const int end = x0 + XInLine(line, line.end);
        parts.push_back(IsRightToLeft(line) ? CRect(end - 4, y, end, y + lh) : CRect(end, y, end + 4, y + lh));
      }
      for (const CRect& sel : parts) {
        MRender::DrawColor(dc, sel, m_style.selection);
        cairo_save(dc);
        cairo_rectangle(dc, sel.left, sel.top, sel.Width(), sel.Height());
        cairo_clip(dc);
        // The whole line is drawn again inside the part's clip, so only the selected glyphs change
        // colour and their shaping matches the first pass.
        MRender::DrawTextW(dc, textRect, shown.c_str(), m_style.selectedText, m_style.font, DT_LEFT | DT_SINGLELINE);
        cairo_restore(dc);
      }
    }
  }
  cairo_restore(dc);
}

}  // namespace DUI
