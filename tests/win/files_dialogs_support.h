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
  }
  ~TempFolder() {
    for (const std::string& name : Names()) {
      const std::string p = path_ + "\\" + name;
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(p.c_str());
    }
    RemoveDirectoryA(path_.c_str());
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
class GridTest : public testing::Test {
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
    frame = CreateGridFrame(instance, parent, 0, 0, 780, 560);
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
  }
  GridState& s() { return g->state(); }
  std::vector<uint8_t> Buffer() {
    return std::vector<uint8_t>(s().dataBuffer.get(), s().dataBuffer.get() + s().dataLength);
  }
  void SetBuffer(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(g->grid.ResizeBuffer(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), s().dataBuffer.get());
  }

  static inline HINSTANCE instance = nullptr;
  static inline HWND parent = nullptr;
  static inline HWND frame = nullptr;
  static inline GridWindow* g = nullptr;
};

// Finds the top-level dialog with this caption and runs act on it once, from a timer that
// fires inside the dialog's modal loop. Call before the code that runs the dialog.
class DialogDriver {
 public:
  DialogDriver(const char* caption, std::function<void(HWND)> act) {
    Current() = this;
    caption_ = caption;
    act_ = std::move(act);
    timer_ = SetTimer(nullptr, 0, 20, &Tick);
  }
  ~DialogDriver() {
    KillTimer(nullptr, timer_);
    Current() = nullptr;
  }
  bool acted() const { return acted_; }

 private:
  static DialogDriver*& Current() {
    static DialogDriver* d = nullptr;
    return d;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* d = Current();
    if (!d || d->acted_) return;
    HWND dialog = FindWindowA("#32770", d->caption_);
    if (!dialog || !IsWindowVisible(dialog)) return;
    d->acted_ = true;
    d->act_(dialog);
  }
  const char* caption_ = nullptr;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
  bool acted_ = false;
};

inline void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

}  // namespace orvel::test
