// Firmware images: what an Intel HEX or Motorola S-record file describes beyond its bytes
// (the address ranges it covers, its start address, its header), the rule that places the
// image in a buffer (base address, gaps of 0xFF), and the choice of the ranges a save writes.
// The readers and writers of both formats are in intel_hex.* and srecord.*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/store/piece_store.h"

namespace orvel {

class ByteStore;

enum class FileFormat : uint8_t { kRaw = 0, kIntelHex = 1, kSRecord = 2 };

// A half-open range of addresses or of buffer offsets: first <= x < end.
struct AddressRange {
  uint64_t first = 0;
  uint64_t end = 0;
  friend bool operator==(const AddressRange&, const AddressRange&) = default;
};

// The program's entry point named by the file: Intel HEX type 03 (CS:IP) or 05, or the
// address of an S7/S8/S9 record.
struct StartAddress {
  enum Kind : uint8_t { kNone = 0, kSegment = 1, kLinear = 2 };
  Kind kind = kNone;
  uint32_t value = 0;  // kSegment: CS << 16 | IP; kLinear: the address
  // The address as one number: CS * 16 + IP for a segment start.
  uint32_t Linear() const {
    return kind == kSegment ? ((value >> 16) << 4) + (value & 0xFFFF) : value;
  }
  friend bool operator==(const StartAddress&, const StartAddress&) = default;
};

// What the editor keeps about the file behind its buffer, so that Save and Reload treat it
// as the format it is.
struct FirmwareDocument {
  // The format of the file the buffer belongs to: Reload reads it with this reader and Save
  // writes this format.
  FileFormat format = FileFormat::kRaw;
  // The buffer came from a HEX or S-record file: a save writes the covered ranges and the
  // bytes changed since, and leaves the other gaps out. Otherwise every byte is written.
  bool keepsGaps = false;
  std::vector<AddressRange> covered;  // absolute addresses, sorted, disjoint, never adjacent
  StartAddress start;
  bool hasHeader = false;
  std::string header;  // the S0 record's bytes
  friend bool operator==(const FirmwareDocument&, const FirmwareDocument&) = default;
};

constexpr uint64_t kBaseBoundary = 0x10000;      // base addresses are multiples of 64 KiB
constexpr uint64_t kAddressLimit = 0x100000000;  // 32-bit addresses: data ends at or below

enum class ReadResult { kOk, kBadFormat, kNoMemory };

// A read file: the buffer's content, the address of its first byte, and the document. The
// content is pieces (ByteStore::ResetToLayout takes it as it is), so its memory grows with
// the records' data, not with the addresses they span: records at 0 and at 0xFFFF0000 make
// an image of 4 GiB that holds a few bytes.
struct FirmwareImage {
  int64_t base = 0;
  // The bytes the records place, each address once (where records overlap, the later
  // record's bytes), in address order.
  std::unique_ptr<uint8_t[]> data;
  size_t dataLength = 0;
  // The buffer from its first byte: stretches of data (kAdd pieces, their offsets counted
  // from data's start) and, between and around them, runs of 0xFF (kRun pieces). Neighbours
  // that continue each other are one piece.
  PieceList layout;
  FirmwareDocument document;
  int64_t Length() const { return PiecesLength(layout); }
};

// Collects the data of the records as a reader meets them, then lays them out. Records may
// come in any order and overlap; a later record's bytes win.
class ImageBuilder {
 public:
  // maxDataBytes bounds the data of all records together (half the text's length will do).
  explicit ImageBuilder(size_t maxDataBytes);
  bool ok() const { return pool_ != nullptr || capacity_ == 0; }
  // Room for n data bytes at address, to be filled by the caller. The caller has checked
  // that address + n <= kAddressLimit and that the data fits maxDataBytes.
  uint8_t* Data(uint64_t address, size_t n);
  // A record that names an address without bytes: it counts for the image's extent.
  void Touch(uint64_t address);
  // Base address, the image's data and layout (gaps of 0xFF), covered ranges. On failure
  // (kNoMemory) out is unchanged.
  ReadResult Finish(FileFormat format, FirmwareImage& out);

 private:
  struct Chunk {
    uint64_t address;
    size_t offset;  // in pool_
    size_t length;
  };
  void Extent(uint64_t first, uint64_t end);
  // The stretches the image shows, sorted by address and disjoint: chunks_ with each later
  // chunk laid over the ones before it. May throw std::bad_alloc.
  std::vector<Chunk> Shown() const;
  std::unique_ptr<uint8_t[]> pool_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  std::vector<Chunk> chunks_;
  bool any_ = false;
  uint64_t lowest_ = 0;
  uint64_t highestStart_ = 0;
  uint64_t end_ = 0;
};

// The address of the buffer's first byte for records from lowest to highestStart: 0 when
// every record starts below 0x10000, otherwise the 64 KiB boundary at or below lowest.
uint64_t BaseAddressFor(uint64_t lowest, uint64_t highestStart);

// The buffer offsets a save writes, sorted and disjoint. A buffer without gaps writes all of
// its bytes. One read from HEX or S-records writes its covered ranges and every byte outside
// them that is not 0xFF: the reader made the gaps runs of 0xFF, so exactly those bytes changed
// since the load. Runs of 0xFF in the gaps are passed over without reading them.
std::vector<AddressRange> RangesToWrite(const FirmwareDocument& document, int64_t base,
                                        const ByteStore& bytes);

// Offsets to absolute addresses (base + offset), for the document after a save.
std::vector<AddressRange> ToAddresses(const std::vector<AddressRange>& offsets, int64_t base);

// Sorts and merges overlapping and adjacent ranges.
void NormalizeRanges(std::vector<AddressRange>& ranges);

// The format a name's extension asks for: .hex/.h8m (an extension beginning so, any case)
// Intel HEX; .s19 .s28 .s37 .srec .mot .s (any case) S-records; everything else raw.
FileFormat FormatForFileName(const char* path);
// The same, but kRaw only for ".bin"; fallback for any other extension or none.
FileFormat FormatForSaveName(const char* path, FileFormat fallback);

}  // namespace orvel
