// The YAML reader: a hand-written recursive descent over the text, one function per kind of
// node. Block collections are recognised by their indentation (the column of their first key
// or dash); flow collections by their brackets. Every descent passes the nesting depth on, and
// each function that nests checks it against kMaxDepth, so no input recurses without bound.
#include "core/structure/yaml.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/structure/encodings.h"

namespace orvel::yaml {

Node::Node() = default;
Node::~Node() = default;
Node::Node(const Node&) = default;
Node::Node(Node&&) noexcept = default;
Node& Node::operator=(const Node&) = default;
Node& Node::operator=(Node&&) noexcept = default;

const Node* Node::Find(std::string_view key) const {
  if (kind != Kind::kMapping) return nullptr;
  for (const auto& [k, v] : entries) {
    if (k == key) return &v;
  }
  return nullptr;
}

namespace {

constexpr int kEnd = -1;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsBreak(int c) { return c == '\n' || c == kEnd; }
bool IsBlankOrBreak(int c) { return IsBlank(c) || IsBreak(c); }
bool IsFlowIndicator(int c) {
  return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}
bool IsSequenceDash(int c, int next) { return c == '-' && IsBlankOrBreak(next); }

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where a plain scalar's line ended.
enum class Stop { kLineEnd, kComment, kColon, kFlowIndicator };

class Parser {
 public:
  explicit Parser(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Line breaks become "\n" alone, so that every other function sees one kind of break.
    s_.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        if (i + 1 < text.size() && text[i + 1] == '\n') continue;
        s_.push_back('\n');
      } else {
        s_.push_back(text[i]);
      }
    }
    lineStarts_.push_back(0);
    for (size_t i = 0; i < s_.size(); ++i) {
      if (s_[i] == '\n') lineStarts_.push_back(i + 1);
    }
  }

  bool Run(Node* root, ParseError* error) {
    const bool ok = ParseDocument(root);
    if (!ok || failed_) {
      *root = Node{};
      *error = error_;
      return false;
    }
    return true;
  }

 private:
  struct Anchor {
    Node node;
    size_t nodes = 0;
    size_t textBytes = 0;
    int height = 0;
  };

