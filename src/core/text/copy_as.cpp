/*
 * Turns a stretch of stored bytes into text in one of four layouts, and Base64 or hex text back
 * into bytes. Formatting reserves the bound from CopyTextBound, then passes the store's spans to a
 * sink for the layout. A span may end anywhere, so what a layout carries across spans (a byte
 * index, held Base64 bytes, a half-filled dump line) lives outside the sink call, and the two
 * writer classes need Finish after the last Add. Both directions build their result in a local
 * object and swap it out only on success.
 */
#include "core/text/copy_as.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <new>

#include "core/store/piece_store.h"

namespace orvel {

namespace {

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Two digits per lookup: the digit pair of every 12-bit value.
struct Base64PairTable {
  char pairs[4096][2];
};
// Each 12-bit value splits into two 6-bit digits: 0x410 gives 16 and 16, so its pair is "QQ".
constexpr Base64PairTable MakeBase64Pairs() {
  Base64PairTable t{};
  for (int v = 0; v < 4096; ++v) {
    t.pairs[v][0] = kBase64Digits[v >> 6];
    t.pairs[v][1] = kBase64Digits[v & 63];
  }
  return t;
}
constexpr Base64PairTable kBase64Pairs = MakeBase64Pairs();
constexpr int kCArrayPerLine = 12;
constexpr int kDumpPerLine = 16;

bool Printable(uint8_t b) { return b >= 0x20 && b < 0x7F; }

void AppendHexByte(std::string& s, uint8_t b, const char* prefix) {
  s += prefix;
  s += kHexLower[b >> 4];
  s += kHexLower[b & 15];
}

// Feeds the bytes to a formatter in pieces, each whole byte once, in order.
template <typename Sink>
bool ForEachByteRun(const ByteStore& store, int64_t offset, int64_t n, Sink&& sink) {
  // An empty range succeeds without asking the store. The callback returns true for each span so
  // that the walk goes on to the end.
  return n == 0 || store.ForEachSpan(offset, n, [&](const uint8_t* data, size_t k) {
           sink(data, k);
           return true;
         });
}

// Writes into a string sized for the whole text beforehand: four digits per three bytes, the
// bytes of a group cut by a span's end held until the next span.
class Base64Writer {
 public:
  // The string gets its final size here and at_ points into its buffer, so nothing else may grow
  // or reassign it while the writer is in use.
  Base64Writer(std::string& out, uint64_t n) : out_(out) {
    out_.resize(size_t((n + 2) / 3 * 4));
    at_ = out_.data();
  }
  void Add(const uint8_t* data, size_t n) {
    // Completes a group begun in an earlier span; with nothing held, whole groups are encoded
    // straight from data.
    while (count_ > 0 && count_ < 3 && n > 0) {
      held_[count_++] = *data++;
      --n;
    }
    if (count_ == 3) {
      Put(held_);
      count_ = 0;
    }
    for (; n >= 3; n -= 3, data += 3) Put(data);
    while (n > 0) {
      held_[count_++] = *data++;
      --n;
    }
  }
  // One left-over byte gives two real digits and two '='; two bytes give three digits and one '='.
  // The single byte 0x41 is filled up with zeros and encoded as "QQAA", then the last two
  // characters are overwritten to give "QQ==".
  void Finish() {
    if (count_ == 0) return;
    const size_t real = count_;
    while (count_ < 3) held_[count_++] = 0;
    Put(held_);
    for (size_t i = real + 1; i < 4; ++i) at_[int(i) - 4] = '=';
  }

 private:
  void Put(const uint8_t* b) {
    // v has 24 bits, so v >> 12 and v & 4095 both stay within the 4096 table entries.
    const uint32_t v = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
    std::memcpy(at_, kBase64Pairs.pairs[v >> 12], 2);
    std::memcpy(at_ + 2, kBase64Pairs.pairs[v & 4095], 2);
    at_ += 4;
  }
  std::string& out_;
  char* at_;
  uint8_t held_[3] = {};
  size_t count_ = 0;
};

class HexDumpWriter {
 public:
  HexDumpWriter(std::string& out, int64_t offset) : out_(out), offset_(offset) {}
  void Add(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      line_[count_++] = data[i];
      if (count_ == kDumpPerLine) Flush();
    }
  }
  void Finish() {
    if (count_ > 0) Flush();
  }

