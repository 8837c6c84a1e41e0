// The Intel HEX and S-record readers on arbitrary text, and both writers on every image that
// reads: what is written reads back the same. libFuzzer hands over a heap block of exactly
// the input's length, so AddressSanitizer catches any read past the text. Both readers see
// every input, so one corpus serves both formats.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/store/piece_store.h"
#include "core/formats/firmware_image.h"
#include "core/formats/intel_hex.h"
#include "core/formats/srecord.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

// The image's content in store, as a load installs it (a copy of its data: the image stays).
bool Install(const FirmwareImage& image, ByteStore& store) {
  auto data = std::make_unique<uint8_t[]>(image.dataLength);
  if (image.dataLength > 0) std::memcpy(data.get(), image.data.get(), image.dataLength);
  return store.ResetToLayout(std::move(data), image.dataLength, image.layout);
}

// Whether the n bytes at a in one store equal those at b in the other.
bool SameBytes(const ByteStore& one, int64_t a, const ByteStore& other, int64_t b, int64_t n) {
  std::vector<uint8_t> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  return one.Read(a, x.data(), x.size()) && other.Read(b, y.data(), y.size()) && x == y;
}

// The document a read back should give: the written ranges as covered, the start address
// (as the written format holds it), the header.
void CheckReadsBack(const std::string& text, FileFormat format, const FirmwareImage& original,
                    const ByteStore& store, const std::vector<AddressRange>& written) {
  FirmwareImage back;
  const ReadResult result = format == FileFormat::kIntelHex
                                ? ReadIntelHex(text.data(), text.size(), back)
                                : ReadSRecords(text.data(), text.size(), back);
  FUZZ_CHECK(result == ReadResult::kOk);
  const std::vector<AddressRange> addresses = ToAddresses(written, original.base);
  FUZZ_CHECK(back.document.covered == addresses);
  ByteStore backStore;
  FUZZ_CHECK(Install(back, backStore));
  for (const AddressRange& r : addresses) {
    FUZZ_CHECK(SameBytes(backStore, static_cast<int64_t>(r.first) - back.base, store,
                         static_cast<int64_t>(r.first) - original.base, static_cast<int64_t>(r.end - r.first)));
  }
  if (format == FileFormat::kIntelHex) {
    FUZZ_CHECK(back.document.start == original.document.start);
  } else {
    FUZZ_CHECK(back.document.start.value == original.document.start.Linear());
    FUZZ_CHECK(back.document.header == original.document.header.substr(0, kMaxSRecordHeader));
  }
}

void CheckReader(const char* text, size_t length, FileFormat format) {
  auto read = [&](FirmwareImage& image) {
    return format == FileFormat::kIntelHex ? ReadIntelHex(text, length, image)
                                           : ReadSRecords(text, length, image);
  };
  FirmwareImage first;
  FirmwareImage second;
  const uint8_t sentinel[] = {1, 2, 3};
  second.data = std::make_unique<uint8_t[]>(3);
  std::memcpy(second.data.get(), sentinel, 3);
  second.dataLength = 3;
  second.layout = {Piece::Add(0, 3)};
  const ReadResult result = read(first);
  FUZZ_CHECK(read(second) == result);
  if (result != ReadResult::kOk) {
    // A failed read changes nothing.
    FUZZ_CHECK(second.dataLength == 3 && std::memcmp(second.data.get(), sentinel, 3) == 0);
    FUZZ_CHECK(second.layout == PieceList{Piece::Add(0, 3)});
    return;
  }
  FUZZ_CHECK(first.dataLength == second.dataLength && first.base == second.base);
  FUZZ_CHECK(first.dataLength == 0 || std::memcmp(first.data.get(), second.data.get(), first.dataLength) == 0);
  FUZZ_CHECK(first.layout == second.layout);
  FUZZ_CHECK(first.document == second.document);
  FUZZ_CHECK(first.document.format == format);
  FUZZ_CHECK(first.base % kBaseBoundary == 0);
  // The memory follows the data, never the span: each covered address is held once, and the
  // layout's stretches are the data in order.
  const int64_t imageLength = first.Length();
  FUZZ_CHECK(static_cast<uint64_t>(first.base + imageLength) <= kAddressLimit);
  uint64_t covered = 0;
  for (const AddressRange& r : first.document.covered) {
    FUZZ_CHECK(r.first >= static_cast<uint64_t>(first.base));
    FUZZ_CHECK(r.end - static_cast<uint64_t>(first.base) <= static_cast<uint64_t>(imageLength));
    covered += r.end - r.first;
  }
  FUZZ_CHECK(covered == first.dataLength);
  int64_t stretches = 0;
  for (const Piece& p : first.layout) {
    FUZZ_CHECK(p.length > 0);
    FUZZ_CHECK(p.kind() == Piece::kRun ? p.value() == 0xFF : p.kind() == Piece::kAdd && p.offset() == stretches);
    if (p.kind() == Piece::kAdd) stretches += p.length;
  }
  FUZZ_CHECK(stretches == static_cast<int64_t>(first.dataLength));

  // The image as a load installs it; then a byte changed, as an edit would: in a gap, the
  // write must include it.
  ByteStore store;
  FUZZ_CHECK(Install(first, store));
  if (imageLength > 0) {
    const uint8_t changed = static_cast<uint8_t>(store.ByteAt(imageLength / 2) ^ 0x5A);
    FUZZ_CHECK(store.Replace(imageLength / 2, 1, &changed, 1));
  }
  const std::vector<AddressRange> ranges = RangesToWrite(first.document, first.base, store);
  uint64_t written = 0;
  for (const AddressRange& r : ranges) written += r.end - r.first;
  if (written > (1u << 20)) return;  // large images: the write-back costs too much
  std::string out;
  FUZZ_CHECK(WriteIntelHex(store, first.base, ranges, first.document.start, out));
  CheckReadsBack(out, FileFormat::kIntelHex, first, store, ranges);
  FUZZ_CHECK(WriteSRecords(store, first.base, ranges, first.document.header,
                           first.document.start.Linear(), out));
  CheckReadsBack(out, FileFormat::kSRecord, first, store, ranges);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  CheckReader(text, size, FileFormat::kIntelHex);
  CheckReader(text, size, FileFormat::kSRecord);
  return 0;
}
