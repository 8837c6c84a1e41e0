// Copy, cut and paste with the real clipboard.
#include <cstring>
#include <vector>

#include "core/editor/clipboard_data.h"
#include "files_dialogs_support.h"
#include "grid_fixture.h"

namespace orvel::test {

namespace {

// Puts one block of the given format on the clipboard, owned by window.
void PutOnClipboard(HWND window, UINT format, const void* data, size_t size) {
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  SetClipboardData(format, h);
  CloseClipboard();
}

void PutText(HWND window, const char* text) { PutOnClipboard(window, CF_TEXT, text, strlen(text) + 1); }

void EmptyTheClipboard(HWND window) {
  OpenClipboard(window);
  EmptyClipboard();
  CloseClipboard();
}

std::vector<uint8_t> PrivateBlock(HWND window) {
  std::vector<uint8_t> bytes;
  if (!OpenClipboard(window)) return bytes;
  if (HANDLE h = GetClipboardData(gridClipboardFormat)) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    bytes.assign(p, p + GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return bytes;
}

std::string ClipboardText(HWND window) {
  std::string text;
  OpenClipboard(window);
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

}  // namespace

class GridClipboardTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    ASSERT_NE(gridClipboardFormat, 0u);
    EmptyTheClipboard(parent);
  }
  void TearDown() override {
    EmptyTheClipboard(parent);
    GridTest::TearDown();
  }
  std::vector<uint8_t> Bytes(int32_t from, int32_t count) {
    return ContentOf(g->grid, from, count);
  }
  void Write(int32_t at, std::vector<uint8_t> bytes) { Poke(at, bytes); }
};

TEST_F(GridClipboardTest, CopyPublishesTheBlockAndPasteWritesItNearTheEnd) {
  Write(0x10, {1, 2, 3, 4});
  grid().SelectRange(0x10, 0x13);
  Command(IDM_COPY);
  const std::vector<uint8_t> block = PrivateBlock(window());
  ASSERT_EQ(block.size(), 12u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8),
            (std::vector<uint8_t>{4, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));  // no text form is published
  EXPECT_EQ(s().modified, 0);

  // Three bytes before the end: 01 02 03 written, 04 dropped; caret and selection stay.
  grid().GoToCell(32765);
  SendMessageA(window(), WM_PASTE, 0, 0);
  EXPECT_EQ(Bytes(32764, 4), (std::vector<uint8_t>{0xFF, 1, 2, 3}));
  EXPECT_EQ(s().caret, 32765);
  EXPECT_EQ(s().selStart, 32765);
  EXPECT_EQ(s().selEnd, 32765);
  EXPECT_EQ(s().modified, 1);
}

// Copy of a selection over 2^31 and 2^32 in a document of 8 GiB publishes the bytes there.
TEST_F(GridClipboardTest, CopyAcrossThe32BitEdges) {
  ASSERT_TRUE(g->grid.BytesForTesting().ResetToRun(int64_t{8} << 30, 0x00));
  grid().UpdateScrollRange();
  for (int64_t edge : {int64_t{1} << 31, int64_t{1} << 32}) {
    SCOPED_TRACE(edge);
    Poke(edge - 2, std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4});
    grid().SelectRange(edge - 2, edge + 1);
    Command(IDM_COPY);
    const std::vector<uint8_t> block = PrivateBlock(window());
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8),
              (std::vector<uint8_t>{4, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4}));
  }
}

TEST_F(GridClipboardTest, PrivateBlocksWithBadCountsWriteOnlyWhatTheyHold) {
  struct Case {
    int32_t count;
    size_t dataBytes;  // bytes after the count field
    size_t written;
  };
  for (const Case c : {Case{-5, 4, 0}, Case{100, 3, 3}, Case{2, 6, 2}}) {
    std::vector<uint8_t> block(4 + c.dataBytes, 0x11);
    std::memcpy(block.data(), &c.count, 4);
    PutOnClipboard(parent, gridClipboardFormat, block.data(), block.size());
    Poke(0, std::vector<uint8_t>(16, 0xFF));
    Command(IDM_PASTE);
    size_t written = 0;
    while (written < 16 && g->grid.bytes().ByteAt(written) == 0x11) ++written;
    EXPECT_EQ(written, c.written) << c.count;
  }
}

