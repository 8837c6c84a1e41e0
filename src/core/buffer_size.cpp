// The buffer length a user types into the New file size dialog.
#include "core/buffer_size.h"

namespace orvel {

bool ParseBufferSize(const char* text, int32_t* size) {
  while (*text == ' ') ++text;
  // At least one digit is needed here, so an empty text, a sign or a lone space is refused before
  // the loop.
  if (*text < '0' || *text > '9') return false;
  // 64 bits wide so that one more digit on a value up to INT32_MAX cannot overflow before the
  // check: 2147483647 passes, 2147483648 is refused.
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT32_MAX) return false;  // larger than any buffer length
  }
  while (*text == ' ') ++text;
  if (*text != '\0') return false;
  *size = static_cast<int32_t>(value);
  return true;
}

}  // namespace orvel
