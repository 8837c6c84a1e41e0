// File benchmarks: the open of a 64 GiB sparse file to a painted grid against that of a 4 KiB
// file; the working set after using the 64 GiB file (jumps, a search through all of it,
// typing) against that of the 4 KiB file; loading a 1 GiB file and saving it as a new file
// through the editor against the plain platform calls on the same bytes, and the memory the
// process holds after the load. The cases of a comparison are timed in alternation, round
// after round, and each keeps its best time, so that a busy machine slows all of them alike.
// The files live in a temporary folder that is removed at the end.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "bench_window.h"
#include "core/editor/grid_search.h"
#include "core/analysis/search.h"
#include "files/files.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace {

using orvel::GridWindow;

constexpr DWORD kChunk = 64u << 20;
constexpr int64_t kFileSize = int64_t{1} << 30;
constexpr int kRounds = 3;

// Best seconds of each case, timed in turn; prepare runs untimed before each case.
template <typename Prepare, typename... F>
std::vector<double> Compare(Prepare&& prepare, F&&... cases) {
  return orvel::bench::BestInTurns(kRounds, prepare, cases...);
}

bool WriteWhole(HANDLE f, const uint8_t* data, int64_t size) {
  for (int64_t done = 0; done < size;) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<int64_t>(size - done, kChunk));
    if (!WriteFile(f, data + done, want, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

bool MakeFile(const std::string& path, int64_t size) {
  std::vector<uint8_t> chunk(kChunk);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (int64_t done = 0; ok && done < size; done += kChunk) ok = WriteWhole(f, chunk.data(), kChunk);
  CloseHandle(f);
  return ok;
}

// The plain read: one ReadFile of the whole file into a fresh block.
void PlainRead(const std::string& path) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[kFileSize]);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD got = 0;
  ReadFile(f, block.get(), static_cast<DWORD>(kFileSize), &got, nullptr);
  CloseHandle(f);
  if (got != kFileSize) std::printf("short plain read: %lu bytes\n", got);
}

// The plain write: create, one WriteFile of all bytes, optionally flushed, close.
void PlainWrite(const std::string& path, const uint8_t* data, bool flush) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD wrote = 0;
  WriteFile(f, data, static_cast<DWORD>(kFileSize), &wrote, nullptr);
  if (flush) FlushFileBuffers(f);
  CloseHandle(f);
}

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1 << 20); }

// A file of size bytes that holds none: the file system keeps it sparse.
bool MakeSparseFile(const std::string& path, int64_t size) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = size;
  const bool ok = SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f);
  CloseHandle(f);
  return ok;
}

// The last message the editor showed, answered at once (a refused open must not wait).
std::string lastMessage;
int AnswerMessage(const char* text, const char*, UINT) {
  lastMessage = text;
  return IDOK;
}

// Open to a painted grid: the raw load of the file, then the paint it asks for, in a shown
// window. A 64 GiB file against a 4 KiB one: the open reads only what the window shows.
void OpenToPaint(GridWindow& g, orvel::Document& doc, const std::string& folder) {
  const std::string small = folder + "\\small.bin", huge = folder + "\\huge.bin";
  if (!MakeSparseFile(small, 4096) || !MakeSparseFile(huge, int64_t{64} << 30)) {
    std::printf("open to paint: could not create the files in %s\n", folder.c_str());
    return;
  }
  orvel::SetUserMessageHookForTesting(&AnswerMessage);
  lastMessage.clear();
  bool opened = true;
  const auto open = [&](const std::string& path) {
    opened = orvel::LoadBinaryFile(g, doc, path.c_str()) == 1 && opened;
    UpdateWindow(g.window);
  };
  const std::vector<double> t = Compare([&] { doc = orvel::Document{}; g.grid.ResizeBuffer(16); },
                                        [&] { open(small); }, [&] { open(huge); });
  orvel::SetUserMessageHookForTesting(nullptr);
  doc = orvel::Document{};
  if (!opened) {
    std::printf("open to a painted grid: the 64 GiB file was not opened (\"%s\"); 4 KiB %.6f s\n",
                lastMessage.c_str(), t[0]);
  } else {
    std::printf("open to a painted grid: 4 KiB %.6f s, 64 GiB sparse %.6f s: ratio %.3f"
                " (target <= 1.2)\n", t[0], t[1], t[1] / t[0]);
  }
  DeleteFileA(small.c_str());
  DeleteFileA(huge.c_str());
}

