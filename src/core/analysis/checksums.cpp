// Checksums of a byte range. CRC-32 and Adler-32 are zlib's, whose kernels (a braided CRC,
// an unrolled Adler) outrun a table of our own. The two CRC-16s are table-driven here,
// sixteen bytes per step ("slicing by 16": one table per byte position, so the sixteen lookups
// of a step do not wait on each other), and fall back to one byte per step for the tail.
#include "core/analysis/checksums.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/store/piece_store.h"

namespace orvel {

namespace {

constexpr int kSlices = 16;
using SliceTables = std::array<std::array<uint32_t, 256>, kSlices>;

// Tables of a reflected CRC (the register shifts right, bytes enter at the low end).
// tables[0] is the usual byte table; tables[k][i] is the register after byte i followed by k
// zero bytes.
constexpr SliceTables ReflectedTables(uint32_t poly) {
  SliceTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
    t[0][i] = c;
  }
  for (int k = 1; k < kSlices; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

// Tables of a non-reflected 16-bit CRC (the register shifts left, bytes enter at the top).
// tables[k][i] is the register after byte i followed by k zero bytes.
constexpr SliceTables Forward16Tables(uint16_t poly) {
  SliceTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x8000) ? ((c << 1) ^ poly) & 0xFFFF : (c << 1) & 0xFFFF;
    t[0][i] = c;
  }
  for (int k = 1; k < kSlices; ++k)
    for (uint32_t i = 0; i < 256; ++i)
      t[k][i] = ((t[k - 1][i] << 8) & 0xFFFF) ^ t[0][(t[k - 1][i] >> 8) & 0xFF];
  return t;
}

constexpr SliceTables kModbusTables = ReflectedTables(0xA001u);
constexpr SliceTables kCcittTables = Forward16Tables(0x1021u);

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A reflected CRC of up to 32 bits held in the low bits of crc.
uint32_t ReflectedUpdate(const SliceTables& t, uint32_t crc, const uint8_t* p, size_t n) {
  if constexpr (kLittleEndian) {
    while (n >= kSlices) {
      const uint32_t a = Load32(p) ^ crc;
      const uint32_t b = Load32(p + 4);
      const uint32_t c = Load32(p + 8);
      const uint32_t d = Load32(p + 12);
      crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
            t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
            t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
            t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
      p += kSlices;
      n -= kSlices;
    }
  }
  for (; n > 0; --n) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}

uint16_t Forward16Update(const SliceTables& t, uint16_t crc16, const uint8_t* p, size_t n) {
  uint32_t crc = crc16;
  while (n >= kSlices) {
    // The register's two bytes meet the first two data bytes; the rest enter unchanged.
    uint32_t next = t[15][p[0] ^ (crc >> 8)] ^ t[14][p[1] ^ (crc & 0xFF)];
    for (int k = 2; k < kSlices; ++k) next ^= t[kSlices - 1 - k][p[k]];
    crc = next;
    p += kSlices;
    n -= kSlices;
  }
  for (; n > 0; --n) crc = ((crc << 8) & 0xFFFF) ^ t[0][((crc >> 8) ^ *p++) & 0xFF];
  return static_cast<uint16_t>(crc);
}

// zlib takes lengths as a 32-bit uInt: longer pieces go in steps.
constexpr size_t kZlibStep = size_t{1} << 30;

std::string Hex(uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*" PRIX64, digits, value);
  return text;
}

}  // namespace

void Crc32::Update(const uint8_t* data, size_t n) {
  // zlib's crc32 takes and gives the finished value: the register with its final xor.
  uLong crc = ~state_;
  for (size_t step; n > 0; data += step, n -= step) {
    step = std::min(n, kZlibStep);
    crc = crc32(crc, data, static_cast<uInt>(step));
  }
  state_ = ~static_cast<uint32_t>(crc);
}

void Crc16CcittFalse::Update(const uint8_t* data, size_t n) {
  state_ = Forward16Update(kCcittTables, state_, data, n);
}

void Crc16Modbus::Update(const uint8_t* data, size_t n) {
  state_ = ReflectedUpdate(kModbusTables, state_, data, n);
}

void Adler32::Update(const uint8_t* data, size_t n) {
  uLong adler = Value();
  for (size_t step; n > 0; data += step, n -= step) {
    step = std::min(n, kZlibStep);
    adler = adler32(adler, data, static_cast<uInt>(step));
  }
  a_ = static_cast<uint32_t>(adler & 0xFFFF);
  b_ = static_cast<uint32_t>(adler >> 16);
}

