// Checksums of a byte range: CRC-32, two CRC-16s, Adler-32 and the byte sums computed here,
// and the message digests (MD5, SHA-1, SHA-256) through a Digest the platform supplies. A
// ChecksumRun feeds every algorithm chunk by chunk, so a long range can show its progress
// and be stopped between chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvel {

class ByteStore;

// Each checksum below is streaming: Update may be called any number of times with
// consecutive pieces of the data, and Value gives the checksum of everything fed so far.

// CRC-32 of zip and PNG: reflected polynomial 0xEDB88320, initial value and final xor
// 0xFFFFFFFF. Check value of "123456789": CBF43926.
class Crc32 {
 public:
  void Update(const uint8_t* data, size_t n);
  uint32_t Value() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

// CRC-16/CCITT-FALSE: polynomial 0x1021, not reflected, initial value 0xFFFF, no final xor.
// Check value: 29B1.
class Crc16CcittFalse {
 public:
  void Update(const uint8_t* data, size_t n);
  uint16_t Value() const { return state_; }

 private:
  uint16_t state_ = 0xFFFF;
};

// CRC-16/MODBUS: reflected polynomial 0xA001 (0x8005), initial value 0xFFFF, no final xor.
// Check value: 4B37.
class Crc16Modbus {
 public:
  void Update(const uint8_t* data, size_t n);
  uint16_t Value() const { return static_cast<uint16_t>(state_); }

 private:
  uint32_t state_ = 0xFFFF;
};

// Adler-32 of zlib: (B << 16) | A, A = 1 + sum of bytes, B = sum of the A's, both mod 65521.
// Check value: 091E01DE.
class Adler32 {
 public:
  void Update(const uint8_t* data, size_t n);
  uint32_t Value() const { return (b_ << 16) | a_; }

 private:
  uint32_t a_ = 1;
  uint32_t b_ = 0;
};

// The plain sum of the bytes, of which the 8-bit and 16-bit sums are the low bits (the sum
// modulo 2^8 and 2^16). For "123456789": 1DD, so DD and 01DD.
class ByteSum {
 public:
  void Update(const uint8_t* data, size_t n);
  uint8_t Sum8() const { return static_cast<uint8_t>(total_); }
  uint16_t Sum16() const { return static_cast<uint16_t>(total_); }

 private:
  uint64_t total_ = 0;
};

// A message digest computed by the platform.
enum class DigestKind { kMd5, kSha1, kSha256 };

class Digest {
 public:
  virtual ~Digest() = default;
  // False when the platform failed; the run then shows the digest as unavailable.
  virtual bool Update(const uint8_t* data, size_t n) = 0;
  // The digest bytes; empty when the platform failed.
  virtual std::vector<uint8_t> Finish() = 0;
};

// Makes a fresh digest of a kind; nullptr when the platform has none.
using DigestMaker = std::function<std::unique_ptr<Digest>(DigestKind)>;

// One line of the results: "name: value".
struct ChecksumLine {
  std::string name;
  std::string value;
};

// The range the checksums are taken over: the selection, or the whole buffer when the
// selection is a single cell. Empty (length 0) for an empty buffer.
struct ChecksumRange {
  int64_t first = 0;
  int64_t length = 0;
};
ChecksumRange ChecksumRangeOf(int64_t selStart, int64_t selEnd, int64_t dataLength);

// "first-last" in upper-case hexadecimal, as the status bar shows cells ("10-1A2B"); "none"
// for an empty range.
std::string RangeText(const ChecksumRange& range);
// The length in decimal and hexadecimal: "32768 (0x8000)".
std::string LengthText(int64_t length);

// Text for the clipboard: one "name: value" line per entry, each ended by CR LF.
std::string CopyAllText(const std::vector<ChecksumLine>& lines);

// Every checksum of one range of a store, computed piece by piece, each piece span by span.
class ChecksumRun {
 public:
  // Names of the algorithms, in the order Results gives them.
  static constexpr int kAlgorithmCount = 9;
  static const char* const kNames[kAlgorithmCount];
  // Shown for a digest the platform could not compute.
  static constexpr char kUnavailable[] = "unavailable";

  // The range must lie inside the store, and the store must outlive the run and stay as it
  // is until the run is finished or dropped (its Generation tells). makeDigest may be empty
  // (no digests available).
  ChecksumRun(const ByteStore& store, const ChecksumRange& range, const DigestMaker& makeDigest);

  // Feeds the next bytes of the range, at most maxBytes (at least one byte per call while
  // any remain); true while bytes remain after it. Bytes the store cannot give end the run:
  // failed() then holds and the run counts as done, without results.
  bool Step(size_t maxBytes);
  bool failed() const { return failed_; }
  // Feeds everything that remains.
  void Finish();
  bool done() const { return failed_ || fed_ == range_.length; }
  int64_t fed() const { return fed_; }
  const ChecksumRange& range() const { return range_; }
  // Whole percent of the range fed so far (100 for an empty range).
  int Percent() const;

  // One line per algorithm, in kNames order, values in upper-case hex for the CRCs and sums
  // (as many digits as the width) and lower-case hex for the digests, as sha256sum and md5sum
  // print them. Only once done(); the digests are finished by the first call.
  const std::vector<ChecksumLine>& Results();

 private:
  const ByteStore& store_;
  ChecksumRange range_;
  bool failed_ = false;
  int64_t fed_ = 0;
  Crc32 crc32_;
  Crc16CcittFalse ccitt_;
  Crc16Modbus modbus_;
  Adler32 adler_;
  ByteSum sum_;
  static constexpr int kDigestCount = 3;
  std::unique_ptr<Digest> digests_[kDigestCount];
  bool digestFailed_[kDigestCount] = {};
  std::vector<ChecksumLine> results_;
};

// Lower-case hex of bytes, two digits each.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace orvel
