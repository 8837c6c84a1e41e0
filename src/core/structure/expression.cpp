// The expression language: a recursive-descent parser into a small tree, and an evaluator
// over that tree. Integers are carried as 64-bit bits plus an unsigned mark; arithmetic is
// done exactly in 128 bits and wrapped back to 64.
#include "core/structure/expression.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/structure/encodings.h"

namespace orvel::ksy {

// What a node does, and with it which fields of Expr it uses. The operators without a note find
// their operands in args: one for kNeg, kBitNot and kNot, two for the others. Evaluator::Eval
// sends an op it has no case for to BinaryOp with args[0] and args[1], so a new op of another
// shape needs its own case there.
enum class Op : uint8_t {
  kLiteral,    // value
  kName,       // name
  kEnumLabel,  // path :: name
  kList,       // [args...]
  kNeg,
  kBitNot,
  kNot,
  kMul,
  kDiv,
  kMod,
  kAdd,
  kSub,
  kShl,
  kShr,
  kLt,
  kLe,
  kGt,
  kGe,
  kEq,
  kNe,
  kBitAnd,
  kBitXor,
  kBitOr,
  kAnd,
  kOr,
  kTernary,   // args[0] ? args[1] : args[2]
  kIndex,     // args[0][args[1]]
  kMember,    // args[0].name, or args[0].name(args[1..]) when call
  kCast,      // args[0].as<path>
  kSizeOf,    // sizeof<path>
};

// One node of the parsed tree. The parser fills it in and hands it on as a pointer to const, and
// evaluation only reads it, so one parsed expression can be evaluated repeatedly against different
// scopes.
struct Expr {
  Op op = Op::kLiteral;
  bool call = false;  // kMember written with parentheses
  int depth = 1;      // of this subtree, bounded by kMaxExpressionDepth
  Value value;
  std::string name;
  std::vector<std::string> path;
  std::vector<ExprPtr> args;
};

namespace {

using Int128 = __int128;

// ---------------------------------------------------------------------------------------------
// Integers

Int128 Exact(const Value& v) {
  // The mark decides how the same 64 bits are read: all ones is 18446744073709551615 with it and
  // -1 without it. In 128 bits both keep their true value and can be compared or added directly.
  return v.unsignedInt ? Int128(static_cast<uint64_t>(v.i)) : Int128(v.i);
}

// The 64-bit value of an exact result: unsigned when an operand was unsigned and the result is a
// non-negative number that fits 64 bits, else the low bits as a signed number (wrapping).
Value FromExact(Int128 r, bool anyUnsigned) {
  // The cast to uint64_t takes r modulo 2^64, for a negative r too: -1 becomes all ones, which is
  // -1 again as int64_t. A result of 2^64 + 5 becomes 5.
  const auto low = static_cast<int64_t>(static_cast<uint64_t>(r));
  return Value::Int(low, anyUnsigned && r >= 0 && r <= Int128(std::numeric_limits<uint64_t>::max()));
}

// Enums and booleans do not count as numbers here, so arithmetic on them needs to_i first.
bool IsNumber(const Value& v) { return v.kind == Value::Kind::kInt || v.kind == Value::Kind::kFloat; }

// Expects a value that passes IsNumber. Integers beyond 2^53 may be rounded, so CompareValues
// takes two integers through Exact instead.
double AsDouble(const Value& v) {
  if (v.kind == Value::Kind::kFloat) return v.f;
  return v.unsignedInt ? static_cast<double>(static_cast<uint64_t>(v.i))
                       : static_cast<double>(v.i);
}

// The radix must lie in 2..36, the range of kDigits; Member's radixArg checks it before calling.
std::string IntText(const Value& v, int radix) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  const bool negative = !v.unsignedInt && v.i < 0;
  // The magnitude is taken in unsigned arithmetic because negating the smallest int64_t would
  // overflow: 0 - 2^63 modulo 2^64 is 2^63, the right magnitude.
  uint64_t m = v.unsignedInt ? static_cast<uint64_t>(v.i)
               : negative    ? 0 - static_cast<uint64_t>(v.i)
                             : static_cast<uint64_t>(v.i);
  std::string text;
  // Digits come out lowest first and are put in front: 255 in radix 16 gives f, then f again.
  // Testing at the end of the loop lets zero produce "0" instead of an empty text.
  do {
    text.insert(text.begin(), kDigits[m % static_cast<uint64_t>(radix)]);
    m /= static_cast<uint64_t>(radix);
  } while (m != 0);
  if (negative) text.insert(text.begin(), '-');
  return text;
}

// Letters of either case count from 10, so f is 15 and z is 35. The 99 for other characters is
// above the largest radix, so a test against the radix rejects them too.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Digits in radix with optional underscores between them; the number up to 2^64 - 1.
bool ParseDigits(std::string_view text, int radix, bool allowUnderscore, uint64_t* out) {
  // *out is written only after the whole text has been read, so it keeps its old value when a
  // digit is bad or the number overflows.
  uint64_t n = 0;
  bool any = false;
  for (char c : text) {
    if (c == '_' && allowUnderscore) continue;
    const int d = DigitValue(c);
    if (d >= radix) return false;
    // Both steps need the check: 18446744073709551615 still fits, while for 18446744073709551616
    // the multiplication passes and adding the last digit overflows.
    if (__builtin_mul_overflow(n, static_cast<uint64_t>(radix), &n) ||
        __builtin_add_overflow(n, static_cast<uint64_t>(d), &n)) {
      return false;
    }
    any = true;
  }
  *out = n;
  // False for an empty text or one of underscores alone, since neither holds a digit.
  return any;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 code points, for string length, reverse and substring

std::vector<std::string_view> CodePoints(std::string_view s) {
  // The pieces are views into s, which must outlive them. Joined in order they give back s byte
  // for byte, whether or not s is valid UTF-8.
  std::vector<std::string_view> points;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone: 0xC3 >> 5 is 6, so C3 A9 is one piece of two
    // bytes. A stray continuation byte or an invalid lead counts as a piece of one byte, so the
    // loop moves forward on malformed text.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text becomes a shorter last piece.
    if (i + n > s.size()) n = s.size() - i;
    points.push_back(s.substr(i, n));
    i += n;
  }
  return points;
}

// ---------------------------------------------------------------------------------------------
// Lexer

enum class Tok : uint8_t { kEnd, kInt, kFloat, kString, kName, kPunct, kError };

// One lexed piece of the expression. pos is its first character, also for an error found further
// inside it, and becomes the column in the parser's message.
struct Token {
  Tok kind = Tok::kEnd;
  size_t pos = 0;      // 0-based offset in the text
  std::string text;    // kName, kPunct; kString: the decoded text; kError: the message
  Value value;         // kInt, kFloat
};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Skips white space and returns the token after it. At the end of the text it returns kEnd,
  // however often it is called again.
  Token Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
    Token t;
    t.pos = pos_;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (IsDigit(c)) return Number(t);
    // Words such as and, not, true and sizeof are plain names here; the parser tells them apart by
    // where they stand.
    if (IsNameStart(c)) {
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      t.kind = Tok::kName;
      t.text = std::string(text_.substr(t.pos, pos_ - t.pos));
      return t;
    }
    if (c == '"') return DoubleQuoted(t);
    // Single quotes take everything up to the next quote as it is, without escapes: '\n' is a
    // backslash and an n.
    if (c == '\'') {
      const size_t end = text_.find('\'', pos_ + 1);
      if (end == std::string_view::npos) return Error(t, "unterminated string");
      t.kind = Tok::kString;
      t.text = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return t;
    }
    // Tried before the single characters, or "<=" would come out as "<" and "=", and "::" as two
    // colons.
    static const char* const kTwo[] = {"<<", ">>", "<=", ">=", "==", "!=", "::"};
    for (const char* two : kTwo) {
      if (text_.substr(pos_, 2) == two) {
        t.kind = Tok::kPunct;
        t.text = two;
        pos_ += 2;
        return t;
      }
    }
    if (std::string_view("+-*/%<>&|^~?:()[].,").find(c) != std::string_view::npos) {
      t.kind = Tok::kPunct;
      t.text = std::string(1, c);
      ++pos_;
      return t;
    }
    return Error(t, std::string("unexpected character '") + c + "'");
  }

  size_t pos() const { return pos_; }
  void Reset(size_t pos) { pos_ = pos; }

 private:
  // The token keeps its starting position while the lexer jumps to the end of the text, so what
  // follows an error is kEnd and no second error is raised from the middle of a bad token.
  Token Error(Token t, std::string message) {
    t.kind = Tok::kError;
    t.text = std::move(message);
    pos_ = text_.size();
    return t;
  }

  // Reads a number in two passes: first the whole run of name characters, then, for radix 10, a
  // second look from the start for a fraction or exponent. The second pass moves pos_ only when it
  // finds a float; otherwise the run is read as an integer.
  Token Number(Token t) {
    int radix = 10;
    size_t start = pos_;
    if (text_[pos_] == '0' && pos_ + 1 < text_.size()) {
      // Setting bit 0x20 folds upper case to lower, so 0X1F and 0x1F are the same number.
      const char p = static_cast<char>(text_[pos_ + 1] | 0x20);
      radix = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
      // Both start and pos_ move past the prefix. A leading zero without a prefix letter stays
      // decimal: 010 is ten.
      if (radix != 10) start = pos_ += 2;
    }
    // Letters are taken along with the digits, so that 12abc is one bad number and not the number
    // 12 followed by a name.
    while (pos_ < text_.size() && (IsNameChar(text_[pos_]))) {
      // A decimal exponent sign: 1e-3.
      ++pos_;
    }
    if (radix == 10) {
      // A float: digits '.' digits, and/or an exponent.
      size_t end = start;
      while (end < text_.size() && (IsDigit(text_[end]) || text_[end] == '_')) ++end;
      bool isFloat = false;
      // A digit must follow the dot; that keeps 1.to_s an integer with a member access, while 1.5
      // is a float.
      if (end + 1 < text_.size() && text_[end] == '.' && IsDigit(text_[end + 1])) {
        isFloat = true;
        ++end;
        while (end < text_.size() && (IsDigit(text_[end]) || text_[end] == '_')) ++end;
      }
      if (end < text_.size() && (text_[end] | 0x20) == 'e') {
        size_t e = end + 1;
        if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
        // An e without digits after it does not make a float. For 1e the integer reading below
        // then meets the letter and reports a bad number.
        if (e < text_.size() && IsDigit(text_[e])) {
          isFloat = true;
          end = e;
          while (end < text_.size() && IsDigit(text_[end])) ++end;
        }
      }
      if (isFloat) {
        // strtod knows no underscores and needs a terminated string, so the digits are copied
        // without them: 1_000.5 is read as 1000.5.
        std::string digits;
        for (size_t i = start; i < end; ++i)
          if (text_[i] != '_') digits.push_back(text_[i]);
        pos_ = end;
        // A float that runs straight into a letter, digit or underscore is refused, as in 1.5x or
        // 1.5e.
        if (pos_ < text_.size() && IsNameChar(text_[pos_])) return Error(t, "bad number");
        t.kind = Tok::kFloat;
        t.value = Value::Float(std::strtod(digits.c_str(), nullptr));
        return t;
      }
    }
    uint64_t n = 0;
    // ParseDigits skips underscores wherever they stand, so a trailing one, as in 10_, has to be
    // caught here. It also refuses digits outside the radix, such as the 2 in 0b12, and an empty
    // rest after 0x.
    if (!ParseDigits(text_.substr(start, pos_ - start), radix, true, &n) ||
        text_[pos_ - 1] == '_') {
      return Error(t, "bad number");
    }
    t.kind = Tok::kInt;
    // The lexer produces no negative numbers; a minus is an operator of its own. Passing the
    // unsigned mark keeps literals from 2^63 to 2^64 - 1 positive.
    t.value = Value::Int(static_cast<int64_t>(n), true);
    return t;
  }

  // Decodes the escapes while looking for the closing quote. An error anywhere inside is reported
  // at the opening quote, because t.pos is left as it was.
  Token DoubleQuoted(Token t) {
    std::string out;
    size_t i = pos_ + 1;
    while (true) {
      if (i >= text_.size()) return Error(t, "unterminated string");
      const char c = text_[i];
      if (c == '"') break;
      if (c != '\\') {
        out.push_back(c);
        ++i;
        continue;
      }
      // A backslash as the last character has nothing to escape, and the string cannot be closed
      // any more either.
      if (++i >= text_.size()) return Error(t, "unterminated string");
      const char e = text_[i++];
      switch (e) {
        case 'a': out.push_back('\a'); break;
        case 'b': out.push_back('\b'); break;
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'v': out.push_back('\v'); break;
        case 'f': out.push_back('\f'); break;
        case 'r': out.push_back('\r'); break;
        case 'e': out.push_back('\x1b'); break;
        case '"': case '\'': case '\\': out.push_back(e); break;
        case 'x': case 'u': {
          const size_t want = e == 'x' ? 2 : 4;
          // The digit count is fixed, two after x and four after u, so a following hex digit is
          // ordinary text: "\x411" is A and then 1.
          if (i + want > text_.size()) return Error(t, "bad escape");
          uint64_t cp = 0;
          if (!ParseDigits(text_.substr(i, want), 16, false, &cp)) return Error(t, "bad escape");
          i += want;
          if (e == 'u' && cp >= 0xD800 && cp <= 0xDBFF && text_.substr(i, 2) == "\\u") {
            uint64_t low = 0;
            if (i + 6 <= text_.size() && ParseDigits(text_.substr(i + 2, 4), 16, false, &low) &&
                low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              i += 6;
            }
          }
          if (e == 'x') {
            out.push_back(static_cast<char>(cp));
          } else {
            // A surrogate left without its partner has no UTF-8 form and becomes the replacement
            // character U+FFFD.
            AppendUtf8(cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : static_cast<uint32_t>(cp), &out);
          }
          break;
        }
        default:
          if (e >= '0' && e <= '7') {  // octal: \0, \12, \177
            // Up to two more octal digits follow: \101 goes 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1
            // = 65, the letter A.
            uint32_t cp = static_cast<uint32_t>(e - '0');
            for (int k = 0; k < 2 && i < text_.size() && text_[i] >= '0' && text_[i] <= '7'; ++k)
              cp = cp * 8 + static_cast<uint32_t>(text_[i++] - '0');
            AppendUtf8(cp, &out);
            break;
          }
          return Error(t, std::string("bad escape '\\") + e + "'");
      }
    }
    pos_ = i + 1;
    t.kind = Tok::kString;
    t.text = std::move(out);
    return t;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Parser: Python-style precedence, as the language has it (bitwise operators bind tighter than
// comparisons).

class Parser {
 public:
  // Reads the first token, so that tok_ is from the start the next token not yet consumed. The
  // grammar methods look at it, consume it with Advance, and return null once an error has been
  // recorded by Fail.
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  bool Parse(ExprPtr* out, std::string* error) {
    ExprPtr e = Ternary(0);
    // A complete expression followed by anything else is an error, as the second number in "1 2".
    if (e && tok_.kind != Tok::kEnd) Fail(tok_, "unexpected '" + TokenText(tok_) + "'");
    // Success is judged by error_ and not by e: in "1 $" the tree for 1 is complete, but the lexer
    // has already recorded the bad character. The column in the message counts from 1.
    if (!error_.empty()) {
      *error = "column " + std::to_string(errorPos_ + 1) + ": " + error_;
      return false;
    }
    *out = std::move(e);
    return true;
  }

 private:
  static std::string TokenText(const Token& t) {
    switch (t.kind) {
      case Tok::kEnd: return "end";
      case Tok::kString: return "string";
      case Tok::kInt: case Tok::kFloat: return "number";
      default: return t.text;
    }
  }

  void Advance() {
    // A lexer error is recorded as soon as the token is read, before a grammar rule can complain
    // about it in vaguer words.
    tok_ = lexer_.Next();
    if (tok_.kind == Tok::kError) Fail(tok_, tok_.text);
  }

  // Keeps the first error only, since callers may report their own while the descent unwinds. The
  // null it returns converts to ExprPtr, so a rule can return the call directly.
  std::nullptr_t Fail(const Token& at, std::string message) {
    if (error_.empty()) {
      error_ = std::move(message);
      errorPos_ = at.pos;
    }
    return nullptr;
  }

  // The kind is compared as well as the text, so a string '+' is no operator and a string 'and' is
  // no keyword.
  bool IsPunct(const char* p) const { return tok_.kind == Tok::kPunct && tok_.text == p; }
  bool IsWord(const char* w) const { return tok_.kind == Tok::kName && tok_.text == w; }

  bool Expect(const char* p) {
    if (IsPunct(p)) {
      Advance();
      return true;
    }
    Fail(tok_, std::string("expected '") + p + "', found '" + TokenText(tok_) + "'");
    return false;
  }

  // Builds a node over finished operands, which must not be null. at is the token an error is
  // reported at, usually the operator.
  ExprPtr Make(Op op, std::vector<ExprPtr> args, const Token& at) {
    auto e = std::make_shared<Expr>();
    e->op = op;
    for (const ExprPtr& a : args)
      if (a->depth + 1 > e->depth) e->depth = a->depth + 1;
    // Bounds the height of the tree, and with it the recursion of Eval. kMaxNesting does not cover
    // this: in 1 + 1 + 1 + ... the descent stays at one level, but each plus puts the tree so far
    // under a new node.
    if (e->depth > kMaxExpressionDepth) return Fail(at, "expression too deep");
    e->args = std::move(args);
    return e;
  }

  // Guards the recursion of the descent itself: parentheses, brackets, arguments, branches and
  // chains of unary operators each nest one level.
  static constexpr int kMaxNesting = 100;
  bool Enter(int depth) {
    if (depth > kMaxNesting) {
      Fail(tok_, "expression too deep");
      return false;
    }
    return true;
  }

  // The loosest level. The condition is read by Or, so a ternary there needs parentheses, while
  // both branches may be ternaries: a ? b : c ? d : e is a ? b : (c ? d : e).
  ExprPtr Ternary(int depth) {
    if (!Enter(depth)) return nullptr;
    ExprPtr cond = Or(depth);
    if (!cond || !IsPunct("?")) return cond;
    const Token at = tok_;
    Advance();
    ExprPtr yes = Ternary(depth + 1);
    if (!yes || !Expect(":")) return nullptr;
    ExprPtr no = Ternary(depth + 1);
    if (!no) return nullptr;
    return Make(Op::kTernary, {cond, yes, no}, at);
  }

  // One level of left-grouping binary operators. next is the level that binds tighter, so in 1 + 2
  // * 3 Sum gets 2 * 3 from Product as one operand. words says whether ops are names such as "and"
  // or punctuation.
  template <typename Next>
  ExprPtr Binary(int depth, Next next, std::initializer_list<std::pair<const char*, Op>> ops,
                 bool words) {
    ExprPtr left = (this->*next)(depth);
    while (left) {
      const std::pair<const char*, Op>* found = nullptr;
      for (const auto& o : ops)
        if (words ? IsWord(o.first) : IsPunct(o.first)) found = &o;
      if (!found) break;
      const Token at = tok_;
      Advance();
      // Reading the right side with next and not with this level groups to the left: 10 - 4 - 3 is
      // (10 - 4) - 3 = 3.
      ExprPtr right = (this->*next)(depth);
      if (!right) return nullptr;
      left = Make(found->second, {left, right}, at);
    }
    return left;
  }

  ExprPtr Or(int d) { return Binary(d, &Parser::And, {{"or", Op::kOr}}, true); }
  ExprPtr And(int d) { return Binary(d, &Parser::Not, {{"and", Op::kAnd}}, true); }
  // Stands between And and Comparison, so not a == b means not (a == b). Repeated not recurses
  // here, hence the depth check.
  ExprPtr Not(int depth) {
    if (!Enter(depth)) return nullptr;
    if (!IsWord("not")) return Comparison(depth);
    const Token at = tok_;
    Advance();
    ExprPtr operand = Not(depth + 1);
    if (!operand) return nullptr;
    return Make(Op::kNot, {operand}, at);
  }
  ExprPtr Comparison(int d) {
    // The six operators share one level and group to the left: a < b < c compares the boolean of a
    // < b with c.
    return Binary(d, &Parser::BitOr,
                  {{"<", Op::kLt}, {"<=", Op::kLe}, {">", Op::kGt}, {">=", Op::kGe},
                   {"==", Op::kEq}, {"!=", Op::kNe}},
                  false);
  }
  ExprPtr BitOr(int d) { return Binary(d, &Parser::BitXor, {{"|", Op::kBitOr}}, false); }
  ExprPtr BitXor(int d) { return Binary(d, &Parser::BitAnd, {{"^", Op::kBitXor}}, false); }
  ExprPtr BitAnd(int d) { return Binary(d, &Parser::Shift, {{"&", Op::kBitAnd}}, false); }
  ExprPtr Shift(int d) {
    return Binary(d, &Parser::Sum, {{"<<", Op::kShl}, {">>", Op::kShr}}, false);
  }
  ExprPtr Sum(int d) {
    return Binary(d, &Parser::Product, {{"+", Op::kAdd}, {"-", Op::kSub}}, false);
  }
  ExprPtr Product(int d) {
    return Binary(d, &Parser::Unary, {{"*", Op::kMul}, {"/", Op::kDiv}, {"%", Op::kMod}},
                  false);
  }

  // A sign takes in the whole postfix expression after it, so -5.to_s negates the text of 5 and
  // fails in evaluation; (-5).to_s gives "-5". It binds tighter than the binary operators: -7 / 2
  // is (-7) / 2.
  ExprPtr Unary(int depth) {
    if (!Enter(depth)) return nullptr;
    Op op;
    if (IsPunct("-")) {
      op = Op::kNeg;
    } else if (IsPunct("~")) {
      op = Op::kBitNot;
    } else if (IsPunct("+")) {
      // A plus leaves no node behind, so the operand is passed on unchanged, whatever its kind.
      Advance();
      return Unary(depth + 1);
    } else {
      return Postfix(depth);
    }
    const Token at = tok_;
    Advance();
    ExprPtr operand = Unary(depth + 1);
    if (!operand) return nullptr;
    return Make(op, {operand}, at);
  }

  // <a::b::c> after as or sizeof, with an optional [] for an array type.
  bool TypeArgument(std::vector<std::string>* path) {
    if (!Expect("<")) return false;
    while (true) {
      if (tok_.kind != Tok::kName) {
        Fail(tok_, "expected a type name");
        return false;
      }
      path->push_back(tok_.text);
      Advance();
      if (!IsPunct("::")) break;
      Advance();
    }
    if (IsPunct("[")) {
      Advance();
      if (!Expect("]")) return false;
      // The brackets become part of the last name: as<a::b[]> gives the path a, b[]. The loop
      // above has pushed at least one name, so back() is valid.
      path->back() += "[]";
    }
    return Expect(">");
  }

  // Expressions separated by commas (a trailing one allowed) up to and including close, after
  // the opening bracket.
  bool Items(const char* close, int depth, std::vector<ExprPtr>* items) {
    // Testing for the closing bracket before each item allows both an empty list and a comma
    // before the bracket.
    while (!IsPunct(close)) {
      ExprPtr item = Ternary(depth + 1);
      if (!item) return false;
      items->push_back(item);
      if (!IsPunct(",")) break;
      Advance();
    }
    return Expect(close);
  }

  // Wraps the primary in one node after another, so a.b[0] is an index node over a member node
  // over the name a. Indexes and arguments go back to Ternary and count one level of nesting.
  ExprPtr Postfix(int depth) {
    ExprPtr e = Primary(depth);
    while (e) {
      const Token at = tok_;
      if (IsPunct("[")) {
        Advance();
        ExprPtr index = Ternary(depth + 1);
        if (!index || !Expect("]")) return nullptr;
        e = Make(Op::kIndex, {e, index}, at);
      } else if (IsPunct(".")) {
        Advance();
        if (tok_.kind != Tok::kName) return Fail(tok_, "expected a name after '.'");
        const std::string name = tok_.text;
        Advance();
        // Only as followed directly by the token < is a cast; without it, as is an ordinary member
        // name.
        if (name == "as" && IsPunct("<")) {
          std::vector<std::string> path;
          if (!TypeArgument(&path)) return nullptr;
          ExprPtr cast = Make(Op::kCast, {e}, at);
          if (!cast) return nullptr;
          std::const_pointer_cast<Expr>(cast)->path = std::move(path);
          e = cast;
          continue;
        }
        // The value the member is taken from goes first and the call's arguments after it, so
        // argument k is args[k + 1].
        std::vector<ExprPtr> args{e};
        bool call = false;
        if (IsPunct("(")) {
          call = true;
          Advance();
          if (!Items(")", depth, &args)) return nullptr;
        }
        ExprPtr member = Make(Op::kMember, std::move(args), at);
        if (!member) return nullptr;
        // The node was made as a non-const Expr by Make and nothing else refers to it yet, so it
        // can still be filled in through the const pointer. The same holds for the casts in Leaf
        // and Primary.
        auto* m = const_cast<Expr*>(member.get());
        m->name = name;
        // a.size and a.size() both have one entry in args; this flag alone tells them apart, and
        // Member refuses the call form on objects and streams.
        m->call = call;
        e = member;
      } else {
        break;
      }
    }
    return e;
  }

  ExprPtr Leaf(Op op, Value value, const Token& at) {
    ExprPtr e = Make(op, {}, at);
    const_cast<Expr*>(e.get())->value = std::move(value);
    return e;
  }

  // Reads an operand without its postfix parts. The token is copied first, since Advance replaces
  // tok_ and errors should point at the start of the operand.
  ExprPtr Primary(int depth) {
    const Token at = tok_;
    switch (tok_.kind) {
      case Tok::kInt:
      case Tok::kFloat: {
        Value v = tok_.value;
        Advance();
        return Leaf(Op::kLiteral, v, at);
      }
      case Tok::kString: {
        Value v = Value::String(tok_.text);
        Advance();
        return Leaf(Op::kLiteral, v, at);
      }
      case Tok::kPunct:
        if (IsPunct("(")) {
          Advance();
          // Parentheses add a level to the descent but no node, so they do not count in the tree's
          // depth.
          ExprPtr inner = Ternary(depth + 1);
          if (!inner || !Expect(")")) return nullptr;
          return inner;
        }
        if (IsPunct("[")) {
          Advance();
          std::vector<ExprPtr> items;
          if (!Items("]", depth, &items)) return nullptr;
          return Make(Op::kList, std::move(items), at);
        }
        return Fail(tok_, "unexpected '" + tok_.text + "'");
      case Tok::kName: {
        const std::string word = tok_.text;
        Advance();
        if (word == "true" || word == "false") return Leaf(Op::kLiteral, Value::Bool(word == "true"), at);
        // These words cannot serve as names. This also rejects a == not b, because not belongs to
        // a looser level than the right side of a comparison; a == (not b) is accepted.
        if (word == "and" || word == "or" || word == "not")
          return Fail(at, "unexpected '" + word + "'");
        // sizeof without < after it falls through and is an ordinary name.
        if (word == "sizeof" && IsPunct("<")) {
          std::vector<std::string> path;
          if (!TypeArgument(&path)) return nullptr;
          ExprPtr e = Make(Op::kSizeOf, {}, at);
          const_cast<Expr*>(e.get())->path = std::move(path);
          return e;
        }
        // A single name is looked up in the scope; one followed by :: starts the path of an enum
        // label.
        if (!IsPunct("::")) {
          ExprPtr e = Make(Op::kName, {}, at);
          const_cast<Expr*>(e.get())->name = word;
          return e;
        }
        std::vector<std::string> path{word};
        while (IsPunct("::")) {
          Advance();
          if (tok_.kind != Tok::kName) return Fail(tok_, "expected a name after '::'");
          path.push_back(tok_.text);
          Advance();
        }
        ExprPtr e = Make(Op::kEnumLabel, {}, at);
        auto* m = const_cast<Expr*>(e.get());
        // The last part is the label and the parts before it name the enum: a::b::c gives the path
        // a, b and the name c.
        m->name = path.back();
        path.pop_back();
        m->path = std::move(path);
        return e;
      }
      case Tok::kEnd:
        return Fail(tok_, "unexpected end of expression");
      // No message is needed, as Advance recorded the lexer's when it read this token.
      case Tok::kError:
        return nullptr;
    }
    return nullptr;
  }

  Lexer lexer_;
  Token tok_;
  std::string error_;
  size_t errorPos_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

const char* KindName(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kNone: return "nothing";
    case Value::Kind::kBool: return "a boolean";
    case Value::Kind::kInt: return "an integer";
    case Value::Kind::kFloat: return "a float";
    case Value::Kind::kString: return "a string";
    case Value::Kind::kBytes: return "a byte array";
    case Value::Kind::kEnum: return "an enum";
    case Value::Kind::kObject: return "an object";
    case Value::Kind::kArray: return "an array";
    case Value::Kind::kStream: return "a stream";
  }
  return "a value";
}

// A computed list of integers 0..255 read as bytes.
bool ListAsBytes(const Value& v, std::string* bytes) {
  // Takes bytes as they are and converts a computed list. An array without a list is held by the
  // scope and is not converted. An empty list gives empty bytes and counts as a success.
  if (v.kind == Value::Kind::kBytes) {
    *bytes = v.s;
    return true;
  }
  if (v.kind != Value::Kind::kArray || !v.list) return false;
  bytes->clear();
  for (const Value& item : *v.list) {
    // A single element outside 0..255, or one that is no integer, makes the whole list unfit: [1,
    // 256] stays a list.
    if (item.kind != Value::Kind::kInt || item.unsignedInt || item.i < 0 || item.i > 255)
      return false;
    bytes->push_back(static_cast<char>(item.i));
  }
  return true;
}

bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// Walks the tree recursively and asks the scope for names, labels, sizes, casts and the contents
// of tree values. Methods return false on failure, with the reason in the shared error_. *out may
// be half written then, which Evaluate hides from its caller.
class Evaluator {
 public:
  Evaluator(Scope& scope, std::string* error) : scope_(scope), error_(error) {}

  bool Eval(const Expr& e, Value* out) {
    switch (e.op) {
      case Op::kLiteral:
        *out = e.value;
        return true;
      case Op::kName:
        return scope_.Lookup(e.name, out, error_);
      case Op::kEnumLabel:
        return scope_.EnumLabel(e.path, e.name, out, error_);
      case Op::kSizeOf: {
        int64_t size = 0;
        if (!scope_.SizeOfType(e.path, &size, error_)) return false;
        *out = Value::Int(size);
        return true;
      }
      case Op::kList: {
        std::vector<Value> items(e.args.size());
        for (size_t k = 0; k < e.args.size(); ++k)
          if (!Eval(*e.args[k], &items[k])) return false;
        Value list = Value::List(std::move(items));
        // An empty literal stays an array, which is why emptiness is tested apart from
        // ListAsBytes, which would accept it.
        std::string bytes;
        // A literal of byte values is a byte array, as the language types it.
        if (!list.list->empty() && ListAsBytes(list, &bytes)) list = Value::Bytes(std::move(bytes));
        *out = std::move(list);
        return true;
      }
      case Op::kAnd:
      case Op::kOr: {
        bool left = false;
        if (!EvalBool(*e.args[0], &left)) return false;
        // The left side settles the result when it is true for or, false for and. The right side
        // is then not evaluated at all, so a test like n != 0 and 10 / n > 2 does not divide by
        // zero.
        if (left == (e.op == Op::kOr)) {
          *out = Value::Bool(left);
          return true;
        }
        bool right = false;
        if (!EvalBool(*e.args[1], &right)) return false;
        *out = Value::Bool(right);
        return true;
      }
      case Op::kTernary: {
        bool cond = false;
        if (!EvalBool(*e.args[0], &cond)) return false;
        // Only the chosen branch is evaluated, so an error in the other one does not show.
        return Eval(*e.args[cond ? 1 : 2], out);
      }
      case Op::kNot: {
        bool b = false;
        if (!EvalBool(*e.args[0], &b)) return false;
        *out = Value::Bool(!b);
        return true;
      }
      case Op::kNeg:
      case Op::kBitNot: {
        Value v;
        if (!Eval(*e.args[0], &v)) return false;
        if (e.op == Op::kNeg && v.kind == Value::Kind::kFloat) {
          *out = Value::Float(-v.f);
          return true;
        }
        // For -9223372036854775808 the literal is 2^63 with the unsigned mark; negated in 128 bits
        // it is exactly -2^63, which fits a signed 64-bit value.
        if (v.kind != Value::Kind::kInt)
          return Fail(error_, std::string("cannot apply '") + (e.op == Op::kNeg ? "-" : "~") +
                                  "' to " + KindName(v));
        *out = e.op == Op::kNeg ? FromExact(-Exact(v), false)
                                : FromExact(~Exact(v), v.unsignedInt);
        return true;
      }
      case Op::kIndex: return Index(e, out);
      case Op::kMember: return Member(e, out);
      case Op::kCast: {
        Value v;
        if (!Eval(*e.args[0], &v)) return false;
        return scope_.Cast(v, e.path, out, error_);
      }
      // The remaining ops are binary. Both sides are evaluated, left first, and a failure on the
      // left keeps the right from being evaluated.
      default: {
        Value a, b;
        if (!Eval(*e.args[0], &a) || !Eval(*e.args[1], &b)) return false;
        return BinaryOp(e.op, a, b, out);
      }
    }
  }

 private:
  bool EvalBool(const Expr& e, bool* out) {
    Value v;
    if (!Eval(e, &v)) return false;
    if (v.kind != Value::Kind::kBool)
      return Fail(error_, std::string("expected a boolean, found ") + KindName(v));
    *out = v.i != 0;
    return true;
  }

  bool EvalInt(const Expr& e, int64_t* out) {
    Value v;
    if (!Eval(e, &v)) return false;
    if (v.kind != Value::Kind::kInt)
      return Fail(error_, std::string("expected an integer, found ") + KindName(v));
    *out = v.i;
    // Read as signed bits, a value from 2^63 up would turn negative. As the largest int64_t it
    // fails the range check of a computed list and is cut to the end by substring.
    if (v.unsignedInt) *out = std::numeric_limits<int64_t>::max();  // beyond any length
    return true;
  }

  bool BinaryOp(Op op, const Value& a, const Value& b, Value* out) {
    switch (op) {
      case Op::kEq:
      case Op::kNe: {
        // Kinds that do not go together are an error and not simply unequal: 1 == "1" fails, and
        // so does 1 != "1".
        if (!Comparable(a, b)) return Mismatch("compare", a, b);
        *out = Value::Bool(ValuesEqual(a, b) == (op == Op::kEq));
        return true;
      }
      case Op::kLt:
      case Op::kLe:
      case Op::kGt:
      case Op::kGe: {
        int order = 0;
        // CompareValues also fails for NaN, so ordering it is an error, while == gives false.
        if (!CompareValues(a, b, &order)) return Mismatch("order", a, b);
        const bool r = op == Op::kLt ? order < 0 : op == Op::kLe ? order <= 0
                     : op == Op::kGt ? order > 0 : order >= 0;
        *out = Value::Bool(r);
        return true;
      }
      default:
        break;
    }
    if (op == Op::kAdd) {
      if (a.kind == Value::Kind::kString && b.kind == Value::Kind::kString) {
        *out = Value::String(a.s + b.s);
        return true;
      }
      std::string x, y;
      // At least one side must be a byte array already; the other may be a computed list of byte
      // values, so [] + [1, 2] is the bytes 01 02.
      if (ListAsBytes(a, &x) && ListAsBytes(b, &y) &&
          (a.kind == Value::Kind::kBytes || b.kind == Value::Kind::kBytes)) {
        *out = Value::Bytes(x + y);
        return true;
      }
      // Joins computed lists. Arrays held by the scope have no list and end in a mismatch below.
      if (a.kind == Value::Kind::kArray && b.kind == Value::Kind::kArray && a.list && b.list) {
        std::vector<Value> items(*a.list);
        items.insert(items.end(), b.list->begin(), b.list->end());
        *out = Value::List(std::move(items));
        return true;
      }
    }
    // One float makes the whole operation a float operation, the integer side being converted
    // first. Shifts and bit operators have no float form and fail.
    if (a.kind == Value::Kind::kFloat || b.kind == Value::Kind::kFloat) {
      if (!IsNumber(a) || !IsNumber(b)) return Mismatch("combine", a, b);
      const double x = AsDouble(a), y = AsDouble(b);
      switch (op) {
        case Op::kAdd: *out = Value::Float(x + y); return true;
        case Op::kSub: *out = Value::Float(x - y); return true;
        case Op::kMul: *out = Value::Float(x * y); return true;
        // A zero divisor gives an infinity or NaN here; only integer division reports an error.
        case Op::kDiv: *out = Value::Float(x / y); return true;
        // The remainder takes the dividend's sign here, unlike the integer case below: -7.5 % 2 is
        // -1.5, but -7 % 2 is 1.
        case Op::kMod:  // truncated, as the language's C++ and JavaScript targets compute it
          *out = Value::Float(std::fmod(x, y));
          return true;
        default: return Mismatch("combine", a, b);
      }
    }
    // On two booleans the bit operators give a boolean, and unlike and and or they evaluate both
    // sides.
    if (a.kind == Value::Kind::kBool && b.kind == Value::Kind::kBool &&
        (op == Op::kBitAnd || op == Op::kBitOr || op == Op::kBitXor)) {
      const int64_t r = op == Op::kBitAnd ? (a.i & b.i) : op == Op::kBitOr ? (a.i | b.i)
                                                                              : (a.i ^ b.i);
      *out = Value::Bool(r != 0);
      return true;
    }
    // Enums end here as well: adding to one needs to_i first, although == and < accept it next to
    // an integer.
    if (a.kind != Value::Kind::kInt || b.kind != Value::Kind::kInt)
      return Mismatch("combine", a, b);
    const Int128 x = Exact(a), y = Exact(b);
    const bool anyUnsigned = a.unsignedInt || b.unsignedInt;
    const uint64_t ux = static_cast<uint64_t>(a.i), uy = static_cast<uint64_t>(b.i);
    switch (op) {
      case Op::kAdd: *out = FromExact(x + y, anyUnsigned); return true;
      case Op::kSub: *out = FromExact(x - y, anyUnsigned); return true;
      case Op::kMul: {
        Int128 r = 0;
        // Two large unsigned factors can pass even 128 signed bits, as (2^64 - 1) * (2^64 - 1)
        // does. The product of the raw 64-bit patterns then gives the low bits directly, wrapped
        // modulo 2^64.
        if (__builtin_mul_overflow(x, y, &r)) {
          *out = Value::Int(static_cast<int64_t>(ux * uy), anyUnsigned);
          return true;
        }
        *out = FromExact(r, anyUnsigned);
        return true;
      }
      case Op::kDiv:
      case Op::kMod: {
        if (y == 0) return Fail(error_, "division by zero");
        // Rounded towards negative infinity, so that the remainder takes the divisor's sign.
        Int128 q = x / y, r = x % y;
        // C++ rounds towards zero, so an inexact quotient is moved down by one when remainder and
        // divisor differ in sign. For -7 / 2, q = -3 and r = -1 become q = -4 and r = 1; for 7 /
        // -2, q = -3 and r = 1 become q = -4 and r = -1.
        if (r != 0 && ((r < 0) != (y < 0))) {
          q -= 1;
          r += y;
        }
        *out = FromExact(op == Op::kDiv ? q : r, anyUnsigned);
        return true;
      }
      case Op::kBitAnd: *out = Value::Int(static_cast<int64_t>(ux & uy), anyUnsigned); return true;
      case Op::kBitOr: *out = Value::Int(static_cast<int64_t>(ux | uy), anyUnsigned); return true;
      case Op::kBitXor: *out = Value::Int(static_cast<int64_t>(ux ^ uy), anyUnsigned); return true;
      case Op::kShl:
      case Op::kShr: {
        // Counts of 64 and more are undefined in C++ for a 64-bit operand, so the branches below
        // handle them apart. A left shift and an unsigned right shift then give 0, and a signed
        // right shift is held at 63, which leaves only the sign: -8 >> 70 is -1.
        if (y < 0) return Fail(error_, "negative shift count");
        if (op == Op::kShl) {
          *out = y >= 64 ? Value::Int(0) : Value::Int(static_cast<int64_t>(ux << y), a.unsignedInt);
        } else if (a.unsignedInt) {
          *out = Value::Int(y >= 64 ? 0 : static_cast<int64_t>(ux >> y), true);
        } else {
          *out = Value::Int(a.i >> (y >= 64 ? 63 : static_cast<int>(y)));
        }
        return true;
      }
      default:
        return Mismatch("combine", a, b);
    }
  }

  bool Mismatch(const char* what, const Value& a, const Value& b) {
    return Fail(error_, std::string("cannot ") + what + " " + KindName(a) + " and " + KindName(b));
  }

  // Kinds that == may compare (order additionally needs both to be ordered).
  static bool Comparable(const Value& a, const Value& b) {
    using K = Value::Kind;
    const auto numeric = [](const Value& v) {
      return v.kind == K::kInt || v.kind == K::kFloat || v.kind == K::kEnum;
    };
    std::string bytes;
    if (numeric(a) && numeric(b)) return true;
    // Bytes can be compared with bytes or with a computed list of byte values, but not with a
    // string.
    if (a.kind == K::kBytes || b.kind == K::kBytes)
      return ListAsBytes(a, &bytes) && ListAsBytes(b, &bytes);
    return a.kind == b.kind;
  }

  bool Length(const Value& array, int64_t* n) {
    // An array with a list was computed by an expression and is answered here; any other belongs
    // to the scope, which is asked instead. Element makes the same split.
    if (array.list) {
      *n = static_cast<int64_t>(array.list->size());
      return true;
    }
    return scope_.ArrayLength(array, n, error_);
  }

  bool Element(const Value& array, int64_t i, Value* out) {
    if (array.list) {
      if (i < 0 || i >= static_cast<int64_t>(array.list->size()))
        return Fail(error_, "index " + std::to_string(i) + " out of range");
      *out = (*array.list)[static_cast<size_t>(i)];
      return true;
    }
    return scope_.ArrayElement(array, i, out, error_);
  }

  bool Index(const Expr& e, Value* out) {
    Value v;
    int64_t i = 0;
    if (!Eval(*e.args[0], &v) || !EvalInt(*e.args[1], &i)) return false;
    if (v.kind == Value::Kind::kBytes) {
      // Negative indexes are out of range and do not count from the end.
      if (i < 0 || i >= static_cast<int64_t>(v.s.size()))
        return Fail(error_, "index " + std::to_string(i) + " out of range");
      *out = Value::Int(static_cast<uint8_t>(v.s[static_cast<size_t>(i)]));
      return true;
    }
    if (v.kind == Value::Kind::kArray) return Element(v, i, out);
    return Fail(error_, std::string("cannot index ") + KindName(v));
  }

  bool NoArgs(const Expr& e, size_t count) {
    // Despite its name it checks for exactly count arguments. args[0] is the value the method is
    // called on and is not counted.
    if (e.args.size() - 1 != count)
      return Fail(error_, "'" + e.name + "' takes " + std::to_string(count) + " argument" +
                              (count == 1 ? "" : "s"));
    return true;
  }

  bool Member(const Expr& e, Value* out) {
    Value v;
    if (!Eval(*e.args[0], &v)) return false;
    using K = Value::Kind;
    const std::string& m = e.name;
    const size_t argc = e.args.size() - 1;
    // Names on objects and streams belong to the scope. The built-in methods below serve the other
    // kinds, so a field called size or to_i is not shadowed by them.
    if (v.kind == K::kObject || v.kind == K::kStream) {
      if (e.call) return Fail(error_, "'" + m + "' is not a method");
      return scope_.Member(v, m, out, error_);
    }
    // Reads the optional radix of to_s and to_i, with 10 as the default. With more than one
    // argument the call to NoArgs cannot succeed and is there for its message.
    const auto radixArg = [&](int* radix) {
      *radix = 10;
      if (argc == 0) return true;
      if (argc > 1) return NoArgs(e, 1);
      int64_t r = 0;
      if (!EvalInt(*e.args[1], &r)) return false;
      if (r < 2 || r > 36) return Fail(error_, "radix " + std::to_string(r) + " out of range");
      *radix = static_cast<int>(r);
      return true;
    };
    switch (v.kind) {
      case K::kInt:
        if (m == "to_s") {
          int radix = 10;
          if (!radixArg(&radix)) return false;
          *out = Value::String(IntText(v, radix));
          return true;
        }
        break;
      case K::kBool:
      case K::kEnum:
        // When NoArgs fails it has already set the error. Control then reaches the end of the
        // method, where that message is kept because error_ is no longer empty.
        if (m == "to_i" && NoArgs(e, 0)) {
          *out = Value::Int(v.i);
          return true;
        }
        break;
      case K::kFloat:
        if (m == "to_i" && NoArgs(e, 0)) {
          const double t = std::trunc(v.f);
          // Both bounds are exact as doubles, and 2^63 itself is excluded because it does not fit.
          // The negated form also catches NaN, for which every comparison is false. Within the
          // range the fraction is dropped: -1.9 gives -1.
          if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
            return Fail(error_, "float out of the integer range");
          *out = Value::Int(static_cast<int64_t>(t));
          return true;
        }
        break;
      case K::kString: return StringMethod(e, v, out, radixArg);
      case K::kBytes: return BytesMethod(e, v, out);
      case K::kArray: return ArrayMethod(e, v, out);
      default:
        break;
    }
    if (error_->empty()) *error_ = std::string("no '") + m + "' on " + KindName(v);
    return false;
  }

  template <typename RadixArg>
  bool StringMethod(const Expr& e, const Value& v, Value* out, const RadixArg& radixArg) {
    const std::string& m = e.name;
    // Length, reverse and substring count code points and not bytes, so a two-byte letter has
    // length 1 and is not torn apart when reversed.
    if (m == "length" && NoArgs(e, 0)) {
      *out = Value::Int(static_cast<int64_t>(CodePoints(v.s).size()));
      return true;
    }
    if (m == "reverse" && NoArgs(e, 0)) {
      const auto points = CodePoints(v.s);
      std::string r;
      for (auto it = points.rbegin(); it != points.rend(); ++it) r.append(*it);
      *out = Value::String(std::move(r));
      return true;
    }
    if (m == "substring" && NoArgs(e, 2)) {
      int64_t from = 0, to = 0;
      if (!EvalInt(*e.args[1], &from) || !EvalInt(*e.args[2], &to)) return false;
      const auto points = CodePoints(v.s);
      const auto n = static_cast<int64_t>(points.size());
      // Out-of-range positions are cut to the text and swapped ones are put in order, so no pair
      // of integers fails: "hello".substring(4, 1) takes 1 to 4, "ell", and substring(-3, 99) the
      // whole text.
      from = from < 0 ? 0 : from > n ? n : from;
      to = to < 0 ? 0 : to > n ? n : to;
      if (from > to) std::swap(from, to);
      std::string r;
      for (int64_t k = from; k < to; ++k) r.append(points[static_cast<size_t>(k)]);
      *out = Value::String(std::move(r));
      return true;
    }
    if (m == "to_i") {
      int radix = 10;
      if (!radixArg(&radix)) return false;
      return StringToInt(v.s, radix, out);
    }
    if (error_->empty()) *error_ = "no '" + m + "' on a string";
    return false;
  }

  // The number at the start of text, as the language's targets read it (strtoll, parseInt):
  // leading white space and a sign, then digits up to the first character that is not one;
  // an error when there is no digit at all or the number does not fit 64 bits.
  bool StringToInt(std::string_view text, int radix, Value* out) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    // One sign at most is taken; after a second one there is no digit and the text is refused.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    size_t end = at;
    while (end < text.size() && DigitValue(text[end]) < radix) ++end;
    uint64_t n = 0;
    // The magnitude may reach 2^64 - 1 without a minus but only 2^63 with one.
    // "-9223372036854775808" passes, and 0 - n then gives its bits without signed overflow. In
    // radix 10, "12ab" gives 12.
    if (!ParseDigits(text.substr(at, end - at), radix, false, &n) ||
        (negative && n > uint64_t{1} << 63)) {
      return Fail(error_, "'" + std::string(text) + "' is not a number");
    }
    *out = negative ? Value::Int(static_cast<int64_t>(0 - n))
                    : Value::Int(static_cast<int64_t>(n), true);
    return true;
  }

  bool BytesMethod(const Expr& e, const Value& v, Value* out) {
    const std::string& m = e.name;
    if ((m == "length" || m == "size") && NoArgs(e, 0)) {
      *out = Value::Int(static_cast<int64_t>(v.s.size()));
      return true;
    }
    if ((m == "first" || m == "last" || m == "min" || m == "max") && NoArgs(e, 0)) {
      if (v.s.empty()) return Fail(error_, "'" + m + "' of an empty byte array");
      // The cast keeps bytes from 0x80 up positive where char is signed: 0xFF is 255 and not -1.
      uint8_t r = m == "last" ? static_cast<uint8_t>(v.s.back()) : static_cast<uint8_t>(v.s[0]);
      if (m == "min" || m == "max") {
        for (char c : v.s) {
          const auto b = static_cast<uint8_t>(c);
          if (m == "min" ? b < r : b > r) r = b;
        }
      }
      *out = Value::Int(r);
      return true;
    }
    if (m == "to_s" && NoArgs(e, 1)) {
      // The encoding is itself an expression and is evaluated only now; its value must be a
      // string.
      Value encoding;
      if (!Eval(*e.args[1], &encoding)) return false;
      if (encoding.kind != Value::Kind::kString)
        return Fail(error_, "to_s needs the encoding's name as a string");
      std::string text;
      if (!DecodeText(encoding.s, v.s, &text, error_)) return false;
      *out = Value::String(std::move(text));
      return true;
    }
    if (error_->empty()) *error_ = "no '" + m + "' on a byte array";
    return false;
  }

  bool ArrayMethod(const Expr& e, const Value& v, Value* out) {
    const std::string& m = e.name;
    int64_t n = 0;
    if ((m == "size" || m == "length") && NoArgs(e, 0)) {
      if (!Length(v, &n)) return false;
      *out = Value::Int(n);
      return true;
    }
    if ((m == "first" || m == "last") && NoArgs(e, 0)) {
      if (!Length(v, &n)) return false;
      // Checked before the element is fetched, since last would otherwise ask for index -1.
      if (n == 0) return Fail(error_, "'" + m + "' of an empty array");
      return Element(v, m == "first" ? 0 : n - 1, out);
    }
    if ((m == "min" || m == "max") && NoArgs(e, 0)) {
      if (!Length(v, &n)) return false;
      if (n == 0) return Fail(error_, "'" + m + "' of an empty array");
      // *out holds the best element so far, starting with the first, and the loop compares the
      // others with it. An array of one element is returned without a comparison, whatever its
      // kind.
      if (!Element(v, 0, out)) return false;
      for (int64_t k = 1; k < n; ++k) {
        Value item;
        int order = 0;
        if (!Element(v, k, &item)) return false;
        if (!CompareValues(item, *out, &order)) return Mismatch("order", item, *out);
        // The strict comparison keeps the earliest of several equal elements.
        if (m == "min" ? order < 0 : order > 0) *out = std::move(item);
      }
      return true;
    }
    if (error_->empty()) *error_ = "no '" + m + "' on an array";
    return false;
  }

  Scope& scope_;
  std::string* error_;
};

}  // namespace

