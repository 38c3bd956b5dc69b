#pragma once
// The lexical layer under XmlDocument: the text cut into nodes (tags, text, comments, CDATA,
// processing instructions, document types and errors), one at a time from a position, plus
// the name and attribute scans both the parser and the editor use. Everything works on
// offsets into the caller's text and copies nothing.
#include <cstddef>
#include <string_view>

#include "base/Text.h"

namespace tavrick::xml {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Characters that end an element name in the text.
inline bool EndsName(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '<': case '>': case '=': case '\\':
    case '/': case '?': case '!': case '"': case '\'': case ';':
      return true;
    default:
      return false;
  }
}

// The length of the name that starts at `pos`.
inline size_t NameRun(std::string_view t, size_t pos) {
  size_t i = pos;
  while (i < t.size() && !EndsName(t[i])) ++i;
  return i - pos;
}

// Equal names, with ASCII letters compared without case when `ignore_case`.
inline bool NamesEqual(std::string_view a, std::string_view b, bool ignore_case) {
  return ignore_case ? base::EqualsIgnoringAsciiCase(a, b) : a == b;
}

// A name fit to be written into a tag: it must not end the name, open a quote or a
// reference, or hold control characters.
bool IsPlainName(std::string_view name);

// Where an attribute was found in a tag, or where the scan stopped.
struct AttributeSpot {
  bool found = false;
  bool has_value = false;
  size_t name_end = 0;    // just after the attribute's name
  size_t value_pos = 0;   // the value with its quotes
  size_t value_end = 0;
  size_t inner_pos = 0;   // the value without its quotes
  size_t inner_end = 0;
  size_t stop = 0;        // where the scan ended: the insertion point for a new attribute
};

// Scans the attributes of a tag from `from` (just after the tag's name) up to `limit` (the
// tag's closing ">"), looking for `name`.
AttributeSpot ScanAttributes(std::string_view t, size_t from, size_t limit, std::string_view name,
                             bool ignore_case);

// One node of the text.
struct Node {
  enum Type {
    kEnd, kText, kWhitespace, kStartTag, kEndTag, kCData, kProcessing, kComment, kDocType,
    kError
  };
  Type type = kEnd;
  size_t start = 0;
  size_t end = 0;           // one past the node's last character
  bool empty = false;       // start tag ending in "/>"
  const char* error = nullptr;            // result entry name of an error node
  const char* unterminated = nullptr;     // "type" of an unterminated node
  size_t error_offset = 0;
};

// Cuts a text into nodes. An error node runs to the next ">" after the problem (or to the
// end of the text when something is left open), so the caller always moves on.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : t_(text) {}

  // The node at `pos`; `pos` moves past it. kEnd at the end of the text.
  Node Next(size_t& pos) const;

 private:
  Node Unterminated(Node& node, size_t& pos, const char* type) const;
  Node Error(Node& node, size_t& pos, size_t seen, const char* error) const;
  Node StartTag(Node& node, size_t& pos) const;
  Node Declaration(Node& node, size_t& pos) const;
  Node DocType(Node& node, size_t& pos) const;

  std::string_view t_;
};

}  // namespace tavrick::xml
