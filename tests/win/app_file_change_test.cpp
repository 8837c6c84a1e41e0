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

}  // namespace orvel::test