  int Peek(size_t ahead = 0) const {
    return p_ + ahead < s_.size() ? static_cast<unsigned char>(s_[p_ + ahead]) : kEnd;
  }
  size_t LineIndex(size_t pos) const {
    return static_cast<size_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos) -
                               lineStarts_.begin()) - 1;
  }
  int Indent(size_t pos) const { return static_cast<int>(pos - lineStarts_[LineIndex(pos)]); }
  void SetPosition(Node* node, size_t pos) const {
    node->line = static_cast<int>(LineIndex(pos)) + 1;
    node->column = Indent(pos) + 1;
  }
  bool Fail(size_t pos, std::string message) {
    if (!failed_) {
      failed_ = true;
      pos = std::min(pos, s_.size());
      error_.message = std::move(message);
      error_.line = static_cast<int>(LineIndex(pos)) + 1;
      error_.column = Indent(pos) + 1;
    }
    return false;
  }
  bool TooDeep() {
    return Fail(p_, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
  }

  void SkipBlanks() {
    while (IsBlank(Peek())) ++p_;
  }
  void SkipToLineEnd() {
    while (!IsBreak(Peek())) ++p_;
  }
  bool AtComment() const {
    return Peek() == '#' && (p_ == 0 || IsBlankOrBreak(static_cast<unsigned char>(s_[p_ - 1])));
  }
  // At a comment or the end of the line (after blanks already skipped).
  bool AtLineEnd() const { return IsBreak(Peek()) || AtComment(); }
  bool AtDocumentMarker() const {
    if (Indent(p_) != 0 || p_ + 3 > s_.size()) return false;
    const std::string_view three(s_.data() + p_, 3);
    return (three == "---" || three == "...") && IsBlankOrBreak(Peek(3));
  }

  // Moves over blanks, comments and line breaks to the next content. False at the end of the
  // text, or (with failed_ set) when the content is indented with a tab.
  bool SkipToContent() {
    for (;;) {
      const int c = Peek();
      if (IsBlank(c) || c == '\n') {
        ++p_;
      } else if (AtComment()) {
        SkipToLineEnd();
      } else if (c == kEnd) {
        return false;
      } else {
        break;
      }
    }
    const size_t start = lineStarts_[LineIndex(p_)];
    bool tab = false;
    for (size_t i = start; i < p_; ++i) {
      if (s_[i] == '\t') tab = true;
      else if (s_[i] != ' ') return true;
    }
    if (tab) return Fail(p_, "a tab in indentation (indent with spaces)");
    return true;
  }

  // The rest of a block line after a value must be blank or a comment.
  bool ExpectLineEnd() {
    SkipBlanks();
    if (AtLineEnd()) return true;
    if (Peek() == ':') return Fail(p_, "mapping values are not allowed here");
    return Fail(p_, "unexpected text after the value");
  }

  bool ParseDocument(Node* root) {
    if (!SkipToContent()) return !failed_;
    while (Indent(p_) == 0 && Peek() == '%') {  // directives (%YAML, %TAG) before "---"
      SkipToLineEnd();
      if (!SkipToContent()) return !failed_;
    }
    bool block = true;
    if (AtDocumentMarker() && Peek() == '-') {
      p_ += 3;
      SkipBlanks();
      if (AtLineEnd()) {
        if (!SkipToContent()) return !failed_;
      } else {
        block = false;  // "--- text": a block mapping cannot start on the marker's line
      }
    }
    if (!(AtDocumentMarker() && Peek() == '.')) {
      if (AtDocumentMarker()) return Fail(p_, "only one document is read from a file");
      if (!ParseNode(-1, 0, block, root)) return false;
      if (!SkipToContent()) return !failed_;
    }
    if (AtDocumentMarker() && Peek() == '.') {
      p_ += 3;
      if (!SkipToContent()) return !failed_;
    }
    if (AtDocumentMarker()) return Fail(p_, "only one document is read from a file");
    return Fail(p_, "unexpected text after the document");
  }

  // Anchors (&name) and tags (!tag) before a node. Tags are skipped: scalars keep their text.
  bool ParseProperties(std::string* anchor, bool* hasAnchor) {
    while (Peek() == '&' || Peek() == '!') {
      const size_t at = p_;
      const bool isAnchor = Peek() == '&';
      ++p_;
      const size_t from = p_;
      while (!IsBlankOrBreak(Peek()) && !IsFlowIndicator(Peek())) ++p_;
      if (isAnchor) {
        if (*hasAnchor) return Fail(at, "a node has at most one anchor");
        if (p_ == from) return Fail(at, "an anchor needs a name");
        *anchor = s_.substr(from, p_ - from);
        *hasAnchor = true;
      }
      SkipBlanks();
    }
    return true;
  }

  // Measures a node for the alias budget, counting the work against the same budget, so that
  // anchors nested in anchors cannot make the measuring itself unbounded.
  int Measure(const Node& node, size_t* nodes, size_t* textBytes) {
    ++*nodes;
    *textBytes += node.text.size();
    int height = 0;
    for (const Node& item : node.items) height = std::max(height, 1 + Measure(item, nodes, textBytes));
    for (const auto& [key, value] : node.entries) {
      *textBytes += key.size();
      height = std::max(height, 1 + Measure(value, nodes, textBytes));
    }
    return height;
  }

  bool Spend(size_t at, size_t nodes, size_t textBytes) {
    expandedNodes_ += nodes;
    expandedText_ += textBytes;
    if (expandedNodes_ > kMaxNodes || expandedText_ > kMaxExpandedText) {
      return Fail(at, "aliases expand to too many nodes");
    }
    return true;
  }

  bool DefineAnchor(size_t at, const std::string& name, const Node& node) {
    Anchor anchor;
    anchor.height = Measure(node, &anchor.nodes, &anchor.textBytes);
    if (!Spend(at, anchor.nodes, anchor.textBytes)) return false;
    anchor.node = node;
    anchors_[name] = std::move(anchor);
    return true;
  }

  bool ParseAlias(int depth, Node* out) {
    const size_t at = p_;
    ++p_;
    const size_t from = p_;
    while (!IsBlankOrBreak(Peek()) && !IsFlowIndicator(Peek())) ++p_;
    const std::string name = s_.substr(from, p_ - from);
    if (name.empty()) return Fail(at, "an alias needs a name");
    const auto found = anchors_.find(name);
    if (found == anchors_.end()) return Fail(at, "unknown alias *" + name);
    const Anchor& anchor = found->second;
    if (depth + anchor.height > kMaxDepth) return Fail(at, "alias *" + name + " nests too deep");
    if (!Spend(at, anchor.nodes, anchor.textBytes)) return false;
    *out = anchor.node;
    SetPosition(out, at);
    return true;
  }

  // Whether the block line at p_ starts with a mapping key ("key:" followed by a blank or the
  // end of the line). Reads ahead without moving.
  bool LooksLikeKey() {
    const size_t save = p_;
    bool key = false;
    const int quote = Peek();
    if (quote == '"' || quote == '\'') {
      ++p_;
      for (;;) {
        const int c = Peek();
        if (IsBreak(c)) break;
        if (c == quote) {
          if (quote == '\'' && Peek(1) == '\'') {
            p_ += 2;
            continue;
          }
          ++p_;
          SkipBlanks();
          key = Peek() == ':' && IsBlankOrBreak(Peek(1));
          break;
        }
        p_ += (quote == '"' && c == '\\' && !IsBreak(Peek(1))) ? 2 : 1;
      }
    } else {
      Stop stop;
      ScanPlainLine(false, &stop);
      key = stop == Stop::kColon;
    }
    p_ = save;
    return key;
  }

  // One line of a plain scalar from p_, without its trailing blanks. Leaves p_ where it
  // stopped: at the line break, the '#', the ':' or the flow indicator.
  std::string ScanPlainLine(bool flow, Stop* stop) {
    const size_t from = p_;
    size_t end = p_;
    for (;;) {
      const int c = Peek();
      if (IsBreak(c)) {
        *stop = Stop::kLineEnd;
        break;
      }
      if (c == ':' && (IsBlankOrBreak(Peek(1)) || (flow && IsFlowIndicator(Peek(1))))) {
        *stop = Stop::kColon;
        break;
      }
      if (flow && IsFlowIndicator(c)) {
        *stop = Stop::kFlowIndicator;
        break;
      }
      if (IsBlank(c)) {
        SkipBlanks();
        if (Peek() == '#') {
          *stop = Stop::kComment;
          break;
        }
        continue;
      }
      ++p_;
      end = p_;
    }
    return s_.substr(from, end - from);
  }

  bool CanStartPlain(int c, int next) const {
    static const std::string_view kIndicators = ",[]{}#&*!|>'\"%@`";
    if (c == kEnd || IsBlankOrBreak(c) || kIndicators.find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
    return !((c == '-' || c == '?' || c == ':') && IsBlankOrBreak(next));
  }

  // A plain scalar, folded over the following lines that are indented deeper than parent
  // (block context) or that go on before the next flow indicator (flow context).
  bool ParsePlain(int parent, bool flow, Node* out) {
    if (!CanStartPlain(Peek(), Peek(1))) {
      if (Peek() == kEnd) return Fail(p_, "expected a value");
      return Fail(p_, "unexpected character '" + std::string(1, s_[p_]) + "'");
    }
    Stop stop;
    std::string text = ScanPlainLine(flow, &stop);
    if (stop == Stop::kColon && !flow) return Fail(p_, "mapping values are not allowed here");
    while (stop == Stop::kLineEnd) {
      const size_t save = p_;
      int empties = 0;
      bool more = false;
      while (Peek() == '\n') {
        ++p_;
        SkipBlanks();
        if (Peek() == '\n') {
          ++empties;
          continue;
        }
        const int c = Peek();
        if (c == kEnd || c == '#' || AtDocumentMarker()) break;
        if (flow) {
          more = !IsFlowIndicator(c) && !(c == ':' && (IsBlankOrBreak(Peek(1)) || IsFlowIndicator(Peek(1))));
        } else {
          more = Indent(p_) > parent;
        }
        break;
      }
      if (!more) {
        p_ = save;
        break;
      }
      std::string line = ScanPlainLine(flow, &stop);
      if (stop == Stop::kColon && !flow) {
        return Fail(p_, "mapping values are not allowed here (a key inside a multi-line scalar)");
      }
      text += empties == 0 ? std::string(" ") : std::string(empties, '\n');
      text += line;
    }
    out->kind = Node::Kind::kScalar;
    out->text = std::move(text);
    out->quoted = false;
    return true;
  }

  bool ParseQuoted(Node* out) {
    const size_t at = p_;
    const int quote = Peek();
    ++p_;
    std::string text;
    size_t kept = 0;  // text before kept came from escapes or folding: never trimmed
    for (;;) {
      const int c = Peek();
      if (c == kEnd) return Fail(at, "unterminated quoted scalar");
      if (c == quote) {
        if (quote == '\'' && Peek(1) == '\'') {
          text.push_back('\'');
          p_ += 2;
          kept = text.size();
          continue;
        }
        ++p_;
        break;
      }
      if (c == '\n' || (quote == '"' && c == '\\' && Peek(1) == '\n')) {
        const bool escaped = c == '\\';
        if (escaped) {
          ++p_;
        } else {
          while (text.size() > kept && IsBlank(text.back())) text.pop_back();
        }
        ++p_;
        int empties = 0;
        for (;;) {
          SkipBlanks();
          if (Peek() != '\n') break;
          ++empties;
          ++p_;
        }
        if (empties > 0) text.append(empties, '\n');
        else if (!escaped) text.push_back(' ');
        kept = text.size();
        continue;
      }
      if (quote == '"' && c == '\\') {
        if (!ParseEscape(&text)) return false;
        kept = text.size();
        continue;
      }
      text.push_back(static_cast<char>(c));
      ++p_;
    }
    out->kind = Node::Kind::kScalar;
    out->text = std::move(text);
    out->quoted = true;
    return true;
  }

  bool ParseEscape(std::string* text) {
    const size_t at = p_;
    ++p_;
    const int e = Peek();
    ++p_;
    int digits = 0;
    switch (e) {
      case '0': text->push_back('\0'); return true;
      case 'a': text->push_back('\a'); return true;
      case 'b': text->push_back('\b'); return true;
      case 't': case '\t': text->push_back('\t'); return true;
      case 'n': text->push_back('\n'); return true;
      case 'v': text->push_back('\v'); return true;
      case 'f': text->push_back('\f'); return true;
      case 'r': text->push_back('\r'); return true;
      case 'e': text->push_back('\x1B'); return true;
      case ' ': case '"': case '/': case '\\': text->push_back(static_cast<char>(e)); return true;
      case 'N': ksy::AppendUtf8(0x85, text); return true;
      case '_': ksy::AppendUtf8(0xA0, text); return true;
      case 'L': ksy::AppendUtf8(0x2028, text); return true;
      case 'P': ksy::AppendUtf8(0x2029, text); return true;
      case 'x': digits = 2; break;
      case 'u': digits = 4; break;
      case 'U': digits = 8; break;
      default: return Fail(at, "unknown escape sequence in a double-quoted scalar");
    }
    uint32_t code = 0;
    for (int i = 0; i < digits; ++i) {
      const int d = HexDigit(Peek());
      if (d < 0) return Fail(at, "escape sequence needs " + std::to_string(digits) + " hex digits");
      code = code << 4 | static_cast<uint32_t>(d);
      ++p_;
    }
    if (code > 0x10FFFF) return Fail(at, "escape sequence beyond Unicode");
    ksy::AppendUtf8(code, text);
    return true;
  }

  // A literal (|) or folded (>) block scalar with its optional chomping (+ keep, - strip) and
  // indentation indicators. Its lines are those indented deeper than parent.
  bool ParseBlockScalar(int parent, Node* out) {
    const bool folded = Peek() == '>';
    ++p_;
    int chomp = 0;  // '-', '+' or 0 for clip
    int explicitIndent = 0;
    for (int i = 0; i < 2; ++i) {
      const int c = Peek();
      if ((c == '+' || c == '-') && chomp == 0) {
        chomp = c;
        ++p_;
      } else if (c >= '1' && c <= '9' && explicitIndent == 0) {
        explicitIndent = c - '0';
        ++p_;
      }
    }
    SkipBlanks();
    if (AtComment()) SkipToLineEnd();
    if (!IsBreak(Peek())) return Fail(p_, "unexpected text after a block scalar's indicator");

    int indent = explicitIndent > 0 ? std::max(parent, 0) + explicitIndent : -1;
    std::vector<std::string_view> lines;  // empty lines are empty views
    size_t next = p_ < s_.size() ? p_ + 1 : s_.size();
    size_t resume = p_;
    size_t lastTextEnd = 0;
    while (next < s_.size()) {
      const size_t start = next;
      size_t end = s_.find('\n', start);
      if (end == std::string::npos) end = s_.size();
      size_t text = start;
      while (text < end && s_[text] == ' ') ++text;
      const int spaces = static_cast<int>(text - start);
      if (text == end && (indent < 0 || spaces <= indent)) {
        lines.emplace_back();
      } else {
        if (indent < 0) {
          if (spaces <= parent) break;
          indent = spaces;
        }
        if (spaces < indent) break;
        if (indent == 0) {
          p_ = start;
          if (AtDocumentMarker()) break;
        }
        lines.push_back(std::string_view(s_).substr(start + indent, end - start - indent));
        lastTextEnd = end;
      }
      resume = end;
      next = end + 1;
    }
    p_ = resume;

    size_t last = lines.size();
    while (last > 0 && lines[last - 1].empty()) --last;
    std::string text;
    if (!folded) {
      for (size_t i = 0; i < last; ++i) {
        if (i > 0) text.push_back('\n');
        text += lines[i];
      }
    } else {
      // Folding: a single break between two lines of text becomes a space; each empty line
      // stays a break; breaks around more-indented lines are kept.
      bool started = false;
      bool previousMore = false;
      size_t empties = 0;
      for (size_t i = 0; i < last; ++i) {
        if (lines[i].empty()) {
          ++empties;
          continue;
        }
        const bool more = IsBlank(lines[i][0]);
        if (!started) text.append(empties, '\n');
        else if (!more && !previousMore) text += empties == 0 ? std::string(" ") : std::string(empties, '\n');
        else text.append(empties + 1, '\n');
        text += lines[i];
        started = true;
        previousMore = more;
        empties = 0;
      }
    }
    // The last line's break is kept (clip, keep) when there is one: not at the end of the text.
    if (chomp != '-' && last > 0 && lastTextEnd < s_.size()) text.push_back('\n');
    if (chomp == '+') text.append(lines.size() - last, '\n');
    out->kind = Node::Kind::kScalar;
    out->text = std::move(text);
    out->quoted = true;
    return true;
  }

  // The node at p_ in block context. parent: the indentation of the collection holding it (-1
  // at the top). block: whether a block collection may start here (at the start of a line or
  // after "- "), not after "key:" on the same line.
  bool ParseNode(int parent, int depth, bool block, Node* out) {
    if (depth > kMaxDepth) return TooDeep();
    const size_t propertiesAt = p_;
    std::string anchor;
    bool hasAnchor = false;
    if (!ParseProperties(&anchor, &hasAnchor)) return false;
    if (p_ != propertiesAt && AtLineEnd()) {
      // "key: &a" with the node on the following lines.
      SetPosition(out, p_);
      if (!SkipToContent()) {
        if (failed_) return false;
      } else if (!AtDocumentMarker() && Indent(p_) > parent) {
        if (Peek() == '&' || Peek() == '!') return Fail(p_, "a node has at most one anchor");
        if (!ParseNodeContent(parent, depth, true, out)) return false;
      }
    } else if (!ParseNodeContent(parent, depth, block, out)) {
      return false;
    }
    return !hasAnchor || DefineAnchor(propertiesAt, anchor, *out);
  }

  bool ParseNodeContent(int parent, int depth, bool block, Node* out) {
    SetPosition(out, p_);
    const int c = Peek();
    if (c == '*') return ParseAlias(depth, out) && ExpectLineEnd();
    if (c == '[' || c == '{') return ParseFlowNode(depth, out) && ExpectLineEnd();
    if (c == '|' || c == '>') return ParseBlockScalar(parent, out);
    if (IsSequenceDash(c, Peek(1))) {
      if (!block) return Fail(p_, "a block sequence cannot start on this line");
      return ParseBlockSequence(Indent(p_), depth, out);
    }
    if (c == '?' && IsBlankOrBreak(Peek(1))) return Fail(p_, "complex mapping keys (?) are not supported");
    if (block && LooksLikeKey()) return ParseBlockMapping(Indent(p_), depth, out);
    if (c == '"' || c == '\'') return ParseQuoted(out) && ExpectLineEnd();
    return ParsePlain(parent, false, out);
  }

  // The keys of one mapping being read, each marked when it came from a merge.
  using MappingKeys = std::unordered_map<std::string, bool>;

  // Adds an entry to a mapping. A key given twice is an error. A plain "<<" merges the entries
  // of a mapping, or of a sequence of mappings, that the mapping does not set itself (YAML's
  // merge key, as js-yaml reads it): they stand where "<<" stands, the first source wins, and
  // a later key of the same name replaces the merged value.
  bool AddEntry(Node* mapping, MappingKeys* keys, size_t keyAt, std::string key, bool quoted, Node value) {
    if (!quoted && key == "<<") {
      std::vector<Node*> sources;
      if (value.IsMapping()) sources.push_back(&value);
      for (Node& item : value.items) sources.push_back(&item);
      if (sources.empty() || !std::all_of(sources.begin(), sources.end(), [](Node* n) { return n->IsMapping(); })) {
        return Fail(keyAt, "'<<' merges mappings only");
      }
      for (Node* source : sources) {
        for (auto& [k, v] : source->entries) {
          if (keys->emplace(k, true).second) mapping->entries.emplace_back(k, std::move(v));
        }
      }
      return true;
    }
    const auto found = keys->find(key);
    if (found == keys->end()) {
      keys->emplace(key, false);
      mapping->entries.emplace_back(std::move(key), std::move(value));
      return true;
    }
    if (!found->second) return Fail(keyAt, "duplicate key \"" + key + "\"");
    found->second = false;
    for (auto& entry : mapping->entries) {
      if (entry.first == key) entry.second = std::move(value);
    }
    return true;
  }

  bool ParseBlockMapping(int indent, int depth, Node* out) {
    if (depth > kMaxDepth) return TooDeep();
    out->kind = Node::Kind::kMapping;
    SetPosition(out, p_);
    MappingKeys keys;
    for (;;) {
      const size_t keyAt = p_;
      std::string key;
      const int c = Peek();
      const bool quoted = c == '"' || c == '\'';
      if (quoted) {
        Node quoted;
        if (!ParseQuoted(&quoted)) return false;
        key = std::move(quoted.text);
        SkipBlanks();
        if (Peek() != ':' || !IsBlankOrBreak(Peek(1))) return Fail(p_, "expected ':' after the key");
      } else if (IsSequenceDash(c, Peek(1))) {
        return Fail(p_, "expected a key, found a sequence entry");
      } else if (!CanStartPlain(c, Peek(1))) {
        return Fail(p_, "expected a key");
      } else {
        Stop stop;
        key = ScanPlainLine(false, &stop);
        if (stop != Stop::kColon) return Fail(keyAt, "expected a key followed by ':'");
      }
      ++p_;  // the ':'
      Node value;
      if (!ParseValue(indent, depth + 1, &value)) return false;
      if (!AddEntry(out, &keys, keyAt, std::move(key), quoted, std::move(value))) return false;
      if (!SkipToContent()) return !failed_;
      if (AtDocumentMarker()) return true;
      const int column = Indent(p_);
      if (column < indent) return true;
      if (column > indent) return Fail(p_, "bad indentation of a mapping entry");
    }
  }

  // The value after "key:" of a block mapping whose keys stand at indent.
  bool ParseValue(int indent, int depth, Node* value) {
    SkipBlanks();
    SetPosition(value, p_);
    if (!AtLineEnd()) return ParseNode(indent, depth, false, value);
    if (!SkipToContent()) return !failed_;  // no value: null
    if (AtDocumentMarker()) return true;
    const int column = Indent(p_);
    if (column > indent) return ParseNode(indent, depth, true, value);
    // A sequence may stand at its key's own indentation.
    if (column == indent && IsSequenceDash(Peek(), Peek(1))) return ParseBlockSequence(indent, depth, value);
    return true;
  }

  bool ParseBlockSequence(int indent, int depth, Node* out) {
    if (depth > kMaxDepth) return TooDeep();
    out->kind = Node::Kind::kSequence;
    SetPosition(out, p_);
    for (;;) {
      ++p_;  // the '-'
      out->items.emplace_back();
      Node* item = &out->items.back();
      SkipBlanks();
      SetPosition(item, p_);
      if (!AtLineEnd()) {
        if (!ParseNode(indent, depth + 1, true, item)) return false;
      } else {
        if (!SkipToContent()) return !failed_;
        if (!AtDocumentMarker() && Indent(p_) > indent && !ParseNode(indent, depth + 1, true, item)) {
          return false;
        }
      }
      if (!SkipToContent()) return !failed_;
      if (AtDocumentMarker()) return true;
      const int column = Indent(p_);
      if (column < indent) return true;
      if (column > indent) return Fail(p_, "bad indentation of a sequence entry");
      if (!IsSequenceDash(Peek(), Peek(1))) return true;  // the mapping holding it goes on
    }
  }

  bool UnterminatedFlow(size_t at, char open) {
    if (failed_) return false;
    return Fail(at, std::string("unterminated flow ") + (open == '[' ? "sequence" : "mapping") +
                        " (missing '" + (open == '[' ? "]" : "}") + "')");
  }

  bool ParseFlowNode(int depth, Node* out) {
    if (depth > kMaxDepth) return TooDeep();
    const size_t propertiesAt = p_;
    std::string anchor;
    bool hasAnchor = false;
    if (!ParseProperties(&anchor, &hasAnchor)) return false;
    if (p_ != propertiesAt && !SkipToContent()) {
      return failed_ ? false : Fail(p_, "expected a node after its anchor or tag");
    }
    SetPosition(out, p_);
    const int c = Peek();
    bool ok;
    if (c == '[') ok = ParseFlowSequence(depth, out);
    else if (c == '{') ok = ParseFlowMapping(depth, out);
    else if (c == '"' || c == '\'') ok = ParseQuoted(out);
    else if (c == '*') ok = ParseAlias(depth, out);
    else if (c == '|' || c == '>') ok = Fail(p_, "block scalars cannot stand inside a flow collection");
    else if (c == ',' || c == ']' || c == '}') ok = Fail(p_, "expected a value before '" + std::string(1, static_cast<char>(c)) + "'");
    else ok = ParsePlain(-1, true, out);
    return ok && (!hasAnchor || DefineAnchor(propertiesAt, anchor, *out));
  }

  bool ParseFlowSequence(int depth, Node* out) {
    const size_t at = p_;
    ++p_;
    out->kind = Node::Kind::kSequence;
    for (;;) {
      if (!SkipToContent()) return UnterminatedFlow(at, '[');
      if (Peek() == ']') {
        ++p_;
        return true;
      }
      out->items.emplace_back();
      Node* item = &out->items.back();
      if (!ParseFlowNode(depth + 1, item)) return false;
      if (!SkipToContent()) return UnterminatedFlow(at, '[');
      if (Peek() == ':') {  // [key: value] is a mapping of one pair
        if (item->IsSequence() || item->IsMapping()) return Fail(p_, "mapping keys must be scalars");
        Node pair;
        pair.kind = Node::Kind::kMapping;
        pair.line = item->line;
        pair.column = item->column;
        ++p_;
        if (!SkipToContent()) return UnterminatedFlow(at, '[');
        Node value;
        SetPosition(&value, p_);
        if (Peek() != ',' && Peek() != ']') {
          if (!ParseFlowNode(depth + 2, &value)) return false;
          if (!SkipToContent()) return UnterminatedFlow(at, '[');
        }
        pair.entries.emplace_back(std::move(item->text), std::move(value));
        *item = std::move(pair);
      }
      if (Peek() == ',') {
        ++p_;
      } else if (Peek() == ']') {
        ++p_;
        return true;
      } else {
        return Fail(p_, "expected ',' or ']' in a flow sequence");
      }
    }
  }

  bool ParseFlowMapping(int depth, Node* out) {
    const size_t at = p_;
    ++p_;
    out->kind = Node::Kind::kMapping;
    MappingKeys keys;
    for (;;) {
      if (!SkipToContent()) return UnterminatedFlow(at, '{');
      if (Peek() == '}') {
        ++p_;
        return true;
      }
      const size_t keyAt = p_;
      if (Peek() == '?' && IsBlankOrBreak(Peek(1))) return Fail(p_, "complex mapping keys (?) are not supported");
      Node key;
      if (!ParseFlowNode(depth + 1, &key)) return false;
      if (key.IsSequence() || key.IsMapping()) return Fail(keyAt, "mapping keys must be scalars");
      if (!SkipToContent()) return UnterminatedFlow(at, '{');
      Node value;
      SetPosition(&value, p_);
      if (Peek() == ':') {
        ++p_;
        if (!SkipToContent()) return UnterminatedFlow(at, '{');
        SetPosition(&value, p_);
        if (Peek() != ',' && Peek() != '}') {
          if (!ParseFlowNode(depth + 1, &value)) return false;
          if (!SkipToContent()) return UnterminatedFlow(at, '{');
        }
      }
      if (!AddEntry(out, &keys, keyAt, std::move(key.text), key.quoted, std::move(value))) return false;
      if (Peek() == ',') {
        ++p_;
      } else if (Peek() == '}') {
        ++p_;
        return true;
      } else {
        return Fail(p_, "expected ',' or '}' in a flow mapping");
      }
    }
  }

  std::string s_;
  size_t p_ = 0;
  std::vector<size_t> lineStarts_;
  bool failed_ = false;
  ParseError error_;
  size_t expandedNodes_ = 0;
  size_t expandedText_ = 0;
  std::map<std::string, Anchor, std::less<>> anchors_;
};

}  // namespace

bool Parse(std::string_view text, Node* root, ParseError* error) {
  *root = Node{};
  *error = ParseError{};
  Parser parser(text);
  return parser.Run(root, error);
}

}  // namespace orvel::yaml
