/*
 * Counts byte values and derives entropy, a ranking, bar heights and a printable report from the
 * counts. HistogramRun feeds a store's range into a ByteHistogram step by step, and the other
 * functions only read the finished or partial histogram. Their percentages and probabilities rely
 * on total being the sum of counts, which Add maintains.
 */
#include "core/text/statistics.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "core/store/piece_store.h"

namespace orvel {

// Adds to the counts already there, so a range can be fed in any number of pieces.
void ByteHistogram::Add(const uint8_t* data, size_t n) {
  // Four tables, so that a run of one value does not wait on its own increments.
  uint32_t part[4][256] = {};
  while (n > 0) {
    // A table's count stays below 2^32 within one block.
    const size_t block = std::min<size_t>(n, size_t{1} << 30);
    size_t i = 0;
    for (; i + 4 <= block; i += 4) {
      ++part[0][data[i]];
      ++part[1][data[i + 1]];
      ++part[2][data[i + 2]];
      ++part[3][data[i + 3]];
    }
    // The up to three bytes left after the groups of four.
    for (; i < block; ++i) ++part[0][data[i]];
    for (int v = 0; v < 256; ++v) {
      // The first term is widened so that the whole sum runs in 64 bits.
      counts[size_t(v)] += uint64_t(part[0][v]) + part[1][v] + part[2][v] + part[3][v];
      part[0][v] = part[1][v] = part[2][v] = part[3][v] = 0;
    }
    total += block;
    data += block;
    n -= block;
  }
}

double EntropyBitsPerByte(const ByteHistogram& h) {
  if (h.total == 0) return 0;
  double bits = 0;
  for (uint64_t c : h.counts) {
    // log2(0) is minus infinity and would turn the sum into NaN. Two values with equal counts have
    // p = 0.5 each and give 1 bit.
    if (c == 0) continue;
    const double p = double(c) / double(h.total);
    bits -= p * std::log2(p);
  }
  return std::max(bits, 0.0);
}

std::vector<uint8_t> ValuesByCount(const ByteHistogram& h) {
  std::vector<uint8_t> values(256);
  // Starting in ascending order is what makes the stable sort leave equal counts ordered by value.
  for (int v = 0; v < 256; ++v) values[size_t(v)] = uint8_t(v);
  std::stable_sort(values.begin(), values.end(),
                   [&](uint8_t a, uint8_t b) { return h.counts[a] > h.counts[b]; });
  return values;
}

namespace {

std::string ValueLine(const ByteHistogram& h, uint8_t v) {
  char line[96];
  const double percent = h.total ? 100.0 * double(h.counts[v]) / double(h.total) : 0.0;
  std::snprintf(line, sizeof line, "%02X  %" PRIu64 " (%.2f %%)", v, h.counts[v], percent);
  return line;
}

}  // namespace

std::string StatisticsText(const ByteHistogram& h, int64_t first, int64_t length) {
  constexpr int kListed = 5;
  std::string s;
  char line[160];
  // The range's end is inclusive: first 0x10 with length 0x10 prints "10-1F". An empty range has
  // no last byte, so the line is left out.
  if (length > 0) {
    std::snprintf(line, sizeof line, "Range: %" PRIX64 "-%" PRIX64 "\r\n", uint64_t(first),
                  uint64_t(first + length - 1));
    s += line;
  }
  std::snprintf(line, sizeof line, "Length: %" PRId64 " bytes\r\n", length);
  s += line;
  std::snprintf(line, sizeof line, "Entropy: %.4f bits per byte\r\n", EntropyBitsPerByte(h));
  s += line;
  const std::vector<uint8_t> order = ValuesByCount(h);
  s += "Most common:\r\n";
  for (int i = 0; i < kListed; ++i) s += "  " + ValueLine(h, order[size_t(i)]) + "\r\n";
  s += "Least common:\r\n";
  // Read from the back of the ranking, so among equal counts the highest value comes first.
  for (int i = 0; i < kListed; ++i) s += "  " + ValueLine(h, order[size_t(255 - i)]) + "\r\n";
  s += "All values:\r\n";
  for (int v = 0; v < 256; ++v) s += "  " + ValueLine(h, uint8_t(v)) + "\r\n";
  return s;
}

int BarHeight(uint64_t count, uint64_t largest, int height) {
  if (count == 0 || largest == 0 || height <= 0) return 0;
  // With largest 100 and height 200, a count of 25 gives sqrt(0.25) * 200 = 100 pixels, where a
  // linear scale would give 50.
  const double scaled = std::sqrt(double(count) / double(largest)) * height;
  return std::clamp(int(std::lround(scaled)), 1, height);
}

HistogramRun::HistogramRun(const ByteStore& store, int64_t first, int64_t length)
    : store_(store), first_(first), length_(std::max<int64_t>(length, 0)) {}

bool HistogramRun::Step(size_t maxBytes) {
  if (done()) return false;
  // Raising maxBytes to at least 1 keeps a loop over Step from standing still.
  const int64_t n = std::min<int64_t>(length_ - fed_, int64_t(std::max<size_t>(maxBytes, 1)));
  if (!store_.ForEachSpan(first_ + fed_, n, [&](const uint8_t* data, size_t k) {
        histogram_.Add(data, k);
        return true;
      })) {
    // Spans counted before the failure stay in the histogram, while fed_ does not include them.
    failed_ = true;
    return false;
  }
  fed_ += n;
  return !done();
}

void HistogramRun::Finish() {
  while (Step(size_t{64} << 20)) {
  }
}

int HistogramRun::Percent() const {
  if (length_ == 0) return 100;
  // Rounds down: 999 of 1000 bytes is 99.
  return int(double(fed_) * 100.0 / double(length_));
}

}  // namespace orvel
