// A reader of the YAML that structure descriptions are written in: block and flow mappings and
// sequences, plain, single- and double-quoted scalars, literal (|) and folded (>) block scalars
// with their chomping indicators, comments, anchors with aliases, and merge keys ("<<"). Tags
// and several documents in one stream are not needed by descriptions; a leading "---" is
// accepted.
//
// Scalars keep their text: the reader does not decide whether "0x10" is a number or "true" a
// boolean, since a description's expressions and keys are read by the description's own rules.
// A quoted scalar is marked, so that "1" written in quotes stays the text 1.
//
// Nothing here throws or recurses without bound: nesting deeper than kMaxDepth, and aliases
// whose expansion would pass kMaxNodes nodes or kMaxExpandedText bytes of text, are errors
// that name their line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel::yaml {

constexpr int kMaxDepth = 200;
constexpr size_t kMaxNodes = size_t{4} << 20;
constexpr size_t kMaxExpandedText = size_t{64} << 20;

struct Node {
  // The special members are defined where Node is complete: some standard libraries check
  // that the pair<std::string, Node> of entries can be destroyed while Node is still incomplete.
  Node();
  ~Node();
  Node(const Node&);
  Node(Node&&) noexcept;
  Node& operator=(const Node&);
  Node& operator=(Node&&) noexcept;

  enum class Kind : uint8_t { kNull, kScalar, kSequence, kMapping };
  Kind kind = Kind::kNull;
  // kScalar: the text after quotes, escapes and block-scalar folding are resolved. An empty
  // plain value ("key:" with nothing after it) is kNull, not an empty scalar.
  std::string text;
  bool quoted = false;  // kScalar written in quotes (or as a block scalar)
  std::vector<Node> items;                                // kSequence, in order
  std::vector<std::pair<std::string, Node>> entries;      // kMapping, in order; keys as text
  int line = 0;    // 1-based position of the node's first character
  int column = 0;

  bool IsScalar() const { return kind == Kind::kScalar; }
  bool IsSequence() const { return kind == Kind::kSequence; }
  bool IsMapping() const { return kind == Kind::kMapping; }
  // The value of key in a mapping; nullptr when absent or when this is not a mapping.
  const Node* Find(std::string_view key) const;
};

struct ParseError {
  std::string message;
  int line = 0;    // 1-based
  int column = 0;  // 1-based
};

// Reads one document. On failure returns false, fills *error and leaves *root empty (kNull).
// Duplicate keys in one mapping are an error.
bool Parse(std::string_view text, Node* root, ParseError* error);

}  // namespace orvel::yaml
