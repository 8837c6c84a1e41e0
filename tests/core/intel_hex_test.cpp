#include "core/intel_hex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace orvel {
namespace {

using Bytes = std::vector<uint8_t>;

// One well-formed record line (without its line end).
std::string Record(uint16_t address, const Bytes& data, uint8_t type = 0) {
  std::string text = ":";
  uint8_t sum = 0;
  auto put = [&](uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    sum = static_cast<uint8_t>(sum + b);
  };
  put(static_cast<uint8_t>(data.size()));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(type);
  for (uint8_t b : data) put(b);
  put(static_cast<uint8_t>(-sum));
  return text;
}

// An image of length bytes of 0xFF with data placed at address.
Bytes Image(size_t length, size_t address = 0, const Bytes& data = {}) {
  Bytes image(length, 0xFF);
  std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(address));
  return image;
}

HexResult Read(const std::string& text, Bytes& image) {
  // A heap copy of exactly the text's length, so that reading one byte past it trips ASan.
  std::vector<char> exact(text.begin(), text.end());
  return ReadHexImage(exact.data(), exact.size(), image);
}

TEST(HexPair, DigitsOfEitherCaseAndAnyOtherCharacter) {
  EXPECT_EQ(LaxHexPair('0', '9'), 0x09);
  EXPECT_EQ(LaxHexPair('A', 'f'), 0xAF);
  EXPECT_EQ(LaxHexPair('f', 'F'), 0xFF);
  // No character is rejected: G is 0x47 - 0x37 = 0x10, low four bits 0; ':' gives 3.
  EXPECT_EQ(LaxHexPair('G', ':'), 0x03);
  // Codes from 0x80 up are negative and take the digit branch: 0x80 - 0x30 = 0x50 -> 0.
  EXPECT_EQ(LaxHexPair('\x80', '\xFA'), 0x0A);
}

TEST(HexReader, ReadsTheRecordsItWalks) {
  const std::string end = ":00000001FF";
  const std::string data30 = ":0300300002337A1E";
  const Bytes example = Image(0x33, 0x30, {0x02, 0x33, 0x7A});
  struct Case {
    const char* what;
    std::string text;
    Bytes image;
  };
  const Case cases[] = {
      {"example", data30 + "\n" + end + "\n", example},
      {"lower case data", ":0300300002337a1e\r\n" + end + "\r\n", example},
      {"no end record", data30, example},
      {"junk between records", data30 + " ;comment\n\n" + end, example},
      {"only the end record", end + "\n", {}},
      {"end record first is visited as data", end + "\n" + data30 + "\n", example},
      {"lower-case end record is no end", data30 + "\n:00000001ff\n" + Record(0x40, {7}) + "\n",
       [] { Bytes b = Image(0x41, 0x30, {0x02, 0x33, 0x7A}); b[0x40] = 7; return b; }()},
      {"records after the end are not read", data30 + "\n" + end + "junk\n:0100000000FE\n:zz",
       example},
      {"type 04 lands at its address field",
       ":020000040000FA\n" + Record(0x100, {1, 2}) + "\n" + end,
       [] { Bytes b = Image(0x102, 0x100, {1, 2}); b[0] = 0; b[1] = 0; return b; }()},
      {"later record wins", data30 + "\n" + Record(0x31, {0xAA}) + "\n" + end,
       Image(0x33, 0x30, {0x02, 0xAA, 0x7A})},
      {"record without data counts its address", ":00123400BA\n" + end, Image(0x1234)},
  };
  for (const Case& c : cases) {
    Bytes image{1, 2, 3};
    EXPECT_EQ(Read(c.text, image), HexResult::kOk) << c.what;
    EXPECT_EQ(image, c.image) << c.what;
  }
}

