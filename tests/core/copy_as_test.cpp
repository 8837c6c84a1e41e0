// Copy as and Paste from: each format against the tool that reads it (xxd -r, base64 -d, a C
// compiler's view of the array, python3 for the literal), and the readers on the texts other
// programs produce.
#include "core/text/copy_as.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/needed_tool.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string TempPath(const char* name) { return testing::TempDir() + "orvel_copy_as_" + name; }

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

std::string Format(const Bytes& bytes, CopyFormat f, int64_t offset = 0) {
  // The bytes sit at offset in a larger store, so the formatter is handed a range of it.
  Bytes padded(size_t(offset), 0xEE);
  padded.insert(padded.end(), bytes.begin(), bytes.end());
  padded.push_back(0xEE);
  const auto store = StoreOf(padded);
  std::string text;
  EXPECT_TRUE(FormatBytesAs(*store, offset, int64_t(bytes.size()), f, &text));
  EXPECT_LE(text.size(), CopyTextBound(bytes.size(), f));
  return text;
}

TEST(CopyAs, SmallTextsInEachFormat) {
  const Bytes abc = {'A', 'B', 0x00, '\n', '\'', '\\'};
  EXPECT_EQ(Format(abc, CopyFormat::kCArray),
            "unsigned char data[6] = {\n  0x41, 0x42, 0x00, 0x0a, 0x27, 0x5c\n};\n");
  EXPECT_EQ(Format(abc, CopyFormat::kPython), "b'AB\\x00\\n\\'\\\\'");
  EXPECT_EQ(Format(abc, CopyFormat::kBase64), "QUIACidc");
  EXPECT_EQ(Format({'A', 'B', 'C'}, CopyFormat::kHexDump, 0x10),
            "00000010: 4142 43                                  ABC\n");
  EXPECT_EQ(Format({}, CopyFormat::kCArray), "unsigned char data[0] = {};\n");
  EXPECT_EQ(Format({}, CopyFormat::kBase64), "");
}

// Every length around the formats' groups (Base64's three bytes, the dump's sixteen, the C
// array's twelve), judged by the tools that read them back.
TEST(CopyAs, RoundTripsThroughXxdBase64AndPython) {
  ORVEL_NEED_TOOL(HaveTool("xxd") && HaveTool("base64") && HaveTool("python3"),
                  "xxd, base64 or python3");
  const std::string text = TempPath("text"), bin = TempPath("bin");
  for (size_t n : {1u, 2u, 3u, 4u, 11u, 12u, 13u, 15u, 16u, 17u, 33u, 1000u}) {
    SCOPED_TRACE(n);
    const Bytes bytes = RandomBytes(n, uint32_t(n));
    WriteFile(text, Format(bytes, CopyFormat::kHexDump));
    EXPECT_EQ(AsBytes(Output("xxd -r " + text)), bytes);
    // xxd's own dump of the same bytes is the same text.
    WriteFile(bin, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Output("xxd " + bin), Format(bytes, CopyFormat::kHexDump));
    WriteFile(text, Format(bytes, CopyFormat::kBase64));
    EXPECT_EQ(AsBytes(Output("base64 -d " + text)), bytes);
    WriteFile(text, Format(bytes, CopyFormat::kPython));
    EXPECT_EQ(AsBytes(Output("python3 -c 'import sys; sys.stdout.buffer.write(eval(open(\"" + text +
                          "\").read()))'")),
              bytes);
    WriteFile(text, Format(bytes, CopyFormat::kCArray));
    EXPECT_EQ(AsBytes(Output("python3 -c 'import re,sys; t=open(\"" + text +
                          "\").read(); sys.stdout.buffer.write(bytes(int(x,16) for x in "
                          "re.findall(\"0x([0-9a-f]{2})\", t)))'")),
              bytes);
    EXPECT_NE(Format(bytes, CopyFormat::kCArray).find("data[" + std::to_string(n) + "]"),
              std::string::npos);
  }
  std::remove(text.c_str());
  std::remove(bin.c_str());
}

TEST(PasteFrom, ReadsWhatOtherProgramsWrite) {
  struct Case {
    const char* name;
    PasteFormat format;
    std::string text;
    Bytes expected;
  };
  const Case cases[] = {
      {"base64 with padding", PasteFormat::kBase64, "QUJD\n", {'A', 'B', 'C'}},
      {"base64 over lines", PasteFormat::kBase64, "QUJD\r\nRA==", {'A', 'B', 'C', 'D'}},
      {"base64 url-safe", PasteFormat::kBase64, "-_8", {0xFB, 0xFF}},
      {"xxd dump", PasteFormat::kHexDump,
       "00000000: 4142 4344 3a3a  ABCD::\n00000006: ff                ." ,
       {'A', 'B', 'C', 'D', ':', ':', 0xFF}},
      {"plain pairs", PasteFormat::kHexDump, "41 42\t43\n44", {'A', 'B', 'C', 'D'}},
      {"plain run", PasteFormat::kHexDump, "DEADbeef", {0xDE, 0xAD, 0xBE, 0xEF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    std::string error;
    ASSERT_TRUE(ParsePastedText(c.text, c.format, 1000, &out, &error)) << error;
    EXPECT_EQ(out, c.expected);
  }
  // The room bounds what is kept, not what is checked.
  Bytes out;
  std::string error;
  EXPECT_TRUE(ParsePastedText("41424344", PasteFormat::kHexDump, 2, &out, &error));
  EXPECT_EQ(out, (Bytes{'A', 'B'}));
  EXPECT_FALSE(ParsePastedText("4142 zz", PasteFormat::kHexDump, 2, &out, &error));
}

TEST(PasteFrom, RefusesTextOfAnotherFormat) {
  const std::pair<PasteFormat, const char*> bad[] = {
      {PasteFormat::kBase64, "QUJD*"},  {PasteFormat::kBase64, "QU=JD"},
      {PasteFormat::kBase64, "Q"},      {PasteFormat::kHexDump, "414"},
      {PasteFormat::kHexDump, "hello"}, {PasteFormat::kHexDump, "zz: 4142"},
  };
  for (const auto& [format, text] : bad) {
    SCOPED_TRACE(text);
    Bytes out = {1};
    std::string error;
    EXPECT_FALSE(ParsePastedText(text, format, 100, &out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace orvel::test
