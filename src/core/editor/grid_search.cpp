// Find, Replace and Go to on the grid (see grid_search.h).
#include "core/editor/grid_search.h"

#include <algorithm>
#include <new>

namespace orvel {

// Turns dialog text into patterns, scans the grid's bytes for them and applies the outcome through
// the grid's own operations; nothing is kept here between calls. A single search starts beside the
// caret and ends in SelectMatch, so the next one sets out from the match just selected. Replacing
// one match first checks that the selection matches the pattern, while replacing all lists the
// offsets before a byte is written. Both leave the change itself to the grid and pass a refusal on
// to the caller.
bool MakeSearchPattern(std::string_view text, PatternKind kind, bool matchCase, SearchPattern* out) {
  if (kind == PatternKind::kHex) return ParseHexPattern(text, out);
  *out = TextPattern(text, matchCase);
  return !out->empty();
}

// Empty text gives false here too. With an empty replacement ReplaceAndFindNext only searches, and
// ReplaceAll reports failed.
bool MakeReplacement(std::string_view text, PatternKind kind, SearchPattern* out) {
  return MakeSearchPattern(text, kind, true, out);
}

void SelectMatch(Grid& grid, int64_t offset, size_t length, bool wrapped) {
  // The end is inclusive: offset 10 and length 4 give 13, which fits only if the buffer holds at
  // least 14 bytes.
  const int64_t end = offset + int64_t(length) - 1;
  if (offset < 0 || length == 0 || end >= grid.Length()) return;
  grid.SelectRange(offset, end);
  grid.WriteCaretStatus(wrapped ? kWrappedNote : nullptr);
}

SearchHit FindFromCaret(Grid& grid, const SearchPattern& pattern, SearchDirection direction,
                        const SearchOptions& options) {
  const int64_t caret = grid.state().caret;
  // The caret sits on the first cell of a selected match, so starting on it would find the same
  // match again. One step is enough, and lets overlapping matches be found in turn. Backward from
  // cell 0 the start is -1, outside the buffer.
  const int64_t start = direction == SearchDirection::kForward ? caret + 1 : caret - 1;
  const SearchHit hit = FindWrapped(grid.bytes(), pattern, start, direction, options);
  if (hit.found()) SelectMatch(grid, hit.offset, pattern.size(), hit.wrapped);
  return hit;
}

bool SelectionIsMatch(const Grid& grid, const SearchPattern& pattern) {
  const GridState& s = grid.state();
  // In an empty buffer selEnd and the length are both 0, so this also returns before any read.
  if (pattern.empty() || s.selStart < 0 || s.selEnd >= grid.Length()) return false;
  if (int64_t(s.selEnd) - s.selStart + 1 != int64_t(pattern.size())) return false;
  std::vector<uint8_t> bytes(pattern.size());
  return grid.bytes().Read(s.selStart, bytes.data(), bytes.size()) && pattern.MatchesAt(bytes.data());
}

ReplaceStep ReplaceAndFindNext(Grid& grid, const SearchPattern& pattern,
                               const SearchPattern& replacement, SearchDirection direction,
                               const SearchOptions& options) {
  ReplaceStep step;
  // When the selection is not yet a match, the call only finds one; the next call can then replace
  // it.
  if (replacement.empty() || !SelectionIsMatch(grid, pattern)) {
    step.next = FindFromCaret(grid, pattern, direction, options);
    return step;
  }
  const int64_t at = grid.state().selStart;
  if (replacement.size() == pattern.size()) {
    std::vector<uint8_t> bytes(pattern.size());
    grid.bytes().Read(at, bytes.data(), bytes.size());
    ApplyReplacement(bytes.data(), replacement);
    step.replaced = grid.ReplaceBytes(at, bytes.data(), bytes.size());
    step.next = FindFromCaret(grid, pattern, direction, options);
    return step;
  }
  // Another length: "??" keeps the old byte where there is one. The search goes on past the
  // replacement (forward) or before it, so it never finds its own output.
  std::vector<uint8_t> bytes(replacement.size(), 0);
  grid.bytes().Read(at, bytes.data(), std::min(bytes.size(), pattern.size()));
  ApplyReplacement(bytes.data(), replacement);
  step.replaced = grid.SpliceBytes(at, int64_t(pattern.size()), bytes.data(), bytes.size());
  if (!step.replaced) {
    step.next = FindFromCaret(grid, pattern, direction, options);
    return step;
  }
  // For a match at 100 replaced by 6 bytes, the search goes on from 106 forward or from 99
  // backward.
  const int64_t start = direction == SearchDirection::kForward ? at + int64_t(bytes.size()) : at - 1;
  step.next = FindWrapped(grid.bytes(), pattern, start, direction, options);
  if (step.next.found()) {
    SelectMatch(grid, step.next.offset, pattern.size(), step.next.wrapped);
  } else {
    grid.SelectRange(at, at + int64_t(bytes.size()) - 1);
  }
  return step;
}

ReplaceAllResult ReplaceAll(Grid& grid, const SearchPattern& pattern,
                            const SearchPattern& replacement, const SearchOptions& options) {
  ReplaceAllResult result;
  if (replacement.empty()) {
    result.failed = true;
    return result;
  }
  MatchList matches;
  try {
    matches = ListMatches(grid.bytes(), pattern, options);
  } catch (const std::bad_alloc&) {  // more matches than memory for their offsets
    result.failed = true;
    return result;
  }
  // A cancelled scan may have listed some matches; they are dropped, so it is never a partial
  // replacement.
  if (matches.cancelled) {
    result.cancelled = true;
    return result;
  }
  if (matches.offsets.empty()) return result;

  if (replacement.size() != pattern.size()) {
    // Every match found first, then all replaced in one change: the replacement's own bytes
    // are never searched.
    const int64_t m = int64_t(pattern.size()), n = int64_t(replacement.size());
    const uint8_t* mask = replacement.IsExact() ? nullptr : replacement.mask.data();
    if (!grid.ReplaceAtResized(matches.offsets, m, replacement.value.data(), mask, replacement.size())) {
      result.declined = true;
      return result;
    }
    result.replaced = int64_t(matches.offsets.size());
    // The offsets date from before the change, and each earlier replacement moved the last one by
    // n - m. Matches at 10, 20 and 30 with m = 2 and n = 5 put it at 30 + 2 * 3 = 36.
    const int64_t last = matches.offsets.back() + (result.replaced - 1) * (n - m);
    SelectMatch(grid, last, replacement.size(), false);
    return result;
  }

  // kOutside lands in the default case and is reported as failed, apart from a change the user
  // declined.
  switch (WriteReplacements(grid, matches.offsets, replacement)) {
    case WriteResult::kWritten:
      break;
    case WriteResult::kDeclined:
      result.declined = true;
      return result;
    default:
      result.failed = true;
      return result;
  }
  result.replaced = int64_t(matches.offsets.size());
  SelectMatch(grid, matches.offsets.back(), pattern.size(), false);
  return result;
}

WriteResult WriteReplacements(Grid& grid, const std::vector<int64_t>& offsets,
                              const SearchPattern& replacement) {
  const int64_t length = grid.Length();
  const int64_t m = int64_t(replacement.size());
  // Every offset is checked before anything is written, so one bad offset leaves the whole buffer
  // as it was.
  for (int64_t offset : offsets)
    if (offset < 0 || m > length || offset > length - m) return WriteResult::kOutside;
  if (offsets.empty() || m == 0) return WriteResult::kWritten;
  // Written in place, one step of the undo history; "??" keeps the byte that is there.
  const uint8_t* mask = replacement.IsExact() ? nullptr : replacement.mask.data();
  return grid.ReplaceAt(offsets, replacement.value.data(), mask, replacement.size())
             ? WriteResult::kWritten
             : WriteResult::kDeclined;
}

void GoToOffset(Grid& grid, int64_t offset) {
  if (offset < 0 || offset >= grid.Length()) return;
  grid.GoToCell(offset);
  grid.WriteCaretStatus();
}

}  // namespace orvel
