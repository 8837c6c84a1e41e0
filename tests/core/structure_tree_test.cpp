// The structure engine as a whole: loading errors and imports, the JSON export's exact shape,
// paths and offset queries, bounds that stop runaway descriptions, and laziness over a file
// far larger than anything read.
#include <gtest/gtest.h>

#include <zlib.h>

#include "structure_fixture.h"

namespace orvel::ksy {
namespace {

using testing::CountingReader;
using testing::ExportText;
using testing::Hex;
using testing::Load;
using testing::MemoryFiles;
using testing::MemoryReader;
using testing::Show;

// Each expected text starts with path, line and column, both counted from 1. In the first row,
// column 11 is where the value 3 begins, not the misspelt key; a missing part is reported where
// its mapping starts, as 4:5 for field a.
TEST(StructureLoad, ErrorsNameFileLineAndColumn) {
  struct Row {
    const char* ksy;
    const char* error;
  } rows[] = {
      {"meta:\n  id: t\nseq:\n  - id: a\n    type: u4\n    szie: 3\n",
       "test.ksy:6:11: unknown key 'szie' in field a"},
      {"meta:\n  id: t\nseq:\n  - id: a\n    size: 1 +\n", "test.ksy:5:11: expression '1 +'"},
      {"meta:\n  id: t\nseq:\n  - id: a\n", "test.ksy:4:5: field a needs size, size-eos or terminator"},
      {"meta:\n  id: t\nseq:\n  - id: a\n    type: b65\n", "test.ksy:5:11: bit fields are b1 to b64"},
      {"meta:\n  id: t\n  imports:\n    - missing\n", "test.ksy:4:7: import missing: cannot read missing.ksy"},
      {"seq: []\n", "test.ksy:1:1: meta with an id is missing"},
      {"meta:\n  id: t\nseq:\n  - id: a\n    type: u1\ninstances:\n  a:\n    value: 1\n",
       "test.ksy:8:5: the id a is used twice in type t"},
  };
  for (const Row& r : rows) {
    LoadError error;
    EXPECT_FALSE(Load(r.ksy, nullptr, &error)) << r.ksy;
    // Compares the start of the message only, so expected texts may leave out its tail, such as
    // the parser's detail after '1 +'.
    EXPECT_EQ(error.Text().substr(0, std::strlen(r.error)), r.error) << error.Text();
  }
}

// Documentation keys and keys that start with a dash are accepted on the description and on a
// field, while the test above shows that another unknown key is an error.
TEST(StructureLoad, ToleratesDocKeysAndReadsMeta) {
  LoadError error;
  auto d = Load(R"(meta:
  id: doc_keys
  title: Documented
  file-extension: [.Dat, bin]
  -webide-representation: '{a}'
doc: A type.
seq:
  - id: a
    type: u1
    doc: The first byte.
    doc-ref: somewhere
    -webide-parse-mode: eager
)",
                nullptr, &error);
  ASSERT_TRUE(d) << error.Text();
  EXPECT_EQ(DescriptionId(*d), "doc_keys");
  // ".Dat" loses its dot and its capital.
  EXPECT_EQ(DescriptionExtensions(*d), (std::vector<std::string>{"dat", "bin"}));
}

// parts/word is looked up beside the importing file, giving /g/image/parts/word.ksy. With no
// descriptions folder given, /common/vlq is found at /g/common/vlq.ksy, above the importing file's
// own folder.
TEST(StructureLoad, ImportsRelativeAndAbsolute) {
  MemoryFiles files;
  files.texts["/g/common/vlq.ksy"] = "meta:\n  id: vlq\nseq:\n  - id: b\n    type: u1\n";
  files.texts["/g/image/parts/word.ksy"] =
      "meta:\n  id: word\n  endian: be\nseq:\n  - id: w\n    type: u2\nenums:\n  k:\n    1: one\n";
  const char* main = R"(meta:
  id: main
  imports:
    - parts/word
    - /common/vlq
seq:
  - {id: x, type: word}
  - {id: y, type: vlq}
  - {id: z, type: u1, enum: word::k}
)";
  LoadError error;
  auto d = Load(main, &files, &error, "/g/image/main.ksy");
  ASSERT_TRUE(d) << error.Text();
  // main sets no endian, so 01 02 reads as 258 through the be in word's own meta. The 07 goes to
  // y, and the last 01 takes its label from the enum of the imported word.
  MemoryReader reader(Hex("01 02 07 01"));
  Tree tree(d, reader);
  EXPECT_EQ(Show(tree.Find("x.w")), "258");
  EXPECT_EQ(Show(tree.Find("y.b")), "7");
  EXPECT_EQ(Show(tree.Find("z")), "1=one");

