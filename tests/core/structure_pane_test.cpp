// The structure pane's core: encoding typed values into a leaf's bytes, the grid's field
// shades, and the paging of long arrays into groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/structure_pane/description_catalog.h"
#include "core/structure_pane/field_colours.h"
#include "core/structure_pane/leaf_edit.h"
#include "core/structure_pane/structure_session.h"
#include "structure_fixtures.h"

namespace orvel::ksy {
namespace {

using K = LeafEncoding::Kind;

// Also builds the float encodings, which need the same width and byte order. Fields not set here,
// such as processed, keep their defaults.
LeafEncoding Int(K kind, int width, bool big, std::string enumName = "") {
  LeafEncoding e;
  e.kind = kind;
  e.width = width;
  e.bigEndian = big;
  e.enumName = std::move(enumName);
  return e;
}

// A pad of -1 stands for no pad byte: with it, an unterminated string shorter than its field is
// refused, not filled up.
LeafEncoding Str(std::string encoding, bool terminated, int pad) {
  LeafEncoding e;
  e.kind = K::kString;
  e.encoding = std::move(encoding);
  e.terminated = terminated;
  e.padByte = pad;
  return e;
}

// The test decides by error, not by bytes: a row with an empty error must succeed and give exactly
// bytes, while any other row must be refused and its bytes are not looked at.
struct Case {
  LeafEncoding encoding;
  int64_t size;
  std::string text;
  std::string bytes;  // expected; empty: refused
  std::string error;  // part of the refusal's text
};

// Runs each row through EncodeLeafValue and checks either the exact bytes or the refusal. The
// limits come in pairs, the last value that fits beside the first that does not, such as 255 and
// 256 for u1. Expected bytes with zeros inside are built with an explicit length, since a plain
// literal would stop at the first zero.
TEST(LeafEdit, EncodesOrRefusesEveryKind) {
  LeafEncoding bytes;
  bytes.kind = K::kBytes;
  // Opposite byte orders show that floats follow bigEndian too: 1.5 in f4 is 3F C0 00 00, while 2
  // in f8 has its 40 at the end.
  LeafEncoding f4 = Int(K::kFloat, 4, true), f8 = Int(K::kFloat, 8, false);
  LeafEncoding processed = Int(K::kUnsigned, 1, false);
  // The value 1 would fit a u1, so the refusal in the last row can come only from this flag.
  processed.processed = true;
  // size is the field's length in the file and width that of its type. When they differ, as for a
  // 4-byte integer in a 2-byte field, the edit is refused. For strings the size limits the encoded
  // bytes: the euro sign takes AC 20 in UTF-16LE, and a character past U+FFFF takes a surrogate
  // pair, D8 3D DE 00 in UTF-16BE.
  const Case cases[] = {
      {Int(K::kUnsigned, 4, true), 4, "256", std::string("\0\0\1\0", 4), ""},
      {Int(K::kUnsigned, 4, false), 4, " 0x01020304 ", "\x04\x03\x02\x01", ""},
      {Int(K::kUnsigned, 1, false), 1, "255", "\xFF", ""},
      {Int(K::kUnsigned, 1, false), 1, "256", "", "256 does not fit in u1 (0 to 255)."},
      {Int(K::kUnsigned, 2, false), 2, "-1", "", "-1 does not fit in u2le (0 to 65535)."},
      {Int(K::kSigned, 2, true), 2, "-32768", std::string("\x80\0", 2), ""},
      {Int(K::kSigned, 2, true), 2, "32768", "", "32768 does not fit in s2be (-32768 to 32767)."},
      {Int(K::kSigned, 8, false), 8, "-9223372036854775808", std::string("\0\0\0\0\0\0\0\x80", 8), ""},
      {Int(K::kUnsigned, 8, true), 8, "18446744073709551615", std::string(8, '\xFF'), ""},
      {Int(K::kUnsigned, 8, true), 8, "18446744073709551616", "", "is not an integer"},
      {Int(K::kUnsigned, 4, true), 4, "12a", "", "\"12a\" is not an integer."},
      {Int(K::kUnsigned, 4, true), 2, "1", "", "not stored in its own bytes"},
      {Int(K::kUnsigned, 1, false, "color"), 1, "truecolor", "\x02", ""},
      {Int(K::kUnsigned, 1, false, "color"), 1, "3", "\x03", ""},
      {Int(K::kUnsigned, 1, false, "color"), 1, "purple", "", "neither a label of color nor a number"},
      {f4, 4, "1.5", std::string("\x3F\xC0\0\0", 4), ""},
      {f4, 4, "1e39", "", "does not fit in f4be"},
      {f4, 4, "-inf", std::string("\xFF\x80\0\0", 4), ""},
      {f8, 8, "2", std::string("\0\0\0\0\0\0\0\x40", 8), ""},
      {f8, 8, "two", "", "\"two\" is not a number."},
      {Str("ASCII", false, -1), 4, "IHDR", "IHDR", ""},
      {Str("ASCII", false, -1), 4, "IHDRX", "", "takes 5 bytes in ASCII; the field holds 4 bytes."},
      {Str("ASCII", false, -1), 4, "ab", "", "has no pad byte"},
      {Str("ASCII", false, 0x20), 4, "ab", "ab  ", ""},
      {Str("ASCII", true, -1), 4, "ab", std::string("ab\0\0", 4), ""},
      {Str("ASCII", true, -1), 4, "abcd", "", "with its terminator"},
      {Str("ASCII", false, -1), 2, "\xC3\xA9x", "", "cannot hold"},
      {Str("ISO-8859-1", false, -1), 2, "\xC3\xA9x", "\xE9x", ""},
      {Str("UTF-16LE", false, -1), 4, "A\xE2\x82\xAC", std::string("A\0\xAC\x20", 4), ""},
      {Str("UTF-16BE", false, -1), 4, "\xF0\x9F\x98\x80", std::string("\xD8\x3D\xDE\0", 4), ""},
      {Str("UTF-8", false, -1), 2, "\xC3", "", "not valid UTF-8"},
      {Str("SJIS", false, -1), 2, "ab", "", "Strings in SJIS cannot be edited here."},
      {bytes, 4, "89 50 4e47", "\x89PNG", ""},
      {bytes, 4, "89 50 4E", "", "The field holds exactly 4 bytes; the text gives 3."},
      {bytes, 2, "895", "", "half a byte"},
      {bytes, 2, "zz", "", "hex digits"},
      {processed, 1, "1", "", "processed"},
  };
  // Stands in for a description's enums. It knows no label "3" or "purple", so the first row must
  // be accepted as a number and the second refused.
  const EnumLabelLookup labels = [](const std::string& e, const std::string& label, int64_t* v) {
    static const std::map<std::string, int64_t> kColor = {{"truecolor", 2}, {"greyscale", 0}};
    // Checking the count first means at() below finds its key and does not throw.
    if (e != "color" || !kColor.count(label)) return false;
    *v = kColor.at(label);
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LeafEditResult r = EncodeLeafValue(c.encoding, c.size, c.text, labels);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.bytes, c.bytes);
    } else {
      EXPECT_FALSE(r.ok);
      // Looks for a part of the message only, so the wording around it may change without touching
      // the table.
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
  }
}

// The first argument is the nesting depth, the second the position among neighbours, the third
// whether the field is an error. Positions 0 and 2 share a shade and 1 differs, so two fields side
// by side can be told apart.
TEST(FieldColours, NeighboursAlternateDepthsDifferAndTheBackgroundShowsThrough) {
  EXPECT_NE(FieldShade(1, 0, false), FieldShade(1, 1, false));
  EXPECT_EQ(FieldShade(1, 0, false), FieldShade(1, 2, false));
  EXPECT_NE(FieldShade(1, 0, false), FieldShade(2, 0, false));
  EXPECT_EQ(FieldShade(3, 0, true), kErrorShade);
  // At these depths a field's shade is neither 0, which stands for no shade, nor kErrorShade, so
  // an ordinary field cannot look like an error or vanish.
  for (int d = 0; d < 20; ++d) {
    EXPECT_GE(FieldShade(d, d, false), 1);
    EXPECT_LT(FieldShade(d, d, false), kErrorShade);
  }
  // Half the hue over the background: on white a light tint, on black a dark one, so text
  // chosen for the background keeps its contrast.
  const uint32_t onWhite = ShadeColour(1, 0x00FFFFFF), onBlack = ShadeColour(1, 0);
  // Checks the three 8-bit channels one by one. Mixing half and half leaves at least about 0x80
  // over FF and at most about 0x80 over 00.
  for (int shift = 0; shift < 24; shift += 8) {
    EXPECT_GE((onWhite >> shift) & 0xFF, 0x80u);
    EXPECT_LE((onBlack >> shift) & 0xFF, 0x80u);
  }
  // Shade 0 must return the background unchanged, since cells outside any field hold it.
  EXPECT_EQ(ShadeColour(0, 0x00123456), 0x00123456u);

  std::vector<uint8_t> cells(8, 0);  // cells 100..107
  MarkShade(100, cells, 98, 4, 5);   // 98..101: cut at the start
  MarkShade(100, cells, 106, 10, 6); // cut at the end
  MarkShade(100, cells, 103, 0, 7);  // empty
  MarkShade(100, cells, 50, 10, 8);  // outside
  // The span 98..101 fills only indexes 0 and 1, and 106..115 only 6 and 7. Nothing may be written
  // outside the vector, and the empty and outside spans leave no mark.
  EXPECT_EQ(cells, (std::vector<uint8_t>{5, 5, 0, 0, 0, 0, 6, 6}));
}

// The step is the smallest power of 100 that splits the count into at most 100 groups. 101
// elements need steps of 100, giving two groups, while 10000 still fit in 100 groups of 100.
TEST(ElementGroups, NoItemHasMoreThanAPageOfChildren) {
  EXPECT_EQ(GroupStep(0), 1);
  EXPECT_EQ(GroupStep(100), 1);
  EXPECT_EQ(GroupStep(101), 100);
  EXPECT_EQ(GroupStep(10000), 100);
  EXPECT_EQ(GroupStep(10001), 10000);
  EXPECT_EQ(GroupStep(1000000), 10000);
  // 2^62 is about 4.6 * 10^18: a step of 10^16 would leave 462 groups, so the step rises to 10^18,
  // which still fits in int64_t.
  EXPECT_EQ(GroupStep(int64_t{1} << 62), int64_t{1000000000000000000});  // no overflow
  // Ten elements fit on one page, so no group stands between the array and element 5.
  EXPECT_TRUE(GroupsTo(10, 5).empty());
  EXPECT_EQ(GroupsTo(2500, 2499), (std::vector<ElementRun>{{2400, 100}}));
  // Lists the nested groups from the outermost inwards, each as first index and count. 1234567
  // elements split by 1000000, the remaining 234567 by 10000 and the remaining 4567 by 100; the
  // last 67 fit on a page, so the descent stops.
  EXPECT_EQ(GroupsTo(1234567, 1234566),
            (std::vector<ElementRun>{{1000000, 234567}, {1230000, 4567}, {1234500, 67}}));
  // The label's end is inclusive: 1000 + 1000 - 1.
  EXPECT_EQ(GroupLabel({1000, 1000}), "[1000..1999]");
}

}  // namespace
}  // namespace orvel::ksy

