// The raw document holds its file: other programs may read it but not write it, Orvel's own
// save still writes it (also under another name of the same file), and a change that the
// sharing cannot stop (a native Linux program under Wine) is noticed and offered for reload.
#include <cstring>

#include "files/file_access.h"
#include "files/file_handle.h"
#include "files/file_source.h"
#include "files/files.h"
#include "files_dialogs_support.h"
#include "unix_files.h"

namespace orvel::test {

namespace {

class HeldFile : public SharedGridTest {
 protected:
  // Opens bytes from path as the document, as Open does.
  void Load(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteBytes(path, bytes);
    AgeFile(path);
    ASSERT_EQ(LoadBinaryFile(*g, doc, path.c_str()), 1);
  }
  // The first byte changed as typing changes it.
  void Edit(uint8_t byte) { ASSERT_TRUE(g->grid.ReplaceBytes(0, &byte, 1)); }
  static bool OthersMayWrite(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
  }
  static bool OthersMayRead(const std::string& path) {
    HANDLE f = OpenForReading(path);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
  }
  TempFolder folder;
  MessageRecorder messages;
};

}  // namespace

TEST_F(HeldFile, OthersReadOnlyWhileOrvelSavesIt) {
  const std::string first = folder.File("first.bin"), second = folder.File("second.bin");
  // Linked before the open: a link made while the file is held changes it (its change time).
  WriteBytes(first, Pattern(64));
  ASSERT_TRUE(CreateHardLinkA(second.c_str(), first.c_str(), nullptr));
  Load(first, Pattern(64));
  EXPECT_TRUE(OthersMayRead(first));
  EXPECT_FALSE(OthersMayWrite(first));
  EXPECT_FALSE(OthersMayWrite(second));  // the same file under its other name

  Edit(0xA1);
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  std::vector<uint8_t> expected = Pattern(64);
  expected[0] = 0xA1;
  EXPECT_EQ(ReadBytes(first), expected);
  EXPECT_FALSE(OthersMayWrite(first));  // held again: now the saved file

  // Save As onto the second name: the same file, which the save must let go of too.
  Edit(0xB2);
  g->grid.SetFileName(second.c_str());
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  expected[0] = 0xB2;
  EXPECT_EQ(ReadBytes(first), expected);
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_TRUE(doc.file && doc.file->Check());

  // The history goes on across the saves, byte for byte.
  ASSERT_TRUE(g->grid.Undo());
  EXPECT_EQ(ContentOf(g->grid)[0], 0xA1);
  ASSERT_TRUE(g->grid.Undo());
  EXPECT_EQ(ContentOf(g->grid), Pattern(64));
  ASSERT_TRUE(g->grid.Redo());
  EXPECT_EQ(ContentOf(g->grid)[0], 0xA1);

  ResetDocument(*g, doc);  // New: the file goes
  EXPECT_TRUE(OthersMayWrite(first));
  // No copy left behind.
  EXPECT_EQ(folder.Names().size(), 2u) << testing::PrintToString(folder.Names());
}

// A document that the store still reads from its file (nothing edited) saved onto that file
// and onto another: each save reads the file it then overwrites or lets go of, and afterwards
// the store reads the saved file, which the document holds.
TEST_F(HeldFile, SaveOfAFileStillReadFromDiskReadsOnFromTheSavedFile) {
  const std::string path = folder.File("lazy.bin"), other = folder.File("other.bin");
  const std::vector<uint8_t> bytes = Pattern(300000, 3);  // several pages of the store
  Load(path, bytes);
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_EQ(ContentOf(g->grid), bytes);

  g->grid.SetFileName(other.c_str());
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  EXPECT_EQ(ReadBytes(other), bytes);
  EXPECT_TRUE(OthersMayWrite(path));  // let go of: the document is the other file now
  EXPECT_FALSE(OthersMayWrite(other));
  EXPECT_EQ(ContentOf(g->grid), bytes);
  EXPECT_FALSE(g->grid.bytes().SourceFailed());
  EXPECT_TRUE(messages.shown().empty());
}

// Undo steps that keep more of the held file than the bound would cost that much memory to
// keep across a save onto it: the save asks first. No saves nothing and keeps the steps; Yes
// clears them and saves.
TEST_F(HeldFile, SaveThatWouldKeepTooMuchOfTheFileAsksFirst) {
  const std::string path = folder.File("big.bin");
  const int64_t size = kHistoryCopyBound + (int64_t{1} << 20);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  LARGE_INTEGER at;
  at.QuadPart = size;
  ASSERT_TRUE(SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f));
  CloseHandle(f);
  ASSERT_EQ(LoadBinaryFile(*g, doc, path.c_str()), 1);
  g->grid.ApplyToBuffer(0x11, kFill);  // keeps all of the file's old bytes
  const auto byteAt = [&](int64_t offset) {
    HANDLE r = OpenForReading(path);
    uint8_t b = 0xEE;
    ReadExactAt(r, offset, &b, 1);
    CloseHandle(r);
    return b;
  };
  const char* const kAsk =
      "Saving clears the undo history: it keeps too much of the file as it was.\rSave anyway?";

