// Helpers of the file and dialog tests: a real grid in a top-level test window, a temporary
// folder, and a driver that acts inside a modal dialog once it shows.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/grid_dialogs.h"
#include "files/document.h"
#include "core/store_bytes.h"
#include "files/file_dialogs.h"
#include "grid/grid_window.h"
#include "win_test_support.h"

namespace orvel::test {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  GetFileSizeEx(f, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(f);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  if (!bytes.empty()) WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(f);
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Sets the file's last-write time an hour back, so that a change made in the same tick of the
// file system's clock as the file's creation still moves it.
inline void AgeFile(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= 36'000'000'000ull;  // an hour in 100 ns steps
  const FILETIME past{t.LowPart, t.HighPart};
  EXPECT_TRUE(SetFileTime(f, nullptr, nullptr, &past));
  CloseHandle(f);
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t start = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + i);
  return v;
}

// A new empty folder under the system's temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static int serial = 0;
    path_ = std::string(base) + "orvel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++serial);
    CreateDirectoryA(path_.c_str(), nullptr);
    Empty();  // left by an earlier run whose process had the same id
  }
  ~TempFolder() {
    Empty();
    RemoveDirectoryA(path_.c_str());
  }
  void Empty() const {
    for (const std::string& name : Names()) {
      const std::string p = path_ + "\\" + name;
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(p.c_str());
    }
  }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  const std::string& path() const { return path_; }
  // Names of the files in the folder, to prove that no stray file was left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string n = fd.cFileName;
      if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
  }

 private:
  std::string path_;
};

// A real grid (frame, header, grid window) inside a visible top-level window, made once per
// test suite (destroying a grid writes the settings file, which is slow under Wine). Each test
// starts with a fresh 32768-byte unnamed buffer.
class SharedGridTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    DeleteSettingsFile();
    instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "OrvelFilesTestParent";
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, wc.lpszClassName, "files test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             0, 0, 800, 600, nullptr, nullptr, instance, nullptr);
    frame = CreateGridFrame(instance, parent, 0, 0, 780, 560, &dialogs);
    g = GridFromWindow(frame);
    PumpMessages();
  }
  static void TearDownTestSuite() {
    DestroyWindow(parent);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // and WM_QUIT
    DeleteSettingsFile();
    g = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->grid.ResizeBuffer(kFreshBufferLength));
    g->grid.ClearBuffer();
    g->grid.ResetAfterLoad();
    std::strcpy(s().fileName, kUnnamedFile);
    doc = Document{};
    fileDialogs = FileDialogs{};
    dialogs.memory = GridDialogMemory{};
  }
  // The document lets go of its file before the test's folder is removed.
  void TearDown() override { doc = Document{}; }
  GridState& s() { return g->grid.state(); }
  std::vector<uint8_t> Buffer() { return ContentOf(g->grid); }
  void SetBuffer(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(g->grid.ResizeBuffer(bytes.size()));
    test::Poke(g->grid, 0, bytes);
  }
  void Poke(int64_t offset, uint8_t byte) { test::Poke(g->grid, offset, byte); }

  static inline HINSTANCE instance = nullptr;
  static inline HWND parent = nullptr;
  static inline HWND frame = nullptr;
  static inline GridWindow* g = nullptr;
  static inline GridDialogs dialogs;  // runs the real dialogs for the grid's commands
  // What the application would own beside the grid; fresh for every test.
  Document doc;
  FileDialogs fileDialogs;
};

// Runs act once inside a modal dialog with this caption, from within the dialog's own message
// loop; call it before the code that runs the dialog.
//  - kBeforeShown: act runs on the first message the dialog's loop takes, before the dialog is
//    ever shown. Closing a shown window costs about two seconds under Wine without a window
//    manager, so this is the fast way for the program's own dialogs.
//  - kWhenShown: act runs from a timer once the dialog is visible (common dialogs, pixels).
class DialogDriver {
 public:
  enum When { kBeforeShown, kWhenShown };
  DialogDriver(const char* caption, std::function<void(HWND)> act, When when = kBeforeShown)
      : caption_(caption), act_(std::move(act)) {
    Current() = this;
    if (when == kWhenShown) {
      timer_ = SetTimer(nullptr, 0, 20, &Tick);
    } else {
      const DWORD thread = GetCurrentThreadId();
      afterCall_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &AfterCall, nullptr, thread);
      onGet_ = SetWindowsHookExA(WH_GETMESSAGE, &OnGet, nullptr, thread);
    }
  }
  ~DialogDriver() {
    if (timer_) KillTimer(nullptr, timer_);
    if (afterCall_) UnhookWindowsHookEx(afterCall_);
    if (onGet_) UnhookWindowsHookEx(onGet_);
    Current() = nullptr;
  }
  bool acted() const { return acted_; }

 private:
  static DialogDriver*& Current() {
    static DialogDriver* d = nullptr;
    return d;
  }
  static UINT ActMessage() {
    static const UINT m = RegisterWindowMessageA("OrvelTestDialogAct");
    return m;
  }
  bool IsTarget(HWND window) const {
    char cls[16] = {}, text[128] = {};
    GetClassNameA(window, cls, sizeof cls);
    GetWindowTextA(window, text, sizeof text);
    return std::strcmp(cls, "#32770") == 0 && std::strcmp(text, caption_) == 0;
  }
  void Act(HWND dialog) {
    acted_ = true;
    act_(dialog);
  }
  // A shown dialog may still be setting itself up and ignore the first action (Wine's file
  // dialogs do, now and then): while it stays open the action is repeated every half second.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* d = Current();
    if (!d) return;
    HWND dialog = FindWindowA("#32770", d->caption_);
    if (!dialog || !IsWindowVisible(dialog)) return;
    const DWORD now = GetTickCount();
    if (d->acted_ && now - d->lastAct_ < 500) return;
    d->lastAct_ = now;
    d->Act(dialog);
  }
  static LRESULT CALLBACK AfterCall(int code, WPARAM wParam, LPARAM lParam) {
    const auto* c = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    DialogDriver* d = Current();
    if (code == HC_ACTION && d && !d->posted_ && c->message == WM_INITDIALOG && d->IsTarget(c->hwnd)) {
      d->posted_ = true;
      PostMessageA(c->hwnd, ActMessage(), 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK OnGet(int code, WPARAM wParam, LPARAM lParam) {
    auto* m = reinterpret_cast<MSG*>(lParam);
    DialogDriver* d = Current();
    if (code == HC_ACTION && wParam == PM_REMOVE && d && m->message == ActMessage() && !d->acted_) {
      m->message = WM_NULL;
      d->Act(m->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  const char* caption_;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  HHOOK afterCall_ = nullptr;
  HHOOK onGet_ = nullptr;
  bool posted_ = false;
  bool acted_ = false;
  DWORD lastAct_ = 0;
};

// A modal dialog that is still running keeps its owner disabled; EndDialog enables it again.
inline bool StillOpen(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  return IsWindow(dialog) && owner && !IsWindowEnabled(owner);
}

inline void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
// The clipboard's text; the clipboard may be held open for a moment by the program or by
// Wine's own owner, so opening it is tried for about a second.
inline std::string ReadClipboardText(HWND owner) {
  std::string text;
  for (int attempt = 0; attempt < 50 && !OpenClipboard(owner); ++attempt) Sleep(20);
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

}  // namespace orvel::test
