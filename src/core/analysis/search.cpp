// Byte search: pattern parsing, the scan kernels and the chunked drivers.
//
// The scan filters candidate start positions on one or two chosen pattern bytes, 32
// positions at a time with SSE2 where the compiler offers it (every x86-64 target), and
// verifies each candidate in full. A pattern with one exact filter byte uses memchr for it
// where the C library's memchr is a vector scan itself (glibc); elsewhere the SSE2 loop.
// A store is read in large sequential blocks (StoreWindow); a plain buffer in place.
// No pattern byte is read outside the buffer: a block is compared only while its last
// candidate's match would still end inside the buffer, and the rest is done byte by byte.
#include "core/analysis/search.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/store/piece_store.h"

#include "core/hex_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define ORVEL_SEARCH_SSE2 1
#endif
#if defined(__GLIBC__) || !defined(ORVEL_SEARCH_SSE2)
#define ORVEL_SEARCH_MEMCHR 1
#endif

namespace orvel {
namespace {

bool IsAsciiLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

inline int LowestBit(uint32_t bits) { return __builtin_ctz(bits); }
inline int HighestBit(uint32_t bits) { return 31 - __builtin_clz(bits); }

// One pattern byte the scan compares first.
struct Filter {
  size_t pos = 0;
  uint8_t mask = 0;
  uint8_t value = 0;
};

// How much a pattern byte narrows the candidates: exact bytes more than case-folded letters,
// and the bytes that fill much of a typical binary (0x00, 0xFF, space) less than others.
int FilterScore(uint8_t mask, uint8_t value) {
  if (mask == kAnyMask) return -1;
  int score = mask == kExactMask ? 4 : 2;
  if (mask == kExactMask && (value == 0x00 || value == 0xFF || value == 0x20)) score -= 1;
  return score;
}

// A pattern prepared for scanning: its filter bytes and how to verify a candidate.
class Scanner {
 public:
  explicit Scanner(const SearchPattern& p) : p_(p), m_(p.size()), exact_(p.IsExact()) {
    int best = -1;
    for (size_t i = 0; i < m_; ++i) {
      const int sc = FilterScore(p.mask[i], p.value[i]);
      if (sc > best) {
        best = sc;
        f_[0] = {i, p.mask[i], p.value[i]};
      }
    }
    if (best < 0) return;  // only wildcards: every position matches
    filters_ = 1;
    // The second filter: a good byte, preferably of another value than the first, and of
    // the usable ones the furthest along.
    int second = -1;
    for (size_t i = 0; i < m_; ++i) {
      if (i == f_[0].pos) continue;
      const int base = FilterScore(p.mask[i], p.value[i]);
      if (base < 0) continue;
      const bool differs = p.value[i] != f_[0].value || p.mask[i] != f_[0].mask;
      const int sc = base * 2 + (differs ? 1 : 0);
      if (sc >= second) {
        second = sc;
        f_[1] = {i, p.mask[i], p.value[i]};
      }
    }
    if (second >= 0) filters_ = 2;
  }

  // Lowest start s in [lo, hi] where the pattern matches; hi + m <= buffer length. -1: none.
  int64_t Forward(const uint8_t* d, int64_t lo, int64_t hi) const {
    if (lo > hi) return -1;
    if (filters_ == 0) return lo;
#if ORVEL_SEARCH_MEMCHR
    if (filters_ == 1 && f_[0].mask == kExactMask) return ForwardMemchr(d, lo, hi);
#endif
    int64_t s = lo;
#if ORVEL_SEARCH_SSE2
    if (filters_ == 2) {
      const __m128i m0 = _mm_set1_epi8(static_cast<char>(f_[0].mask));
      const __m128i v0 = _mm_set1_epi8(static_cast<char>(f_[0].value));
      const __m128i m1 = _mm_set1_epi8(static_cast<char>(f_[1].mask));
      const __m128i v1 = _mm_set1_epi8(static_cast<char>(f_[1].value));
      const uint8_t* a = d + f_[0].pos;
      const uint8_t* b = d + f_[1].pos;
      for (; s + 31 <= hi; s += 32) {
        uint32_t bits = Mask32(a + s, m0, v0) & Mask32(b + s, m1, v1);
        while (bits) {
          const int64_t c = s + LowestBit(bits);
          if (Verify(d + c)) return c;
          bits &= bits - 1;
        }
      }
    } else {
      const __m128i m0 = _mm_set1_epi8(static_cast<char>(f_[0].mask));
      const __m128i v0 = _mm_set1_epi8(static_cast<char>(f_[0].value));
      const uint8_t* a = d + f_[0].pos;
      for (; s + 31 <= hi; s += 32) {
        uint32_t bits = Mask32(a + s, m0, v0);
        while (bits) {
          const int64_t c = s + LowestBit(bits);
          if (Verify(d + c)) return c;
          bits &= bits - 1;
        }
      }
    }
#endif
    for (; s <= hi; ++s)
      if (Candidate(d + s) && Verify(d + s)) return s;
    return -1;
  }

