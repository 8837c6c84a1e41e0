// Every message box of the program goes through here, so tests can answer in its place.
#include "grid/user_message.h"

namespace orvel {

namespace {
// Process-wide because it is the test seam of every message box: tests record and answer
// messages that any layer shows, without a window to reach it through.
UserMessageHook userMessageHook = nullptr;
}

int ShowUserMessage(const char* text, const char* caption, UINT type) {
  if (userMessageHook) return userMessageHook(text, caption, type);
  return MessageBoxA(nullptr, text, caption, type);
}

std::string SystemReason(DWORD error) {
  if (error == 0) return {};
  char* reason = nullptr;
  std::string line;
  if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&reason), 0, nullptr) &&
      reason)
    line = reason;
  if (reason) LocalFree(reason);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
    line.pop_back();
  return line;
}

void SetUserMessageHookForTesting(UserMessageHook hook) { userMessageHook = hook; }

}  // namespace orvel
