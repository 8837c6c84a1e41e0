// Helpers of the application tests: the real start-up run in-process, and actions for the
// common file dialogs (driven with the DialogDriver of files_dialogs_support.h).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "files/files.h"
#include "files/safe_write.h"
#include "grid/grid_window.h"
#include "resources/resource.h"
#include "files_dialogs_support.h"
#include "win_test_support.h"

namespace orvel::test {

// The App of the program the current test started (AppTest::Start); a fresh one per start.
inline std::unique_ptr<App>& CurrentApp() {
  static std::unique_ptr<App> app;
  return app;
}
inline App& TheApp() { return *CurrentApp(); }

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

// The platform's struct encoding (WritePrivateProfileStruct): two upper-case digits a byte,
// then the byte sum.
inline std::string StructValue(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string text;
  unsigned sum = 0;
  char pair[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
    sum += bytes[i];
  }
  std::snprintf(pair, sizeof pair, "%02X", sum & 0xFF);
  return text + pair;
}

inline bool MenuChecked(UINT id) {
  return GetMenuState(GetMenu(TheApp().mainWindow), id, MF_BYCOMMAND) & MF_CHECKED;
}
inline bool ButtonPressed(UINT id) {
  return SendMessageA(TheApp().toolbar, TB_ISBUTTONPRESSED, id, 0) != 0;
}

// Sends a command to the main window as its menu does.
inline void Command(UINT id) { SendMessageA(TheApp().mainWindow, WM_COMMAND, id, 0); }

// The bytes of the grid's buffer; only the length for a large buffer, to keep failures short.
inline std::string GridBytes() {
  const Grid& grid = TheApp().grid()->grid;
  if (grid.Length() > 256) return "<" + std::to_string(grid.Length()) + " bytes>";
  const std::vector<uint8_t> bytes = ContentOf(grid);
  return std::string(bytes.begin(), bytes.end());
}

// An edit of the first byte, as typing makes it.
inline void MarkModified(char firstByte) {
  const auto byte = static_cast<uint8_t>(firstByte);
  ASSERT_TRUE(TheApp().grid()->grid.ReplaceBytes(0, &byte, 1));
}

// Runs the real start-up of the program in this process (the settings file deleted first
// unless the test keeps it) and closes the program at the end of the test without questions.
class AppTest : public testing::Test {
 protected:
  void SetUp() override { DeleteSettingsFile(); }
  void TearDown() override {
    SetFileWriterForTesting(nullptr);
    Close();
    CurrentApp().reset();
  }

  // Each start gets a new App, as each run of the program does.
  HWND Start(const char* commandLine = "\"C:\\Orvel.exe\"", bool splash = false) {
    CurrentApp() = std::make_unique<App>();
    HWND w = RunStartup(TheApp(), GetModuleHandleA(nullptr), commandLine, splash);
    PumpMessages();
    return w;
  }
  // Closes as the close box does, dropping any edits; the settings are written.
  void Close() {
    if (CurrentApp() && TheApp().mainWindow && IsWindow(TheApp().mainWindow)) {
      if (GridWindow* g = TheApp().grid()) g->grid.MarkSaved();
      for (auto& [id, parked] : TheApp().tabs.parked) parked.part->view.modified = 0;
      SendMessageA(TheApp().mainWindow, WM_CLOSE, 0, 0);
    }
    PumpMessages();  // also takes the quit message off the queue
  }
  // Starts on the file with an unsaved edit ('Z' over its first byte). The next question is
  // answered with answer; with failSave every save fails at its first write.
  void StartEdited(const std::string& path, int answer, bool failSave) {
    Start(("C:\\Orvel.exe " + path).c_str());
    MarkModified('Z');
    shownMessages().clear();
    messages.Answer(answer);
    const FileWriteFn failing = [](HANDLE, const BYTE*, DWORD) -> DWORD { return 0; };
    SetFileWriterForTesting(failSave ? failing : nullptr);
  }
  void Restart(const char* commandLine = "\"C:\\Orvel.exe\"") {
    Close();
    Start(commandLine);
  }
  GridWindow& Grid() { return *TheApp().grid(); }
  HWND GridWindowHandle() { return TheApp().grid()->window; }

  // A file of the test's own folder holding text; returns its path.
  std::string TempFile(const std::string& name, const std::string& text) {
    SetFileAttributesA(temp.File(name).c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteText(temp.File(name), text);
    return temp.File(name);
  }
  static std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  MessageRecorder messages;
  TempFolder temp;
};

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
    Click(dialog, IDOK);
  };
}

inline std::function<void(HWND)> CancelDialog() {
  return [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); };
}

}  // namespace orvel::test