  // With a descriptions folder, absolute imports come from there only.
  files.texts["/lib/common/vlq.ksy"] = "meta:\n  id: vlq\nseq:\n  - id: c\n    type: u1\n";
  d = Load(main, &files, &error, "/g/image/main.ksy", "/lib");
  ASSERT_TRUE(d) << error.Text();
  Tree tree2(d, reader);
  // The copy under /lib names its field c where the other says b, so finding y.c shows which file
  // was used.
  EXPECT_EQ(Show(tree2.Find("y.c")), "7");

  // Nothing lies at /elsewhere/parts/word.ksy, so the load fails and the error names the import.
  EXPECT_FALSE(Load(main, &files, &error, "/elsewhere/main.ksy"));
  EXPECT_NE(error.Text().find("import parts/word"), std::string::npos) << error.Text();
}

// Shared by the export test and the path test. first_len reads chunks[0], so the bytes given need
// at least one chunk. The enum names 1 and 2 only, which leaves 3 as a value without a label.
const char* kChunks = R"(meta:
  id: pic
  endian: be
seq:
  - id: magic
    contents: "PI"
  - id: chunks
    type: chunk
    repeat: eos
types:
  chunk:
    seq:
      - {id: len, type: u1}
      - {id: kind, type: u1, enum: kind}
      - {id: body, size: len}
enums:
  kind: {1: text, 2: data}
instances:
  first_len:
    value: chunks[0].len
)";

// Pins the output down to spaces and the final newline. The value 3 has no "enum" key as no label
// matches it, and first_len, which is computed and not read from the file, has neither offset nor
// size. The empty body of the second chunk still gets an offset, 7, the end of the file.
TEST(StructureTree, ExportsTheExactJsonShape) {
  auto d = Load(kChunks);
  ASSERT_TRUE(d);
  MemoryReader reader(Hex("50 49  01 01 41  00 03"));
  Tree tree(d, reader);
  EXPECT_EQ(ExportText(tree),
            "{\"name\": \"pic\", \"offset\": 0, \"size\": 7, \"type\": \"pic\", \"fields\": ["
            "{\"name\": \"magic\", \"offset\": 0, \"size\": 2, \"type\": \"bytes\", \"value\": \"5049\"}, "
            "{\"name\": \"chunks\", \"offset\": 2, \"size\": 5, \"type\": \"chunk[]\", \"items\": ["
            "{\"name\": \"[0]\", \"offset\": 2, \"size\": 3, \"type\": \"chunk\", \"fields\": ["
            "{\"name\": \"len\", \"offset\": 2, \"size\": 1, \"type\": \"u1\", \"value\": 1}, "
            "{\"name\": \"kind\", \"offset\": 3, \"size\": 1, \"type\": \"u1\", \"value\": 1, \"enum\": \"text\"}, "
            "{\"name\": \"body\", \"offset\": 4, \"size\": 1, \"type\": \"bytes\", \"value\": \"41\"}]}, "
            "{\"name\": \"[1]\", \"offset\": 5, \"size\": 2, \"type\": \"chunk\", \"fields\": ["
            "{\"name\": \"len\", \"offset\": 5, \"size\": 1, \"type\": \"u1\", \"value\": 0}, "
            "{\"name\": \"kind\", \"offset\": 6, \"size\": 1, \"type\": \"u1\", \"value\": 3}, "
            "{\"name\": \"body\", \"offset\": 7, \"size\": 0, \"type\": \"bytes\", \"value\": \"\"}]}]}, "
            "{\"name\": \"first_len\", \"type\": \"int\", \"value\": 1}]}\n");
}

