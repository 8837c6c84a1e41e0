// Reading from the disk, through the program's own path: the files are opened as a document
// opens its file (LoadBinaryFile into a grid, the other file of a comparison as a store over
// a FileSource), the search runs as Find runs it (FindFromCaret from the start) and the count
// of differences as the comparison counts it (DiffCounter, in steps of the size of its timer
// slices).
//   - a search through a 1 GiB file that is not in the system's file cache, its only match at
//     its end, against one sequential ReadFile of the file in large chunks;
//   - the count of the differences of two such 1 GiB files against one sequential read of
//     both;
//   - the same with the files in the cache, and the count against memcmp of the same bytes in
//     memory.
// The cases of a comparison are timed in alternation, round after round, and each keeps its
// best time. Before each case of the uncached comparisons the documents are opened again and
// the files taken out of the cache (untimed); the reads from the disk and from the cache are
// both printed, so the eviction can be seen to work. The files live in a temporary folder that
// is removed at the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "bench_window.h"
#include "cache_eviction.h"
#include "core/analysis/compare.h"
#include "core/editor/grid_search.h"
#include "core/analysis/search.h"
#include "files/file_source.h"
#include "files/files.h"
#include "grid/grid_window.h"

namespace {

using orvel::GridWindow;
using orvel::bench::DropFromCache;

constexpr int64_t kFileSize = int64_t{1} << 30;
constexpr DWORD kChunk = 64u << 20;
constexpr int kRounds = 5;  // reads from the disk vary more than those from memory
constexpr int kDifferences = 1000;
constexpr int64_t kCountStep = int64_t{16} << 20;  // what one of the comparison's slices counts
constexpr char kPatternHex[] = "4F 52 56 4C";
constexpr uint8_t kPattern[] = {0x4F, 0x52, 0x56, 0x4C};

template <typename Prepare, typename... F>
std::vector<double> Compare(Prepare&& prepare, F&&... cases) {
  return orvel::bench::BestInTurns(kRounds, prepare, cases...);
}

// Neighbouring bytes of the files differ by 31 or 32, so the pattern (whose neighbours do not)
// is only where it is written: in the last bytes.
uint8_t ByteAt(int64_t i) { return static_cast<uint8_t>(i * 31 + (i >> 12)); }

int64_t DifferenceAt(int i) { return int64_t{i} * (kFileSize / kDifferences) + 12345; }

// The 1 GiB file, the pattern in its last bytes; with differences, kDifferences single bytes
// changed at scattered places. Written and flushed.
bool MakeFile(const std::string& path, bool differences) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::vector<uint8_t> chunk(kChunk);
  bool ok = true;
  for (int64_t at = 0; ok && at < kFileSize; at += kChunk) {
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = ByteAt(at + int64_t(i));
    if (at + kChunk == kFileSize)
      std::memcpy(chunk.data() + kChunk - sizeof kPattern, kPattern, sizeof kPattern);
    for (int d = 0; differences && d < kDifferences; ++d)
      if (DifferenceAt(d) >= at && DifferenceAt(d) < at + kChunk) chunk[DifferenceAt(d) - at] ^= 0x5A;
    DWORD wrote = 0;
    ok = WriteFile(f, chunk.data(), kChunk, &wrote, nullptr) && wrote == kChunk;
  }
  ok = FlushFileBuffers(f) && ok;
  CloseHandle(f);
  return ok;
}

// The yardstick: the whole file read from its start in kChunk ReadFile calls into block (or,
// with keep, into keep, which holds the whole file).
int64_t ReadSequentially(const std::string& path, uint8_t* block, uint8_t* keep = nullptr) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  int64_t done = 0;
  for (DWORD got = 0;; done += got) {
    if (!ReadFile(f, keep ? keep + done : block, kChunk, &got, nullptr) || got == 0) break;
  }
  CloseHandle(f);
  return done;
}

int (*volatile memcmpCall)(const void*, const void*, size_t) = std::memcmp;

// memcmp over the stretches between the known differences, each of which must be equal, and
// the differing bytes themselves: the same comparison as the count, on bytes in memory.
bool EqualBetweenDifferences(const uint8_t* a, const uint8_t* b) {
  int64_t from = 0;
  bool ok = true;
  for (int d = 0; d <= kDifferences; ++d) {
    const int64_t to = d < kDifferences ? DifferenceAt(d) : kFileSize;
    ok = memcmpCall(a + from, b + from, size_t(to - from)) == 0 && ok;
    if (d < kDifferences) ok = a[to] != b[to] && ok;
    from = to + 1;
  }
  return ok;
}

struct Bench {
  GridWindow& ours;
  GridWindow& theirs;
  orvel::Document doc;
  std::string a, b;
  std::unique_ptr<uint8_t[]> block{new uint8_t[kChunk]};

  // The document opened as File > Open opens it.
  bool OpenDocument() { return orvel::LoadBinaryFile(ours, doc, a.c_str()) == 1; }
  // The other file opened as File > Compare with opens it (start offset 0).
  bool OpenOther() {
    std::unique_ptr<orvel::FileSource> source = orvel::FileSource::Open(b);
    return source && theirs.grid.ReplaceWithSource(orvel::SkipSourceBytes(std::move(source), 0));
  }
  bool Drop(const std::string& path) {
    if (DropFromCache(path)) return true;
    std::printf("could not take %s out of the cache\n", path.c_str());
    return false;
  }