  // Highest start s in [lo, hi] where the pattern matches; hi + m <= buffer length. -1: none.
  int64_t Backward(const uint8_t* d, int64_t lo, int64_t hi) const {
    if (lo > hi) return -1;
    if (filters_ == 0) return hi;
    int64_t e = hi;  // highest start not yet examined
#if ORVEL_SEARCH_SSE2
    const Filter& f0 = f_[0];
    const Filter& f1 = filters_ == 2 ? f_[1] : f_[0];
    const __m128i m0 = _mm_set1_epi8(static_cast<char>(f0.mask));
    const __m128i v0 = _mm_set1_epi8(static_cast<char>(f0.value));
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(f1.mask));
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(f1.value));
    for (; e - 31 >= lo; e -= 32) {
      const int64_t s = e - 31;
      uint32_t bits = Mask32(d + f0.pos + s, m0, v0) & Mask32(d + f1.pos + s, m1, v1);
      while (bits) {
        const int k = HighestBit(bits);
        if (Verify(d + s + k)) return s + k;
        bits &= ~(uint32_t{1} << k);
      }
    }
#endif
    for (; e >= lo; --e)
      if (Candidate(d + e) && Verify(d + e)) return e;
    return -1;
  }

 private:
#if ORVEL_SEARCH_SSE2
  // Bit i set when the byte at p + i passes the filter, for i in 0..31.
  static uint32_t Mask32(const uint8_t* p, __m128i mask, __m128i value) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const uint32_t lo = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x0, mask), value)));
    const uint32_t hi = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x1, mask), value)));
    return lo | (hi << 16);
  }
#endif

#if ORVEL_SEARCH_MEMCHR
  int64_t ForwardMemchr(const uint8_t* d, int64_t lo, int64_t hi) const {
    const uint8_t* base = d + f_[0].pos;
    int64_t s = lo;
    while (s <= hi) {
      const void* hit = std::memchr(base + s, f_[0].value, size_t(hi - s + 1));
      if (!hit) return -1;
      const int64_t c = static_cast<const uint8_t*>(hit) - base;
      if (Verify(d + c)) return c;
      s = c + 1;
    }
    return -1;
  }
#endif

  bool Candidate(const uint8_t* at) const {
    for (int i = 0; i < filters_; ++i)
      if ((at[f_[i].pos] & f_[i].mask) != f_[i].value) return false;
    return true;
  }
  bool Verify(const uint8_t* at) const {
    return exact_ ? std::memcmp(at, p_.value.data(), m_) == 0 : p_.MatchesAt(at);
  }

  const SearchPattern& p_;
  size_t m_;
  bool exact_;
  int filters_ = 0;
  Filter f_[2];
};

size_t ChunkOf(const SearchOptions& o) { return std::max<size_t>(o.chunkBytes, 1); }

// Where the scans read the bytes: a plain buffer, handed out in place.
class SpanWindow {
 public:
  // No bound on a chunk beyond what keeps the arithmetic in range.
  static constexpr int64_t kLargestChunk = INT64_MAX / 4;
  explicit SpanWindow(std::span<const uint8_t> data) : d_(data.data()), n_(int64_t(data.size())) {}
  int64_t size() const { return n_; }
  // The bytes of positions [lo, end), valid until the next call; nullptr when they cannot
  // be read.
  const uint8_t* At(int64_t lo, int64_t, bool) { return d_ + lo; }

 private:
  const uint8_t* d_;
  int64_t n_;
};