namespace orvel::ksy {
namespace {

// Loads the PNG description, evaluates it over a store, then erases the last chunk and evaluates
// again. Expansion and selection are kept as paths, not as nodes, which is what lets them be
// looked up in the new result.
TEST(StructureSession, TheUserPlaceSurvivesAnEditWhereItsPathsStillExist) {
  fixtures::MemoryFiles files;
  files.texts["/d/png.ksy"] = fixtures::kPngKsy;
  ByteStore store;
  const std::string png = fixtures::PngFile(16, 9);
  ASSERT_TRUE(store.ResetToBytes(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  StructureSession session;
  LoadError error;
  ASSERT_TRUE(session.Load("/d/png.ksy", files, "", &error)) << error.Text();
  session.Evaluate(store);
  const Tree& tree = *session.tree();
  const Node* width = tree.Find("ihdr.width");
  ASSERT_NE(width, nullptr);
  // 8 bytes of magic, 4 of length and 4 of type come first.
  EXPECT_EQ(width->offset(), 16);
  EXPECT_EQ(NodeValueText(*width), "16 (0x10)");
  // The text offered for editing is the bare label, which EncodeLeafValue accepts, while the
  // display text adds the number.
  EXPECT_EQ(LeafEditText(*tree.Find("ihdr.color_type")), "truecolor");
  EXPECT_EQ(NodeValueText(*tree.Find("ihdr.color_type")), "truecolor (2)");
  EXPECT_EQ(NodeValueText(*tree.Find("chunks")), "[2]");
  EXPECT_EQ(NodeValueText(*tree.Find("chunks[0].type")), "\"IDAT\"");
  int64_t truecolor = 0;
  // Child(3) is color_type, the fourth field of ihdr, and its encoding carries the enum's name.
  // The variable receives the number of indexed, 3.
  EXPECT_TRUE(EnumLabelValue(*session.description(), width->parent()->Child(3)->encoding().enumName,
                             "indexed", &truecolor));
  EXPECT_EQ(truecolor, 3);
  EXPECT_EQ(tree.Find("chunks[0].type")->encoding().kind, LeafEncoding::Kind::kString);

  // The shades: one walk for repeated paints of the same range; width and height alternate.
  const uint8_t* cells = session.shades.Cells(tree, store.Generation(), 16, 24);
  // Cell 0 is offset 16, so width covers cells 0 to 3 and height begins at cell 4.
  EXPECT_NE(cells[0], 0);
  EXPECT_EQ(cells[0], cells[3]);
  EXPECT_NE(cells[3], cells[4]);
  session.shades.Cells(tree, store.Generation(), 16, 24);
  // The second call has the same tree, generation and range, so it must be answered without
  // walking the tree again.
  EXPECT_EQ(session.shades.walks(), 1);

  session.SetExpanded("", true);
  session.SetExpanded("chunks", true);
  session.SetExpanded("chunks[1]", true);
  session.selected = "chunks[1].type";
  // The file loses its IEND: chunks[1] is gone, its parent stays expanded and takes the
  // selection.
  ASSERT_TRUE(store.Erase(int64_t(png.size()) - 12, 12));
  // The store has changed since the last evaluation; only a new Evaluate clears this.
  EXPECT_TRUE(session.Stale(store));
  // tree and width belong to the earlier evaluation, so the checks below ask the session for its
  // tree again.
  session.Evaluate(store);
  EXPECT_FALSE(session.Stale(store));
  std::vector<std::string> paths;
  for (const Node* n : session.ExpandedNodes()) paths.push_back(session.tree()->Path(*n));
  // The root's path is the empty string. chunks[1] is left out because only chunks[0] remains.
  EXPECT_EQ(paths, (std::vector<std::string>{"", "chunks"}));
  ASSERT_NE(session.SelectedNode(), nullptr);
  // Neither chunks[1].type nor chunks[1] exists any more, so the selection climbs to the nearest
  // ancestor that does.
  EXPECT_EQ(session.tree()->Path(*session.SelectedNode()), "chunks");
}

}  // namespace
}  // namespace orvel::ksy

namespace orvel::ksy {
namespace {

// Extensions are compared in one form, lower case without the leading dot, whether they come from
// a description's meta or from a file's path.
TEST(DescriptionCatalog, ExtensionsAndTheRecentList) {
  EXPECT_EQ(FileExtensionsOf("meta:\n  id: png\n  file-extension: PNG\n"),
            (std::vector<std::string>{"png"}));
  EXPECT_EQ(FileExtensionsOf("meta:\n  id: x\n  file-extension: [jpg, .jpeg]\n"),
            (std::vector<std::string>{"jpg", "jpeg"}));
  EXPECT_TRUE(FileExtensionsOf("meta:\n  id: x\n").empty());
  // Text that does not parse gives an empty list, just as a meta without extensions does.
  EXPECT_TRUE(FileExtensionsOf("meta: [unclosed").empty());
  EXPECT_EQ(ExtensionOf("C:\\a.b\\Image.PNG"), "png");
  // The dot in the folder a.b does not count; only the last part of the path is searched. A name
  // that merely starts with a dot has no extension either.
  EXPECT_EQ(ExtensionOf("C:\\a.b\\noext"), "");
  EXPECT_EQ(ExtensionOf(".hidden"), "");

  std::vector<std::string> list;
  // Eight additions fill the list to its limit. The newest comes first, so d7 leads and the oldest
  // are the ones to fall out.
  for (int i = 0; i < 8; ++i) AddRecentDescription(list, "d" + std::to_string(i) + ".ksy");
  EXPECT_EQ(list.size(), kRecentDescriptions);
  EXPECT_EQ(list.front(), "d7.ksy");
  AddRecentDescription(list, "D4.KSY");  // the same file again goes to the top, once
  EXPECT_EQ(list.front(), "D4.KSY");
  // Paths match without regard to case, so D4.KSY replaces d4.ksy and the new spelling is kept.
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](auto& p) { return p == "d4.ksy"; }), 0);
  EXPECT_EQ(SplitRecentDescriptions(JoinRecentDescriptions(list)), list);
  // Empty pieces between and after the separators are dropped.
  EXPECT_EQ(SplitRecentDescriptions("a||b|"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace orvel::ksy
