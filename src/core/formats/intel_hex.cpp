// Intel HEX reader and writer. A record is ':' count(2) address(4) type(2) data(2 n)
// checksum(2); the sum of all its bytes is 0 modulo 256.
#include "core/formats/intel_hex.h"

#include <cstring>

#include "core/store/piece_store.h"
#include "core/formats/record_text.h"

namespace orvel {

using record_text::Pair;
using record_text::PutChecksumLine;
using record_text::PutPair;
using record_text::PutPairs;
using record_text::ReadPairs;
using record_text::ReserveText;

namespace {

constexpr size_t kFieldsLength = 9;  // mark, count, address, type

enum RecordType : unsigned {
  kData = 0,
  kEnd = 1,
  kSegmentBase = 2,
  kSegmentStart = 3,
  kLinearBase = 4,
  kLinearStart = 5,
};

// One record as the text holds it, checked but not yet applied.
struct HexRecord {
  unsigned type = 0;
  unsigned offset = 0;  // the record's 16-bit address field
  unsigned count = 0;   // payload bytes
  uint8_t payload[255];
};

// Reads the record whose ':' is at r, with available characters from there on: its length
// in characters, or 0 when it is cut short, holds a character that is not a hex digit, has a
// wrong checksum, a type above 05 or a wrong length for its type.
size_t ParseRecord(const char* r, size_t available, HexRecord& out) {
  if (available < kFieldsLength + 2) return 0;
  const unsigned count = Pair(r + 1);
  const unsigned high = Pair(r + 3);
  const unsigned low = Pair(r + 5);
  const unsigned type = Pair(r + 7);
  if ((count | high | low | type) > 0xFF) return 0;
  const size_t recordLength = kFieldsLength + 2 * size_t{count} + 2;
  if (available < recordLength) return 0;
  if (type > kLinearStart) return 0;
  // Address and start records carry a fixed payload; data and end records may carry anything.
  const unsigned expected = (type == kSegmentBase || type == kLinearBase) ? 2
                            : (type == kData || type == kEnd)             ? count
                                                                          : 4;
  if (count != expected) return 0;
  unsigned sum = count + high + low + type;
  const char* digits = r + kFieldsLength;
  if (ReadPairs(digits, out.payload, count, sum) > 0xFF) return 0;
  const unsigned checksum = Pair(digits + 2 * size_t{count});
  if (checksum > 0xFF || ((sum + checksum) & 0xFF) != 0) return 0;
  out.type = type;
  out.offset = high << 8 | low;
  out.count = count;
  return recordLength;
}

// What the records read so far have set, and the image they build.
struct HexReading {
  explicit HexReading(size_t maxDataBytes) : builder(maxDataBytes) {}
  ImageBuilder builder;
  StartAddress start;
  uint64_t linearBase = 0;   // type 04: upper 16 bits
  uint64_t segmentBase = 0;  // type 02: segment * 16; in force while segmented is set
  bool segmented = false;
  bool ended = false;  // the end record was read
};

// Applies one record; false when its data would reach past 4 GiB.
bool ApplyRecord(const HexRecord& record, HexReading& reading) {
  const uint8_t* payload = record.payload;
  switch (record.type) {
    case kData: {
      const unsigned offset = record.offset, count = record.count;
      const uint64_t address =
          (reading.segmented ? reading.segmentBase : reading.linearBase) + offset;
      if (!reading.segmented && address + count > kAddressLimit) return false;
      if (reading.segmented && offset + count > 0x10000) {
        // Within a segment the offset wraps: the rest of the data goes to its start.
        const unsigned first = 0x10000 - offset;
        std::memcpy(reading.builder.Data(address, first), payload, first);
        std::memcpy(reading.builder.Data(reading.segmentBase, count - first), payload + first,
                    count - first);
      } else if (count == 0) {
        reading.builder.Touch(address);
      } else {
        std::memcpy(reading.builder.Data(address, count), payload, count);
      }
      break;
    }
    case kEnd:
      reading.ended = true;  // what follows the end record is not read
      break;
    case kSegmentBase:
      reading.segmentBase = (uint64_t{payload[0]} << 8 | payload[1]) << 4;
      reading.segmented = true;
      break;
    case kLinearBase:
      reading.linearBase = (uint64_t{payload[0]} << 8 | payload[1]) << 16;
      reading.segmented = false;
      break;
    case kSegmentStart:
    case kLinearStart:
      reading.start.kind = record.type == kSegmentStart ? StartAddress::kSegment : StartAddress::kLinear;
      reading.start.value = uint32_t{payload[0]} << 24 | uint32_t{payload[1]} << 16 |
                            uint32_t{payload[2]} << 8 | payload[3];
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

ReadResult ReadIntelHex(const char* text, size_t length, FirmwareImage& out) {
  HexReading reading(length / 2);
  if (!reading.builder.ok()) return ReadResult::kNoMemory;
  bool anyRecord = false;
  HexRecord record;
  size_t pos = 0;
  while (pos < length && !reading.ended) {
    const void* mark = std::memchr(text + pos, ':', length - pos);
    if (mark == nullptr) break;  // no end record: every record up to here counts
    pos = static_cast<size_t>(static_cast<const char*>(mark) - text);
    const size_t recordLength = ParseRecord(text + pos, length - pos, record);
    if (recordLength == 0 || !ApplyRecord(record, reading)) return ReadResult::kBadFormat;
    anyRecord = true;
    pos += recordLength;
  }
  if (!anyRecord) return ReadResult::kBadFormat;
  FirmwareImage image;
  const ReadResult result = reading.builder.Finish(FileFormat::kIntelHex, image);
  if (result != ReadResult::kOk) return result;
  image.document.start = reading.start;
  out = std::move(image);
  return ReadResult::kOk;
}

namespace {

// One record into out: ':' count address type data checksum CRLF.
char* PutRecord(char* out, unsigned type, unsigned address, const uint8_t* data, unsigned count) {
  *out++ = ':';
  unsigned sum = count + (address >> 8 & 0xFF) + (address & 0xFF) + type;
  out = PutPair(out, static_cast<uint8_t>(count));
  out = PutPair(out, static_cast<uint8_t>(address >> 8));
  out = PutPair(out, static_cast<uint8_t>(address));
  out = PutPair(out, static_cast<uint8_t>(type));
  out = PutPairs(out, data, count, sum);
  return PutChecksumLine(out, static_cast<uint8_t>(-sum));
}

}  // namespace

bool WriteIntelHex(const ByteStore& bytes, int64_t base, const std::vector<AddressRange>& ranges,
                   const StartAddress& start, std::string& out, int bytesPerRecord) {
  out.clear();
  const unsigned per = bytesPerRecord < 1 ? 16u : bytesPerRecord > 255 ? 255u : unsigned(bytesPerRecord);
  const auto b = static_cast<uint64_t>(base);
  uint64_t total = 0;
  for (const AddressRange& r : ranges) {
    if (r.end <= r.first) continue;
    if (b + r.end > kAddressLimit) return false;
    total += r.end - r.first;
  }
  // A data record takes 13 + 2 n characters. Records split at every multiple of per and of
  // 64 KiB, so a range gives at most length / per + length / 64 KiB + 3 of them; a type 04
  // record (17 characters) comes at most once per 64 KiB and range.
  const uint64_t pages = total / 0x10000 + 2 * ranges.size() + 1;
  const uint64_t records = total / per + pages + 3 * ranges.size() + 1;
  const uint64_t bound = 2 * total + 13 * records + 17 * pages + 21 + 13;
  if (!ReserveText(out, bound)) return false;
  char* p = out.data();
  uint64_t upper = 0;  // the reader's upper 16 bits before any type 04 record
  for (const AddressRange& r : ranges) {
    uint64_t offset = r.first;
    while (offset < r.end) {
      const uint64_t address = b + offset;
      // Records stay within one aligned run of per bytes and within one 64 KiB page.
      uint64_t n = per - (address % per);
      n = std::min<uint64_t>(n, r.end - offset);
      n = std::min<uint64_t>(n, 0x10000 - (address & 0xFFFF));
      if ((address >> 16) != upper) {
        upper = address >> 16;
        const uint8_t page[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
        p = PutRecord(p, kLinearBase, 0, page, 2);
      }
      uint8_t data[255];
      if (!bytes.Read(static_cast<int64_t>(offset), data, size_t(n))) {
        out.clear();
        return false;
      }
      p = PutRecord(p, kData, static_cast<unsigned>(address & 0xFFFF), data,
                    static_cast<unsigned>(n));
      offset += n;
    }
  }
  if (start.kind != StartAddress::kNone) {
    const uint8_t v[4] = {static_cast<uint8_t>(start.value >> 24), static_cast<uint8_t>(start.value >> 16),
                          static_cast<uint8_t>(start.value >> 8), static_cast<uint8_t>(start.value)};
    p = PutRecord(p, start.kind == StartAddress::kSegment ? kSegmentStart : kLinearStart, 0, v, 4);
  }
  std::memcpy(p, ":00000001FF\r\n", 13);
  p += 13;
  out.resize(static_cast<size_t>(p - out.data()));
  return true;
}

}  // namespace orvel