// The bytes of a store: in place where they are one mapped stretch of its file, else read in
// sequential blocks of at least kSearchBlockBytes into one buffer. A block that follows its predecessor in the scan's direction keeps the bytes the
// two share (the pattern's length - 1 across each edge, or more with small chunks) and reads
// only the rest.
class StoreWindow {
 public:
  // A chunk's bytes must fit the buffer.
  static constexpr int64_t kLargestChunk = int64_t{64} << 20;
  explicit StoreWindow(const ByteStore& store) : store_(store), n_(store.Length()) {}
  int64_t size() const { return n_; }
  const uint8_t* At(int64_t lo, int64_t end, bool forward) {
    if (lo >= start_ && end <= start_ + length_) return buffer_.get() + (lo - start_);
    // A stretch of the file that the platform maps is scanned where it lies, unread.
    if (const uint8_t* view = store_.View(lo, size_t(end - lo))) return view;
    const int64_t want = std::max<int64_t>(end - lo, int64_t(kSearchBlockBytes));
    const int64_t ns = forward ? lo : std::max<int64_t>(0, end - want);
    const int64_t ne = forward ? std::min(n_, lo + want) : end;
    const auto n = size_t(ne - ns);
    // The bytes the new block shares with the one before, moved to their new place.
    const int64_t os = std::max(ns, start_), oe = std::min(ne, start_ + length_);
    std::unique_ptr<uint8_t[]> fresh;
    uint8_t* to = buffer_.get();
    if (n > capacity_) {
      fresh.reset(new uint8_t[n]);
      to = fresh.get();
    }
    if (os < oe) std::memmove(to + (os - ns), buffer_.get() + (os - start_), size_t(oe - os));
    if (fresh) {
      buffer_ = std::move(fresh);
      capacity_ = n;
    }
    start_ = ns;
    length_ = ne - ns;
    bool read;
    if (os < oe) {
      read = store_.Read(ns, to, size_t(os - ns)) && store_.Read(oe, to + (oe - ns), size_t(ne - oe));
    } else {
      read = store_.Read(ns, to, n);
    }
    if (!read) {
      length_ = 0;  // nothing of it may be served again
      return nullptr;
    }
    return to + (lo - ns);
  }

 private:
  const ByteStore& store_;
  int64_t n_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  int64_t start_ = 0;   // the position of buffer_[0]
  int64_t length_ = 0;  // the bytes of the block held
};

// The start positions [lo, hi] in chunks, lowest first; scan(cs, ce) examines one chunk and
// returns true to stop. Returns false when the progress callback cancelled.
template <typename Scan>
bool ForEachChunkForward(int64_t lo, int64_t hi, uint64_t& done, uint64_t total,
                         const SearchOptions& o, int64_t largest, Scan scan) {
  const int64_t chunk = std::min<int64_t>(static_cast<int64_t>(std::min<size_t>(ChunkOf(o), INT64_MAX / 4)), largest);
  for (int64_t cs = lo; cs <= hi; cs += chunk) {
    const int64_t ce = std::min(hi, cs + chunk - 1);
    if (scan(cs, ce)) return true;
    done += uint64_t(ce - cs + 1);
    if (o.progress && !o.progress(done, total)) return false;
  }
  return true;
}

template <typename Scan>
bool ForEachChunkBackward(int64_t lo, int64_t hi, uint64_t& done, uint64_t total,
                          const SearchOptions& o, int64_t largest, Scan scan) {
  const int64_t chunk = std::min<int64_t>(static_cast<int64_t>(std::min<size_t>(ChunkOf(o), INT64_MAX / 4)), largest);
  for (int64_t ce = hi; ce >= lo; ce -= chunk) {
    const int64_t cs = std::max(lo, ce - chunk + 1);
    if (scan(cs, ce)) return true;
    done += uint64_t(ce - cs + 1);
    if (o.progress && !o.progress(done, total)) return false;
  }
  return true;
}

