#include "core/formats/srecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/firmware_records.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

// The S5 count is 2 because only data records count, not the S0 header. The image runs from base 0
// to the last data byte at 0x40, which makes 0x41 bytes, and the gap between the records stays out
// of the covered ranges.
TEST(SRecordReader, ReadsDataHeaderCountAndStart) {
  const std::string text = SRecord(0, 0, {'b', 'o', 'o', 't'}) + "\r\n" +
                           SRecord(1, 0x0030, {0x02, 0x33, 0x7A}) + "\r\n" +
                           SRecord(1, 0x0040, {0x07}) + "\r\n" +
                           SRecord(5, 2, {}) + "\r\n" + SRecord(9, 0x0030, {}) + "\r\n";
  FirmwareImage image;
  ASSERT_EQ(ReadSrec(text, image), ReadResult::kOk);
  Bytes expected = Image(0x41, 0x30, {0x02, 0x33, 0x7A});
  expected[0x40] = 7;
  EXPECT_EQ(Flat(image), expected);
  EXPECT_EQ(image.base, 0);
  EXPECT_EQ(image.document.format, FileFormat::kSRecord);
  EXPECT_TRUE(image.document.hasHeader);
  EXPECT_EQ(image.document.header, "boot");
  EXPECT_EQ(image.document.start, (StartAddress{StartAddress::kLinear, 0x30}));
  EXPECT_EQ(image.document.covered, (std::vector<AddressRange>{{0x30, 0x33}, {0x40, 0x41}}));
}

TEST(SRecordReader, AddressWidthsAndBase) {
  struct Case {
    const char* what;
    std::string text;
    int64_t base;
    size_t length;
    size_t offset;
  };
  // In these rows the base is the lowest data address with its low 16 bits cleared: 0x012345 gives
  // 0x010000 and leaves 0x2345 as the offset. The hand-written record sums to 04 + 00 + 10 + AB =
  // BF, whose complement is the checksum 40.
  const Case cases[] = {
      {"S2 with 24-bit addresses", SRecord(2, 0x012345, {0xAB}) + "\n" + SRecord(8, 0, {}), 0x010000, 0x2346, 0x2345},
      {"S3 at 0x08000000", SRecord(3, 0x08000004, {0xAB}) + "\n" + SRecord(7, 0x08000000, {}), 0x08000000, 5, 4},
      {"lower-case digits, LF only", "S1040010ab40\n", 0, 0x11, 0x10},
      {"no end record", SRecord(1, 0x0002, {0xAB}), 0, 3, 2},
      {"records after the end record are not read",
       SRecord(1, 0, {0xAB}) + "\n" + SRecord(9, 0, {}) + "\nanything\n" + SRecord(1, 0x100, {1}), 0, 1, 0},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    ASSERT_EQ(ReadSrec(c.text, image), ReadResult::kOk) << c.what;
    EXPECT_EQ(image.base, c.base) << c.what;
    EXPECT_EQ(Flat(image), Image(c.length, c.offset, {0xAB})) << c.what;
  }
}

TEST(SRecordReader, MalformedTextIsAnError) {
  const std::string data = SRecord(1, 0x0030, {0x02, 0x33, 0x7A});
  struct Case {
    const char* what;
    std::string text;
  };
  std::string badSum = data;
  // Picks a digit that surely differs from the one there, whatever the checksum is.
  badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
  // Several hand-written rows carry a checksum that fits, so only the named defect can cause the
  // refusal: in S1020000FD the count 2 leaves no room for two address bytes and a checksum, yet FD
  // is the right complement.
  const Case cases[] = {
      {"wrong checksum", badSum},
      {"a letter that is no digit", "S1060030G2337A" + data.substr(data.size() - 2)},
      {"a lower-case mark", "s1040010AB40\n"},
      {"S4 is reserved", SRecord(4, 0, {1})},
      {"type that is no digit", "SX030000FC"},
      {"count too small for the address", "S1020000FD"},
      {"count longer than the line", "S1070030023" "37A1E\n"},
      {"cut short", data.substr(0, data.size() - 1)},
      {"text outside a record", data + "\n; comment\n"},
      {"junk on the record's line", data + "x\n"},
      {"S5 count that does not match", data + "\n" + SRecord(5, 2, {})},
      {"S6 count that does not match", data + "\n" + SRecord(6, 0, {})},
      {"a count record with data", data + "\n" + SRecord(5, 1, {1})},
      {"an end record with data", data + "\n" + SRecord(9, 0, {1})},
      {"data past 4 GiB", SRecord(3, 0xFFFFFFFF, {1, 2})},
      {"empty text", ""},
      {"only blanks", " \r\n\t"},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    // Gives the image known content first, to show that a failed read leaves it untouched.
    SetFlat(image, {1, 2, 3});
    EXPECT_EQ(ReadSrec(c.text, image), ReadResult::kBadFormat) << c.what;
    EXPECT_EQ(Flat(image), (Bytes{1, 2, 3})) << c.what;
  }
  FirmwareImage image;
  // The counterpart to the S5 and S6 rows above: the same data with the right count is accepted.
  EXPECT_EQ(ReadSrec(data + "\n" + SRecord(5, 1, {}), image), ReadResult::kOk);
  // Records 2 GiB and more apart read too: the gap between them is a run of 0xFF.
  ASSERT_EQ(ReadSrec(SRecord(1, 0, {0}) + "\n" + SRecord(3, 0xFFFFFFFF, {1}), image), ReadResult::kOk);
  // Addresses 0 to 0xFFFFFFFF make 4 GiB, but only the two data bytes are stored. The layout adds
  // up as 1 + 0xFFFFFFFE + 1.
  EXPECT_EQ(image.Length(), 0x100000000);
  EXPECT_EQ(image.dataLength, 2u);
  EXPECT_EQ(image.layout, (PieceList{Piece::Add(0, 1), Piece::Run(0xFF, 0xFFFFFFFE), Piece::Add(1, 1)}));
}

