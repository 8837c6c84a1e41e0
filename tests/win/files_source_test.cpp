// The file as the store's source: positioned reads past every 32-bit edge of a sparse file,
// the sharing while it is held, and a file changed underneath by a program that the sharing
// does not bind (a native Linux program under Wine). The spill file beside it.
#include <windows.h>
#include <winioctl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/store/piece_store.h"
#include "files/file_source.h"
#include "files/temp_spill_file.h"
#include "files_dialogs_support.h"
#include "unix_files.h"

namespace orvel::test {

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// The byte at position p of the marked blocks: every 32-bit half of p shows in it, so a read
// that lost the high half or wrapped lands on other bytes.
uint8_t Tag(int64_t p) {
  const auto u = static_cast<uint64_t>(p);
  return static_cast<uint8_t>(0x80 | ((u ^ (u >> 7) ^ (u >> 32) * 13) & 0x7F));
}

// A sparse file of size bytes, zero except for 64 bytes of Tag around each of the marks.
// Made with the plain platform calls (a moved file pointer, not a positioned read).
class SparseFile {
 public:
  SparseFile(const std::string& path, int64_t size, std::vector<int64_t> marks)
      : size_(size), marks_(std::move(marks)) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(f, INVALID_HANDLE_VALUE);
    DWORD unused = 0;
    DeviceIoControl(f, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f));
    for (const int64_t m : marks_) {
      const int64_t start = std::max<int64_t>(0, m - 32), end = std::min(size, m + 32);
      std::vector<uint8_t> block;
      for (int64_t p = start; p < end; ++p) block.push_back(Tag(p));
      at.QuadPart = start;
      DWORD wrote = 0;
      EXPECT_TRUE(SetFilePointerEx(f, at, nullptr, FILE_BEGIN) &&
                  WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &wrote, nullptr) &&
                  wrote == block.size());
    }
    CloseHandle(f);
  }
  // The n bytes the file holds at offset.
  std::vector<uint8_t> Expected(int64_t offset, size_t n) const {
    std::vector<uint8_t> bytes(n, 0);
    const int64_t end = offset + static_cast<int64_t>(n);
    for (const int64_t m : marks_)
      for (int64_t p = std::max(offset, m - 32); p < std::min(end, m + 32); ++p)
        bytes[static_cast<size_t>(p - offset)] = Tag(p);
    return bytes;
  }
  int64_t size() const { return size_; }

 private:
  int64_t size_;
  std::vector<int64_t> marks_;
};

class FileSourceTest : public testing::Test {
 protected:
  TempFolder folder;
};

}  // namespace

TEST_F(FileSourceTest, ReadsAtEveryThirtyTwoBitEdgeOfASparseFile) {
  const int64_t size = 20 * kGiB;
  const std::vector<int64_t> edges = {INT32_MAX, int64_t{1} << 31, (int64_t{1} << 32) - 1,
                                      int64_t{1} << 32, (int64_t{1} << 32) + 1, size - 1};
  const std::string path = folder.File("sparse.bin");
  const SparseFile file(path, size, edges);
  std::unique_ptr<FileSource> source = FileSource::Open(path);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Length(), size);

  struct Read {
    int64_t offset;
    size_t n;
  };
  std::vector<Read> reads;
  for (const int64_t e : edges)
    reads.push_back({e - 16, static_cast<size_t>(std::min<int64_t>(32, size - (e - 16)))});
  reads.push_back({size - 1, 1});  // the last byte
  // Longer than one call reads: across 2^32 in two calls.
  reads.push_back({(int64_t{1} << 32) - (32 << 20), (64u << 20) + 64});
  for (const Read& r : reads) {
    SCOPED_TRACE(r.offset);
    std::vector<uint8_t> got(r.n, 0xEE);
    ASSERT_TRUE(source->ReadAt(r.offset, got.data(), r.n));
    EXPECT_TRUE(got == file.Expected(r.offset, r.n));
  }
  // Outside the file: refused, and the source stays good.
  uint8_t two[2];
  EXPECT_FALSE(source->ReadAt(size - 1, two, 2));
  EXPECT_FALSE(source->ReadAt(-1, two, 1));
  EXPECT_TRUE(source->ReadAt(size, two, 0));
  EXPECT_FALSE(source->Failed());
  EXPECT_TRUE(source->Check());
}

// While the source holds the file, other programs may read it but not write, rename or
// delete it. Orvel's own save takes the handle away first, and gives it back when it wrote
// nothing; a file written meanwhile is not taken back.
TEST_F(FileSourceTest, SharesForReadingAndStepsAsideForTheSave) {
  const std::string path = folder.File("held.bin");
  WriteBytes(path, Pattern(100));
  std::unique_ptr<FileSource> source = FileSource::Open(path);
  ASSERT_NE(source, nullptr);

  HANDLE reader = OpenForReading(path);  // as a second Orvel would open it
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(MoveFileA(path.c_str(), folder.File("moved.bin").c_str()));

  uint8_t byte = 0;
  source->Release();
  EXPECT_FALSE(source->ReadAt(5, &byte, 1));  // nothing is read while the save has the file
  EXPECT_FALSE(source->Failed());
  writer = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);  // wrote nothing
  ASSERT_TRUE(source->Reacquire());
  ASSERT_TRUE(source->ReadAt(5, &byte, 1));
  EXPECT_EQ(byte, 5);

  source->Release();
  WriteBytes(path, Pattern(100, 1));  // another content of the same size
  EXPECT_FALSE(source->Reacquire());
  EXPECT_TRUE(source->Failed());
}

