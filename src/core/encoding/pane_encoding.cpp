#include "core/encoding/pane_encoding.h"

#include <algorithm>

namespace orvel {

namespace {

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at p (which has avail bytes), 0 when there is
// none: the lead byte's length, each later byte a continuation, and no overlong form,
// surrogate or value past U+10FFFF.
size_t Utf8Length(const uint8_t* p, size_t avail) {
  const uint8_t b = p[0];
  if (b < 0x80) return 1;
  size_t len = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (avail < len || p[1] < lo || p[1] > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if (!IsContinuation(p[i])) return 0;
  return len;
}

uint16_t UnitAt(uint32_t codePage, const uint8_t* p) {
  return codePage == kCodePageUtf16Le ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
}
bool IsHigh(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Lays out characters from document position `from` (inside the bytes) on, each found by
// next (its length at a position, 0 for bytes that are no character: invalidStep of them,
// one, or a whole unit of UTF-16), into the cells.
template <typename Next>
void Walk(int64_t from, int64_t start, size_t count, int64_t first, size_t n, CellLayout* out,
          size_t invalidStep, Next next) {
  const int64_t end = first + int64_t(n);
  for (int64_t p = from; p < end;) {
    const size_t avail = size_t(start + int64_t(count) - p);
    const size_t len = avail > 0 ? next(p, avail) : 0;
    const size_t step = len > 0 ? len : invalidStep;
    for (int64_t c = std::max(p, first); c < std::min(p + int64_t(step), end); ++c) {
      CellLayout& cell = out[c - first];
      if (len == 0) {
        cell = {CellRole::kInvalid, 1};
      } else if (c == p) {
        cell = {CellRole::kChar, uint8_t(len)};
      } else {
        cell = {CellRole::kContinuation, 1};
      }
    }
    p += int64_t(step);
  }
}

}  // namespace

bool IsUtf16(uint32_t codePage) {
  return codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be;
}

void LayoutCells(uint32_t codePage, const uint8_t* bytes, size_t count, int64_t start,
                 int64_t first, size_t n, CellLayout* out, LeadByteTest lead) {
  auto at = [&](int64_t p) { return bytes + (p - start); };
  for (size_t i = 0; i < n; ++i) out[i] = {CellRole::kInvalid, 1};
  if (n == 0) return;
  if (codePage == kCodePageUtf8) {
    // A sequence begun up to three bytes before the first cell that reaches it.
    int64_t from = first;
    for (int64_t j = first - 1; j >= std::max(start, first - kLayoutBehind); --j) {
      if (!IsContinuation(*at(j))) {
        const size_t len = Utf8Length(at(j), size_t(start + int64_t(count) - j));
        if (len > 0 && j + int64_t(len) > first) from = j;
        break;
      }
    }
    Walk(from, start, count, first, n, out, 1,
         [&](int64_t p, size_t avail) { return Utf8Length(at(p), avail); });
    return;
  }
  if (IsUtf16(codePage)) {
    // Units start at even offsets; a low surrogate at the first unit may end a pair begun in
    // the unit before.
    int64_t from = first & ~int64_t{1};
    if (from - 2 >= start && from + 2 <= start + int64_t(count) &&
        IsLow(UnitAt(codePage, at(from))) && IsHigh(UnitAt(codePage, at(from - 2))))
      from -= 2;
    Walk(from, start, count, first, n, out, 2, [&](int64_t p, size_t avail) -> size_t {
      if (avail < 2) return 0;
      const uint16_t u = UnitAt(codePage, at(p));
      if (IsLow(u)) return 0;
      if (!IsHigh(u)) return 2;
      return avail >= 4 && IsLow(UnitAt(codePage, at(p + 2))) ? 4 : 0;
    });
    return;
  }
  if (lead) {
    // A double-byte code page: pairs counted from the earliest byte at hand, a lead byte
    // taking the byte after it.
    Walk(start, start, count, first, n, out, 1, [&](int64_t p, size_t avail) -> size_t {
      if (!lead(codePage, *at(p))) return 1;
      return avail >= 2 ? 2 : 0;
    });
    return;
  }
  for (size_t i = 0; i < n; ++i) out[i] = {CellRole::kChar, 1};
}

size_t EncodeUtf16(uint32_t codePage, const uint16_t* units, size_t n, uint8_t* out) {
  n = std::min<size_t>(n, 2);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t u = units[i];
    const bool le = codePage == kCodePageUtf16Le;
    out[2 * i] = uint8_t(le ? u & 0xFF : u >> 8);
    out[2 * i + 1] = uint8_t(le ? u >> 8 : u & 0xFF);
  }
  return 2 * n;
}

}  // namespace orvel