bool ParseExpression(std::string_view text, ExprPtr* out, std::string* error) {
  Parser parser(text);
  return parser.Parse(out, error);
}

bool Evaluate(const Expr& e, Scope& scope, Value* out, std::string* error) {
  // The methods of Evaluator set a general message only while error is empty, so text left from an
  // earlier call would hide the real reason.
  error->clear();
  Evaluator evaluator(scope, error);
  // Evaluation goes into a local value, so *out is untouched on failure even where a method had
  // begun to write its result.
  Value v;
  if (!evaluator.Eval(e, &v)) {
    // Covers a scope that fails without giving a reason: the caller gets a message with each
    // false.
    if (error->empty()) *error = "cannot evaluate";
    return false;
  }
  *out = std::move(v);
  return true;
}

bool ValuesEqual(const Value& a, const Value& b) {
  using K = Value::Kind;
  // Labels of two different enums are unequal even when their numbers agree, though CompareValues
  // would order them as equal. Against an integer only the number counts.
  if (a.kind == K::kEnum && b.kind == K::kEnum) return a.enumName == b.enumName && a.i == b.i;
  if ((a.kind == K::kEnum && b.kind == K::kInt) || (a.kind == K::kInt && b.kind == K::kEnum))
    return Exact(a) == Exact(b);
  int order = 0;
  if ((IsNumber(a) && IsNumber(b)) || a.kind == K::kString || a.kind == K::kBytes ||
      b.kind == K::kBytes) {
    // When CompareValues finds no order the values are unequal, so NaN is not equal to itself and
    // a string never equals a value of another kind.
    return CompareValues(a, b, &order) && order == 0;
  }
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case K::kBool: return a.i == b.i;
    case K::kObject:
    case K::kStream: return a.handle == b.handle;
    case K::kArray:
      // Computed lists are compared element by element, nested ones by recursion. Elements of
      // different kinds make the lists unequal and raise no error, since Comparable looked only at
      // the outer kinds.
      if (a.list && b.list) {
        if (a.list->size() != b.list->size()) return false;
        for (size_t k = 0; k < a.list->size(); ++k)
          if (!ValuesEqual((*a.list)[k], (*b.list)[k])) return false;
        return true;
      }
      // Arrays of the scope are equal only when they are the same array; their contents are not
      // compared. A computed list never equals one of them.
      return !a.list && !b.list && a.handle == b.handle;
    default: return false;
  }
}