  messages.Answer(IDNO);
  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 0);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, kAsk);
  EXPECT_EQ(messages.shown()[0].caption, "Undo");
  EXPECT_EQ(byteAt(size - 1), 0);
  EXPECT_TRUE(g->grid.CanUndo());

  messages.Answer(IDYES);
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  EXPECT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(byteAt(0), 0x11);
  EXPECT_EQ(byteAt(size - 1), 0x11);
  EXPECT_FALSE(g->grid.CanUndo());
  EXPECT_EQ(g->grid.bytes().ByteAt(size - 1), 0x11);
}

// Another program that reads the file without sharing it for writing keeps Orvel's save out:
// the save says why, the file and the copy beside it are as before, and the document holds the
// file again, so the next save, once the reader is gone, writes it.
TEST_F(HeldFile, SaveBlockedByAReaderGivesTheFileBack) {
  const std::string path = folder.File("read.bin");
  Load(path, Pattern(16));
  HANDLE reader = OpenForReading(path);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Edit(0x77);
  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 0);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text.rfind("Can not save file.\n", 0), 0u)
      << messages.shown()[0].text;
  EXPECT_EQ(ReadBytes(path), Pattern(16));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"read.bin"});
  EXPECT_FALSE(OthersMayWrite(path));
  CloseHandle(reader);

  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  std::vector<uint8_t> expected = Pattern(16);
  expected[0] = 0x77;
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(messages.shown().size(), 1u);
}

// Reload or keep: Yes reads the changed file; No keeps the document, asks nothing more on later
// activations, and a save onto the file asks again instead of writing it.
TEST_F(HeldFile, ChangedByAnotherProgramOffersReload) {
  if (!UnderWine()) GTEST_SKIP() << "native Linux writes are made through Wine";
  const std::string path = folder.File("changed.bin");
  const char* const kAsk = "The file was changed by another program.\rReload it?";
  const char* const kAskModified =
      "The file was changed by another program.\rReload it? The changes made here will be lost.";

  // Nothing changed: nothing to ask.
  Load(path, Pattern(32));
  CheckDocumentFile(*g, doc);
  EXPECT_TRUE(messages.shown().empty());

  // Changed, Yes: the file is read again.
  ASSERT_TRUE(WriteFromUnix(path, 4, "new"));
  messages.Answer(IDYES);
  CheckDocumentFile(*g, doc);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, kAsk);
  EXPECT_EQ(messages.shown()[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  std::vector<uint8_t> onDisk = Pattern(32);
  std::memcpy(onDisk.data() + 4, "new", 3);
  EXPECT_EQ(ContentOf(g->grid), onDisk);
  CheckDocumentFile(*g, doc);  // the reloaded file is the document now
  EXPECT_EQ(messages.shown().size(), 1u);

  // Changed with edits here, No: kept, asked once; a save asks again and writes nothing.
  Edit(0xEE);
  ASSERT_TRUE(WriteFromUnix(path, 32, "grown"));
  messages.Answer(IDNO);
  CheckDocumentFile(*g, doc);
  CheckDocumentFile(*g, doc);
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[1].text, kAskModified);
  EXPECT_EQ(ContentOf(g->grid)[0], 0xEE);
  messages.Answer(IDNO);
  EXPECT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 0);
  ASSERT_EQ(messages.shown().size(), 3u);
  EXPECT_EQ(messages.shown()[2].text, kAskModified);
  onDisk.insert(onDisk.end(), {'g', 'r', 'o', 'w', 'n'});
  EXPECT_EQ(ReadBytes(path), onDisk);
  EXPECT_EQ(s().modified, 1);

  // After a save, a change is measured against the saved file.
  messages.Answer(IDYES);  // reload, and lose the edit
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 0);
  EXPECT_EQ(ContentOf(g->grid), onDisk);
  Edit(0x11);
  ASSERT_EQ(SaveBinaryFile(*g, doc, fileDialogs, frame), 1);
  CheckDocumentFile(*g, doc);
  EXPECT_EQ(messages.shown().size(), 4u);
  ASSERT_TRUE(WriteFromUnix(path, 0, "", true));  // emptied
  messages.Answer(IDNO);
  CheckDocumentFile(*g, doc);
  EXPECT_EQ(messages.shown().size(), 5u);
}

}  // namespace orvel::test