// A null description is allowed: the tree can be built, and the export gives one error object
// instead of fields.
TEST(StructureTree, ExportWithoutADescriptionIsOneError) {
  MemoryReader reader(Hex("01 02"));
  Tree tree(nullptr, reader);
  EXPECT_EQ(ExportText(tree), "{\"error\": \"no description\"}\n");
}

// The only case is 5 but the file has 2 bytes, so no byte order is chosen. The description still
// loads; the error appears on the u2, which cannot be read without one.
TEST(StructureTree, AnUndecidedEndianFailsTheFieldsThatNeedIt) {
  auto d = Load("meta:\n  id: t\n  endian:\n    switch-on: _io.size\n    cases: {5: le}\nseq:\n  - {id: a, type: u2}\n");
  ASSERT_TRUE(d);
  MemoryReader reader(Hex("01 02"));
  Tree tree(d, reader);
  EXPECT_EQ(Show(tree.Find("a")), "!endian switch-on: no case matches 2");
}

// A reader whose bytes past a point cannot be read (a file that shrank or failed).
class FailingReader : public ByteReader {
 public:
  // Claims 16 bytes though only the first 8 can be read, so the fields pass any check against the
  // length and the failure comes from Read itself.
  int64_t Length() const override { return 16; }
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    // A read that crosses offset 8 fails as a whole; one that ends exactly there succeeds.
    if (offset + static_cast<int64_t>(n) > 8) return false;
    std::memset(out, 1, n);
    return true;
  }
};

// The fields lie at 0, 1, 5 and 13. b ends at 5 and is read, c would end at 13 and fails.
TEST(StructureTree, AReadFailureIsAnErrorNode) {
  auto d = Load("meta: {id: t}\nseq:\n  - {id: a, type: u1}\n  - {id: b, size: 4}\n  - {id: c, size: 8}\n  - {id: d, type: u2le}\n");
  ASSERT_TRUE(d);
  FailingReader reader;
  Tree tree(d, reader);
  std::string json = ExportText(tree);
  EXPECT_NE(json.find("\"name\": \"b\", \"offset\": 1, \"size\": 4, \"type\": \"bytes\", \"value\": \"01010101\""),
            std::string::npos) << json;
  EXPECT_EQ(Show(tree.Find("c")), "!cannot read 8 bytes at 0x5");
  // c's size is known although its bytes are not, so d keeps its place at 5 + 8 = 0xD and reports
  // an error of its own.
  EXPECT_EQ(Show(tree.Find("d")), "!cannot read 2 bytes at 0xD");
}

