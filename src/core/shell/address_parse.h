// The Go to field: an address typed as text, read against the buffer, its base address and
// the caret. The notation:
//   1F40, 0x1F40   an address in hexadecimal (the default), either case, 0x or 0X optional
//   #8000          an address in decimal
//   +10, -#16      relative to the caret, forward or back (the number hex or #decimal)
//   end, end-10    the last cell, or that many cells before it (end in either case)
// Spaces around the text are ignored; none are allowed inside it. Addresses are base +
// offset: the grid shows offset 0 at the base address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel {

enum class AddressError {
  kNone,
  kNotAnAddress,  // not in the notation, or before the first cell
  kPastEnd,       // after the last cell (every address of an empty buffer)
};

struct AddressResult {
  AddressError error = AddressError::kNotAnAddress;
  int64_t offset = -1;  // the cell, when error is kNone
};

AddressResult ParseGoToAddress(std::string_view text, int64_t base, int64_t caret,
                               int64_t length);

// A start offset into a file (Compare with...): hex with an optional 0x, or decimal after '#',
// spaces around it ignored; at most length (an offset at the end leaves nothing to compare).
// kNotAnAddress for text that is not such a number, kPastEnd beyond the end.
AddressResult ParseStartOffset(std::string_view text, int64_t length);

// "The address is past the end of the buffer (last is 7FFF)" with the buffer's last address.
std::string PastEndMessage(int64_t base, int64_t length);

}  // namespace orvel
