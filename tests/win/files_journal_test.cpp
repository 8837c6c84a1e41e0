// The journaled save on real files: every way it can be cut short leaves a file that the next
// open turns into the whole old or the whole new content, with nothing left beside it.
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/store/piece_store.h"
#include "files/file_source.h"
#include "files/journaled_save.h"
#include "files_dialogs_support.h"
#include "unix_files.h"

namespace orvel::test {

namespace {

using Bytes = std::vector<uint8_t>;

// A document over a file: its new bytes, and for each byte where it lies in the file (or -1
// for a byte from elsewhere), from which the spans of the save follow.
struct Doc {
  Bytes bytes;
  std::vector<int64_t> from;

  explicit Doc(const Bytes& file) : bytes(file), from(file.size()) {
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<int64_t>(i);
  }
  Doc& Put(size_t at, const Bytes& b) {
    for (size_t i = 0; i < b.size(); ++i) bytes[at + i] = b[i], from[at + i] = -1;
    return *this;
  }
  Doc& Insert(size_t at, const Bytes& b) {
    bytes.insert(bytes.begin() + at, b.begin(), b.end());
    from.insert(from.begin() + at, b.size(), -1);
    return *this;
  }
  Doc& Erase(size_t at, size_t n) {
    bytes.erase(bytes.begin() + at, bytes.begin() + at + n);
    from.erase(from.begin() + at, from.begin() + at + n);
    return *this;
  }
  // The file's bytes [source, source + n) also at `at` (a paste of copied file bytes).
  Doc& CopyFromFile(const Bytes& file, size_t source, size_t at, size_t n) {
    for (size_t i = 0; i < n; ++i)
      bytes[at + i] = file[source + i], from[at + i] = static_cast<int64_t>(source + i);
    return *this;
  }
  SaveContent Content() const {
    SaveContent c;
    c.length = static_cast<int64_t>(bytes.size());
    for (size_t i = 0; i < from.size(); ++i) {
      const bool joins = !c.spans.empty() &&
                         (from[i] < 0 ? c.spans.back().sourceOffset < 0
                                      : c.spans.back().sourceOffset >= 0 &&
                                            c.spans.back().sourceOffset + c.spans.back().length ==
                                                from[i]);
      if (joins) ++c.spans.back().length;
      else c.spans.push_back({from[i], 1});
    }
    // The save reads the file's own stretches itself: asked for one, this gives garbage, so a
    // save that used it would not give the document's bytes.
    c.read = [this](int64_t offset, uint8_t* out, size_t n) {
      if (offset < 0 || static_cast<size_t>(offset) + n > bytes.size()) return false;
      for (size_t i = 0; i < n; ++i)
        out[i] = from[offset + i] < 0 ? bytes[offset + i] : uint8_t(0xCC ^ bytes[offset + i]);
      return true;
    };
    return c;
  }
};

class JournaledSave : public testing::Test {
 protected:
  void TearDown() override {
    StopSaveAfterStepsForTesting(-1);
    for (const std::string& name : folder.Names()) RemoveEntry(folder.File(name));
  }
  // Each file in the folder other than the given ones may be read by its owner alone.
  void ExpectOthersPrivate(const std::vector<std::string>& except) {
    for (const std::string& n : folder.Names()) {
      if (std::find(except.begin(), except.end(), n) != except.end()) continue;
      const UnixStat st = StatOf(folder.File(n));
      EXPECT_TRUE(st.ok) << n;
      EXPECT_EQ(st.permissions() & 077u, 0u) << n << " mode " << std::oct << st.permissions();
    }
  }
  TempFolder folder;
  MessageRecorder messages;
};

Bytes Noise(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = static_cast<uint8_t>(seed >> 16);
  }
  return b;
}

struct StopCase {
  const char* what;
  Bytes old;
  std::function<Doc(const Bytes&)> edit;
  SaveMethod method;
};

std::vector<StopCase> StopCases() {
  const Bytes small = Noise(70000, 1);
  const Bytes big = Noise((size_t{9} << 20) + 123, 2);  // a few chunks of the save
  return {
      {"three bytes in place", small,
       [](const Bytes& f) { return Doc(f).Put(0, {1}).Put(40000, {2}).Put(69999, {3}); },
       SaveMethod::kInPlace},
      {"a long range in place", big,
       [](const Bytes& f) { return Doc(f).Put(100, Bytes(f.size() - 200, 0x5A)); },
       SaveMethod::kInPlace},
      {"moved data is a rewrite", small,
       [](const Bytes& f) { return Doc(f).CopyFromFile(f, 0, 10, 30000); },
       SaveMethod::kRewrite},
      {"a byte inserted at the start", big,
       [](const Bytes& f) { return Doc(f).Insert(0, {0xEE}); }, SaveMethod::kRewrite},
      {"bytes deleted", big,
       [](const Bytes& f) { return Doc(f).Erase(5, (size_t{5} << 20)); }, SaveMethod::kRewrite},
      {"emptied", small, [](const Bytes& f) { return Doc(f).Erase(0, f.size()); },
       SaveMethod::kRewrite},
  };
}

// A save stopped after each of its steps, as by a crash: the next open finds the old or the
// new content, whole, and nothing beside the file; the files made beside it were private all
// along; the message says which content the file holds.
TEST_F(JournaledSave, EveryStopLeavesTheOldOrTheNewFile) {
  if (!UnderWine()) GTEST_SKIP() << "modes are looked at through Wine";
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File("doc.bin");
    const Doc doc = c.edit(c.old);
    const SaveContent content = doc.Content();

    WriteBytes(path, c.old);
    const SaveResult full = SaveWithJournal(path.c_str(), content);
    ASSERT_EQ(full.status, SaveStatus::kOk);
    EXPECT_EQ(full.method, c.method);
    ASSERT_EQ(ReadBytes(path), doc.bytes);
    const int64_t steps = SaveStepsTakenForTesting();
    ASSERT_GT(steps, 2);

    int sawOld = 0, sawNew = 0;
    for (int64_t k = 0; k <= steps; ++k) {
      SCOPED_TRACE(k);
      WriteBytes(path, c.old);
      ASSERT_TRUE(ChangeMode(path, 0640));
      StopSaveAfterStepsForTesting(k);
      const SaveResult stopped = SaveWithJournal(path.c_str(), content);
      ASSERT_EQ(stopped.status, k < steps ? SaveStatus::kStopped : SaveStatus::kOk);
      ExpectOthersPrivate({"doc.bin"});

      shownMessages().clear();
      const RecoveryResult r = RecoverBeforeOpen(path.c_str());
      const Bytes now = ReadBytes(path);
      const bool isOld = now == c.old, isNew = now == doc.bytes;
      ASSERT_TRUE(isOld || isNew) << "recovery " << int(r.kind);
      sawOld += isOld;
      sawNew += isNew;
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});
      EXPECT_EQ(StatOf(path).permissions(), 0640u);
      using K = RecoveryResult::Kind;
      if (r.kind == K::kRestoredOld) {
        EXPECT_TRUE(isOld);
      }
      if (r.kind == K::kCompletedNew) {
        EXPECT_TRUE(isNew);
      }
      EXPECT_TRUE(r.kind != K::kKept && r.kind != K::kFailed) << int(r.kind);
      EXPECT_EQ(shownMessages().size(),
                r.kind == K::kRestoredOld || r.kind == K::kCompletedNew ? 1u : 0u);
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
  }
}

