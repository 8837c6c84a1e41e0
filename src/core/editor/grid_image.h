// The stored image of a GridState: 596 bytes, little-endian, at fixed offsets. It is kept in
// the settings file (key "Struct" of section "Grid") and so is a file format.
#pragma once

#include <array>
#include <cstdint>

#include "core/editor/grid_state.h"

namespace orvel {

constexpr size_t kGridImageSize = 596;
using GridImage = std::array<uint8_t, kGridImageSize>;

// Writes every stored field at its offset, and the buffer's length (which the store holds,
// not the record) as its 32-bit field, narrowed to that field's range. Handle slots (buffer,
// font, clipboard block, atlas DC and bitmap) and reserved bytes are written as 0.
GridImage EncodeGridImage(const GridState& state, int64_t dataLength);

// Copies the stored fields of an image into the record, except the handle slots and the
// buffer's length, which the record does not hold. The reset fields are copied too; the grid's
// creation resets them afterwards. Then repairs the setting fields (RepairGridSettings).
void DecodeGridImage(const GridImage& image, GridState& state);

// Brings setting fields that break the grid's invariants back to sound values:
// viewMode above 3 becomes Hex; a column count outside 1..kMaxColumns gets its mode's
// default; digitsPerCell gets the fixed counts 2, 3, 8, 1; columns is set to
// columnsByMode[viewMode]; asciiPaneEnabled and asciiView become 0 or 1 (any non-zero value
// is on); a fileName without a NUL is emptied. Colours, derived and runtime fields are left
// alone. Returns true when anything was changed.
bool RepairGridSettings(GridState& state);

// The state a new start of the program begins with, whatever the stored image held: caret,
// selection, anchor, first row, digit and any typed edit at 0, and the buffer unmodified
// (a stored "modified" belongs to the buffer of the run that stored it, which is gone).
void ResetForNewStart(GridState& state);

// The stored font description (the platform's LOGFONTA, 60 bytes): height, width,
// escapement, orientation and weight as 32-bit values at offsets 0 to 19, eight one-byte
// fields, then the face name of 32 characters at offset 28.
constexpr size_t kFontImageSize = 60;
using FontImage = std::array<uint8_t, kFontImageSize>;
// A grid font is upright: escapement and orientation (a rotated font, whose rows the grid
// cannot lay out) become 0; a face name without its NUL gets one in its last character.
// Returns true when anything was changed.
bool RepairFontImage(FontImage& font);

}  // namespace orvel
