#include "core/analysis/checksums.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/store/piece_store.h"
#include "core/needed_tool.h"
#include "core/store_bytes.h"

namespace orvel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::StoreOf;

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// The values of every CRC and sum over data, fed in pieces of the given sizes (cycled).
struct Values {
  uint32_t crc32, adler;
  uint16_t ccitt, modbus, sum16;
  uint8_t sum8;
  bool operator==(const Values&) const = default;
};
Values Compute(const Bytes& data, const std::vector<size_t>& pieces = {}) {
  Crc32 crc;
  Crc16CcittFalse ccitt;
  Crc16Modbus modbus;
  Adler32 adler;
  ByteSum sum;
  size_t at = 0, i = 0;
  while (at < data.size()) {
    const size_t n = pieces.empty() ? data.size() : std::min(pieces[i++ % pieces.size()], data.size() - at);
    crc.Update(data.data() + at, n);
    ccitt.Update(data.data() + at, n);
    modbus.Update(data.data() + at, n);
    adler.Update(data.data() + at, n);
    sum.Update(data.data() + at, n);
    at += n;
  }
  return {crc.Value(), adler.Value(), ccitt.Value(), modbus.Value(), sum.Sum16(), sum.Sum8()};
}

// CRC-16/MODBUS bit by bit, straight from its definition: an oracle independent of the tables.
uint16_t ModbusBitwise(const Bytes& data) {
  uint16_t crc = 0xFFFF;
  for (uint8_t b : data) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

TEST(Checksums, PublishedCheckValuesAndEmptyInput) {
  // "123456789": the check values of the CRC catalogue and zlib; the sums by hand
  // (0x31 + ... + 0x39 = 0x1DD).
  EXPECT_EQ(Compute(Text("123456789")), (Values{0xCBF43926, 0x091E01DE, 0x29B1, 0x4B37, 0x01DD, 0xDD}));
  // Nothing fed: each algorithm's initial value as its result.
  EXPECT_EQ(Compute({}), (Values{0x00000000, 0x00000001, 0xFFFF, 0xFFFF, 0, 0}));
  // Sums wrap: 300 bytes of 0xFF sum to 0x12AD4, so 8-bit D4 and 16-bit 2AD4.
  EXPECT_EQ(Compute(Bytes(300, 0xFF)).sum16, 0x2AD4);
  EXPECT_EQ(Compute(Bytes(300, 0xFF)).sum8, 0xD4);
}

TEST(Checksums, PiecesOfAnySizeGiveTheWholeResult) {
  // Lengths around the 16-byte steps and Adler-32's 5552-byte runs, pieces that split the
  // steps at every offset.
  const Bytes data = RandomBytes(3 * 5552 + 37, 7);
  const Values whole = Compute(data);
  const std::vector<std::vector<size_t>> splits = {
      {1}, {15}, {16}, {17}, {5551}, {5552, 1}, {3, 29, 100, 1}, {7000}};
  for (const auto& pieces : splits) {
    SCOPED_TRACE(testing::Message() << "first piece " << pieces[0]);
    EXPECT_EQ(Compute(data, pieces), whole);
  }
}

// Python's zlib and binascii as the oracle: crc32, adler32, crc_hqx with 0xFFFF (that is
// CRC-16/CCITT-FALSE) and the plain sum.
struct ZlibValues {
  unsigned long long crc = 0, adler = 0, hqx = 0, sum = 0;
};
bool HavePythonZlib() { return std::system("python3 -c 'import zlib, binascii' >/dev/null 2>&1") == 0; }
void AskPythonZlib(const Bytes& data, ZlibValues* out) {
  char dir[] = "/tmp/orvel-checksums-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/data.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  std::fclose(f);
  const std::string command =
      "python3 -c 'import sys, zlib, binascii; d = open(sys.argv[1], \"rb\").read(); "
      "print(zlib.crc32(d), zlib.adler32(d), binascii.crc_hqx(d, 0xFFFF), sum(d))' " + path;
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  const int got = std::fscanf(p, "%llu %llu %llu %llu", &out->crc, &out->adler, &out->hqx, &out->sum);
  pclose(p);
  std::remove(path.c_str());
  rmdir(dir);
  ASSERT_EQ(got, 4);
}

TEST(Checksums, AgreeWithPythonZlibOnRandomData) {
  ORVEL_NEED_TOOL(HavePythonZlib(), "python3 with zlib");
  const size_t lengths[] = {1, 2, 15, 16, 17, 255, 5552, 5553, 65537, 3000001};
  uint32_t seed = 1;
  for (size_t length : lengths) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const Bytes data = RandomBytes(length, seed++);
    ZlibValues z;
    ASSERT_NO_FATAL_FAILURE(AskPythonZlib(data, &z));
    const Values v = Compute(data, {1 << 16, 12345});
    EXPECT_EQ(v.crc32, z.crc);
    EXPECT_EQ(v.adler, z.adler);
    EXPECT_EQ(v.ccitt, z.hqx);
    EXPECT_EQ(v.sum16, z.sum & 0xFFFF);
    EXPECT_EQ(v.sum8, z.sum & 0xFF);
    EXPECT_EQ(v.modbus, ModbusBitwise(data));
  }
}