SIZE_T WorkingSet() {
  PROCESS_MEMORY_COUNTERS m{};
  GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
  return m.WorkingSetSize;
}

// The memory a large file costs in use: the working set after opening a 64 GiB sparse file,
// 1,000 jumps to random places (each painted), a search through all of it for bytes it does
// not hold, and 10,000 bytes typed at random places, against the working set with a 4 KiB
// file open and painted.
void WorkingSetInUse(GridWindow& g, orvel::Document& doc, const std::string& folder) {
  const std::string small = folder + "\\ws-small.bin", huge = folder + "\\ws-huge.bin";
  constexpr int64_t kHuge = int64_t{64} << 30;
  if (!MakeSparseFile(small, 4096) || !MakeSparseFile(huge, kHuge)) {
    std::printf("working set: could not create the files in %s\n", folder.c_str());
    return;
  }
  orvel::SetUserMessageHookForTesting(&AnswerMessage);
  const bool smallOpened = orvel::LoadBinaryFile(g, doc, small.c_str()) == 1;
  UpdateWindow(g.window);
  const SIZE_T smallSet = WorkingSet();
  const bool hugeOpened = orvel::LoadBinaryFile(g, doc, huge.c_str()) == 1;
  if (!smallOpened || !hugeOpened) {
    std::printf("working set: a file was not opened (\"%s\")\n", lastMessage.c_str());
  } else {
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto random = [&seed] {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      return static_cast<int64_t>(seed % kHuge);
    };
    for (int i = 0; i < 1000; ++i) {
      orvel::GoToOffset(g.grid, random());
      UpdateWindow(g.window);
    }
    orvel::SearchPattern pattern;
    orvel::ParseHexPattern("4F 52 56 4C", &pattern);
    orvel::GoToOffset(g.grid, 0);
    const auto started = orvel::bench::Clock::now();
    const orvel::SearchHit hit =
        orvel::FindFromCaret(g.grid, pattern, orvel::SearchDirection::kForward);
    const double searched = orvel::bench::SecondsSince(started);
    for (int i = 0; i < 10000; ++i) {
      orvel::GoToOffset(g.grid, random());
      SendMessageA(g.window, WM_CHAR, '4', 0);
      SendMessageA(g.window, WM_CHAR, '2', 0);
    }
    UpdateWindow(g.window);
    const SIZE_T hugeSet = WorkingSet();
    std::printf("working set: 4 KiB file %.1f MiB; 64 GiB file after 1,000 jumps, a search of all"
                " of it (%.1f s, %s) and 10,000 typed bytes %.1f MiB: %.1f MiB more (target <= 64)\n",
                MiB(smallSet), searched, hit.found() ? "found" : "not found", MiB(hugeSet),
                (static_cast<double>(hugeSet) - static_cast<double>(smallSet)) / (1 << 20));
  }
  orvel::SetUserMessageHookForTesting(nullptr);
  doc = orvel::Document{};
  g.grid.ResizeBuffer(16);
  DeleteFileA(small.c_str());
  DeleteFileA(huge.c_str());
}

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND parent = CreateBenchParent(instance, 800, 600);
  GridWindow* g = orvel::GridFromWindow(orvel::CreateGridFrame(instance, parent, 0, 0, 780, 560));
  orvel::Document doc;              // what the application would own beside the grid
  orvel::FileDialogs fileDialogs;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "orvel-files-bench";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string source = folder + "\\source.bin";
  const std::string saved = folder + "\\saved.bin";
  const std::string plain = folder + "\\plain.bin";
  if (g) {
    ShowWindow(parent, SW_SHOWNOACTIVATE);  // painted for real
    OpenToPaint(*g, doc, folder);
    WorkingSetInUse(*g, doc, folder);
    ShowWindow(parent, SW_HIDE);
  }
  if (!g || !MakeFile(source, kFileSize)) {
    std::printf("could not create the grid or the %lld-byte file in %s\n",
                static_cast<long long>(kFileSize), folder.c_str());
    return 1;
  }

  // Memory first, in a process that has not yet held any other large block.
  PROCESS_MEMORY_COUNTERS before{}, after{};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  if (orvel::LoadBinaryFile(*g, doc, source.c_str()) != 1) {
    std::printf("load failed\n");
    return 1;
  }
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  std::printf("memory after loading 1 GiB: working set %.1f MiB (%.1f before), private %.1f MiB"
              " (%.1f before); peak working set %.1f MiB; limit %.1f MiB\n",
              MiB(after.WorkingSetSize), MiB(before.WorkingSetSize), MiB(after.PagefileUsage),
              MiB(before.PagefileUsage), MiB(after.PeakWorkingSetSize),
              MiB(static_cast<SIZE_T>(kFileSize) + (SIZE_T{64} << 20)));

  // Load: the grid goes back to a small buffer before each load, so the old 1 GiB block is
  // not freed inside the timing (nor is the plain read's block kept).
  const std::vector<double> load = Compare([&] { g->grid.ResizeBuffer(16); },
                                           [&] { PlainRead(source); },
                                           [&] { orvel::LoadBinaryFile(*g, doc, source.c_str()); });
  std::printf("load 1 GiB: plain ReadFile %.3f s, LoadBinaryFile %.3f s: ratio %.3f (target <= 1.15)\n",
              load[0], load[1], load[1] / load[0]);

  // Save As of the loaded 1 GiB buffer to a new name: the editor writes a new file beside that
  // name (its bytes read from the document's file, which is in the system cache), flushes it
  // and moves it there, then holds the saved file as its document. Before each case the
  // document is the source file again and neither target exists (untimed), so every round
  // writes a whole new file; a Save onto the document's own unchanged file would write
  // nothing, and the journaled saves of changed files are measured in journal_save_win_bench.
  // Against a plain write of the same bytes from one block of memory to a new file.
  std::vector<uint8_t> block(kFileSize);
  orvel::LoadBinaryFile(*g, doc, source.c_str());
  g->grid.bytes().Read(0, block.data(), block.size());
  const uint8_t* bytes = block.data();
  bool savedOk = true;
  const std::vector<double> save = Compare(
      [&] {
        orvel::LoadBinaryFile(*g, doc, source.c_str());
        g->grid.SetFileName(saved.c_str());
        DeleteFileA(saved.c_str());
        DeleteFileA(plain.c_str());
      },
      [&] { PlainWrite(plain, bytes, false); }, [&] { PlainWrite(plain, bytes, true); },
      [&] { savedOk = orvel::SaveBinaryFile(*g, doc, fileDialogs, nullptr) == 1 && savedOk; });
  std::printf("save as of 1 GiB to a new file: plain WriteFile %.3f s, with FlushFileBuffers %.3f s,"
              " SaveBinaryFile %.3f s: ratio %.3f to the plain write, %.3f to the flushed one%s\n",
              save[0], save[1], save[2], save[2] / save[0], save[2] / save[1],
              savedOk ? "" : "  SAVE FAILED");

  doc = orvel::Document{};  // lets go of the saved file
  for (const std::string& p : {source, saved, plain}) DeleteFileA(p.c_str());
  RemoveDirectoryA(folder.c_str());
  DestroyWindow(parent);
  return 0;
}
