// Byte statistics against a plain model: a count per value by a loop, entropy by its formula.
#include "core/text/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Statistics, EntropyOfKnownDistributions) {
  struct Case {
    const char* name;
    Bytes bytes;
    double bits;
  };
  Bytes all(256), halves(1000, 0x41);
  for (int v = 0; v < 256; ++v) all[size_t(v)] = uint8_t(v);
  for (size_t i = 0; i < 500; ++i) halves[i] = 0x42;
  const Case cases[] = {
      {"nothing", {}, 0.0},
      {"one value", Bytes(4096, 0), 0.0},
      {"every value once", all, 8.0},
      {"two values, half each", halves, 1.0},
      {"three of one, one of another", {1, 1, 1, 2}, 0.811278124459},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteHistogram h;
    h.Add(c.bytes.data(), c.bytes.size());
    EXPECT_NEAR(EntropyBitsPerByte(h), c.bits, 1e-9);
    EXPECT_EQ(h.total, c.bytes.size());
  }
}

// A store of file-like bytes, a run and typed bytes, counted in steps of every size, gives the
// counts of a plain loop; the order and the text follow them.
TEST(Statistics, StepsThroughAStoreMatchAPlainCount) {
  std::mt19937 rng(5);
  Bytes bytes(300000);
  for (auto& b : bytes) b = uint8_t(rng() % 7 == 0 ? 0 : rng());
  auto store = StoreOf(bytes);
  ASSERT_TRUE(store->Fill(1000, 50000, 0xFF));
  const uint8_t typed[] = {0x10, 0x10, 0x10};
  ASSERT_TRUE(store->Replace(200000, 0, typed, 3));
  const Bytes content = ContentOf(*store);
  const int64_t first = 17, length = int64_t(content.size()) - 40;
  uint64_t model[256] = {};
  for (int64_t i = first; i < first + length; ++i) ++model[content[size_t(i)]];

  for (size_t step : {size_t{1} << 30, size_t{65536}, size_t{999}}) {
    SCOPED_TRACE(step);
    HistogramRun run(*store, first, length);
    int steps = 0;
    while (run.Step(step)) ++steps;
    ASSERT_TRUE(run.done());
    ASSERT_FALSE(run.failed());
    EXPECT_EQ(run.Percent(), 100);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(run.histogram().counts[size_t(v)], model[v]) << v;
    EXPECT_EQ(run.histogram().total, uint64_t(length));
  }
  HistogramRun run(*store, first, length);
  run.Finish();
  const std::vector<uint8_t> order = ValuesByCount(run.histogram());
  EXPECT_EQ(order[0], 0xFF);  // the run of 50000
  EXPECT_EQ(order[1], 0x00);  // one byte in seven
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_GE(model[order[i - 1]], model[order[i]]);
  const std::string text = StatisticsText(run.histogram(), first, length);
  EXPECT_NE(text.find("Range: 11-"), std::string::npos);
  EXPECT_NE(text.find("Most common:\r\n  FF  " + std::to_string(model[0xFF]) + " ("), std::string::npos);
}

TEST(Statistics, BarHeightsShowEveryValueThatOccurs) {
  EXPECT_EQ(BarHeight(0, 100, 50), 0);
  EXPECT_EQ(BarHeight(1, 1000000, 50), 1);  // rare, yet seen
  EXPECT_EQ(BarHeight(100, 100, 50), 50);
  EXPECT_EQ(BarHeight(25, 100, 50), 25);  // the square-root scale
  EXPECT_EQ(BarHeight(5, 0, 50), 0);
}

}  // namespace
}  // namespace orvel::test
