// Save benchmarks: the journaled save (files/journaled_save.h) against the yardsticks of one
// run, each case timed in alternation round after round and keeping its best time:
//   - three changed bytes in a 64 GiB sparse file against three in a 4 KiB file;
//   - 1 GiB after one byte inserted at its start against a flushed plain write of 1 GiB;
//   - 1 GiB after an Xor of all of it against the same plain write.
// The new content is read from the file being saved, as the document's store reads it, so the
// save also pays for keeping the bytes it still needs. The files live in a temporary folder
// that is removed at the end.
//
// The plain write is printed twice: over an existing file of the same name (CREATE_ALWAYS),
// and as a new file where none was. On an ext4 disk the second costs about 2.5 times the first
// (new blocks are allocated and journaled), and a save that changes most of a large file has
// to write one such new file (its journal or its copy) besides writing the file itself in
// place (which is cheap: its blocks exist).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "files/journaled_save.h"

namespace {

using orvel::SaveContent;
using orvel::SaveStatus;

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr DWORD kChunk = 64u << 20;
constexpr int kRounds = 3;

// Best seconds of each case, timed in turn; prepare runs untimed before each case.
template <typename Prepare, typename... F>
std::vector<double> Compare(Prepare&& prepare, F&&... cases) {
  return orvel::bench::BestInTurns(kRounds, prepare, cases...);
}

std::vector<uint8_t> Chunk() {
  std::vector<uint8_t> chunk(kChunk);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  return chunk;
}

// A file of size bytes: written (sparse: only its length set, so it is all holes), flushed.
bool MakeFile(const std::string& path, int64_t size, bool sparse) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  if (sparse) {
    LARGE_INTEGER end;
    end.QuadPart = size;
    ok = SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f);
  } else {
    static const std::vector<uint8_t> chunk = Chunk();
    for (int64_t done = 0; ok && done < size;) {
      const DWORD want = static_cast<DWORD>(std::min<int64_t>(size - done, kChunk));
      DWORD wrote = 0;
      ok = WriteFile(f, chunk.data(), want, &wrote, nullptr) && wrote == want;
      done += want;
    }
  }
  // On the disk before the timing starts: pages of the last case still being written back
  // would slow the next case's writes.
  ok = FlushFileBuffers(f) && ok;
  CloseHandle(f);
  return ok;
}

// The plain write: create (over an existing file of that name, if any), write every byte,
// flush, close.
void PlainWrite(const std::string& path, int64_t size) {
  static const std::vector<uint8_t> chunk = Chunk();
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  for (int64_t done = 0; done < size;) {
    const DWORD want = static_cast<DWORD>(std::min<int64_t>(size - done, kChunk));
    DWORD wrote = 0;
    if (!WriteFile(f, chunk.data(), want, &wrote, nullptr) || wrote == 0) break;
    done += wrote;
  }
  FlushFileBuffers(f);
  CloseHandle(f);
}

// Reads the file's own bytes, as a store over it does; its own handle, shared for writing.
class FileReader {
 public:
  explicit FileReader(const std::string& path)
      : h_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~FileReader() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  bool Read(int64_t offset, uint8_t* out, size_t n) const {
    while (n > 0) {
      OVERLAPPED ov{};
      ov.Offset = static_cast<DWORD>(offset);
      ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(n, kChunk));
      if (!ReadFile(h_, out, want, &got, &ov) || got == 0) return false;
      out += got;
      offset += got;
      n -= got;
    }
    return true;
  }

 private:
  HANDLE h_;
};

// Three bytes at the start, the middle and the end of a file of size bytes.
SaveContent ThreeBytes(const FileReader& file, int64_t size) {
  const int64_t at[] = {0, size / 2, size - 1};
  SaveContent c;
  c.length = size;
  c.spans = {{-1, 1}, {1, at[1] - 1}, {-1, 1}, {at[1] + 1, at[2] - at[1] - 1}, {-1, 1}};
  c.read = [&file, at](int64_t offset, uint8_t* out, size_t n) {
    if (!file.Read(offset, out, n)) return false;
    for (const int64_t a : at)
      if (a >= offset && a < offset + static_cast<int64_t>(n)) out[a - offset] ^= 0x5A;
    return true;
  };
  return c;
}

