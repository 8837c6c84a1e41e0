/*
 * Finds runs of printable text in a byte stream and cuts out their text for display. StringsRun
 * reads a store's range in steps and feeds each span to a StringScanner, which calls back for each
 * run that is long enough. The scanner keeps its open run and any half-read character between
 * calls to Feed, so a string may cross spans and steps. Pieces must therefore arrive in order
 * without gaps, and Finish must come last to report a run that reaches the end.
 */
#include "core/text/strings.h"

#include <algorithm>
#include <array>

#include "core/store/piece_store.h"

namespace orvel {

namespace {

// Line feed and carriage return are not in the table, so a string ends at a line break.
constexpr std::array<bool, 256> MakePrintable() {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[size_t(c)] = true;
  t['\t'] = true;
  return t;
}
constexpr std::array<bool, 256> kPrintable = MakePrintable();

}  // namespace

const char* TextEncodingName(TextEncoding e) {
  switch (e) {
    case TextEncoding::kAscii: return "ASCII";
    case TextEncoding::kUtf8: return "UTF-8";
    case TextEncoding::kUtf16Le: return "UTF-16LE";
  }
  return "";
}

// A minimum below 1 would let Emit report a run of no characters, with a stale runStart_.
StringScanner::StringScanner(TextEncoding encoding, int minLength, Found found)
    : encoding_(encoding), minLength_(std::max(minLength, 1)), found_(std::move(found)) {}

// Closes the run before position end, which is not part of it. The minimum is compared in
// characters, while the reported length is in bytes.
void StringScanner::Emit(int64_t end) {
  if (runChars_ >= minLength_) found_({runStart_, end - runStart_});
  runChars_ = 0;
}

void StringScanner::Feed(const uint8_t* data, size_t n, int64_t at) {
  if (n == 0) return;
  switch (encoding_) {
    case TextEncoding::kAscii: FeedAscii(data, n, at); break;
    case TextEncoding::kUtf8: FeedUtf8(data, n, at); break;
    case TextEncoding::kUtf16Le: FeedUtf16(data, n, at); break;
  }
  next_ = at + int64_t(n);
}

void StringScanner::FeedAscii(const uint8_t* data, size_t n, int64_t at) {
  size_t i = 0;
  while (i < n) {
    // An open run from the previous piece skips this search and keeps its runStart_. If the new
    // piece then begins with a byte that is not text, the run ends exactly at the boundary.
    if (runChars_ == 0) {
      // Skip to the next printable byte.
      while (i < n && !kPrintable[data[i]]) ++i;
      if (i == n) break;
      runStart_ = at + int64_t(i);
    }
    const size_t from = i;
    while (i < n && kPrintable[data[i]]) ++i;
    runChars_ += int64_t(i - from);
    if (i < n) Emit(at + int64_t(i));  // the run ended at a byte that is not text
  }
}

// Pairs bytes without assuming an alignment. In 00 41 00 the first pair (00, 41) does not fit, so
// 41 becomes the pending byte, and with the next 00 it makes an 'A' starting at the second byte.
void StringScanner::FeedUtf16(const uint8_t* data, size_t n, int64_t at) {
  for (size_t i = 0; i < n; ++i) {
    const int64_t pos = at + int64_t(i);
    if (!havePending_) {
      pending_ = data[i];
      pendingAt_ = pos;
      havePending_ = true;
      continue;
    }
    if (data[i] == 0 && kPrintable[pending_]) {
      if (runChars_ == 0) runStart_ = pendingAt_;
      ++runChars_;
      havePending_ = false;
    } else {
      // The character that does not fit ends the run; the scan goes on at its second byte.
      Emit(pendingAt_);
      pending_ = data[i];
      pendingAt_ = pos;
    }
  }
}

void StringScanner::FeedUtf8(const uint8_t* data, size_t n, int64_t at) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = data[i];
    const int64_t pos = at + int64_t(i);
    if (need_ > 0) {
      if (b >= lo_ && b <= hi_) {
        // E2 82 AC builds 2, then 130, then 8364, which is U+20AC. The narrowed range applies to
        // the first continuation only, so it is widened again after each one.
        codePoint_ = (codePoint_ << 6) | (b & 0x3F);
        lo_ = 0x80;
        hi_ = 0xBF;
        if (--need_ == 0) {
          if (codePoint_ >= 0xA0) {
            if (runChars_ == 0) runStart_ = seqStart_;
            ++runChars_;
          } else {
            Emit(seqStart_);  // a C1 control: not text
          }
        }
        continue;
      }
      // A cut sequence: the run ends before it, and this byte is looked at afresh.
      need_ = 0;
      // In 41 C3 42 the run "A" ends at C3, and 42 then starts a new run.
      Emit(seqStart_);
    }
    if (kPrintable[b]) {
      if (runChars_ == 0) runStart_ = pos;
      ++runChars_;
      continue;
    }
    // The lead byte of a sequence, with the range its first continuation may take (no
    // overlong forms, no surrogates, nothing past U+10FFFF).
    seqStart_ = pos;
    lo_ = 0x80;
    hi_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
      codePoint_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      codePoint_ = b & 0x0F;
      if (b == 0xE0) lo_ = 0xA0;
      if (b == 0xED) hi_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      codePoint_ = b & 0x07;
      if (b == 0xF0) lo_ = 0x90;
      if (b == 0xF4) hi_ = 0x8F;
    } else {
      // Control bytes, stray continuation bytes and the leads C0, C1 and F5 to FF end the run.
      Emit(pos);
    }
  }
}