bool CompareValues(const Value& a, const Value& b, int* order) {
  using K = Value::Kind;
  // Brings a difference of any size, such as the result of std::string::compare, to -1, 0 or 1.
  const auto sign = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
  // Integers and enums are compared exactly in 128 bits, so 2^64 - 1 is above -1 although their
  // bits are the same, and large numbers are not rounded through double.
  const bool intLike = (a.kind == K::kInt || a.kind == K::kEnum) &&
                       (b.kind == K::kInt || b.kind == K::kEnum);
  if (intLike) {
    *order = sign(Exact(a), Exact(b));
    return true;
  }
  if (IsNumber(a) && IsNumber(b)) {
    const double x = AsDouble(a), y = AsDouble(b);
    // NaN has no place in an order, so there is no result to give and *order is left alone.
    if (std::isnan(x) || std::isnan(y)) return false;
    *order = sign(x, y);
    return true;
  }
  if (a.kind == K::kString && b.kind == K::kString) {
    *order = sign(a.s.compare(b.s), 0);  // byte order of UTF-8 is code point order
    return true;
  }
  std::string x, y;
  // One side must be a byte array already; the other may be a computed list of byte values. Two
  // plain lists have no order.
  if ((a.kind == K::kBytes || b.kind == K::kBytes) && ListAsBytes(a, &x) && ListAsBytes(b, &y)) {
    // std::string compares char_traits<char>, which orders bytes as unsigned.
    *order = sign(x.compare(y), 0);
    return true;
  }
  if (a.kind == K::kBool && b.kind == K::kBool) {
    *order = sign(a.i, b.i);
    return true;
  }
  return false;
}

// Looks at the parsed node and not at the text, so "(_)" counts as well, while the string "_" does
// not.
bool IsDefaultCase(const Expr& e) { return e.op == Op::kName && e.name == "_"; }

}  // namespace orvel::ksy