TEST_F(JournaledSave, EverySaveKeepsTheFileItsModeAndItsLinks) {
  if (!UnderWine()) GTEST_SKIP() << "modes are looked at through Wine";
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File("doc.bin");
    const std::string link = folder.File("link.bin");
    const std::string hard = folder.File("hard.bin");
    WriteBytes(path, c.old);
    ASSERT_TRUE(ChangeMode(path, 0600));
    ASSERT_TRUE(MakeSymlink("doc.bin", link));
    ASSERT_TRUE(CreateHardLinkA(hard.c_str(), path.c_str(), nullptr));
    const uint64_t inode = StatOf(path).inode;

    const Doc doc = c.edit(c.old);
    ASSERT_EQ(SaveWithJournal(link.c_str(), doc.Content()).status, SaveStatus::kOk);
    EXPECT_EQ(ReadBytes(hard), doc.bytes);
    EXPECT_TRUE(StatOf(link, false).isLink());
    EXPECT_EQ(StatOf(path).inode, inode);
    EXPECT_EQ(StatOf(path).links, 2u);
    EXPECT_EQ(StatOf(path).permissions(), 0600u);
    for (const std::string& n : {path, link, hard}) RemoveEntry(n);
    EXPECT_TRUE(folder.Names().empty());
  }
}

