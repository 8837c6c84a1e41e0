// Text encodings of string fields and of bytes.to_s(encoding): a small decoder to UTF-8.
//
// Names are matched without regard to case, '-' and '_' ("UTF-16LE", "utf16le", "ISO-8859-1",
// "latin1", "windows-1252", "CP437", "IBM437"). Supported: ASCII, UTF-8, UTF-16LE/BE,
// UTF-32LE/BE, ISO-8859-1, ISO-8859-15, windows-1251, windows-1252 and CP437. Malformed input
// (a broken UTF-8 sequence, a lone surrogate, an odd trailing byte) decodes to U+FFFD, as the
// usual decoders do; only an unknown encoding is an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel::ksy {

bool DecodeText(std::string_view encoding, std::string_view bytes, std::string* utf8,
                std::string* error);

// Appends the UTF-8 form of a code point (U+0000 to U+10FFFF) to out.
void AppendUtf8(uint32_t codePoint, std::string* out);

}  // namespace orvel::ksy