TEST_F(GridClipboardTest, TextPastedAsHexBytes) {
  MessageRecorder recorder;
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;  // what lands at selStart; the rest stays 0xFF
    bool refused;                // "The clipboard text is not hex bytes", nothing written
  };
  const Case cases[] = {
      {"4a", {0x4A}, false},
      {"00FF7f", {0x00, 0xFF, 0x7F}, false},
      {"41 42 43", {0x41, 0x42, 0x43}, false},
      {"41\r\n42\t43\r\n", {0x41, 0x42, 0x43}, false},
      {"7", {}, false},
      {"1G", {}, true},
      {"41 42 4x", {}, true},
      {"0x41", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    shownMessages().clear();
    Poke(0, std::vector<uint8_t>(16, 0xFF));
    s().modified = 0;
    PutText(parent, c.text);
    recorder.Answer(IDYES);
    Command(IDM_PASTE);
    std::vector<uint8_t> expected = c.bytes;
    expected.resize(4, 0xFF);
    EXPECT_EQ(Bytes(0, 4), expected);
    ASSERT_FALSE(recorder.shown().empty());
    EXPECT_EQ(recorder.shown()[0].text, "Paste text as HEX?");
    EXPECT_EQ(recorder.shown()[0].caption, "Confirm");
    EXPECT_EQ(recorder.shown()[0].type, UINT(MB_YESNO));
    if (c.refused) {
      ASSERT_EQ(recorder.shown().size(), 2u);
      EXPECT_EQ(recorder.shown()[1].text, "The clipboard text is not hex bytes");
      EXPECT_EQ(recorder.shown()[1].caption, "Paste");
      EXPECT_EQ(s().modified, 0);
    } else {
      EXPECT_EQ(recorder.shown().size(), 1u);
    }
    EXPECT_EQ(ClipboardText(parent), c.text);  // the clipboard keeps its text
  }
}

// Text far longer than the room fills all of it: the room counts bytes, two digits each.
TEST_F(GridClipboardTest, LongHexTextFillsTheWholeRoom) {
  MessageRecorder recorder;
  ASSERT_TRUE(grid().ResizeBuffer(4096));
  std::string text;
  for (int i = 0; i < 512 * 1024; ++i) text += "5A ";
  PutText(parent, text.c_str());
  recorder.Answer(IDYES);
  Command(IDM_PASTE);
  EXPECT_EQ(Bytes(0, 4096), std::vector<uint8_t>(4096, 0x5A));
}

// A selection above the largest block Wine's clipboard takes is refused with a message that
// names the limit; the clipboard keeps what it held and Cut keeps the bytes.
TEST_F(GridClipboardTest, CopyAboveTheLimitIsRefused) {
  MessageRecorder recorder;
  PutText(parent, "kept");
  ASSERT_TRUE(grid().ResizeBuffer(kLargestCopy + 1));
  grid().SelectAll();
  Command(IDM_CUT);
  SendMessageA(window(), WM_COPY, 0, 0);
  Command(IDM_COPY_AS_BASE64);  // its text is longer still
  ASSERT_EQ(recorder.shown().size(), 3u);
  for (const ShownMessage& m : recorder.shown()) {
    EXPECT_EQ(m.text, "The selection is too large to copy: at most 2040 MB (2139095040 bytes) "
                      "can be copied.");
    EXPECT_EQ(m.caption, "Error");
  }
  EXPECT_EQ(ClipboardText(parent), "kept");
  EXPECT_EQ(g->grid.bytes().ByteAt(0), 0xFF);
  EXPECT_EQ(s().modified, 0);
  ASSERT_TRUE(grid().ResizeBuffer(16));  // frees the 2 GB before the next test
}

TEST_F(GridClipboardTest, TextPastedRawWhenTheAnswerIsNo) {
  MessageRecorder recorder;
  recorder.Answer(IDNO);
  grid().GoToCell(5);
  PutText(parent, "AB");
  Command(IDM_PASTE);
  EXPECT_EQ(Bytes(4, 4), (std::vector<uint8_t>{0xFF, 0x41, 0x42, 0xFF}));
  EXPECT_EQ(s().caret, 5);
  EXPECT_EQ(s().modified, 1);
}

// The question through the real message box, answered Yes by clicking its button.
TEST_F(GridClipboardTest, TheRealQuestionBox) {
  PutText(parent, "4142");
  DialogDriver driver("Confirm",
                      [](HWND box) { SendMessageA(GetDlgItem(box, IDYES), BM_CLICK, 0, 0); });
  Command(IDM_PASTE);
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(Bytes(0, 3), (std::vector<uint8_t>{0x41, 0x42, 0xFF}));
}

TEST_F(GridClipboardTest, CutOfOneCell) {
  Poke(7, 0x5A);
  grid().GoToCell(7);
  Command(IDM_CUT);
  EXPECT_EQ(g->grid.bytes().ByteAt(7), 0xFF);
  EXPECT_EQ(g->grid.Length(), 32768);
  EXPECT_EQ(s().modified, 1);
  const std::vector<uint8_t> block = PrivateBlock(window());
  ASSERT_GE(block.size(), 5u);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[4], 0x5A);
}