TEST(HexReader, LargestImage) {
  Bytes image;
  const Bytes data(255, 0x5A);
  ASSERT_EQ(Read(Record(0xFFFF, data) + "\n:00000001FF", image), HexResult::kOk);
  ASSERT_EQ(image.size(), kMaxHexImage);
  ASSERT_EQ(image.size(), 65790u);
  EXPECT_EQ(image[0xFFFE], 0xFF);
  EXPECT_EQ(image[0xFFFF], 0x5A);
  EXPECT_EQ(image.back(), 0x5A);
}

TEST(HexReader, BadChecksumsAndCutRecordsAreErrors) {
  const std::string data30 = ":0300300002337A1E";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"wrong checksum in the last record", data30 + "\n:0100400007B9\n:00000001FF"},
      {"blank line before the first record", "\n" + data30 + "\n:00000001FF"},
      {"junk before the first record", "x" + data30},
      {"empty text", ""},
      {"fields cut", ":030030"},
      {"data cut", ":030030000233"},
      {"checksum missing", ":0300300002337A"},
      {"half a checksum", ":0300300002337A1"},
      {"count promises more than the text holds", ":FF00000000"},
      {"second record cut", data30 + "\n:0300400002"},
      {"end record cut", data30 + "\n:00000001F"},
  };
  for (const Case& c : cases) {
    Bytes image{1, 2, 3};
    EXPECT_EQ(Read(c.text, image), HexResult::kBadFormat) << c.what;
    EXPECT_TRUE(image.empty()) << c.what;
  }
}

TEST(HexReader, MeasureReportsACutRecord) {
  const std::string text = ":0300300002337A1E\n:02005000";
  bool truncated = false;
  EXPECT_EQ(MeasureHexImage(text.data(), text.size(), &truncated), 0x33u);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(MeasureHexImage(text.data(), 18, &truncated), 0x33u);
  EXPECT_FALSE(truncated);
  Bytes image(0x33, 0xFF);
  EXPECT_FALSE(BuildHexImage(text.data(), text.size(), image.data()));
}

// Random valid files, read by us and by srec_cat, which must agree byte for byte.
TEST(HexReader, AgreesWithSrecCat) {
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) GTEST_SKIP() << "srec_cat is not installed";
  char dirTemplate[] = "/tmp/orvel-hex-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  std::mt19937 random(20261222);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (int file = 0; file < 60; ++file) {
    std::string text;
    const std::string lineEnd = below(2) ? "\r\n" : "\n";
    uint32_t end = 0;
    uint32_t previous = 0;
    const uint32_t records = 1 + below(25);
    for (uint32_t r = 0; r < records; ++r) {
      const uint32_t count = 1 + below(32);
      // Mostly near the previous record (gaps and overlaps), sometimes anywhere.
      uint32_t address = below(4) ? previous + below(64) : below(0x10000);
      if (address + count > 0x10000) address = 0x10000 - count;
      Bytes data(count);
      for (uint8_t& b : data) b = static_cast<uint8_t>(below(256));
      std::string record = Record(static_cast<uint16_t>(address), data);
      for (char& c : record) {
        if (below(2)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      text += record + lineEnd;
      end = std::max(end, address + count);
      previous = address;
    }
    text += ":00000001FF" + lineEnd;

    const std::string hexPath = dir + "/" + std::to_string(file) + ".hex";
    const std::string binPath = dir + "/" + std::to_string(file) + ".bin";
    std::ofstream(hexPath, std::ios::binary) << text;
    // -multiple lets later records overwrite earlier ones; gaps are filled with 0xFF from 0.
    const std::string command = "srec_cat -multiple " + hexPath + " -Intel -fill 0xFF 0 " +
                                std::to_string(end) + " -o " + binPath + " -Binary 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << text;
    std::ifstream in(binPath, std::ios::binary);
    const Bytes expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    Bytes image;
    ASSERT_EQ(Read(text, image), HexResult::kOk) << text;
    ASSERT_EQ(image, expected) << text;
    std::remove(hexPath.c_str());
    std::remove(binPath.c_str());
  }
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace orvel
