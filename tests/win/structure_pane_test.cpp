// The structure pane in a real grid frame, driven with real messages: its tree control holds
// the engine's nodes, selecting an item selects its bytes, a caret move selects the node at
// the caret, the fields' cells are painted in their colours, and a value typed over a leaf is
// written (one undo step) or refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/structure/structure.h"
#include "core/structure_pane/field_colours.h"
#include "core/structure_pane/leaf_edit.h"
#include "core/structure_fixtures.h"
#include "grid/structure_pane.h"
#include "grid_fixture.h"

namespace orvel::test {
namespace {

using ksy::Node;

class StructurePaneTest : public GridTest {
 protected:
  // The file's bytes in the grid, the description applied and the pane shown.
  void Open(const std::string& bytes, const char* ksyText) {
    auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    grid().ReplaceBuffer(std::move(block), bytes.size());
    files.texts["/d/desc.ksy"] = ksyText;
    ksy::LoadError error;
    ASSERT_TRUE(session.Load("/d/desc.ksy", files, "", &error)) << error.Text();
    pane = CreateStructurePane(*g);
    ASSERT_NE(pane, nullptr);
    pane->Show(true);
    pane->SetSession(&session);
    PumpMessages();
    ASSERT_NE(session.tree(), nullptr);
  }
  HWND tree() { return pane->tree(); }
  const ksy::Tree& engine() { return *session.tree(); }
  // The label of an item as the tree control gives it (through TVN_GETDISPINFO).
  std::string Label(HTREEITEM item) {
    char text[256] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
  }
  std::string SelectedPath() {
    const Node* n = pane->SelectedNode();
    return n ? engine().Path(*n) : "<none>";
  }
  void Select(const char* path) {
    const Node* n = engine().Find(path);
    ASSERT_NE(n, nullptr) << path;
    HTREEITEM item = pane->ItemOf(*n);
    ASSERT_NE(item, nullptr) << path;
    SendMessageA(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    PumpMessages();
  }
  // Checks an item and everything below it against the engine's node, expanding as it goes.
  void ExpectSameAs(HTREEITEM item, const Node& node, int* count) {
    ++*count;
    const std::string path = engine().Path(node);
    SCOPED_TRACE(path);
    EXPECT_EQ(pane->NodeOf(item), &node);
    EXPECT_EQ(Label(item), node.index() >= 0 ? "[" + std::to_string(node.index()) + "]" : node.name());
    EXPECT_EQ(pane->ColumnText(item, kColumnValue), ksy::NodeValueText(node));
    EXPECT_EQ(pane->ColumnText(item, kColumnSize), std::to_string(node.size()));
    EXPECT_EQ(pane->ColumnText(item, kColumnType), node.type());
    if (node.kind() != Node::Kind::kObject && node.kind() != Node::Kind::kArray) return;
    SendMessageA(tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    HTREEITEM child = TreeView_GetChild(tree(), item);
    for (int64_t i = 0; i < node.ChildCount(); ++i) {
      const Node* c = node.Child(i);
      if (!c) continue;
      ASSERT_NE(child, nullptr) << "item " << i << " is missing";
      ExpectSameAs(child, *c, count);
      child = TreeView_GetNextSibling(tree(), child);
    }
    EXPECT_EQ(child, nullptr) << "the tree has more items than the engine has nodes";
  }
  std::vector<uint8_t> Bytes(int64_t offset, int n) { return ContentOf(g->grid, offset, n); }

  ksy::fixtures::MemoryFiles files;
  ksy::StructureSession session;
  StructurePane* pane = nullptr;
};

TEST_F(StructurePaneTest, TheTreeHoldsTheEnginesNodesForAPngAndAZip) {
  struct Case {
    std::string file;
    const char* ksy;
    int minimumNodes;
  };
  const Case cases[] = {{ksy::fixtures::PngFile(640, 480), ksy::fixtures::kPngKsy, 20},
                        {ksy::fixtures::ZipFile(), ksy::fixtures::kZipKsy, 30}};
  for (const Case& c : cases) {
    Open(c.file, c.ksy);
    HTREEITEM root = TreeView_GetRoot(tree());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TreeView_GetNextSibling(tree(), root), nullptr);
    int count = 0;
    ExpectSameAs(root, *engine().Root(), &count);
    EXPECT_GE(count, c.minimumNodes);
    DestroyGrid();
    session.Close();
    CreateGrid();
  }
  Open(ksy::fixtures::PngFile(640, 480), ksy::fixtures::kPngKsy);
  const Node* width = engine().Find("ihdr.width");
  ASSERT_NE(width, nullptr);
  HTREEITEM item = pane->ItemOf(*width);
  EXPECT_EQ(pane->ColumnText(item, kColumnValue), "640 (0x280)");
  EXPECT_EQ(pane->ColumnText(item, kColumnOffset), "0x10");
  EXPECT_EQ(pane->ColumnText(item, kColumnType), "u4be");
}

TEST_F(StructurePaneTest, SelectingANodeSelectsItsBytesAndACaretMoveSelectsTheNode) {
  Open(ksy::fixtures::PngFile(640, 480), ksy::fixtures::kPngKsy);
  Select("ihdr.height");
  EXPECT_EQ(s().selStart, 0x14);
  EXPECT_EQ(s().selEnd, 0x17);
  EXPECT_EQ(SelectedPath(), "ihdr.height");  // the caret it put in the grid is not followed
  Select("chunks[0]");
  EXPECT_EQ(s().selStart, 0x21);
  EXPECT_EQ(s().selEnd, 0x21 + 12 + 5 - 1);

  // The caret moved with the keys: the innermost node there, its parents opened down to it.
  SendMessageA(tree(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(TreeView_GetRoot(tree())));
  grid().GoToCell(0x0F);
  SetFocus(window());
  SendMessageA(window(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(window(), WM_KEYDOWN, VK_RIGHT, 0);
  PumpMessages();
  ASSERT_EQ(s().caret, 0x11);
  EXPECT_EQ(SelectedPath(), "ihdr.width");
  HTREEITEM ihdr = pane->ItemOf(*engine().Find("ihdr"));
  EXPECT_TRUE(TreeView_GetItemState(tree(), ihdr, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(s().caret, 0x11);  // following the caret does not move it
  // Into the chunks: an element's field.
  grid().MoveCaret(0x21 + 9);
  PumpMessages();
  EXPECT_EQ(SelectedPath(), "chunks[0].body");
}

TEST_F(StructurePaneTest, AFieldsCellsHaveItsColourUnderTheSelection) {
  Open(ksy::fixtures::PngFile(640, 480), ksy::fixtures::kPngKsy);
  pane->Show(false);  // the grid's whole width; the colours stay while the description does
  grid().GoToCell(0x3D);  // the selection away from the fields looked at
  constexpr int kAw = 56, kCellW = 24, kRh = 17, kAsciiLeft = 445, kCw = 8;
  const Node& width = *engine().Find("ihdr.width");
  const Node& height = *engine().Find("ihdr.height");
  const COLORREF widthColour = ksy::ShadeColour(ksy::FieldShade(width.depth(), 0, false), s().backNormal);
  const COLORREF heightColour = ksy::ShadeColour(ksy::FieldShade(height.depth(), 1, false), s().backNormal);
  ASSERT_NE(widthColour, heightColour);
  {
    PaintedGrid p(*g);
    // Row 1 holds 0x10..0x1F: width in cells 0..3, height in 4..7, in both panes.
    for (int c = 0; c < 8; ++c) {
      const COLORREF want = c < 4 ? widthColour : heightColour;
      EXPECT_EQ(p.At(kAw + c * kCellW + 2, kRh + 2), want) << c;
      EXPECT_EQ(p.At(kAsciiLeft + c * kCw + 1, kRh + 1),
                ksy::ShadeColour(ksy::FieldShade(2, c < 4 ? 0 : 1, false), s().backNormal)) << c;
    }
  }
  // The selection shows over the colours.
  grid().SelectRange(0x10, 0x11);
  PaintedGrid p(*g);
  EXPECT_EQ(p.At(kAw + 2, kRh + 2), s().backSelected);
  EXPECT_EQ(p.At(kAw + 2 * kCellW + 2, kRh + 2), widthColour);
  // Without the description, the cells are as they always were.
  session.Close();
  pane->Rebuild();
  PaintedGrid plain(*g);
  EXPECT_EQ(plain.At(kAw + 2 * kCellW + 2, kRh + 2), s().backNormal);
}

TEST_F(StructurePaneTest, EditingAWidthWritesItBigEndianAndUndoTakesItBack) {
  const std::string png = ksy::fixtures::PngFile(640, 480);
  Open(png, ksy::fixtures::kPngKsy);
  Select("ihdr.width");
  SetFocus(tree());
  SendMessageA(tree(), WM_KEYDOWN, VK_RETURN, 0);  // the tree tells its parent NM_RETURN
  PumpMessages();
  ASSERT_NE(pane->editor(), nullptr);
  char text[32] = {};
  GetWindowTextA(pane->editor(), text, sizeof text);
  EXPECT_STREQ(text, "640");
  SetWindowTextA(pane->editor(), "0x12345678");
  SendMessageA(pane->editor(), WM_KEYDOWN, VK_RETURN, 0);
  PumpMessages();
  EXPECT_EQ(pane->editor(), nullptr);
  EXPECT_EQ(Bytes(0x10, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(Bytes(0x14, 4), (std::vector<uint8_t>{0, 0, 0x01, 0xE0}));  // height untouched
  // Evaluated again, in the same place.
  EXPECT_EQ(SelectedPath(), "ihdr.width");
  EXPECT_EQ(engine().Find("ihdr.width")->value().i, 0x12345678);

  SendMessageA(window(), WM_COMMAND, IDM_UNDO, 0);
  PumpMessages();
  EXPECT_EQ(Bytes(0x10, 4), (std::vector<uint8_t>{0, 0, 0x02, 0x80}));
  EXPECT_EQ(engine().Find("ihdr.width")->value().i, 640);
  EXPECT_EQ(SelectedPath(), "ihdr.width");

  // A value that does not fit says so and changes nothing.
  MessageRecorder messages;
  ASSERT_TRUE(pane->BeginEdit());
  SetWindowTextA(pane->editor(), "4294967296");
  SendMessageA(pane->editor(), WM_KEYDOWN, VK_RETURN, 0);
  PumpMessages();
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "4294967296 does not fit in u4be (0 to 4294967295).");
  EXPECT_EQ(Bytes(0, int(png.size())), std::vector<uint8_t>(png.begin(), png.end()));
  // Esc ends an edit without writing.
  ASSERT_TRUE(pane->BeginEdit());
  SetWindowTextA(pane->editor(), "1");
  SendMessageA(pane->editor(), WM_KEYDOWN, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_EQ(pane->editor(), nullptr);
  EXPECT_EQ(Bytes(0x10, 4), (std::vector<uint8_t>{0, 0, 0x02, 0x80}));
}

TEST_F(StructurePaneTest, AMillionElementsComeInGroupsAndTheCaretFindsTheLast) {
  const char* ksyText = "meta:\n  id: many\nseq:\n  - id: items\n    type: u1\n    repeat: expr\n"
                        "    repeat-expr: 1000000\n";
  Open(std::string(1000000, '\x07'), ksyText);
  HTREEITEM items = pane->ItemOf(*engine().Find("items"));
  ASSERT_NE(items, nullptr);
  SendMessageA(tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(items));
  int groups = 0;
  for (HTREEITEM c = TreeView_GetChild(tree(), items); c; c = TreeView_GetNextSibling(tree(), c))
    ++groups;
  EXPECT_EQ(groups, 100);
  EXPECT_EQ(Label(TreeView_GetChild(tree(), items)), "[0..9999]");
  grid().MoveCaret(999999);
  PumpMessages();
  EXPECT_EQ(SelectedPath(), "items[999999]");
  EXPECT_EQ(Label(TreeView_GetSelection(tree())), "[999999]");
  HTREEITEM group = TreeView_GetParent(tree(), TreeView_GetSelection(tree()));
  EXPECT_EQ(Label(group), "[999900..999999]");
  EXPECT_EQ(Label(TreeView_GetParent(tree(), group)), "[990000..999999]");
}

TEST_F(StructurePaneTest, TheExpandedNodesAndTheSelectionSurviveAnEditOfTheBytes) {
  Open(ksy::fixtures::PngFile(640, 480), ksy::fixtures::kPngKsy);
  Select("chunks[1].type");
  SendMessageA(tree(), TVM_EXPAND, TVE_EXPAND,
               reinterpret_cast<LPARAM>(pane->ItemOf(*engine().Find("chunks[0]"))));
  // Bytes written under the tree (as a paste or a Replace does): the tree is a new one, the
  // place the same.
  const ksy::Tree* before = session.tree();
  const uint8_t body[] = {1, 2, 3};
  ASSERT_TRUE(grid().ReplaceBytes(0x29, body, sizeof body));
  PumpMessages();
  EXPECT_NE(session.tree(), before);
  const Node* node = engine().Find("chunks[0]");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(TreeView_GetItemState(tree(), pane->ItemOf(*node), TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(session.selected, "chunks[1].type");
}

}  // namespace
}  // namespace orvel::test