// The eleven bytes are the magic at 0, then chunks at 2, 5 and 9 with bodies of 1, 2 and 0 bytes.
// Find and Path must undo each other, and NodeAt must return the innermost node over an offset.
TEST(StructureTree, PathsFindAndNodeAt) {
  auto d = Load(kChunks);
  ASSERT_TRUE(d);
  MemoryReader reader(Hex("50 49  01 01 41  02 02 AA BB  00 01"));
  Tree tree(d, reader);
  const Node* width = tree.Find("chunks[1].body");
  ASSERT_TRUE(width);
  EXPECT_EQ(tree.Path(*width), "chunks[1].body");
  EXPECT_EQ(tree.Path(*tree.Root()), "");
  EXPECT_EQ(tree.Find(""), tree.Root());
  // An index past the end, an unknown name and an index that is no number all give nullptr, not an
  // error node.
  EXPECT_EQ(tree.Find("chunks[9]"), nullptr);
  EXPECT_EQ(tree.Find("nothing.here"), nullptr);
  EXPECT_EQ(tree.Find("chunks[x]"), nullptr);

  struct Row {
    int64_t offset;
    const char* path;
  } rows[] = {{0, "magic"}, {1, "magic"}, {2, "chunks[0].len"}, {4, "chunks[0].body"},
              {8, "chunks[1].body"}, {9, "chunks[2].len"}, {10, "chunks[2].kind"}};
  for (const Row& r : rows) {
    const Node* n = tree.NodeAt(r.offset);
    ASSERT_TRUE(n) << r.offset;
    EXPECT_EQ(tree.Path(*n), r.path) << r.offset;
  }
  // The file ends at 11. chunks[2].body starts there but is empty and covers no byte, so no node
  // is found.
  EXPECT_EQ(tree.NodeAt(11), nullptr);
  EXPECT_EQ(tree.NodeAt(-1), nullptr);

  std::vector<std::string> leaves;
  // The end is exclusive: offsets 3, 4 and 5 are visited, and chunks[1].kind at 6 is not.
  tree.ForEachLeaf(3, 6, [&](const Node& leaf) { leaves.push_back(tree.Path(leaf)); });
  EXPECT_EQ(leaves, (std::vector<std::string>{"chunks[0].kind", "chunks[0].body", "chunks[1].len"}));
}