// A failure or a cancel half way through the in-place writes puts the old bytes back at once.
TEST_F(JournaledSave, FailureOrCancelHalfWayRestoresTheOldFile) {
  const Bytes old = Noise((size_t{13} << 20), 3);
  const std::string path = folder.File("doc.bin");
  Doc doc(old);
  doc.Put(10, Bytes(size_t{1} << 20, 0x77)).Put(size_t{8} << 20, Bytes(size_t{1} << 20, 0x88));
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    WriteBytes(path, old);
    SaveContent content = doc.Content();
    int64_t reads = 0;
    SaveOptions options;
    if (cancel) {
      // Half of the work is the journal, the other half the two ranges: stop after the first.
      options.progress = [](int64_t done, int64_t total) { return done < total * 3 / 4; };
    } else {
      const auto real = content.read;
      // The journal reads each range once, the writes once more: the second range's write
      // fails after the first range is in the file.
      content.read = [real, &reads](int64_t offset, uint8_t* out, size_t n) {
        return ++reads != 4 && real(offset, out, n);
      };
    }
    const SaveResult r = SaveWithJournal(path.c_str(), content, options);
    EXPECT_EQ(r.status, cancel ? SaveStatus::kCancelled : SaveStatus::kFailed);
    if (!cancel) {
      EXPECT_EQ(reads, 4);  // the first range was written before the failure
    }
    EXPECT_EQ(r.method, SaveMethod::kInPlace);
    EXPECT_TRUE(ReadBytes(path) == old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});
  }
  // A rewrite can be cancelled while its copy is being written.
  WriteBytes(path, old);
  doc.Insert(0, {1});
  SaveOptions options;
  options.progress = [](int64_t done, int64_t total) { return done < total / 4; };
  EXPECT_EQ(SaveWithJournal(path.c_str(), doc.Content(), options).status, SaveStatus::kCancelled);
  EXPECT_TRUE(ReadBytes(path) == old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});
}

// Three bytes changed in a large sparse file: the save writes three bytes and its journal, and
// the file keeps its holes.
TEST_F(JournaledSave, SparseFileStaysSparse) {
  if (!UnderWine()) GTEST_SKIP() << "blocks are looked at through Wine";
  const std::string path = folder.File("sparse.bin");
  const int64_t size = int64_t{8} << 30;
  {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f));
    CloseHandle(f);
  }
  const int64_t at[] = {int64_t{1} << 31, (int64_t{1} << 32) + 1, size - 1};
  SaveContent content;
  content.length = size;
  int64_t from = 0;
  for (const int64_t a : at) {
    if (a > from) content.spans.push_back({from, a - from});
    content.spans.push_back({-1, 1});
    from = a + 1;
  }
  if (from < size) content.spans.push_back({from, size - from});
  content.read = [&](int64_t offset, uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const int64_t p = offset + static_cast<int64_t>(i);
      out[i] = std::find(std::begin(at), std::end(at), p) != std::end(at) ? 0xA5 : 0;
    }
    return true;
  };
  const SaveResult r = SaveWithJournal(path.c_str(), content);
  ASSERT_EQ(r.status, SaveStatus::kOk);
  EXPECT_EQ(r.method, SaveMethod::kInPlace);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"sparse.bin"});

  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER length;
  ASSERT_TRUE(GetFileSizeEx(f, &length));
  EXPECT_EQ(length.QuadPart, size);
  for (const int64_t a : at) {
    uint8_t b[2] = {};
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(a - 1);
    ov.OffsetHigh = static_cast<DWORD>((a - 1) >> 32);
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(f, b, 2, &got, &ov));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0xA5) << a;
  }
  CloseHandle(f);
  unix_detail::Stat st{};
  ASSERT_EQ(unix_detail::Syscall(unix_detail::kStat, unix_detail::Path(UnixPath(path)),
                                 unix_detail::Arg(&st)),
            0);
  EXPECT_LT(st.blocks * 512, int64_t{1} << 20);  // three pages at most, not 8 GiB

  // A byte in every 16 KiB of 32 MiB: dense enough that a rewrite would cost less in a file
  // without holes, but it would fill this one in.
  const std::string dense = folder.File("dense.bin");
  const int64_t denseSize = int64_t{32} << 20;
  {
    FileHandle d(CreateFileA(dense.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = denseSize;
    ASSERT_TRUE(SetFilePointerEx(d.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(d.get()));
  }
  SaveContent spread;
  spread.length = denseSize;
  for (int64_t a = 0; a < denseSize; a += 16384) {
    spread.spans.push_back({-1, 1});
    spread.spans.push_back({a + 1, 16383});
  }
  spread.read = [](int64_t, uint8_t* out, size_t n) {
    std::memset(out, 0x5A, n);
    return true;
  };
  const SaveResult d = SaveWithJournal(dense.c_str(), spread);
  ASSERT_EQ(d.status, SaveStatus::kOk);
  EXPECT_EQ(d.method, SaveMethod::kInPlace);
  unix_detail::Stat ds{};
  ASSERT_EQ(unix_detail::Syscall(unix_detail::kStat, unix_detail::Path(UnixPath(dense)),
                                 unix_detail::Arg(&ds)),
            0);
  EXPECT_LT(ds.blocks * 512, denseSize / 2);
}

// A rewrite that would not fit on the disk does not start: the free space is checked first,
// so the file and its folder are left as they were. (A sparse file larger than the disk is
// such a case: its copy would need all of its length.)
TEST_F(JournaledSave, RewriteThatCannotFitDoesNotStart) {
  const std::string path = folder.File("huge.bin");
  ULARGE_INTEGER available{};
  ASSERT_TRUE(GetDiskFreeSpaceExA((folder.path() + "\\").c_str(), &available, nullptr, nullptr));
  const int64_t size = static_cast<int64_t>(available.QuadPart) + (int64_t{1} << 30);
  {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f.valid());
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(f.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(f.get()));
  }
  SaveContent content;
  content.length = size + 1;
  content.spans = {{-1, 1}, {0, size}};
  content.read = [](int64_t, uint8_t* out, size_t n) {
    std::memset(out, 0x11, n);
    return true;
  };
  const SaveResult r = SaveWithJournal(path.c_str(), content);
  EXPECT_EQ(r.status, SaveStatus::kRefused);
  EXPECT_EQ(r.method, SaveMethod::kRewrite);
  EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"huge.bin"});
  const UnixStat st = StatOf(path);
  if (st.ok) {
    unix_detail::Stat raw{};
    unix_detail::Syscall(unix_detail::kStat, unix_detail::Path(UnixPath(path)),
                         unix_detail::Arg(&raw));
    EXPECT_EQ(raw.size, size);
    EXPECT_LT(raw.blocks * 512, int64_t{1} << 20);  // nothing was written
  }
}

