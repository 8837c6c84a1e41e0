// Start-up benchmark: Orvel.exe against a minimal program that shows one window
// (minimal_window.exe), both started from here in the same Wine prefix, in alternation.
// Each start is timed from CreateProcess to two points:
//  - shown: a top-level window of the new process (not a dialog) is visible with a title;
//  - ready: that window has been painted and its thread has reached a message loop (a WM_NULL
//    sent to it has come back), so the program answers the user.
// Between starts each program is closed with WM_CLOSE and waited for. The settings file is
// removed first; Orvel's first, untimed start (which answers the message about the missing
// start-up file) writes it, and every timed start reads it and opens no file.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 21;
constexpr double kTarget = 1.3;
constexpr DWORD kTimeoutMs = 20000;
constexpr DWORD kSettleMs = 100;

struct Timing {
  double shown = 0;
  double ready = 0;
  bool ok = false;
};

struct Finder {
  DWORD pid;
  HWND shown = nullptr;   // the main window, once visible with a title
  HWND message = nullptr; // a message box or dialog captioned "Error"
};

BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<Finder*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != f->pid || !IsWindowVisible(window)) return TRUE;
  // GetWindowTextA reads another process's title without sending it a message.
  char title[64] = {}, cls[16] = {};
  GetWindowTextA(window, title, sizeof title);
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0) {
    if (std::strcmp(title, "Error") == 0) f->message = window;
  } else if (title[0] != 0) {
    f->shown = window;
  }
  return TRUE;
}

std::string Directory() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = path;
  return dir.substr(0, dir.find_last_of("\\/") + 1);
}

// One start of program to its shown and ready points, then its close. answerErrors: a
// message captioned "Error" is answered OK (the first start, without settings); in a timed
// start it makes the start fail.
Timing TimeStart(const std::string& program, bool answerErrors) {
  Timing t;
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  const auto t0 = Clock::now();
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi)) {
    std::printf("cannot start %s (error %lu)\n", program.c_str(), GetLastError());
    return t;
  }
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
  Finder f{pi.dwProcessId};
  while (since() * 1000 < kTimeoutMs) {
    f.shown = f.message = nullptr;
    EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&f));
    if (f.message) {
      if (!answerErrors) break;
      PostMessageA(f.message, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    if (f.shown) break;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(1);
  }
  if (f.shown) {
    t.shown = since();
    DWORD_PTR result = 0;
    t.ok = SendMessageTimeoutA(f.shown, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &result) != 0;
    t.ready = since();
    PostMessageA(f.shown, WM_CLOSE, 0, 0);
  } else {
    std::printf("%s showed no window%s\n", program.c_str(), f.message ? " (an error message)" : "");
  }
  if (WaitForSingleObject(pi.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    t.ok = false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Sleep(kSettleMs);  // the ended process's windows and server state are cleared meanwhile
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const std::string dir = Directory();
  const std::string orvel = dir + "Orvel.exe";
  const std::string minimal = dir + "minimal_window.exe";
  char settings[MAX_PATH] = {};
  GetWindowsDirectoryA(settings, MAX_PATH);
  DeleteFileA((std::string(settings) + "\\Orvel.ini").c_str());
  // Untimed first starts: Orvel writes its settings, and both programs' files are cached.
  if (!TimeStart(orvel, true).ok || !TimeStart(minimal, false).ok) return 1;

  std::vector<double> orvelShown, orvelReady, minimalShown, minimalReady;
  for (int run = 0; run < kRuns; ++run) {
    const Timing o = TimeStart(orvel, false);
    const Timing m = TimeStart(minimal, false);
    if (!o.ok || !m.ok) {
      std::printf("a start failed (run %d)\n", run);
      return 1;
    }
    orvelShown.push_back(o.shown);
    orvelReady.push_back(o.ready);
    minimalShown.push_back(m.shown);
    minimalReady.push_back(m.ready);
  }
  auto report = [](const char* point, const std::vector<double>& o, const std::vector<double>& m) {
    const double mo = Median(o), mm = Median(m);
    std::printf("%-6s Orvel median %.0f ms (best %.0f), minimal window median %.0f ms (best %.0f)\n",
                point, mo * 1000, *std::min_element(o.begin(), o.end()) * 1000, mm * 1000,
                *std::min_element(m.begin(), m.end()) * 1000);
    std::printf("ratio %s Orvel / minimal window: %.2f (target at most %.1f)\n", point, mo / mm,
                kTarget);
  };
  std::printf("start-up to a visible, titled window, %d starts of each in alternation\n", kRuns);
  report("shown", orvelShown, minimalShown);
  report("ready", orvelReady, minimalReady);
  return 0;
}