// Every description here loads without error; the trouble shows only on evaluation. Each must end
// in an error node whose text contains needle, and the export must finish by itself.
TEST(StructureBounds, RunawayDescriptionsStopWithNamedBounds) {
  struct Row {
    const char* name;
    const char* ksy;
    const char* path;
    const char* needle;
  } rows[] = {
      {"a type that contains itself", "meta: {id: t}\nseq:\n  - {id: a, type: t}\n", "a", "maxDepth"},
      {"an instance cycle", "meta: {id: t}\ninstances:\n  a: {value: b + 1}\n  b: {value: a + 1}\n", "a",
       "depends on itself"},
      {"a repeat eos of empty elements", "meta: {id: t}\nseq:\n  - {id: a, type: e, repeat: eos}\ntypes:\n  e: {}\n",
       "a", "would never end"},
      {"a repeat-until that is never true",
       "meta: {id: t}\nseq:\n  - {id: a, type: e, repeat: until, repeat-until: false}\ntypes:\n  e: {}\n", "a[1]",
       "would never end"},
      {"a huge repeat-expr", "meta: {id: t}\nseq:\n  - {id: a, type: u1, repeat: expr, repeat-expr: 0x7fffffffffff}\n",
       "a", "maxRepeat"},
      {"an instance through its own pos",
       "meta: {id: t}\ninstances:\n  a: {pos: a, type: u1}\n", "a", "depends on itself"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LoadError error;
    auto d = Load(r.ksy, nullptr, &error);
    ASSERT_TRUE(d) << error.Text();
    // 64 bytes are plenty for these rows, so it is the bound that stops them and not the end of
    // the file.
    MemoryReader reader(std::string(64, '\0'));
    Tree tree(d, reader);
    std::string json = ExportText(tree);
    EXPECT_NE(json.find(r.needle), std::string::npos) << json.substr(0, 400);
    // Follows the first child down until an error or a node without children. The type that
    // contains itself needs this, as its error sits many levels below a; in the other rows the
    // path already names the error node.
    if (!std::string(r.path).empty()) {
      // The bound is reached somewhere below the path; the error says which.
      const Node* n = tree.Find(r.path);
      while (n && n->kind() != Node::Kind::kError && n->ChildCount() > 0) n = n->Child(0);
      ASSERT_TRUE(n);
      EXPECT_EQ(n->kind(), Node::Kind::kError);
      EXPECT_NE(n->error().find(r.needle), std::string::npos) << n->error();
    }
  }
}

// Tries three bounds one at a time: nodes written by an export, nodes evaluated by a tree, and
// bytes held by one field. Each must end in a message that names the bound.
TEST(StructureBounds, ExportNodesAndBytesPerField) {
  auto d = Load("meta: {id: t}\nseq:\n  - {id: a, type: u1, repeat: eos}\n");
  ASSERT_TRUE(d);
  MemoryReader reader(std::string(1000, '\x01'));
  Bounds small;
  // The array has 1000 elements, so the export has to break off early, and the length check below
  // shows that it did.
  small.maxExportNodes = 10;
  Tree tree(d, reader, small);
  std::string json = ExportText(tree);
  EXPECT_NE(json.find("the export stops at the bound of 10 nodes (maxExportNodes)"), std::string::npos);
  EXPECT_LT(json.size(), 2000u);

  // The tree's own bound of nodes stops the export too, and an array's elements past it are
  // one error.
  Bounds fewNodes;
  fewNodes.maxNodes = 20;
  Tree full(d, reader, fewNodes);
  json = ExportText(full);
  EXPECT_NE(json.find("evaluated nodes (maxNodes)"), std::string::npos) << json;
  EXPECT_LT(json.size(), 3000u);
  EXPECT_TRUE(full.full());
  // Both lookups return the same node, so asking for more elements past the bound does not create
  // more nodes.
  EXPECT_EQ(full.Find("a[900]"), full.Find("a[901]"));
  EXPECT_EQ(Show(full.Find("a[900]")), "!the tree passes the bound of 20 evaluated nodes (maxNodes)");

  // A zlib field that inflates past the bound of bytes one field may hold.
  std::string zeros(1 << 20, '\0');
  // compressBound gives the worst-case size for the buffer. compress then overwrites packedSize
  // with the size really used.
  uLongf packedSize = compressBound(zeros.size());
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                     reinterpret_cast<const Bytef*>(zeros.data()), zeros.size()),
            Z_OK);
  // The unused tail must go, because size-eos would take it in as part of the compressed field.
  packed.resize(packedSize);
  auto z = Load("meta: {id: t}\nseq:\n  - {id: a, size-eos: true, process: zlib}\n");
  ASSERT_TRUE(z);
  MemoryReader bomb(packed);
  Bounds tight;
  // 65536 bytes against the 1048576 that the field inflates to.
  tight.maxBytesValue = 64 << 10;
  Tree ztree(z, bomb, tight);
  EXPECT_EQ(Show(ztree.Find("a")), "!zlib: the data inflates past the bound of 65536 bytes (maxBytesValue)");
  Tree roomy(z, bomb);
  // The same data under the default bounds inflates in full, so the refusal above came from the
  // bound and not from the data.
  EXPECT_EQ(roomy.Find("a")->value().s.size(), zeros.size());
}

