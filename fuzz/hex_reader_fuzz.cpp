// The Intel HEX and S-record readers on arbitrary text, and both writers on every image that
// reads: what is written reads back the same. libFuzzer hands over a heap block of exactly
// the input's length, so AddressSanitizer catches any read past the text. Both readers see
// every input, so one corpus serves both formats.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_store.h"
#include "core/firmware_image.h"
#include "core/intel_hex.h"
#include "core/srecord.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

constexpr uint64_t kFuzzSpan = 64u << 20;

// The document a read back should give: the written ranges as covered, the start address
// (as the written format holds it), the header.
void CheckReadsBack(const std::string& text, FileFormat format, const FirmwareImage& original,
                    const std::vector<AddressRange>& written) {
  FirmwareImage back;
  const ReadResult result = format == FileFormat::kIntelHex
                                ? ReadIntelHex(text.data(), text.size(), back)
                                : ReadSRecords(text.data(), text.size(), back);
  FUZZ_CHECK(result == ReadResult::kOk);
  const std::vector<AddressRange> addresses = ToAddresses(written, original.base);
  FUZZ_CHECK(back.document.covered == addresses);
  for (const AddressRange& r : addresses) {
    FUZZ_CHECK(std::memcmp(back.bytes.data() + (r.first - static_cast<uint64_t>(back.base)),
                           original.bytes.data() + (r.first - static_cast<uint64_t>(original.base)),
                           r.end - r.first) == 0);
  }
  if (format == FileFormat::kIntelHex) {
    FUZZ_CHECK(back.document.start == original.document.start);
  } else {
    FUZZ_CHECK(back.document.start.value == original.document.start.Linear());
    FUZZ_CHECK(back.document.header == original.document.header.substr(0, kMaxSRecordHeader));
  }
}

void CheckReader(const char* text, size_t length, FileFormat format) {
  // Images stay below 64 MiB here, so that two of them fit the fuzzer's memory limit.
  auto read = [&](FirmwareImage& image) {
    return format == FileFormat::kIntelHex ? ReadIntelHex(text, length, image, kFuzzSpan)
                                           : ReadSRecords(text, length, image, kFuzzSpan);
  };
  FirmwareImage first;
  FirmwareImage second;
  second.bytes = {1, 2, 3};
  const ReadResult result = read(first);
  FUZZ_CHECK(read(second) == result);
  if (result != ReadResult::kOk) {
    FUZZ_CHECK(second.bytes == std::vector<uint8_t>({1, 2, 3}));  // a failed read changes nothing
    return;
  }
  FUZZ_CHECK(first.bytes == second.bytes && first.base == second.base);
  FUZZ_CHECK(first.document == second.document);
  FUZZ_CHECK(first.document.format == format);
  FUZZ_CHECK(first.bytes.size() < kFuzzSpan);
  FUZZ_CHECK(first.base % kBaseBoundary == 0);
  for (const AddressRange& r : first.document.covered) {
    FUZZ_CHECK(r.first >= static_cast<uint64_t>(first.base));
    FUZZ_CHECK(r.end - static_cast<uint64_t>(first.base) <= first.bytes.size());
  }
  if (first.bytes.size() > (1u << 20)) return;  // large images: the write-back costs too much

  // Change a byte, as an edit would; in a gap, the write must then include it.
  if (!first.bytes.empty()) first.bytes[first.bytes.size() / 2] ^= 0x5A;
  ByteStore store;
  store.ResetToBytes(first.bytes.data(), first.bytes.size());
  const std::vector<AddressRange> ranges = RangesToWrite(first.document, first.base, store);
  std::string out;
  FUZZ_CHECK(WriteIntelHex(store, first.base, ranges, first.document.start, out));
  CheckReadsBack(out, FileFormat::kIntelHex, first, ranges);
  FUZZ_CHECK(WriteSRecords(store, first.base, ranges, first.document.header,
                           first.document.start.Linear(), out));
  CheckReadsBack(out, FileFormat::kSRecord, first, ranges);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  CheckReader(text, size, FileFormat::kIntelHex);
  CheckReader(text, size, FileFormat::kSRecord);
  return 0;
}
