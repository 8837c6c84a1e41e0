// The undo history's record codec: a step as a compact record of the pieces it removed and
// put in, and the record read back from either end.
//
// A record is one step:
//   header byte: bit 6 set for a step of several parts; otherwise bits 0-2 hold the count of
//     removed pieces and bits 3-5 the count of inserted ones (7: a varint count follows), and
//     bit 7 says a length change follows (a step that keeps the length has none);
//   one part: offset, [removed count], [inserted count], [length change], removed pieces,
//     inserted pieces;
//   several: part count, then for each part: its offset past the end of the part before (the
//     first: its offset), removed count, inserted count, length change, removed pieces,
//     inserted pieces;
//   trailer: the record's length before the trailer, a varint written backwards, so the
//     record can be found from its end.
// A length change is inserted length minus removed length, zigzag-coded. A piece is a header
// byte (kind in bits 7-6; bit 5: it starts where the previous piece of its kind in the record
// ended; bits 4-0: its length 1..31, or 0 when a varint length follows), then for a run its
// value, for the others (unless bit 5) the zigzag distance from where the previous piece of
// its kind ended. The first piece of the file is measured from the record's first offset,
// which is where it lies in a document whose lengths never changed; the first piece of the
// add store from 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/store/piece.h"

namespace orvel::detail {

constexpr size_t kMaxVarint = 10;
constexpr size_t kMaxPieceBytes = 1 + 2 * kMaxVarint;
// Header, offset, two counts, length change and trailer of a one-part record, at most.
constexpr size_t kMaxRecordFrame = 1 + 4 * kMaxVarint + kMaxVarint;
constexpr uint8_t kMultiPart = 0x40;
constexpr uint8_t kLengthChange = 0x80;
constexpr uint8_t kContinues = 0x20;
constexpr int64_t kHeaderLengths = 31;

inline uint64_t Zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
inline int64_t Unzigzag(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }

// Writes to out, or only counts when out is null.
struct Writer {
  uint8_t* out;
  size_t n = 0;
  void Byte(uint8_t b) {
    if (out) out[n] = b;
    ++n;
  }
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      Byte(uint8_t(v | 0x80));
      v >>= 7;
    }
    Byte(uint8_t(v));
  }
  // The varint's groups from the highest to the lowest, so that it reads backwards.
  void ReversedVarint(uint64_t v) {
    uint8_t groups[kMaxVarint];
    size_t k = 0;
    do {
      groups[k++] = uint8_t(v & 0x7F);
      v >>= 7;
    } while (v != 0);
    // Read from the end, each byte but the highest group's says that more come before it.
    for (size_t i = k; i-- > 0;) Byte(uint8_t(groups[i] | (i + 1 < k ? 0x80 : 0)));
  }
};

// Where the previous piece of each kind ended, within one record.
struct Context {
  int64_t sourceEnd;
  int64_t addEnd = 0;
};

inline void PutPiece(Writer& w, Context& c, const Piece& p) {
  const Piece::Kind kind = p.kind();
  uint8_t header = uint8_t(kind << 6);
  int64_t delta = 0;
  if (kind == Piece::kSource) {
    delta = p.offset() - c.sourceEnd;
    c.sourceEnd = p.offset() + p.length;
  } else if (kind == Piece::kAdd) {
    delta = p.offset() - c.addEnd;
    c.addEnd = p.offset() + p.length;
  }
  if (kind != Piece::kRun && delta == 0) header |= kContinues;
  if (p.length <= kHeaderLengths) header |= uint8_t(p.length);
  w.Byte(header);
  if (p.length > kHeaderLengths) w.Varint(uint64_t(p.length));
  if (kind == Piece::kRun) {
    w.Byte(p.value());
  } else if (delta != 0) {
    w.Varint(Zigzag(delta));
  }
}

inline int64_t LengthOf(const Piece* p, size_t n) {
  int64_t total = 0;
  for (size_t i = 0; i < n; ++i) total += p[i].length;
  return total;
}

inline size_t AddBytesOf(const Piece* p, size_t n) {
  size_t total = 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i].kind() == Piece::kAdd) total += size_t(p[i].length);
  return total;
}

struct Encoded {
  size_t bytes = 0;
  size_t removedAddBytes = 0;
};