TEST_F(GridClipboardTest, CanPasteExactlyWhenEitherFormatIsThere) {
  EXPECT_FALSE(CanPaste());
  PutText(parent, "x");
  EXPECT_TRUE(CanPaste());
  const uint8_t block[8] = {0, 0, 0, 0};
  PutOnClipboard(parent, gridClipboardFormat, block, sizeof block);
  EXPECT_TRUE(CanPaste());
  PutOnClipboard(parent, CF_BITMAP + 100, block, sizeof block);  // some other format only
  EXPECT_FALSE(CanPaste());
  // Paste with nothing pasteable changes nothing and asks nothing.
  MessageRecorder recorder;
  Command(IDM_PASTE);
  EXPECT_TRUE(recorder.shown().empty());
  EXPECT_EQ(s().modified, 0);
}

TEST_F(GridClipboardTest, ASecondCopyReplacesTheFirst) {
  grid().GoToCell(1);
  Command(IDM_COPY);
  const HANDLE first = g->clipboardBlock;
  ASSERT_NE(first, nullptr);
  Poke(2, 0x22);
  grid().GoToCell(2);
  Command(IDM_COPY);
  EXPECT_NE(g->clipboardBlock, nullptr);
  const std::vector<uint8_t> block = PrivateBlock(window());
  ASSERT_GE(block.size(), 5u);
  EXPECT_EQ(block[4], 0x22);
  // Another owner empties the clipboard: the grid only forgets its block.
  EmptyTheClipboard(parent);
  EXPECT_EQ(g->clipboardBlock, nullptr);
}

}  // namespace orvel::test

namespace orvel::test {

// Edit > Copy as puts text on the clipboard; Edit > Paste from reads it back through the
// paste's path, over the selection or inserted in insert mode.
TEST_F(GridClipboardTest, CopyAsAndPasteFromGoThroughTheClipboardText) {
  std::vector<uint8_t> sixteen(16);
  for (int i = 0; i < 16; ++i) sixteen[size_t(i)] = uint8_t(0x30 + i);
  Poke(0, sixteen);
  grid().SelectRange(0, 15);
  Command(IDM_COPY_AS_C);
  EXPECT_EQ(ClipboardText(parent),
            "unsigned char data[16] = {\n"
            "  0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x3b,\n"
            "  0x3c, 0x3d, 0x3e, 0x3f\n};\n");
  grid().SelectRange(1, 3);
  Command(IDM_COPY_AS_HEX_DUMP);
  EXPECT_EQ(ClipboardText(parent), "00000001: 3132 33                                  123\n");
  Command(IDM_COPY_AS_BASE64);
  EXPECT_EQ(ClipboardText(parent), "MTIz");

  // Overwrite: the bytes go over the buffer from the selection's start, as one undo step.
  PutText(parent, "3q2+7w==");  // DE AD BE EF
  grid().SelectRange(4, 4);
  Command(IDM_PASTE_FROM_BASE64);
  EXPECT_EQ(Bytes(3, 6), (std::vector<uint8_t>{0x33, 0xDE, 0xAD, 0xBE, 0xEF, 0x38}));
  Command(IDM_UNDO);
  EXPECT_EQ(Bytes(0, 16), sixteen);
  // Insert mode: the bytes go in at the caret and the buffer grows.
  const int64_t before = grid().Length();
  grid().SetInsertMode(true);
  PutText(parent, "00000000: aabb  ..\n");
  grid().SelectRange(2, 2);
  Command(IDM_PASTE_FROM_HEX_DUMP);
  EXPECT_EQ(grid().Length(), before + 2);
  EXPECT_EQ(Bytes(1, 4), (std::vector<uint8_t>{0x31, 0xAA, 0xBB, 0x32}));
  grid().SetInsertMode(false);
}

TEST_F(GridClipboardTest, PasteFromTextOfAnotherFormatSaysSoAndChangesNothing) {
  MessageRecorder recorder;
  Poke(0, std::vector<uint8_t>(8, 0x11));
  s().modified = 0;
  PutText(parent, "not base64!");
  Command(IDM_PASTE_FROM_BASE64);
  ASSERT_EQ(recorder.shown().size(), 1u);
  EXPECT_EQ(recorder.shown()[0].text, "The clipboard text is not Base64.");
  EXPECT_EQ(Bytes(0, 8), std::vector<uint8_t>(8, 0x11));
  EXPECT_EQ(s().modified, 0);
}

}  // namespace orvel::test
