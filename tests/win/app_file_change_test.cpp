// The program notices, when its window is activated, that another program changed the open
// file, and offers to reload it.
#include "app_test_support.h"
#include "unix_files.h"

namespace orvel::test {

namespace {

class AppFileChange : public AppTest {
 protected:
  void Activate() {
    SendMessageA(TheApp().mainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    PumpMessages();
  }
};

}  // namespace

// Another program's write is seen, also one whose times were set back afterwards (utime
// keeps the size and the last-write time; the change time still tells).
TEST_F(AppFileChange, ActivationOffersToReloadAChangedFile) {
  if (!UnderWine()) GTEST_SKIP() << "native Linux writes are made through Wine";
  for (const bool timesSetBack : {false, true}) {
    SCOPED_TRACE(timesSetBack);
    const std::string path = TempFile("watched.bin", "abcdefgh");
    AgeFile(path);
    Start(("C:\\Orvel.exe " + path).c_str());
    shownMessages().clear();
    Activate();
    EXPECT_TRUE(messages.shown().empty());

    ASSERT_TRUE(timesSetBack ? WriteFromUnixKeepingTimes(path, 0, "XY")
                             : WriteFromUnix(path, 0, "XY"));
    messages.Answer(IDYES);
    Activate();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "The file was changed by another program.\rReload it?");
    EXPECT_EQ(GridBytes(), "XYcdefgh");
    Close();
  }
}

// A page that the store reads for the first time after the change (here, far from the start)
// is refused, and the paint that wanted it leads to the same question, once.
TEST_F(AppFileChange, PaintThatCannotReadTheFileOffersToReloadIt) {
  if (!UnderWine()) GTEST_SKIP() << "native Linux writes are made through Wine";
  const std::string path = temp.File("large.bin");
  WriteBytes(path, std::vector<uint8_t>(4u << 20, 0x61));
  AgeFile(path);
  Start(("C:\\Orvel.exe " + path).c_str());
  shownMessages().clear();
  ASSERT_TRUE(WriteFromUnix(path, 0, "changed"));
  messages.Answer(IDNO);
  Grid().grid.GoToCell((4 << 20) - 1);
  UpdateWindow(GridWindowHandle());
  PumpMessages();
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "The file was changed by another program.\rReload it?");
  EXPECT_TRUE(Grid().grid.bytes().SourceFailed());
  InvalidateRect(GridWindowHandle(), nullptr, FALSE);
  UpdateWindow(GridWindowHandle());
  PumpMessages();
  EXPECT_EQ(messages.shown().size(), 1u);
}

// A Find whose scan meets a page it cannot read (the file changed under it) stops, and the
// question comes at once, while the Find dialog is still open, and not again at the next paint.
TEST_F(AppFileChange, FindStoppedByAChangeAsksAtOnce) {
  if (!UnderWine()) GTEST_SKIP() << "native Linux writes are made through Wine";
  const std::string path = temp.File("large.bin");
  WriteBytes(path, std::vector<uint8_t>(4u << 20, 0x61));
  AgeFile(path);
  Start(("C:\\Orvel.exe " + path).c_str());
  PumpMessages();
  shownMessages().clear();
  ASSERT_TRUE(WriteFromUnix(path, 0, "changed"));
  Command(IDM_FIND);
  const HWND find = TheApp().searchDialogs.findDialog();
  ASSERT_TRUE(find);
  SetDlgItemTextA(find, IDC_FIND_WHAT, "62");
  messages.Answer(IDNO);
  SendMessageA(find, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(messages.shown().size(), 1u);  // before any message is pumped
  EXPECT_EQ(messages.shown()[0].text, "The file was changed by another program.\rReload it?");
  EXPECT_TRUE(IsWindow(find));
  InvalidateRect(GridWindowHandle(), nullptr, FALSE);
  UpdateWindow(GridWindowHandle());
  PumpMessages();
  EXPECT_EQ(messages.shown().size(), 1u);
  SendMessageA(find, WM_COMMAND, IDCANCEL, 0);
}

// A file deleted under the document (a native program can, whatever the sharing) still reads
// through the document's handle: the activation says it was deleted, once, and Save As writes
// its bytes, edits included, to a new file that the document then holds.
TEST_F(AppFileChange, AFileDeletedWhileOpenIsToldAndSaveAsRescuesIt) {
  if (!UnderWine()) GTEST_SKIP() << "only a native program can delete a held file";
  const std::string path = temp.File("gone.bin");
  std::vector<uint8_t> bytes(1u << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + i / 4096);
  WriteBytes(path, bytes);
  AgeFile(path);
  Start(("C:\\Orvel.exe " + path).c_str());
  const uint8_t x = 'X';
  ASSERT_TRUE(Grid().grid.ReplaceBytes(0, &x, 1));
  bytes[0] = x;
  RemoveEntry(path);
  shownMessages().clear();
  Activate();
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, kFileDeletedText);
  EXPECT_FALSE(Grid().grid.bytes().SourceFailed());
  Activate();
  EXPECT_EQ(messages.shown().size(), 1u);  // told once

  const std::string rescued = temp.File("rescued.bin");
  {
    DialogDriver choose("Save as file", ChooseFileInDialog(rescued), DialogDriver::kWhenShown);
    Command(IDM_SAVE_AS);
    ASSERT_TRUE(choose.acted());
  }
  EXPECT_EQ(messages.shown().size(), 1u);
  EXPECT_TRUE(ReadBytes(rescued) == bytes);
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + rescued);
  EXPECT_EQ(Grid().state().modified, 0);
  Activate();
  EXPECT_EQ(messages.shown().size(), 1u);  // the document holds the new file
}

}  // namespace orvel::test
