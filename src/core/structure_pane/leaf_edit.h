// Editing a field from the structure pane: the text a user typed for a leaf becomes the bytes
// that replace the leaf's bytes in place, from the leaf's LeafEncoding. Nothing here writes:
// the caller writes the bytes through the grid's normal path (one undo step) when this says
// they fit, and changes nothing when it does not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/structure/structure.h"

namespace orvel::ksy {

// The number of an enum's label: false when the enum has no such label. The pane asks the
// tree's description; tests give a table.
using EnumLabelLookup =
    std::function<bool(const std::string& enumName, const std::string& label, int64_t* value)>;

struct LeafEditResult {
  bool ok = false;
  std::string bytes;  // exactly size bytes when ok
  std::string error;  // why not, for the user, when !ok
};

// Encodes text for a leaf of size bytes:
// - an integer in its width and endianness: decimal (a sign allowed) or 0x hex, refused
//   outside the type's range; an enum by its label or by its number;
// - a float (f4, f8): a decimal number, "nan", "inf", "-inf"; an f4 refuses a finite value
//   beyond its range;
// - a string in its encoding (ASCII, UTF-8, UTF-16LE/BE, ISO-8859-1; text is UTF-8): a
//   shorter one is followed by the terminator and then padded with the pad byte (or more
//   terminators); refused when it does not fit, or when it is shorter and there is no pad
//   byte and no terminator;
// - bytes: hex digits (spaces allowed) of exactly the field's size.
// Bit fields and processed fields are refused.
LeafEditResult EncodeLeafValue(const LeafEncoding& encoding, int64_t size, std::string_view text,
                               const EnumLabelLookup& enumLabels = nullptr);

// The value column's text of a node: a leaf's value (an enum as "label (n)", a string quoted,
// bytes as spaced hex cut after 32 bytes with "..."), an array's element count ("[n]"), an
// error's reason; empty for an object.
std::string NodeValueText(const Node& node);

// The text a leaf's value is edited from (what the edit box starts with): the number, the
// enum's label (or number without one), the string, the bytes as spaced hex.
std::string LeafEditText(const Node& leaf);

}  // namespace orvel::ksy
