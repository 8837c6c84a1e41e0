#include "core/overview/overview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/store/piece_store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel {

namespace {

// The sample is read in pieces of this size spread evenly over the block, so a block whose
// halves differ shows both.
constexpr int64_t kSamplePiece = 2048;

bool IsTextByte(int v) { return (v >= 0x20 && v < 0x7F) || v == '\t' || v == '\n' || v == '\r'; }

// The OR and the AND of n bytes, 64 bytes a step in vector registers where there are some.
void OrAndOf(const uint8_t* p, size_t n, uint8_t* anyOut, uint8_t* allOut) {
  size_t i = 0;
  uint8_t any = 0, all = 0xFF;
#if defined(__SSE2__)
  __m128i or0 = _mm_setzero_si128(), or1 = or0;
  __m128i and0 = _mm_set1_epi8(-1), and1 = and0;
  for (; i + 64 <= n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
    or0 = _mm_or_si128(or0, _mm_or_si128(a, b));
    or1 = _mm_or_si128(or1, _mm_or_si128(c, d));
    and0 = _mm_and_si128(and0, _mm_and_si128(a, b));
    and1 = _mm_and_si128(and1, _mm_and_si128(c, d));
  }
  alignas(16) uint8_t lanes[2][16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), _mm_or_si128(or0, or1));
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), _mm_and_si128(and0, and1));
  for (int k = 0; k < 16; ++k) {
    any |= lanes[0][k];
    all &= lanes[1][k];
  }
#endif
  for (; i < n; ++i) {
    any |= p[i];
    all &= p[i];
  }
  *anyOut = any;
  *allOut = all;
}

double Entropy(const uint64_t counts[256], uint64_t total) {
  if (total == 0) return 0;
  double bits = 0;
  for (int v = 0; v < 256; ++v) {
    if (counts[v] == 0) continue;
    const double p = double(counts[v]) / double(total);
    bits -= p * std::log2(p);
  }
  return bits;
}

}  // namespace

BlockKind KindOfBlock(bool allZero, bool allOnes, const uint64_t counts[256], uint64_t total,
                      double entropyBits) {
  if (allZero) return BlockKind::kZeros;
  if (allOnes) return BlockKind::kOnes;
  uint64_t text = 0;
  for (int v = 0; v < 256; ++v)
    if (IsTextByte(v)) text += counts[v];
  if (total > 0 && text * 10 >= total * 9) return BlockKind::kText;
  // Random bytes come near the most a sample of their count can hold: 8 bits, or log2 of the
  // count for a short one. Too few bytes say nothing about their randomness.
  if (total >= 16 && entropyBits >= 0.9 * std::min(8.0, std::log2(double(total))))
    return BlockKind::kHighEntropy;
  return BlockKind::kOther;
}

bool SummariseBlock(const ByteStore& store, int64_t first, int64_t length, OverviewBlock* out) {
  uint64_t counts[256] = {};
  uint64_t total = 0;
  uint8_t anyBits = 0;
  uint8_t allBits = 0xFF;
  // Pieces of kSamplePiece at every stride bytes from the block's start (the whole block when
  // it fits the sample).
  const int64_t pieces = std::max<int64_t>(1, kOverviewSampleBytes / kSamplePiece);
  const bool whole = length <= kOverviewSampleBytes;
  const int64_t stride = whole ? length : length / pieces;
  const int64_t piece = whole ? length : kSamplePiece;
  auto countSample = [&](const uint8_t* p, int64_t at, int64_t end) {  // p holds [at, end)
    for (int64_t k = at / stride; k * stride < end && k < pieces; ++k) {
      const int64_t from = std::max(at, k * stride), to = std::min(end, k * stride + piece);
      for (int64_t j = from; j < to; ++j) ++counts[p[j - at]];
      if (to > from) total += uint64_t(to - from);
    }
  };
  // Every byte is looked at until the block is known to be neither all 0x00 nor all 0xFF;
  // from there on only the rest of the sample is read.
  int64_t at = 0;  // the position in the block of the span being visited
  bool decided = false;
  const bool walked = store.ForEachSpan(first, length, [&](const uint8_t* p, size_t n) {
    uint8_t any = 0, all = 0xFF;
    OrAndOf(p, n, &any, &all);
    anyBits |= any;
    allBits &= all;
    countSample(p, at, at + int64_t(n));
    at += int64_t(n);
    decided = anyBits != 0 && allBits != 0xFF;
    return !decided;
  });
  bool read = walked || decided;
  if (decided && at < length) {
    uint8_t buffer[kOverviewSampleBytes];  // a whole block's sample, or one piece
    for (int64_t k = at / stride; k < pieces && read; ++k) {
      const int64_t from = std::max(at, k * stride), to = std::min(length, k * stride + piece);
      if (to <= from) continue;
      read = store.Read(first + from, buffer, size_t(to - from));
      countSample(buffer, from, to);
    }
  }
  if (!read) return false;
  const double bits = Entropy(counts, total);
  out->entropy = uint8_t(std::min(255.0, std::round(bits * 32)));
  out->kind = KindOfBlock(anyBits == 0, allBits == 0xFF, counts, total, bits);
  return true;
}