TEST(SRecordWriter, PicksTheRecordTypeByTheHighestAddress) {
  Bytes bytes(0x20, 0);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
  std::string text;
  // Four bytes from 0x0E become two records because the writer breaks at the 16-byte address
  // boundary 0x10.
  ASSERT_TRUE(WriteSRecords(*StoreOf(bytes), 0, {{0x0E, 0x12}}, "fw.s19", 0x0E, text));
  EXPECT_EQ(text, SRecord(0, 0, {'f', 'w', '.', 's', '1', '9'}) + "\r\n" +
                      SRecord(1, 0x0E, {0xAE, 0xAF}) + "\r\n" + SRecord(1, 0x10, {0xB0, 0xB1}) + "\r\n" +
                      SRecord(5, 2, {}) + "\r\n" + SRecord(9, 0x0E, {}) + "\r\n");

  struct Case {
    int64_t base;
    uint32_t start;
    char dataType;
    char endType;
  };
  // The 32 bytes end at base + 0x1F. From 0xFFE0 that is 0xFFFF, which still fits two address
  // bytes; from 0xFFF0 it is 0x1000F and needs three. The start address counts as well: 0x10000
  // forces S2 and S8 although the data lies at 0.
  const Case cases[] = {
      {0, 0, '1', '9'},            {0xFFE0, 0, '1', '9'},     {0xFFF0, 0, '2', '8'},
      {0, 0x10000, '2', '8'},      {0xFFFFE0, 0, '2', '8'},   {0x01000000, 0, '3', '7'},
      {0, 0xFFFFFFFF, '3', '7'},
  };
  for (const Case& c : cases) {
    // text still holds the previous result, so the checks below depend on the writer replacing it
    // rather than appending.
    ASSERT_TRUE(WriteSRecords(*StoreOf(bytes), c.base, {{0, 0x20}}, "", c.start, text));
    const size_t second = text.find("\r\n") + 2;
    EXPECT_EQ(text[second + 1], c.dataType) << c.base << " " << c.start;
    // The text ends in a line break at size - 2. Searching back from size - 3 skips it and finds
    // the one before the last record.
    const size_t last = text.rfind("\r\n", text.size() - 3) + 2;
    EXPECT_EQ(text[last + 1], c.endType) << c.base << " " << c.start;
    FirmwareImage image;
    ASSERT_EQ(ReadSrec(text, image), ReadResult::kOk);
    EXPECT_EQ(image.document.start.value, c.start);
  }
  // The data would end at 0x100000010, beyond what a 32-bit address can name.
  EXPECT_FALSE(WriteSRecords(*StoreOf(bytes), 0xFFFFFFF0, {{0, 0x20}}, "", 0, text));
}

TEST(SRecordWriter, ReadsBackWhatItWrote) {
  Bytes bytes(0x30000, 0xFF);
  for (size_t i = 0; i < bytes.size(); i += 5) bytes[i] = static_cast<uint8_t>(i >> 2);
  const std::string longHeader(300, 'h');
  // The bases are multiples of 0x10000, so the reader finds the same base although the first data
  // lies 5 bytes in. They also cover two widths: from 0 the data ends below 0x30000 and fits S2,
  // the others need S3.
  for (int64_t base : {int64_t{0}, int64_t{0x00FF0000}, int64_t{0x7FFD0000}}) {
    // 250 is the most an S3 record holds: its count byte allows 255, less 4 for the address and 1
    // for the checksum.
    for (int per : {1, 16, 32, 250}) {
      const std::vector<AddressRange> ranges = {{0x5, 0x6}, {0x100, 0x10105}, {0x2FFF0, 0x30000}};
      std::string text;
      ASSERT_TRUE(WriteSRecords(*StoreOf(bytes), base, ranges, longHeader, 0x4321, text, per));
      FirmwareImage image;
      ASSERT_EQ(ReadSrec(text, image), ReadResult::kOk);
      EXPECT_EQ(image.base, base);
      EXPECT_EQ(image.document.covered, ToAddresses(ranges, base));
      EXPECT_EQ(image.document.header, longHeader.substr(0, kMaxSRecordHeader));
      EXPECT_EQ(image.document.start.value, 0x4321u);
      const Bytes flat = Flat(image);
      ASSERT_EQ(flat.size(), 0x30000u);
      // Only the written ranges are compared, since the bytes between them never reached the text.
      for (const AddressRange& r : ranges)
        EXPECT_TRUE(std::equal(bytes.begin() + r.first, bytes.begin() + r.end, flat.begin() + r.first));
    }
  }
}

}  // namespace
}  // namespace orvel::test