// A journal that is torn, or whole but made for another file, is reported once and kept; the
// file is not touched.
TEST_F(JournaledSave, TornOrForeignJournalIsReportedAndKept) {
  const std::string path = folder.File("doc.bin");
  const std::string other = folder.File("other.bin");
  const Bytes old = Noise(5000, 4);
  WriteBytes(path, old);
  WriteBytes(other, old);
  // A journal of other.bin, stopped before its commit, moved beside doc.bin.
  Doc doc(old);
  doc.Put(7, {1, 2, 3});
  StopSaveAfterStepsForTesting(4);  // journal written, flushed and named; nothing in place yet
  ASSERT_EQ(SaveWithJournal(other.c_str(), doc.Content()).status, SaveStatus::kStopped);
  const std::string journal = JournalPathFor(path);
  ASSERT_TRUE(MoveFileA(JournalPathFor(other).c_str(), journal.c_str()));
  Bytes whole = ReadBytes(journal);
  ASSERT_GT(whole.size(), 100u);

  const Bytes torn(whole.begin(), whole.end() - 1);
  for (const Bytes& content : {whole, torn}) {
    WriteBytes(journal, content);
    shownMessages().clear();
    const RecoveryResult r = RecoverBeforeOpen(path.c_str());
    EXPECT_EQ(r.kind, RecoveryResult::Kind::kKept);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_NE(shownMessages()[0].text.find(journal), std::string::npos)
        << shownMessages()[0].text;
    EXPECT_EQ(ReadBytes(journal), content);
    EXPECT_EQ(ReadBytes(path), old);
  }
  // A save does not run over a journal that waits for recovery.
  EXPECT_EQ(SaveWithJournal(path.c_str(), doc.Content()).status, SaveStatus::kRefused);
  EXPECT_EQ(ReadBytes(path), old);
}

