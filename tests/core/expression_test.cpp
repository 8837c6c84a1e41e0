/*
 * Checks the expression parser, the evaluator and the text decoder, largely through tables of
 * input and expected text. Run parses an expression, evaluates it against a new FakeScope and has
 * Show print the result, so that one string comparison covers the kind of a value as well as its
 * content. Tests on depth, equality and decoding call the functions directly, since they need
 * error texts, orderings or raw bytes. Names in the expressions get their values from FakeScope,
 * so changing one there changes the results expected here.
 */
#include "core/structure/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/fake_scope.h"
#include "core/structure/encodings.h"

namespace orvel::ksy {
namespace {

// Prints a value for comparing with the expected text: ints as numbers (u for unsigned),
// floats with f, strings quoted, bytes as hex in brackets, bools, enums as name=number.
std::string Show(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kInt:
      // Unsigned values sit in the same field as signed ones, so the cast is what brings back the
      // large number: i = -1 with unsignedInt set prints 18446744073709551615u.
      return v.unsignedInt ? std::to_string(static_cast<uint64_t>(v.i)) + "u" : std::to_string(v.i);
    case Value::Kind::kFloat: {
      char text[64];
      // %g keeps six significant digits and drops trailing zeros: 1000.0 prints as 1000f, and
      // infinity as inff.
      std::snprintf(text, sizeof text, "%gf", v.f);
      return text;
    }
    case Value::Kind::kBool: return v.i ? "true" : "false";
    case Value::Kind::kString: return "\"" + v.s + "\"";
    case Value::Kind::kBytes: {
      std::string hex = "[";
      for (char c : v.s) {
        char b[4];
        // Without the cast, a platform with signed char would widen 0x89 to a negative int and
        // print FFFFFF89, cut to fit b.
        std::snprintf(b, sizeof b, "%02X", static_cast<uint8_t>(c));
        hex += b;
      }
      return hex + "]";
    }
    case Value::Kind::kEnum: return v.enumName + "=" + std::to_string(v.i);
    case Value::Kind::kArray: {
      std::string text = "(";
      if (v.list)
        for (const Value& item : *v.list) text += Show(item) + ",";
      return text + ")";
    }
    case Value::Kind::kObject: return "object";
    case Value::Kind::kStream: return "stream";
    case Value::Kind::kNone: return "none";
  }
  return "?";
}

// "error" expects an evaluation error; "syntax" a parse error.
std::string Run(const std::string& text) {
  ExprPtr e;
  std::string error;
  if (!ParseExpression(text, &e, &error)) {
    // Checks rejected expressions for a position, so the tables need not. gtest's ASSERT macros
    // can't be used in a function that returns a string.
    EXPECT_NE(error.find("column "), std::string::npos) << text << ": " << error;
    return "syntax";
  }
  FakeScope scope;
  Value v;
  if (!Evaluate(*e, scope, &v, &error)) {
    EXPECT_FALSE(error.empty()) << text;
    return "error";
  }
  return Show(v);
}

struct Case {
  std::string text;
  std::string expected;
};

void RunCases(const std::vector<Case>& cases) {
  // EXPECT goes on after a mismatch, so one run reports all failing rows; they share this source
  // position, hence the added expression.
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << "expression: " << c.text;
}

// Pins where literals change kind. All 64 bits set give an unsigned number, one more is refused,
// and 9223372036854775808 behind a minus still comes out signed. A list whose elements fit in a
// byte becomes bytes, while 1000 in it, or no element at all, makes an array.
TEST(Expression, Literals) {
  RunCases({
      {"123", "123"},
      {"0x1F", "31"},
      {"0X1f", "31"},
      {"0b101", "5"},
      {"0o17", "15"},
      {"1_000_000", "1000000"},
      {"0xFFFF_FFFF_FFFF_FFFF", "18446744073709551615u"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551616", "syntax"},
      {"0x", "syntax"},
      {"12abc", "syntax"},
      {"1_", "syntax"},
      {"1.5", "1.5f"},
      {"1e3", "1000f"},
      {"2.5E-1", "0.25f"},
      {"true", "true"},
      {"false", "false"},
      {"\"a\\tb\\n\"", "\"a\tb\n\""},
      {"\"\\\"q\\\" \\\\\"", "\"\"q\" \\\""},
      {"\"\\u00e9\\x41\\0\"", std::string("\"\xC3\xA9" "A").append(1, '\0').append("\"")},
      {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"'raw\\n'", "\"raw\\n\""},
      {"\"open", "syntax"},
      {"\"bad \\q\"", "syntax"},
      {"[0x89, 80, 0x4e, 71]", "[89504E47]"},
      {"[1, 2,]", "[0102]"},
      {"[1000, 2]", "(1000,2,)"},
      {"[]", "()"},
      {"color_type::rgb", "png::color_type=2"},
      {"png::color_type::rgb", "png::color_type=2"},
      {"color_type::nope", "error"},
  });
}

// Division floors and the remainder follows it: -7 / 2 is -3.5, so -4, and 7 % -3 is 7 - (-3 * -3)
// = -2. Results from big that fit the signed range are expected without the u: big / 2 loses it,
// big - 1 keeps it. Shifting by 64 must give 0, although the C++ operator leaves that undefined.
TEST(Expression, IntegerArithmeticWrapsAndFloors) {
  RunCases({
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"a - b", "10"},
      {"7 / 2", "3"},
      {"-7 / 2", "-4"},  // rounded down, as the language defines it
      {"7 % 3", "1"},
      {"-7 % 3", "2"},   // non-negative for a positive divisor
      {"b % 5", "2"},
      {"7 % -3", "-2"},
      {"1 / 0", "error"},
      {"1 % 0", "error"},
      {"-(-9223372036854775807 - 1) ", "-9223372036854775808"},  // wraps
      {"9223372036854775807 + 1", "-9223372036854775808"},
      {"big", "18446744073709551615u"},
      {"big + 1", "0"},
      {"big - 1", "18446744073709551614u"},
      {"big / 2", "9223372036854775807"},
      {"big > 0", "true"},
      {"big == -1", "false"},
      {"0x100000000 * 0x100000000", "0"},
      {"-a", "-7"},
      {"~0", "-1"},
      {"~a", "-8"},
      {"1 << 4", "16"},
      {"1 << 63", "-9223372036854775808"},
      {"1 << 64", "0"},
      {"-16 >> 2", "-4"},
      {"big >> 60", "15"},
      {"1 << -1", "error"},
      {"0xF0 & 0x3C", "48"},
      {"0xF0 | 0x0F", "255"},
      {"0xFF ^ 0x0F", "240"},
      {"a & 1 == 1", "true"},  // & binds tighter than ==
      {"1 + 2 << 1", "6"},
  });
}

// 1 / 0.0 is infinity where the integer 1 / 0 is an error, and to_i refuses infinity because no
// integer stands for it. to_i cuts toward zero, -2.5 to -2, while integer division rounds down.
TEST(Expression, FloatsAndMixedNumbers) {
  RunCases({
      {"f * 2", "5f"},
      {"a / 2.0", "3.5f"},
      {"1 / 0.0", "inff"},
      {"-f", "-2.5f"},
      {"f.to_i", "2"},
      {"(-f).to_i", "-2"},
      {"1e300 * 1e300 > 0", "true"},
      {"(1e300 * 1e300).to_i", "error"},
      {"-7.5 % 2", "-1.5f"},  // floats: truncated, as the language's targets compute it
      {"2 == 2.0", "true"},
      {"f < 3", "true"},
  });
}

// The rows rely on a = 7 and b = -3. Those with 1 / 0 pass only if that operand is skipped,
// because evaluating it is an error. In not a == 7, not applies to the comparison, as a itself is
// no boolean.
TEST(Expression, ComparisonLogicAndTernary) {
  RunCases({
      {"a > 5 and b < 0", "true"},
      {"a > 5 and b > 0", "false"},
      {"a < 5 or flag", "true"},
      {"not flag", "false"},
      {"not a == 7", "false"},
      {"a == 7 ? \"seven\" : \"other\"", "\"seven\""},
      {"a != 7 ? 1 : b < 0 ? 2 : 3", "2"},
      {"flag ? 1 : 1 / 0", "1"},        // the other branch is not evaluated
      {"false and 1 / 0 == 0", "false"},  // short-circuit
      {"a ? 1 : 2", "error"},            // conditions are booleans
      {"a and flag", "error"},
      {"\"abc\" < \"abd\"", "true"},
      {"\"abc\" == 'abc'", "true"},
      {"magic == [0x89, 0x50, 0x4E, 0x47]", "true"},
      {"magic != [0x89, 0x50]", "true"},
      {"magic > [0x80]", "true"},  // bytes compare unsigned
      {"color == color_type::rgb", "true"},
      {"color == color_type::gray", "false"},
      {"color == 2", "true"},
      {"s == 1", "error"},
      {"flag == true", "true"},
      {"a <= 7 and a >= 7", "true"},
  });
}

// s holds 5 characters in 6 bytes, so counting bytes would give other results. The end of
// substring is excluded: (1, 3) gives characters 1 and 2, and an end beyond the text is cut to it.
// to_i accepts spaces and a sign before the digits, but fails without digits or above the unsigned
// 64-bit range.
TEST(Expression, StringsAndBytes) {
  RunCases({
      {"s.length", "5"},  // characters, not bytes
      {"s.reverse", "\"oll\xC3\xA9h\""},
      {"s.substring(1, 3)", "\"\xC3\xA9l\""},
      {"s.substring(3, 100)", "\"lo\""},
      {"s + \"!\"", "\"h\xC3\xA9llo!\""},
      {"s + 1", "error"},
      {"\"123\".to_i", "123"},
      {"\"-42\".to_i", "-42"},
      {"\"ff\".to_i(16)", "255"},
      {"\"12x\".to_i", "12"},  // the leading number, as the targets read it
      {"\" +7 \".to_i", "7"},
      {"\"x12\".to_i", "error"},
      {"\"99999999999999999999\".to_i", "error"},
      {"\"\".to_i", "error"},
      {"\"18446744073709551615\".to_i", "18446744073709551615u"},
      {"a.to_s", "\"7\""},
      {"b.to_s", "\"-3\""},
      {"big.to_s", "\"18446744073709551615\""},
      {"255.to_s(16)", "\"ff\""},
      {"magic.length", "4"},
      {"magic[0]", "137"},
      {"magic[4]", "error"},
      {"magic.first", "137"},
      {"magic.last", "71"},
      {"magic.min", "71"},
      {"magic.max", "137"},
      {"empty.first", "error"},
      {"[0x50, 0x4E, 0x47].to_s(\"ASCII\")", "\"PNG\""},
      {"[0xC3, 0xA9].to_s(\"UTF-8\")", "\"\xC3\xA9\""},
      {"[0x41, 0x00].to_s(\"UTF-16LE\")", "\"A\""},
      {"magic.to_s(\"EBCDIC-XYZ\")", "error"},
      {"magic + [0x0D]", "[89504E470D]"},
      {"flag.to_i", "1"},
      {"color.to_i", "2"},
      {"s.nope", "error"},
      {"a.length", "error"},
  });
}

// arr lives behind a handle and is read through the scope, while [3, 1000, 2] carries its own
// elements; max and indexing are tried on both. The 1000 keeps the literal from becoming bytes.
TEST(Expression, ArraysObjectsAndScope) {
  RunCases({
      {"arr.size", "4"},
      {"arr[2]", "9"},
      {"arr[4]", "error"},
      {"arr.first", "5"},
      {"arr.last", "3"},
      {"arr.min", "1"},
      {"arr.max", "9"},
      {"[3, 1000, 2].max", "1000"},
      {"[3, 1000, 2][1]", "1000"},
      {"obj.width * 2", "1280"},
      {"obj._io.pos", "8"},
      {"_io.size - _io.pos", "92"},
      {"_io.eof", "false"},
      {"obj.height", "error"},
      {"nobody", "error"},
      {"obj.as<header>.width", "640"},
      {"a.as<header>", "error"},
      {"sizeof<u4> * 2", "8"},
      {"sizeof<chunk>", "error"},
  });
}

TEST(Expression, Syntax) {
  RunCases({
      {"", "syntax"},
      {"1 +", "syntax"},
      {"(1", "syntax"},
      {"1 2", "syntax"},
      {"a ? 1", "syntax"},
      {"a.", "syntax"},
      {"foo(1)", "syntax"},
      {"a $ b", "syntax"},
      {"x.as<", "syntax"},
      {"  a  +\tb ", "4"},
  });
  ExprPtr e;
  std::string error;
  ASSERT_FALSE(ParseExpression("1 + * 2", &e, &error));
  // rfind with position 0 matches at the start only, so this is a prefix test. Columns count from
  // 1: the star is the fifth character.
  EXPECT_EQ(error.rfind("column 5:", 0), 0u) << error;
}

// Depth can come from parentheses, prefix operators or a long chain without either. Unbounded
// recursion would exhaust the stack and end the test program, so the parser has to refuse these
// inputs.
TEST(Expression, DepthIsBounded) {
  ExprPtr e;
  std::string error;
  EXPECT_FALSE(ParseExpression(std::string(100000, '(') + "1" + std::string(100000, ')'), &e,
                               &error));
  EXPECT_FALSE(ParseExpression(std::string(100000, '-') + "1", &e, &error));
  std::string chain = "1";
  for (int k = 0; k < 100000; ++k) chain += "+1";
  EXPECT_FALSE(ParseExpression(chain, &e, &error));
  EXPECT_NE(error.find("too deep"), std::string::npos) << error;
  std::string fine = "1";
  // The limit must leave room for ordinary long sums: 200 additions parse, and 1 + 200 * 1 gives
  // 201.
  for (int k = 0; k < 200; ++k) fine += "+1";
  ASSERT_TRUE(ParseExpression(fine, &e, &error)) << error;
  FakeScope scope;
  Value v;
  ASSERT_TRUE(Evaluate(*e, scope, &v, &error));
  EXPECT_EQ(v.i, 201);
}

TEST(Expression, DefaultCaseAndEquality) {
  ExprPtr e;
  std::string error;
  ASSERT_TRUE(ParseExpression("_", &e, &error));
  EXPECT_TRUE(IsDefaultCase(*e));
  ASSERT_TRUE(ParseExpression("_index", &e, &error));
  EXPECT_FALSE(IsDefaultCase(*e));

  EXPECT_TRUE(ValuesEqual(Value::Int(3), Value::Float(3.0)));
  EXPECT_TRUE(ValuesEqual(Value::Enum(1, "e"), Value::Int(1)));
  EXPECT_FALSE(ValuesEqual(Value::Enum(1, "e"), Value::Enum(1, "other")));
  EXPECT_FALSE(ValuesEqual(Value::String("1"), Value::Int(1)));
  // The same bits but different numbers: -1 against 18446744073709551615.
  EXPECT_FALSE(ValuesEqual(Value::Int(-1), Value::Int(-1, true)));
  EXPECT_FALSE(ValuesEqual(Value{}, Value{}));
  int order = 0;
  // NaN has no order, so the call returns false; order may be relied on after a true result only.
  EXPECT_FALSE(CompareValues(Value::Float(NAN), Value::Float(1), &order));
  ASSERT_TRUE(CompareValues(Value::Int(-1, true), Value::Int(1), &order));
  EXPECT_EQ(order, 1);
}

TEST(Encodings, DecodeToUtf8) {
  struct EncodingCase {
    const char* encoding;
    std::string bytes;
    std::string utf8;
  };
  // Inputs with zero bytes get an explicit length, as a plain literal would end at the first zero.
  // In UTF-16LE, 3D D8 00 DE is the pair D83D DE00, which makes 0x10000 + (0x3D << 10) + 0x200 =
  // U+1F600.
  const EncodingCase cases[] = {
      {"UTF-8", "h\xC3\xA9", "h\xC3\xA9"},
      {"utf8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},            // a bad byte becomes U+FFFD
      {"UTF-8", "\xE2\x82", "\xEF\xBF\xBD"},                 // a cut sequence: one U+FFFD
      {"UTF-8", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // no surrogates
      {"UTF-8", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"ASCII", "A\xE9", "A\xC3\xA9"},
      {"ISO-8859-1", "\xA4", "\xC2\xA4"},
      {"ISO-8859-15", "\xA4", "\xE2\x82\xAC"},
      {"windows-1252", "\x80\x81\x9F\xFF", "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF"},
      {"CP1251", "\xC0\xFF", "\xD0\x90\xD1\x8F"},
      {"CP437", "\x80\xB0\xE1\xFF", "\xC3\x87\xE2\x96\x91\xC3\x9F\xC2\xA0"},
      {"IBM437", "\xFE", "\xE2\x96\xA0"},
      {"UTF-16LE", std::string("A\0\x3D\xD8\x00\xDE", 6), "A\xF0\x9F\x98\x80"},
      {"UTF-16BE", std::string("\0A\xD8\x3D", 4), "A\xEF\xBF\xBD"},  // a lone surrogate
      {"UTF-16LE", std::string("A\0B", 3), "A\xEF\xBF\xBD"},         // an odd byte
      {"UTF-32LE", std::string("\0\xF6\x01\0", 4), "\xF0\x9F\x98\x80"},
      {"UTF-32BE", std::string("\0\0\0A\0\0\xD8\0", 8), "A\xEF\xBF\xBD"},
  };
  for (const EncodingCase& c : cases) {
    std::string out, error;
    ASSERT_TRUE(DecodeText(c.encoding, c.bytes, &out, &error)) << c.encoding << ": " << error;
    EXPECT_EQ(out, c.utf8) << c.encoding;
  }
  std::string out, error;
  // An unknown encoding fails instead of falling back to another one, and the message must contain
  // its name.
  EXPECT_FALSE(DecodeText("SJIS", "abc", &out, &error));
  EXPECT_NE(error.find("SJIS"), std::string::npos);
  EXPECT_TRUE(DecodeText("utf_16_le", "", &out, &error));  // names match without - and _
}

}  // namespace
}  // namespace orvel::ksy