// One directed pass over [lo, hi]; fills hit.offset or hit.cancelled. Bytes that cannot be
// read end the pass as cancelled.
template <typename Window>
void ScanRange(const Scanner& sc, size_t m, Window& w, int64_t lo, int64_t hi,
               SearchDirection dir, uint64_t& done, uint64_t total, const SearchOptions& o,
               SearchHit& hit) {
  if (lo > hi) return;
  const bool forward = dir == SearchDirection::kForward;
  bool unreadable = false;
  const auto scan = [&](int64_t cs, int64_t ce) {
    const uint8_t* p = w.At(cs, ce + int64_t(m), forward);
    if (!p) return unreadable = true;
    const int64_t r = forward ? sc.Forward(p, 0, ce - cs) : sc.Backward(p, 0, ce - cs);
    hit.offset = r >= 0 ? cs + r : -1;
    return hit.offset >= 0;
  };
  const bool finished = forward ? ForEachChunkForward(lo, hi, done, total, o, Window::kLargestChunk, scan)
                                : ForEachChunkBackward(lo, hi, done, total, o, Window::kLargestChunk, scan);
  if (!finished || unreadable) hit.cancelled = true;
}

// Calls found(offset) for every non-overlapping match from the start; false when cancelled.
template <typename Window, typename Found>
bool ForEachMatch(Window& w, const SearchPattern& pattern, const SearchOptions& o, Found found) {
  const size_t m = pattern.size();
  if (m == 0 || int64_t(m) > w.size()) return true;
  const Scanner sc(pattern);
  const int64_t last = w.size() - int64_t(m);
  int64_t next = 0;  // the first start a new match may have
  uint64_t done = 0;
  bool unreadable = false;
  const bool finished = ForEachChunkForward(0, last, done, uint64_t(last) + 1, o, Window::kLargestChunk,
                                            [&](int64_t cs, int64_t ce) {
    const uint8_t* p = w.At(cs, ce + int64_t(m), true);
    if (!p) return unreadable = true;
    for (int64_t r = sc.Forward(p, std::max(cs, next) - cs, ce - cs); r >= 0;
         r = sc.Forward(p, next - cs, ce - cs)) {
      found(cs + r);
      next = cs + r + int64_t(m);
    }
    return false;
  });
  return finished && !unreadable;
}

template <typename Window>
SearchHit FindWrappedIn(Window& w, const SearchPattern& pattern, int64_t start,
                        SearchDirection direction, const SearchOptions& options) {
  SearchHit hit;
  const size_t m = pattern.size();
  if (m == 0 || int64_t(m) > w.size()) return hit;
  const Scanner sc(pattern);
  const int64_t last = w.size() - int64_t(m);  // the highest start a match can have

  // The pass before the wrap and the pass after it, as ranges of start positions.
  int64_t lo1, hi1, lo2, hi2;
  if (direction == SearchDirection::kForward) {
    lo1 = std::max<int64_t>(start, 0), hi1 = last;
    lo2 = 0, hi2 = std::min(start - 1, last);
  } else {
    lo1 = 0, hi1 = std::min(start, last);
    lo2 = std::max<int64_t>(start + 1, 0), hi2 = last;
  }
  const auto width = [](int64_t lo, int64_t hi) { return lo <= hi ? uint64_t(hi - lo + 1) : 0; };
  const uint64_t total = width(lo1, hi1) + width(lo2, hi2);
  uint64_t done = 0;
  ScanRange(sc, m, w, lo1, hi1, direction, done, total, options, hit);
  if (hit.found() || hit.cancelled) return hit;
  ScanRange(sc, m, w, lo2, hi2, direction, done, total, options, hit);
  hit.wrapped = hit.found();
  return hit;
}

template <typename Window>
MatchCount CountIn(Window& w, const SearchPattern& pattern, const SearchOptions& options) {
  MatchCount result;
  result.cancelled = !ForEachMatch(w, pattern, options, [&](int64_t) { ++result.count; });
  return result;
}

template <typename Window>
MatchList ListIn(Window& w, const SearchPattern& pattern, const SearchOptions& options) {
  MatchList result;
  result.cancelled =
      !ForEachMatch(w, pattern, options, [&](int64_t r) { result.offsets.push_back(r); });
  return result;
}

}  // namespace

bool SearchPattern::IsExact() const {
  return std::all_of(mask.begin(), mask.end(), [](uint8_t k) { return k == kExactMask; });
}

bool SearchPattern::MatchesAt(const uint8_t* p) const {
  for (size_t i = 0; i < value.size(); ++i)
    if ((p[i] & mask[i]) != value[i]) return false;
  return true;
}