// A change that the sharing cannot stop: the source serves no byte read after it (the page
// that a read would bring is refused, not mixed), Check reports it, and it keeps failing.
TEST_F(FileSourceTest, FailsOnAFileChangedUnderneath) {
  if (!UnderWine()) GTEST_SKIP() << "native Linux writes are made through Wine";
  struct Case {
    const char* name;
    std::function<bool(const std::string& path, const TempFolder& folder)> change;
    // What a read through the held handle does right after the change: the handle itself
    // sees it, or it still reaches the old file (unchanged, only no longer at that name), or
    // that depends on the platform.
    enum { kRefused, kOldBytes, kEither } read;
  };
  const Case cases[] = {
      {"rewritten in place, same size",
       [](const std::string& p, const TempFolder&) { return WriteFromUnix(p, 10, "XY"); },
       Case::kRefused},
      {"cut short",
       [](const std::string& p, const TempFolder&) { return WriteFromUnix(p, 100, "", true); },
       Case::kRefused},
      {"grown",
       [](const std::string& p, const TempFolder&) { return WriteFromUnix(p, 4096, "tail"); },
       Case::kRefused},
      {"replaced under its name",
       [](const std::string& p, const TempFolder& f) {
         WriteBytes(f.File("other.bin"), Pattern(4096, 9));
         return RenameFromUnix(f.File("other.bin"), p);
       },
       Case::kOldBytes},
      {"deleted",
       [](const std::string& p, const TempFolder&) {
         RemoveEntry(p);
         return StatOf(p).ok == false;
       },
       Case::kEither},  // Wine refuses it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("changed.bin");
    WriteBytes(path, Pattern(4096));
    AgeFile(path);
    std::unique_ptr<FileSource> source = FileSource::Open(path);
    ASSERT_NE(source, nullptr);
    std::vector<uint8_t> page(64);
    ASSERT_TRUE(source->ReadAt(0, page.data(), page.size()));
    ASSERT_TRUE(source->Check());

    ASSERT_TRUE(c.change(path, folder));
    const bool read = source->ReadAt(0, page.data(), page.size());
    if (c.read == Case::kRefused) EXPECT_FALSE(read);
    if (c.read == Case::kOldBytes) EXPECT_TRUE(read && page == Pattern(64));
    EXPECT_FALSE(source->Check());
    EXPECT_TRUE(source->Failed());
    EXPECT_FALSE(source->ReadAt(0, page.data(), page.size()));
    source.reset();
    RemoveEntry(path);
  }
}

// The add store's spill file: only the user can open it, it takes and gives back bytes at
// positions past 4 GiB, and it is gone once it is closed.
TEST_F(FileSourceTest, SpillFileIsPrivateAndGoesWithItsOwner) {
  std::unique_ptr<TempSpillFile> spill = TempSpillFile::Create(folder.path());
  ASSERT_NE(spill, nullptr);
  const std::string path = spill->path();
  if (UnderWine()) {
    const UnixStat st = StatOf(path);
    ASSERT_TRUE(st.ok);
    EXPECT_EQ(st.permissions() & 0077, 0u) << std::oct << st.permissions();
  }
  const std::vector<uint8_t> first = Pattern(300, 1), distant = Pattern(5000, 2);
  const int64_t distantAt = (int64_t{1} << 32) + 5;
  ASSERT_TRUE(spill->WriteAt(0, first.data(), first.size()));
  ASSERT_TRUE(spill->WriteAt(distantAt, distant.data(), distant.size()));
  std::vector<uint8_t> got(distant.size());
  ASSERT_TRUE(spill->ReadAt(distantAt, got.data(), got.size()));
  EXPECT_EQ(got, distant);
  got.resize(first.size());
  ASSERT_TRUE(spill->ReadAt(0, got.data(), got.size()));
  EXPECT_EQ(got, first);
  EXPECT_FALSE(spill->ReadAt(distantAt + 4000, got.data(), 2000));  // past what was written

  std::unique_ptr<TempSpillFile> second = TempSpillFile::Create(folder.path());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->path(), path);
  spill.reset();
  second.reset();
  EXPECT_TRUE(folder.Names().empty());
}

// The store spills its add-store bytes past the bound into such files: private while the
// store lives, read back byte-exact, gone with the store.
TEST_F(FileSourceTest, StoreSpillsIntoAPrivateFileThatGoesWithIt) {
  std::vector<uint8_t> expected;
  {
    ByteStore store(ByteStoreLimits{size_t{1} << 20, int64_t{1} << 20},
                     TempSpillFiles(folder.path()));
    for (int i = 0; i < 32; ++i) {
      const std::vector<uint8_t> part = Pattern(256u << 10, static_cast<uint8_t>(i * 7));
      ASSERT_TRUE(store.Insert(store.Length(), part.data(), part.size()));
      expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_GT(store.SpilledBytes(), 0);
    const std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 1u);
    if (UnderWine()) {
      const UnixStat st = StatOf(folder.File(names[0]));
      EXPECT_EQ(st.permissions() & 0077, 0u) << std::oct << st.permissions();
    }
    std::vector<uint8_t> got(expected.size());
    ASSERT_TRUE(store.Read(0, got.data(), got.size()));
    EXPECT_TRUE(got == expected);
    EXPECT_FALSE(store.SourceFailed());
  }
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace orvel::test