// An export that lets go of each element once written gives the same JSON as a tree that
// keeps everything, within a bound of nodes far below the file's: also where instances,
// parameters and later elements refer back to elements already written.
TEST(StructureBounds, AReleasingExportWritesTheWholeTreeInFewNodes) {
  // The rows differ in what may still be needed after an element is written: nothing, earlier
  // elements reached by an instance, and an array passed on as a parameter.
  struct Row {
    const char* name;
    const char* ksy;
  } rows[] = {
      {"fixed-size elements", "meta: {id: t, endian: le}\nseq:\n  - {id: r, type: e, repeat: eos}\n"
                              "types:\n  e:\n    seq:\n      - {id: a, type: u2}\n      - {id: b, type: u1}\n"},
      {"variable elements, nested arrays, instances reaching back",
       "meta: {id: t}\nseq:\n  - {id: r, type: e(_index), repeat: eos}\n"
       "types:\n  e:\n    params:\n      - {id: i, type: s4}\n"
       "    seq:\n      - {id: n, type: u1}\n      - {id: v, type: u1, repeat: expr, repeat-expr: n % 3}\n"
       "    instances:\n      prev:\n        value: 'i > 0 ? _parent.r[i - 1].n : 0'\n"
       "instances:\n  first:\n    value: r[0]\n  second_n:\n    value: r[1].n\n"},
      {"an element handed to a parameter",
       "meta: {id: t}\nseq:\n  - {id: h, type: u1, repeat: expr, repeat-expr: 4}\n"
       "  - {id: r, type: e(h), repeat: expr, repeat-expr: 60}\n"
       "types:\n  e:\n    params:\n      - id: hs\n        type: u1[]\n    seq:\n      - {id: x, type: u1}\n"
       "    instances:\n      y:\n        value: 'hs[0] + x'\n"},
  };
  std::string bytes;
  // The values repeat only every 251 bytes, so neighbouring elements differ and n % 3 gives arrays
  // of 0, 1 and 2 elements.
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
  MemoryReader reader(bytes);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LoadError error;
    auto d = Load(r.ksy, nullptr, &error);
    ASSERT_TRUE(d) << error.Text();
    // The reference: default bounds and retention, so its output is the whole tree.
    Tree kept(d, reader);
    const std::string whole = ExportText(kept);
    // Guards the comparison: two short error texts could also be equal.
    ASSERT_GT(whole.size(), 10000u);
    Bounds few;
    // Far fewer than needed: the first row alone has 600 / 3 = 200 elements with two fields each.
    few.maxNodes = 64;
    Tree released(d, reader, few, Retention::kRelease);
    std::string json, bound;
    // The comma expression appends the piece and returns true, which asks for the next one. bound
    // must stay empty, which shows that no limit cut the output.
    EXPECT_TRUE(ExportJson(released, [&](std::string_view piece) { return json += piece, true; }, nullptr, &bound));
    EXPECT_EQ(json, whole);
    EXPECT_EQ(bound, "");
    // The same bound without letting go is reached, and said.
    Tree cut(d, reader, few);
    json.clear();
    // The export returns true even when a bound cuts it short, so a caller has to look at bound to
    // learn whether the output is complete.
    EXPECT_TRUE(ExportJson(cut, [&](std::string_view piece) { return json += piece, true; }, nullptr, &bound));
    EXPECT_NE(bound.find("(maxNodes)"), std::string::npos) << bound;
  }
}

uint8_t Zero(int64_t) { return 0; }
// Keeps the low 8 bits of offset * 7, so neighbouring bytes differ.
uint8_t Ramp(int64_t offset) { return static_cast<uint8_t>(offset * 7); }

// The made-up readers count the bytes handed out, which turns laziness into something to check:
// lookups deep in the file must stay within a few KiB of reads.
TEST(StructureLaziness, A64GiBFileCostsWhatIsAsked) {
  const int64_t size = int64_t{64} << 30;
  // Fixed-size records: the array's count is known, any element is addressed directly.
  auto fixed = Load(R"(meta: {id: big, endian: le}
seq:
  - {id: magic, type: u4}
  - {id: records, type: record, repeat: eos}
types:
  record:
    seq:
      - {id: kind, type: u1}
      - {id: payload, size: 1023}
)");
  ASSERT_TRUE(fixed);
  CountingReader reader(size, Ramp);
  Tree tree(fixed, reader);
  const Node* records = tree.Find("records");
  ASSERT_TRUE(records);
  // Rounds up: the 4 bytes of magic leave a last record of only 1020 bytes, which still counts,
  // for 67108864 in all.
  EXPECT_EQ(records->ChildCount(), (size - 4 + 1023) / 1024);
  EXPECT_EQ(tree.Root()->size(), size);
  const Node* far = tree.NodeAt(int64_t{40} << 30);
  ASSERT_TRUE(far);
  // Records start at 4 + 1024 * i, so an offset that is a multiple of 1024 falls 1020 bytes into
  // the record before it, here 41943040 - 1.
  EXPECT_EQ(tree.Path(*far), "records[41943039].payload");
  int visited = 0;
  tree.ForEachLeaf(int64_t{50} << 30, (int64_t{50} << 30) + 4096, [&](const Node&) { ++visited; });
  EXPECT_EQ(visited, 9);  // a payload's end, three whole records, a kind and a payload's start
  // At most 16 KiB of 64 GiB for all the questions above.
  EXPECT_LT(reader.bytesRead, 16 << 10);

  // Variable records read one after the other, only as far as asked.
  auto variable = Load(R"(meta: {id: big, endian: le}
seq:
  - {id: records, type: record, repeat: eos}
types:
  record:
    seq:
      - {id: len, type: u4}
      - {id: body, size: len}
)");
  ASSERT_TRUE(variable);
  CountingReader zeros(size, Zero);
  Tree vtree(variable, zeros);
  // Zero bytes make each len 0 and each record 4 bytes long, so element 100 starts at offset 400
  // and is reached by reading the lengths before it.
  EXPECT_EQ(Show(vtree.Find("records[100].len")), "0");
  // 40 / 4 = 10; the node at that offset is the len of record 10.
  EXPECT_EQ(vtree.NodeAt(40)->parent()->index(), 10);
  EXPECT_LT(zeros.bytesRead, 4096);
}

}  // namespace
}  // namespace orvel::ksy

