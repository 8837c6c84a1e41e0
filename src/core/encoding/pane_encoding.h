// The text pane in an encoding: which cells of a row begin a character, which continue one and
// which hold a byte that is no character, worked out from the row's bytes and a few before it,
// so that a row shows the same wherever the view starts (in the middle of a UTF-8 or UTF-16
// sequence too). The characters themselves are decoded by the platform; UTF-16 is its own
// units. Encodings are named by their code page number; 0 is the pane as always (printable
// ASCII, the dot for every other byte).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

constexpr uint32_t kAsciiPane = 0;
constexpr uint32_t kCodePageWindows1252 = 1252;
constexpr uint32_t kCodePageOem437 = 437;
constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kCodePageUtf16Le = 1200;
constexpr uint32_t kCodePageUtf16Be = 1201;
constexpr uint32_t kCodePageEbcdic037 = 37;

enum class CellRole : uint8_t {
  kChar,          // the first byte of a character of `length` bytes
  kContinuation,  // a later byte of the character begun in an earlier cell
  kInvalid,       // no character: shown as the dot
};

struct CellLayout {
  CellRole role = CellRole::kInvalid;
  uint8_t length = 1;  // kChar: the character's bytes, 1 to 4
};

// Bytes a layout reads before the first cell and after the last.
constexpr int64_t kLayoutBehind = 3;
constexpr int64_t kLayoutAhead = 3;

// Whether a byte begins a two-byte character of a double-byte code page (the platform's
// IsDBCSLeadByteEx); nullptr: every byte is a character of its own.
using LeadByteTest = bool (*)(uint32_t codePage, uint8_t byte);

// The layout of cells [first, first + n) of a document. bytes holds the document's bytes from
// start (at most kLayoutBehind before first, never before 0) to start + count (as far as
// kLayoutAhead past the cells, where the document has them). out gets n entries.
void LayoutCells(uint32_t codePage, const uint8_t* bytes, size_t count, int64_t start,
                 int64_t first, size_t n, CellLayout* out, LeadByteTest lead = nullptr);

// The UTF-16 units of one character typed, as the bytes of a UTF-16 encoding (LE or BE);
// returns how many bytes (2 or 4) were written to out.
size_t EncodeUtf16(uint32_t codePage, const uint16_t* units, size_t n, uint8_t* out);

bool IsUtf16(uint32_t codePage);

}  // namespace orvel
