// A save changes the bytes of the file and nothing else about it: its Unix mode, its
// symbolic link, its hard links. Real files under Wine, looked at from the Unix side.
#include <cstring>

#include "files/files.h"
#include "files/safe_write.h"
#include "files_dialogs_support.h"
#include "unix_files.h"

namespace orvel::test {

namespace {

class SafeSave : public SharedGridTest {
 protected:
  void SetUp() override {
    SharedGridTest::SetUp();
    if (!UnderWine()) GTEST_SKIP() << "Unix files are looked at through Wine";
  }
  void TearDown() override {
    SetFileWriterForTesting(nullptr);
    for (const std::string& name : folder.Names()) RemoveEntry(folder.File(name));
    SharedGridTest::TearDown();
  }
  // Saves the buffer holding bytes under path, as Save does; true when it reports success.
  bool SaveAs(const std::string& path, const std::vector<uint8_t>& bytes) {
    SetBuffer(bytes);
    std::strcpy(s().fileName, path.c_str());
    s().modified = 1;
    return SaveBinaryFile(*g, doc, fileDialogs, frame) == 1;
  }
  TempFolder folder;
  MessageRecorder messages;
};

}  // namespace

TEST_F(SafeSave, KeepsTheModeOfTheFile) {
  for (const uint32_t mode : {0600u, 0644u, 0755u, 0640u}) {
    SCOPED_TRACE(mode);
    const std::string path = folder.File("file" + std::to_string(mode));
    WriteBytes(path, Pattern(300));  // longer than the new content: the save cuts it
    ASSERT_TRUE(ChangeMode(path, mode));
    const UnixStat before = StatOf(path);
    ASSERT_EQ(before.permissions(), mode);

    ASSERT_TRUE(SaveAs(path, Pattern(100, 7)));
    EXPECT_EQ(ReadBytes(path), Pattern(100, 7));
    const UnixStat after = StatOf(path);
    EXPECT_EQ(after.permissions(), mode);
    EXPECT_EQ(after.inode, before.inode);  // the same file, not a new one under its name
  }
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(folder.Names().size(), 4u);  // no copy left behind
}

// The copy beside a private file holds its whole new content for as long as the save takes:
// from the moment it exists to the moment it goes, no other file in the folder has a bit for
// the group or for others, as a thread that looks at the folder all the while sees.
TEST_F(SafeSave, CopyIsNeverReadableByOthers) {
  const std::string path = folder.File("private.bin");
  WriteBytes(path, Pattern(10));
  ASSERT_TRUE(ChangeMode(path, 0600));

  struct Watch {
    const TempFolder* folder;
    volatile LONG stop = 0;
    uint32_t bits = 0;  // every permission bit seen on a file other than the saved one
    int sightings = 0;
  } watch{&folder};
  const auto look = [](void* arg) -> DWORD {
    auto& w = *static_cast<Watch*>(arg);
    while (!w.stop) {
      for (const std::string& name : w.folder->Names()) {
        if (name == "private.bin") continue;
        const UnixStat st = StatOf(w.folder->File(name));
        if (!st.ok) continue;  // gone between the listing and the look
        w.bits |= st.permissions();
        ++w.sightings;
      }
    }
    return 0;
  };
  HANDLE thread = CreateThread(nullptr, 0, look, &watch, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const bool saved = SaveAs(path, std::vector<uint8_t>(300u << 20, 0x5A));
  InterlockedExchange(&watch.stop, 1);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);

  ASSERT_TRUE(saved);
  EXPECT_GT(watch.sightings, 0) << "the copy was never seen";
  EXPECT_EQ(watch.bits & 0077, 0u) << std::oct << watch.bits;
  EXPECT_EQ(StatOf(path).permissions(), 0600u);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"private.bin"});
}

TEST_F(SafeSave, WritesThroughASymbolicLinkToItsTarget) {
  const std::string target = folder.File("target.bin");
  const std::string link = folder.File("link.bin");
  WriteBytes(target, Pattern(50));
  ASSERT_TRUE(ChangeMode(target, 0600));
  ASSERT_TRUE(MakeSymlink("target.bin", link));

  ASSERT_TRUE(SaveAs(link, Pattern(80, 3)));
  EXPECT_TRUE(StatOf(link, false).isLink());
  EXPECT_EQ(LinkText(link), "target.bin");
  EXPECT_EQ(ReadBytes(target), Pattern(80, 3));
  EXPECT_EQ(StatOf(target).permissions(), 0600u);
  EXPECT_STREQ(s().fileName, link.c_str());  // the buffer keeps the name it was given
  EXPECT_EQ(folder.Names().size(), 2u);
}