  bool Read(const std::string& path) { return ReadSequentially(path, block.get()) == kFileSize; }

  bool Search() {
    orvel::SearchPattern pattern;
    orvel::ParseHexPattern(kPatternHex, &pattern);
    orvel::GoToOffset(ours.grid, 0);
    const orvel::SearchHit hit =
        orvel::FindFromCaret(ours.grid, pattern, orvel::SearchDirection::kForward);
    return hit.offset == kFileSize - int64_t(sizeof kPattern) && !hit.wrapped;
  }

  bool Count() {
    const orvel::DiffSides sides(ours.grid.bytes(), theirs.grid.bytes());
    orvel::DiffCounter counter(sides);
    while (!counter.Step(kCountStep)) {
    }
    return !counter.Failed() && counter.Runs() == uint64_t(kDifferences);
  }
};

const char* Wrong(bool right) { return right ? "" : "  WRONG RESULT"; }

void SearchCases(Bench& b) {
  bool read = true, found = true;
  const auto readCase = [&] { read = b.Read(b.a) && read; };
  const auto searchCase = [&] { found = b.Search() && found; };
  const std::vector<double> cold =
      Compare([&] { b.OpenDocument() && b.Drop(b.a); }, readCase, searchCase);
  const std::vector<double> warm = Compare([&] { b.OpenDocument(); }, readCase, searchCase);
  std::printf("1 GiB file, one sequential ReadFile in %lu MiB chunks: from the disk %.3f s, from"
              " the system cache %.3f s (%.1f times as long from the disk)%s\n",
              kChunk >> 20, cold[0], warm[0], cold[0] / warm[0], Wrong(read));
  std::printf("search of a 1 GiB file not in the cache, only match at its end: %.3f s: ratio"
              " %.2f to the read (target <= 1.25)%s\n",
              cold[1], cold[1] / cold[0], Wrong(found));
  std::printf("  in the cache: %.3f s: ratio %.2f to the read\n", warm[1], warm[1] / warm[0]);
}

void CountCases(Bench& b) {
  bool read = true, counted = true;
  const auto readCase = [&] { read = b.Read(b.a) && b.Read(b.b) && read; };
  const auto countCase = [&] { counted = b.Count() && counted; };
  const std::vector<double> cold = Compare(
      [&] { b.OpenDocument() && b.OpenOther() && b.Drop(b.a) && b.Drop(b.b); }, readCase,
      countCase);
  std::printf("count of the differences of two 1 GiB files not in the cache (%d differences):"
              " both read %.3f s, count %.3f s: ratio %.2f (target <= 1.25)%s%s\n",
              kDifferences, cold[0], cold[1], cold[1] / cold[0], Wrong(read), Wrong(counted));

  // In the cache, against memcmp of the same bytes held in memory.
  std::unique_ptr<uint8_t[]> inA(new uint8_t[kFileSize]), inB(new uint8_t[kFileSize]);
  read = ReadSequentially(b.a, nullptr, inA.get()) == kFileSize &&
         ReadSequentially(b.b, nullptr, inB.get()) == kFileSize;
  bool equal = true;
  const std::vector<double> warm = Compare(
      [&] { b.OpenDocument() && b.OpenOther(); },
      [&] { equal = EqualBetweenDifferences(inA.get(), inB.get()) && equal; }, readCase,
      countCase);
  std::printf("  in the cache: memcmp of the same bytes in memory %.3f s, both read %.3f s,"
              " count %.3f s: ratio %.2f to memcmp (target <= 1.5), %.2f to the read%s%s%s\n",
              warm[0], warm[1], warm[2], warm[2] / warm[0], warm[2] / warm[1], Wrong(read),
              Wrong(counted), Wrong(equal));
}

}  // namespace

int main() {
  if (!orvel::bench::UnderWine()) {
    std::printf("not under Wine: files cannot be taken out of the cache here; nothing measured\n");
    return 0;
  }
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND parent = CreateBenchParent(instance, 800, 600);
  GridWindow* ours = orvel::GridFromWindow(orvel::CreateGridFrame(instance, parent, 0, 0, 780, 280));
  GridWindow* theirs =
      orvel::GridFromWindow(orvel::CreateGridFrame(instance, parent, 0, 280, 780, 280));
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "orvel-uncached-bench";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string a = folder + "\\a.bin", b = folder + "\\b.bin";
  int status = 0;
  if (!ours || !theirs || !MakeFile(a, false) || !MakeFile(b, true)) {
    std::printf("could not create the grids or the 1 GiB files in %s\n", folder.c_str());
    status = 1;
  } else {
    theirs->grid.SetReadOnly(true);
    Bench bench{*ours, *theirs, {}, a, b};
    SearchCases(bench);
    CountCases(bench);
    bench.doc = orvel::Document{};  // lets go of the files
  }
  // The other grid's store owns its file: it lets go of it only for a content of its own.
  if (theirs) theirs->grid.ReplaceBuffer(std::make_unique<uint8_t[]>(16), 16);
  for (const std::string& p : {a, b}) DeleteFileA(p.c_str());
  RemoveDirectoryA(folder.c_str());
  DestroyWindow(parent);
  return status;
}
