// Byte search over a buffer: search patterns (hex bytes with wildcards, or text with optional
// ASCII case folding), forward and backward scans with one wrap, counting, and the plan and
// writes of Replace all. Offsets and lengths are 64-bit so that a buffer model larger than
// the grid's can reuse the scans.
//
// Every pattern position is a (value, mask) pair: a byte b matches when (b & mask) == value.
// An exact byte has mask 0xFF, an ASCII letter that matches either case 0xDF, a wildcard 0x00.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace orvel {

class ByteStore;

constexpr uint8_t kExactMask = 0xFF;
constexpr uint8_t kFoldMask = 0xDF;  // clears the ASCII case bit
constexpr uint8_t kAnyMask = 0x00;

struct SearchPattern {
  std::vector<uint8_t> value;
  std::vector<uint8_t> mask;  // same length as value

  size_t size() const { return value.size(); }
  bool empty() const { return value.empty(); }
  // Every position compares whole bytes: a plain byte string.
  bool IsExact() const;
  // The pattern matches the size() bytes at p.
  bool MatchesAt(const uint8_t* p) const;
};

// Hex bytes: pairs of hexadecimal digits in either case, "??" for any byte, spaces between
// bytes ("DE AD ?? EF", "dead??ef"). False, with out emptied, for an empty text, an odd
// number of digits in a group, a lone '?' or any other character.
bool ParseHexPattern(std::string_view text, SearchPattern* out);
// Text: the bytes as they stand. Without matchCase, ASCII letters match either case.
SearchPattern TextPattern(std::string_view text, bool matchCase);

// Text as the bytes of each character in an encoding, with the bytes of the character in its
// other case (empty when it has none, or when they are not as long). Without matchCase a
// character matches either case where its two forms differ in at most one bit of each byte,
// as ASCII letters do in ASCII, UTF-8, UTF-16 and EBCDIC, and many accented letters in UTF-8
// and the single-byte code pages; any other character matches as given.
struct EncodedChar {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> otherCase;
};
SearchPattern EncodedTextPattern(const std::vector<EncodedChar>& chars, bool matchCase);

// Progress of a long scan, called once per chunk with the bytes examined so far and the
// bytes to examine in all. Returning false stops the scan; its result is then "cancelled".
using SearchProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Scans examine the buffer in chunks of this many start positions; neighbouring chunks
// overlap by the pattern's length - 1 bytes, so a match across a chunk edge is found.
constexpr size_t kSearchChunkBytes = size_t{4} << 20;
// Scans of a store read it in sequential blocks of at least this many bytes.
constexpr size_t kSearchBlockBytes = size_t{4} << 20;

struct SearchOptions {
  size_t chunkBytes = kSearchChunkBytes;  // values below 1 count as 1
  SearchProgress progress;                // may be empty
};

enum class SearchDirection { kForward, kBackward };

struct SearchHit {
  int64_t offset = -1;  // first byte of the match, -1 when none
  bool wrapped = false;  // found after passing the buffer's end (or start, backward)
  bool cancelled = false;
  bool found() const { return offset >= 0; }
};

// Lowest offset >= from where the pattern matches wholly inside the buffer, or -1 (also for
// an empty pattern). No chunking, no progress.
int64_t FindFirst(std::span<const uint8_t> data, const SearchPattern& pattern, int64_t from);
// Highest offset <= from where the pattern matches wholly inside the buffer, or -1.
int64_t FindLast(std::span<const uint8_t> data, const SearchPattern& pattern, int64_t from);

// The next match from start in the direction: forward from start to the end, then once more
// from the buffer's start up to start - 1 (or backward from start to 0, then from the end down
// to start + 1). A start outside the buffer goes straight to the wrapped part.
SearchHit FindWrapped(std::span<const uint8_t> data, const SearchPattern& pattern, int64_t start,
                      SearchDirection direction, const SearchOptions& options = {});
// The same over a store, read in blocks of kSearchBlockBytes or more; a store that cannot be
// read ends the scan as cancelled.
SearchHit FindWrapped(const ByteStore& store, const SearchPattern& pattern, int64_t start,
                      SearchDirection direction, const SearchOptions& options = {});

// Non-overlapping matches from the start of the buffer, left to right: each match begins at or
// after the end of the one before.
struct MatchList {
  std::vector<int64_t> offsets;
  bool cancelled = false;  // offsets then holds the matches found before the stop
};
struct MatchCount {
  int64_t count = 0;
  bool cancelled = false;
};
MatchCount CountMatches(std::span<const uint8_t> data, const SearchPattern& pattern,
                        const SearchOptions& options = {});
MatchList ListMatches(std::span<const uint8_t> data, const SearchPattern& pattern,
                      const SearchOptions& options = {});
MatchCount CountMatches(const ByteStore& store, const SearchPattern& pattern,
                        const SearchOptions& options = {});
MatchList ListMatches(const ByteStore& store, const SearchPattern& pattern,
                      const SearchOptions& options = {});

// The bytes a replacement leaves at p: its value where its mask is 0xFF, the byte that is
// there where it is a wildcard. replacement.size() bytes are written.
void ApplyReplacement(uint8_t* p, const SearchPattern& replacement);
// Writes the replacement over every match of the list, relative to base (the buffer offset of
// out[0]); the matches must lie inside out.
void ApplyReplacements(std::span<uint8_t> out, int64_t base, const std::vector<int64_t>& offsets,
                       const SearchPattern& replacement);

}  // namespace orvel
