// Messages and questions shown to the user: MessageBoxA with no owner window. Tests install a
// hook that records each message and answers it, so no modal box blocks them.
#pragma once

#include <windows.h>

namespace orvel {

// Shows text under caption with the MB_ flags of type; returns the button chosen (IDOK...).
int ShowUserMessage(const char* text, const char* caption, UINT type);

using UserMessageHook = int (*)(const char* text, const char* caption, UINT type);
// nullptr restores the real message box.
void SetUserMessageHookForTesting(UserMessageHook hook);

}  // namespace orvel
