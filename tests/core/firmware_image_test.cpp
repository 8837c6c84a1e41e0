#include "core/formats/firmware_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/firmware_records.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

TEST(FirmwareImage, BaseAddressRule) {
  struct Case {
    uint64_t lowest, highestStart, base;
  };
  const Case cases[] = {
      {0, 0, 0},           {0x30, 0xFFFF, 0},          {0xFFF0, 0xFFFF, 0},
      {0x30, 0x10000, 0},  {0x10000, 0x10000, 0x10000}, {0x0800FFFF, 0x08010000, 0x08000000},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BaseAddressFor(c.lowest, c.highestStart), c.base) << std::hex << c.lowest << " " << c.highestStart;
}

// A save writes what the file covered plus every byte that differs from the 0xFF the reader
// put into the gaps; a buffer without gaps writes everything.
TEST(FirmwareImage, RangesToWrite) {
  Bytes bytes(64, 0xFF);
  FirmwareDocument raw;
  EXPECT_EQ(RangesToWrite(raw, 0, *StoreOf(bytes)), (std::vector<AddressRange>{{0, 64}}));
  EXPECT_TRUE(RangesToWrite(raw, 0, *StoreOf({})).empty());

  FirmwareDocument doc;
  doc.keepsGaps = true;
  doc.covered = {{0x1010, 0x1020}, {0x1030, 0x1034}};
  const int64_t base = 0x1000;
  EXPECT_EQ(RangesToWrite(doc, base, *StoreOf(bytes)), (std::vector<AddressRange>{{0x10, 0x20}, {0x30, 0x34}}));
  bytes[0] = 0;      // before the first range
  bytes[0x20] = 1;   // right after one: joins it
  bytes[0x2F] = 2;   // right before the next: joins it too
  bytes[0x25] = 3;   // alone in the gap
  bytes[0x26] = 4;
  bytes[0x3F] = 5;   // the last byte
  for (size_t i = 0x10; i < 0x20; ++i) bytes[i] = 0xFF;  // covered bytes are written as they are
  EXPECT_EQ(RangesToWrite(doc, base, *StoreOf(bytes)),
            (std::vector<AddressRange>{{0, 1}, {0x10, 0x21}, {0x25, 0x27}, {0x2F, 0x34}, {0x3F, 0x40}}));
  // Covered ranges reaching beyond the buffer are cut to it.
  doc.covered = {{0x0F00, 0x1002}, {0x103E, 0x2000}};
  bytes.assign(64, 0xFF);
  EXPECT_EQ(RangesToWrite(doc, base, *StoreOf(bytes)), (std::vector<AddressRange>{{0, 2}, {0x3E, 0x40}}));

  // Changed runs are found across the edges of the spans the store hands out: one that goes
  // on over an edge, one that starts right on it, one that ends the buffer.
  doc.covered = {};
  Bytes large(200000, 0xFF);
  for (size_t i = 65530; i < 65545; ++i) large[i] = 0;
  for (size_t i = 131072; i < 131074; ++i) large[i] = 7;
  for (size_t i = 199990; i < large.size(); ++i) large[i] = 1;
  EXPECT_EQ(RangesToWrite(doc, 0, *StoreOf(large)),
            (std::vector<AddressRange>{{65530, 65545}, {131072, 131074}, {199990, 200000}}));
}

// In an image's pieces, runs of 0xFF in the gaps are passed over unread; whatever an edit
// made of the gaps (runs of another value, typed bytes, a stretch of data moved there), the
// ranges are those of the same bytes held flat.
TEST(FirmwareImage, RangesToWriteOverPieces) {
  FirmwareDocument doc;
  doc.keepsGaps = true;
  doc.covered = {{0x10000, 0x10004}, {0x10040, 0x10044}};
  auto data = std::make_unique<uint8_t[]>(8);
  for (uint8_t i = 0; i < 8; ++i) data[i] = i;
  ByteStore store;
  ASSERT_TRUE(store.ResetToLayout(std::move(data), 8,
                                  {Piece::Add(0, 4), Piece::Run(0xFF, 0x3C), Piece::Add(4, 4), Piece::Run(0xFF, 0x20)}));
  const uint8_t typed[] = {0xFF, 9, 0xFF};
  ASSERT_TRUE(store.Fill(0x08, 3, 0x00));          // a run of another value
  ASSERT_TRUE(store.Fill(0x0B, 2, 0xFF));          // a run of 0xFF joining it
  ASSERT_TRUE(store.Replace(0x20, 3, typed, 3));   // typed bytes, 0xFF among them
  ASSERT_TRUE(store.Fill(0x3F, 1, 0x01));          // right before a covered range
  PieceList moved;
  ASSERT_TRUE(store.Pieces(0, 2, &moved));
  ASSERT_TRUE(store.Splice(0x50, 2, moved));       // covered data put in the tail's gap
  const std::vector<AddressRange> expected = {{0, 4}, {8, 11}, {0x21, 0x22}, {0x3F, 0x44}, {0x50, 0x52}};
  EXPECT_EQ(RangesToWrite(doc, 0x10000, store), expected);
  EXPECT_EQ(RangesToWrite(doc, 0x10000, *StoreOf(ContentOf(store))), expected);
}

