// Piece store benchmarks, each a ratio or a figure measured in this run against its target:
//   - 100,000 bytes typed at random places in a 64 GiB file, each its own change (kept the way
//     the undo history keeps it: the piece it removed): time and store memory per byte;
//   - Fill over 16 GiB, and its undo, in a freshly opened file and after that typing;
//   - Xor, byte swap and nibble swap over 256 MiB through Transform, against memcpy (the
//     store reset before each run, as when another file is opened, so that the transform
//     writes into the add chunks the old content let go), and the first transform of a new
//     store, into fresh memory, against memcpy into fresh memory;
//   - CRC-32 of 1 GiB read span by span from the add store and from a file, against one flat
//     buffer; an exact search of that GiB span by span against memmem.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_files.h"
#include "bench_timer.h"
#include "core/editor/byte_ops.h"
#include "core/analysis/checksums.h"
#include "core/editor/grid_state.h"
#include "core/store/piece_store.h"

namespace orvel::bench {
namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

struct Undo {
  int64_t offset;
  int64_t length;
  PieceList removed;
};

// Fill over 16 GiB and its undo by the removed pieces, best of five each.
void FillAndUndo(ByteStore& store, const char* where) {
  const int64_t offset = kGiB + 12345, length = 16 * kGiB;
  PieceList removed;
  double fill = 1e300, back = 1e300;
  for (int round = 0; round < 5; ++round) {
    auto t0 = Clock::now();
    store.Splice(offset, length, {Piece::Run(uint8_t(round), length)}, &removed);
    fill = std::min(fill, SecondsSince(t0));
    t0 = Clock::now();
    store.Splice(offset, length, removed);
    back = std::min(back, SecondsSince(t0));
  }
  std::printf("Fill over 16 GiB %s (%zu pieces removed): %.3f ms, its undo %.3f ms "
              "(target <= 1 ms each)\n", where, removed.size(), fill * 1e3, back * 1e3);
}

void TypingAndFill() {
  constexpr int kBytes = 100000;
  ByteStore store;
  store.ResetToSource(std::make_unique<ComputedFile>(64 * kGiB));
  FillAndUndo(store, "in a freshly opened 64 GiB file");

  const size_t before = store.AllocatedBytes();
  std::vector<Undo> steps;
  steps.reserve(kBytes);
  uint64_t x = 88172645463325252ull;
  const auto t0 = Clock::now();
  for (int i = 0; i < kBytes; ++i) {
    const int64_t at = int64_t(NextRandom(&x) % uint64_t(64 * kGiB));
    const uint8_t b = static_cast<uint8_t>(i);
    Piece typed{};
    Undo step{at, 1, {}};
    if (!store.AddToStore(&b, 1, &typed) || !store.Splice(at, 1, {typed}, &step.removed)) {
      std::printf("typing failed\n");
      return;
    }
    steps.push_back(std::move(step));
  }
  const double typing = SecondsSince(t0);
  const double perByte = double(store.AllocatedBytes() - before) / kBytes;
  size_t kept = 0;
  for (const Undo& s : steps) kept += sizeof(Undo) + s.removed.capacity() * sizeof(Piece);
  std::printf("100,000 bytes typed at random places in 64 GiB, each its own change: %.2f us "
              "each (target <= 2), %.1f bytes of store memory each (target <= 64)\n",
              typing / kBytes * 1e6, perByte);
  std::printf("  %zu pieces; the undo records as the history would keep them: %.1f bytes each\n",
              store.PieceCount(), double(kept) / kBytes);
  FillAndUndo(store, "after that typing");
}

// Xor and the swaps over 256 MiB through Transform, against memcpy of 256 MiB into memory in
// use; and the first Transform of a new store, whose copy goes to fresh add-store room,
// against memcpy into fresh memory.
void Transforms() {
  constexpr size_t kSize = size_t{256} << 20;
  const std::vector<uint8_t> bytes = RandomBytes(kSize);
  const double freshCopy = MemcpySeconds(kSize, true);
  std::vector<uint8_t> copyTarget(kSize, 0x44);  // memory in use
  const auto copyOnce = [&] {
    std::memcpy(copyTarget.data(), bytes.data(), kSize);
    Keep(copyTarget[kSize / 2]);
  };
  double copy = 1e300;
  struct Op {
    const char* name;
    BufferOp code;
  } ops[] = {{"Xor", kXor}, {"byte swap", kSwapBytes}, {"nibble swap", kSwapNibbles}};
  for (const Op& op : ops) {
    ByteStore store;
    const auto transform = [&] {
      store.Transform(1, int64_t(kSize) - 1, [&](uint8_t* p, size_t n, int64_t) {
        ApplyByteOp(p, n, 0x5A, op.code);
      });
      Keep(store.ByteAt(kSize / 2));
    };
    const double first = BestAfter(1, [&] { store.ResetToBytes(bytes.data(), bytes.size()); },
                                   transform);
    double t = 1e300;
    for (int round = 0; round < 5; ++round) {  // alternation: a busy machine slows both
      copy = std::min(copy, BestSeconds(1, copyOnce));
      t = std::min(t, BestAfter(1, [&] { store.ResetToBytes(bytes.data(), bytes.size()); },
                                transform));
    }
    std::printf("%s over 256 MiB through Transform: %.1f ms, %.2fx memcpy (target <= 1.5x); "
                "the first in a new store %.1f ms, %.2fx memcpy into fresh memory\n", op.name,
                t * 1e3, t / copy, first * 1e3, first / freshCopy);
  }
  std::printf("  memcpy 256 MiB: %.1f ms, into freshly allocated memory %.1f ms\n", copy * 1e3,
              freshCopy * 1e3);
}

// Exact search span by span, carrying the last (needle - 1) bytes across each span edge;
// the offset of the first match, or -1.
int64_t FindInSpans(const ByteStore& store, const uint8_t* needle, size_t m) {
  std::vector<uint8_t> carry;  // the last m - 1 bytes before the span
  std::vector<uint8_t> edge;
  int64_t at = 0, found = -1;
  store.ForEachSpan(0, store.Length(), [&](const uint8_t* p, size_t n) {
    edge.assign(carry.begin(), carry.end());
    edge.insert(edge.end(), p, p + std::min(n, m - 1));
    if (const void* hit = memmem(edge.data(), edge.size(), needle, m)) {
      found = at - int64_t(carry.size()) + (static_cast<const uint8_t*>(hit) - edge.data());
      return false;
    }
    if (const void* hit = memmem(p, n, needle, m)) {
      found = at + (static_cast<const uint8_t*>(hit) - p);
      return false;
    }
    if (n >= m - 1) {
      carry.assign(p + n - (m - 1), p + n);
    } else {  // a short span: the carry is what came before it and the span
      carry.insert(carry.end(), p, p + n);
      carry.erase(carry.begin(), carry.end() - std::min(carry.size(), m - 1));
    }
    at += int64_t(n);
    return true;
  });
  return found;
}

uint32_t CrcOfSpans(const ByteStore& store) {
  Crc32 crc;
  store.ForEachSpan(0, store.Length(), [&](const uint8_t* p, size_t n) {
    crc.Update(p, n);
    return true;
  });
  return crc.Value();
}

// CRC-32 of 1 GiB: over one flat buffer, span by span from the add store (the bytes in
// memory), and span by span from a file held in memory (through the page cache). Then an
// exact search of the same bytes, memmem over the flat buffer against span by span.
void CrcAndSearch() {
  const std::vector<uint8_t> bytes = RandomBytes(size_t(kGiB));
  ByteStore inMemory;
  inMemory.ResetToBytes(bytes.data(), bytes.size());
  ByteStore fromFile;
  fromFile.ResetToSource(std::make_unique<MemoryFile>(bytes.data(), kGiB));
  uint32_t flatValue = 0, storeValue = 0, fileValue = 0;
  double flat = 1e300, store = 1e300, file = 1e300;
  for (int round = 0; round < 3; ++round) {  // alternation: a busy machine slows all three
    flat = std::min(flat, BestSeconds(1, [&] {
      Crc32 crc;
      crc.Update(bytes.data(), bytes.size());
      flatValue = crc.Value();
    }));
    store = std::min(store, BestSeconds(1, [&] { storeValue = CrcOfSpans(inMemory); }));
    file = std::min(file, BestSeconds(1, [&] { fileValue = CrcOfSpans(fromFile); }));
  }
  const bool same = flatValue == storeValue && flatValue == fileValue;
  // An exact search for 8 bytes that occur only near the end.
  const uint8_t needle[] = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};
  const int64_t plant = kGiB - 1000;
  inMemory.Replace(plant, 8, needle, 8);
  std::vector<uint8_t> flatCopy(bytes);
  std::memcpy(flatCopy.data() + plant, needle, 8);
  int64_t flatHit = -1, storeHit = -1;
  double flatSearch = 1e300, storeSearch = 1e300;
  for (int round = 0; round < 3; ++round) {
    flatSearch = std::min(flatSearch, BestSeconds(1, [&] {
      const void* hit = memmem(flatCopy.data(), flatCopy.size(), needle, 8);
      flatHit = hit ? static_cast<const uint8_t*>(hit) - flatCopy.data() : -1;
    }));
    storeSearch = std::min(storeSearch, BestSeconds(1, [&] { storeHit = FindInSpans(inMemory, needle, 8); }));
  }
  std::printf("CRC-32 of 1 GiB: flat buffer %.1f ms; through the store %.1f ms, %.2fx (target "
              "<= 1.25x); from a file in memory %.1f ms, %.2fx%s\n", flat * 1e3, store * 1e3,
              store / flat, file * 1e3, file / flat, same ? "" : "  VALUES DIFFER");
  std::printf("exact search of 1 GiB: memmem over a flat buffer %.1f ms; span by span through "
              "the store %.1f ms, %.2fx (target <= 1.25x)%s\n", flatSearch * 1e3,
              storeSearch * 1e3, storeSearch / flatSearch,
              flatHit == plant && storeHit == plant ? "" : "  MATCHES DIFFER");
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::TypingAndFill();
  orvel::bench::Transforms();
  orvel::bench::CrcAndSearch();
}
