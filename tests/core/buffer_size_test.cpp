/*
 * Checks how typed text becomes a buffer size or an insert request, and how the limit on an insert
 * is worked out. The parsers are run over tables that pair each input with its value or with the
 * refusal it must get. The limit tests use lengths at both ends of the int64_t range, while the
 * parsing test passes in ready-made limits, so the two can fail independently.
 */
#include "core/shell/buffer_size.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orvel {
namespace {

TEST(NewSizeText, Parsing) {
  // An expected value of -1 marks text that must be refused. INT32_MAX is the largest size taken,
  // and 2147483648 is one too many.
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


// The Insert bytes dialog's fields: what is taken, and which message each bad field gets.
TEST(InsertBytesText, CountsValuesAndMessages) {
  // The widest possible limit, so that a refusal under it comes from the text or from the int64_t
  // range.
  const InsertLimit roomy{INT64_MAX, false};
  struct Case {
    const char* count;
    const char* value;
    InsertLimit limit;
    int64_t expectedCount;  // -1: refused with a message that contains `message`
    int expectedValue;
    const char* message;
  };
  // The count is decimal unless it starts with 0x, but the value is hex either way, so "100" means
  // 256 and is refused. 2^64 gets the "64 bits" message, while 2^64 - 1 can still be read and
  // fails against the limit instead. The flag in the limit selects between the disk wording and
  // the growth wording.
  const Case cases[] = {
      {"16", "FF", roomy, 16, 0xFF, ""},
      {" 0x10 ", "0x7", roomy, 16, 7, ""},
      {"0XfF", "a5", roomy, 255, 0xA5, ""},
      {"9223372036854775807", "0", roomy, INT64_MAX, 0, ""},
      {"0x7FFFFFFFFFFFFFFF", "00", roomy, INT64_MAX, 0, ""},
      {"100", "1", {100, true}, 100, 1, ""},
      {"", "0", roomy, -1, 0, "decimal number"},
      {"12a", "0", roomy, -1, 0, "decimal number"},
      {"0x", "0", roomy, -1, 0, "decimal number"},
      {"1 2", "0", roomy, -1, 0, "decimal number"},
      {"-5", "0", roomy, -1, 0, "negative"},
      {" -0x1", "0", roomy, -1, 0, "negative"},
      {"0", "0", roomy, -1, 0, "at least 1"},
      {"0x0", "0", roomy, -1, 0, "at least 1"},
      {"18446744073709551616", "0", roomy, -1, 0, "64 bits"},
      {"0x10000000000000000", "0", roomy, -1, 0, "64 bits"},
      {"18446744073709551615", "0", roomy, -1, 0, "at most 9223372036854775807"},
      {"101", "0", {100, true}, -1, 0, "the disk has room to save at most 100 more bytes"},
      {"11", "0", {10, false}, -1, 0, "can grow by at most 10 bytes"},
      {"1", "100", roomy, -1, 0, "from 00 to FF"},
      {"1", "", roomy, -1, 0, "from 00 to FF"},
      {"1", "-1", roomy, -1, 0, "from 00 to FF"},
      {"1", "g", roomy, -1, 0, "from 00 to FF"},
  };
  for (const Case& c : cases) {
    // Starts with values no case expects, so a successful parse must set both fields and a refused
    // one can be seen to leave the count alone.
    InsertRequest request{-7, 9};
    const std::string message = ParseInsertRequest(c.count, c.value, c.limit, &request);
    if (c.expectedCount >= 0) {
      EXPECT_EQ(message, "") << c.count;
      EXPECT_EQ(request.count, c.expectedCount) << c.count;
      EXPECT_EQ(request.value, c.expectedValue) << c.count;
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << c.count << ": " << message;
      EXPECT_EQ(request.count, -7) << c.count;  // untouched
    }
  }
}

// The bound: the length must stay within int64_t, and a save must find room for the copy it
// writes beside the file and for the file's growth.
TEST(InsertBytesText, Limits) {
  EXPECT_EQ(InsertLimitFor(0, -1).most, INT64_MAX);
  EXPECT_FALSE(InsertLimitFor(0, -1).byDisk);
  // With -1 as the second argument only the int64_t range bounds the insert.
  EXPECT_EQ(InsertLimitFor(INT64_MAX - 5, -1).most, 5);
  EXPECT_EQ(InsertLimitFor(100, 1100).most, 500);  // 100 + 2 * 500 = 1100
  EXPECT_TRUE(InsertLimitFor(100, 1100).byDisk);
  // Less room than the present length gives 0, not a negative limit.
  EXPECT_EQ(InsertLimitFor(100, 50).most, 0);
  // The gap is 6 and half of it is 3, which is tighter than the 6 bytes int64_t leaves.
  EXPECT_EQ(InsertLimitFor(INT64_MAX - 6, INT64_MAX).most, 3);  // no overflow near the top
}

}  // namespace
}  // namespace orvel
