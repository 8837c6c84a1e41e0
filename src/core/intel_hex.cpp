// Intel HEX reader and writer. A record is ':' count(2) address(4) type(2) data(2 n)
// checksum(2); the sum of all its bytes is 0 modulo 256.
#include "core/intel_hex.h"

#include <cstring>

#include "core/byte_store.h"
#include "core/record_text.h"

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

}  // namespace

ReadResult ReadIntelHex(const char* text, size_t length, FirmwareImage& out, uint64_t spanLimit) {
  ImageBuilder builder(length / 2);
  if (!builder.ok()) return ReadResult::kNoMemory;
  FirmwareDocument kept;
  uint64_t linearBase = 0;   // type 04: upper 16 bits
  uint64_t segmentBase = 0;  // type 02: segment * 16; in force while segmented is set
  bool segmented = false;
  bool anyRecord = false;

  size_t pos = 0;
  while (pos < length) {
    const void* mark = std::memchr(text + pos, ':', length - pos);
    if (mark == nullptr) break;  // no end record: every record up to here counts
    pos = static_cast<size_t>(static_cast<const char*>(mark) - text);
    if (length - pos < kFieldsLength + 2) return ReadResult::kBadFormat;
    const char* r = text + pos;
    const unsigned count = Pair(r + 1);
    const unsigned high = Pair(r + 3);
    const unsigned low = Pair(r + 5);
    const unsigned type = Pair(r + 7);
    if ((count | high | low | type) > 0xFF) return ReadResult::kBadFormat;
    const size_t recordLength = kFieldsLength + 2 * size_t{count} + 2;
    if (length - pos < recordLength) return ReadResult::kBadFormat;
    if (type > kLinearStart) return ReadResult::kBadFormat;
    anyRecord = true;

    const unsigned offset = high << 8 | low;
    unsigned sum = count + high + low + type;
    const char* digits = r + kFieldsLength;
    uint8_t payload[4];
    if (type == kData) {
      uint64_t address = (segmented ? segmentBase : linearBase) + offset;
      if (!segmented && address + count > kAddressLimit) return ReadResult::kBadFormat;
      unsigned bad = 0;
      if (segmented && offset + count > 0x10000) {
        // Within a segment the offset wraps: the rest of the data goes to its start.
        const unsigned first = 0x10000 - offset;
        bad = ReadPairs(digits, builder.Data(address, first), first, sum);
        bad |= ReadPairs(digits + 2 * first, builder.Data(segmentBase, count - first), count - first, sum);
      } else if (count == 0) {
        builder.Touch(address);
      } else {
        bad = ReadPairs(digits, builder.Data(address, count), count, sum);
      }
      if (bad > 0xFF) return ReadResult::kBadFormat;
    } else {
      // Address and start records carry a fixed payload; the end record may carry anything.
      const unsigned expected = (type == kSegmentBase || type == kLinearBase) ? 2
                                : (type == kEnd)                              ? count
                                                                              : 4;
      if (count != expected) return ReadResult::kBadFormat;
      for (unsigned i = 0; i < count; ++i) {
        const unsigned v = Pair(digits + 2 * i);
        if (v > 0xFF) return ReadResult::kBadFormat;
        sum += v;
        if (i < 4) payload[i] = static_cast<uint8_t>(v);
      }
    }
    const unsigned checksum = Pair(digits + 2 * size_t{count});
    if (checksum > 0xFF || ((sum + checksum) & 0xFF) != 0) return ReadResult::kBadFormat;
    pos += recordLength;

    switch (type) {
      case kEnd:
        pos = length;  // what follows the end record is not read
        break;
      case kSegmentBase:
        segmentBase = (uint64_t{payload[0]} << 8 | payload[1]) << 4;
        segmented = true;
        break;
      case kLinearBase:
        linearBase = (uint64_t{payload[0]} << 8 | payload[1]) << 16;
        segmented = false;
        break;
      case kSegmentStart:
      case kLinearStart:
        kept.start.kind = type == kSegmentStart ? StartAddress::kSegment : StartAddress::kLinear;
        kept.start.value = uint32_t{payload[0]} << 24 | uint32_t{payload[1]} << 16 |
                           uint32_t{payload[2]} << 8 | payload[3];
        break;
      default:
        break;
    }
  }
  if (!anyRecord) return ReadResult::kBadFormat;
  FirmwareImage image;
  const ReadResult result = builder.Finish(FileFormat::kIntelHex, image, spanLimit);
  if (result != ReadResult::kOk) return result;
  image.document.start = kept.start;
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
