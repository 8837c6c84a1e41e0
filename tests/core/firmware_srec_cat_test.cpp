// The HEX and S-record readers and writers judged by srec_cat and srec_info (package
// srecord): on random files with several segments, gaps, overlapping records, mixed case and
// both kinds of line end, our image must equal srec_cat's, and srec_cat must read what we
// write back to the same bytes at the same addresses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/firmware_records.h"
#include "core/needed_tool.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

// What srec_info reports about a file.
struct Info {
  std::vector<AddressRange> ranges;
  std::string header;
  bool hasStart = false;
  uint32_t start = 0;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int kFiles = 30;

class SrecCat : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVEL_NEED_TOOL(
        std::system("command -v srec_cat >/dev/null 2>&1 && command -v srec_info >/dev/null 2>&1") == 0,
        "srec_cat or srec_info (package srecord)");
    char dirTemplate[] = "/tmp/orvel-srec-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // srec_info's data ranges (inclusive ends in its output), header and start address.
  // With strict, fails the test when srec_info writes anything to stderr (warnings included).
  Info SrecInfo(const std::string& path, const char* format, bool strict) {
    const std::string out = dir_ + "/info.txt", err = dir_ + "/info.err";
    const std::string command = "srec_info -multiple " + path + " " + format + " >" + out + " 2>" + err;
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(err);
    if (strict) {
      EXPECT_EQ(ReadText(err), "") << path;
    }
    Info info;
    std::istringstream lines(ReadText(out));
    std::string line;
    bool inData = false;
    while (std::getline(lines, line)) {
      if (line.rfind("Header: \"", 0) == 0) {
        info.header = line.substr(9, line.size() - 10);
      } else if (line.rfind("Execution Start Address: ", 0) == 0) {
        info.hasStart = true;
        info.start = static_cast<uint32_t>(std::stoul(line.substr(25), nullptr, 16));
      } else if (line.rfind("Data:", 0) == 0 || (inData && line.rfind("  ", 0) == 0)) {
        inData = true;
        unsigned long long first = 0, last = 0;
        if (std::sscanf(line.c_str() + 5, "%llx - %llx", &first, &last) == 2)
          info.ranges.push_back({first, last + 1});
      } else {
        inData = false;
      }
    }
    return info;
  }

  // srec_cat's image of the file: length bytes from address base, 0xFF where nothing is.
  Bytes SrecImage(const std::string& path, const char* format, int64_t base, size_t length) {
    const std::string bin = dir_ + "/image.bin";
    char offset[64] = "";
    if (base != 0) std::snprintf(offset, sizeof offset, " -offset -0x%llX", static_cast<unsigned long long>(base));
    const std::string command = "srec_cat -multiple " + path + " " + format + offset + " -fill 0xFF 0 " +
                                std::to_string(length) + " -o " + bin + " -Binary 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = ReadText(bin);
    return {bytes.begin(), bytes.end()};
  }