// Adler-32 reduces its two sums once per run of bytes; the run is as long as it can be
// without overflowing 32 bits when the sums start a run at their largest and every byte is
// 0xFF. 256 bytes of 0xFF and one 0xEF leave a at 65520, its largest value, so the 0xFF run
// fed after them as a piece of its own is that case.
TEST(Checksums, Adler32AgreesWithPythonZlibOnLongRunsOfFF) {
  ORVEL_NEED_TOOL(HavePythonZlib(), "python3 with zlib");
  Bytes data(256, 0xFF);
  data.push_back(0xEF);
  data.insert(data.end(), 4 * 5553, 0xFF);
  ZlibValues z;
  ASSERT_NO_FATAL_FAILURE(AskPythonZlib(data, &z));
  for (const std::vector<size_t>& pieces : std::vector<std::vector<size_t>>{{257, 1 << 16}, {}}) {
    SCOPED_TRACE(testing::Message() << "pieces " << pieces.size());
    EXPECT_EQ(Compute(data, pieces).adler, z.adler);
  }
}

TEST(ChecksumRange, SelectionOrWholeBuffer) {
  struct Case {
    int64_t selStart, selEnd, dataLength;
    ChecksumRange expected;
  };
  const Case cases[] = {
      {0, 0, 100, {0, 100}},     // one cell: the whole buffer
      {42, 42, 100, {0, 100}},   // one cell anywhere
      {10, 19, 100, {10, 10}},   // a selection
      {0, 99, 100, {0, 100}},    // everything selected
      {98, 99, 100, {98, 2}},    // two cells at the end
      {0, 0, 1, {0, 1}},         // a one-byte buffer
      {0, 0, 0, {0, 0}},         // an empty buffer
      {5, 200, 100, {0, 100}},   // a selection past the end is never trusted
  };
  for (const Case& c : cases) {
    const ChecksumRange r = ChecksumRangeOf(c.selStart, c.selEnd, c.dataLength);
    EXPECT_EQ(r.first, c.expected.first) << c.selStart << ".." << c.selEnd;
    EXPECT_EQ(r.length, c.expected.length) << c.selStart << ".." << c.selEnd;
  }
}

TEST(ChecksumTexts, RangeLengthAndCopyAll) {
  EXPECT_EQ(RangeText({0x10, 0x1A2B - 0x10 + 1}), "10-1A2B");
  EXPECT_EQ(RangeText({0, 1}), "0-0");
  EXPECT_EQ(RangeText({0, 0}), "none");
  EXPECT_EQ(RangeText({0x7FFFFFFF, int64_t{1} << 32}), "7FFFFFFF-17FFFFFFE");  // 64-bit
  EXPECT_EQ(LengthText(32768), "32768 (0x8000)");
  EXPECT_EQ(LengthText(0), "0 (0x0)");
  EXPECT_EQ(LengthText(int64_t{5} << 32), "21474836480 (0x500000000)");
  EXPECT_EQ(CopyAllText({{"CRC-32", "CBF43926"}, {"8-bit sum", "DD"}}),
            "CRC-32: CBF43926\r\n8-bit sum: DD\r\n");
  EXPECT_EQ(CopyAllText({}), "");
}

// A digest that keeps what it was fed, standing in for the platform's.
class RecordingDigest : public Digest {
 public:
  RecordingDigest(DigestKind kind, Bytes* fed, bool fail) : kind_(kind), fed_(fed), fail_(fail) {}
  bool Update(const uint8_t* data, size_t n) override {
    fed_->insert(fed_->end(), data, data + n);
    return !fail_;
  }
  std::vector<uint8_t> Finish() override { return {static_cast<uint8_t>(kind_), 0xAB}; }

