/*
 * Describes a store's content for a save, turning its pieces into spans and giving a reader over
 * the store.
 */
#include "core/save/save_content.h"

#include "core/store/piece_store.h"

namespace orvel {

SaveContent ContentOfStore(const ByteStore& store, bool fromTarget) {
  SaveContent c;
  c.length = store.Length();
  PieceList pieces;
  // If the pieces cannot be listed, spans stays empty and everything counts as new.
  if (fromTarget && store.Pieces(0, c.length, &pieces)) {
    for (const Piece& piece : pieces) {
      const int64_t from = piece.kind() == Piece::kSource ? piece.offset() : -1;
      if (!c.spans.empty() && from < 0 && c.spans.back().sourceOffset < 0)
        c.spans.back().length += piece.length;  // neighbours from memory or runs: one span
      else
        c.spans.push_back({from, piece.length});
    }
  }
  // Holds the store by reference, so the store must outlive the result.
  c.read = [&store](int64_t offset, uint8_t* out, size_t n) { return store.Read(offset, out, n); };
  return c;
}

}  // namespace orvel
