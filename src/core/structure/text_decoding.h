// Strings of a description's fields decoded to UTF-8 from the encoding the description names.
#pragma once

#include <string>

namespace orvel::ksy {

// False with why for an encoding that is not known. Bytes that do not decode become U+FFFD.
bool DecodeBytes(const std::string& bytes, const std::string& encoding, std::string* out,
                 std::string* error);

}  // namespace orvel::ksy