 private:
  DigestKind kind_;
  Bytes* fed_;
  bool fail_;
};

TEST(ChecksumRun, FeedsTheRangeInStepsAndNamesEveryResult) {
  Bytes buffer(40, 0x00);
  const Bytes digits = Text("123456789");
  std::copy(digits.begin(), digits.end(), buffer.begin() + 20);
  Bytes fed[3];
  DigestMaker maker = [&](DigestKind kind) {
    return std::make_unique<RecordingDigest>(kind, &fed[static_cast<int>(kind)],
                                             kind == DigestKind::kSha1);  // SHA-1 fails
  };
  const auto store = StoreOf(buffer);
  ChecksumRun run(*store, {20, 9}, maker);
  EXPECT_EQ(run.Percent(), 0);
  EXPECT_TRUE(run.Results().empty());  // nothing before the end
  EXPECT_TRUE(run.Step(4));
  EXPECT_EQ(run.fed(), 4);
  EXPECT_EQ(run.Percent(), 44);
  EXPECT_TRUE(run.Step(0));  // at least one byte per step
  EXPECT_EQ(run.fed(), 5);
  EXPECT_FALSE(run.Step(100));  // never past the range
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.Percent(), 100);
  EXPECT_EQ(fed[0], digits);  // the digests saw exactly the range
  EXPECT_EQ(fed[2], digits);

  const std::vector<ChecksumLine> expected = {
      {"CRC-32", "CBF43926"}, {"CRC-16/CCITT-FALSE", "29B1"}, {"CRC-16/MODBUS", "4B37"},
      {"Adler-32", "091E01DE"}, {"8-bit sum", "DD"},          {"16-bit sum", "01DD"},
      {"MD5", "00ab"},          {"SHA-1", "unavailable"},     {"SHA-256", "02ab"},
  };
  const std::vector<ChecksumLine>& got = run.Results();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, expected[i].name);
    EXPECT_EQ(got[i].value, expected[i].value) << expected[i].name;
  }
}

TEST(ChecksumRun, WithoutDigestsAndOverAnEmptyRange) {
  const auto store = StoreOf(Text("123456789"));
  ChecksumRun none(*store, {0, 9}, DigestMaker{});
  none.Finish();
  EXPECT_EQ(none.Results()[0].value, "CBF43926");
  for (int i = 6; i < 9; ++i) EXPECT_EQ(none.Results()[i].value, ChecksumRun::kUnavailable);

  const ByteStore empty;
  ChecksumRun nothing(empty, {0, 0}, [](DigestKind) { return std::unique_ptr<Digest>(); });
  EXPECT_TRUE(nothing.done());
  EXPECT_FALSE(nothing.Step(16));
  EXPECT_EQ(nothing.Percent(), 100);
  EXPECT_EQ(nothing.Results()[0].value, "00000000");
  EXPECT_EQ(nothing.Results()[3].value, "00000001");
}

// A range over many spans of the store, fed in steps that end inside spans and across their
// edges, gives the checksums of the same bytes fed at once; a range the store does not hold
// ends the run without results.
TEST(ChecksumRun, WalksTheStoreSpanBySpan) {
  const Bytes data = RandomBytes(300000, 11);
  const auto store = StoreOf(data);
  const Bytes range(data.begin() + 3, data.end() - 5);
  const Values whole = Compute(range);
  char crc[16], adler[16];
  std::snprintf(crc, sizeof crc, "%08X", whole.crc32);
  std::snprintf(adler, sizeof adler, "%08X", whole.adler);
  for (size_t step : {size_t{1} << 20, size_t{70001}, size_t{65536}}) {
    ChecksumRun run(*store, {3, int64_t(range.size())}, DigestMaker{});
    while (run.Step(step)) {
    }
    EXPECT_FALSE(run.failed());
    EXPECT_EQ(run.fed(), int64_t(range.size()));
    EXPECT_EQ(run.Results()[0].value, crc) << step;
    EXPECT_EQ(run.Results()[3].value, adler) << step;
  }
  ChecksumRun outside(*store, {int64_t(data.size()) - 4, 8}, DigestMaker{});
  outside.Finish();
  EXPECT_TRUE(outside.failed());
  EXPECT_TRUE(outside.done());
  EXPECT_TRUE(outside.Results().empty());
}

}  // namespace
}  // namespace orvel
