// The grid's side of Find, Replace and Go to: the dialogs' texts made into patterns, and what
// a search, a replacement or a jump does to the caret, the selection, the status text and the
// buffer. The scans themselves are in search.h, the Go to notation in address_parse.h.
#pragma once

#include <string_view>
#include <vector>

#include "core/editor/grid.h"
#include "core/analysis/search.h"

namespace orvel {

enum class PatternKind { kHex, kText };

// The note the status text gets after a search that passed the buffer's end or start.
constexpr char kWrappedNote[] = "  (search wrapped)";

// "Find what": hex bytes (false when not a valid hex byte string) or text (false when empty).
bool MakeSearchPattern(std::string_view text, PatternKind kind, bool matchCase, SearchPattern* out);
// "Replace with": hex bytes where "??" keeps the byte that is there, or text taken exactly.
bool MakeReplacement(std::string_view text, PatternKind kind, SearchPattern* out);

// Selects offset..offset + length - 1 with the caret on its first cell, brought into view,
// and writes the status text, with kWrappedNote when wrapped.
void SelectMatch(Grid& grid, int64_t offset, size_t length, bool wrapped);

// The next match from the caret: forward from the cell after it, backward from the cell
// before it, wrapping once. A match is selected (SelectMatch); otherwise nothing moves.
SearchHit FindFromCaret(Grid& grid, const SearchPattern& pattern, SearchDirection direction,
                        const SearchOptions& options = {});

// The selection is exactly one match of the pattern.
bool SelectionIsMatch(const Grid& grid, const SearchPattern& pattern);

// Replace: when the selection is a match, writes the replacement over it as one change
// (ReplaceBytes, or SpliceBytes for a replacement of another length, which changes the
// buffer's length), then finds the next match: from the caret for one of the same length,
// otherwise past the replacement forward or before it backward, so the replacement's own bytes
// are not found. Where none is found the replacement stays selected.
struct ReplaceStep {
  bool replaced = false;
  SearchHit next;
};
ReplaceStep ReplaceAndFindNext(Grid& grid, const SearchPattern& pattern,
                               const SearchPattern& replacement, SearchDirection direction,
                               const SearchOptions& options = {});

// Replace all: every non-overlapping match from the start of the buffer, found first and then
// written as one change (WriteReplacements, or Grid::ReplaceAtResized for a replacement of
// another length), so the replacement's own bytes are never searched; the last replacement is
// then selected. Nothing changes when the scan was cancelled, when the user declined a change
// too large to be undone (or the store could not make it), or (failed) when the replacement
// is empty or memory for the matches' offsets ran out.
struct ReplaceAllResult {
  int64_t replaced = 0;
  bool cancelled = false;
  bool declined = false;
  bool failed = false;
};
ReplaceAllResult ReplaceAll(Grid& grid, const SearchPattern& pattern,
                            const SearchPattern& replacement, const SearchOptions& options = {});

// Writes the replacement over each of the matches (offsets into the buffer) in place as one
// change, one step of the undo history (Grid::ReplaceAt), so it sets modified and repaints
// the range from the first match to the end of the last.
enum class WriteResult {
  kWritten,
  kOutside,   // a match does not lie inside the buffer; nothing written
  kDeclined,  // the user declined a change too large to be undone; nothing written
};
WriteResult WriteReplacements(Grid& grid, const std::vector<int64_t>& offsets,
                              const SearchPattern& replacement);

// Go to: the caret on the cell, the selection collapsed to it, brought into view, and the
// status text written. Ignored for an offset outside the buffer.
void GoToOffset(Grid& grid, int64_t offset);

}  // namespace orvel
