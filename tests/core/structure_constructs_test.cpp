// The constructs of structure descriptions, one table row each: a description (after a
// common meta with id t, little endian) over a few bytes, and the nodes expected at paths.
#include <gtest/gtest.h>

#include "structure_fixture.h"

namespace orvel::ksy {
namespace {

using testing::Hex;
using testing::Load;
using testing::MemoryReader;
using testing::Show;

struct Case {
  const char* name;
  const char* ksy;  // after "meta: {id: t, endian: le}" unless it has its own meta
  const char* data;
  std::vector<std::pair<std::string, std::string>> expect;  // path -> Show()
};

const Case kCases[] = {
    {"integers", R"(
seq:
  - {id: a, type: u1}
  - {id: b, type: u2}
  - {id: c, type: u2be}
  - {id: d, type: s1}
  - {id: e, type: s4be}
  - {id: f, type: u8}
  - {id: g, type: s8le}
)",
     "FF 01 02 01 02 80 FF FF FF FE  FF FF FF FF FF FF FF FF  FE FF FF FF FF FF FF FF",
     {{"a", "255"}, {"b", "513"}, {"c", "258"}, {"d", "-128"}, {"e", "-2"},
      {"f", "18446744073709551615"}, {"g", "-2"}}},
    {"floats", R"(
seq:
  - {id: a, type: f4}
  - {id: b, type: f8be}
)",
     "00 00 20 40  3F F8 00 00 00 00 00 00", {{"a", "2.5"}, {"b", "1.5"}}},
    {"bits big-endian, aligned before a byte type", R"(
seq:
  - {id: a, type: b3}
  - {id: b, type: b1}
  - {id: c, type: b12}
  - {id: d, type: u1}
)",
     "B5 5A 07", {{"a", "5"}, {"b", "true"}, {"c", "1370"}, {"d", "7"}}},
    {"bits little-endian", R"(
meta: {id: t, bit-endian: le}
seq:
  - {id: a, type: b3}
  - {id: b, type: b5}
  - {id: c, type: b4}
)",
     "B5 0C", {{"a", "5"}, {"b", "22"}, {"c", "12"}}},
    {"a b64 across bytes, big-endian", R"(
seq:
  - {id: a, type: b3}
  - {id: b, type: b64}
  - {id: c, type: b5}
  - {id: d, type: u1}
)",
     "A5 01 23 45 67 89 AB CD EF 5A", {{"a", "5"}, {"b", "2884865809305132655"}, {"c", "15"}, {"d", "90"}}},
    {"a b64 across bytes, little-endian", R"(
meta: {id: t, bit-endian: le}
seq:
  - {id: a, type: b3}
  - {id: b, type: b64}
  - {id: c, type: b5}
  - {id: d, type: u1}
)",
     "A5 01 23 45 67 89 AB CD EF 5A", {{"a", "5"}, {"b", "17993412323924271156"}, {"c", "29"}, {"d", "90"}}},
    {"switch-on endian", R"(
seq:
  - {id: mark, type: u1}
  - {id: body, type: body}
types:
  body:
    meta:
      endian:
        switch-on: _parent.mark
        cases: {1: le, 2: be}
    seq:
      - {id: v, type: u2}
)",
     "02 01 02", {{"body.v", "258"}}},
    {"bytes, size-eos and contents", R"(
seq:
  - {id: magic, contents: [0xCA, "FE"]}
  - {id: two, size: 2}
  - {id: rest, size-eos: true}
)",
     "CA 46 45 01 02 03 04", {{"magic", "CA4645"}, {"two", "0102"}, {"rest", "0304"}}},
    {"contents that differ", R"(
seq:
  - {id: magic, contents: "AB"}
  - {id: next, type: u1}
)",
     "41 43 07", {{"magic", "!the contents [65, 67] are not the expected [65, 66]"}, {"next", "7"}}},
    {"strings and terminators", R"(
seq:
  - {id: a, type: str, size: 3, encoding: ASCII}
  - {id: b, type: strz, encoding: UTF-8}
  - {id: c, type: str, terminator: 0x2C, include: true, encoding: UTF-8}
  - {id: d, type: str, terminator: 0x2C, consume: false, encoding: UTF-8}
  - {id: e, type: u1}
  - {id: f, type: str, size: 4, pad-right: 0x20, encoding: UTF-8}
  - {id: g, type: str, size: 4, encoding: UTF-16LE}
  - {id: h, type: strz, eos-error: false, encoding: UTF-8}
)",
     "61 62 63  C3 A9 00  78 2C  79 2C  6F 20 20 20  41 00 42 00  7A 7A",
     {{"a", "\"abc\""}, {"b", "\"\xC3\xA9\""}, {"c", "\"x,\""}, {"d", "\"y\""}, {"e", "44"},
      {"f", "\"o\""}, {"g", "\"AB\""}, {"h", "\"zz\""}}},
    {"strz in UTF-16 ends at two zero bytes on a unit boundary", R"(
seq:
  - {id: a, type: strz, encoding: UTF-16LE}
  - {id: b, type: strz, size: 6, encoding: UTF-16BE}
  - {id: c, type: u1}
)",
     "00 01 41 00 00 00  00 42 00 00 43 00  07",
     {{"a", "\"\xC4\x80" "A\""}, {"b", "\"B\""}, {"c", "7"}}},
    {"a missing terminator", R"(
seq:
  - {id: a, type: strz, encoding: UTF-8}
)",
     "41 42", {{"a", "!the terminator 0 is not found before the end of the stream"}}},
    {"repeats", R"(
seq:
  - {id: n, type: u1}
  - {id: e, type: u1, repeat: expr, repeat-expr: n}
  - {id: u, type: u1, repeat: until, repeat-until: _ == 0 or _index == 9}
  - {id: v, type: u1, repeat: until, repeat-until: _index == 2}
  - {id: rest, type: u2, repeat: eos}
)",
     "02 0A 0B 05 00 07 08 01 00 02 00", {{"e", "[2]"}, {"e[1]", "11"}, {"u", "[2]"}, {"u[1]", "0"}, {"v", "[2]"},
                                    {"rest", "[2]"}, {"rest[1]", "2"}}},
    {"_io follows the elements of a repeat", R"(
seq:
  - {id: a, type: u1, repeat: until, repeat-until: _io.eof}
  - {id: b, type: u1, repeat: expr, repeat-expr: 2, if: _io.pos == 0}
instances:
  at:
    pos: 1
    size: _io.size - _io.pos
)",
     "01 02 03", {{"a", "[3]"}, {"b", "absent"}, {"at", "0203"}}},
    {"a repeat eos of variable elements", R"(
seq:
  - {id: items, type: item, repeat: eos}
types:
  item:
    seq:
      - {id: len, type: u1}
      - {id: body, size: len}
)",
     "01 AA 02 BB CC 00", {{"items", "[3]"}, {"items[1].body", "BBCC"}, {"items[2].body", "<>"}}},
    {"if and enums", R"(
seq:
  - {id: kind, type: u1, enum: kinds}
  - {id: only_b, type: u1, if: kind == kinds::b}
  - {id: only_a, type: u1, if: kind == kinds::a}
  - {id: other, type: u1, enum: kinds}
enums:
  kinds:
    1: a
    2:
      id: b
      doc: the second
      -orig-id: B
)",
     "02 07 09", {{"kind", "2=b"}, {"only_b", "7"}, {"only_a", "absent"}, {"other", "9="}}},
    {"switch-on with cases and default", R"(
seq:
  - {id: tag, type: u1}
  - id: body
    type:
      switch-on: tag
      cases:
        1: u1
        2: two
        _: u2
  - id: tail
    size: 1
    type:
      switch-on: tag
      cases: {7: u1}
types:
  two:
    seq:
      - {id: x, type: u1}
      - {id: y, type: u1}
)",
     "02 05 06 09", {{"body", "{2}"}, {"body.y", "6"}, {"tail", "09"}}},
    {"a switch-on that fails, with a size", R"(
seq:
  - id: body
    size: 2
    type:
      switch-on: nothing
      cases: {1: u1}
  - {id: next, type: u1}
  - id: arr
    repeat: expr
    repeat-expr: 2
    type:
      switch-on: _index
      cases: {0: u1}
)",
     "01 02 03 04", {{"body", "!switch-on: unknown name 'nothing' in t"}, {"next", "3"}, {"arr[0]", "4"},
                     {"arr[1]", "!no case of switch-on matches, and no size is given"}}},
    {"switch-on over an enum", R"(
seq:
  - {id: tag, type: u1, enum: t}
  - id: body
    type:
      switch-on: tag
      cases:
        t::small: u1
        t::big: u2
enums:
  t: {1: small, 2: big}
)",
     "02 01 01", {{"body", "257"}}},
    {"user types with params, _parent and _root", R"(
seq:
  - {id: n, type: u1}
  - id: box
    type: box(n, 3)
types:
  box:
    params:
      - {id: count, type: u1}
      - {id: extra, type: s4}
    seq:
      - {id: items, type: u1, repeat: expr, repeat-expr: count}
    instances:
      total:
        value: count + extra + _parent.n + _root.n
)",
     "02 0A 0B", {{"box.items", "[2]"}, {"box.total", "9"}}},
    {"substreams keep file offsets", R"(
seq:
  - {id: skip, size: 2}
  - {id: inner, type: inner, size: 3}
  - {id: after, type: u1}
types:
  inner:
    seq:
      - {id: a, type: u1}
      - {id: rest, size-eos: true}
    instances:
      end:
        value: _io.size
)",
     "00 00 01 02 03 04", {{"inner.a", "1"}, {"inner.rest", "0203"}, {"inner.end", "3"}, {"after", "4"}}},
    {"instances: pos, io and value", R"(
seq:
  - {id: ofs, type: u1}
  - {id: inner, type: inner, size: 2}
instances:
  at:
    pos: ofs
    type: u2
  doubled:
    value: at * 2
types:
  inner:
    instances:
      in_inner:
        pos: 1
        type: u1
      in_root:
        io: _root._io
        pos: 0
        type: u1
)",
     "03 AA BB 05 00", {{"at", "5"}, {"doubled", "10"}, {"inner.in_inner", "187"}, {"inner.in_root", "3"}}},
    {"process xor, rol, ror and zlib", R"x(
seq:
  - {id: x1, size: 2, process: xor(0xFF)}
  - {id: x2, size: 3, process: "xor([1, 2])"}
  - {id: r, size: 1, process: rol(1)}
  - {id: l, size: 1, process: ror(1)}
  - {id: z, size: 10, process: zlib, type: z}
  - {id: custom, size: 1, process: my_cipher(3)}
  - {id: after, type: u1}
types:
  z:
    seq:
      - {id: text, type: str, size-eos: true, encoding: ASCII}
)x",
     "00 0F  01 02 01  81  03  78 9C CB C8 04 00 01 3B 00 D2  AA 07",
     {{"x1", "FFF0"}, {"x2", "000000"}, {"r", "03"}, {"l", "81"}, {"z.text", "\"hi\""},
      {"custom", "!process my_cipher is not supported (xor, rol, ror and zlib are)"}, {"after", "7"}}},
    {"valid", R"(
seq:
  - {id: a, type: u1, valid: 1}
  - {id: b, type: u1, valid: {min: 2, max: 4}}
  - {id: c, type: u1, valid: {any-of: [7, 9]}}
  - {id: d, type: u1, valid: {expr: _ % 2 == 0}}
  - {id: e, type: u1, valid: {max: 4}}
)",
     "01 03 09 04 05", {{"a", "1"}, {"b", "3"}, {"c", "9"}, {"d", "4"},
                        {"e", "!not valid: 5 is more than the maximum 4"}}},
    {"stream and size names", R"(
seq:
  - {id: a, type: u2}
  - {id: hdr, type: hdr}
instances:
  pos_after:
    value: _io.pos
  at_end:
    value: _io.eof
  hdr_size:
    value: hdr._sizeof
  fixed:
    value: sizeof<hdr>
types:
  hdr:
    seq:
      - {id: x, type: u4}
)",
     "00 00 01 00 00 00", {{"pos_after", "6"}, {"at_end", "true"}, {"hdr_size", "4"}, {"fixed", "4"}}},
    {"casts", R"(
seq:
  - {id: a, type: u2}
  - {id: h, type: hdr}
instances:
  same_number:
    value: a.as<u1>
  real:
    value: a.as<f8> / 2
  same:
    value: h.as<hdr>.x
types:
  hdr:
    seq:
      - {id: x, type: u1}
)",
     "FF 01 07", {{"same_number", "511"}, {"real", "255.5"}, {"same", "7"}}},
    {"a failed field; later fields at known positions still read", R"(
seq:
  - {id: a, size: 2, type: t}
  - {id: b, type: u1}
  - {id: c, type: t}
  - {id: d, type: u1}
types:
  t:
    seq:
      - {id: v, type: u4}
)",
     "01 02 03", {{"a.v", "!end of stream: needs 4 bytes at 0x0, 2 left"}, {"b", "3"},
                  {"c.v", "!end of stream: needs 4 bytes at 0x3, 0 left"},
                  {"d", "!the position is not known: field c failed"}}},
};

TEST(StructureConstructs, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string ksy = c.ksy;
    if (ksy.find("\nmeta:") != 0) ksy = "meta:\n  id: t\n  endian: le\n" + ksy;
    LoadError error;
    auto d = Load(ksy, nullptr, &error);
    if (!d) {
      ADD_FAILURE() << error.Text();
      continue;
    }
    MemoryReader reader(Hex(c.data));
    Tree tree(d, reader);
    for (const auto& [path, expected] : c.expect) {
      EXPECT_EQ(Show(tree.Find(path)), expected) << path;
    }
  }
}

}  // namespace
}  // namespace orvel::ksy