// A sequence or a UTF-16 pair cut off by the end is not counted, so the run stops where that
// unfinished character begins.
void StringScanner::Finish() {
  switch (encoding_) {
    case TextEncoding::kAscii: Emit(next_); break;
    case TextEncoding::kUtf8: Emit(need_ > 0 ? seqStart_ : next_); break;
    case TextEncoding::kUtf16Le: Emit(havePending_ ? pendingAt_ : next_); break;
  }
  need_ = 0;
  havePending_ = false;
}

StringsRun::StringsRun(const ByteStore& store, int64_t first, int64_t length,
                       TextEncoding encoding, int minLength, size_t maxStrings)
    : store_(store),
      first_(first),
      length_(std::max<int64_t>(length, 0)),
      encoding_(encoding),
      maxStrings_(maxStrings),
      scanner_(encoding, minLength, [this](const FoundString& s) {
        if (strings_.size() < maxStrings_) strings_.push_back(s);
        else truncated_ = true;
      }) {
  // Step returns at once for an empty range and would never finish the scanner.
  if (length_ == 0) scanner_.Finish();
}

bool StringsRun::Step(size_t maxBytes) {
  if (done()) return false;
  const int64_t n = std::min<int64_t>(length_ - fed_, int64_t(std::max<size_t>(maxBytes, 1)));
  int64_t at = first_ + fed_;
  if (!store_.ForEachSpan(at, n, [&](const uint8_t* data, size_t k) {
        // at moves on with each span, giving the scanner its position in the store. Reaching
        // maxStrings_ does not stop the current step; further strings are dropped until it ends.
        scanner_.Feed(data, k, at);
        at += int64_t(k);
        return true;
      })) {
    failed_ = true;
    return false;
  }
  fed_ += n;
  // Has to come before done() is read, since the last run may be the one that sets truncated_.
  if (fed_ == length_) scanner_.Finish();
  return !done();
}

void StringsRun::Finish() {
  while (Step(size_t{64} << 20)) {
  }
}

// A truncated or failed run can stay below 100, so done() is what tells that it has ended.
int StringsRun::Percent() const {
  return length_ == 0 ? 100 : int(double(fed_) * 100.0 / double(length_));
}

std::string StringText(const ByteStore& store, const FoundString& s, TextEncoding e,
                       size_t maxBytes) {
  const size_t n = size_t(std::min<int64_t>(s.length, int64_t(maxBytes)));
  std::string bytes(n, '\0');
  // A failed read gives an empty string, without the "...".
  if (!store.Read(s.offset, reinterpret_cast<uint8_t*>(bytes.data()), n)) return {};
  std::string text;
  if (e == TextEncoding::kUtf16Le) {
    // The scanner accepts only characters whose high byte is zero, so the low byte alone is the
    // ASCII character.
    for (size_t i = 0; i + 1 < n; i += 2) text += bytes[i];
  } else {
    text = std::move(bytes);
    if (e == TextEncoding::kUtf8) {
      // Cut at a character's start, not inside one.
      while (!text.empty() && int64_t(n) < s.length && (uint8_t(text.back()) & 0xC0) == 0x80)
        text.pop_back();
      // With its continuation bytes gone, the lead byte goes too, so no partial character is left
      // before the "...".
      if (!text.empty() && int64_t(n) < s.length && uint8_t(text.back()) >= 0xC0) text.pop_back();
    }
  }
  std::replace(text.begin(), text.end(), '\t', ' ');
  if (int64_t(n) < s.length) text += "...";
  return text;
}

}  // namespace orvel