TEST_F(SafeSave, HardLinksStayOneFile) {
  const std::string first = folder.File("first.bin");
  const std::string second = folder.File("second.bin");
  WriteBytes(first, Pattern(40));
  ASSERT_TRUE(CreateHardLinkA(second.c_str(), first.c_str(), nullptr));
  const uint64_t inode = StatOf(first).inode;

  ASSERT_TRUE(SaveAs(first, Pattern(64, 9)));
  EXPECT_EQ(ReadBytes(second), Pattern(64, 9));
  EXPECT_EQ(StatOf(first).inode, inode);
  EXPECT_EQ(StatOf(second).inode, inode);
  EXPECT_EQ(StatOf(second).links, 2u);
  EXPECT_EQ(folder.Names().size(), 2u);
}

// The whole new content is in a copy beside the file, and the journal naming it is flushed,
// before the file itself is touched: when the rewrite of the file fails, both stay, private,
// the message names the journal, and the next open completes the save.
TEST_F(SafeSave, FailedRewriteKeepsItsJournalForTheNextOpen) {
  const std::string path = folder.File("linked.bin");
  const std::string other = folder.File("other.bin");
  WriteBytes(path, Pattern(30));
  ASSERT_TRUE(ChangeMode(path, 0600));
  ASSERT_TRUE(CreateHardLinkA(other.c_str(), path.c_str(), nullptr));
  // The first two files written to are the copy and the journal; in the file itself, the
  // first write (the zeros that take the room for its growth) goes through, every later one
  // fails.
  static HANDLE written[2];
  static int fileWrites;
  written[0] = written[1] = nullptr;
  fileWrites = 0;
  SetFileWriterForTesting([](HANDLE file, const BYTE* data, DWORD size) -> DWORD {
    bool known = false;
    for (HANDLE& h : written) {
      if (!h) h = file;
      if (h == file) known = true;
      if (known) break;
    }
    if (!known && ++fileWrites > 1) return 0;
    DWORD wrote = 0;
    WriteFile(file, data, size, &wrote, nullptr);
    return wrote;
  });

  EXPECT_FALSE(SaveAs(path, Pattern(200, 1)));
  SetFileWriterForTesting(nullptr);
  EXPECT_EQ(s().modified, 1);
  ASSERT_EQ(messages.shown().size(), 1u);
  const std::string& text = messages.shown()[0].text;
  EXPECT_EQ(text.rfind("Error saving file.\n", 0), 0u) << text;
  EXPECT_NE(text.find("linked.bin.orvel-journal"), std::string::npos) << text;
  EXPECT_EQ(folder.Names().size(), 4u);
  for (const std::string& n : folder.Names()) {
    if (n == "linked.bin" || n == "other.bin") continue;
    const UnixStat kept = StatOf(folder.File(n));
    ASSERT_TRUE(kept.ok) << n;
    EXPECT_EQ(kept.permissions() & 0077, 0u) << n << " " << std::oct << kept.permissions();
  }

  EXPECT_EQ(RecoverBeforeOpen(path.c_str()).kind, RecoveryResult::Kind::kCompletedNew);
  EXPECT_EQ(ReadBytes(path), Pattern(200, 1));
  EXPECT_EQ(ReadBytes(other), Pattern(200, 1));
  EXPECT_EQ(StatOf(path).permissions() & 0777, 0600u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"linked.bin", "other.bin"}));
}

// What is not a disk file, or cannot be written, is refused before a byte is written, with the
// system's reason under "Can not save file.".
TEST_F(SafeSave, RefusesWhatCanNotBeRewritten) {
  const std::string fifo = folder.File("pipe");
  ASSERT_TRUE(MakeFifo(fifo));
  const std::string missingFolder = folder.File("no such folder\\file.bin");
  for (const std::string& path : {fifo, missingFolder, folder.path()}) {
    SCOPED_TRACE(path);
    shownMessages().clear();
    EXPECT_FALSE(SaveAs(path, Pattern(10)));
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown()[0].text;
    EXPECT_EQ(text.rfind("Can not save file.\n", 0), 0u) << text;
    EXPECT_GT(text.size(), std::strlen("Can not save file.\n")) << text;
    EXPECT_EQ(s().modified, 1);
  }
  EXPECT_EQ((StatOf(fifo).mode & 0170000), 0010000u);  // still a FIFO
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

TEST_F(SafeSave, NewFileAppearsWhole) {
  const std::string path = folder.File("new.bin");
  ASSERT_TRUE(SaveAs(path, Pattern(70, 2)));
  EXPECT_EQ(ReadBytes(path), Pattern(70, 2));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.bin"});
}

}  // namespace orvel::test