bool Report(const char* what, SaveStatus status) {
  if (status == SaveStatus::kOk) return true;
  std::printf("%s: the save failed (status %d, error %lu)\n", what, static_cast<int>(status),
              GetLastError());
  return false;
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "orvel-journal-bench";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string sparse = folder + "\\sparse.bin";
  const std::string small = folder + "\\small.bin";
  const std::string big = folder + "\\big.bin";
  const std::string plain = folder + "\\plain.bin";
  int status = 0;

  // Three bytes: the sparse file keeps its holes; both saves write three bytes and a journal.
  if (!MakeFile(sparse, 64 * kGiB, true) || !MakeFile(small, 4096, false)) {
    std::printf("could not create the files in %s\n", folder.c_str());
    return 1;
  }
  {
    const FileReader sparseFile(sparse), smallFile(small);
    const SaveContent inSparse = ThreeBytes(sparseFile, 64 * kGiB);
    const SaveContent inSmall = ThreeBytes(smallFile, 4096);
    SaveStatus a = SaveStatus::kOk, b = SaveStatus::kOk;
    const std::vector<double> three = Compare(
        [] {}, [&] { a = orvel::SaveWithJournal(small.c_str(), inSmall).status; },
        [&] { b = orvel::SaveWithJournal(sparse.c_str(), inSparse).status; });
    if (!Report("4 KiB", a) || !Report("64 GiB sparse", b)) status = 1;
    std::printf("save of 3 changed bytes: 4 KiB file %.2f ms, 64 GiB sparse file %.2f ms: "
                "ratio %.2f (target <= 2)\n",
                three[0] * 1e3, three[1] * 1e3, three[1] / three[0]);
  }
  DeleteFileA(sparse.c_str());

  // 1 GiB, one byte inserted at the start (the whole file moves by one byte), and an Xor of
  // all of it. Each case starts from the same freshly written and flushed file.
  if (!MakeFile(big, kGiB, false)) {
    std::printf("could not create the 1 GiB file in %s\n", folder.c_str());
    return 1;
  }
  const std::string fresh = folder + "\\fresh.bin";
  const auto prepare = [&] {
    MakeFile(big, kGiB, false);
    DeleteFileA(fresh.c_str());
  };
  const auto inserted = [&](const FileReader& file) {
    SaveContent c;
    c.length = kGiB + 1;
    c.spans = {{-1, 1}, {0, kGiB}};
    c.read = [&file](int64_t offset, uint8_t* out, size_t n) {
      if (offset == 0) {
        *out++ = 0xEE;
        --n;
      } else {
        --offset;
      }
      return n == 0 || file.Read(offset, out, n);
    };
    return c;
  };
  const auto xored = [&](const FileReader& file) {
    SaveContent c;
    c.length = kGiB;
    c.spans = {{-1, kGiB}};
    c.read = [&file](int64_t offset, uint8_t* out, size_t n) {
      if (!file.Read(offset, out, n)) return false;
      for (size_t i = 0; i < n; ++i) out[i] ^= 0xFF;
      return true;
    };
    return c;
  };
  struct Case {
    const char* what;
    std::function<SaveContent(const FileReader&)> content;
    const char* target;
  };
  const Case cases[] = {
      {"after a byte inserted at its start", inserted, "1.5"},
      {"after an Xor of all of it", xored, "2.2"},
  };
  for (const Case& c : cases) {
    SaveStatus s = SaveStatus::kOk;
    const std::vector<double> t = Compare(
        prepare, [&] { PlainWrite(plain, kGiB); }, [&] { PlainWrite(fresh, kGiB); },
        [&] {
          const FileReader file(big);
          s = orvel::SaveWithJournal(big.c_str(), c.content(file)).status;
        });
    if (!Report(c.what, s)) status = 1;
    std::printf("save of 1 GiB %s: flushed plain write %.3f s (as a new file %.3f s), save "
                "%.3f s: ratio %.2f (target <= %s); %.2f to the new file\n",
                c.what, t[0], t[1], t[2], t[2] / t[0], c.target, t[2] / t[1]);
  }

  for (const std::string& p : {sparse, small, big, plain, fresh}) DeleteFileA(p.c_str());
  RemoveDirectoryA(folder.c_str());
  return status;
}
