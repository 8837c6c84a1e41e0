// The data inspector pane in a real grid frame: its share of the frame when shown, hidden and
// resized, how it follows the caret and the buffer, editing a value, "Copy all", the drag of
// its edge and its settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "core/shell/side_pane.h"
#include "grid/inspector_pane.h"
#include "grid_fixture.h"

namespace orvel::test {
namespace {

class InspectorTest : public GridTest {
 protected:
  InspectorPane& pane() { return *g->inspector; }
  HWND paneWindow() { return g->inspector->window(); }

  // A window's rectangle in the frame's client coordinates.
  RECT InFrame(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int FrameClientWidth() {
    RECT r;
    GetClientRect(frame, &r);
    return r.right;
  }
  // The bytes from offset on, as many as given.
  void SetBytes(int32_t offset, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) Poke(offset + i, bytes[i]);
  }
  std::vector<uint8_t> Bytes(int32_t offset, int n) {
    return ContentOf(g->grid, offset, n);
  }
  // The line of one row in the "Copy all" text.
  std::string Row(const char* name) {
    const std::string text = InspectorText(*g);
    const std::string key = std::string(name) + ": ";
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      const std::string line = text.substr(start, end - start);
      if (line.compare(0, key.size(), key) == 0) return line;
      start = end + 2;
    }
    return "<no row " + key + ">";
  }
  bool PaneInvalidated() {
    RECT r;
    return GetUpdateRect(paneWindow(), &r, FALSE) != FALSE;
  }
  void ShowAndPaint() {
    ShowInspector(*g, true);
    UpdateWindow(paneWindow());
    ASSERT_FALSE(PaneInvalidated());
  }
  std::string ClipboardText() {
    std::string text;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      if (const char* p = static_cast<const char*>(GlobalLock(h))) {
        text = p;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
    return text;
  }
};

TEST_F(InspectorTest, HiddenAtFirstThenTakesItsShareOfTheFrameAsItIsResized) {
  ASSERT_NE(g->inspector, nullptr);
  EXPECT_FALSE(IsWindowVisible(paneWindow()));
  EXPECT_EQ(InFrame(window()).right, FrameClientWidth());
  EXPECT_EQ(InFrame(g->header).right, FrameClientWidth());

  ShowInspector(*g, true);
  EXPECT_TRUE(IsWindowVisible(paneWindow()));
  // Frame widths (outer; the client edge takes 4 pixels) from roomy to narrower than both.
  for (const int width : {kFrameWidth, 1000, 400, 300, 150}) {
    SCOPED_TRACE(width);
    MoveWindow(frame, 0, 0, width, kFrameHeight, TRUE);
    const int client = FrameClientWidth();
    const FrameSplit split = SplitFrame(client, kDefaultPaneWidth, true);
    const RECT paneRect = InFrame(paneWindow());
    EXPECT_EQ(paneRect.left, split.paneLeft);
    EXPECT_EQ(paneRect.right, client);
    EXPECT_EQ(paneRect.top, 0);
    EXPECT_EQ(InFrame(window()).right, split.gridWidth);
    EXPECT_EQ(InFrame(g->header).right, split.gridWidth);
    EXPECT_GE(split.gridWidth, std::min(kMinGridShare, client / 2));
  }
  MoveWindow(frame, 0, 0, kFrameWidth, kFrameHeight, TRUE);
  EXPECT_EQ(InFrame(paneWindow()).right - InFrame(paneWindow()).left, kDefaultPaneWidth);

  ShowInspector(*g, false);
  EXPECT_FALSE(IsWindowVisible(paneWindow()));
  EXPECT_EQ(InFrame(window()).right, FrameClientWidth());
  EXPECT_EQ(InFrame(g->header).right, FrameClientWidth());
  // The grid's own layout after a new font (the Settings dialog's resize) keeps the share.
  ShowInspector(*g, true);
  SendMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(FrameClientWidth(), 300));
  EXPECT_EQ(InFrame(window()).right, FrameClientWidth() - kDefaultPaneWidth);
}

TEST_F(InspectorTest, FollowsCaretTypedBytesAndBufferChangesAndNothingElse) {
  SetBytes(0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
  ShowAndPaint();
  EXPECT_EQ(Row("uint8"), "uint8: 1");

  Key(VK_RIGHT);
  EXPECT_TRUE(PaneInvalidated());
  EXPECT_EQ(Row("uint32"), "uint32: 84148994");  // 0x05040302
  UpdateWindow(paneWindow());

  // A scroll and a selection that leave caret and bytes as they are repaint nothing.
  SendMessageA(window(), WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageA(window(), WM_VSCROLL, SB_LINEUP, 0);
  grid().InvalidateCellRange(0, 100);
  EXPECT_FALSE(PaneInvalidated());

  Char('F');  // a typed digit changes the caret's byte
  EXPECT_TRUE(PaneInvalidated());
  EXPECT_EQ(Row("uint8"), "uint8: 242");  // 0xF2
  UpdateWindow(paneWindow());

  grid().SelectRange(3, 4);  // the caret moves to 3
  grid().ApplyToSelection(0xFF, kFill);
  EXPECT_TRUE(PaneInvalidated());
  EXPECT_EQ(Row("int16"), "int16: -1");

  // The bytes after the caret's own change too: a paste-like write two bytes on.
  UpdateWindow(paneWindow());
  Poke(6, 0x00);
  grid().InvalidateCellRange(6, 6);
  EXPECT_TRUE(PaneInvalidated());

  ASSERT_TRUE(grid().ResizeBuffer(5));
  grid().GoToCell(3);
  EXPECT_EQ(Row("int16"), "int16: -1");
  EXPECT_EQ(Row("int32"), "int32: -");
}

// At 2^31 and 2^32 of an 8 GiB document the rows decode the bytes stored there, and the pane
// follows a caret that moves across the edge.
TEST_F(InspectorTest, RowsAtThe32BitEdges) {
  ASSERT_TRUE(g->grid.BytesForTesting().ResetToRun(int64_t{8} << 30, 0x00));
  grid().UpdateScrollRange();
  ShowInspector(*g, true);
  for (int64_t edge : {int64_t{1} << 31, int64_t{1} << 32}) {
    SCOPED_TRACE(edge);
    Poke(edge - 1, std::vector<uint8_t>{0x7F, 0x01, 0x02, 0x03, 0x04});
    grid().GoToCell(edge - 1);
    EXPECT_EQ(Row("uint8"), "uint8: 127");
    UpdateWindow(paneWindow());
    SendMessageA(window(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(s().caret, edge);
    EXPECT_TRUE(PaneInvalidated());
    EXPECT_EQ(Row("uint32"), "uint32: 67305985");  // 0x04030201
  }
}

TEST_F(InspectorTest, EnterWritesTheValueAtTheCaretInTheChosenByteOrder) {
  MessageRecorder messages;
  grid().GoToCell(4);
  ShowInspector(*g, true);
  ASSERT_TRUE(BeginInspectorEdit(*g, InspectorType::kInt32));
  ASSERT_NE(pane().editor().window(), nullptr);
  EXPECT_EQ(GetFocus(), pane().editor().window());
  EXPECT_EQ(WindowText(pane().editor().window()), "-1");  // the shown value, ready to be typed over
  SetWindowTextA(pane().editor().window(), "-2");
  SendMessageA(pane().editor().window(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(pane().editor().window(), nullptr);
  EXPECT_EQ(Bytes(4, 4), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(s().modified, 1);
  EXPECT_EQ(Bytes(3, 1)[0], 0xFF);
  EXPECT_EQ(Bytes(8, 1)[0], 0xFF);

  SetInspectorByteOrder(*g, ByteOrder::kBig);
  ASSERT_TRUE(BeginInspectorEdit(*g, InspectorType::kUint16));
  SetWindowTextA(pane().editor().window(), "0x1234");
  EXPECT_TRUE(CommitInspectorEdit(*g));
  EXPECT_EQ(Bytes(4, 4), (std::vector<uint8_t>{0x12, 0x34, 0xFF, 0xFF}));

  ASSERT_TRUE(BeginInspectorEdit(*g, InspectorType::kFloat32));
  SetWindowTextA(pane().editor().window(), "1.5");
  EXPECT_TRUE(CommitInspectorEdit(*g));
  EXPECT_EQ(Bytes(4, 4), (std::vector<uint8_t>{0x3F, 0xC0, 0x00, 0x00}));
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(InspectorTest, RefusedValuesSayWhyWriteNothingAndKeepTheEditorOpen) {
  MessageRecorder messages;
  ShowInspector(*g, true);
  s().modified = 0;
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "\"abc\" is not a number."},
      {"2147483648", "2147483648 is out of the range of int32 (-2147483648 to 2147483647)."},
      {"", "Type a value for int32."},
  };
  ASSERT_TRUE(BeginInspectorEdit(*g, InspectorType::kInt32));
  for (const auto& [text, message] : cases) {
    shownMessages().clear();
    SetWindowTextA(pane().editor().window(), text);
    SendMessageA(pane().editor().window(), WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    ASSERT_EQ(messages.shown().size(), 1u) << text;
    EXPECT_EQ(messages.shown()[0].text, message);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_NE(pane().editor().window(), nullptr) << text;
    EXPECT_EQ(Bytes(0, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(s().modified, 0);
  }
  // Esc reaches the editor as the accelerator's command and ends the edit without a write.
  SetWindowTextA(pane().editor().window(), "7");
  SendMessageA(pane().editor().window(), WM_COMMAND, IDM_GOTO_PREVIOUS, 0);
  EXPECT_EQ(pane().editor().window(), nullptr);
  EXPECT_EQ(Bytes(0, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

  // Too few bytes after the caret: the editor does not open.
  shownMessages().clear();
  grid().GoToCell(g->grid.Length() - 2);
  EXPECT_FALSE(BeginInspectorEdit(*g, InspectorType::kInt32));
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Not enough bytes after the caret for int32.");
  EXPECT_TRUE(BeginInspectorEdit(*g, InspectorType::kInt16));
  // Read-only rows have no editor.
  EXPECT_FALSE(BeginInspectorEdit(*g, InspectorType::kFileTime));
}

TEST_F(InspectorTest, AWrittenValueEndsATypedEditOfTheCaretCell) {
  MessageRecorder messages;
  ShowInspector(*g, true);
  Char('1');  // first digit of a typed edit of cell 0: 0x1F
  ASSERT_EQ(s().editPending, 1);
  ASSERT_TRUE(BeginInspectorEdit(*g, InspectorType::kUint8));
  SetWindowTextA(pane().editor().window(), "66");
  ASSERT_TRUE(CommitInspectorEdit(*g));
  SetFocus(window());
  Char(27);  // would put the cell's old byte back over the written one
  EXPECT_EQ(Bytes(0, 1)[0], 66);
}

TEST_F(InspectorTest, DoubleClickOrF2EditsNumberRowsOnly) {
  ShowInspector(*g, true);
  UpdateWindow(paneWindow());
  auto rowPoint = [&](InspectorType type) {
    return static_cast<LPARAM>(
        SendMessageA(paneWindow(), kInspectorRowPointMessage, static_cast<WPARAM>(type), 0));
  };
  SendMessageA(paneWindow(), WM_LBUTTONDBLCLK, 0, rowPoint(InspectorType::kFileTime));
  EXPECT_EQ(pane().editor().window(), nullptr);
  EXPECT_EQ(pane().selectedRow(), static_cast<int32_t>(InspectorType::kFileTime));

  SendMessageA(paneWindow(), WM_LBUTTONDBLCLK, 0, rowPoint(InspectorType::kInt32));
  ASSERT_NE(pane().editor().window(), nullptr);
  EXPECT_EQ(pane().editor().row(), static_cast<int32_t>(InspectorType::kInt32));
  // A click elsewhere (the focus leaves the editor) ends the edit without a write.
  SetWindowTextA(pane().editor().window(), "5");
  SetFocus(window());
  PumpMessages();
  EXPECT_EQ(pane().editor().window(), nullptr);
  EXPECT_EQ(g->grid.bytes().ByteAt(0), 0xFF);
  EXPECT_EQ(s().modified, 0);

  SendMessageA(paneWindow(), WM_LBUTTONDOWN, MK_LBUTTON, rowPoint(InspectorType::kFloat64));
  SendMessageA(paneWindow(), WM_LBUTTONUP, 0, rowPoint(InspectorType::kFloat64));
  EXPECT_EQ(GetFocus(), paneWindow());
  SendMessageA(paneWindow(), WM_KEYDOWN, VK_F2, 0);
  ASSERT_NE(pane().editor().window(), nullptr);
  EXPECT_EQ(pane().editor().row(), static_cast<int32_t>(InspectorType::kFloat64));

  // Hiding the pane ends the edit and gives the focus back to the grid.
  ShowInspector(*g, false);
  EXPECT_EQ(pane().editor().window(), nullptr);
  EXPECT_EQ(GetFocus(), window());
}

TEST_F(InspectorTest, CopyAllPutsEveryRowOnTheClipboard) {
  SetBytes(0, {'O', 'r', 'v', 'e', 'l', 0, 0, 0});
  ShowInspector(*g, true);
  SendMessageA(pane().copyAllButton(), BM_CLICK, 0, 0);
  const std::string text = ClipboardText();
  EXPECT_EQ(text, InspectorText(*g));
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "binary: 01001111");
  EXPECT_NE(text.find("\r\ncharacter: 'O'\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nint32: 1702261327\r\n"), std::string::npos);

  // Ctrl+C while the pane has the focus copies the rows too.
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  grid().GoToCell(1);
  SendMessageA(paneWindow(), WM_COMMAND, IDM_COPY, 0);
  EXPECT_EQ(ClipboardText().substr(0, 18), "binary: 01110010\r\n");
}

TEST_F(InspectorTest, TheLeftEdgeDragsTheWidth) {
  ShowInspector(*g, true);
  const int client = FrameClientWidth();
  SendMessageA(paneWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 50));
  SendMessageA(paneWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-100, 50));
  SendMessageA(paneWindow(), WM_LBUTTONUP, 0, MAKELPARAM(-100, 50));
  EXPECT_EQ(InspectorPreferredWidth(*g), kDefaultPaneWidth + 100);
  EXPECT_EQ(InFrame(paneWindow()).left, client - kDefaultPaneWidth - 100);
  EXPECT_EQ(InFrame(window()).right, client - kDefaultPaneWidth - 100);
}

TEST_F(InspectorTest, WidthByteOrderAndVisibilityAreStored) {
  ShowInspector(*g, true);
  SetInspectorPreferredWidth(*g, 350);
  SetInspectorByteOrder(*g, ByteOrder::kBig);
  DestroyGrid();
  EXPECT_EQ(IniString("Grid param", kInspectorWidthKey), "350");
  EXPECT_EQ(IniString("Grid param", kInspectorBigEndianKey), "1");
  EXPECT_EQ(IniString("Grid param", kInspectorShownKey), "1");

  CreateGrid();
  EXPECT_TRUE(IsInspectorShown(*g));
  EXPECT_TRUE(IsWindowVisible(paneWindow()));
  EXPECT_EQ(InFrame(paneWindow()).right - InFrame(paneWindow()).left, 350);
  EXPECT_EQ(pane().order(), ByteOrder::kBig);
  EXPECT_EQ(SendMessageA(pane().bigEndianSwitch(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(pane().littleEndianSwitch(), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // Values that are not ours give the defaults: default width, little endian, hidden.
  DestroyGrid();
  WritePrivateProfileStringA("Grid param", kInspectorWidthKey, "-7", "Orvel.ini");
  WritePrivateProfileStringA("Grid param", kInspectorBigEndianKey, "yes", "Orvel.ini");
  WritePrivateProfileStringA("Grid param", kInspectorShownKey, "2", "Orvel.ini");
  CreateGrid();
  EXPECT_FALSE(IsInspectorShown(*g));
  EXPECT_EQ(InspectorPreferredWidth(*g), kDefaultPaneWidth);
  EXPECT_EQ(pane().order(), ByteOrder::kLittle);
}

}  // namespace
}  // namespace orvel::test