// One part of a record as EncodeRecord takes it: where it is, the pieces it removed and the
// pieces it put in.
struct RecordPart {
  int64_t offset;
  const Piece* removed;
  size_t removedCount;
  const Piece* inserted;
  size_t insertedCount;
};

// parts(emit) calls emit with each RecordPart of the record, in order.
template <typename Parts>
Encoded EncodeRecord(uint8_t* out, size_t partCount, const Parts& parts) {
  Writer w{out};
  Encoded e;
  Context c{0};
  bool first = true;
  int64_t previousEnd = 0;
  parts([&](const auto& v) {
    const int64_t removedLength = LengthOf(v.removed, v.removedCount);
    const int64_t insertedLength = LengthOf(v.inserted, v.insertedCount);
    const int64_t change = insertedLength - removedLength;
    if (partCount == 1) {
      const auto count = [](size_t n) { return uint8_t(std::min<size_t>(n, 7)); };
      w.Byte(uint8_t(count(v.removedCount) | count(v.insertedCount) << 3 |
                     (change != 0 ? kLengthChange : 0)));
      w.Varint(uint64_t(v.offset));
      if (v.removedCount >= 7) w.Varint(v.removedCount);
      if (v.insertedCount >= 7) w.Varint(v.insertedCount);
      if (change != 0) w.Varint(Zigzag(change));
    } else {
      if (first) {
        w.Byte(kMultiPart);
        w.Varint(partCount);
      }
      w.Varint(uint64_t(first ? v.offset : v.offset - previousEnd));
      w.Varint(v.removedCount);
      w.Varint(v.insertedCount);
      w.Varint(Zigzag(change));
    }
    if (first) c.sourceEnd = v.offset;
    first = false;
    previousEnd = v.offset + insertedLength;
    for (size_t i = 0; i < v.removedCount; ++i) PutPiece(w, c, v.removed[i]);
    for (size_t i = 0; i < v.insertedCount; ++i) PutPiece(w, c, v.inserted[i]);
    e.removedAddBytes += AddBytesOf(v.removed, v.removedCount);
  });
  const size_t body = w.n;
  w.ReversedVarint(body);
  e.bytes = w.n;
  return e;
}

// A one-part record from two lists.
struct OnePart {
  int64_t offset;
  const PieceList& removed;
  const PieceList& inserted;
  template <typename F>
  void operator()(F&& emit) const {
    const RecordPart v{offset, removed.data(), removed.size(), inserted.data(), inserted.size()};
    emit(v);
  }
};

// ---- Decoded records ---------------------------------------------------------------------

struct DecodedPart {
  int64_t offset;
  int64_t removedLength, insertedLength;
  size_t removedBegin, removedEnd;    // in DecodedRecord::removed (when kept)
  size_t insertedBegin, insertedEnd;  // in DecodedRecord::inserted (when kept)
};

struct DecodedRecord {
  std::vector<DecodedPart> parts;
  PieceList removed, inserted;
  size_t bytes = 0;  // the whole record, once read to its end
  size_t removedAddBytes = 0;
  bool multiPart = false;

  void Reset() {
    parts.clear();
    removed.clear();
    inserted.clear();
    bytes = removedAddBytes = 0;
  }
  // Scratch lists that grew large for one step are given back.
  void Trim() {
    constexpr size_t kKeep = 4096;
    if (removed.capacity() > kKeep) PieceList().swap(removed);
    if (inserted.capacity() > kKeep) PieceList().swap(inserted);
    if (parts.capacity() > kKeep) std::vector<DecodedPart>().swap(parts);
  }
};

// Reads the record at p (its bytes end at or before end). keep* say which piece lists to
// keep; with stopAfterRemoved a one-part record is read only up to its removed pieces (what an
// undo needs), and d->bytes stays unknown. False when the record does not read back whole.
bool DecodeRecord(const uint8_t* p, const uint8_t* end, bool keepRemoved, bool keepInserted,
                  bool stopAfterRemoved, DecodedRecord* d);

// Reads the varint that ends at end (written by ReversedVarint); *begin receives its start.
uint64_t ReadReversedVarint(const uint8_t* end, const uint8_t* limit, const uint8_t** begin);

}  // namespace orvel::detail
