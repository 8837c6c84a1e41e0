// Messages and questions shown to the user: MessageBoxA with no owner window. Tests install a
// hook that records each message and answers it, so no modal box blocks them.
#pragma once

#include <windows.h>

#include <string>

namespace orvel {

// Shows text under caption with the MB_ flags of type; returns the button chosen (IDOK...).
int ShowUserMessage(const char* text, const char* caption, UINT type);

// The system's text for an error code, on one line without its trailing line break; empty
// for 0 or a code the system has no text for.
std::string SystemReason(DWORD error);

using UserMessageHook = int (*)(const char* text, const char* caption, UINT type);
// nullptr restores the real message box.
void SetUserMessageHookForTesting(UserMessageHook hook);

}  // namespace orvel