  std::string dir_;
  std::mt19937 random_{20261222};
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  Bytes RandomBytes(size_t n) {
    Bytes b(n);
    for (uint8_t& v : b) v = static_cast<uint8_t>(Below(256));
    return b;
  }
  // Digits in random letter case; the record mark stays as it is.
  void MixCase(std::string& record) {
    for (size_t i = 1; i < record.size(); ++i)
      if (Below(2)) record[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(record[i])));
  }

  // A random Intel HEX file: up to four segments, all under type 04 records in the
  // 0x08000000 area, or all under type 02 records, or 16-bit addresses only (base 0);
  // records near each other (gaps and overlaps) and sometimes anywhere in the segment.
  std::string RandomHexFile() {
    std::string text;
    const std::string lineEnd = Below(2) ? "\r\n" : "\n";
    const uint32_t segments = 1 + Below(4);
    const uint32_t mode = Below(3);  // 0: 16-bit only, 1: type 04, 2: type 02
    for (uint32_t s = 0; s < segments; ++s) {
      std::string record;
      if (mode == 1) record = HexLinearBase(static_cast<uint16_t>(0x0800 + Below(16)));
      if (mode == 2) record = HexRecord(0, {static_cast<uint8_t>(0x10 + Below(16)), static_cast<uint8_t>(Below(256))}, 2);
      if (!record.empty()) text += record + lineEnd;
      uint32_t previous = Below(0x10000);
      const uint32_t records = 1 + Below(20);
      for (uint32_t r = 0; r < records; ++r) {
        const uint32_t count = 1 + Below(32);
        uint32_t address = Below(4) ? previous + Below(64) : Below(0x10000);
        if (address + count > 0x10000) address = 0x10000 - count;  // no wrap within a segment
        record = HexRecord(static_cast<uint16_t>(address), RandomBytes(count));
        MixCase(record);
        text += record + lineEnd;
        previous = address;
      }
    }
    if (Below(2)) text += HexRecord(0, RandomBytes(4), 5) + lineEnd;
    return text + (Below(2) ? ":00000001FF" : ":00000001ff") + lineEnd;
  }

  // A random S-record file of one address width, with a header, and a count record and a
  // start address sometimes.
  std::string RandomSRecordFile() {
    std::string text;
    const std::string lineEnd = Below(2) ? "\r\n" : "\n";
    const int type = 1 + static_cast<int>(Below(3));
    std::string header;
    for (uint32_t i = Below(20); i > 0; --i) header += static_cast<char>('A' + Below(26));
    text += SRecord(0, 0, Bytes(header.begin(), header.end())) + lineEnd;
    const uint64_t top = type == 1 ? 0x10000 : type == 2 ? 0x1000000 : 0x100000000;
    const uint64_t area = type == 1 ? 0 : type == 2 ? 0x010000 * (1 + Below(200)) : 0x08000000 + 0x10000 * Below(32);
    uint64_t previous = area + Below(0x10000);
    const uint32_t records = 1 + Below(30);
    for (uint32_t r = 0; r < records; ++r) {
      const uint32_t count = 1 + Below(32);
      uint64_t address = Below(4) ? previous + Below(64) : area + Below(0x30000);
      if (address + count > top) address = top - count;
      std::string record = SRecord(type, address, RandomBytes(count));
      MixCase(record);
      text += record + lineEnd;
      previous = address;
    }
    if (Below(2)) text += SRecord(5, records, {}) + lineEnd;
    if (Below(3)) text += SRecord(10 - type, Below(0x10000), {}) + lineEnd;
    return text;
  }

  // Our image of the file equals srec_cat's, with the same ranges, header and start.
  void ExpectSameImage(const std::string& text, const std::string& path, const char* format,
                       const FirmwareImage& image) {
    const Info info = SrecInfo(path, format, false);
    EXPECT_EQ(image.document.covered, info.ranges) << text;
    if (!image.document.covered.empty() && !info.ranges.empty()) {
      EXPECT_EQ(image.base, static_cast<int64_t>(BaseAddressFor(info.ranges.front().first, info.ranges.back().first)));
    }
    const Bytes flat = Flat(image);
    EXPECT_EQ(SrecImage(path, format, image.base, flat.size()), flat) << text;
    if (image.document.start.kind != StartAddress::kNone) {
      EXPECT_TRUE(info.hasStart);
      EXPECT_EQ(image.document.start.Linear(), info.start);
    }
    EXPECT_EQ(image.document.header, info.header);
  }

  // Writes the store's bytes in both formats, as a save of the image's document does;
  // srec_cat reads each back to the same bytes at the same addresses, and srec_info finds
  // exactly the written ranges.
  void ExpectReadBack(const FirmwareImage& image, const ByteStore& store, const std::string& what) {
    const std::vector<AddressRange> ranges = RangesToWrite(image.document, image.base, store);
    const std::vector<AddressRange> addresses = ToAddresses(ranges, image.base);
    const Bytes bytes = ContentOf(store);
    std::string hex, srec;
    ASSERT_TRUE(WriteIntelHex(store, image.base, ranges, image.document.start, hex));
    ASSERT_TRUE(WriteSRecords(store, image.base, ranges, "orvel", image.document.start.Linear(), srec));
    for (const auto& [text, format] : {std::pair{hex, "-Intel"}, std::pair{srec, "-Motorola"}}) {
      const std::string path = Write("out.txt", text);
      const Info info = SrecInfo(path, format, true);
      EXPECT_EQ(info.ranges, addresses) << what << " " << format;
      const Bytes back = SrecImage(path, format, image.base, bytes.size());
      ASSERT_EQ(back.size(), bytes.size());
      for (const AddressRange& r : ranges) {
        EXPECT_TRUE(std::equal(bytes.begin() + r.first, bytes.begin() + r.end, back.begin() + r.first))
            << what << " " << format;
      }
    }
  }

  // The image as loaded, then after an edit in the gaps: a few bytes outside the covered
  // ranges get values other than 0xFF.
  void ExpectReadBackBeforeAndAfterEdit(const FirmwareImage& image, const std::string& what) {
    const std::unique_ptr<ByteStore> store = StoreOfImage(image);
    ASSERT_TRUE(store);
    ExpectReadBack(image, *store, what);
    for (int i = 0; i < 3 && !store->Empty(); ++i) {
      const int64_t at = Below(static_cast<uint32_t>(store->Length()));
      ASSERT_TRUE(store->Fill(at, 1, static_cast<uint8_t>(Below(255))));
    }
    ExpectReadBack(image, *store, what + " edited");
  }
};

TEST_F(SrecCat, ReadsIntelHexAsSrecCatDoes) {
  for (int file = 0; file < kFiles; ++file) {
    const std::string text = RandomHexFile();
    const std::string path = Write("in.hex", text);
    FirmwareImage image;
    ASSERT_EQ(ReadHex(text, image), ReadResult::kOk) << text;
    ExpectSameImage(text, path, "-Intel", image);
    ExpectReadBackBeforeAndAfterEdit(image, "hex " + std::to_string(file));
  }
}

TEST_F(SrecCat, ReadsSRecordsAsSrecCatDoes) {
  for (int file = 0; file < kFiles; ++file) {
    const std::string text = RandomSRecordFile();
    const std::string path = Write("in.srec", text);
    FirmwareImage image;
    ASSERT_EQ(ReadSrec(text, image), ReadResult::kOk) << text;
    ExpectSameImage(text, path, "-Motorola", image);
    ExpectReadBackBeforeAndAfterEdit(image, "srec " + std::to_string(file));
  }
}

// A raw buffer is written whole, at base + offset.
TEST_F(SrecCat, WritesRawBuffersWhole) {
  FirmwareImage image;
  Bytes bytes = RandomBytes(5000);
  bytes[100] = 0xFF;
  const std::unique_ptr<ByteStore> store = StoreOf(bytes);
  ExpectReadBack(image, *store, "raw at 0");
  image.base = 0x20000000;
  ExpectReadBack(image, *store, "raw at 0x20000000");
}

}  // namespace
}  // namespace orvel::test