bool ParseHexPattern(std::string_view text, SearchPattern* out) {
  out->value.clear();
  out->mask.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] == ' ') break;  // half a byte
    const char a = text[i], b = text[i + 1];
    if (a == '?' && b == '?') {
      out->value.push_back(0);
      out->mask.push_back(kAnyMask);
    } else {
      const int hi = StrictHexDigit(a), lo = StrictHexDigit(b);
      if (hi < 0 || lo < 0) break;
      out->value.push_back(static_cast<uint8_t>(hi << 4 | lo));
      out->mask.push_back(kExactMask);
    }
    i += 2;
  }
  if (i < text.size() || out->value.empty()) {
    out->value.clear();
    out->mask.clear();
    return false;
  }
  return true;
}

SearchPattern TextPattern(std::string_view text, bool matchCase) {
  SearchPattern p;
  p.value.reserve(text.size());
  p.mask.reserve(text.size());
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    const uint8_t mask = !matchCase && IsAsciiLetter(b) ? kFoldMask : kExactMask;
    p.value.push_back(b & mask);
    p.mask.push_back(mask);
  }
  return p;
}

SearchPattern EncodedTextPattern(const std::vector<EncodedChar>& chars, bool matchCase) {
  SearchPattern p;
  for (const EncodedChar& c : chars) {
    bool fold = !matchCase && c.otherCase.size() == c.bytes.size();
    for (size_t i = 0; fold && i < c.bytes.size(); ++i) {
      const uint8_t x = c.bytes[i] ^ c.otherCase[i];
      fold = (x & (x - 1)) == 0;  // no bit, or one
    }
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      const uint8_t mask = fold ? uint8_t(~(c.bytes[i] ^ c.otherCase[i])) : kExactMask;
      p.value.push_back(c.bytes[i] & mask);
      p.mask.push_back(mask);
    }
  }
  return p;
}

int64_t FindFirst(std::span<const uint8_t> data, const SearchPattern& pattern, int64_t from) {
  const size_t m = pattern.size();
  if (m == 0 || m > data.size()) return -1;
  return Scanner(pattern).Forward(data.data(), std::max<int64_t>(from, 0),
                                  int64_t(data.size() - m));
}

int64_t FindLast(std::span<const uint8_t> data, const SearchPattern& pattern, int64_t from) {
  const size_t m = pattern.size();
  if (m == 0 || m > data.size()) return -1;
  return Scanner(pattern).Backward(data.data(), 0,
                                   std::min<int64_t>(from, int64_t(data.size() - m)));
}

SearchHit FindWrapped(std::span<const uint8_t> data, const SearchPattern& pattern, int64_t start,
                      SearchDirection direction, const SearchOptions& options) {
  SpanWindow w(data);
  return FindWrappedIn(w, pattern, start, direction, options);
}

SearchHit FindWrapped(const ByteStore& store, const SearchPattern& pattern, int64_t start,
                      SearchDirection direction, const SearchOptions& options) {
  StoreWindow w(store);
  return FindWrappedIn(w, pattern, start, direction, options);
}

MatchCount CountMatches(std::span<const uint8_t> data, const SearchPattern& pattern,
                        const SearchOptions& options) {
  SpanWindow w(data);
  return CountIn(w, pattern, options);
}

MatchCount CountMatches(const ByteStore& store, const SearchPattern& pattern,
                        const SearchOptions& options) {
  StoreWindow w(store);
  return CountIn(w, pattern, options);
}

MatchList ListMatches(std::span<const uint8_t> data, const SearchPattern& pattern,
                      const SearchOptions& options) {
  SpanWindow w(data);
  return ListIn(w, pattern, options);
}

MatchList ListMatches(const ByteStore& store, const SearchPattern& pattern,
                      const SearchOptions& options) {
  StoreWindow w(store);
  return ListIn(w, pattern, options);
}

void ApplyReplacement(uint8_t* p, const SearchPattern& replacement) {
  if (replacement.IsExact()) {
    std::memcpy(p, replacement.value.data(), replacement.size());
    return;
  }
  for (size_t i = 0; i < replacement.size(); ++i)
    p[i] = static_cast<uint8_t>((p[i] & ~replacement.mask[i]) |
                                (replacement.value[i] & replacement.mask[i]));
}

void ApplyReplacements(std::span<uint8_t> out, int64_t base, const std::vector<int64_t>& offsets,
                       const SearchPattern& replacement) {
  for (int64_t offset : offsets) ApplyReplacement(out.data() + (offset - base), replacement);
}

}  // namespace orvel
