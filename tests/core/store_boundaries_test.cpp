// The core's readers of the store at offsets where 32-bit halves meet (2^31 - 1, 2^31,
// 2^32 - 1, 2^32, 2^32 + 1) in an 8 GiB computed file: a typed byte, Find forward and
// backward across the edge, the checksums of a range over it, and the clipboard's block.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/store/piece_store.h"
#include "core/analysis/checksums.h"
#include "core/editor/clipboard_data.h"
#include "core/fake_sources.h"
#include "core/analysis/search.h"

namespace orvel::test {
namespace {

constexpr int64_t kEdges[] = {(int64_t{1} << 31) - 1, int64_t{1} << 31, (int64_t{1} << 32) - 1,
                              int64_t{1} << 32, (int64_t{1} << 32) + 1};

struct EdgeFixture {
  SourceLog log;
  ByteStore store;
  EdgeFixture() { store.ResetToSource(std::make_unique<ComputedSource>(int64_t{8} << 30, &log)); }
  std::vector<uint8_t> Expected(int64_t offset, size_t n) const {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = PatternByte(offset + int64_t(i));
    return out;
  }
};

TEST(StoreBoundaries, ReadersAtEveryEdge) {
  for (int64_t edge : kEdges) {
    SCOPED_TRACE(edge);
    EdgeFixture f;
    // A typed byte on the edge, and its neighbours as they were.
    const uint8_t typed = 0xA5;
    ASSERT_TRUE(f.store.Replace(edge, 1, &typed, 1));
    EXPECT_EQ(f.store.ByteAt(edge - 1), PatternByte(edge - 1));
    EXPECT_EQ(f.store.ByteAt(edge), typed);
    EXPECT_EQ(f.store.ByteAt(edge + 1), PatternByte(edge + 1));

    // Find: a pattern planted across the edge, from either side.
    const uint8_t planted[] = {0xDE, 0xC0, 0xAD, 0x0B};
    ASSERT_TRUE(f.store.Replace(edge - 2, 4, planted, 4));
    SearchPattern pattern;
    ASSERT_TRUE(ParseHexPattern("DE C0 AD 0B", &pattern));
    const SearchHit forward = FindWrapped(f.store, pattern, edge - 4096, SearchDirection::kForward);
    EXPECT_EQ(forward.offset, edge - 2);
    EXPECT_FALSE(forward.wrapped);
    const SearchHit backward = FindWrapped(f.store, pattern, edge + 4096, SearchDirection::kBackward);
    EXPECT_EQ(backward.offset, edge - 2);
    EXPECT_FALSE(backward.wrapped);

    // The checksums of 64 KiB around the edge.
    std::vector<uint8_t> around = f.Expected(edge - 32768, 65536);
    std::copy(planted, planted + 4, around.begin() + 32768 - 2);
    ChecksumRun run(f.store, ChecksumRange{edge - 32768, 65536}, nullptr);
    run.Finish();
    ASSERT_FALSE(run.failed());
    Crc32 crc;
    crc.Update(around.data(), around.size());
    char value[16];
    std::snprintf(value, sizeof value, "%08X", crc.Value());
    EXPECT_EQ(run.Results()[0].value, value);

    // The clipboard's private block of the bytes over the edge.
    std::vector<uint8_t> block(PrivateBlockSize(6));
    ASSERT_TRUE(WritePrivateBlock(f.store, edge - 3, 6, block.data()));
    const auto bytes = block.begin() + kPrivateBlockCountSize;
    const std::vector<uint8_t> copied(bytes, bytes + 6);
    EXPECT_EQ(copied, std::vector<uint8_t>(around.begin() + 32768 - 3, around.begin() + 32768 + 3));
  }
}

}  // namespace
}  // namespace orvel::test
