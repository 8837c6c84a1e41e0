// ByteStore: the one owner of the document's bytes. The grid and every feature read and write
// the document through it; nothing else holds a pointer into the bytes.
//
// Reads: the length, a generation that changes with every edit (so a reader can tell whether
// what it decoded is still current without comparing bytes or addresses), a copy of a range
// into a caller's buffer, and a walk over a range span by span.
//
// Writes: replace a range by other bytes (of any length), insert, erase, fill a range with one
// value, and transform a range (the byte operations). Each write bumps the generation. A
// write that cannot be made (a range outside the document, memory exhausted) returns false
// and leaves the content as it was.
//
// The bytes are held as pieces over the file, an add store and runs of one value: the piece
// store (piece_store.h), whose calls are documented there. Positions and lengths are 64-bit
// throughout.
#pragma once

#include "core/store/piece_store.h"

namespace orvel {

class ByteStore final : public PieceStore {
 public:
  using PieceStore::PieceStore;
};

}  // namespace orvel
