/*
 * Checks that ReadHex turns Intel HEX text into a FirmwareImage and that WriteIntelHex produces
 * such text. Tables pair a text with the bytes, base address, covered ranges or layout it must
 * yield, or with kBadFormat and an image left as it was. The writer is first compared with exact
 * text, then its output is fed back through the reader. Bytes in an image sit at offsets from
 * image.base, while covered ranges are absolute addresses, so comparing the two means shifting by
 * the base.
 */
#include "core/formats/intel_hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/firmware_records.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

// Count 00, address 0000, type 01, checksum FF: the bytes of a record add up to a multiple of 256,
// here 01 + FF = 0x100.
const std::string kEnd = ":00000001FF";
// The checksum follows from 03 + 00 + 30 + 00 + 02 + 33 + 7A = 0xE2, and 0xE2 + 0x1E = 0x100.
const std::string kData30 = ":0300300002337A1E";  // 02 33 7A at 0x30

TEST(HexReader, ReadsSixteenBitFilesAsBefore) {
  // Length 0x33 is the address 0x30 plus three data bytes; the image starts at address 0, not at
  // the first record.
  const Bytes example = Image(0x33, 0x30, {0x02, 0x33, 0x7A});
  struct Case {
    const char* what;
    std::string text;
    Bytes image;
  };
  // Without a type 02 record an address does not wrap at 64 KiB: 255 bytes from 0xFFFF run on to a
  // length of 0xFFFF + 255. A record without data still stretches the image up to its address, so
  // 0x1234 gives 0x1234 bytes.
  const Case cases[] = {
      {"example", kData30 + "\n" + kEnd + "\n", example},
      {"lower case data", ":0300300002337a1e\r\n" + kEnd + "\r\n", example},
      {"no end record", kData30, example},
      {"junk and blank lines between records", "\n\n" + kData30 + " ;comment\n\n" + kEnd, example},
      {"only the end record", kEnd + "\n", {}},
      {"records after the end are not read", kData30 + "\n" + kEnd + "junk\n:0100000000FE\n:zz", example},
      {"later record wins", kData30 + "\n" + HexRecord(0x31, {0xAA}) + "\n" + kEnd,
       Image(0x33, 0x30, {0x02, 0xAA, 0x7A})},
      {"record without data counts its address", ":00123400BA\n" + kEnd, Image(0x1234)},
      {"a type 04 of zero places no bytes", HexLinearBase(0) + "\n" + HexRecord(0x100, {1, 2}) + "\n" + kEnd,
       Image(0x102, 0x100, {1, 2})},
      {"the largest 16-bit record stays at base 0", HexRecord(0xFFFF, Bytes(255, 0x5A)),
       Image(0xFFFF + 255, 0xFFFF, Bytes(255, 0x5A))},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    // Old content must be replaced, not merged: the text with only an end record has to leave no
    // bytes, which an image empty from the start could not show.
    SetFlat(image, {1, 2, 3});
    ASSERT_EQ(ReadHex(c.text, image), ReadResult::kOk) << c.what;
    EXPECT_EQ(Flat(image), c.image) << c.what;
    EXPECT_EQ(image.base, 0) << c.what;
    EXPECT_EQ(image.document.format, FileFormat::kIntelHex) << c.what;
    EXPECT_TRUE(image.document.keepsGaps) << c.what;
  }
}

// The end record is type 01 in either letter case; a lower-case one used to be read as data.
TEST(HexReader, EndRecordInAnyCaseEndsTheText) {
  for (const char* end : {":00000001FF", ":00000001ff", ":00000001fF"}) {
    FirmwareImage image;
    // The record at 0x40 is the probe: if the end record were missed, the image would grow from
    // 0x33 to 0x41 bytes.
    ASSERT_EQ(ReadHex(kData30 + "\n" + end + "\n" + HexRecord(0x40, {7}) + "\n", image), ReadResult::kOk) << end;
    EXPECT_EQ(Flat(image), Image(0x33, 0x30, {0x02, 0x33, 0x7A})) << end;
  }
  FirmwareImage image;  // standing first, it ends an empty text
  ASSERT_EQ(ReadHex(kEnd + "\n" + kData30 + "\n", image), ReadResult::kOk);
  EXPECT_EQ(image.Length(), 0);
}