// A file that another program holds against writers after a save was cut short cannot be put
// back: the open says so with the system's reason and keeps the journal; once the file may be
// written again, the next open restores it.
TEST_F(JournaledSave, FileHeldByAnotherProgramIsRestoredOnceFree) {
  const std::string path = folder.File("doc.bin");
  const Bytes old = Noise(3000, 6);
  WriteBytes(path, old);
  Doc doc(old);
  doc.Put(10, {1}).Put(2000, {2});
  StopSaveAfterStepsForTesting(4);  // the journal, and the first range in place
  ASSERT_EQ(SaveWithJournal(path.c_str(), doc.Content()).status, SaveStatus::kStopped);
  const Bytes half = ReadBytes(path);
  ASSERT_TRUE(half != old && half != doc.bytes);
  FileHandle reader(OpenForReading(path));  // shares for reading only
  ASSERT_TRUE(reader.valid());

  shownMessages().clear();
  RecoveryResult r = RecoverBeforeOpen(path.c_str());
  EXPECT_EQ(r.kind, RecoveryResult::Kind::kFailed);
  EXPECT_EQ(ReadBytes(path), half);
  ASSERT_EQ(shownMessages().size(), 1u);
  const std::string& text = shownMessages()[0].text;
  EXPECT_NE(text.find("could not be put back"), std::string::npos) << text;
  EXPECT_NE(text.find(JournalPathFor(path)), std::string::npos) << text;
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 2) << text;  // the reason on its line

  reader.Close();
  shownMessages().clear();
  r = RecoverBeforeOpen(path.c_str());
  EXPECT_EQ(r.kind, RecoveryResult::Kind::kRestoredOld);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});
}

// The file is opened for writing before the journal is written: made read-only between the
// journal and the write, it is still written whole, and keeps its attribute; a later save is
// refused before it writes anything.
TEST_F(JournaledSave, FileMadeReadOnlyAfterTheJournalIsStillSavedWhole) {
  static std::string path;
  path = folder.File("doc.bin");
  const Bytes old = Noise(3000, 7);
  WriteBytes(path, old);
  Doc doc(old);
  doc.Put(10, {1}).Put(2000, {2});
  SetFileWriterForTesting([](HANDLE file, const BYTE* data, DWORD size) -> DWORD {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);  // at the journal's first write
    DWORD wrote = 0;
    WriteFile(file, data, size, &wrote, nullptr);
    return wrote;
  });
  const SaveResult r = SaveWithJournal(path.c_str(), doc.Content());
  SetFileWriterForTesting(nullptr);
  EXPECT_EQ(r.status, SaveStatus::kOk);
  EXPECT_EQ(ReadBytes(path), doc.bytes);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);

  Doc again(doc.bytes);
  again.Put(0, {9});
  EXPECT_EQ(SaveWithJournal(path.c_str(), again.Content()).status, SaveStatus::kRefused);
  EXPECT_EQ(ReadBytes(path), doc.bytes);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The document's source holds the file against writers: the save is refused, untouched,
// until the source lets go; a source given back after the save sees the file changed.
TEST_F(JournaledSave, WritesOnlyOnceTheDocumentsSourceLetsGo) {
  const std::string path = folder.File("doc.bin");
  const Bytes old = Noise(3000, 5);
  WriteBytes(path, old);
  std::unique_ptr<FileSource> source = FileSource::Open(path);
  ASSERT_TRUE(source);
  Doc doc(old);
  doc.Put(100, {1, 2, 3});
  const SaveResult held = SaveWithJournal(path.c_str(), doc.Content());
  EXPECT_EQ(held.status, SaveStatus::kRefused);
  EXPECT_EQ(held.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});

  source->Release();
  ASSERT_EQ(SaveWithJournal(path.c_str(), doc.Content()).status, SaveStatus::kOk);
  EXPECT_EQ(ReadBytes(path), doc.bytes);
  EXPECT_FALSE(source->Reacquire());
  EXPECT_TRUE(FileSource::Open(path));
}

