// Motorola S-record reader and writer. A record is 'S' type(1) count(2) address(4, 6 or 8)
// data checksum(2); the count covers address, data and checksum, and the checksum is the
// ones' complement of the low byte of the sum of count, address and data bytes.
#include "core/srecord.h"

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

// Address bytes per record type S0..S9; 0 for S4, which is reserved.
constexpr unsigned kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

ReadResult ReadSRecords(const char* text, size_t length, FirmwareImage& out, uint64_t spanLimit) {
  ImageBuilder builder(length / 2);
  if (!builder.ok()) return ReadResult::kNoMemory;
  FirmwareDocument kept;
  uint64_t dataRecords = 0;
  bool anyRecord = false;

  size_t pos = 0;
  while (pos < length) {
    if (IsBlank(text[pos])) {
      ++pos;
      continue;
    }
    if (text[pos] != 'S' || length - pos < 4) return ReadResult::kBadFormat;
    const char* r = text + pos;
    const unsigned type = static_cast<unsigned>(r[1] - '0');
    if (type > 9 || kAddressBytes[type] == 0) return ReadResult::kBadFormat;
    const unsigned count = Pair(r + 2);
    if (count > 0xFF) return ReadResult::kBadFormat;
    const unsigned addressBytes = kAddressBytes[type];
    if (count < addressBytes + 1) return ReadResult::kBadFormat;
    const size_t recordLength = 4 + 2 * size_t{count};
    if (length - pos < recordLength) return ReadResult::kBadFormat;
    anyRecord = true;

    unsigned sum = count;
    uint64_t address = 0;
    for (unsigned i = 0; i < addressBytes; ++i) {
      const unsigned v = Pair(r + 4 + 2 * i);
      if (v > 0xFF) return ReadResult::kBadFormat;
      sum += v;
      address = address << 8 | v;
    }
    const char* digits = r + 4 + 2 * addressBytes;
    const unsigned n = count - addressBytes - 1;
    uint8_t* data = nullptr;
    uint8_t scratch[255];
    if (type >= 1 && type <= 3) {
      if (address + n > kAddressLimit) return ReadResult::kBadFormat;
      ++dataRecords;
      if (n == 0) builder.Touch(address);
      else data = builder.Data(address, n);
    } else if (n > 0 && type != 0) {
      return ReadResult::kBadFormat;  // counts and end records carry no data
    }
    if (data == nullptr) data = scratch;
    const unsigned bad = ReadPairs(digits, data, n, sum);
    const unsigned checksum = Pair(digits + 2 * size_t{n});
    if (bad > 0xFF || checksum > 0xFF || ((sum + checksum) & 0xFF) != 0xFF) {
      return ReadResult::kBadFormat;
    }
    pos += recordLength;

    if (type == 0) {
      kept.hasHeader = true;
      kept.header.assign(reinterpret_cast<const char*>(scratch), n);
    } else if (type == 5 || type == 6) {
      if (address != dataRecords) return ReadResult::kBadFormat;
    } else if (type >= 7) {
      kept.start.kind = StartAddress::kLinear;
      kept.start.value = static_cast<uint32_t>(address);
      break;  // what follows the end record is not read
    }
  }
  if (!anyRecord) return ReadResult::kBadFormat;
  FirmwareImage image;
  const ReadResult result = builder.Finish(FileFormat::kSRecord, image, spanLimit);
  if (result != ReadResult::kOk) return result;
  image.document.start = kept.start;
  image.document.hasHeader = kept.hasHeader;
  image.document.header = std::move(kept.header);
  out = std::move(image);
  return ReadResult::kOk;
}

namespace {

char* PutRecord(char* out, unsigned type, unsigned addressBytes, uint64_t address,
                const uint8_t* data, unsigned n) {
  *out++ = 'S';
  *out++ = static_cast<char>('0' + type);
  const unsigned count = addressBytes + n + 1;
  unsigned sum = count;
  out = PutPair(out, static_cast<uint8_t>(count));
  for (unsigned i = addressBytes; i-- > 0;) {
    const auto v = static_cast<uint8_t>(address >> (8 * i));
    sum += v;
    out = PutPair(out, v);
  }
  out = PutPairs(out, data, n, sum);
  return PutChecksumLine(out, static_cast<uint8_t>(~sum));
}

}  // namespace

bool WriteSRecords(const ByteStore& bytes, int64_t base, const std::vector<AddressRange>& ranges,
                   const std::string& header, uint32_t startAddress, std::string& out,
                   int bytesPerRecord) {
  out.clear();
  const unsigned per = bytesPerRecord < 1 ? 16u : bytesPerRecord > 250 ? 250u : unsigned(bytesPerRecord);
  const auto b = static_cast<uint64_t>(base);
  uint64_t total = 0;
  uint64_t highest = startAddress;
  for (const AddressRange& r : ranges) {
    if (r.end <= r.first) continue;
    if (b + r.end > kAddressLimit) return false;
    total += r.end - r.first;
    highest = std::max(highest, b + r.end - 1);
  }
  const unsigned dataType = highest <= 0xFFFF ? 1 : highest <= 0xFFFFFF ? 2 : 3;
  const unsigned addressBytes = dataType + 1;
  const uint64_t records = total / per + 2 * ranges.size() + 1;
  const uint64_t bound = 2 * total + (14 + 2 * addressBytes) * records + 2 * kMaxSRecordHeader + 60;
  if (!ReserveText(out, bound)) return false;
  char* p = out.data();
  const size_t headerLength = std::min(header.size(), kMaxSRecordHeader);
  p = PutRecord(p, 0, 2, 0, reinterpret_cast<const uint8_t*>(header.data()),
                static_cast<unsigned>(headerLength));
  uint64_t written = 0;
  for (const AddressRange& r : ranges) {
    uint64_t offset = r.first;
    while (offset < r.end) {
      const uint64_t address = b + offset;
      const uint64_t n = std::min<uint64_t>(per - (address % per), r.end - offset);
      uint8_t data[250];
      if (!bytes.Read(static_cast<int64_t>(offset), data, size_t(n))) {
        out.clear();
        return false;
      }
      p = PutRecord(p, dataType, addressBytes, address, data, static_cast<unsigned>(n));
      offset += n;
      ++written;
    }
  }
  if (written <= 0xFFFF) p = PutRecord(p, 5, 2, written, nullptr, 0);
  else if (written <= 0xFFFFFF) p = PutRecord(p, 6, 3, written, nullptr, 0);
  p = PutRecord(p, 10 - dataType, addressBytes, startAddress, nullptr, 0);
  out.resize(static_cast<size_t>(p - out.data()));
  return true;
}

}  // namespace orvel
