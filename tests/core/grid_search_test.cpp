// Find, Replace and Go to on a grid: what is selected, what the status text says, what is
// written, and that nothing moves when nothing is found.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fake_host.h"
#include "core/editor/grid_search.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct SearchFixture : GridFixture {
  explicit SearchFixture(const Bytes& bytes) : GridFixture(int32_t(bytes.size())) {
    test::Poke(grid, 0, bytes);
  }
  Bytes Data() { return ContentOf(grid); }
  SearchPattern Hex(const char* text) {
    SearchPattern p;
    EXPECT_TRUE(ParseHexPattern(text, &p)) << text;
    return p;
  }
  void Expect(int32_t caret, int32_t selEnd) {
    EXPECT_EQ(s().caret, caret);
    EXPECT_EQ(s().selStart, caret);
    EXPECT_EQ(s().selEnd, selEnd);
  }
};

// 0x00..0x1F with "AB" at 4, 0x14 and 0x1E.
Bytes Sample() {
  Bytes b(32);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i);
  for (size_t at : {4u, 0x14u, 0x1Eu}) b[at] = 0xAB, b[at + 1] = 0xCD;
  return b;
}

}  // namespace

TEST(GridSearch, FindSelectsFromTheCellAfterOrBeforeTheCaret) {
  SearchFixture f(Sample());
  const SearchPattern p = f.Hex("AB CD");
  using D = SearchDirection;
  EXPECT_EQ(FindFromCaret(f.grid, p, D::kForward).offset, 4);  // caret 0
  f.Expect(4, 5);
  EXPECT_EQ(f.host.status, "Cell adress:      4 sel: 4-5");
  EXPECT_EQ(FindFromCaret(f.grid, p, D::kForward).offset, 0x14);  // not the match at the caret
  f.Expect(0x14, 0x15);
  EXPECT_EQ(FindFromCaret(f.grid, p, D::kBackward).offset, 4);
  EXPECT_EQ(FindFromCaret(f.grid, p, D::kBackward).offset, 0x1E);  // wrapped to the end
  f.Expect(0x1E, 0x1F);
  EXPECT_EQ(f.host.status, std::string("Cell adress:     1E sel: 1E-1F") + kWrappedNote);
  EXPECT_EQ(FindFromCaret(f.grid, p, D::kForward).offset, 4);  // wrapped to the start
  EXPECT_EQ(f.host.status, std::string("Cell adress:      4 sel: 4-5") + kWrappedNote);
}

TEST(GridSearch, NotFoundMovesNothing) {
  SearchFixture f(Sample());
  f.grid.SelectRange(3, 6);
  f.host.status = "before";
  EXPECT_FALSE(FindFromCaret(f.grid, f.Hex("AB AB"), SearchDirection::kForward).found());
  EXPECT_FALSE(FindFromCaret(f.grid, f.Hex("AB AB"), SearchDirection::kBackward).found());
  f.Expect(3, 6);
  EXPECT_EQ(f.host.status, "before");

  SearchFixture empty(Bytes{});
  EXPECT_FALSE(FindFromCaret(empty.grid, f.Hex("??"), SearchDirection::kForward).found());
}

TEST(GridSearch, ReplaceWritesOnlyOverAMatchingSelection) {
  SearchFixture f(Sample());
  const SearchPattern p = f.Hex("AB CD");
  const SearchPattern r = f.Hex("?? EE");
  // The selection (cell 0) is no match: nothing written, the first match selected.
  ReplaceStep step = ReplaceAndFindNext(f.grid, p, r, SearchDirection::kForward);
  EXPECT_FALSE(step.replaced);
  EXPECT_EQ(step.next.offset, 4);
  EXPECT_EQ(f.s().modified, 0);
  step = ReplaceAndFindNext(f.grid, p, r, SearchDirection::kForward);
  EXPECT_TRUE(step.replaced);
  EXPECT_EQ(step.next.offset, 0x14);
  EXPECT_EQ(f.s().modified, 1);
  Bytes expected = Sample();
  expected[5] = 0xEE;  // ?? kept 0xAB
  EXPECT_EQ(f.Data(), expected);
  EXPECT_TRUE(f.grid.Undo());  // each Replace is one step
  EXPECT_EQ(f.Data(), Sample());
  EXPECT_FALSE(f.grid.Undo());
}