// The base is the lowest address rounded down to 64 KiB, and offsets count from there. With bytes
// at 0x08011234 and 0x08020000 the base is 0x08010000, the offsets are 0x1234 and 0x10000, and the
// length is 0x10001.
TEST(HexReader, ExtendedAddressesAndBase) {
  using Pokes = std::vector<std::pair<size_t, uint8_t>>;  // bytes other than 0xFF
  struct Case {
    const char* what;
    std::string text;
    int64_t base;
    size_t length;
    Pokes bytes;
    // Absolute addresses with the end excluded, in ascending order whatever the order of the text.
    // In the wrapping case the first byte lands on 0x1FFFF and the second on 0x10000, yet the
    // range at 0x10000 is listed first.
    std::vector<AddressRange> covered;
  };
  const std::string seg1000 = HexRecord(0, {0x10, 0x00}, 2) + "\n";  // segment 0x1000: 0x10000
  const Case cases[] = {
      {"flash at 0x08000000",
       HexLinearBase(0x0800) + "\n" + HexRecord(0x0000, {1, 2}) + "\n" + HexRecord(0x0010, {3}) + "\n" + kEnd,
       0x08000000, 0x11, {{0, 1}, {1, 2}, {0x10, 3}}, {{0x08000000, 0x08000002}, {0x08000010, 0x08000011}}},
      {"base is the 64 KiB boundary below the lowest address",
       HexLinearBase(0x0801) + "\n" + HexRecord(0x1234, {9}) + "\n" + HexLinearBase(0x0802) + "\n" + HexRecord(0, {8}),
       0x08010000, 0x10001, {{0x1234, 9}, {0x10000, 8}}, {{0x08011234, 0x08011235}, {0x08020000, 0x08020001}}},
      {"segments do not fold onto the first one",
       HexRecord(0x0000, {1}) + "\n" + HexLinearBase(1) + "\n" + HexRecord(0x0000, {2}),
       0, 0x10001, {{0, 1}, {0x10000, 2}}, {{0, 1}, {0x10000, 0x10001}}},
      {"type 02 is a segment times 16", seg1000 + HexRecord(0x0004, {5}), 0x10000, 5, {{4, 5}}, {{0x10004, 0x10005}}},
      {"an offset wraps within its segment", seg1000 + HexRecord(0xFFFF, {1, 2}),
       0x10000, 0x10000, {{0xFFFF, 1}, {0, 2}}, {{0x10000, 0x10001}, {0x1FFFF, 0x20000}}},
      {"a type 04 after a type 02 ends the segment",
       seg1000 + HexLinearBase(0x0003) + "\n" + HexRecord(0x0001, {6}), 0x30000, 2, {{1, 6}}, {{0x30001, 0x30002}}},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    ASSERT_EQ(ReadHex(c.text, image), ReadResult::kOk) << c.what;
    EXPECT_EQ(image.base, c.base) << c.what;
    EXPECT_EQ(image.document.covered, c.covered) << c.what;
    // Addresses that no record covers read as 0xFF, so only the listed offsets differ from the
    // fill.
    Bytes expected(c.length, 0xFF);
    for (const auto& [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(Flat(image), expected) << c.what;
  }
}

// Records anywhere in the 32-bit space open, and the gaps between them cost no memory: the
// image holds the records' bytes and runs of 0xFF between them.
TEST(HexReader, FarApartRecordsMakeSmallImages) {
  struct Case {
    const char* what;
    std::string text;
    int64_t base;
    // Counted from the base to one past the last byte, so it can exceed 31 bits: data up to 4 GiB
    // over base 0x08000000 gives 0xF8000000. A record without data ends the image at its own
    // address.
    int64_t length;
    // Data, gap, data makes three pieces. With an empty record at the far end there is only data
    // and the gap before it, so two.
    size_t pieces;
    std::vector<std::pair<int64_t, uint8_t>> bytes;  // offsets and what they hold
  };
  const Case cases[] = {
      {"0 and 0xFFFF0000", HexRecord(0, {0xA0, 0xA1}) + "\n" + HexLinearBase(0xFFFF) + "\n" + HexRecord(0, {0xB0, 0xB1}),
       0, 0xFFFF0002, 3, {{0, 0xA0}, {1, 0xA1}, {2, 0xFF}, {0xFFFEFFFF, 0xFF}, {0xFFFF0000, 0xB0}, {0xFFFF0001, 0xB1}}},
      {"2 GiB apart", HexRecord(0, {0xA0}) + "\n" + HexLinearBase(0x8000) + "\n" + HexRecord(0, {0xB0}),
       0, 0x80000001, 3, {{0, 0xA0}, {0x7FFFFFFF, 0xFF}, {0x80000000, 0xB0}}},
      {"from a base above 0 up to 4 GiB",
       HexLinearBase(0x0800) + "\n" + HexRecord(0, {0xA0}) + "\n" + HexLinearBase(0xFFFF) + "\n" +
           HexRecord(0xFFFE, {0xB0, 0xB1}),
       0x08000000, 0xF8000000, 3, {{0, 0xA0}, {1, 0xFF}, {0xF7FFFFFE, 0xB0}, {0xF7FFFFFF, 0xB1}}},
      {"a record without data far off", HexRecord(0, {0xA0}) + "\n" + HexLinearBase(0xF000) + "\n" + HexRecord(0, {}),
       0, 0xF0000000, 2, {{0, 0xA0}, {0xEFFFFFFF, 0xFF}}},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    ASSERT_EQ(ReadHex(c.text, image), ReadResult::kOk) << c.what;
    EXPECT_EQ(image.base, c.base) << c.what;
    EXPECT_EQ(image.Length(), c.length) << c.what;
    EXPECT_EQ(image.layout.size(), c.pieces) << c.what;
    // No case holds more than four data bytes; a larger figure would mean gap bytes were stored as
    // data.
    EXPECT_LE(image.dataLength, 4u) << c.what;
    const std::unique_ptr<ByteStore> store = StoreOfImage(image);
    ASSERT_TRUE(store) << c.what;
    EXPECT_EQ(store->Length(), c.length) << c.what;
    EXPECT_LT(store->AllocatedBytes(), size_t{64} << 10) << c.what;  // the data, not the span
    for (const auto& [offset, value] : c.bytes) EXPECT_EQ(store->ByteAt(offset), value) << c.what << " " << offset;
  }
}

TEST(HexReader, StartAddressesAreKeptAndPlaceNoBytes) {
  FirmwareImage image;
  // The four bytes of a type 05 record are one big-endian address, 0x08000123. They must not show
  // up as data at the record's address 0.
  ASSERT_EQ(ReadHex(kData30 + "\n" + HexRecord(0, {0x08, 0x00, 0x01, 0x23}, 5) + "\n" + kEnd, image), ReadResult::kOk);
  EXPECT_EQ(Flat(image), Image(0x33, 0x30, {0x02, 0x33, 0x7A}));
  EXPECT_EQ(image.document.start, (StartAddress{StartAddress::kLinear, 0x08000123}));
  // Read into the same image, so the linear start from the first text has to give way to the
  // segment one.
  ASSERT_EQ(ReadHex(HexRecord(0, {0x12, 0x34, 0x00, 0x10}, 3) + "\n" + kData30, image), ReadResult::kOk);
  EXPECT_EQ(image.document.start, (StartAddress{StartAddress::kSegment, 0x12340010}));
  // The upper half is the segment and the lower half the offset: 0x1234 * 16 + 0x0010 = 0x12350.
  EXPECT_EQ(image.document.start.Linear(), 0x12350u);
  EXPECT_EQ(image.Length(), 0x33);
}

TEST(HexReader, MalformedTextIsAnError) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The "read as zeros" row would pass its checksum if G counted as 0, since 03 + FD = 0x100, so
  // digits must be checked on their own. In the row whose count is too high, the missing byte must
  // not be taken from the next line. Data past 4 GiB starts at 0xFFFFFFFF, and its second byte has
  // no 32-bit address.
  const Case cases[] = {
      {"wrong checksum in the last record", kData30 + "\n:0100400007B9\n" + kEnd},
      {"letters that are no digits read as zeros", ":G3GGGGGGGGGGGGFD"},
      {"letters that are no digits read as text", ":W3WWWWWWK1K2K337"},
      {"a non-digit in the checksum", ":0300300002337A1G"},
      {"a space inside a record", ":03003000 2337A1E"},
      {"a non-digit in the end record", kData30 + "\n:0000000GFF"},
      {"type 06", HexRecord(0x30, {1}, 6)},
      {"type FF", HexRecord(0x30, {1}, 0xFF)},
      {"type 04 with three bytes", HexRecord(0, {1, 2, 3}, 4)},
      {"type 02 without data", HexRecord(0, {}, 2)},
      {"type 05 with two bytes", HexRecord(0, {1, 2}, 5)},
      {"data past 4 GiB", HexLinearBase(0xFFFF) + "\n" + HexRecord(0xFFFF, {1, 2})},
      {"empty text", ""},
      {"no record at all", "hello\r\n"},
      {"fields cut", ":030030"},
      {"data cut", ":030030000233"},
      {"checksum missing", ":0300300002337A"},
      {"half a checksum", ":0300300002337A1"},
      {"count promises more than the line holds", ":0400300002337A1E\n" + kEnd},
      {"second record cut", kData30 + "\n:0300400002"},
      {"end record cut", kData30 + "\n:00000001F"},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    SetFlat(image, {1, 2, 3});
    EXPECT_EQ(ReadHex(c.text, image), ReadResult::kBadFormat) << c.what;
    // Reading is all or nothing: even where a good record precedes the bad one, the earlier bytes
    // stay.
    EXPECT_EQ(Flat(image), (Bytes{1, 2, 3})) << c.what;
  }
}

TEST(HexWriter, WritesRecordsPagesStartAndEnd) {
  Bytes bytes(0x20010, 0xFF);
  // Each byte is the low byte of its offset, so the expected data can be read off the addresses:
  // offset 0x1FFFE holds FE.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  // Offsets 0x0E..0x12 (across a record boundary), 0x1FFFE..0x20002 (across a page).
  const std::vector<AddressRange> ranges = {{0x0E, 0x13}, {0x1FFFE, 0x20002}};
  std::string text;
  ASSERT_TRUE(WriteIntelHex(*StoreOf(bytes), 0x08000000, ranges, {StartAddress::kLinear, 0x08000101}, text));
  // Records break at multiples of 16, so 0x0E..0x12 becomes two bytes and then three. A type 04
  // record appears when the upper 16 address bits change: 0x08000000 + 0x1FFFE lies in page
  // 0x0801, and 0x20000 opens page 0x0802. The start record's checksum is 0x100 - (04 + 05 + 08 +
  // 01 + 01) = 0xED.
  const std::string expected =
      ":020000040800F2\r\n"
      + HexRecord(0x000E, {0x0E, 0x0F}) + "\r\n"
      + HexRecord(0x0010, {0x10, 0x11, 0x12}) + "\r\n"
      + HexLinearBase(0x0801) + "\r\n"
      + HexRecord(0xFFFE, {0xFE, 0xFF}) + "\r\n"
      + HexLinearBase(0x0802) + "\r\n"
      + HexRecord(0x0000, {0x00, 0x01}) + "\r\n"
      + ":0400000508000101ED\r\n"
      ":00000001FF\r\n";
  EXPECT_EQ(text, expected);

  // Base 0 needs no type 04; a segment start is written back as type 03; nothing to write
  // still gives the end record.
  ASSERT_TRUE(WriteIntelHex(*StoreOf(bytes), 0, {{0, 3}}, {StartAddress::kSegment, 0x12340010}, text));
  // The text is replaced on each call, not appended to; nothing of the previous output remains.
  EXPECT_EQ(text, HexRecord(0, {0, 1, 2}) + "\r\n" + HexRecord(0, {0x12, 0x34, 0x00, 0x10}, 3) + "\r\n" + kEnd + "\r\n");
  ASSERT_TRUE(WriteIntelHex(*StoreOf(bytes), 0, {}, {}, text));
  EXPECT_EQ(text, kEnd + "\r\n");
  // 32 bytes a record on request.
  ASSERT_TRUE(WriteIntelHex(*StoreOf(bytes), 0, {{0, 64}}, {}, text, 32));
  // The count field is hexadecimal, so 32 bytes show as 20. The 64 bytes make two data records,
  // and the end record is the third line.
  EXPECT_EQ(text.substr(0, 3), ":20");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // Data that would reach past 4 GiB cannot be written.
  EXPECT_FALSE(WriteIntelHex(*StoreOf(bytes), 0xFFFFFFF0, {{0, 0x20}}, {}, text));
  // The last byte would be at 0x10000000F. Failure also clears the output of the call before.
  EXPECT_TRUE(text.empty());
}

// What the writer writes, the reader reads back: the same bytes, ranges and start address.
TEST(HexWriter, ReadsBackWhatItWrote) {
  Bytes bytes(0x30000, 0xFF);
  for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<uint8_t>(i >> 3);
  // Multiples of 64 KiB, so the base the reader derives from the first byte at base + 5 is the
  // same base. The last one puts the end of the data exactly at 0x80000000.
  for (int64_t base : {int64_t{0}, int64_t{0x00FF0000}, int64_t{0x7FFD0000}}) {
    // 255 is the most a one-byte count can hold, and it does not divide a 64 KiB page evenly.
    for (int per : {1, 16, 32, 255}) {
      // A single byte, a run across a page boundary, and a run up to the very end of the buffer.
      const std::vector<AddressRange> ranges = {{0x5, 0x6}, {0x100, 0x10105}, {0x2FFF0, 0x30000}};
      std::string text;
      ASSERT_TRUE(WriteIntelHex(*StoreOf(bytes), base, ranges, {StartAddress::kLinear, 0x1234}, text, per));
      FirmwareImage image;
      ASSERT_EQ(ReadHex(text, image), ReadResult::kOk);
      const int64_t expectedBase = base == 0 ? 0 : base;
      EXPECT_EQ(image.base, expectedBase) << base << " " << per;
      // However many records a range was split into, the reader must join them into the same three
      // ranges.
      EXPECT_EQ(image.document.covered, ToAddresses(ranges, base)) << base << " " << per;
      EXPECT_EQ(image.document.start, (StartAddress{StartAddress::kLinear, 0x1234}));
      const Bytes flat = Flat(image);
      // Must hold before the loop, which reads the flat bytes up to 0x30000.
      ASSERT_EQ(flat.size(), 0x30000u - 0x0);
      // Only the ranges are compared: the source has other values outside them that were not
      // written and come back as 0xFF.
      for (const AddressRange& r : ranges)
        EXPECT_TRUE(std::equal(bytes.begin() + r.first, bytes.begin() + r.end, flat.begin() + r.first));
    }
  }
}

}  // namespace
}  // namespace orvel::test
