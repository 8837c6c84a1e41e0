// Save in the program: onto the document's own file only the changed bytes are written and the
// document goes on reading the file; a long save shows its progress and Esc cancels it, which
// leaves the old file and keeps the edits.
#include <cstring>

#include "app_test_support.h"
#include "files/file_handle.h"
#include "files/save_progress.h"
#include "unix_files.h"

namespace orvel::test {
namespace {

class AppSave : public AppTest {
 protected:
  void TearDown() override {
    SaveProgress::SetDelayForTesting(-1);
    AppTest::TearDown();
  }
  static std::string StatusText() {
    char text[256] = {};
    SendMessageA(TheApp().statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
  }
  static uint8_t ByteAt(const std::string& path, int64_t at) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr));
    uint8_t b = 0xEE;
    ReadExactAt(f.get(), at, &b, 1);
    return b;
  }
};

TEST_F(AppSave, OntoItsFileWritesOnlyTheChangedBytes) {
  if (!UnderWine()) GTEST_SKIP() << "blocks are looked at through Wine";
  const std::string path = temp.File("sparse.bin");
  const int64_t size = int64_t{4} << 30;
  {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(f.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(f.get()));
  }
  const uint64_t inode = StatOf(path).inode;
  Start(("C:\\Orvel.exe " + path).c_str());
  const int64_t at[] = {1, int64_t{1} << 31, size - 1};
  for (const int64_t a : at) {
    const uint8_t b = 0xA5;
    ASSERT_TRUE(Grid().grid.ReplaceBytes(a, &b, 1));
  }
  Command(IDM_SAVE);
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(Grid().state().modified, 0);
  for (const int64_t a : at) EXPECT_EQ(ByteAt(path, a), 0xA5) << a;
  EXPECT_EQ(ByteAt(path, 0), 0);
  EXPECT_EQ(StatOf(path).inode, inode);
  unix_detail::Stat st{};
  ASSERT_EQ(unix_detail::Syscall(unix_detail::kStat, unix_detail::Path(UnixPath(path)),
                                 unix_detail::Arg(&st)),
            0);
  EXPECT_LT(st.blocks * 512, int64_t{1} << 20);  // still sparse
  EXPECT_EQ(temp.Names(), std::vector<std::string>{"sparse.bin"});

  // The document reads the saved file, and the history still goes back past the save.
  Command(IDM_UNDO);
  EXPECT_EQ(Grid().state().modified, 1);
  uint8_t last = 0xEE;
  ASSERT_TRUE(Grid().grid.bytes().Read(size - 1, &last, 1));
  EXPECT_EQ(last, 0);
  uint8_t first = 0;
  ASSERT_TRUE(Grid().grid.bytes().Read(1, &first, 1));
  EXPECT_EQ(first, 0xA5);
  EXPECT_FALSE(Grid().grid.bytes().SourceFailed());
}

// A Save As that fails leaves the document as it was: its name in the title and the grid, its
// format, and the file the next Save writes.
TEST_F(AppSave, AFailedSaveAsKeepsTheDocumentsNameAndFormat) {
  const std::string path = TempFile("doc.bin", "doc!");
  // A name in a folder that is not there; a read-only file is refused the same way, but the
  // dialog would ask first whether to replace it (files_load_save_test has that case).
  const std::string targets[] = {temp.File("no such folder\\new.hex")};
  Start(("C:\\Orvel.exe " + path).c_str());
  const uint8_t x = 'X';
  ASSERT_TRUE(Grid().grid.ReplaceBytes(0, &x, 1));
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    shownMessages().clear();
    {
      DialogDriver choose("Save as file", ChooseFileInDialog(target), DialogDriver::kWhenShown);
      Command(IDM_SAVE_AS);
      ASSERT_TRUE(choose.acted());
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.substr(0, 19), "Can not save file.\n") << messages.shown()[0].text;
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
    EXPECT_STREQ(Grid().state().fileName, path.c_str());
    EXPECT_EQ(TheApp().document.format, FileFormat::kRaw);
    EXPECT_EQ(Grid().state().modified, 1);
  }
  shownMessages().clear();
  Command(IDM_SAVE);  // onto the document's own file
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(FileText(path), "Xoc!");
  EXPECT_EQ(temp.Names(), std::vector<std::string>{"doc.bin"});
}

// The writer posts Esc to the program at its first write to the escAt'th file the save writes
// once the status bar shows the progress: for a save in place the journal is the first file,
// the file itself the second; for a rewrite the copy beside the file is the first.
struct CancelCase {
  const char* what;
  bool insert;
  int escAt;
};

HANDLE seen[3];
int escAt;
std::string statusDuringSave;

DWORD WriterThatPressesEsc(HANDLE file, const BYTE* data, DWORD size) {
  for (int i = 0; i < 3; ++i) {
    if (!seen[i]) seen[i] = file;
    if (seen[i] != file) continue;
    char text[256] = {};
    SendMessageA(TheApp().statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    if (i + 1 == escAt && statusDuringSave.empty() && std::strncmp(text, "Saving: ", 8) == 0) {
      statusDuringSave = text;
      PostMessageA(TheApp().grid()->window, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    break;
  }
  DWORD wrote = 0;
  WriteFile(file, data, size, &wrote, nullptr);
  return wrote;
}

TEST_F(AppSave, EscCancelsALongSaveAndKeepsTheEdits) {
  const CancelCase cases[] = {{"in place, rolled back", false, 2}, {"rewrite", true, 1}};
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    shownMessages().clear();
    const std::vector<uint8_t> old = Pattern(size_t{20} << 20, 7);  // a few chunks of a save
    const std::string path = temp.File("long.bin");
    WriteBytes(path, old);
    Start(("C:\\Orvel.exe " + path).c_str());
    const std::vector<uint8_t> fresh(size_t{1} << 20, 0x5A);
    std::vector<uint8_t> edited = old;
    if (c.insert) {
      Grid().grid.MoveCaret(100);
      ASSERT_TRUE(Grid().grid.InsertAtCaret(fresh.data(), fresh.size()));
      edited.insert(edited.begin() + 100, fresh.begin(), fresh.end());
    } else {
      ASSERT_TRUE(Grid().grid.ReplaceBytes(100, fresh.data(), fresh.size()));
      std::copy(fresh.begin(), fresh.end(), edited.begin() + 100);
    }
    SaveProgress::SetDelayForTesting(0);
    seen[0] = seen[1] = seen[2] = nullptr;
    escAt = c.escAt;
    statusDuringSave.clear();
    SetFileWriterForTesting(&WriterThatPressesEsc);
    Command(IDM_SAVE);
    SetFileWriterForTesting(nullptr);

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(statusDuringSave.empty());
    EXPECT_EQ(StatusText(), "Save cancelled: the file is as it was.");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(temp.Names(), std::vector<std::string>{"long.bin"});
    EXPECT_EQ(Grid().state().modified, 1);
    EXPECT_EQ(ContentOf(Grid().grid), edited);
    EXPECT_FALSE(Grid().grid.bytes().SourceFailed());

    // Saved again, uncancelled, the file gets the edits.
    Command(IDM_SAVE);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ReadBytes(path), edited);
    EXPECT_EQ(Grid().state().modified, 0);
    Close();
    CurrentApp().reset();
  }
}

}  // namespace
}  // namespace orvel::test
