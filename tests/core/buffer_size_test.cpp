#include "core/buffer_size.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvel {
namespace {

TEST(NewSizeText, Parsing) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0}, {"16", 16}, {" 42 ", 42}, {"2147483647", INT32_MAX}, {"007", 7},
      {"", -1}, {" ", -1}, {"2147483648", -1}, {"-1", -1}, {"12a", -1}, {"1 2", -1},
  };
  for (const auto& [text, expected] : cases) {
    int32_t size = -1;
    EXPECT_EQ(ParseBufferSize(text, &size), expected >= 0) << text;
    if (expected >= 0) {
      EXPECT_EQ(size, expected) << text;
    }
  }
}

}  // namespace
}  // namespace orvel
