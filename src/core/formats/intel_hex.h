// Intel HEX: the reader (data, end, extended segment and linear address, and start address
// records) and the writer. No character past the text is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/formats/firmware_image.h"

namespace orvel {

class ByteStore;

// Reads the records from the first ':' on; characters between records are skipped, and the
// end record (type 01, any letter case) ends the text. kBadFormat for a record that is cut
// short, holds a character that is not a hex digit, has a wrong checksum, a type above 05,
// a wrong length for its type, or data past 4 GiB; also for a text without any record.
ReadResult ReadIntelHex(const char* text, size_t length, FirmwareImage& out);

// Writes the given buffer ranges (offsets; bytes at base + offset) as data records of
// bytesPerRecord bytes (1..255), a type 04 record wherever the upper 16 bits of the address
// change, the start address (type 03 or 05) when there is one, and the end record; upper-case
// digits, CRLF line ends. False (out empty) when an address reaches past 4 GiB or a range
// does not lie inside bytes.
bool WriteIntelHex(const ByteStore& bytes, int64_t base, const std::vector<AddressRange>& ranges,
                   const StartAddress& start, std::string& out, int bytesPerRecord = 16);

}  // namespace orvel
