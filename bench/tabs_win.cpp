// Tabs benchmark, on the real main window (RunStartup, as the program starts):
//  - a switch to another tab up to a fully painted grid, against a full repaint of the grid
//    showing one document (target: at most 1.2 times);
//  - the memory of 100 open 20 GiB sparse files against one (target: at most 100 MiB more);
//  - a drop of 100 files, per file, against a drop of one (target: at most 1.5 times).
// The cases of each comparison are timed in turns and keep their best time.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "bench_timer.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace {

using orvel::App;
using orvel::bench::BestInTurns;

constexpr int kFiles = 100;
constexpr int64_t kSparseSize = int64_t{20} << 30;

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

double MiB(double bytes) { return bytes / (1 << 20); }

// Private bytes and working set together: what the open documents cost the process.
double MemoryUsed() {
  PROCESS_MEMORY_COUNTERS m{};
  GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
  return static_cast<double>(m.PagefileUsage);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void Drop(App& app, const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  list += '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* d = static_cast<DROPFILES*>(GlobalLock(h));
  d->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(h);
  SendMessageA(app.mainWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0);
  UpdateWindow(app.mainWindow);
}

// Every tab closed (none is modified): one empty "New file" is left.
void CloseAll(App& app) {
  while (app.tabs.list.Count() > 1) orvel::CloseDocument(app, app.tabs.list.Active());
  orvel::CloseDocument(app, app.tabs.list.Active());
}

int AnswerOk(const char*, const char*, UINT) { return IDOK; }

}  // namespace

int main() {
  orvel::SetUserMessageHookForTesting(&AnswerOk);
  DeleteFileA("C:\\windows\\Orvel.ini");  // a start of its own: no stored documents
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "orvel-tabs-bench";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(folder + "\\sparse" + std::to_string(i) + ".bin");
    if (!MakeSparseFile(files.back(), kSparseSize)) {
      std::printf("could not create %s\n", files.back().c_str());
      return 1;
    }
  }
  App app;
  if (!orvel::RunStartup(app, GetModuleHandleA(nullptr), "\"C:\\Orvel.exe\"", false)) {
    std::printf("the main window could not be made\n");
    return 1;
  }
  SetWindowPos(app.mainWindow, nullptr, 0, 0, 1280, 1000, SWP_NOZORDER);
  Pump();
  orvel::GridWindow* g = app.grid();

  // Memory: one open and painted file, then all of them.
  Drop(app, {files[0]});
  Pump();
  const double one = MemoryUsed();
  Drop(app, files);
  Pump();
  const double hundred = MemoryUsed();
  std::printf("memory: 1 open 20 GiB sparse file %.1f MiB, %d open %.1f MiB: %.1f MiB more"
              " (target <= 100); %zu tabs\n",
              MiB(one), kFiles, MiB(hundred), MiB(hundred - one), app.tabs.list.Count());

  // A switch to another tab up to a painted window, against a full repaint of the grid showing
  // one document (the measure of the target), and against a full repaint of the whole window
  // (frame, toolbar, strip, grid and status bar): with the 100 tabs open, and with two. A switch
  // also repaints the title, the tab strip (the platform's tab control paints every tab) and
  // the status bar, which the grid's own repaint does not.
  const auto timeSwitch = [&](const char* what) {
    const orvel::DocumentId first = app.tabs.list.AtIndex(0), second = app.tabs.list.AtIndex(1);
    bool atFirst = app.tabs.list.Active() == first;
    const std::vector<double> t = BestInTurns(
        200, [] {},
        [&] {
          orvel::SwitchToDocument(app, atFirst ? second : first);
          atFirst = !atFirst;
          UpdateWindow(app.mainWindow);
        },
        [&] {
          InvalidateRect(g->window, nullptr, FALSE);
          InvalidateRect(g->header, nullptr, FALSE);
          UpdateWindow(app.mainWindow);
        },
        [&] {
          RedrawWindow(app.mainWindow, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        },
        [&] {
          InvalidateRect(app.tabs.strip, nullptr, FALSE);
          UpdateWindow(app.tabs.strip);
        });
    std::printf("tab switch to a painted window, %s: %.6f s; full repaint of the grid %.6f s:"
                " ratio %.3f (target <= 1.2); full repaint of the window %.6f s: ratio %.3f;"
                " the tab strip's own repaint %.6f s\n",
                what, t[0], t[1], t[0] / t[1], t[2], t[0] / t[2], t[3]);
  };
  timeSwitch("100 tabs");
  CloseAll(app);
  Drop(app, {files[0], files[1]});
  Pump();
  timeSwitch("2 tabs");

  // Opening by a drop: 100 files at once, per file, against one file.
  const std::vector<std::string> single = {files[0]};
  const std::vector<double> open = BestInTurns(
      5, [&] { CloseAll(app); Pump(); }, [&] { Drop(app, single); }, [&] { Drop(app, files); });
  const double perFile = open[1] / kFiles;
  std::printf("drop of 1 file %.6f s, of %d files %.6f s (%.6f s per file): ratio %.3f"
              " (target <= 1.5)\n", open[0], kFiles, open[1], perFile, perFile / open[0]);

  CloseAll(app);
  app.tabs.list.Count();
  SendMessageA(app.mainWindow, WM_CLOSE, 0, 0);
  Pump();
  for (const std::string& f : files) DeleteFileA(f.c_str());
  RemoveDirectoryA(folder.c_str());
  DeleteFileA("C:\\windows\\Orvel.ini");
  orvel::SetUserMessageHookForTesting(nullptr);
  return 0;
}
