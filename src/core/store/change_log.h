// ChangeLog: where the latest changes to a store began, so that a reader that decoded the
// bytes at some generation (the comparison's count) can redo only what lies after the lowest
// change since then.
//
// Each note covers one operation: the store's generation before and after it and the lowest
// position it may have changed (anything from there on, lengths included), and, for an
// operation that kept the length, the end of what it changed (INT64_MAX otherwise). A reader asks with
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

  void Note(uint64_t before, uint64_t after, int64_t from, int64_t to = INT64_MAX) {
    if (before == after) return;
    notes_.push_back({before, after, std::max<int64_t>(from, 0), std::max(to, from)});
    if (notes_.size() > kKept) notes_.pop_front();
  }

  // The lowest position changed between generation `since` and `now`; INT64_MAX when they are
  // the same, 0 when the notes do not reach back to `since`.
  int64_t LowestSince(uint64_t since, uint64_t now) const { return RangeSince(since, now).from; }

  // The range that may have changed between generation `since` and `now`: [from, to), the
  // union of the notes' ranges ({INT64_MAX, INT64_MAX} when nothing changed, {0, INT64_MAX}
  // when the notes do not reach back). The union holds in today's positions: a change of
  // length reaches to the end, so it covers whatever moved after it.
  struct Range {
    int64_t from;
    int64_t to;
  };
  Range RangeSince(uint64_t since, uint64_t now) const {
    Range r{INT64_MAX, INT64_MAX};
    bool any = false;
    uint64_t at = now;
    auto it = notes_.rbegin();
    while (at != since) {
      // The note that ended at `at`; notes of operations nested in it are passed over.
      it = std::find_if(it, notes_.rend(), [at](const Note_& n) { return n.after == at; });
      if (it == notes_.rend()) return {0, INT64_MAX};
      r.from = std::min(r.from, it->from);
      r.to = any ? std::max(r.to, it->to) : it->to;
      any = true;
      at = it->before;
    }
    return r;
  }

 private:
  struct Note_ {
    uint64_t before;
    uint64_t after;
    int64_t from;
    int64_t to;
  };
  std::deque<Note_> notes_;
};

}  // namespace orvel
