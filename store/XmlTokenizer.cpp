/*
 * Cuts XML text into nodes one at a time and scans a tag's attributes, working only on offsets
 * into the caller's text. Tokenizer::Next looks at the character at the position and either builds
 * text, end-tag and processing nodes itself or hands off to StartTag or Declaration, which may
 * pass on to DocType. Every path moves the caller's position past the node it returns. Failures go
 * through Unterminated, which runs the node to the end of the text, or Error, which runs it to the
 * next '>' after the problem, so a loop calling Next always advances. ScanAttributes walks name,
 * optional '=' and value tokens between a tag name and its '>' until a name matches or the tokens
 * run out.
 */
#include "store/XmlTokenizer.h"

#include <algorithm>

namespace tavrick::xml {
namespace {

// Characters that end an attribute name token.
bool EndsAttributeName(char c) {
  // Narrower than EndsName: quotes, '<', '!', ';' and backslash stay inside an attribute name,
  // while '/' and '?' end it, so "/>" and "?>" stop the scan.
  return c == '=' || IsBlank(c) || c == '>' || c == '/' || c == '?';
}

}  // namespace

bool IsPlainName(std::string_view name) {
  // An empty name is refused. Each byte below 0x20, each character EndsName stops at, and '&'
  // refuse the whole name. Bytes from 0x80 up pass because of the unsigned cast, so UTF-8 names
  // are accepted.
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || EndsName(c) || c == '&') return false;
  }
  return true;
}

AttributeSpot ScanAttributes(std::string_view t, size_t from, size_t limit, std::string_view name,
                             bool ignore_case) {
  AttributeSpot spot;
  // Both bounds are clamped to the text. A `limit` past its end or a `from` past `limit` gives a
  // scan that stops at once, with stop equal to limit.
  limit = std::min(limit, t.size());
  size_t i = std::min(from, limit);
  for (;;) {
    while (i < limit && IsBlank(t[i])) ++i;
    // stop is refreshed after the blanks of each round. When nothing matches it points just past
    // the last attribute scanned, or at the '/' or '?' that ended the scan, which is where a new
    // attribute can go.
    spot.stop = i;
    if (i >= limit) return spot;
    size_t token = i;
    while (i < limit && !EndsAttributeName(t[i])) ++i;
    size_t token_end = i;
    size_t j = i;
    while (j < limit && IsBlank(t[j])) ++j;
    // Blanks may stand on both sides of '=', as in a = "1". Without '=' the attribute is a bare
    // name, j's scan is dropped, and i stays at the name's end.
    bool has_value = j < limit && t[j] == '=';
    size_t value_pos = token_end, value_end = token_end, inner_pos = token_end,
           inner_end = token_end;
    if (has_value) {
      ++j;
      while (j < limit && IsBlank(t[j])) ++j;
      if (j < limit && (t[j] == '"' || t[j] == '\'')) {
        size_t close = t.find(t[j], j + 1);
        // A missing closing quote, or one at or past limit, makes the value run to limit, and
        // value_end is then limit rather than close + 1. Example: in a="x with limit 4, the inner
        // value is 3..4 and the whole value 2..4.
        if (close == std::string_view::npos || close >= limit) close = limit;
        value_pos = j;
        inner_pos = j + 1;
        inner_end = close;
        value_end = std::min(close + 1, limit);
      } else {
        size_t k = j;
        while (k < limit && !IsBlank(t[k]) && t[k] != '>') ++k;
        value_pos = inner_pos = j;
        value_end = inner_end = k;
      }
      // Scanning resumes after the value, so words inside a quoted value are never matched as
      // attribute names.
      i = value_end;
    }
    // The name is compared only after its value has been measured, so a match can report the
    // value's bounds. With ignore_case, NamesEqual folds ASCII letters only.
    if (token_end > token && NamesEqual(t.substr(token, token_end - token), name, ignore_case)) {
      spot.found = true;
      spot.has_value = has_value;
      spot.name_end = token_end;
      spot.value_pos = value_pos;
      spot.value_end = value_end;
      spot.inner_pos = inner_pos;
      spot.inner_end = inner_end;
      return spot;
    }
    // An empty token at "/", ">" or "?" ends the search.
    if (token_end == token && !has_value) return spot;
  }
}

