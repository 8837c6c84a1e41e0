// The structure's colours in the grid: each leaf's cells get a soft background, its neighbour
// at the same depth an alternate one (as Kaitai's web IDE colours a file), an error its own.
// The colours are blended with the grid's own background from the settings, so the grid's
// text stays as readable as it is on that background. The grid paints selection, differences
// and bookmarks over them; only cells in their normal state take a field colour.
#pragma once

#include <cstdint>
#include <vector>

namespace orvel::ksy {

class Tree;

// Index into the palette: 0 is no field; 1..kFieldHues are the field shades, then an error's.
constexpr int kFieldHues = 6;
constexpr int kFieldShadeCount = kFieldHues + 1;
constexpr uint8_t kErrorShade = uint8_t(kFieldShadeCount);

// The shade of a leaf at depth, index-th among its siblings.
uint8_t FieldShade(int depth, int64_t index, bool error);

// The shade's background over the grid's background (both 0x00BBGGRR); the background itself
// for shade 0.
uint32_t ShadeColour(uint8_t shade, uint32_t background);

// Marks the cells of [offset, offset + size) that fall in [from, from + cells.size()).
void MarkShade(int64_t from, std::vector<uint8_t>& cells, int64_t offset, int64_t size,
               uint8_t shade);

// The shades of a range of cells from a tree, computed in one pass over the leaves there and
// kept until the tree, the bytes' generation or the range changes: a paint asks for its
// visible range, and paints of the same range cost a lookup.
class FieldShades {
 public:
  // Shades of cells [from, to); the pointer stays valid until the next call or Clear.
  const uint8_t* Cells(const Tree& tree, uint64_t generation, int64_t from, int64_t to);
  void Clear();
  // How many times the leaves were walked (for tests of the cache).
  int64_t walks() const { return walks_; }

 private:
  const Tree* tree_ = nullptr;
  uint64_t generation_ = 0;
  int64_t from_ = 0;
  int64_t to_ = -1;
  std::vector<uint8_t> cells_;
  int64_t walks_ = 0;
};

}  // namespace orvel::ksy
