// The changes the Win32 layer makes to the grid's record: a new grid's buffer, the stored
// settings image, the Settings dialog's column counts and colours, the file name and the
// view and save flags. Each keeps the invariants of GridState, so no caller outside the core
// writes a field itself.
#include <cstring>

#include "core/editor/grid.h"
#include "core/editor/grid_image.h"

namespace orvel {

void Grid::InstallFreshBuffer(std::unique_ptr<uint8_t[]> block) {
  if (block) std::memset(block.get(), kFreshByte, kFreshBufferLength);
  const size_t length = block ? kFreshBufferLength : 0;
  bytes_.ResetToBlock(std::move(block), length);
  ResetForNewStart(s_);  // also unmodified: a fresh buffer has no edits
  StartNewContent();
}

void Grid::LoadStoredImage(const GridImage& image) { DecodeGridImage(image, s_); }

bool Grid::SetColumnCounts(const int32_t (&counts)[kEditableColumnModes]) {
  for (int32_t c : counts) {
    if (c < 1 || c > kMaxColumns) return false;
  }
  for (int m = 0; m < kEditableColumnModes; ++m) s_.columnsByMode[m] = counts[m];
  s_.columns = s_.columnsByMode[s_.viewMode];
  return true;
}

Colour& Grid::ColourField(GridColour which) {
  switch (which) {
    case GridColour::kTextNormal: return s_.textNormal;
    case GridColour::kTextSelected: return s_.textSelected;
    case GridColour::kBackNormal: return s_.backNormal;
    case GridColour::kBackSelected: return s_.backSelected;
    case GridColour::kAsciiTextNormal: return s_.asciiTextNormal;
    case GridColour::kAsciiTextSelected: return s_.asciiTextSelected;
    case GridColour::kAsciiBackNormal: return s_.asciiBackNormal;
    case GridColour::kAsciiBackSelected: break;
  }
  return s_.asciiBackSelected;
}

Colour Grid::GetColour(GridColour which) const {
  return const_cast<Grid*>(this)->ColourField(which);
}

void Grid::SetColour(GridColour which, Colour value) { ColourField(which) = value; }

void Grid::SetFileName(const char* name) {
  const size_t n = strnlen(name, kPathSize - 1);
  std::memmove(s_.fileName, name, n);
  s_.fileName[n] = '\0';
}

}  // namespace orvel