// ---------------------------------------------------------------------------------------
// Tokeniser: one node at a time from a position of the text.

Node Tokenizer::Next(size_t& pos) const {
  Node node;
  node.start = pos;
  size_t n = t_.size();
  // At or past the end, kEnd is returned with end clamped to the text size, and pos is left as it
  // is.
  if (pos >= n) {
    node.type = Node::kEnd;
    node.end = n;
    return node;
  }
  if (t_[pos] != '<') {
    size_t lt = t_.find('<', pos);
    if (lt == std::string_view::npos) lt = n;
    // Any run up to the next '<', or to the end, is a single node: kWhitespace when it holds only
    // blanks, else kText. For example, "  a " before a '<' is one kText node.
    node.type = Node::kWhitespace;
    for (size_t i = pos; i < lt; ++i) {
      if (!IsBlank(t_[i])) {
        node.type = Node::kText;
        break;
      }
    }
    node.end = pos = lt;
    return node;
  }
  // A lone '<' as the last character is unterminated.
  if (pos + 1 >= n) return Unterminated(node, pos, "tag");
  unsigned char c = static_cast<unsigned char>(t_[pos + 1]);
  if (c == '/') {
    // An end tag is taken whole up to the next '>', with no check of its name.
    size_t gt = t_.find('>', pos + 2);
    if (gt == std::string_view::npos) return Unterminated(node, pos, "end_tag");
    node.type = Node::kEndTag;
    node.end = pos = gt + 1;
    return node;
  }
  if (c == '?') {
    // The search for "?>" starts after "<?", so "<?>" does not close itself.
    size_t close = t_.find("?>", pos + 2);
    if (close == std::string_view::npos) return Unterminated(node, pos, "processing_instruction");
    node.type = Node::kProcessing;
    node.end = pos = close + 2;
    return node;
  }
  if (c == '!') return Declaration(node, pos);
  // The character after '<' must be ':', '_' or a byte above 64 outside 91..96 ('[' through '`').
  // ASCII letters, '{' and above, and every non-ASCII byte pass; digits, '-', '.', '@' and '<' are
  // refused, with the error offset at that character.
  if (c != ':' && c != '_' && (c <= 64 || (c >= 91 && c <= 96))) {
    return Error(node, pos, pos + 1, "first_tag_syntax");
  }
  return StartTag(node, pos);
}

// Runs the node to the end of the text and reports node.start as the offset, so nothing after an
// open construct is tokenised.
Node Tokenizer::Unterminated(Node& node, size_t& pos, const char* type) const {
  node.type = Node::kError;
  node.error = "unterminated_tag_syntax";
  node.unterminated = type;
  node.error_offset = node.start;
  node.end = pos = t_.size();
  return node;
}

// An error word: the node runs from its start to the next ">" after the problem.
Node Tokenizer::Error(Node& node, size_t& pos, size_t seen, const char* error) const {
  node.type = Node::kError;
  node.error = error;
  node.error_offset = seen;
  // The search for '>' starts at the problem, not at the node's start, so an earlier '>' is not
  // used. With no '>' left, the node takes the rest of the text.
  size_t gt = t_.find('>', seen);
  node.end = pos = (gt == std::string_view::npos) ? t_.size() : gt + 1;
  return node;
}

