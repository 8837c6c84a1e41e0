// The text pane's cell layout in UTF-8, UTF-16 and a double-byte code page: the whole text's
// layout as expected, and every window onto it (any first cell, the few bytes before it and
// after it) the same as the whole's.
#include "core/encoding/pane_encoding.h"

#include <gtest/gtest.h>

#include "core/analysis/search.h"
#include "core/fake_host.h"
#include "core/store_bytes.h"

#include <string>
#include <vector>

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The layout as a string: C<n> a character of n bytes, '-' a continuation, '.' invalid.
std::string Text(const std::vector<CellLayout>& cells) {
  std::string s;
  for (const CellLayout& c : cells) {
    if (c.role == CellRole::kChar) s += 'C', s += char('0' + c.length);
    else s += c.role == CellRole::kContinuation ? "-" : ".";
  }
  return s;
}

std::vector<CellLayout> Layout(uint32_t cp, const Bytes& b, int64_t first, size_t n,
                               LeadByteTest lead = nullptr) {
  const int64_t start = std::max<int64_t>(0, first - kLayoutBehind);
  const int64_t end = std::min<int64_t>(int64_t(b.size()), first + int64_t(n) + kLayoutAhead);
  std::vector<CellLayout> out(n);
  LayoutCells(cp, b.data() + start, size_t(end - start), start, first, n, out.data(), lead);
  return out;
}