 private:
  // Writes the held bytes as one line. Places missing from a short last line are filled with
  // blanks, so its text column lines up with the lines above.
  void Flush() {
    char number[24];
    std::snprintf(number, sizeof number, "%08llx: ", static_cast<unsigned long long>(offset_));
    out_ += number;
    for (int i = 0; i < kDumpPerLine; ++i) {
      if (i < count_) {
        out_ += kHexLower[line_[i] >> 4];
        out_ += kHexLower[line_[i] & 15];
      } else {
        out_ += "  ";
      }
      if (i % 2 == 1) out_ += ' ';
    }
    // With the space after the sixteenth byte this makes two in a row, the gap at which
    // ParseDumpLine stops reading.
    out_ += ' ';
    for (int i = 0; i < count_; ++i) out_ += Printable(line_[i]) ? char(line_[i]) : '.';
    out_ += '\n';
    offset_ += count_;
    count_ = 0;
  }
  std::string& out_;
  int64_t offset_;
  uint8_t line_[kDumpPerLine] = {};
  int count_ = 0;
};

// The literal stands in single quotes, so a double quote passes as itself. Python's \x takes
// exactly two digits, so a digit that follows as plain text is not read into the escape.
void AppendPython(std::string& s, uint8_t b) {
  switch (b) {
    case '\\': s += "\\\\"; return;
    case '\'': s += "\\'"; return;
    case '\n': s += "\\n"; return;
    case '\r': s += "\\r"; return;
    case '\t': s += "\\t"; return;
    default:
      if (Printable(b)) s += char(b);
      else AppendHexByte(s, b, "\\x");
  }
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;  // the URL-safe alphabet too
  if (c == '/' || c == '_') return 63;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A single digit left at the end holds six bits, too few for a byte, and is refused. Text that
// leaves out its padding is accepted.
bool ParseBase64(std::string_view text, size_t room, std::vector<uint8_t>& out,
                 std::string* error) {
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = Base64Value(c);
    // After the first '=' only whitespace and more '=' may follow.
    if (v < 0 || padding > 0) {
      *error = "The clipboard text is not Base64.";
      return false;
    }
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // For "QQ==" the digits 16 and 16 make 1040 in 12 bits: 1040 >> 4 is 0x41, and the mask
      // below leaves 0 in the remaining four bits. "QR==" leaves 1 there and fails the check after
      // the loop.
      if (out.size() < room) out.push_back(uint8_t(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // What is left over must be the zero bits of a last, padded group.
  if (bits >= 6 || padding > 2 || acc != 0) {
    *error = "The clipboard text is not Base64.";
    return false;
  }
  return true;
}

// One line of a dump: an optional "offset:" in front, then pairs of hex digits with single
// spaces between groups; two spaces (or a tab) start xxd's text column, which is not read.
bool ParseDumpLine(std::string_view line, size_t room, std::vector<uint8_t>& out) {
  size_t i = 0;
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    for (size_t k = 0; k < colon; ++k)
      if (HexValue(line[k]) < 0 && !IsSpace(line[k])) return false;
    // The offset's value is not used; bytes are taken in the order of the lines.
    i = colon + 1;
  }
  // Only a line with a colon can have a text column: without one, "41  42" is two bytes. The
  // position right after the colon is exempt from the two-space test, so one extra space there
  // does not end the line.
  const bool dumpLayout = colon != std::string_view::npos;
  while (i < line.size()) {
    if (IsSpace(line[i])) {
      // xxd's text column follows two spaces; plain hex may use any spacing.
      if (dumpLayout && i + 1 < line.size() && line[i + 1] == ' ' && i > colon + 1) break;
      ++i;
      continue;
    }
    const int hi = HexValue(line[i]);
    const int lo = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
    if (hi < 0 || lo < 0) return false;
    if (out.size() < room) out.push_back(uint8_t(hi << 4 | lo));
    i += 2;
  }
  return true;
}

bool ParseHexDump(std::string_view text, size_t room, std::vector<uint8_t>& out,
                  std::string* error) {
  size_t start = 0;
  // The last line sets start one past text.size(), which ends the loop. After a final newline one
  // empty line is still parsed, and it adds nothing.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!ParseDumpLine(line, room, out)) {
      *error = "The clipboard text is not a hex dump.";
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

// A C array byte takes "0xNN", a comma and a space, 6 characters; the 64 covers the declaration
// and the closing, the last term the line breaks. A Python byte takes at most the four of \xNN. A
// dump line has 68 characters with an eight-digit offset and 76 with sixteen digits, within the
// 90. A change to a layout must be matched here.
uint64_t CopyTextBound(uint64_t n, CopyFormat f) {
  switch (f) {
    case CopyFormat::kCArray: return 64 + n * 6 + n / kCArrayPerLine * 3;
    case CopyFormat::kPython: return 4 + n * 4;
    case CopyFormat::kBase64: return (n + 2) / 3 * 4;
    case CopyFormat::kHexDump: return (n + kDumpPerLine - 1) / kDumpPerLine * 90;
  }
  return 0;
}

bool FormatBytesAs(const ByteStore& store, int64_t offset, int64_t n, CopyFormat f,
                   std::string* out) {
  if (n < 0) return false;
  try {
    std::string s;
    s.reserve(size_t(CopyTextBound(uint64_t(n), f)));
    bool read = false;
    switch (f) {
      case CopyFormat::kCArray: {
        s += "unsigned char data[" + std::to_string(n) + "] = {";
        int64_t i = 0;
        // i counts over the whole range, not the span, so line breaks and commas do not depend on
        // where spans end. Thirteen bytes give a line of twelve and a line of one, with no comma
        // after the last.
        read = ForEachByteRun(store, offset, n, [&](const uint8_t* d, size_t k) {
          for (size_t j = 0; j < k; ++j, ++i) {
            s += i % kCArrayPerLine == 0 ? "\n  " : " ";
            AppendHexByte(s, d[j], "0x");
            if (i + 1 < n) s += ',';
          }
        });
        s += n > 0 ? "\n};\n" : "};\n";
        break;
      }
      case CopyFormat::kPython:
        s += "b'";
        read = ForEachByteRun(store, offset, n, [&](const uint8_t* d, size_t k) {
          for (size_t j = 0; j < k; ++j) AppendPython(s, d[j]);
        });
        s += "'";
        break;
      case CopyFormat::kBase64: {
        Base64Writer w(s, uint64_t(n));
        read = ForEachByteRun(store, offset, n, [&](const uint8_t* d, size_t k) { w.Add(d, k); });
        w.Finish();
        break;
      }
      case CopyFormat::kHexDump: {
        HexDumpWriter w(s, offset);
        read = ForEachByteRun(store, offset, n, [&](const uint8_t* d, size_t k) { w.Add(d, k); });
        w.Finish();
        break;
      }
    }
    // A read that failed partway has left partial text in s, which is dropped here.
    if (!read) return false;
    out->swap(s);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ParsePastedText(std::string_view text, PasteFormat f, size_t room, std::vector<uint8_t>* out,
                     std::string* error) {
  // Text that is empty or only whitespace is valid in both formats and gives no bytes.
  std::vector<uint8_t> bytes;
  bool ok = false;
  try {
    ok = f == PasteFormat::kBase64 ? ParseBase64(text, room, bytes, error)
                                   : ParseHexDump(text, room, bytes, error);
  } catch (const std::bad_alloc&) {
    *error = "There is not enough memory for the pasted bytes.";
    ok = false;
  }
  if (!ok) {
    out->clear();
    return false;
  }
  out->swap(bytes);
  return true;
}

}  // namespace orvel
