// The undo history's record codec: reading a record back (the writing side is inline in the
// header, since the steps call it with their own lists of parts).
#include "core/store/piece_history_record.h"

namespace orvel::detail {

namespace {

// Counts what Writer::Varint would write for v: zero still takes one byte, and 300 takes two (300
// >> 7 is 2, below 0x80).
size_t VarintSize(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// A read past end yields 0 and clears ok for good. As 0 has no continuation bit, it also ends a
// varint, so callers may make several reads and test ok once.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  uint8_t Byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  uint64_t Varint() {
    uint64_t v = 0;
    // Low groups come first: 0xAC 0x02 gives 0x2C | 2 << 7 = 300. Ten groups reach shift 63; a
    // tenth byte that still announces more fails.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = Byte();
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return v;
  }
};

// Mirrors PutPiece and must move the context exactly as it does, or later distances go wrong. A
// bad piece is still returned, with r.ok cleared.
Piece GetPiece(Reader& r, Context& c) {
  const uint8_t header = r.Byte();
  const int kind = header >> 6;
  int64_t length = header & kHeaderLengths;
  if (length == 0) length = int64_t(r.Varint());
  if (length <= 0 || length > int64_t(Piece::kOffsetMask)) r.ok = false;
  if (kind == Piece::kRun) return Piece::Run(r.Byte(), length);
  const int64_t delta = (header & kContinues) ? 0 : Unzigzag(r.Varint());
  // A reference, so that the assignment below moves the context: with end at 90, a distance of 10
  // and a length of 20 give offset 100 and a new end of 120.
  int64_t& end = kind == Piece::kSource ? c.sourceEnd : c.addEnd;
  const int64_t offset = end + delta;
  if (kind == Piece::kRun + 1 || offset < 0) r.ok = false;
  end = offset + length;
  return kind == Piece::kSource ? Piece::Source(offset, length) : Piece::Add(offset, length);
}

}  // namespace

// 300 is stored as 0x02 0xAC, so stepping back meets the low group first. Reaching limit ends the
// read without any sign of it.
uint64_t ReadReversedVarint(const uint8_t* end, const uint8_t* limit, const uint8_t** begin) {
  uint64_t v = 0;
  const uint8_t* p = end;
  for (int shift = 0; shift < 64 && p > limit; shift += 7) {
    const uint8_t b = *--p;
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  *begin = p;
  return v;
}

bool DecodeRecord(const uint8_t* p, const uint8_t* end, bool keepRemoved, bool keepInserted,
                  bool stopAfterRemoved, DecodedRecord* d) {
  d->Reset();
  Reader r{p, end};
  const uint8_t header = r.Byte();
  d->multiPart = (header & kMultiPart) != 0;
  const uint64_t partCount = d->multiPart ? r.Varint() : 1;
  // Each part takes at least one byte, so this also bounds the reserve below.
  if (!r.ok || partCount == 0 || partCount > uint64_t(end - p)) return false;
  // A later part begins only after the inserted pieces of the one before, so nothing can be
  // skipped here.
  if (d->multiPart) {
    keepRemoved = keepInserted = true;
    stopAfterRemoved = false;
    d->parts.reserve(size_t(partCount));
  }
  Context c{0};
  int64_t previousEnd = 0;
  for (uint64_t k = 0; k < partCount && r.ok; ++k) {
    DecodedPart part{};
    uint64_t removedCount, insertedCount;
    int64_t change = 0;
    if (!d->multiPart) {
      part.offset = int64_t(r.Varint());
      removedCount = header & 7;
      insertedCount = (header >> 3) & 7;
      if (removedCount == 7) removedCount = r.Varint();
      if (insertedCount == 7) insertedCount = r.Varint();
      if (header & kLengthChange) change = Unzigzag(r.Varint());
    } else {
      const int64_t field = int64_t(r.Varint());
      // previousEnd counts the inserted length: after a part at 10 that put in 6 bytes, a field of
      // 5 means offset 21.
      part.offset = k == 0 ? field : previousEnd + field;
      removedCount = r.Varint();
      insertedCount = r.Varint();
      change = Unzigzag(r.Varint());
    }
    // A piece takes at least one byte, which keeps damaged counts from driving long loops.
    if (!r.ok || removedCount > uint64_t(end - r.p) || insertedCount > uint64_t(end - r.p))
      return false;
    if (k == 0) c.sourceEnd = part.offset;
    part.removedBegin = d->removed.size();
    for (uint64_t i = 0; i < removedCount; ++i) {
      const Piece piece = GetPiece(r, c);
      part.removedLength += piece.length;
      if (piece.kind() == Piece::kAdd) d->removedAddBytes += size_t(piece.length);
      if (keepRemoved) d->removed.push_back(piece);
    }
    part.removedEnd = d->removed.size();
    // Known from the change alone, so it holds even when the inserted pieces are not read; when
    // they are, their sum must agree.
    part.insertedLength = part.removedLength + change;
    part.insertedBegin = d->inserted.size();
    if (!stopAfterRemoved) {
      int64_t inserted = 0;
      for (uint64_t i = 0; i < insertedCount; ++i) {
        const Piece piece = GetPiece(r, c);
        inserted += piece.length;
        if (keepInserted) d->inserted.push_back(piece);
      }
      if (inserted != part.insertedLength) return false;
    }
    part.insertedEnd = d->inserted.size();
    previousEnd = part.offset + part.insertedLength;
    if (part.offset < 0 || part.insertedLength < 0) return false;
    d->parts.push_back(part);
  }
  if (!r.ok) return false;
  if (!stopAfterRemoved) {
    // The trailer is only sized, not read: a body of 200 bytes has a two-byte trailer, 202 in all.
    const size_t body = size_t(r.p - p);
    d->bytes = body + VarintSize(body);
    if (d->bytes > size_t(end - p)) return false;
  }
  return true;
}

}  // namespace orvel::detail
