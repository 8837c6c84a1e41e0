// Motorola S-record reader and writer. A record is 'S' type(1) count(2) address(4, 6 or 8)
// data checksum(2); the count covers address, data and checksum, and the checksum is the
// ones' complement of the low byte of the sum of count, address and data bytes.
#include "core/formats/srecord.h"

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

// Address bytes per record type S0..S9; 0 for S4, which is reserved.
constexpr unsigned kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// One record as the text holds it, checked but not yet applied.
struct SRecord {
  unsigned type = 0;     // 0..9
  uint64_t address = 0;  // for S5 and S6 the count of data records
  unsigned n = 0;        // data bytes
  uint8_t data[255];
};

// Reads the record whose 'S' is at r, with available characters from there on: its length
// in characters, or 0 when it is cut short, has an unknown type, a count too small for its
// address, a character that is not a hex digit, a wrong checksum, data past 4 GiB, or data
// in a record that carries none.
size_t ParseRecord(const char* r, size_t available, SRecord& out) {
  if (r[0] != 'S' || available < 4) return 0;
  const unsigned type = static_cast<unsigned>(r[1] - '0');
  if (type > 9 || kAddressBytes[type] == 0) return 0;
  const unsigned count = Pair(r + 2);
  if (count > 0xFF) return 0;
  const unsigned addressBytes = kAddressBytes[type];
  if (count < addressBytes + 1) return 0;
  const size_t recordLength = 4 + 2 * size_t{count};
  if (available < recordLength) return 0;

  unsigned sum = count;
  uint64_t address = 0;
  for (unsigned i = 0; i < addressBytes; ++i) {
    const unsigned v = Pair(r + 4 + 2 * i);
    if (v > 0xFF) return 0;
    sum += v;
    address = address << 8 | v;
  }
  const unsigned n = count - addressBytes - 1;
  if (type >= 1 && type <= 3) {
    if (address + n > kAddressLimit) return 0;
  } else if (n > 0 && type != 0) {
    return 0;  // counts and end records carry no data
  }
  const char* digits = r + 4 + 2 * addressBytes;
  const unsigned bad = ReadPairs(digits, out.data, n, sum);
  const unsigned checksum = Pair(digits + 2 * size_t{n});
  if (bad > 0xFF || checksum > 0xFF || ((sum + checksum) & 0xFF) != 0xFF) return 0;
  out.type = type;
  out.address = address;
  out.n = n;
  return recordLength;
}

// What the records read so far have set, and the image they build.
struct SRecordReading {
  explicit SRecordReading(size_t maxDataBytes) : builder(maxDataBytes) {}
  ImageBuilder builder;
  FirmwareDocument kept;  // the header and the start address
  uint64_t dataRecords = 0;
  bool ended = false;  // an S7, S8 or S9 record was read
};

// Applies one record; false when a count record does not match the data records before it.
bool ApplyRecord(const SRecord& record, SRecordReading& reading) {
  const unsigned type = record.type;
  if (type >= 1 && type <= 3) {
    ++reading.dataRecords;
    if (record.n == 0) reading.builder.Touch(record.address);
    else std::memcpy(reading.builder.Data(record.address, record.n), record.data, record.n);
  } else if (type == 0) {
    reading.kept.hasHeader = true;
    reading.kept.header.assign(reinterpret_cast<const char*>(record.data), record.n);
  } else if (type == 5 || type == 6) {
    if (record.address != reading.dataRecords) return false;
  } else if (type >= 7) {
    reading.kept.start.kind = StartAddress::kLinear;
    reading.kept.start.value = static_cast<uint32_t>(record.address);
    reading.ended = true;  // what follows the end record is not read
  }
  return true;
}

}  // namespace

ReadResult ReadSRecords(const char* text, size_t length, FirmwareImage& out) {
  SRecordReading reading(length / 2);
  if (!reading.builder.ok()) return ReadResult::kNoMemory;
  bool anyRecord = false;
  SRecord record;
  size_t pos = 0;
  while (pos < length && !reading.ended) {
    if (IsBlank(text[pos])) {
      ++pos;
      continue;
    }
    const size_t recordLength = ParseRecord(text + pos, length - pos, record);
    if (recordLength == 0 || !ApplyRecord(record, reading)) return ReadResult::kBadFormat;
    anyRecord = true;
    pos += recordLength;
  }
  if (!anyRecord) return ReadResult::kBadFormat;
  FirmwareImage image;
  const ReadResult result = reading.builder.Finish(FileFormat::kSRecord, image);
  if (result != ReadResult::kOk) return result;
  image.document.start = reading.kept.start;
  image.document.hasHeader = reading.kept.hasHeader;
  image.document.header = std::move(reading.kept.header);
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
