// The buffer length a user types into the New file size dialog.
#pragma once

#include <cstdint>

namespace orvel {

// Decimal digits (spaces around allowed), at most the largest buffer length. False for
// anything else; size is written only on success.
bool ParseBufferSize(const char* text, int32_t* size);

}  // namespace orvel
