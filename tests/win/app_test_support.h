// Helpers of the application tests: the real start-up run in-process, files in a temporary
// folder, and a driver for modal dialogs that the code under test opens.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "grid/grid_window.h"
#include "resources/resource.h"
#include "win_test_support.h"

namespace orvel::test {

inline std::string TempFolder() {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string folder = std::string(dir) + "orvel-app-tests\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

inline std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const std::string path = TempFolder() + name;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
  }
  return path;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(f);
  return bytes;
}

inline std::string IniString(const char* section, const char* key, const char* fallback = "") {
  char text[2048] = {};
  GetPrivateProfileStringA(section, key, fallback, text, sizeof text, "Orvel.ini");
  return text;
}

inline std::string WindowText(HWND w) {
  char text[512] = {};
  GetWindowTextA(w, text, sizeof text);
  return text;
}

inline bool MenuChecked(UINT id) {
  return GetMenuState(GetMenu(mainWindow), id, MF_BYCOMMAND) & MF_CHECKED;
}
inline bool ButtonPressed(UINT id) {
  return SendMessageA(toolbar, TB_ISBUTTONPRESSED, id, 0) != 0;
}

// Sends a command to the main window as its menu does.
inline void Command(UINT id) { SendMessageA(mainWindow, WM_COMMAND, id, 0); }

// The bytes of the grid's buffer; only the length for a large buffer, to keep failures short.
inline std::string GridBytes() {
  GridState& s = AppGrid()->state();
  if (s.dataLength > 256) return "<" + std::to_string(s.dataLength) + " bytes>";
  return std::string(reinterpret_cast<const char*>(s.dataBuffer.get()), s.dataLength);
}

// An edit of the first byte, as typing makes it.
inline void MarkModified(char firstByte) {
  AppGrid()->state().dataBuffer[0] = static_cast<uint8_t>(firstByte);
  AppGrid()->state().modified = 1;
}

// Runs the real start-up of the program in this process (the settings file deleted first
// unless the test keeps it) and closes the program at the end of the test without questions.
class AppTest : public testing::Test {
 protected:
  void SetUp() override { DeleteSettingsFile(); }
  void TearDown() override { Close(); }

  HWND Start(const char* commandLine = "\"C:\\Orvel.exe\"") {
    HWND w = RunStartup(GetModuleHandleA(nullptr), commandLine);
    PumpMessages();
    return w;
  }
  // Closes as the close box does, dropping any edits; the settings are written.
  void Close() {
    if (mainWindow && IsWindow(mainWindow)) {
      if (GridWindow* g = AppGrid()) g->state().modified = 0;
      SendMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    PumpMessages();  // also takes the quit message off the queue
  }
  void Restart(const char* commandLine = "\"C:\\Orvel.exe\"") {
    Close();
    Start(commandLine);
  }
  GridWindow& Grid() { return *AppGrid(); }
  HWND GridWindowHandle() { return AppGrid()->window; }

  MessageRecorder messages;
};

// Finds a visible dialog of this thread with the caption, or nullptr.
inline HWND FindThreadDialog(const std::string& caption) {
  struct Search {
    const std::string* caption;
    HWND found;
  } search{&caption, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (std::string(cls) == "#32770" && IsWindowVisible(w) && WindowText(w) == *s->caption) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// While alive, watches (from a thread timer, which the modal loops dispatch) for a dialog
// with the caption and runs the action on it once. Should the dialog still be open a second
// later, it is cancelled, so a test fails instead of hanging.
class DialogDriver {
 public:
  DialogDriver(std::string caption, std::function<void(HWND)> action) {
    State& s = state();
    s = State{std::move(caption), std::move(action), false, 0};
    timer_ = SetTimer(nullptr, 0, 50, &Tick);
  }
  ~DialogDriver() { KillTimer(nullptr, timer_); }
  bool seen() const { return state().seen; }

 private:
  struct State {
    std::string caption;
    std::function<void(HWND)> action;
    bool seen;
    int ticksAfter;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    State& s = state();
    HWND dialog = FindThreadDialog(s.caption);
    if (!dialog) return;
    if (!s.seen) {
      s.seen = true;
      s.action(dialog);
    } else if (++s.ticksAfter > 20) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }
  UINT_PTR timer_ = 0;
};

inline void ClickButton(HWND dialog, int id) {
  PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The first Edit control inside a window, at any depth.
inline HWND FindEdit(HWND parent) {
  HWND found = nullptr;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (lstrcmpiA(cls, "Edit") == 0) {
          *reinterpret_cast<HWND*>(p) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Types a path into an Open or Save dialog's file-name field and presses its button.
inline std::function<void(HWND)> ChooseFileInDialog(const std::string& path) {
  return [path](HWND dialog) {
    HWND combo = GetDlgItem(dialog, 1148);
    HWND edit = FindEdit(combo ? combo : dialog);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ClickButton(dialog, IDOK);
  };
}

inline std::function<void(HWND)> CancelDialog() {
  return [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); };
}

}  // namespace orvel::test