bool ShiftJisLead(uint32_t, uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

TEST(PaneEncoding, LayoutOfWholeTextsAndOfEveryCutIntoThem) {
  const struct {
    const char* name;
    uint32_t cp;
    Bytes bytes;
    std::string whole;
    LeadByteTest lead;
  } cases[] = {
      {"UTF-8: a, e acute, euro, a smiley, z", kCodePageUtf8,
       {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 'z'}, "C1C2-C3--C4---C1", nullptr},
      {"UTF-8: stray continuations, a cut sequence, overlong, surrogate, past U+10FFFF",
       kCodePageUtf8, {0x80, 0xBF, 'a', 0xE2, 0x82, 'b', 0xC0, 0x80, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80},
       "..C1..C1.........", nullptr},
      {"UTF-8: a sequence cut by the end", kCodePageUtf8, {'x', 0xF0, 0x9F, 0x98}, "C1...", nullptr},
      {"UTF-16LE: A, e acute, a surrogate pair, a lone low, a lone high at the end",
       kCodePageUtf16Le, {'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC, 0x3D, 0xD8},
       "C2-C2-C4---....", nullptr},
      {"UTF-16BE: A, a pair, an odd last byte", kCodePageUtf16Be,
       {0, 'A', 0xD8, 0x3D, 0xDE, 0x00, 0x20}, "C2-C4---.", nullptr},
      {"Shift JIS: a, a pair, b, a lead byte at the end", 932, {'a', 0x82, 0xA0, 'b', 0x82},
       "C1C2-C1.", ShiftJisLead},
      {"Windows-1252: every byte a character", kCodePageWindows1252, {0x80, 'a', 0xFF},
       "C1C1C1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(Layout(c.cp, c.bytes, 0, c.bytes.size(), c.lead)), c.whole);
    const std::vector<CellLayout> whole = Layout(c.cp, c.bytes, 0, c.bytes.size(), c.lead);
    // Rows of every width from every first cell see the same as the whole text.
    for (size_t width = 1; width <= 5; ++width) {
      for (size_t first = 0; first < c.bytes.size(); ++first) {
        const size_t n = std::min(width, c.bytes.size() - first);
        const std::vector<CellLayout> part = Layout(c.cp, c.bytes, int64_t(first), n, c.lead);
        const std::vector<CellLayout> want(whole.begin() + ptrdiff_t(first),
                                           whole.begin() + ptrdiff_t(first + n));
        EXPECT_EQ(Text(part), Text(want)) << "first " << first << " width " << width;
      }
    }
  }
}

TEST(PaneEncoding, Utf16UnitsAsBytes) {
  const uint16_t pair[] = {0xD83D, 0xDE00};
  uint8_t out[4];
  ASSERT_EQ(EncodeUtf16(kCodePageUtf16Le, pair, 2, out), 4u);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
  const uint16_t e = 0x00E9;
  ASSERT_EQ(EncodeUtf16(kCodePageUtf16Be, &e, 1, out), 2u);
  EXPECT_EQ(Bytes(out, out + 2), (Bytes{0x00, 0xE9}));
}

// A character's bytes typed into the text pane: over the bytes at the caret, or put in before
// it in insert mode; each one undoable step.
TEST(PaneEncoding, TypedCharacterBytesGoInAtTheCaret) {
  const uint8_t e[] = {0xC3, 0xA9};
  {
    GridFixture f(8);
    f.s().caretInAscii = 1;
    f.grid.GoToCell(2);
    ASSERT_TRUE(f.grid.TypeTextBytes(e, 2));
    EXPECT_EQ(ContentOf(f.grid), (Bytes{0xFF, 0xFF, 0xC3, 0xA9, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(f.s().caret, 4);
    f.grid.GoToCell(7);
    EXPECT_FALSE(f.grid.TypeTextBytes(e, 2));  // does not fit before the end
    ASSERT_TRUE(f.grid.Undo());
    EXPECT_EQ(ContentOf(f.grid), Bytes(8, 0xFF));
  }
  {
    GridFixture f(3);
    f.grid.SetInsertMode(true);
    f.grid.GoToCell(1);
    ASSERT_TRUE(f.grid.TypeTextBytes(e, 2));
    EXPECT_EQ(ContentOf(f.grid), (Bytes{0xFF, 0xC3, 0xA9, 0xFF, 0xFF}));
    EXPECT_EQ(f.s().caret, 3);
    f.grid.SetReadOnly(true);
    EXPECT_FALSE(f.grid.TypeTextBytes(e, 2));
  }
}

// Find's text in the pane's encoding: either case where the two forms differ in one bit of a
// byte, else exactly as given.
TEST(PaneEncoding, EncodedTextMatchesEitherCaseWhereOneBitTellsThem) {
  const std::vector<EncodedChar> utf16Ab = {{{0x41, 0x00}, {0x61, 0x00}}, {{0x62, 0x00}, {0x42, 0x00}}};
  const std::vector<EncodedChar> utf8Eacute = {{{0xC3, 0xA9}, {0xC3, 0x89}}};
  const std::vector<EncodedChar> twoBits = {{{0x10}, {0x13}}};
  const std::vector<EncodedChar> noOtherCase = {{{0xE2, 0x82, 0xAC}, {}}};
  const struct {
    const char* name;
    std::vector<EncodedChar> chars;
    bool matchCase;
    Bytes bytes;
    bool matches;
  } cases[] = {
      {"UTF-16LE, other case", utf16Ab, false, {0x61, 0x00, 0x42, 0x00}, true},
      {"UTF-16LE, match case", utf16Ab, true, {0x61, 0x00, 0x42, 0x00}, false},
      {"UTF-16LE, as given", utf16Ab, true, {0x41, 0x00, 0x62, 0x00}, true},
      {"UTF-16LE, another letter", utf16Ab, false, {0x41, 0x00, 0x63, 0x00}, false},
      {"UTF-8 capital E acute", utf8Eacute, false, {0xC3, 0x89}, true},
      {"forms two bits apart: exact", twoBits, false, {0x13}, false},
      {"no other case", noOtherCase, false, {0xE2, 0x82, 0xAC}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SearchPattern p = EncodedTextPattern(c.chars, c.matchCase);
    ASSERT_EQ(p.size(), c.bytes.size());
    EXPECT_EQ(p.MatchesAt(c.bytes.data()), c.matches);
  }
}

}  // namespace
}  // namespace orvel::test
