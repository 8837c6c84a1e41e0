// PieceStore: not built yet; every call reports failure or emptiness.
#include "core/piece_store.h"

namespace orvel {

int64_t PiecesLength(const PieceList& pieces) {
  int64_t total = 0;
  for (const Piece& p : pieces) total += p.length;
  return total;
}

int64_t AddStoreBytes(const PieceList& pieces) {
  int64_t total = 0;
  for (const Piece& p : pieces)
    if (p.kind() == Piece::kAdd) total += p.length;
  return total;
}

class PieceStore::Impl {};

PieceStore::PieceStore(PieceStoreLimits, SpillFileFactory) : impl_(std::make_unique<Impl>()) {}
PieceStore::~PieceStore() = default;
void PieceStore::Clear() {}
bool PieceStore::ResetToRun(int64_t, uint8_t) { return false; }
bool PieceStore::ResetToBytes(const uint8_t*, size_t) { return false; }
bool PieceStore::ResetToSource(std::unique_ptr<ByteSource>) { return false; }
int64_t PieceStore::Length() const { return 0; }
uint64_t PieceStore::Generation() const { return 0; }
bool PieceStore::Read(int64_t, uint8_t*, size_t) const { return false; }
uint8_t PieceStore::ByteAt(int64_t) const { return 0; }
bool PieceStore::ForEachSpan(int64_t, int64_t, const SpanVisitor&) const { return false; }
bool PieceStore::Replace(int64_t, int64_t, const uint8_t*, size_t) { return false; }
bool PieceStore::Fill(int64_t, int64_t, uint8_t) { return false; }
bool PieceStore::InsertRun(int64_t, int64_t, uint8_t) { return false; }
bool PieceStore::Transform(int64_t, int64_t, const TransformOp&) { return false; }
bool PieceStore::SourceFailed() const { return false; }
bool PieceStore::Pieces(int64_t, int64_t, PieceList*) const { return false; }
bool PieceStore::AddToStore(const uint8_t*, size_t, Piece*) { return false; }
bool PieceStore::TransformToStore(int64_t, int64_t, const TransformOp&, Piece*) { return false; }
bool PieceStore::Splice(int64_t, int64_t, const PieceList&, PieceList*) { return false; }
size_t PieceStore::PieceCount() const { return 0; }
size_t PieceStore::AllocatedBytes() const { return 0; }
size_t PieceStore::CacheBytes() const { return 0; }
int64_t PieceStore::AddStoreLength() const { return 0; }
int64_t PieceStore::SpilledBytes() const { return 0; }
void PieceStore::FailAllocationsAfterForTesting(int64_t) {}

}  // namespace orvel