// Walks from just after '<' to the first '>' outside a quoted value. Quotes count only after '='
// (blanks allowed between), so in <a b="x>y"> the inner '>' is skipped, while in <a "b> the tag
// ends at that '>'.
Node Tokenizer::StartTag(Node& node, size_t& pos) const {
  size_t n = t_.size();
  size_t i = pos + 1;
  bool after_equals = false;
  bool in_unquoted = false;
  while (i < n) {
    char c = t_[i];
    if (c == '>') {
      node.type = Node::kStartTag;
      // "/>" marks an empty element, except when the '/' ends an unquoted value, as in <a
      // href=x/>, where it belongs to the value.
      node.empty = t_[i - 1] == '/' && !in_unquoted;
      node.end = pos = i + 1;
      return node;
    }
    if (in_unquoted) {
      // An unquoted value ends at a blank; until then '=' and quotes inside it are plain
      // characters.
      if (IsBlank(c)) in_unquoted = false;
    } else if (after_equals) {
      if (c == '"' || c == '\'') {
        size_t close = t_.find(c, i + 1);
        // An unclosed quote after '=' leaves the whole tag unterminated.
        if (close == std::string_view::npos) break;
        i = close;
        after_equals = false;
      } else if (!IsBlank(c)) {
        in_unquoted = true;
        after_equals = false;
      }
    } else if (c == '=') {
      after_equals = true;
    }
    ++i;
  }
  return Unterminated(node, pos, "start_tag");
}

Node Tokenizer::Declaration(Node& node, size_t& pos) const {
  size_t n = t_.size();
  // "<!" at the very end of the text is reported as an unterminated tag.
  if (pos + 2 >= n) return Unterminated(node, pos, "tag");
  char c = t_[pos + 2];
  if (c == '-') {
    if (pos + 3 >= n) return Unterminated(node, pos, "comment");
    if (t_[pos + 3] != '-') return Error(node, pos, pos + 3, "comment_tag_syntax");
    // Comments need "<!--". The close is searched from after both dashes, so "<!-->" is not a
    // complete comment.
    size_t close = t_.find("-->", pos + 4);
    if (close == std::string_view::npos) return Unterminated(node, pos, "comment");
    node.type = Node::kComment;
    node.end = pos = close + 3;
    return node;
  }
  if (c == '[') {
    if (pos + 3 >= n) return Unterminated(node, pos, "cdata_section");
    // Only the 'C' after "<![" is checked, not the rest of "CDATA[", and "]]>" is searched from
    // that 'C'.
    if (t_[pos + 3] != 'C') return Error(node, pos, pos + 3, "cdata_section_syntax");
    size_t close = t_.find("]]>", pos + 3);
    if (close == std::string_view::npos) return Unterminated(node, pos, "cdata_section");
    node.type = Node::kCData;
    node.end = pos = close + 3;
    return node;
  }
  // "<!D" is enough to start a document type. Any other character after "<!" is an error at that
  // character.
  if (c == 'D') return DocType(node, pos);
  return Error(node, pos, pos + 2, "exclamation_tag_syntax");
}

// Ends at the first ">" that does not close one of the "<!" declarations inside it;
// quoted strings are skipped whole.
Node Tokenizer::DocType(Node& node, size_t& pos) const {
  size_t n = t_.size();
  // depth counts the open inner "<!" declarations; each '>' seen while depth is positive closes
  // one of them.
  size_t depth = 0;
  size_t i = pos + 2;
  while (i < n) {
    char c = t_[i];
    if (c == '"' || c == '\'') {
      size_t close = t_.find(c, i + 1);
      // An unclosed quote leaves the whole document type unterminated.
      if (close == std::string_view::npos) break;
      i = close + 1;
      continue;
    }
    if (c == '<' && i + 1 < n && t_[i + 1] == '!') {
      if (i + 2 >= n) break;
      char k = t_[i + 2];
      // Only "<!E", "<!A" and "<!N" are accepted inside. Anything else, an inner "<!--" included,
      // makes the node an error at that character.
      if (k != 'E' && k != 'A' && k != 'N') return Error(node, pos, i + 2, "doctype_tag_syntax");
      ++depth;
      i += 3;
      continue;
    }
    if (c == '>') {
      if (depth == 0) {
        node.type = Node::kDocType;
        node.end = pos = i + 1;
        return node;
      }
      --depth;
    }
    ++i;
  }
  return Unterminated(node, pos, "document_type");
}

}  // namespace tavrick::xml
