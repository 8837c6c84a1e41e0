// Every open finds what an interrupted save left beside the file and puts the file in order
// before it reads it: the program then shows the whole old content, says so once, and leaves
// nothing beside the file.
#include "app_test_support.h"
#include "files/file_source.h"
#include "files/file_handle.h"
#include "files/journaled_save.h"

namespace orvel::test {

namespace {

// Changes two bytes of the file and stops the save as a crash would after the first of them
// reached the file, so the file holds neither its old content nor the new.
void InterruptedSave(const std::string& path, size_t first, size_t second) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  const std::vector<uint8_t> old = bytes;
  bytes[first] ^= 0x20;
  bytes[second] ^= 0x20;
  SaveContent content;
  content.length = static_cast<int64_t>(bytes.size());
  const int64_t a = static_cast<int64_t>(first), b = static_cast<int64_t>(second);
  content.spans = {{0, a}, {-1, 1}, {a + 1, b - a - 1}, {-1, 1}, {b + 1, content.length - b - 1}};
  content.read = [&](int64_t offset, uint8_t* out, size_t n) {
    std::memcpy(out, bytes.data() + offset, n);
    return true;
  };
  // The journal's write, its flush and its naming, then the first range.
  StopSaveAfterStepsForTesting(4);
  ASSERT_EQ(SaveWithJournal(path.c_str(), content).status, SaveStatus::kStopped);
  const std::vector<uint8_t> now = ReadBytes(path);
  ASSERT_NE(now, old);
  ASSERT_NE(now, bytes);
}

}  // namespace

using AppRecovery = AppTest;

TEST_F(AppRecovery, EveryOpenRestoresTheFileFirst) {
  struct Case {
    const char* what;
    const char* name;
    const char* text;
    std::string shown;  // the grid's bytes after the open
    UINT command;       // 0: the command line
  };
  const Case cases[] = {
      {"command line", "raw.bin", "abcdefghij", "abcdefghij", 0},
      {"Open, Intel HEX", "image.hex", ":03000000010203F7\r\n:00000001FF\r\n",
       "\x01\x02\x03", IDM_OPEN},
      {"Open bin file", "bytes.bin", "klmnopqrst", "klmnopqrst", IDM_OPEN_BIN},
      {"Reload", "again.bin", "0123456789", "0123456789", IDM_RELOAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = TempFile(c.name, c.text);
    if (c.command == IDM_RELOAD) {
      Start(("C:\\Orvel.exe " + path).c_str());
      // A save lets go of the document's file while it writes it (no other program can write
      // it while it is held): the save cut short here is one made in that time.
      ASSERT_TRUE(TheApp().document.file);
      TheApp().document.file->Release();
    } else if (c.command) {
      Start();
    }
    InterruptedSave(path, 1, 8);
    shownMessages().clear();
    if (c.command == IDM_RELOAD) {
      Command(IDM_RELOAD);
    } else if (c.command) {
      DialogDriver driver("Open file", ChooseFileInDialog(path), DialogDriver::kWhenShown);
      Command(c.command);
      EXPECT_TRUE(driver.acted());
    } else {
      Start(("C:\\Orvel.exe " + path).c_str());
    }
    EXPECT_EQ(FileText(path), c.text);
    EXPECT_EQ(GridBytes(), c.shown);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("restored"), std::string::npos)
        << messages.shown()[0].text;
    EXPECT_EQ(temp.Names().size(), 1u);
    Close();
    DeleteFileA(path.c_str());
  }
}

// An open whose recovery cannot finish (another program holds the file against writers)
// says why and shows the half-written file read-only: typing changes nothing. Once the file
// is free, Reload puts it in order and the buffer can be edited again.
TEST_F(AppRecovery, UnfinishedRecoveryOpensReadOnly) {
  const std::string path = TempFile("held.bin", "abcdefghij");
  InterruptedSave(path, 1, 8);
  const std::string half = FileText(path);
  FileHandle reader(OpenForReading(path));  // shares for reading only
  ASSERT_TRUE(reader.valid());
  shownMessages().clear();
  Start(("C:\\Orvel.exe " + path).c_str());
  ASSERT_EQ(messages.shown().size(), 1u);
  const std::string& text = messages.shown()[0].text;
  EXPECT_NE(text.find("could not be put back"), std::string::npos) << text;
  EXPECT_NE(text.find("read-only"), std::string::npos) << text;
  EXPECT_EQ(GridBytes(), half);
  EXPECT_TRUE(Grid().grid.ReadOnly());
  const uint8_t z = 'Z';
  EXPECT_FALSE(Grid().grid.ReplaceBytes(0, &z, 1));
  EXPECT_EQ(Grid().state().modified, 0);

  reader.Close();
  shownMessages().clear();
  Command(IDM_RELOAD);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_NE(messages.shown()[0].text.find("restored"), std::string::npos);
  EXPECT_EQ(GridBytes(), "abcdefghij");
  EXPECT_FALSE(Grid().grid.ReadOnly());
  EXPECT_TRUE(Grid().grid.ReplaceBytes(0, &z, 1));
}

// A journal that could not be used stays beside the file: Save then names it, instead of the
// system's "File already exists.", and leaves the file as it is.
TEST_F(AppRecovery, SaveNamesTheJournalInTheWay) {
  const std::string path = TempFile("kept.bin", "abcdefghij");
  WriteText(JournalPathFor(path), "not a journal");
  shownMessages().clear();
  Start(("C:\\Orvel.exe " + path).c_str());
  ASSERT_EQ(messages.shown().size(), 1u);  // damaged, kept
  EXPECT_FALSE(Grid().grid.ReadOnly());
  MarkModified('Z');
  shownMessages().clear();
  Command(IDM_SAVE);
  ASSERT_EQ(messages.shown().size(), 1u);
  const std::string& text = messages.shown()[0].text;
  EXPECT_EQ(text.rfind("Can not save file.\n", 0), 0u) << text;
  EXPECT_NE(text.find(JournalPathFor(path)), std::string::npos) << text;
  EXPECT_EQ(text.find("already exists"), std::string::npos) << text;
  EXPECT_EQ(FileText(path), "abcdefghij");
  DeleteFileA(JournalPathFor(path).c_str());
}

}  // namespace orvel::test
