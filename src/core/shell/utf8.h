// Checks on UTF-8 text, for names that may come from before the program's code page was UTF-8.
#pragma once

#include <cstddef>

namespace orvel {

// True when the bytes are well-formed UTF-8: no stray continuation byte, no cut sequence, no
// overlong form, no surrogate, nothing above U+10FFFF. Plain ASCII is UTF-8.
bool IsValidUtf8(const char* text, size_t length);

}  // namespace orvel
