// Helpers shared by the Win32 layer tests.
#pragma once

#include <windows.h>

#include <string>

namespace orvel::test {

// Dispatches every queued message of this thread.
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps for about ms milliseconds (timers fire in between).
inline void PumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    PumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Sets what GetKeyState reports for Shift and Ctrl on this thread.
inline void SetModifiers(bool shift, bool ctrl) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_LSHIFT] = keys[VK_SHIFT];
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_LCONTROL] = keys[VK_CONTROL];
  SetKeyboardState(keys);
}

// Full path of the settings file as the profile functions resolve the bare name.
inline std::string SettingsFilePath() {
  char dir[MAX_PATH];
  GetWindowsDirectoryA(dir, MAX_PATH);
  return std::string(dir) + "\\Orvel.ini";
}
// Also removes a folder of that name that an interrupted run of the hostile-settings tests left.
inline void DeleteSettingsFile() {
  DeleteFileA(SettingsFilePath().c_str());
  RemoveDirectoryA(SettingsFilePath().c_str());
}

}  // namespace orvel::test

#include <deque>
#include <vector>

#include "grid/user_message.h"

namespace orvel::test {

// Records the messages the program shows and answers them from a queue (IDOK/IDNO when empty).
struct ShownMessage {
  std::string text;
  std::string caption;
  UINT type;
};
inline std::vector<ShownMessage>& shownMessages() {
  static std::vector<ShownMessage> v;
  return v;
}
inline std::deque<int>& messageAnswers() {
  static std::deque<int> q;
  return q;
}
inline int RecordMessage(const char* text, const char* caption, UINT type) {
  shownMessages().push_back({text, caption, type});
  if (!messageAnswers().empty()) {
    int a = messageAnswers().front();
    messageAnswers().pop_front();
    return a;
  }
  return (type & 0xF) == MB_OK ? IDOK : IDNO;
}
// Installs the recorder for the lifetime of the object.
struct MessageRecorder {
  MessageRecorder() {
    shownMessages().clear();
    messageAnswers().clear();
    SetUserMessageHookForTesting(&RecordMessage);
  }
  ~MessageRecorder() { SetUserMessageHookForTesting(nullptr); }
  void Answer(int id) { messageAnswers().push_back(id); }
  const std::vector<ShownMessage>& shown() const { return shownMessages(); }
};

}  // namespace orvel::test
