// Find, Replace and Go to on the grid (see grid_search.h).
#include "core/grid_search.h"

#include <algorithm>
#include <new>

namespace orvel {

bool MakeSearchPattern(std::string_view text, PatternKind kind, bool matchCase, SearchPattern* out) {
  // A hex pattern takes no notice of matchCase. For text, *out is overwritten even when the result
  // is empty and false is returned.
  if (kind == PatternKind::kHex) return ParseHexPattern(text, out);
  *out = TextPattern(text, matchCase);
  return !out->empty();
}

bool MakeReplacement(std::string_view text, PatternKind kind, SearchPattern* out) {
  return MakeSearchPattern(text, kind, true, out);
}

void SelectMatch(Grid& grid, int64_t offset, size_t length, bool wrapped) {
  const int64_t end = offset + int64_t(length) - 1;
  if (offset < 0 || length == 0 || end >= grid.Length()) return;
  grid.SelectRange(static_cast<int32_t>(offset), static_cast<int32_t>(end));
  grid.WriteCaretStatus(wrapped ? kWrappedNote : nullptr);
}

SearchHit FindFromCaret(Grid& grid, const SearchPattern& pattern, SearchDirection direction,
                        const SearchOptions& options) {
  const int64_t caret = grid.state().caret;
  // Not clamped here: a caret at 0 going backward gives -1, and one on the last cell going forward
  // gives Length().
  const int64_t start = direction == SearchDirection::kForward ? caret + 1 : caret - 1;
  const SearchHit hit = FindWrapped(grid.bytes(), pattern, start, direction, options);
  if (hit.found()) SelectMatch(grid, hit.offset, pattern.size(), hit.wrapped);
  return hit;
}

bool SelectionIsMatch(const Grid& grid, const SearchPattern& pattern) {
  const GridState& s = grid.state();
  // The selEnd test also turns away an empty buffer, where selStart and selEnd are both 0 and
  // would otherwise count as one selected cell.
  if (pattern.empty() || s.selStart < 0 || s.selEnd >= grid.Length()) return false;
  // selEnd is inclusive, hence the + 1: cells 4 to 7 are 4 bytes. Widening before the subtraction
  // keeps the sum out of 32-bit arithmetic.
  if (int64_t(s.selEnd) - s.selStart + 1 != int64_t(pattern.size())) return false;
  std::vector<uint8_t> bytes(pattern.size());
  return grid.bytes().Read(s.selStart, bytes.data(), bytes.size()) && pattern.MatchesAt(bytes.data());
}

ReplaceStep ReplaceAndFindNext(Grid& grid, const SearchPattern& pattern,
                               const SearchPattern& replacement, SearchDirection direction,
                               const SearchOptions& options) {
  ReplaceStep step;
  if (replacement.size() == pattern.size() && SelectionIsMatch(grid, pattern)) {
    const GridState& s = grid.state();
    std::vector<uint8_t> bytes(pattern.size());
    grid.bytes().Read(s.selStart, bytes.data(), bytes.size());
    ApplyReplacement(bytes.data(), replacement);
    step.replaced = grid.ReplaceBytes(s.selStart, bytes.data(), bytes.size());
  }
  step.next = FindFromCaret(grid, pattern, direction, options);
  return step;
}

ReplaceAllResult ReplaceAll(Grid& grid, const SearchPattern& pattern,
                            const SearchPattern& replacement, const SearchOptions& options) {
  ReplaceAllResult result;
  if (replacement.size() != pattern.size()) {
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
  if (matches.cancelled) {
    result.cancelled = true;
    return result;
  }
  if (matches.offsets.empty()) return result;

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
  // All offsets are checked before the first write, so one bad offset leaves the buffer untouched.
  // Comparing with length - m avoids a sum that could overflow: 10 bytes and m = 4 allow offsets 0
  // to 6.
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
  grid.GoToCell(static_cast<int32_t>(offset));
  grid.WriteCaretStatus();
}

}  // namespace orvel