Colour OverviewColour(const OverviewBlock& block) {
  auto rgb = [](int r, int g, int b) { return Colour(r | (g << 8) | (b << 16)); };
  switch (block.kind) {
    case BlockKind::kPending: return kOverviewPendingColour;
    case BlockKind::kZeros: return rgb(0, 0, 0);
    case BlockKind::kOnes: return rgb(255, 255, 255);
    case BlockKind::kText: return rgb(40, 110, 230);
    case BlockKind::kHighEntropy: return rgb(220, 30, 30);
    case BlockKind::kOther: break;
  }
  // Dark green for bytes of little entropy to light green for much.
  const int e = block.entropy;  // 0..255
  return rgb(30 + e / 4, 80 + e * 150 / 255, 30 + e / 4);
}

void Overview::Reset(int64_t length, int32_t rows) {
  length_ = std::max<int64_t>(length, 0);
  rows_ = std::max(rows, 0);
  blockBytes_ = rows_ > 0 ? std::max<int64_t>(1, (length_ + rows_ - 1) / rows_) : 1;
  const size_t count = rows_ > 0 ? size_t((length_ + blockBytes_ - 1) / blockBytes_) : 0;
  blocks_.assign(count, OverviewBlock{});
  dirty_.assign(count, 1);
  pending_ = count;
  cursor_ = 0;
}

void Overview::MarkPending(size_t first, size_t last) {
  for (size_t i = first; i < last; ++i) {
    if (!dirty_[i]) ++pending_;
    dirty_[i] = 1;
  }
  cursor_ = std::min(cursor_, first);
}

void Overview::Changed(int64_t from, int64_t to, int64_t length) {
  if (rows_ == 0) return;
  length = std::max<int64_t>(length, 0);
  const int64_t count = (length + blockBytes_ - 1) / blockBytes_;
  // A document grown or shrunk far from the strip's scale is cut into blocks anew.
  if (count > 2 * int64_t(rows_) || (blockBytes_ > 1 && count * 2 < rows_)) {
    Reset(length, rows_);
    return;
  }
  length_ = length;
  const size_t n = size_t(count);
  if (n < blocks_.size()) {
    for (size_t i = n; i < blocks_.size(); ++i) pending_ -= dirty_[i];
    blocks_.resize(n);
    dirty_.resize(n);
  } else if (n > blocks_.size()) {
    const size_t old = blocks_.size();
    blocks_.resize(n);
    dirty_.resize(n, 0);
    MarkPending(old, n);
  }
  from = std::clamp<int64_t>(from, 0, length);
  if (to <= from) return;
  const size_t first = size_t(from / blockBytes_);
  const size_t last = to >= length ? n : size_t((to - 1) / blockBytes_ + 1);
  MarkPending(first, std::min(last, n));
}

bool Overview::Step(const ByteStore& store, int64_t maxBytes) {
  int64_t read = 0;
  while (pending_ > 0 && read < maxBytes) {
    while (cursor_ < dirty_.size() && !dirty_[cursor_]) ++cursor_;
    if (cursor_ >= dirty_.size()) break;  // cannot be while pending_ counts right
    const int64_t first = int64_t(cursor_) * blockBytes_;
    const int64_t n = std::min(blockBytes_, length_ - first);
    OverviewBlock block;
    if (SummariseBlock(store, first, n, &block)) blocks_[cursor_] = block;
    dirty_[cursor_] = 0;
    --pending_;
    ++cursor_;
    read += n;
  }
  return pending_ > 0;
}

int64_t Overview::BlockOfRow(int32_t y, int32_t rows) const {
  if (blocks_.empty() || rows <= 0) return -1;
  const int64_t count = int64_t(blocks_.size());
  // Rows past the blocks (a short document under a tall strip) show nothing.
  const int64_t span = std::max<int64_t>(count, rows_);
  const int64_t b = int64_t(std::clamp(y, 0, rows - 1)) * span / rows;
  return b < count ? b : -1;
}

int64_t Overview::OffsetOfRow(int32_t y, int32_t rows) const {
  if (rows <= 0) return 0;
  const int64_t span = std::max<int64_t>(int64_t(blocks_.size()), rows_) * blockBytes_;
  const int64_t at = int64_t(std::clamp(y, 0, rows)) * (span / rows) +
                     int64_t(std::clamp(y, 0, rows)) * (span % rows) / rows;
  return std::clamp<int64_t>(at, 0, std::max<int64_t>(length_ - 1, 0));
}

int32_t Overview::RowOfOffset(int64_t offset, int32_t rows) const {
  if (rows <= 0 || blocks_.empty()) return 0;
  const int64_t span = std::max<int64_t>(int64_t(blocks_.size()), rows_) * blockBytes_;
  const long double r = (long double)std::clamp<int64_t>(offset, 0, span) * rows / span;
  return int32_t(std::min<long double>(r, rows));
}

}  // namespace orvel
