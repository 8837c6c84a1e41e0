// Strings against GNU strings (binutils) on random bytes with strings planted in them, fed in
// pieces of every size; UTF-8 against a table of sequences.
#include "core/text/strings.h"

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

std::vector<FoundString> Scan(const Bytes& bytes, TextEncoding e, int min, size_t piece) {
  std::vector<FoundString> found;
  StringScanner scanner(e, min, [&](const FoundString& s) { found.push_back(s); });
  for (size_t at = 0; at < bytes.size(); at += piece)
    scanner.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), int64_t(at));
  scanner.Finish();
  return found;
}

// What GNU strings prints, as positions and the bytes it shows (for UTF-16, the low bytes).
std::vector<std::pair<int64_t, std::string>> GnuStrings(const Bytes& bytes, const char* options) {
  const std::string path = testing::TempDir() + "orvel_strings_input";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
  std::vector<std::pair<int64_t, std::string>> out;
  FILE* p = popen(("strings -a -t d " + std::string(options) + " " + path).c_str(), "r");
  if (!p) return out;
  std::string all;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  pclose(p);
  std::remove(path.c_str());
  std::istringstream lines(all);
  std::string line;
  while (std::getline(lines, line)) {
    size_t i = line.find_first_not_of(' ');
    const size_t space = line.find(' ', i);
    out.emplace_back(std::stoll(line.substr(i, space - i)), line.substr(space + 1));
  }
  return out;
}

std::vector<std::pair<int64_t, std::string>> Shown(const Bytes& bytes,
                                                   const std::vector<FoundString>& found,
                                                   TextEncoding e) {
  std::vector<std::pair<int64_t, std::string>> out;
  for (const FoundString& s : found) {
    std::string text;
    for (int64_t i = 0; i < s.length; i += e == TextEncoding::kUtf16Le ? 2 : 1)
      text += char(bytes[size_t(s.offset + i)]);
    out.emplace_back(s.offset, text);
  }
  return out;
}

Bytes RandomWithPlantedStrings(uint32_t seed, size_t n) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  const char* words[] = {"Hello, world", "ab", "abc", "abcd", "tab\there", "x"};
  for (int k = 0; k < 60; ++k) {
    const std::string w = words[rng() % 6];
    const size_t at = rng() % (n - 64);
    const bool wide = rng() % 2;
    for (size_t i = 0; i < w.size(); ++i) {
      if (wide) {
        b[at + 2 * i] = uint8_t(w[i]);
        b[at + 2 * i + 1] = 0;
      } else {
        b[at + i] = uint8_t(w[i]);
      }
    }
  }
  return b;
}

TEST(Strings, MatchGnuStringsInAsciiAndUtf16) {
  ORVEL_NEED_TOOL(std::system("command -v strings >/dev/null 2>&1") == 0, "GNU strings");
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const Bytes bytes = RandomWithPlantedStrings(seed, 20000 + seed);
    for (int min : {1, 3, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " min " << min);
      const std::string n = " -n " + std::to_string(min);
      const auto ascii = GnuStrings(bytes, n.c_str());
      const auto wide = GnuStrings(bytes, (n + " -el").c_str());
      ASSERT_FALSE(ascii.empty());
      for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}, bytes.size()}) {
        EXPECT_EQ(Shown(bytes, Scan(bytes, TextEncoding::kAscii, min, piece), TextEncoding::kAscii),
                  ascii)
            << "piece " << piece;
        EXPECT_EQ(Shown(bytes, Scan(bytes, TextEncoding::kUtf16Le, min, piece),
                        TextEncoding::kUtf16Le),
                  wide)
            << "piece " << piece;
      }
    }
  }
}

TEST(Strings, Utf8RunsOfWellFormedCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<FoundString> found;  // with a minimum of 3 characters
  };
  const Case cases[] = {
      {"ascii", "\x01" "abc\x01", {{1, 3}}},
      {"two-byte characters count as one", "\x01" "\xC3\xA9\xC3\xA9" "a\x01", {{1, 5}}},
      {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x98\x80" "a", {{0, 8}}},
      {"too short in characters", "\xC3\xA9\xC3\xA9\x01", {}},
      {"an overlong form breaks the run", "abc\xC0\xAF" "def", {{0, 3}, {5, 3}}},
      {"a surrogate breaks it", "abc\xED\xA0\x80" "def", {{0, 3}, {6, 3}}},
      {"a cut sequence ends it before", "abc\xE2\x82" "def", {{0, 3}, {5, 3}}},
      {"a C1 control is not text", "abc\xC2\x85" "def", {{0, 3}, {5, 3}}},
      {"a run to the end", "xyz\xC3", {{0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes(c.bytes.begin(), c.bytes.end());
    for (size_t piece : {size_t{1}, size_t{2}, bytes.size()})
      EXPECT_EQ(Scan(bytes, TextEncoding::kUtf8, 3, piece), c.found) << "piece " << piece;
  }
}

// Through a store: a typed string in a run, found by the stepped run over a range, and shown.
TEST(Strings, RunOverAStoreRangeAndItsText) {
  auto store = StoreOf(Bytes(100000, 0));
  const std::string planted = "\xC3\xA9t\xC3\xA9 planted\tstring";
  ASSERT_TRUE(store->Replace(70000, planted.size(),
                             reinterpret_cast<const uint8_t*>(planted.data()), planted.size()));
  for (size_t step : {size_t{7}, size_t{1} << 20}) {
    StringsRun run(*store, 1000, 90000, TextEncoding::kUtf8, 4);
    while (run.Step(step)) {
    }
    ASSERT_TRUE(run.done());
    ASSERT_EQ(run.strings().size(), 1u);
    EXPECT_EQ(run.strings()[0], (FoundString{70000, int64_t(planted.size())}));
    EXPECT_EQ(StringText(*store, run.strings()[0], TextEncoding::kUtf8),
              "\xC3\xA9t\xC3\xA9 planted string");
    EXPECT_EQ(StringText(*store, run.strings()[0], TextEncoding::kUtf8, 3), "\xC3\xA9t...");
  }
  StringsRun capped(*store, 0, 100000, TextEncoding::kAscii, 1, 0);
  capped.Finish();
  EXPECT_TRUE(capped.truncated());
}

}  // namespace
}  // namespace orvel::test
