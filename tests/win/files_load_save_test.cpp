// Raw load and save, the Intel HEX load and the save question, on real files.
#include <cstring>

#include "core/editor/grid_search.h"
#include "core/analysis/search.h"
#include "files/files.h"
#include "files/safe_write.h"
#include "files_dialogs_support.h"
#include "unix_files.h"

namespace orvel::test {

namespace {

class Files : public SharedGridTest {
 protected:
  void TearDown() override {
    SetFileWriterForTesting(nullptr);
    SharedGridTest::TearDown();
  }
  TempFolder folder;
  MessageRecorder messages;
};

// Types a path into a common file dialog's name field and presses its Open/Save button.
void ChooseInFileDialog(HWND dialog, const std::string& path) {
  SetDlgItemTextA(dialog, 1148, path.c_str());
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace

TEST_F(Files, LoadReplacesBufferAndStartsAtByteZero) {
  const std::string big = folder.File("big.bin");
  WriteBytes(big, Pattern(5000, 7));
  ASSERT_EQ(LoadBinaryFile(*g, doc, big.c_str()), 1);
  EXPECT_EQ(Buffer(), Pattern(5000, 7));
  EXPECT_STREQ(s().fileName, big.c_str());

  // Scrolled down, caret and selection away from 0, a bookmark and an edit pending.
  g->grid.SelectRange(3000, 3100);
  SendMessageA(g->window, WM_VSCROLL, SB_BOTTOM, 0);
  g->grid.ToggleBookmark(3000);
  s().modified = 1;
  ASSERT_GT(s().firstRow, 0);

  // A smaller file: the buffer shrinks to it exactly and the view is back at the top.
  const std::string small = folder.File("small.bin");
  WriteBytes(small, Pattern(20, 100));
  ASSERT_EQ(LoadBinaryFile(*g, doc, small.c_str()), 1);
  EXPECT_EQ(Buffer(), Pattern(20, 100));
  EXPECT_EQ(s().firstRow, 0);
  EXPECT_EQ(GetScrollPos(g->window, SB_VERT), 0);
  EXPECT_EQ(s().caret, 0);
  EXPECT_EQ(s().selStart, 0);
  EXPECT_EQ(s().selEnd, 0);
  EXPECT_EQ(s().modified, 0);
  EXPECT_EQ(g->grid.BookmarkCount(), 0);

  // A file of no bytes gives an empty buffer.
  const std::string empty = folder.File("empty.bin");
  WriteBytes(empty, {});
  ASSERT_EQ(LoadBinaryFile(*g, doc, empty.c_str()), 1);
  EXPECT_EQ(g->grid.Length(), 0);
  UpdateWindow(g->window);  // paints an empty grid
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Files, ReloadDropsEdits) {
  const std::string path = folder.File("data.bin");
  WriteBytes(path, Pattern(64));
  ASSERT_EQ(LoadBinaryFile(*g, doc, path.c_str()), 1);
  Poke(5, 0xEE);
  s().modified = 1;
  ASSERT_EQ(LoadBinaryFile(*g, doc, s().fileName), 1);
  EXPECT_EQ(Buffer(), Pattern(64));
  EXPECT_EQ(s().modified, 0);
}

TEST_F(Files, MissingFileKeepsTheGrid) {
  SetBuffer(Pattern(10));
  std::strcpy(s().fileName, "old.bin");
  g->grid.ToggleBookmark(2);
  EXPECT_EQ(LoadBinaryFile(*g, doc, folder.File("missing.bin").c_str()), 0);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Can not open file!");
  EXPECT_EQ(messages.shown()[0].caption, "Error");
  EXPECT_EQ(Buffer(), Pattern(10));
  EXPECT_STREQ(s().fileName, "old.bin");
  EXPECT_EQ(g->grid.BookmarkCount(), 1);  // only a load that succeeds clears them
}

// A sparse file of 20 GiB opens at once as raw bytes; Go to, Find across 2^32 and typing work
// on it. Its text is too large to be read whole as a firmware file, which is refused.
TEST_F(Files, SparseFileOfTwentyGigabytesOpensAndEdits) {
  const std::string path = folder.File("huge.bin");
  constexpr int64_t kLength = int64_t{20} << 30;
  constexpr int64_t kMark = (int64_t{1} << 32) - 2;  // "ORVL" across the 2^32 edge
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at;
  at.QuadPart = kMark;
  ASSERT_TRUE(SetFilePointerEx(f, at, nullptr, FILE_BEGIN));
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(f, "ORVL", 4, &wrote, nullptr));
  at.QuadPart = kLength;
  ASSERT_TRUE(SetFilePointerEx(f, at, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(f));
  CloseHandle(f);
  SetBuffer(Pattern(10));
  std::strcpy(s().fileName, "old.bin");

  EXPECT_EQ(LoadHexFile(*g, doc, path.c_str()), 0);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_NE(messages.shown()[0].text.find("too large"), std::string::npos);
  EXPECT_EQ(Buffer(), Pattern(10));

  ASSERT_EQ(LoadBinaryFile(*g, doc, path.c_str()), 1);
  EXPECT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(g->grid.Length(), kLength);
  EXPECT_STREQ(s().fileName, path.c_str());

  GoToOffset(g->grid, kLength - 1);
  EXPECT_EQ(s().caret, kLength - 1);
  GoToOffset(g->grid, 0);
  SearchPattern pattern;
  ASSERT_TRUE(ParseHexPattern("4F 52 56 4C", &pattern));
  const SearchHit hit = FindFromCaret(g->grid, pattern, SearchDirection::kForward);
  ASSERT_TRUE(hit.found());
  EXPECT_EQ(hit.offset, kMark);
  EXPECT_EQ(s().selStart, kMark);

  GoToOffset(g->grid, int64_t{1} << 32);
  SendMessageA(g->window, WM_CHAR, '4', 0);
  SendMessageA(g->window, WM_CHAR, '2', 0);
  uint8_t typed[3] = {};
  ASSERT_TRUE(g->grid.bytes().Read(kMark + 1, typed, 3));
  EXPECT_EQ(typed[0], 'R');
  EXPECT_EQ(typed[1], 0x42);
  EXPECT_EQ(typed[2], 'L');
  EXPECT_EQ(s().caret, (int64_t{1} << 32) + 1);
  EXPECT_EQ(g->grid.Length(), kLength);
}

TEST_F(Files, SaveReplacesTheFileAndLeavesNothingElse) {
  const std::string path = folder.File("out.bin");
  WriteBytes(path, Pattern(300));  // longer than the buffer: the save must cut it
  SetBuffer(Pattern(100, 50));
  std::strcpy(s().fileName, path.c_str());
  s().modified = 1;
  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  EXPECT_EQ(ReadBytes(path), Pattern(100, 50));
  EXPECT_EQ(s().modified, 0);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.bin"});
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Files, FailedSavesKeepTheOldFile) {
  struct Case {
    const char* name;
    bool readOnly;
    FileWriteFn writer;
    const char* message;
  };
  // Writes half of what it is asked for, then nothing: a disk that fills up.
  static bool wroteOnce;
  const FileWriteFn halfThenFail = [](HANDLE file, const BYTE* data, DWORD size) -> DWORD {
    if (wroteOnce) return 0;
    wroteOnce = true;
    DWORD wrote = 0;
    WriteFile(file, data, size / 2, &wrote, nullptr);
    return wrote;
  };
  // "Can not save file." says why on a second line, in the system's words.
  const Case cases[] = {
      {"read-only target", true, nullptr, "Can not save file.\n"},
      {"write stops partway", false, halfThenFail, "Error saving file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wroteOnce = false;
    shownMessages().clear();
    const std::string path = folder.File("keep.bin");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(path, Pattern(200, 9));
    if (c.readOnly) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileWriterForTesting(c.writer);
    SetBuffer(Pattern(1000, 1));
    std::strcpy(s().fileName, path.c_str());
    s().modified = 1;

    EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown()[0].text;
    const std::string first(c.message);
    if (first.back() == '\n') {
      EXPECT_EQ(text.substr(0, first.size()), first);
      EXPECT_GT(text.size(), first.size() + 2) << text;  // a reason follows
      EXPECT_EQ(text.find('\n', first.size()), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, first);
    }
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(ReadBytes(path), Pattern(200, 9));
    EXPECT_EQ(s().modified, 1);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.bin"});
    SetFileWriterForTesting(nullptr);
  }
}

// Save As onto a file that refuses it: the buffer keeps its name and format, so the next
// Save goes where it went before.
TEST_F(Files, AFailedSaveAsKeepsTheNameAndTheFormat) {
  const std::string own = folder.File("own.bin");
  const std::string refused = folder.File("refused.hex");
  WriteBytes(own, Pattern(4));
  WriteBytes(refused, Pattern(3, 7));
  SetFileAttributesA(refused.c_str(), FILE_ATTRIBUTE_READONLY);
  SetBuffer(Pattern(8, 0x40));
  std::strcpy(s().fileName, own.c_str());
  s().modified = 1;

  EXPECT_EQ(SaveDocumentAs(*g, doc, refused.c_str(), FileFormat::kIntelHex, frame), 0);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text.substr(0, 19), "Can not save file.\n");
  EXPECT_STREQ(s().fileName, own.c_str());
  EXPECT_EQ(doc.format, FileFormat::kRaw);
  EXPECT_EQ(s().modified, 1);
  EXPECT_EQ(ReadBytes(refused), Pattern(3, 7));

  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  EXPECT_EQ(ReadBytes(own), Pattern(8, 0x40));
  EXPECT_EQ(ReadBytes(refused), Pattern(3, 7));
  SetFileAttributesA(refused.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, UnnamedSaveWithTheDialogCancelledWritesNothing) {
  std::strcpy(s().fileName, kUnnamedFile);
  s().modified = 1;
  DialogDriver cancel("Save as file", [](HWND d) { SendMessageA(d, WM_COMMAND, IDCANCEL, 0); },
                        DialogDriver::kWhenShown);
  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 0);
  EXPECT_TRUE(cancel.acted());
  EXPECT_STREQ(s().fileName, kUnnamedFile);
  EXPECT_EQ(s().modified, 1);
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Files, OpenDialogChoosesAFileAndRemembersItsFolder) {
  const std::string path = folder.File("pick.bin");
  WriteBytes(path, Pattern(3));
  DialogDriver choose("Open file", [&](HWND d) { ChooseInFileDialog(d, path); },
                      DialogDriver::kWhenShown);
  const std::optional<std::string> chosen = fileDialogs.ChooseOpenFile(frame);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, path);
  EXPECT_EQ(std::string(fileDialogs.openStartDir), folder.path() + "\\");
  EXPECT_STREQ(fileDialogs.saveStartDir, "C:\\");  // the Save dialog keeps its own
}

TEST_F(Files, SaveQuestion) {
  struct Case {
    const char* name;
    bool modified;
    bool withCancel;
    int answer;
    bool saveFails;
    SaveAnswer expected;
  };
  const Case cases[] = {
      {"not modified: no question", false, false, 0, false, SaveAnswer::kNotModified},
      {"No", true, false, IDNO, false, SaveAnswer::kDiscard},
      {"Yes and saved", true, false, IDYES, false, SaveAnswer::kSaved},
      {"Yes but the save fails", true, false, IDYES, true, SaveAnswer::kCancel},
      {"Cancel", true, true, IDCANCEL, false, SaveAnswer::kCancel},
  };
  const std::string path = folder.File("ask.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shownMessages().clear();
    doc = Document{};  // a buffer named path, not the file opened: nothing holds it
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(path, Pattern(4));
    if (c.saveFails) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    SetBuffer(Pattern(8, 0x40));
    std::strcpy(s().fileName, path.c_str());
    s().modified = c.modified;
    if (c.answer) messages.Answer(c.answer);

    EXPECT_EQ(AskSaveChanges(*g, doc, fileDialogs, frame, c.withCancel), c.expected);
    if (!c.modified) {
      EXPECT_TRUE(messages.shown().empty());
      continue;
    }
    ASSERT_GE(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "File modify\rDo you want save?");
    EXPECT_EQ(messages.shown()[0].caption, "Confirm");
    EXPECT_EQ(messages.shown()[0].type & 0xF, UINT(c.withCancel ? MB_YESNOCANCEL : MB_YESNO));
    const bool saved = c.expected == SaveAnswer::kSaved;
    EXPECT_EQ(ReadBytes(path), saved ? Pattern(8, 0x40) : Pattern(4));
    EXPECT_EQ(s().modified, saved ? 0 : 1);
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, HexFileLoadsItsImage) {
  const std::string path = folder.File("example.hex");
  WriteText(path, ":0300300002337A1E\r\n:00000001FF\r\n");
  s().modified = 1;
  g->grid.SelectRange(10, 12);
  ASSERT_EQ(LoadHexFile(*g, doc, path.c_str()), 1);
  std::vector<uint8_t> expected(51, 0xFF);
  expected[0x30] = 0x02;
  expected[0x31] = 0x33;
  expected[0x32] = 0x7A;
  EXPECT_EQ(Buffer(), expected);
  EXPECT_STREQ(s().fileName, path.c_str());
  EXPECT_EQ(s().caret, 0);
  EXPECT_EQ(s().selEnd, 0);
  EXPECT_EQ(s().firstRow, 0);
  EXPECT_EQ(s().modified, 0);
}

TEST_F(Files, BadHexFileKeepsTheOldBuffer) {
  SetBuffer(Pattern(10));
  std::strcpy(s().fileName, "old.bin");
  g->grid.ToggleBookmark(7);
  g->grid.GoToCell(4);
  const std::string path = folder.File("bad.hex");
  // Cut short in the last record, and a wrong checksum in the last record.
  for (const char* text : {":0300300002337A1E\n:0300400002337A", ":0300300002337A1E\n:0300400002337A1F\n"}) {
    SCOPED_TRACE(text);
    shownMessages().clear();
    WriteText(path, text);
    EXPECT_EQ(LoadHexFile(*g, doc, path.c_str()), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Error in hex format");
    EXPECT_EQ(Buffer(), Pattern(10));
    EXPECT_STREQ(s().fileName, "old.bin");
    EXPECT_EQ(s().caret, 4);
    EXPECT_TRUE(g->grid.IsBookmarked(7));
  }
}

// A pipe or a device would load as some bytes or none: refused like a file that cannot be
// opened, and the grid keeps everything, its bookmarks too.
TEST_F(Files, PipesAndDevicesAreRefused) {
  const std::string fifo = folder.File("pipe");
  std::vector<std::string> names = {"NUL", "\\\\.\\NUL"};
  if (UnderWine() && MakeFifo(fifo)) names.push_back(fifo);
  SetBuffer(Pattern(10));
  std::strcpy(s().fileName, "old.bin");
  g->grid.ToggleBookmark(3);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    shownMessages().clear();
    EXPECT_EQ(LoadBinaryFile(*g, doc, name.c_str()), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Can not open file!");
    EXPECT_EQ(Buffer(), Pattern(10));
    EXPECT_STREQ(s().fileName, "old.bin");
    EXPECT_TRUE(g->grid.IsBookmarked(3));
  }
  RemoveEntry(fifo);
}

// A buffer read from an Intel HEX file is saved as Intel HEX under its own name, without a
// dialog, so the HEX text is never overwritten with raw bytes; a raw load of the same file
// saves raw bytes again.
TEST_F(Files, SaveOfAHexBufferWritesHex) {
  const std::string hex = folder.File("image.hex");
  const std::string text = ":0300300002337A1E\r\n:00000001FF\r\n";
  WriteText(hex, text);
  ASSERT_EQ(LoadHexFile(*g, doc, hex.c_str()), 1);
  Poke(0x31, 0x44);
  s().modified = 1;
  {
    DialogDriver noDialog("Save as file", [](HWND d) { SendMessageA(d, WM_COMMAND, IDCANCEL, 0); },
                          DialogDriver::kWhenShown);
    EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
    EXPECT_FALSE(noDialog.acted());
  }
  EXPECT_STREQ(s().fileName, hex.c_str());
  EXPECT_EQ(s().modified, 0);
  const std::string saved = ":0300300002447A0D\r\n:00000001FF\r\n";
  EXPECT_EQ(ReadBytes(hex), std::vector<uint8_t>(saved.begin(), saved.end()));

  ASSERT_EQ(LoadBinaryFile(*g, doc, hex.c_str()), 1);
  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  EXPECT_EQ(ReadBytes(hex), std::vector<uint8_t>(saved.begin(), saved.end()));
  EXPECT_EQ(g->grid.BaseAddress(), 0);
}

TEST(FileNames, HexExtensions) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\d\\a.HEX", true},     {"a.hex", true},          {"a.h8m", true},
      {"a.hexdump", true},        {"a.H8Mx", true},         {"a.bin", false},
      {"a", false},               {"C:\\d.hex\\file", false}, {"a.he", false},
      {"a.hex.bin", false},       {".hex", true},
  };
  for (const auto& [name, hex] : cases) EXPECT_EQ(IsHexFileName(name), hex) << name;
}

}  // namespace orvel::test
