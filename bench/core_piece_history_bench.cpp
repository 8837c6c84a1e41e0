// Undo history on pieces, each figure measured in this run against its target:
//   - Fill over 16 GiB of a 64 GiB file and its undo, fresh and after the typing below;
//   - 100,000 bytes typed at random places in a 64 GiB file, each its own step: time per byte
//     and the memory of history and store together per byte;
//   - Replace all of 1,000,000 matches (4 bytes by 5) in 256 MiB, against memmem finding them,
//     and its undo and redo.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_files.h"
#include "bench_timer.h"
#include "core/store/piece_history.h"
#include "core/store/piece_store.h"

namespace orvel::bench {
namespace {

// Both benchmarks edit a ByteStore only through the PieceHistory built on it, so each time covers
// the change to the content and the record kept for undoing it. The first runs fills, scattered
// typing and undos in one 64 GiB store, where the order matters: memory is read between the typing
// and the second fill, and the typed steps are undone last. The second takes one large replacement
// through undo and redo. Failures and missed targets only show in the printed text; the exit
// status stays 0.
constexpr int64_t kGiB = int64_t{1} << 30;

// Takes back its own fill, so the caller goes on with the content it had before. The range starts
// 3 bytes past 8 GiB, off any round boundary, and ends at 24 GiB + 3, so the file must be longer
// than that.
void FillAndUndo(PieceHistory& history, const char* where) {
  const auto t0 = Clock::now();
  const bool filled = history.Fill(8 * kGiB + 3, 16 * kGiB, 0xA5) == PieceHistory::Outcome::kDone;
  const double fill = SecondsSince(t0);
  const auto t1 = Clock::now();
  const bool undone = history.Undo(nullptr);
  const double undo = SecondsSince(t1);
  if (!filled || !undone) std::printf("  (the Fill or its undo failed)\n");
  std::printf("Fill over 16 GiB %s: %.3f ms, its undo %.3f ms (target <= 1 ms each)\n", where,
              fill * 1e3, undo * 1e3);
}

void TypingAndFill() {
  constexpr int kBytes = 100000;
  ByteStore store;
  store.ResetToSource(std::make_unique<ComputedFile>(64 * kGiB));
  PieceHistory history(store);
  history.Clear(true);
  FillAndUndo(history, "in a freshly opened 64 GiB file");
  // The undone fill must not count in the baseline or the step count taken for the typing.
  history.Clear(true);

  const size_t before = store.AllocatedBytes() + history.AllocatedBytes();
  uint64_t x = 88172645463325252ull;
  const auto t0 = Clock::now();
  for (int i = 0; i < kBytes; ++i) {
    // The remainder lies in 0 to 64 GiB - 1, so the offset always names an existing cell. As 64
    // GiB is 2^36, it is simply the low 36 bits.
    const int64_t at = int64_t(NextRandom(&x) % uint64_t(64 * kGiB));
    // One cell typed in the ASCII pane, then the caret moves: a step of its own.
    if (history.BeginTypedCell(at) != PieceHistory::Cover::kAdded ||
        !history.WriteTypedCell(at, uint8_t('A' + i % 26), true)) {
      std::printf("typing failed\n");
      return;
    }
    history.EndTyping();
  }
  const double typing = SecondsSince(t0);
  // Both sizes are read before the second fill, whose own records would otherwise be charged to
  // the typed bytes.
  const size_t storeBytes = store.AllocatedBytes();
  const size_t historyBytes = history.AllocatedBytes();
  const double perByte = double(storeBytes + historyBytes - before) / kBytes;
  // For example, 0.2 s of typing over 100,000 bytes prints as 2.00 us each.
  std::printf("100,000 bytes typed at random places in 64 GiB, each its own step: %.2f us each "
              "(target <= 2), %.1f bytes each in history and store (target <= 64)\n",
              typing / kBytes * 1e6, perByte);
  std::printf("  of those, the history's log: %.1f bytes each (%zu steps, %.1f bytes counted "
              "against the cap each); %zu pieces in the store\n",
              double(historyBytes) / kBytes, history.StepCount(),
              double(history.MemoryUsed()) / kBytes, store.PieceCount());
  // The filled range is a quarter of the file, so about 25,000 of the typed bytes fall inside it
  // and the fill has to remove many pieces instead of one.
  FillAndUndo(history, "after that typing");

  // Undo returns false once no step is left, which ends the loop; 100,000 steps are expected, one
  // for each typed byte.
  const auto t1 = Clock::now();
  int undone = 0;
  while (history.Undo(nullptr)) ++undone;
  std::printf("  the typed steps undone one at a time: %d steps, %.2f us each\n", undone,
              SecondsSince(t1) / undone * 1e6);
}

void ReplaceAllOfAMillion() {
  constexpr size_t kSize = size_t{256} << 20;
  constexpr size_t kMatches = 1000000;
  const uint8_t pattern[] = {0xDE, 0xAD, 0xBE, 0xEF};
  const uint8_t replacement[] = {0x01, 0x02, 0x03, 0x04, 0x05};
  std::vector<uint8_t> bytes(kSize);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < kSize; i += 8) {
    // The mask leaves each byte at 0x3F or below, while all four pattern bytes are above it, so
    // only the planted matches can be found.
    const uint64_t r = NextRandom(&x) & 0x3F3F3F3F3F3F3F3Full;  // never 0xDE or 0xEF
    std::memcpy(bytes.data() + i, &r, 8);
  }
  std::vector<int64_t> offsets;
  const size_t stride = kSize / kMatches;  // 268 bytes apart
  // Offsets come out ascending and disjoint: 7, 275, 543 and so on. The last match starts at
  // 267,999,739, well inside the 268,435,456 bytes.
  for (size_t i = 0; i < kMatches; ++i) {
    std::memcpy(bytes.data() + i * stride + 7, pattern, sizeof pattern);
    offsets.push_back(int64_t(i * stride + 7));
  }

