// XmlDocument: the index over the text, the parser that builds it, navigation, editing and
// escaping. The tokeniser under the parser is XmlTokenizer; LoadFile and SaveFile are in
// XmlDocumentFile.cpp.
#include "store/XmlDocument.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/Text.h"
#include "store/TextConverter.h"
#include "store/XmlTokenizer.h"

namespace tavrick {
namespace {

using xml::AttributeSpot;
using xml::IsBlank;
using xml::IsPlainName;
using xml::NameRun;
using xml::NamesEqual;
using xml::Node;
using xml::ScanAttributes;
using xml::Tokenizer;

// Named character references: those of HTML 4.01 plus "apos", sorted by name.
struct NamedReference {
  // Compared as bytes by the lower_bound in DecodeReference, so names are case-sensitive: "amp" is
  // found, "AMP" is not.
  std::string_view name;
  char32_t code;
};
// Must stay in ascending byte order of name, capitals before small letters ("Yuml" before
// "aacute"); an entry out of place makes the binary search miss it or its neighbours.
constexpr NamedReference kNamedReferences[] = {
    {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Alpha", 913},
    {"Aring", 197}, {"Atilde", 195}, {"Auml", 196}, {"Beta", 914}, {"Ccedil", 199}, {"Chi", 935},
    {"Dagger", 8225}, {"Delta", 916}, {"ETH", 208}, {"Eacute", 201}, {"Ecirc", 202},
    {"Egrave", 200}, {"Epsilon", 917}, {"Eta", 919}, {"Euml", 203}, {"Gamma", 915},
    {"Iacute", 205}, {"Icirc", 206}, {"Igrave", 204}, {"Iota", 921}, {"Iuml", 207},
    {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Ntilde", 209}, {"Nu", 925}, {"OElig", 338},
    {"Oacute", 211}, {"Ocirc", 212}, {"Ograve", 210}, {"Omega", 937}, {"Omicron", 927},
    {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"Phi", 934}, {"Pi", 928}, {"Prime", 8243},
    {"Psi", 936}, {"Rho", 929}, {"Scaron", 352}, {"Sigma", 931}, {"THORN", 222}, {"Tau", 932},
    {"Theta", 920}, {"Uacute", 218}, {"Ucirc", 219}, {"Ugrave", 217}, {"Upsilon", 933},
    {"Uuml", 220}, {"Xi", 926}, {"Yacute", 221}, {"Yuml", 376}, {"Zeta", 918}, {"aacute", 225},
    {"acirc", 226}, {"acute", 180}, {"aelig", 230}, {"agrave", 224}, {"alefsym", 8501},
    {"alpha", 945}, {"amp", 38}, {"and", 8743}, {"ang", 8736}, {"apos", 39}, {"aring", 229},
    {"asymp", 8776}, {"atilde", 227}, {"auml", 228}, {"bdquo", 8222}, {"beta", 946},
    {"brvbar", 166}, {"bull", 8226}, {"cap", 8745}, {"ccedil", 231}, {"cedil", 184},
    {"cent", 162}, {"chi", 967}, {"circ", 710}, {"clubs", 9827}, {"cong", 8773}, {"copy", 169},
    {"crarr", 8629}, {"cup", 8746}, {"curren", 164}, {"dArr", 8659}, {"dagger", 8224},
    {"darr", 8595}, {"deg", 176}, {"delta", 948}, {"diams", 9830}, {"divide", 247},
    {"eacute", 233}, {"ecirc", 234}, {"egrave", 232}, {"empty", 8709}, {"emsp", 8195},
    {"ensp", 8194}, {"epsilon", 949}, {"equiv", 8801}, {"eta", 951}, {"eth", 240}, {"euml", 235},
    {"euro", 8364}, {"exist", 8707}, {"fnof", 402}, {"forall", 8704}, {"frac12", 189},
    {"frac14", 188}, {"frac34", 190}, {"frasl", 8260}, {"gamma", 947}, {"ge", 8805}, {"gt", 62},
    {"hArr", 8660}, {"harr", 8596}, {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237},
    {"icirc", 238}, {"iexcl", 161}, {"igrave", 236}, {"image", 8465}, {"infin", 8734},
    {"int", 8747}, {"iota", 953}, {"iquest", 191}, {"isin", 8712}, {"iuml", 239}, {"kappa", 954},
    {"lArr", 8656}, {"lambda", 955}, {"lang", 9001}, {"laquo", 171}, {"larr", 8592},
    {"lceil", 8968}, {"ldquo", 8220}, {"le", 8804}, {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674}, {"lrm", 8206}, {"lsaquo", 8249}, {"lsquo", 8216}, {"lt", 60}, {"macr", 175},
    {"mdash", 8212}, {"micro", 181}, {"middot", 183}, {"minus", 8722}, {"mu", 956},
    {"nabla", 8711}, {"nbsp", 160}, {"ndash", 8211}, {"ne", 8800}, {"ni", 8715}, {"not", 172},
    {"notin", 8713}, {"nsub", 8836}, {"ntilde", 241}, {"nu", 957}, {"oacute", 243},
    {"ocirc", 244}, {"oelig", 339}, {"ograve", 242}, {"oline", 8254}, {"omega", 969},
    {"omicron", 959}, {"oplus", 8853}, {"or", 8744}, {"ordf", 170}, {"ordm", 186},
    {"oslash", 248}, {"otilde", 245}, {"otimes", 8855}, {"ouml", 246}, {"para", 182},
    {"part", 8706}, {"permil", 8240}, {"perp", 8869}, {"phi", 966}, {"pi", 960}, {"piv", 982},
    {"plusmn", 177}, {"pound", 163}, {"prime", 8242}, {"prod", 8719}, {"prop", 8733},
    {"psi", 968}, {"quot", 34}, {"rArr", 8658}, {"radic", 8730}, {"rang", 9002}, {"raquo", 187},
    {"rarr", 8594}, {"rceil", 8969}, {"rdquo", 8221}, {"real", 8476}, {"reg", 174},
    {"rfloor", 8971}, {"rho", 961}, {"rlm", 8207}, {"rsaquo", 8250}, {"rsquo", 8217},
    {"sbquo", 8218}, {"scaron", 353}, {"sdot", 8901}, {"sect", 167}, {"shy", 173}, {"sigma", 963},
    {"sigmaf", 962}, {"sim", 8764}, {"spades", 9824}, {"sub", 8834}, {"sube", 8838},
    {"sum", 8721}, {"sup", 8835}, {"sup1", 185}, {"sup2", 178}, {"sup3", 179}, {"supe", 8839},
    {"szlig", 223}, {"tau", 964}, {"there4", 8756}, {"theta", 952}, {"thetasym", 977},
    {"thinsp", 8201}, {"thorn", 254}, {"tilde", 732}, {"times", 215}, {"trade", 8482},
    {"uArr", 8657}, {"uacute", 250}, {"uarr", 8593}, {"ucirc", 251}, {"ugrave", 249},
    {"uml", 168}, {"upsih", 978}, {"upsilon", 965}, {"uuml", 252}, {"weierp", 8472}, {"xi", 958},
    {"yacute", 253}, {"yen", 165}, {"yuml", 255}, {"zeta", 950}, {"zwj", 8205}, {"zwnj", 8204},
};

// Saturating digits of a numeric reference; false when a character is not a digit.
bool ReferenceNumber(std::string_view digits, int base, char32_t& out) {
  // Empty digits, as in "&#;" or "&#x;", are no reference.
  if (digits.empty()) return false;
  uint32_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Once the value passes 0x10FFFF it stops growing, so a long run such as "&#99999999999;"
    // cannot wrap a uint32 back into range; the largest step taken, 0x10FFFF * 16 + 15, still
    // fits.
    value = value > 0x10FFFFu ? value : value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  out = value;
  return true;
}

// Decodes the reference body (between "&" and ";"); 0 when it is not a reference we know or
// does not name a character.
char32_t DecodeReference(std::string_view body) {
  char32_t cp = 0;
  // "#x" or "#X" reads hexadecimal from the third byte, any other "#" decimal from the second:
  // "#x41" and "#65" both give 65, and "#x" alone fails on empty digits.
  if (!body.empty() && body[0] == '#') {
    bool ok = (body.size() > 1 && (body[1] == 'x' || body[1] == 'X'))
                  ? ReferenceNumber(body.substr(2), 16, cp)
                  : ReferenceNumber(body.substr(1), 10, cp);
    if (!ok) return 0;
    // Values past 0x10FFFF and the surrogate range name no character. A decoded 0, as from "#0",
    // also comes back as 0, which the caller treats as no reference.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return cp;
  }
  const NamedReference* end = std::end(kNamedReferences);
  // Binary search over the sorted table; only an exact name counts, so a body such as "ampx" gives
  // 0.
  const NamedReference* it = std::lower_bound(
      std::begin(kNamedReferences), end, body,
      [](const NamedReference& r, std::string_view n) { return r.name < n; });
  if (it != end && it->name == body) return it->code;
  return 0;
}

// Null reads as empty; only the text before the first CR or LF is kept, then handed to
// base::CutUtf16 with the limit 100.
std::string CutMessage(const char* message) {
  std::string_view m = message ? message : "";
  size_t eol = m.find_first_of("\r\n");
  if (eol != std::string_view::npos) m = m.substr(0, eol);
  return base::CutUtf16(m, 100);
}

}  // namespace

// ---------------------------------------------------------------------------------------

XmlDocument::XmlDocument() { ClearIndex(); }

// Record 0 is always present and stands for the document, which lets 0 mean "none" in every link
// (parent, first_child, next) and in the cursor fields reset here.
void XmlDocument::ClearIndex() {
  records_.clear();
  records_.emplace_back();
  parent_ = current_ = child_ = node_kind_ = 0;
  memo_byte_ = memo_units_ = 0;
  max_start_ = 0;
}

// emplace_back can move the vector, so a Record& taken before this call must not be used after it;
// callers take references from the returned index.
int32_t XmlDocument::NewRecord() {
  records_.emplace_back();
  return static_cast<int32_t>(records_.size() - 1);
}

size_t XmlDocument::NameLength(size_t pos) const { return NameRun(text_, pos); }

bool XmlDocument::NameEquals(size_t pos, size_t len, std::string_view name) const {
  return NamesEqual(std::string_view(text_).substr(pos, len), name, (flags_ & kFlagIgnoreCase) != 0);
}

// Siblings form a list whose next ends in 0 and whose prev is circular: the first child's prev
// names the last child, so appending costs one step. With A and B, A.prev is B; adding C sets
// B.next to C, C.prev to B and A.prev to C. A lone child's prev is itself.
void XmlDocument::LinkLastChild(int32_t parent, int32_t child) {
  Record& p = records_[parent];
  Record& c = records_[child];
  c.parent = parent;
  c.next = 0;
  if (p.first_child == 0) {
    p.first_child = child;
    c.flags |= kRecFirstChild;
    c.prev = child;
  } else {
    int32_t first = p.first_child;
    int32_t last = records_[first].prev;
    records_[last].next = child;
    c.prev = last;
    records_[first].prev = child;
  }
}

// Converts a byte offset to UTF-16 units, memoising the last pair so offsets asked in rising
// order, as Parse asks them, cost only the bytes since the previous call; an offset below the memo
// restarts from 0, and one past the text is clamped to its end.
long long XmlDocument::Utf16Offset(size_t byte_offset) const {
  byte_offset = std::min(byte_offset, text_.size());
  if (byte_offset < memo_byte_) memo_byte_ = memo_units_ = 0;
  memo_units_ += ScanUtf8(std::string_view(text_).substr(memo_byte_, byte_offset - memo_byte_)).utf16_units;
  memo_byte_ = byte_offset;
  return static_cast<long long>(memo_units_);
}

// Appends one self-closing entry: AddResult("lone_end_tag", "tagname", "b", "offset", 7) adds
// <lone_end_tag tagname="b" offset="7"/>. The text attribute appears only when named, its value
// escaped with quotes; the number likewise, and offset2 only when not negative. Once ResultFull
// holds, entries are dropped, and result_units_ tracks the UTF-16 length of result_.
void XmlDocument::AddResult(std::string_view name, std::string_view text_attr,
                            std::string_view text_value, std::string_view number_attr,
                            long long number, long long offset2) {
  if (ResultFull()) return;
  std::string entry = "<";
  entry += name;
  if (!text_attr.empty()) {
    entry += ' ';
    entry += text_attr;
    entry += "=\"";
    entry += EscapeText(text_value, true);
    entry += '"';
  }
  if (!number_attr.empty()) {
    entry += ' ';
    entry += number_attr;
    entry += "=\"" + std::to_string(number) + '"';
  }
  if (offset2 >= 0) entry += " offset2=\"" + std::to_string(offset2) + '"';
  entry += "/>";
  result_ += entry;
  result_units_ += base::Utf16Length(entry);
}

// Without a message the text of strerror(error_code) is used; either way CutMessage shortens it,
// and the code goes in n.
void XmlDocument::AddFileError(int error_code, const char* message) {
  AddResult("file_error", "msg", CutMessage(message ? message : std::strerror(error_code)), "n",
            error_code);
}

// Corrects the encoding of the first "read" entry once the bytes told what they are.
void XmlDocument::SetReadEncoding(std::string_view encoding) {
  // Only the first read entry is changed; an encoding attribute counts only before that entry's
  // "/>", so one in a later entry is not touched. Its value is replaced up to the next quote,
  // which the escaped text cannot contain; without one, the attribute is inserted right after
  // "<read". The unit count is recomputed over the whole result.
  size_t at = result_.find("<read ");
  if (at == std::string::npos) return;
  std::string attr = "encoding=\"";
  size_t value = result_.find(attr, at);
  size_t close = result_.find("/>", at);
  std::string escaped = EscapeText(encoding, true);
  if (value != std::string::npos && value < close) {
    value += attr.size();
    size_t quote = result_.find('"', value);
    result_.replace(value, quote - value, escaped);
  } else {
    result_.insert(at + 5, " encoding=\"" + escaped + "\"");
  }
  result_units_ = base::Utf16Length(result_);
}

// ---------------------------------------------------------------------------------------
// Parsing: builds the index over the whole text.

bool XmlDocument::SetText(std::string_view text) {
  // Earlier result entries are dropped; the return is Parse's verdict on the new text.
  text_.assign(text.data(), text.size());
  result_.clear();
  result_units_ = 0;
  return Parse();
}

// Closes every element above stack[keep] as unended. Their children become their following
// siblings under stack[keep]; since each element is re-parented at most once, a run of
// unclosed tags costs time in proportion to the elements, whatever the nesting.
void XmlDocument::CloseUnended(std::vector<int32_t>& stack, size_t keep, size_t offset2) {
  // Relies on each open element being the last child of the one below it on the stack. Example:
  // "<a><b><c>x</c><d></a>" reaches </a> with stack [0, a, b, d] and keep 1; b and d become
  // unended, covering only their start tags, and a's children become b, c, d in text order.
  if (stack.size() <= keep + 1) return;
  int32_t target = stack[keep];
  // Entries are written innermost first and stop once the result is full; the restructuring below
  // runs regardless. offset2 is where the closing happened.
  for (size_t i = stack.size(); i-- > keep + 1 && !ResultFull();) {
    const Record& r = records_[stack[i]];
    AddResult("unended_start_tag", "tagname",
              std::string_view(text_).substr(r.start + 1, NameLength(r.start + 1)), "offset",
              Utf16Offset(r.start), Utf16Offset(offset2));
  }
  bool ill_formed = false;
  int32_t tail = 0;
  for (size_t i = keep + 1; i < stack.size(); ++i) {
    int32_t e = stack[i];
    Record& r = records_[e];
    r.flags |= kRecUnended;
    // An unended element ends with its start tag; what followed it now belongs to target.
    r.length = r.start_tag_len;
    r.end_tag_len = 0;
    r.parent = target;
    // The ill-formed mark moves to target along with the content that earned it.
    if (r.flags & kRecIllFormed) {
      ill_formed = true;
      r.flags &= ~kRecIllFormed;
    }
    int32_t first = r.first_child;
    if (first == 0) {
      tail = e;
      continue;
    }
    // The children are spliced in right after e and re-parented; tail tracks the last record
    // placed, which becomes target's last child.
    int32_t last = records_[first].prev;
    records_[first].flags &= ~kRecFirstChild;
    records_[first].prev = e;
    r.next = first;
    r.first_child = 0;
    for (int32_t c = first; c != 0; c = records_[c].next) records_[c].parent = target;
    tail = last;
  }
  // stack[keep + 1] is a child of target, so first_child is not 0 here; its prev must name the new
  // last child to keep the circular link.
  records_[records_[target].first_child].prev = tail;
  if (ill_formed) records_[target].flags |= kRecIllFormed;
  records_[0].flags |= kRecDocIllFormed;
  // target is left on top: Parse then closes it with the matching end tag.
  stack.resize(keep + 1);
}

// True only when nothing marked the document ill-formed and there is exactly one top-level
// element. Empty text returns false with no result entry; a missing root or an extra top-level
// element adds an entry without setting kRecDocIllFormed.
bool XmlDocument::Parse() {
  ClearIndex();
  const size_t n = text_.size();
  if (n == 0) return false;
  // Capacity guess of one record per 64 bytes; the vector still grows past it.
  records_.reserve(n / 64 + 8);
  const bool ignore_case = (flags_ & kFlagIgnoreCase) != 0;

  // stack[0] is the document, so top-level elements link under record 0; the top of the stack is
  // where new elements go.
  std::vector<int32_t> stack{0};
  // Names of the open elements, kept once the nesting gets deep so that an end tag without a
  // match is known at once instead of after a walk down the whole stack.
  std::unordered_map<std::string, size_t> open_names;
  // Up to 64 levels an end tag just walks the stack. Past that, counting starts, every open name
  // is counted at once, and from then each push adds one and forget removes them.
  bool counting = false;
  // ASCII A to Z is lowered when case is ignored, so two spellings of one name share a count, as
  // NamesEqual matches them.
  auto name_key = [&](std::string_view name) {
    std::string key(name);
    if (ignore_case) {
      for (char& c : key) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
  };
  auto element_name = [&](int32_t r) {
    size_t at = records_[r].start + 1;
    return std::string_view(text_).substr(at, NameLength(at));
  };
  // Drops the counts of stack[from] and everything above; it must run before CloseUnended and
  // pop_back remove those elements, or their names would stay counted.
  auto forget = [&](size_t from) {
    if (!counting) return;
    for (size_t i = from; i < stack.size(); ++i) {
      auto it = open_names.find(name_key(element_name(stack[i])));
      if (it != open_names.end() && --it->second == 0) open_names.erase(it);
    }
  };

  Tokenizer tokenizer(text_);
  size_t pos = 0;
  for (;;) {
    Node node = tokenizer.Next(pos);
    if (node.type == Node::kEnd) break;
    switch (node.type) {
      case Node::kStartTag: {
        int32_t r = NewRecord();
        Record& rec = records_[r];
        rec.start = node.start;
        // max_start_ lets ShiftAfterEdit skip its scan when an edit lies after every element
        // start.
        max_start_ = node.start;  // records are made in text order
        rec.start_tag_len = node.end - node.start;
        rec.length = rec.start_tag_len;
        LinkLastChild(stack.back(), r);
        // A self-closing tag is linked but not pushed, so no end tag is awaited for it.
        if (!node.empty) {
          stack.push_back(r);
          if (counting) {
            ++open_names[name_key(element_name(r))];
          } else if (stack.size() > 64) {
            counting = true;
            for (size_t i = 1; i < stack.size(); ++i) ++open_names[name_key(element_name(stack[i]))];
          }
        }
        break;
      }
      case Node::kEndTag: {
        size_t name_at = node.start + 2;
        std::string_view name = std::string_view(text_).substr(name_at, NameLength(name_at));
        size_t match = 0;
        // With counting on, a name absent from open_names has no open element and the walk is
        // skipped. Otherwise the innermost match wins: in "<a><a></a>" the inner a closes.
        if (!counting || open_names.count(name_key(name)) != 0) {
          for (size_t i = stack.size() - 1; i >= 1; --i) {
            if (NamesEqual(element_name(stack[i]), name, ignore_case)) {
              match = i;
              break;
            }
          }
        }
        // An end tag with no open match changes no structure; it is reported and marks both the
        // open element and the document ill-formed.
        if (match == 0) {
          if (!ResultFull()) AddResult("lone_end_tag", "tagname", name, "offset", Utf16Offset(node.start));
          records_[stack.back()].flags |= kRecIllFormed;
          records_[0].flags |= kRecDocIllFormed;
          break;
        }
        // Elements above the match close as unended first, so the top is the match, and its length
        // then reaches through its end tag.
        forget(match);
        CloseUnended(stack, match, name_at);
        Record& rec = records_[stack.back()];
        rec.length = node.end - rec.start;
        rec.end_tag_len = node.end - node.start;
        stack.pop_back();
        break;
      }
      case Node::kError:
        // A full result only suppresses the entry; the ill-formed marks below are still set.
        if (ResultFull()) {
        } else if (node.unterminated) {
          AddResult(node.error, "type", node.unterminated, "offset", Utf16Offset(node.error_offset));
        } else {
          AddResult(node.error, {}, {}, "offset", Utf16Offset(node.error_offset));
        }
        records_[stack.back()].flags |= kRecIllFormed;
        records_[0].flags |= kRecDocIllFormed;
        break;
      default:
        break;
    }
  }
  forget(1);
  // At the end of the text every element still open closes as unended under the document, with n,
  // the text length, as offset2.
  CloseUnended(stack, 0, n);

  Record& doc = records_[0];
  doc.start = 0;
  doc.length = n;
  int32_t root = doc.first_child;
  // Neither case marks the document ill-formed, but both make the return false.
  if (root == 0) {
    AddResult("no_root_element");
  } else if (records_[root].next != 0) {
    AddResult("root_has_sibling");
  }
  // The cursor starts before the first top-level element, so FindElement searches from record 0's
  // first child.
  parent_ = current_ = child_ = node_kind_ = 0;
  return !(records_[0].flags & kRecDocIllFormed) && root != 0 && records_[root].next == 0;
}

// ---------------------------------------------------------------------------------------
// Navigation.

bool XmlDocument::FindElement(std::string_view name) {
  // Refused while kFlagWriting is set.
  if (flags_ & kFlagWriting) return false;
  // Only the name before the first space, '=', '/', '[' or ']' is used: "item[2]" and "item id=3"
  // both look for item, and an empty name matches any element.
  size_t cut = name.find_first_of(" =/[]");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  // The search starts after current_ among its siblings, or at parent_'s first child when there is
  // none, so repeated calls step through same-named siblings one by one.
  int32_t r = current_ ? records_[current_].next : records_[parent_].first_child;
  for (; r != 0; r = records_[r].next) {
    size_t at = records_[r].start + 1;
    if (name.empty() || NameEquals(at, NameLength(at), name)) {
      current_ = r;
      parent_ = records_[r].parent;
      child_ = 0;
      node_kind_ = 1;
      return true;
    }
  }
  return false;
}

// current_ becomes child_, which is 0 after FindElement, leaving the cursor before the first
// child; after LeaveElement it holds the child just left, so entering again resumes there.
bool XmlDocument::EnterElement() {
  if (current_ == 0 || node_kind_ != 1) return false;
  parent_ = current_;
  current_ = child_;
  child_ = 0;
  node_kind_ = current_ != 0 ? 1 : 0;
  return true;
}

// Fails at the top; otherwise the element left is kept in child_ for a later EnterElement.
bool XmlDocument::LeaveElement() {
  if (parent_ == 0) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = records_[parent_].parent;
  node_kind_ = 1;
  return true;
}

// The name as written, letter case kept.
std::string XmlDocument::GetTagName() const {
  if (current_ == 0) return {};
  size_t at = records_[current_].start + 1;
  return text_.substr(at, NameLength(at));
}

// Scans the start tag from after the name up to its '>' and unescapes the value; a missing
// attribute and an empty one both give "".
std::string XmlDocument::GetAttribute(std::string_view name) const {
  if (current_ == 0 || name.empty()) return {};
  const Record& r = records_[current_];
  size_t from = r.start + 1 + NameLength(r.start + 1);
  AttributeSpot spot = ScanAttributes(text_, from, r.start + r.start_tag_len - 1, name,
                                      (flags_ & kFlagIgnoreCase) != 0);
  if (!spot.found) return {};
  return UnescapeText(std::string_view(text_).substr(spot.inner_pos, spot.inner_end - spot.inner_pos));
}

// Text only for an element with an end tag and no child elements; a self-closing or unended
// element gives "". Text and blanks are unescaped, CDATA is taken raw, and other nodes such as
// comments add nothing.
std::string XmlDocument::GetData() const {
  if (current_ == 0) return {};
  const Record& r = records_[current_];
  if (r.end_tag_len == 0 || r.first_child != 0) return {};
  size_t begin = r.start + r.start_tag_len;
  size_t end = r.start + r.length - r.end_tag_len;
  std::string_view inner = std::string_view(text_).substr(begin, end - begin);
  Tokenizer tokenizer(inner);
  std::string data;
  size_t pos = 0;
  for (;;) {
    Node node = tokenizer.Next(pos);
    if (node.type == Node::kEnd) break;
    std::string_view piece = inner.substr(node.start, node.end - node.start);
    if (node.type == Node::kText || node.type == Node::kWhitespace) {
      data += UnescapeText(piece);
    } else if (node.type == Node::kCData) {
      constexpr std::string_view kOpen = "<![CDATA[";
      // Strips the 9-byte "<![CDATA[" opener and the 3-byte "]]>" closer.
      size_t skip = std::min(kOpen.size(), piece.size() - 3);
      data += piece.substr(skip, piece.size() - 3 - skip);
    }
  }
  return data;
}

// ---------------------------------------------------------------------------------------
// Editing.

// Applies the bookkeeping of a text edit at `pos` that replaced `removed` bytes by `inserted`
// bytes: every element starting at or after it moves, and `grow_from` with all its
// ancestors changes length. Record `skip` (a record just added) is left alone.
void XmlDocument::ShiftAfterEdit(int32_t grow_from, size_t pos, size_t removed, size_t inserted,
                                 int32_t skip) {
  // When no element starts at or after pos the scan is skipped. An element starting exactly at pos
  // moves, so an insert just before a start tag shifts that tag.
  if (max_start_ >= pos) {
    for (size_t i = 1; i < records_.size(); ++i) {
      Record& r = records_[i];
      if (static_cast<int32_t>(i) != skip && r.start >= pos) r.start = r.start - removed + inserted;
    }
    max_start_ = max_start_ - removed + inserted;
  }
  // Always reaches record 0: inserting 10 bytes inside an element two levels deep grows that
  // element, its parent and the document by 10 each.
  for (int32_t a = grow_from;; a = records_[a].parent) {
    records_[a].length = records_[a].length - removed + inserted;
    if (a == 0) break;
  }
}

bool XmlDocument::SetAttribute(std::string_view name, std::string_view value) {
  // Refused in reading mode, without a current element, or for a name IsPlainName rejects.
  if ((flags_ & kFlagReading) || current_ == 0 || !IsPlainName(name)) return false;
  Record& r = records_[current_];
  size_t from = r.start + 1 + NameLength(r.start + 1);
  AttributeSpot spot = ScanAttributes(text_, from, r.start + r.start_tag_len - 1, name,
                                      (flags_ & kFlagIgnoreCase) != 0);
  // The value is escaped with quotes, so a"b is written as a&quot;b.
  std::string quoted = "\"" + EscapeText(value, true) + "\"";
  size_t pos, removed;
  std::string insert;
  // Three edits: an attribute with a value has that span replaced (a="1" becomes a="2"); one
  // written bare, as in <x checked>, gets ="..." after its name; a missing one is appended as
  // name="..." at spot.stop.
  if (spot.found && spot.has_value) {
    pos = spot.value_pos;
    removed = spot.value_end - spot.value_pos;
    insert = quoted;
  } else if (spot.found) {
    pos = spot.name_end;
    removed = 0;
    insert = "=" + quoted;
  } else {
    pos = spot.stop;
    removed = 0;
    insert = " " + std::string(name) + "=" + quoted;
  }
  text_.replace(pos, removed, insert);
  // The element's own start does not move, so it is skipped in the shift, while it and every
  // ancestor grow.
  r.start_tag_len = r.start_tag_len - removed + insert.size();
  ShiftAfterEdit(current_, pos, removed, insert.size(), current_);
  return true;
}

bool XmlDocument::AddElement(std::string_view name) {
  if ((flags_ & kFlagReading) || !IsPlainName(name)) return false;
  const std::string element = "<" + std::string(name) + "/>";
  int32_t parent;
  size_t new_start;
  // With a current element the new one becomes its next sibling; without one it becomes the last
  // child of parent_, which takes one of three text edits depending on how the parent is written.
  bool after_current = current_ != 0;
  if (after_current) {
    const Record& c = records_[current_];
    parent = c.parent;
    size_t pos = c.start + c.length;
    // Blanks after the current element are passed over when a tag or the end of text follows, so
    // the new element lands just before that tag; before other text it goes right after the
    // element.
    size_t w = pos;
    while (w < text_.size() && IsBlank(text_[w])) ++w;
    if (w >= text_.size() || text_[w] == '<') pos = w;
    std::string insert = element + "\r\n";
    text_.insert(pos, insert);
    ShiftAfterEdit(parent, pos, 0, insert.size(), -1);
    new_start = pos;
  } else {
    parent = parent_;
    Record& p = records_[parent];
    if (parent != 0 && p.end_tag_len == 0 && !(p.flags & kRecUnended) && p.start_tag_len >= 3 &&
        text_[p.start + p.start_tag_len - 2] == '/') {
      // "<p/>" becomes "<p>\r\n<name/>\r\n</p>". Every "/" before the ">" goes: with one
      // left ("<p//>") the tag would still read as empty.
      size_t name_len = NameLength(p.start + 1);
      std::string end_tag = "</" + text_.substr(p.start + 1, name_len) + ">";
      size_t gt = p.start + p.start_tag_len - 1;
      size_t slash = gt;
      while (slash > p.start + 1 + name_len && text_[slash - 1] == '/') --slash;
      size_t removed = gt + 1 - slash;
      std::string insert = ">\r\n" + element + "\r\n" + end_tag;
      text_.replace(slash, removed, insert);
      // For "<p />": gt is 4, slash stops at 3, removed is 2, and the start tag shrinks to "<p >",
      // 5 - 2 + 1 = 4 bytes.
      p.start_tag_len = p.start_tag_len - removed + 1;
      p.end_tag_len = end_tag.size();
      ShiftAfterEdit(parent, slash, removed, insert.size(), -1);
      // The new element starts past ">\r\n", three bytes after slash.
      new_start = slash + 3;
    } else if (parent != 0 && p.end_tag_len > 0 && p.length == p.start_tag_len + p.end_tag_len) {
      size_t pos = p.start + p.start_tag_len;
      std::string insert = "\r\n" + element + "\r\n";
      text_.insert(pos, insert);
      ShiftAfterEdit(parent, pos, 0, insert.size(), -1);
      new_start = pos + 2;
    } else {
      // Otherwise the new element goes just before the parent's end tag, or at the end of the text
      // when the parent is the document.
      size_t pos = parent == 0 ? text_.size() : p.start + p.length - p.end_tag_len;
      std::string insert = element + "\r\n";
      text_.insert(pos, insert);
      ShiftAfterEdit(parent, pos, 0, insert.size(), -1);
      new_start = pos;
    }
  }
  // The record is made after the text edit so ShiftAfterEdit does not move it, and max_start_ is
  // raised here because the shift covered only existing records. p is not used past this point, as
  // NewRecord may move the vector.
  int32_t k = NewRecord();
  Record& nr = records_[k];
  nr.start = new_start;
  max_start_ = std::max(max_start_, new_start);
  nr.length = nr.start_tag_len = element.size();
  if (after_current) {
    int32_t cur = current_;
    nr.parent = parent;
    nr.prev = cur;
    nr.next = records_[cur].next;
    if (nr.next != 0) {
      records_[nr.next].prev = k;
    } else {
      // When the new element is last, the first child's prev must name it to keep the circular
      // link.
      records_[records_[parent].first_child].prev = k;
    }
    records_[cur].next = k;
  } else {
    LinkLastChild(parent, k);
  }
  // The new element becomes current with no child, so another AddElement adds its next sibling,
  // while EnterElement then AddElement puts a child inside it.
  current_ = k;
  child_ = 0;
  node_kind_ = 1;
  return true;
}

// ---------------------------------------------------------------------------------------
// Escaping.

std::string XmlDocument::EscapeText(std::string_view text, bool escape_quotes) {
  // '&' is escaped too, so the result unescapes back unchanged; quotes only when asked, for
  // attribute values. With quotes, a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '\'': if (escape_quotes) out += "&apos;"; else out += c; break;
      case '"': if (escape_quotes) out += "&quot;"; else out += c; break;
      default: out += c;
    }
  }
  return out;
}

std::string XmlDocument::UnescapeText(std::string_view text) {
  // Text without '&' is returned as a copy at once.
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (amp != std::string_view::npos) {
    out.append(text.substr(pos, amp - pos));
    pos = amp + 1;
    // A reference: up to 9 characters below code 128, then ";".
    size_t semi = std::string_view::npos;
    // A ';' is looked for within the next 10 bytes, so a body holds at most 9; a byte of 128 or
    // more ends the search, so no reference spans non-ASCII text.
    for (size_t i = amp + 1; i < text.size() && i <= amp + 10; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == ';') {
        semi = i;
        break;
      }
      if (c >= 128) break;
    }
    char32_t cp = 0;
    // "&lt;b&gt;" gives "<b>", and "&#x41;" gives "A".
    if (semi != std::string_view::npos) cp = DecodeReference(text.substr(amp + 1, semi - amp - 1));
    if (cp != 0) {
      base::AppendUtf8(out, cp);
      pos = semi + 1;
    } else {
      // Anything that is not a known reference keeps its '&', and the bytes after it are copied as
      // plain text on the next round, so "AT&T" and "&foo;" pass through unchanged.
      out += '&';
    }
    amp = text.find('&', pos);
  }
  out.append(text.substr(pos));
  return out;
}

// Two sources: an XML declaration at the very start, whose encoding is returned as written, or a
// document whose first start tag is html with a meta whose http-equiv is "Content-Type" before
// </head>. Names compare with exact case; anything else gives "".
std::string XmlDocument::DeclaredEncoding(std::string_view text) {
  Tokenizer tokenizer(text);
  size_t pos = 0;
  bool in_html = false;
  for (;;) {
    Node node = tokenizer.Next(pos);
    if (node.type == Node::kEnd) return {};
    // Only a processing instruction at offset 0 counts; later ones are passed over.
    if (node.type == Node::kProcessing && node.start == 0) {
      size_t target = NameRun(text, 2);
      if (text.substr(2, target) == "xml") {
        AttributeSpot spot = ScanAttributes(text, 2 + target, node.end - 1, "encoding", false);
        // A declaration without encoding ends the search with "".
        if (!spot.found) return {};
        return std::string(text.substr(spot.inner_pos, spot.inner_end - spot.inner_pos));
      }
      continue;
    }
    if (node.type == Node::kEndTag) {
      size_t len = NameRun(text, node.start + 2);
      if (text.substr(node.start + 2, len) == "head") return {};
      continue;
    }
    if (node.type != Node::kStartTag) continue;
    size_t len = NameRun(text, node.start + 1);
    std::string_view name = text.substr(node.start + 1, len);
    if (!in_html) {
      // A first start tag other than html means no declared encoding.
      if (name != "html") return {};
      in_html = true;
      continue;
    }
    if (name != "meta") continue;
    size_t from = node.start + 1 + len;
    AttributeSpot equiv = ScanAttributes(text, from, node.end - 1, "http-equiv", false);
    if (!equiv.found ||
        UnescapeText(text.substr(equiv.inner_pos, equiv.inner_end - equiv.inner_pos)) != "Content-Type") {
      continue;
    }
    AttributeSpot content = ScanAttributes(text, from, node.end - 1, "content", false);
    if (!content.found) return {};
    std::string value = UnescapeText(text.substr(content.inner_pos, content.inner_end - content.inner_pos));
    // For content "text/html; charset = utf-8", blanks around '=' are skipped and the value runs
    // up to a blank, ';' or quote, giving "utf-8".
    size_t at = value.find("charset");
    if (at == std::string::npos) return {};
    at += 7;
    while (at < value.size() && IsBlank(value[at])) ++at;
    if (at >= value.size() || value[at] != '=') return {};
    ++at;
    while (at < value.size() && IsBlank(value[at])) ++at;
    size_t end = at;
    while (end < value.size() && !IsBlank(value[end]) && value[end] != ';' && value[end] != '"' &&
           value[end] != '\'') {
      ++end;
    }
    return value.substr(at, end - at);
  }
}

}  // namespace tavrick
