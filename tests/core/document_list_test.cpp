// The open documents: tab order, active and recent order, closing, the Ctrl+Tab cycle, the
// number keys, which tab an open takes, files by identity, and the plan of a start that
// reopens them. Then one grid showing two documents in turn (Grid::SwapDocument).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/fake_host.h"
#include "core/tabs/document_list.h"

namespace orvel::test {
namespace {

using Ids = std::vector<DocumentId>;

// Three documents a, b, c added and activated in that order.
struct ThreeDocuments {
  DocumentList list;
  DocumentId a = list.Add(), b = list.Add(), c = list.Add();
  ThreeDocuments() {
    list.Activate(a);
    list.Activate(b);
    list.Activate(c);
  }
};

}  // namespace

TEST(DocumentList, OrderAndRecentOrder) {
  ThreeDocuments t;
  EXPECT_EQ(t.list.Order(), (Ids{t.a, t.b, t.c}));
  EXPECT_EQ(t.list.RecentOrder(), (Ids{t.c, t.b, t.a}));
  t.list.Activate(t.a);
  EXPECT_EQ(t.list.Active(), t.a);
  EXPECT_EQ(t.list.Order(), (Ids{t.a, t.b, t.c}));  // the tabs do not move
  EXPECT_EQ(t.list.RecentOrder(), (Ids{t.a, t.c, t.b}));
  EXPECT_FALSE(t.list.Activate(999));
  t.list.MoveTo(t.c, 0);
  EXPECT_EQ(t.list.Order(), (Ids{t.c, t.a, t.b}));
  t.list.MoveTo(t.c, 7);
  EXPECT_EQ(t.list.Order(), (Ids{t.a, t.b, t.c}));
  EXPECT_EQ(t.list.IndexOf(t.c), 2);
  EXPECT_EQ(t.list.IndexOf(999), -1);
}

// Closing the active document leaves the one used before it active; closing another keeps
// the active one; closing the last leaves none.
TEST(DocumentList, RemoveActivatesTheMostRecentlyUsed) {
  ThreeDocuments t;
  t.list.Activate(t.a);  // recent: a c b
  EXPECT_EQ(t.list.Remove(t.a), t.c);
  EXPECT_EQ(t.list.Order(), (Ids{t.b, t.c}));
  EXPECT_EQ(t.list.Remove(t.b), t.c);
  EXPECT_EQ(t.list.Remove(t.b), t.c);  // not there: nothing changes
  EXPECT_EQ(t.list.Remove(t.c), 0u);
  EXPECT_TRUE(t.list.Empty());
  EXPECT_EQ(t.list.Active(), 0u);
}

// Ctrl+Tab as in Visual Studio: one step goes back to the document used before; held Ctrl
// walks on down the order taken at the first step, Shift walks back, both wrap; the order
// changes only when Ctrl is released.
TEST(DocumentList, CycleWalksTheRecentOrderUntilReleased) {
  ThreeDocuments t;  // recent: c b a
  struct Step {
    bool forward;
    DocumentId* expected;
  } steps[] = {{true, &t.b}, {true, &t.a}, {true, &t.c}, {false, &t.a}, {false, &t.b}};
  for (const Step& s : steps) {
    const DocumentId shown = t.list.CycleStep(s.forward);
    EXPECT_EQ(shown, *s.expected);
    t.list.ShowDuringCycle(shown);
    EXPECT_EQ(t.list.RecentOrder(), (Ids{t.c, t.b, t.a}));
  }
  t.list.EndCycle();
  EXPECT_EQ(t.list.Active(), t.b);
  EXPECT_EQ(t.list.RecentOrder(), (Ids{t.b, t.c, t.a}));
  // A single Ctrl+Tab toggles between the last two.
  t.list.ShowDuringCycle(t.list.CycleStep(true));
  t.list.EndCycle();
  EXPECT_EQ(t.list.Active(), t.c);
  // Alone, a document cycles to itself.
  DocumentList one;
  const DocumentId only = one.Add();
  one.Activate(only);
  EXPECT_EQ(one.CycleStep(true), only);
  EXPECT_EQ(DocumentList().CycleStep(true), 0u);
}

// A document closed during a cycle drops out of it.
TEST(DocumentList, RemoveDuringCycle) {
  ThreeDocuments t;
  t.list.ShowDuringCycle(t.list.CycleStep(true));  // b shown
  EXPECT_EQ(t.list.Remove(t.a), t.b);
  EXPECT_FALSE(t.list.Cycling());
  EXPECT_EQ(t.list.RecentOrder(), (Ids{t.b, t.c}));
}

TEST(DocumentList, NumberKeys) {
  ThreeDocuments t;
  EXPECT_EQ(t.list.ForNumberKey(1), t.a);
  EXPECT_EQ(t.list.ForNumberKey(3), t.c);
  EXPECT_EQ(t.list.ForNumberKey(4), 0u);
  EXPECT_EQ(t.list.ForNumberKey(9), t.c);  // the last tab
  EXPECT_EQ(t.list.ForNumberKey(0), 0u);
  EXPECT_EQ(DocumentList().ForNumberKey(9), 0u);
}

// Only the untouched start document gives its place to an open.
TEST(DocumentList, OpenReplacesOnlyTheUntouchedStartDocument) {
  DocumentList list;
  const DocumentId start = list.Add(true);
  list.Activate(start);
  struct Case {
    ActiveDocumentFacts facts;
    bool replaces;
  } cases[] = {
      {{false, false, false}, true},
      {{true, false, false}, false},   // holds a file
      {{false, true, false}, false},   // modified
      {{false, false, true}, false},   // changed and changed back: there is undo
  };
  for (const Case& c : cases) EXPECT_EQ(list.OpenReplacesActive(c.facts), c.replaces);
  const DocumentId other = list.Add();
  list.Activate(other);  // a New... or an opened file is no start document
  EXPECT_FALSE(list.OpenReplacesActive({}));
  list.Activate(start);
  list.ClearStartDocument(start);
  EXPECT_FALSE(list.OpenReplacesActive({}));
}

TEST(DocumentList, FilesByIdentity) {
  ThreeDocuments t;
  t.list.SetFile(t.a, FileKey{7, 100});
  t.list.SetFile(t.b, FileKey{8, 100});
  EXPECT_EQ(t.list.FindFile({7, 100}), t.a);
  EXPECT_EQ(t.list.FindFile({8, 100}), t.b);
  EXPECT_EQ(t.list.FindFile({7, 101}), 0u);
  t.list.SetFile(t.a, std::nullopt);  // saved as firmware text, or made new
  EXPECT_EQ(t.list.FindFile({7, 100}), 0u);
  t.list.Remove(t.b);
  EXPECT_EQ(t.list.FindFile({8, 100}), 0u);
}

TEST(DocumentList, ReopenPlanSkipsMissingFilesAndKeepsTheActiveOne) {
  const std::set<std::string> present = {"a", "c", "d"};
  auto exists = [&](const std::string& p) { return present.count(p) > 0; };
  struct Case {
    std::vector<std::string> stored;
    int active;
    std::vector<std::string> paths;
    int activeIndex;
    std::vector<std::string> missing;
  } cases[] = {
      {{"a", "b", "c"}, 2, {"a", "c"}, 1, {"b"}},
      {{"a", "b", "c"}, 1, {"a", "c"}, 0, {"b"}},  // the active one went: the first
      {{"b", "x"}, 0, {}, -1, {"b", "x"}},
      {{"", "d"}, 5, {"d"}, 0, {}},  // empty entries and a broken index
      {{}, 0, {}, -1, {}},
  };
  for (const Case& c : cases) {
    const ReopenPlan plan = PlanReopen(c.stored, c.active, exists);
    EXPECT_EQ(plan.paths, c.paths);
    EXPECT_EQ(plan.activeIndex, c.activeIndex);
    EXPECT_EQ(plan.missing, c.missing);
  }
  EXPECT_EQ(MissingFilesMessage({"C:\\a.bin", "C:\\b.bin"}),
            "These files could not be opened again:\r\nC:\\a.bin\r\nC:\\b.bin");
  EXPECT_EQ(MissingFilesMessage({"C:\\a.bin"}), "This file could not be opened again:\r\nC:\\a.bin");
}

// One grid, two documents: each keeps its bytes, undo, caret, selection, scroll position,
// bookmarks, insert mode, modified flag and name while the other is shown.
TEST(GridDocuments, SwapKeepsEachDocumentsOwnState) {
  GridFixture f(4096);
  Grid& g = f.grid;
  g.SetFileName("C:\\a.bin");
  g.SelectRange(0x20, 0x30);
  g.ToggleBookmark(0x40);
  g.OnChar('1');
  g.OnChar('2');  // 0x12 at 0x20 (the caret is on the selection's first cell)
  g.ScrollToRow(100);
  g.SetInsertMode(true);
  const GridState before = f.s();
  ASSERT_EQ(f.At(0x20), 0x12);

  GridDocument other;
  other.bytes.ResetToRun(100, 0x00);
  other.history.Clear(true);
  g.SwapDocument(other);  // shows the second document
  EXPECT_EQ(g.Length(), 100);
  EXPECT_STREQ(f.s().fileName, kUnnamedFile);
  EXPECT_EQ(f.s().caret, 0);
  EXPECT_EQ(f.s().firstRow, 0);
  EXPECT_EQ(f.s().modified, 0);
  EXPECT_FALSE(g.CanUndo());
  EXPECT_FALSE(g.InsertMode());
  EXPECT_EQ(f.host.editMode, "OVR");
  EXPECT_EQ(g.BookmarkCount(), 0);
  g.OnChar('A');
  g.OnChar('B');
  EXPECT_EQ(f.At(0), 0xAB);
  EXPECT_EQ(f.s().modified, 1);

  g.SwapDocument(other);  // back to the first
  EXPECT_EQ(g.Length(), 4096);
  EXPECT_STREQ(f.s().fileName, "C:\\a.bin");
  EXPECT_EQ(f.s().selStart, before.selStart);
  EXPECT_EQ(f.s().selEnd, before.selEnd);
  EXPECT_EQ(f.s().caret, before.caret);
  EXPECT_EQ(f.s().firstRow, before.firstRow);
  EXPECT_EQ(f.s().modified, 1);
  EXPECT_TRUE(g.IsBookmarked(0x40));
  EXPECT_TRUE(g.InsertMode());
  EXPECT_EQ(f.host.editMode, "INS");
  EXPECT_EQ(f.At(0x20), 0x12);
  ASSERT_TRUE(g.Undo());
  EXPECT_EQ(f.At(0x20), 0xFF);
  EXPECT_FALSE(g.CanUndo());
  EXPECT_EQ(f.s().modified, 0);

  g.SwapDocument(other);  // the second's typing is still its own to undo
  EXPECT_EQ(f.At(0), 0xAB);
  ASSERT_TRUE(g.Undo());
  EXPECT_EQ(f.At(0), 0x00);
  EXPECT_EQ(other.bytes.Length(), 4096);
  EXPECT_EQ(other.bytes.ByteAt(0x20), 0xFF);
}

// A typed cell left half way is finished where it stands, and the column count changed while
// a document was away keeps its first shown cell in view.
TEST(GridDocuments, SwapEndsTypingAndFollowsTheColumns) {
  GridFixture f(8192);
  Grid& g = f.grid;
  g.ScrollToRow(64);  // first cell 64 * 16
  g.GoToCell(64 * 16);
  g.OnChar('7');  // half a cell
  GridDocument other;
  g.SwapDocument(other);
  EXPECT_EQ(other.bytes.ByteAt(64 * 16), 0x7F);
  const int32_t counts[kEditableColumnModes] = {32, 16, 8};
  ASSERT_TRUE(g.SetColumnCounts(counts));
  g.SwapDocument(other);
  EXPECT_EQ(f.s().editPending, 0);
  EXPECT_EQ(f.s().firstRow, 32);
  g.OnChar('1');  // a new cell edit, not the end of the old one
  g.OnChar('2');
  EXPECT_EQ(f.At(64 * 16), 0x12);
  ASSERT_TRUE(g.Undo());
  EXPECT_EQ(f.At(64 * 16), 0x7F);
}

}  // namespace orvel::test