namespace orvel::ksy {
namespace {

// Checks the encoding that an editor needs to write a leaf back. The suffix in s2le wins over the
// description's be, which b and f follow.
TEST(StructureTree, LeavesSayHowTheirBytesEncodeThem) {
  auto d = Load(R"(meta: {id: t, endian: be}
seq:
  - {id: a, type: s2le}
  - {id: b, type: u4, enum: e}
  - {id: c, type: b3}
  - {id: s, type: strz, encoding: UTF-16LE}
  - {id: x, size: 1, process: xor(1)}
  - {id: f, type: f8}
enums:
  e: {1: one}
)");
  ASSERT_TRUE(d);
  // c takes three bits of E0 and the other five are skipped, so s starts on the next byte. s is 41
  // 00 with a two-byte terminator, x is the 02, and f the eight zeros.
  MemoryReader reader(Hex("01 00  00 00 00 01  E0  41 00 00 00 02  00 00 00 00 00 00 00 00"));
  Tree tree(d, reader);
  struct Row {
    const char* path;
    LeafEncoding::Kind kind;
    int width;
    bool bigEndian;
  } rows[] = {{"a", LeafEncoding::Kind::kSigned, 2, false}, {"b", LeafEncoding::Kind::kUnsigned, 4, true},
              {"c", LeafEncoding::Kind::kBits, 3, false},   {"s", LeafEncoding::Kind::kString, 0, false},
              {"x", LeafEncoding::Kind::kBytes, 0, false},  {"f", LeafEncoding::Kind::kFloat, 8, true}};
  // width counts bytes for integers and floats but bits for c, and is 0 for strings and bytes,
  // which have no fixed width of their own.
  for (const Row& r : rows) {
    const Node* n = tree.Find(r.path);
    ASSERT_TRUE(n && n->kind() == Node::Kind::kValue) << r.path << " " << Show(n);
    EXPECT_EQ(n->encoding().kind, r.kind) << r.path;
    EXPECT_EQ(n->encoding().width, r.width) << r.path;
    EXPECT_EQ(n->encoding().bigEndian, r.bigEndian) << r.path;
  }
  // The enum's name is qualified with the id of the type that declares it, so equal names in other
  // types stay apart.
  EXPECT_EQ(tree.Find("b")->encoding().enumName, "t::e");
  EXPECT_EQ(tree.Find("s")->encoding().encoding, "UTF-16LE");
  EXPECT_TRUE(tree.Find("s")->encoding().terminated);
  // Set by xor on x alone; EncodeLeafValue refuses such a field, as the table in the pane's test
  // shows.
  EXPECT_TRUE(tree.Find("x")->encoding().processed);
  EXPECT_FALSE(tree.Find("a")->encoding().processed);
}

}  // namespace
}  // namespace orvel::ksy
