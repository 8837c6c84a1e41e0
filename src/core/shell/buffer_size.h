// The lengths a user types: the New file size dialog's buffer length, and the Insert bytes
// dialog's count and byte value.
#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// Decimal digits (spaces around allowed), at most the largest buffer length. False for
// anything else; size is written only on success.
bool ParseBufferSize(const char* text, int32_t* size);

// How many bytes an insert may add, and what sets that bound.
struct InsertLimit {
  int64_t most = 0;
  // The bound is the room on the disk the document is saved to, not the largest length a
  // document may have.
  bool byDisk = false;
};

// The most bytes that may go into a document of the given length: what keeps its length
// within int64_t, and, when diskRoom is not negative, what a later save of it can still
// write with diskRoom bytes free on its disk. A save writes the whole new content beside
// the file first and then into the file, so the bytes it needs at most are the new length
// plus the growth: length + 2 * count <= diskRoom.
InsertLimit InsertLimitFor(int64_t length, int64_t diskRoom);

struct InsertRequest {
  int64_t count = 0;
  uint8_t value = 0;
};

// The Insert bytes dialog's fields. The count is decimal digits, or hex digits after 0x (any
// case); the value is one or two hex digits, with or without 0x. Spaces around either are
// allowed. On success returns an empty text and fills *out; otherwise returns the message that
// says what is wrong (a count that is no number, negative, 0, beyond 64 bits or above
// limit.most, a value that is no byte), and *out is untouched.
std::string ParseInsertRequest(const char* countText, const char* valueText, InsertLimit limit,
                               InsertRequest* out);

}  // namespace orvel
