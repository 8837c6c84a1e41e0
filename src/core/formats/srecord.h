// Motorola S-records: the reader (S0 header, S1/S2/S3 data, S5/S6 counts, S7/S8/S9 end with
// the start address) and the writer. No character past the text is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/formats/firmware_image.h"

namespace orvel {

class ByteStore;

// Reads the records (mark 'S', digits of either case); between records only spaces, tabs
// and line ends may stand, and the end
// record (S7, S8 or S9) ends the text. kBadFormat for a malformed or cut record, a character
// that is not a hex digit, a wrong checksum, S4, a count record that does not match the data
// records before it, data past 4 GiB, or a text without any record.
ReadResult ReadSRecords(const char* text, size_t length, FirmwareImage& out);

// The most header bytes an S0 record holds.
constexpr size_t kMaxSRecordHeader = 252;

// Writes an S0 header (cut to kMaxSRecordHeader bytes), the buffer ranges (offsets; bytes at
// base + offset) as S1, S2 or S3 records of bytesPerRecord bytes, chosen by the highest
// address (and start address) to write, an S5 or S6 with the count of data records (left
// out above 0xFFFFFF records), and the matching S9, S8 or S7 with the start address.
// Upper-case digits, CRLF line ends. False (out empty) when an address reaches past 4 GiB
// or a range does not lie inside bytes.
bool WriteSRecords(const ByteStore& bytes, int64_t base, const std::vector<AddressRange>& ranges,
                   const std::string& header, uint32_t startAddress, std::string& out,
                   int bytesPerRecord = 16);

}  // namespace orvel