void ByteSum::Update(const uint8_t* data, size_t n) {
  uint64_t total = total_;
  for (size_t i = 0; i < n; ++i) total += data[i];
  total_ = total;
}

ChecksumRange ChecksumRangeOf(int64_t selStart, int64_t selEnd, int64_t dataLength) {
  if (dataLength <= 0) return {};
  if (selStart < 0 || selEnd >= dataLength || selEnd <= selStart) return {0, dataLength};
  return {selStart, selEnd - selStart + 1};
}

std::string RangeText(const ChecksumRange& range) {
  if (range.length <= 0) return "none";
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIX64 "-%" PRIX64, static_cast<uint64_t>(range.first),
                static_cast<uint64_t>(range.first + range.length - 1));
  return text;
}

std::string LengthText(int64_t length) {
  char text[48];
  std::snprintf(text, sizeof text, "%" PRId64 " (0x%" PRIX64 ")", length,
                static_cast<uint64_t>(length));
  return text;
}

std::string CopyAllText(const std::vector<ChecksumLine>& lines) {
  std::string text;
  for (const ChecksumLine& line : lines) text += line.name + ": " + line.value + "\r\n";
  return text;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

const char* const ChecksumRun::kNames[kAlgorithmCount] = {
    "CRC-32",     "CRC-16/CCITT-FALSE", "CRC-16/MODBUS", "Adler-32", "8-bit sum",
    "16-bit sum", "MD5",                "SHA-1",         "SHA-256",
};

ChecksumRun::ChecksumRun(const ByteStore& store, const ChecksumRange& range,
                         const DigestMaker& makeDigest)
    : store_(store), range_(range) {
  if (range_.length < 0) range_.length = 0;
  constexpr DigestKind kKinds[kDigestCount] = {DigestKind::kMd5, DigestKind::kSha1,
                                               DigestKind::kSha256};
  for (int i = 0; i < kDigestCount; ++i) {
    if (makeDigest) digests_[i] = makeDigest(kKinds[i]);
    digestFailed_[i] = digests_[i] == nullptr;
  }
}

bool ChecksumRun::Step(size_t maxBytes) {
  const uint64_t left = static_cast<uint64_t>(range_.length - fed_);
  const size_t n = static_cast<size_t>(std::min<uint64_t>(left, std::max<size_t>(maxBytes, 1)));
  if (n > 0 && !failed_) {
    const bool read = store_.ForEachSpan(range_.first + fed_, static_cast<int64_t>(n),
                                         [this](const uint8_t* p, size_t k) {
      crc32_.Update(p, k);
      ccitt_.Update(p, k);
      modbus_.Update(p, k);
      adler_.Update(p, k);
      sum_.Update(p, k);
      for (int i = 0; i < kDigestCount; ++i)
        if (!digestFailed_[i] && !digests_[i]->Update(p, k)) digestFailed_[i] = true;
      fed_ += static_cast<int64_t>(k);
      return true;
    });
    if (!read) failed_ = true;
  }
  return !done();
}

void ChecksumRun::Finish() {
  // Pieces of a megabyte keep the digests' single calls within 32-bit lengths.
  while (Step(size_t{1} << 20)) {
  }
}

int ChecksumRun::Percent() const {
  if (range_.length == 0) return 100;
  return static_cast<int>(static_cast<double>(fed_) * 100.0 / static_cast<double>(range_.length));
}

const std::vector<ChecksumLine>& ChecksumRun::Results() {
  if (!results_.empty() || !done() || failed_) return results_;
  const std::string values[kAlgorithmCount - kDigestCount] = {
      Hex(crc32_.Value(), 8),   Hex(ccitt_.Value(), 4), Hex(modbus_.Value(), 4),
      Hex(adler_.Value(), 8),   Hex(sum_.Sum8(), 2),    Hex(sum_.Sum16(), 4),
  };
  for (int i = 0; i < kAlgorithmCount - kDigestCount; ++i) results_.push_back({kNames[i], values[i]});
  for (int i = 0; i < kDigestCount; ++i) {
    std::vector<uint8_t> digest;
    if (!digestFailed_[i]) digest = digests_[i]->Finish();
    results_.push_back({kNames[kAlgorithmCount - kDigestCount + i],
                        digest.empty() ? std::string(kUnavailable) : HexBytes(digest)});
  }
  return results_;
}

}  // namespace orvel
