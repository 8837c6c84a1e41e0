// The selection as text for other programs (Edit > Copy as), and such text read back into bytes
// (Edit > Paste from):
//   - a C array:          unsigned char data[3] = { 0x41, 0x42, 0x43 };  (twelve bytes a line)
//   - a Python literal:   b'AB\x00\n'  (printable ASCII as itself, the usual escapes, else \xNN)
//   - Base64:             RFC 4648, with padding, on one line
//   - a hex dump:         xxd's layout: "00000000: 4142 4344 ...  ABCD" sixteen bytes a line,
//                         the offsets counting from the first byte's position in the file
// Reading back takes Base64 (whitespace between characters allowed) and a hex dump in xxd's
// layout or plain hex pairs ("41 42 43", "414243").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class ByteStore;

enum class CopyFormat : uint8_t { kCArray, kPython, kBase64, kHexDump };

// An upper bound of the text length for n bytes in format f (the clipboard's limit is checked
// against it before any memory is taken).
uint64_t CopyTextBound(uint64_t n, CopyFormat f);

// The text of the n bytes at offset of store, read span by span. False (out unchanged) when the
// bytes cannot be read or memory runs out.
bool FormatBytesAs(const ByteStore& store, int64_t offset, int64_t n, CopyFormat f,
                   std::string* out);

// What a paste-from text holds.
enum class PasteFormat : uint8_t { kBase64, kHexDump };

// Reads text as bytes; false, with out empty and the reason in *error, when it is not that
// format. At most room bytes are kept (the rest is still checked).
bool ParsePastedText(std::string_view text, PasteFormat f, size_t room, std::vector<uint8_t>* out,
                     std::string* error);

}  // namespace orvel
