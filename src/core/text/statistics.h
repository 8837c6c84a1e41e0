// Byte statistics of a range (Tools > Statistics...): how often each of the 256 byte values
// occurs, the entropy in bits per byte, the most and least common values, and a text of it all
// for the clipboard. A long range is counted in steps, so a dialog can show progress.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

class ByteStore;

struct ByteHistogram {
  std::array<uint64_t, 256> counts{};
  uint64_t total = 0;
  void Add(const uint8_t* data, size_t n);
};

// Shannon entropy of the histogram's bytes, 0 (one value only, or none) to 8 (all equal).
double EntropyBitsPerByte(const ByteHistogram& h);
// The 256 values ordered by count, most common first; equal counts by value.
std::vector<uint8_t> ValuesByCount(const ByteHistogram& h);
// The text of the statistics: the range, the length, the entropy, the most and least common
// values and one line per value with its count, each line ended by CR LF.
std::string StatisticsText(const ByteHistogram& h, int64_t first, int64_t length);
// Height in pixels of the bar of count for a picture height pixels tall whose tallest bar is
// largest: a square-root scale, so that rare values still show beside a common one; any
// count above 0 is at least one pixel.
int BarHeight(uint64_t count, uint64_t largest, int height);

// The histogram of one range of a store, counted span by span in steps.
class HistogramRun {
 public:
  // The range must lie inside the store, which must stay as it is while the run goes on.
  HistogramRun(const ByteStore& store, int64_t first, int64_t length);
  // Counts at most maxBytes more (at least one while any remain); true while bytes remain.
  // Bytes the store cannot give end the run as failed.
  bool Step(size_t maxBytes);
  void Finish();
  bool done() const { return failed_ || fed_ == length_; }
  bool failed() const { return failed_; }
  int Percent() const;
  const ByteHistogram& histogram() const { return histogram_; }
  int64_t first() const { return first_; }
  int64_t length() const { return length_; }

 private:
  const ByteStore& store_;
  int64_t first_;
  int64_t length_;
  int64_t fed_ = 0;
  bool failed_ = false;
  ByteHistogram histogram_;
};

}  // namespace orvel
