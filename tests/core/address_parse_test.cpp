// The Go to notation: hex by default, #decimal, +/- relative to the caret, end-N from the last
// cell; the two errors, and addresses above a base address.
#include <gtest/gtest.h>

#include "core/shell/address_parse.h"

namespace orvel::test {
namespace {

constexpr int64_t kNot = -1;   // "Not an address"
constexpr int64_t kPast = -2;  // past the end

// Folds the two parts of an AddressResult into one number, so a table needs a single expected
// value. With the default caret 0x100 and length 0x8000, the last cell is 0x7FFF.
int64_t Read(const char* text, int64_t base = 0, int64_t caret = 0x100, int64_t length = 0x8000) {
  const AddressResult r = ParseGoToAddress(text, base, caret, length);
  switch (r.error) {
    case AddressError::kNone: return r.offset;
    case AddressError::kNotAnAddress: return kNot;
    case AddressError::kPastEnd: return kPast;
  }
  // Reached only if the error holds none of the three values. No case expects -3, so such a result
  // fails the test.
  return -3;
}

}  // namespace

TEST(GoToAddress, Forms) {
  struct Case {
    const char* text;
    int64_t offset;
  };
  // Relative forms count from the caret: "+#16" is 0x100 + 16 = 0x110, and "-0x100" lands exactly
  // on cell 0. "end-#16" is 0x7FFF - 16 = 0x7FEF.
  const Case cases[] = {
      {"1F40", 0x1F40},   {"0x1f40", 0x1F40}, {"0X1F40", 0x1F40},  {"#8000", 8000},
      {"0", 0},           {"  7FFF\t", 0x7FFF}, {"+10", 0x110},     {"-10", 0xF0},
      {"+#16", 0x110},    {"-0x100", 0},      {"+0", 0x100},       {"end", 0x7FFF},
      {"END-1", 0x7FFE},  {"end-#16", 0x7FEF}, {"end-7FFF", 0},    {"0007FFF", 0x7FFF},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.offset) << c.text;
}

TEST(GoToAddress, Errors) {
  // A well-formed step that lands before cell 0 belongs here too, not with the past-the-end
  // errors: "-101" gives 0x100 - 0x101 = -1, and "end-8000" gives 0x7FFF - 0x8000 = -1.
  for (const char* text : {"", "   ", "xyz", "0x", "#", "#12a", "1F 40", "+", "-", "--1", "+-1",
                           "end+1", "endx", "end-", "end-x", "1F40h", "-101", "end-8000", "#-1"})
    EXPECT_EQ(Read(text), kNot) << text;
  // "+7F00" reaches 0x100 + 0x7F00 = 0x8000, one cell too far. The last two values do not fit in
  // int64_t and must count as past the end instead of wrapping to a small offset.
  for (const char* text : {"8000", "#32768", "+7F00", "FFFFFFFFFFFFFFFFFFFF", "+FFFFFFFFFFFFFFFF"})
    EXPECT_EQ(Read(text), kPast) << text;
}

TEST(GoToAddress, BaseAddressAndEmptyBuffer) {
  EXPECT_EQ(Read("10000", 0x10000), 0);
  EXPECT_EQ(Read("17FFF", 0x10000), 0x7FFF);
  EXPECT_EQ(Read("FFFF", 0x10000), kNot);  // before the first cell
  EXPECT_EQ(Read("18000", 0x10000), kPast);
  EXPECT_EQ(Read("+1", 0x10000), 0x101);  // relative forms ignore the base
  EXPECT_EQ(Read("end", 0x10000), 0x7FFF);
  EXPECT_EQ(PastEndMessage(0, 0x8000), "The address is past the end of the buffer (last is 7FFF)");
  EXPECT_EQ(PastEndMessage(0x10000, 0x8000),
            "The address is past the end of the buffer (last is 17FFF)");

  // An empty buffer has no last cell, so even "0" and "end" are past the end. Malformed text is
  // still reported as malformed.
  for (const char* text : {"0", "end", "+0", "end-0"}) EXPECT_EQ(Read(text, 0, 0, 0), kPast) << text;
  EXPECT_EQ(Read("x", 0, 0, 0), kNot);
  EXPECT_EQ(PastEndMessage(0, 0), "The address is past the end of the buffer (the buffer is empty)");
}

TEST(StartOffset, HexOrDecimalUpToTheEnd) {
  struct Case {
    const char* text;
    int64_t length;
    AddressError error;
    int64_t offset;
  };
  // Unlike Go to, an offset equal to the length is accepted: 0x64 is 100 in a length of 100, while
  // "#101" is refused. Both errors leave -1 in the offset.
  const Case cases[] = {
      {"0", 100, AddressError::kNone, 0},         {" 40 ", 100, AddressError::kNone, 0x40},
      {"0x64", 100, AddressError::kNone, 100},    {"#100", 100, AddressError::kNone, 100},
      {"#101", 100, AddressError::kPastEnd, -1},  {"0", 0, AddressError::kNone, 0},
      {"FFFFFFFFFFFFFFFFFF", 100, AddressError::kPastEnd, -1},
      {"", 100, AddressError::kNotAnAddress, -1}, {"+1", 100, AddressError::kNotAnAddress, -1},
      {"end", 100, AddressError::kNotAnAddress, -1}, {"#1A", 100, AddressError::kNotAnAddress, -1},
  };
  for (const Case& c : cases) {
    const AddressResult r = ParseStartOffset(c.text, c.length);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.offset, c.offset) << c.text;
  }
}

}  // namespace orvel::test