// Records may overlap in any way; the later record's bytes win, each address is held once,
// and what the records do not cover stays 0xFF.
TEST(FirmwareImage, LaterRecordsWin) {
  struct Record {
    uint64_t address;
    size_t length;
  };
  const std::vector<std::vector<Record>> cases = {
      {{0x10, 8}, {0x12, 2}},                          // inside an earlier one
      {{0x10, 4}, {0x18, 4}, {0x20, 4}, {0x0C, 0x16}},  // over several, cutting both ends
      {{0x10, 8}, {0x0C, 6}},                          // over an earlier one's head
      {{0x10, 8}, {0x14, 8}},                          // over its tail
      {{0x10, 8}, {0x10, 8}},                          // the same range again
      {{0x10, 8}, {0x10, 2}, {0x16, 2}},               // both ends, the middle kept
      {{0x30, 4}, {0x10, 4}, {0x20, 4}},               // out of order, apart
      {{0x10, 4}, {0x14, 4}, {0x0C, 4}},               // touching, out of order
      {{0x10, 16}, {0x14, 4}, {0x12, 4}, {0x16, 1}},   // layers on layers
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    ImageBuilder builder(256);
    ASSERT_TRUE(builder.ok());
    Bytes expected(0x40, 0xFF);
    uint64_t end = 0;
    uint8_t value = 0;
    for (const Record& r : cases[k]) {
      uint8_t* room = builder.Data(r.address, r.length);
      for (size_t i = 0; i < r.length; ++i) room[i] = expected[r.address + i] = ++value;
      end = std::max<uint64_t>(end, r.address + r.length);
    }
    expected.resize(end);
    FirmwareImage image;
    ASSERT_EQ(builder.Finish(FileFormat::kIntelHex, image), ReadResult::kOk) << k;
    EXPECT_EQ(Flat(image), expected) << k;
    EXPECT_EQ(image.dataLength, size_t(std::count_if(expected.begin(), expected.end(), [](uint8_t b) { return b != 0xFF; })))
        << k;
    for (size_t i = 1; i < image.layout.size(); ++i) EXPECT_FALSE(image.layout[i - 1].Continues(image.layout[i])) << k;
    const std::unique_ptr<ByteStore> store = StoreOfImage(image);
    ASSERT_TRUE(store) << k;
    EXPECT_EQ(ContentOf(*store), expected) << k;
    EXPECT_TRUE(store->Consistent()) << k;
  }
}

TEST(FirmwareImage, NormalizeRanges) {
  std::vector<AddressRange> r = {{10, 20}, {0, 5}, {5, 6}, {15, 30}, {40, 40}, {31, 32}};
  NormalizeRanges(r);
  EXPECT_EQ(r, (std::vector<AddressRange>{{0, 6}, {10, 30}, {31, 32}}));
}

TEST(FirmwareImage, FormatsByName) {
  struct Case {
    const char* name;
    FileFormat open;
    FileFormat save;  // with Intel HEX chosen in the dialog
  };
  const FileFormat raw = FileFormat::kRaw, hex = FileFormat::kIntelHex, srec = FileFormat::kSRecord;
  const Case cases[] = {
      {"C:\\d\\a.HEX", hex, hex},  {"a.h8m", hex, hex},       {"a.hexdump", hex, hex},
      {"a.s19", srec, srec},       {"A.S28", srec, srec},     {"a.s37", srec, srec},
      {"a.SRec", srec, srec},      {"a.mot", srec, srec},     {"a.s", srec, srec},
      {"a.s1", raw, hex},          {"a.srecord", raw, hex},   {"a.bin", raw, raw},
      {"a.BIN", raw, raw},         {"a", raw, hex},           {"C:\\d.s19\\file", raw, hex},
      {"a.s19.bin", raw, raw},     {"a.txt", raw, hex},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatForFileName(c.name), c.open) << c.name;
    EXPECT_EQ(FormatForSaveName(c.name, hex), c.save) << c.name;
  }
}

}  // namespace
}  // namespace orvel::test
