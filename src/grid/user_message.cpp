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

void SetUserMessageHookForTesting(UserMessageHook hook) { userMessageHook = hook; }

}  // namespace orvel
