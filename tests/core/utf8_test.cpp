#include "core/shell/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvel {
namespace {

TEST(Utf8, WellFormedSequencesOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"C:\\data\\dump.bin", true},
      {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.bin", true},  // файл.bin
      {"\xE6\x97\xA5\xE6\x9C\xAC", true},               // 日本
      {"\xF0\x9F\x98\x80", true},                       // U+1F600
      {"\xF4\x8F\xBF\xBF", true},                       // U+10FFFF
      {"donn\xE9" "es", false},                          // the same name in code page 1252
      {"\xD1", false},                                  // cut at the end
      {"\xE6\x97", false},
      {"\x80", false},                                  // a continuation byte first
      {"\xC0\xAF", false},                              // overlong '/'
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},                          // a surrogate
      {"\xF4\x90\x80\x80", false},                      // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xD1\x41", false},                              // a lead byte without its follower
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(IsValidUtf8(text.data(), text.size()), valid) << text;
}

}  // namespace
}  // namespace orvel