// A Replace all the history cannot keep asks first; No leaves every byte as it was.
TEST(GridSearch, ReplaceAllTooLargeToUndoAsksFirst) {
  SearchFixture f(Bytes(64, 0x11));
  f.grid.history().SetCapForTesting(16);
  f.host.answerYes = false;
  const ReplaceAllResult r = ReplaceAll(f.grid, f.Hex("11"), f.Hex("22"));
  EXPECT_TRUE(r.declined);
  EXPECT_EQ(r.replaced, 0);
  EXPECT_EQ(f.host.questions, 1);
  EXPECT_EQ(f.Data(), Bytes(64, 0x11));
  EXPECT_EQ(f.s().modified, 0);
}

TEST(GridSearch, ReplaceAllIsNonOverlappingFromTheStartAndSelectsTheLast) {
  SearchFixture f(Bytes{'a', 'A', 'a', 'x', 'a', 'a', 'a', 'y'});
  f.grid.SelectRange(5, 5);  // the caret plays no part
  const ReplaceAllResult r =
      ReplaceAll(f.grid, TextPattern("aa", false), TextPattern("Zz", true));
  EXPECT_EQ(r.replaced, 2);
  EXPECT_EQ(f.Data(), (Bytes{'Z', 'z', 'a', 'x', 'Z', 'z', 'a', 'y'}));
  f.Expect(4, 5);
  EXPECT_EQ(f.s().modified, 1);
  // One step of the history: one undo brings every match back, and there is no other.
  EXPECT_TRUE(f.grid.Undo());
  EXPECT_EQ(f.Data(), (Bytes{'a', 'A', 'a', 'x', 'a', 'a', 'a', 'y'}));
  f.Expect(0, 5);  // from the first match to the end of the last
  EXPECT_EQ(f.s().modified, 0);
  EXPECT_FALSE(f.grid.Undo());
  EXPECT_TRUE(f.grid.Redo());
  EXPECT_EQ(f.Data(), (Bytes{'Z', 'z', 'a', 'x', 'Z', 'z', 'a', 'y'}));

  SearchFixture none(Bytes{1, 2, 3});
  EXPECT_EQ(ReplaceAll(none.grid, none.Hex("04"), none.Hex("05")).replaced, 0);
  EXPECT_EQ(none.s().modified, 0);
  // A longer replacement lengthens the buffer; one undo takes it back.
  EXPECT_EQ(ReplaceAll(none.grid, none.Hex("01"), none.Hex("05 06")).replaced, 1);
  EXPECT_EQ(none.Data(), (Bytes{5, 6, 2, 3}));
  EXPECT_TRUE(none.grid.Undo());
  EXPECT_EQ(none.Data(), (Bytes{1, 2, 3}));
  EXPECT_TRUE(ReplaceAll(none.grid, none.Hex("01"), SearchPattern{}).failed);  // empty

  SearchOptions stop{1, [](uint64_t, uint64_t) { return false; }};
  EXPECT_TRUE(ReplaceAll(none.grid, none.Hex("03"), none.Hex("05"), stop).cancelled);
  EXPECT_EQ(none.Data(), (Bytes{1, 2, 3}));
}

TEST(GridSearch, PatternsFromTheDialogTexts) {
  SearchPattern p;
  EXPECT_FALSE(MakeSearchPattern("AB C", PatternKind::kHex, false, &p));
  EXPECT_FALSE(MakeSearchPattern("", PatternKind::kText, false, &p));
  ASSERT_TRUE(MakeSearchPattern("ab", PatternKind::kText, false, &p));
  EXPECT_EQ(p.mask, (Bytes{kFoldMask, kFoldMask}));
  ASSERT_TRUE(MakeReplacement("ab", PatternKind::kText, &p));  // a replacement is exact
  EXPECT_EQ(p.value, (Bytes{'a', 'b'}));
  EXPECT_TRUE(p.IsExact());
}

TEST(GridSearch, GoToCollapsesOntoTheCell) {
  SearchFixture f(Bytes(0x4000, 0));
  f.grid.SelectRange(2, 9);
  GoToOffset(f.grid, 0x3FF0);
  f.Expect(0x3FF0, 0x3FF0);
  EXPECT_EQ(f.s().prevCaret, 2);
  EXPECT_EQ(f.host.status, "Cell adress:   3FF0 sel: 3FF0-3FF0");
  EXPECT_LE(f.s().firstRow, 0x3FF);
  EXPECT_GE(f.s().firstRow + f.host.bar.nPage, 0x3FF);  // its row is the last whole row
  GoToOffset(f.grid, 0x4000);  // outside: ignored
  EXPECT_EQ(f.s().caret, 0x3FF0);
}

}  // namespace orvel::test
