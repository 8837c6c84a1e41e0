// Runs of printable text in bytes (Tools > Strings...), found as GNU strings finds them:
//   - ASCII: at least minLength bytes that are printable (0x20 to 0x7E) or tabs;
//   - UTF-16LE: at least minLength such characters, each a printable byte followed by a zero
//     byte; after a character that does not fit, the scan goes on one byte after its start
//     (as `strings -el` does), so strings at either byte alignment are found;
//   - UTF-8: at least minLength characters, each printable ASCII, a tab, or a well-formed
//     sequence of two to four bytes for a character from U+00A0 on.
// The scanner is fed the bytes in order, in pieces of any size, and reports each string's
// position and length in bytes as soon as it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvel {

class ByteStore;

enum class TextEncoding : uint8_t { kAscii, kUtf8, kUtf16Le };
const char* TextEncodingName(TextEncoding e);

struct FoundString {
  int64_t offset = 0;
  int64_t length = 0;  // in bytes
  bool operator==(const FoundString&) const = default;
};

class StringScanner {
 public:
  using Found = std::function<void(const FoundString&)>;
  StringScanner(TextEncoding encoding, int minLength, Found found);
  // The next n bytes, which start at position at (the first call's at is where the scan
  // begins; each later call continues where the one before ended).
  void Feed(const uint8_t* data, size_t n, int64_t at);
  // The end of the bytes: a string that reaches it is reported.
  void Finish();

 private:
  void Emit(int64_t end);
  void FeedAscii(const uint8_t* data, size_t n, int64_t at);
  void FeedUtf8(const uint8_t* data, size_t n, int64_t at);
  void FeedUtf16(const uint8_t* data, size_t n, int64_t at);

  TextEncoding encoding_;
  int64_t minLength_;
  Found found_;
  int64_t runStart_ = 0;
  int64_t runChars_ = 0;  // characters in the run so far
  int64_t next_ = 0;      // the position after the last byte fed
  // UTF-16: the low byte of a character whose high byte has not come yet.
  bool havePending_ = false;
  uint8_t pending_ = 0;
  int64_t pendingAt_ = 0;
  // UTF-8: continuation bytes still expected, the sequence's start, its first continuation's
  // allowed range and the code point so far.
  int need_ = 0;
  int64_t seqStart_ = 0;
  uint32_t codePoint_ = 0;
  uint8_t lo_ = 0x80, hi_ = 0xBF;
};

// Every string of [first, first + length) of a store, in steps: Step scans at most maxBytes
// more and adds what it found to strings(). Bytes the store cannot give end the scan as
// failed. At most maxStrings are kept; the scan then ends early with truncated() set.
class StringsRun {
 public:
  StringsRun(const ByteStore& store, int64_t first, int64_t length, TextEncoding encoding,
             int minLength, size_t maxStrings = size_t{1} << 26);
  bool Step(size_t maxBytes);
  void Finish();
  bool done() const { return failed_ || truncated_ || fed_ == length_; }
  bool failed() const { return failed_; }
  bool truncated() const { return truncated_; }
  int Percent() const;
  const std::vector<FoundString>& strings() const { return strings_; }
  TextEncoding encoding() const { return encoding_; }

 private:
  const ByteStore& store_;
  int64_t first_, length_, fed_ = 0;
  TextEncoding encoding_;
  size_t maxStrings_;
  bool failed_ = false, truncated_ = false;
  std::vector<FoundString> strings_;
  StringScanner scanner_;
};

// The text of a found string for display, in UTF-8, at most maxBytes of it read ("..." added
// when cut); tabs shown as spaces.
std::string StringText(const ByteStore& store, const FoundString& s, TextEncoding e,
                       size_t maxBytes = 512);

}  // namespace orvel