  size_t found = 0;
  const double find = BestSeconds(3, [&] { found = CountWithMemmem(bytes, pattern, sizeof pattern); });
  ByteStore store;
  // The source gets a pointer into bytes, which is declared before the store and so outlives it.
  store.ResetToSource(std::make_unique<MemoryFile>(bytes.data(), int64_t(bytes.size())));
  PieceHistory history(store);
  history.Clear(true);
  // Each replacement adds one byte, so everything behind it moves: the match at 275 ends up at
  // 276, and the content grows by 1,000,000 bytes.
  const ScatteredReplace r{offsets.data(), offsets.size(), 4, replacement, sizeof replacement};
  const auto t0 = Clock::now();
  const bool replaced = history.ReplaceAll(r) == PieceHistory::Outcome::kDone;
  const double replace = SecondsSince(t0);
  // Parts and memory are read before the undo, while the replacement is the latest step.
  const size_t parts = history.LastReplaceAllParts();
  const size_t kept = history.MemoryUsed();
  const auto t1 = Clock::now();
  const bool undone = history.Undo(nullptr);
  const double undo = SecondsSince(t1);
  const auto t2 = Clock::now();
  const bool redone = history.Redo(nullptr);
  const double redo = SecondsSince(t2);
  if (!replaced || !undone || !redone || found != kMatches)
    std::printf("  (replace %d, undo %d, redo %d, %zu matches found)\n", replaced, undone, redone,
                found);
  std::printf("memmem finding 1,000,000 matches in 256 MiB: %.1f ms\n", find * 1e3);
  // The ratio leaves the search out, while the target includes it: a printed 1.80x means about
  // 2.80x if the search takes as long as memmem.
  std::printf("Replace all of them, 4 bytes by 5, given the matches: %.1f ms, %.2fx memmem "
              "(target <= 3x with the search)\n", replace * 1e3, replace / find);
  std::printf("  one step of %zu part(s), %.1f MiB of records\n", parts, double(kept) / (1 << 20));
  std::printf("  its undo %.3f ms (target <= 1 ms), its redo %.1f ms\n", undo * 1e3, redo * 1e3);
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::TypingAndFill();
  orvel::bench::ReplaceAllOfAMillion();
}