// The document's store over its file: its file pieces are not written again, its edits are;
// the store's source steps aside for the save, which reads moved file bytes itself.
TEST_F(JournaledSave, SavesTheStoreOverItsOwnFile) {
  const std::string path = folder.File("doc.bin");
  const Bytes old = Noise(300000, 7);
  struct Case {
    const char* what;
    std::function<void(ByteStore&, Bytes&)> edit;
    SaveMethod method;
  };
  const Case cases[] = {
      {"typed bytes",
       [](ByteStore& s, Bytes& b) {
         const uint8_t x[] = {1, 2, 3};
         ASSERT_TRUE(s.Replace(70000, 3, x, 3));
         std::copy(x, x + 3, b.begin() + 70000);
       },
       SaveMethod::kInPlace},
      {"a fill",
       [](ByteStore& s, Bytes& b) {
         ASSERT_TRUE(s.Fill(1000, 50000, 0xAB));
         std::fill(b.begin() + 1000, b.begin() + 51000, uint8_t{0xAB});
       },
       SaveMethod::kInPlace},
      {"file bytes moved over others",
       [](ByteStore& s, Bytes& b) {
         Bytes part(b.begin() + 200000, b.begin() + 250000);
         ASSERT_TRUE(s.Replace(10, part.size(), part.data(), part.size()));
         std::copy(part.begin(), part.end(), b.begin() + 10);
       },
       SaveMethod::kInPlace},  // copied into the add store by Replace: not a moved piece
      {"a file piece spliced elsewhere",
       [](ByteStore& s, Bytes& b) {
         PieceList moved;
         ASSERT_TRUE(s.Pieces(200000, 50000, &moved) && s.Splice(10, 50000, moved));
         std::copy(b.begin() + 200000, b.begin() + 250000, b.begin() + 10);
       },
       SaveMethod::kInPlace},  // read by the save from the file, which it does not overwrite
      {"a file piece spliced over its own source",
       [](ByteStore& s, Bytes& b) {
         PieceList moved;
         ASSERT_TRUE(s.Pieces(0, 50000, &moved) && s.Splice(20000, 50000, moved));
         Bytes part(b.begin(), b.begin() + 50000);
         std::copy(part.begin(), part.end(), b.begin() + 20000);
       },
       SaveMethod::kRewrite},
      {"inserted and erased",
       [](ByteStore& s, Bytes& b) {
         const uint8_t x[] = {9, 9};
         ASSERT_TRUE(s.Insert(5, x, 2) && s.Erase(100000, 777));
         b.insert(b.begin() + 5, x, x + 2);
         b.erase(b.begin() + 100000, b.begin() + 100777);
       },
       SaveMethod::kRewrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, old);
    auto owned = FileSource::Open(path);
    ASSERT_TRUE(owned);
    FileSource* source = owned.get();
    ByteStore store;
    ASSERT_TRUE(store.ResetToSource(std::move(owned)));
    Bytes expected = old;
    c.edit(store, expected);
    source->Release();
    const SaveResult r = SaveWithJournal(path.c_str(), ContentOfStore(store, true));
    EXPECT_EQ(r.status, SaveStatus::kOk);
    EXPECT_EQ(r.method, c.method);
    EXPECT_TRUE(ReadBytes(path) == expected);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.bin"});
  }
}

// Names that lead to one file are told apart from another file by identity, not by path.
TEST_F(JournaledSave, SameFileByIdentity) {
  const std::string path = folder.File("Original name.bin");
  WriteBytes(path, {1, 2, 3});
  WriteBytes(folder.File("copy.bin"), {1, 2, 3});
  ASSERT_TRUE(CreateHardLinkA(folder.File("hard.bin").c_str(), path.c_str(), nullptr));
  char shortName[MAX_PATH] = {};
  const DWORD n = GetShortPathNameA(path.c_str(), shortName, MAX_PATH);
  std::string spelled = path;
  std::replace(spelled.begin(), spelled.end(), '\\', '/');
  spelled.insert(spelled.rfind('/'), "/../" + folder.path().substr(folder.path().rfind('\\') + 1));

  EXPECT_TRUE(IsSameFile(path.c_str(), path.c_str()));
  EXPECT_TRUE(IsSameFile(path.c_str(), folder.File("hard.bin").c_str()));
  EXPECT_TRUE(IsSameFile(path.c_str(), spelled.c_str())) << spelled;
  if (n > 0 && n < MAX_PATH) {
    EXPECT_TRUE(IsSameFile(path.c_str(), shortName)) << shortName;
  }
  if (UnderWine()) {
    ASSERT_TRUE(MakeSymlink("Original name.bin", folder.File("link.bin")));
    EXPECT_TRUE(IsSameFile(folder.File("link.bin").c_str(), path.c_str()));
  }
  EXPECT_FALSE(IsSameFile(path.c_str(), folder.File("copy.bin").c_str()));
  EXPECT_FALSE(IsSameFile(path.c_str(), folder.File("missing.bin").c_str()));
}

}  // namespace

}  // namespace orvel::test
