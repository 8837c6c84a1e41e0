// ChangeLog: where the latest changes to a store began, so that a reader that decoded the
// bytes at some generation (the comparison's count) can redo only what lies after the lowest
// change since then.
//
// Each note covers one operation: the store's generation before and after it and the lowest
// position it may have changed (anything from there on, lengths included). A reader asks with
// the generation it last saw; the notes must chain from there to the current generation
// without a gap. A write that was not noted breaks the chain, and the answer is then 0: all
// of it may have changed. So a missing note costs time, never a wrong answer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace orvel {

class ChangeLog {
 public:
  static constexpr size_t kKept = 64;

  void Note(uint64_t before, uint64_t after, int64_t from) {
    if (before == after) return;
    notes_.push_back({before, after, std::max<int64_t>(from, 0)});
    if (notes_.size() > kKept) notes_.pop_front();
  }

  // The lowest position changed between generation `since` and `now`; INT64_MAX when they are
  // the same, 0 when the notes do not reach back to `since`.
  int64_t LowestSince(uint64_t since, uint64_t now) const {
    int64_t lowest = INT64_MAX;
    uint64_t at = now;
    auto it = notes_.rbegin();
    while (at != since) {
      // The note that ended at `at`; notes of operations nested in it are passed over.
      it = std::find_if(it, notes_.rend(), [at](const Note_& n) { return n.after == at; });
      if (it == notes_.rend()) return 0;
      lowest = std::min(lowest, it->from);
      at = it->before;
    }
    return lowest;
  }

 private:
  struct Note_ {
    uint64_t before;
    uint64_t after;
    int64_t from;
  };
  std::deque<Note_> notes_;
};

}  // namespace orvel
