/*
 * Checks the YAML parser by turning what it returns into one string and comparing that with an
 * expected one. ParseDump runs the parser and gives either the picture of the tree that Dump
 * builds by recursion or a line starting with "error", so good and bad inputs share the same table
 * form. The two table tests go through ParseDump. The position test and the end of the nesting
 * test call the parser directly, because node positions and the root left after a failure do not
 * show in that string.
 */
#include "core/structure/yaml.h"

#include <gtest/gtest.h>

#include <string>

namespace orvel::test {
namespace {

using yaml::Node;

// A compact picture of a tree: mappings {k=v,...}, sequences [a,b], null ~, plain scalars as
// they are, quoted and block scalars in "quotes"; line breaks in scalars shown as \n.
std::string Dump(const Node& node) {
  // The recursion ends at nulls and scalars; sequences and mappings call Dump again for their
  // children and join the results.
  switch (node.kind) {
    case Node::Kind::kNull:
      return "~";
    case Node::Kind::kScalar: {
      std::string text;
      for (char c : node.text) {
        // Only the line break is escaped. Other characters go out as they are, which is why the
        // double-quote escape case expects a real tab next to a written-out \n.
        if (c == '\n') text += "\\n";
        else text.push_back(c);
      }
      // The quotes show the node's quoted flag, so '1' gives "1" and a plain 1 gives 1. Quotes
      // inside the text are not escaped: a text ending in a quote and a backslash is shown with
      // both of them before the closing quote.
      return node.quoted ? "\"" + text + "\"" : text;
    }
    case Node::Kind::kSequence: {
      std::string out = "[";
      // The comma goes before each item but the first, so an empty sequence gives [] and a null
      // item still shows, as in [{a=1},~,x].
      for (size_t i = 0; i < node.items.size(); ++i) out += (i ? "," : "") + Dump(node.items[i]);
      return out + "]";
    }
    case Node::Kind::kMapping: {
      std::string out = "{";
      for (size_t i = 0; i < node.entries.size(); ++i) {
        // Entries keep their stored order, so the merge case also pins where merged keys land: id,
        // size, type, with the mapping's own u2 in place of the merged u1. Keys are printed
        // without marks of their own; the quotes in {"IHDR"=ihdr_chunk} are part of the key.
        out += (i ? "," : "") + node.entries[i].first + "=" + Dump(node.entries[i].second);
      }
      return out + "}";
    }
  }
  // Reached only if kind holds none of the four values above.
  return "?";
}

std::string ParseDump(const std::string& text) {
  Node root;
  yaml::ParseError error;
  // The error is read only after a failed parse. For "a: 1\na: 2" the result is: error 2:1
  // duplicate key "a".
  if (!yaml::Parse(text, &root, &error)) {
    return "error " + std::to_string(error.line) + ":" + std::to_string(error.column) + " " + error.message;
  }
  return Dump(root);
}

TEST(Yaml, ReadsTheYamlOfDescriptions) {
  struct Case {
    const char* what;
    const char* text;
    const char* tree;
  };
  // The byte order mark is a separate literal because a hex escape takes as many hex digits as
  // follow, and the "a" of the key would join \xBF. In the |2 case the indicator sets the
  // indentation to two, so of the four spaces before x two are removed and two stay in the text.
  const Case cases[] = {
      {"empty text", "", "~"},
      {"only comments", "# a\n  # b\n", "~"},
      {"plain scalar", "hello world", "hello world"},
      {"mapping", "a: 1\nb: two\n", "{a=1,b=two}"},
      {"leading document marker", "---\na: 1\n", "{a=1}"},
      {"marker with comment and end marker", "--- # doc\na: 1\n...\n", "{a=1}"},
      {"crlf line ends", "a: 1\r\nb:\r\n  - x\r\n", "{a=1,b=[x]}"},
      {"byte order mark", "\xEF\xBB\xBF" "a: 1", "{a=1}"},
      {"expression with spaced minus", "size: _root.len - 4", "{size=_root.len - 4}"},
      {"colon without a space stays in the value", "a: b:c", "{a=b:c}"},
      {"url value", "doc-ref: https://example.org/x#y", "{doc-ref=https://example.org/x#y}"},
      {"quoted key holding quotes", "'\"IHDR\"': ihdr_chunk", "{\"IHDR\"=ihdr_chunk}"},
      {"hex key", "0x10: sixteen\n-1: minus", "{0x10=sixteen,-1=minus}"},
      {"enum path key", "chunk_type::ihdr: ihdr\n", "{chunk_type::ihdr=ihdr}"},
      {"key with spaces", "a key: v", "{a key=v}"},
      {"empty value is null", "a:\nb: # nothing\nc: 1", "{a=~,b=~,c=1}"},
      {"comment after a value", "type: u1 # one byte\n", "{type=u1}"},
      {"hash without a space is text", "a: b#c", "{a=b#c}"},
      {"hash inside quotes", "a: '# not a comment'\nb: \"#x\" # c", "{a=\"# not a comment\",b=\"#x\"}"},
      {"flow sequence", "contents: [0x89, PNG, 13, 10]", "{contents=[0x89,PNG,13,10]}"},
      {"flow mapping", "valid: {min: 1, max: 9}", "{valid={min=1,max=9}}"},
      {"nested flow", "a: {any-of: [1, 'b'], x: {}}", "{a={any-of=[1,\"b\"],x={}}}"},
      {"flow over lines with comments", "a: [1, # one\n  2,\n  3, ]", "{a=[1,2,3]}"},
      {"flow key without value", "a: {x, y: 1}", "{a={x=~,y=1}}"},
      {"pair inside a flow sequence", "a: [x: 1, y]", "{a=[{x=1},y]}"},
      {"flow plain over lines", "a: [one\n  two, three]", "{a=[one two,three]}"},
      {"sequence of mappings, first key on the dash line",
       "seq:\n  - id: magic\n    contents: [1]\n  - id: len\n    type: u4\n",
       "{seq=[{id=magic,contents=[1]},{id=len,type=u4}]}"},
      {"sequence at its key's indentation", "a:\n- 1\n- 2\nb: 3", "{a=[1,2],b=3}"},
      {"nested sequences on one dash line", "- - a\n  - b\n- c", "[[a,b],c]"},
      {"dash with the item on the next line", "-\n  a: 1\n-\n- x", "[{a=1},~,x]"},
      {"deep nesting",
       "types:\n  chunk:\n    seq:\n      - id: body\n        type:\n          switch-on: kind\n"
       "          cases:\n            1: a\n            '\"x\"': b\n    instances:\n      i:\n        value: 1\n",
       "{types={chunk={seq=[{id=body,type={switch-on=kind,cases={1=a,\"x\"=b}}}],instances={i={value=1}}}}}"},
      {"multi-line plain scalar", "doc: one\n  two\n\n  three\nnext: x", "{doc=one two\\nthree,next=x}"},
      {"multi-line plain in a sequence", "- a\n  b\n- c", "[a b,c]"},
      {"single quotes", "a: 'it''s'", "{a=\"it's\"}"},
      {"double-quote escapes", "a: \"t\\tn\\n\\x41\\u00e9\\\"\\\\\"", "{a=\"t\tn\\nA\xC3\xA9\"\\\"}"},
      {"quoted over lines folds", "a: \"one\n   two\n\n  three\"", "{a=\"one two\\nthree\"}"},
      {"escaped line break joins", "a: \"ab\\\n   cd\"", "{a=\"abcd\"}"},
      {"quoted 1 stays text", "a: '1'", "{a=\"1\"}"},
      {"literal clip", "a: |\n  x\n   y\n\nb: 1", "{a=\"x\\n y\\n\",b=1}"},
      {"literal strip", "a: |-\n  x\n  y\n\n", "{a=\"x\\ny\"}"},
      {"literal keep", "a: |+\n  x\n\n\nb: 1", "{a=\"x\\n\\n\\n\",b=1}"},
      {"folded clip", "a: >\n  one\n  two\n\n  three\n    more\n  four\n", "{a=\"one two\\nthree\\n  more\\nfour\\n\"}"},
      {"folded strip", "a: >-\n  one\n  two\nb: 2", "{a=\"one two\",b=2}"},
      {"literal with comment after the indicator", "a: | # text follows\n  x\n", "{a=\"x\\n\"}"},
      {"literal with leading empty line and explicit indent", "a: |2\n\n    x\n", "{a=\"\\n  x\\n\"}"},
      {"empty literal", "a: |\nb: 1", "{a=\"\",b=1}"},
      {"literal in a sequence", "- |\n  x\n- y", "[\"x\\n\",y]"},
      {"literal ending the text without a break", "a: |\n  x", "{a=\"x\"}"},
      {"anchor and alias", "a: &v {x: 1}\nb: *v\nc: &s text\nd: *s", "{a={x=1},b={x=1},c=text,d=text}"},
      {"anchor on its own line", "a: &m\n  x: 1\nb: *m", "{a={x=1},b={x=1}}"},
      {"tags are skipped", "a: !!str 12", "{a=12}"},
      {"merge key", "base: &b {size: 4, type: u1}\nf:\n  id: x\n  <<: *b\n  type: u2\n",
       "{base={size=4,type=u1},f={id=x,size=4,type=u2}}"},
      {"merge of a sequence, the first wins", "a: {<<: [{x: 1}, {x: 2, y: 3}]}", "{a={x=1,y=3}}"},
      {"a quoted << is a key", "a: {'<<': 1}", "{a={<<=1}}"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's description tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(ParseDump(c.text), c.tree) << c.what;
}

// Lines and columns count from 1, and a node's position is where its value starts, not its key.
TEST(Yaml, NodesKnowTheirPositions) {
  Node root;
  yaml::ParseError error;
  ASSERT_TRUE(yaml::Parse("meta:\n  id: x\nseq:\n  - id: a\n    type: u1\n", &root, &error));
  const Node* seq = root.Find("seq");
  // Find returns a pointer, so the test must stop here on null before the lines below follow it.
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->line, 4);
  EXPECT_EQ(seq->column, 3);
  const Node& first = seq->items.at(0);
  EXPECT_EQ(first.line, 4);
  // The mapping begins at its first key, two columns after the dash.
  EXPECT_EQ(first.column, 5);
  const Node* type = first.Find("type");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->text, "u1");
  EXPECT_EQ(type->line, 5);
  // Four spaces, "type:" and one more space take ten columns, so u1 starts in column 11.
  EXPECT_EQ(type->column, 11);
  EXPECT_EQ(root.Find("missing"), nullptr);
  EXPECT_EQ(type->Find("u1"), nullptr);  // not a mapping
}

// The message is compared word for word along with the position, so rewording one in the parser
// needs a change here. An unterminated construct is reported where it opens: "a: [1, 2" gives
// column 4, the bracket, not the end of the text. A duplicate key is reported at its second
// occurrence. In "a: &x [*x]" the anchor's own node is not complete yet, so the alias inside it is
// unknown.
TEST(Yaml, ErrorsNameTheirLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"a: b: c", "error 1:5 mapping values are not allowed here"},
      {"a: 1\na: 2", "error 2:1 duplicate key \"a\""},
      {"a: {x: 1, x: 2}", "error 1:11 duplicate key \"x\""},
      {"a:\n  b: 1\n c: 2", "error 3:2 bad indentation of a mapping entry"},
      {"- [a]\n  - b", "error 2:3 bad indentation of a sequence entry"},
      {"a: 1\nplain", "error 2:1 expected a key followed by ':'"},
      {"a: [1, 2", "error 1:4 unterminated flow sequence (missing ']')"},
      {"a: {x: 1", "error 1:4 unterminated flow mapping (missing '}')"},
      {"a: [1 2] x", "error 1:10 unexpected text after the value"},
      {"a: 'open", "error 1:4 unterminated quoted scalar"},
      {"a: \"\\q\"", "error 1:5 unknown escape sequence in a double-quoted scalar"},
      {"a: \"\\u12\"", "error 1:5 escape sequence needs 4 hex digits"},
      {"a: *nowhere", "error 1:4 unknown alias *nowhere"},
      {"a: &x [*x]", "error 1:8 unknown alias *x"},
      {"a:\n\tb: 1", "error 2:2 a tab in indentation (indent with spaces)"},
      {"a: - b", "error 1:4 a block sequence cannot start on this line"},
      {"a: @x", "error 1:4 unexpected character '@'"},
      {"a: 1\n---\nb: 2", "error 2:1 only one document is read from a file"},
      {"a: |x\n  y", "error 1:5 unexpected text after a block scalar's indicator"},
      {"? a\n: b", "error 1:1 complex mapping keys (?) are not supported"},
      {"a: {<<: 1}", "error 1:5 '<<' merges mappings only"},
      {"a: [b, , c]", "error 1:8 expected a value before ','"},
      {"a: x\n  b: y", "error 2:4 mapping values are not allowed here (a key inside a multi-line scalar)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDump(c.text), c.error) << c.text;
}

TEST(Yaml, DeepNestingAndAliasBombsAreErrorsNotCrashes) {
  // Taken from the parser's own bound, so the inputs stay too deep when that constant changes.
  const int levels = yaml::kMaxDepth + 50;
  EXPECT_EQ(ParseDump(std::string(levels, '[') + std::string(levels, ']')).rfind("error 1:", 0), 0u);
  std::string block;
  // Level i is indented by i spaces, which makes each key the value of the one before it.
  for (int i = 0; i < levels; ++i) block += std::string(i, ' ') + "k:\n";
  EXPECT_NE(ParseDump(block).find("nesting deeper than"), std::string::npos);
  std::string dashes;
  // Each dash on the single line opens one more nested sequence, so depth is also tested without
  // growing indentation.
  for (int i = 0; i < levels; ++i) dashes += "- ";
  EXPECT_NE(ParseDump(dashes + "x").find("nesting deeper than"), std::string::npos);

  // Each level doubles the one before: 2^40 nodes if expanded.
  std::string bomb = "a0: &a0 [x, x]\n";
  for (int i = 1; i <= 40; ++i) {
    // For i = 1 this adds "a1: &a1 [*a0, *a0]". The text stays at 41 short lines while the
    // expanded tree doubles with each of them.
    bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [*a" + std::to_string(i - 1) +
            ", *a" + std::to_string(i - 1) + "]\n";
  }
  EXPECT_NE(ParseDump(bomb).find("aliases expand to too many nodes"), std::string::npos);
  // An alias that would nest past the bound is refused, though each part is shallow enough.
  std::string deep = "a: &d " + std::string(150, '[') + std::string(150, ']') + "\nb: " +
                     std::string(100, '[') + "*d" + std::string(100, ']');
  // The alias stands inside 100 brackets and brings 150 of its own, about 250 levels in all.
  EXPECT_NE(ParseDump(deep).find("nests too deep"), std::string::npos);

  Node root;
  yaml::ParseError error;
  // Parse is called directly because ParseDump does not return the root of a failed parse.
  EXPECT_FALSE(yaml::Parse("a: [", &root, &error));
  EXPECT_EQ(root.kind, Node::Kind::kNull);  // a failed parse leaves no half tree
}

}  // namespace
}  // namespace orvel::test
