/*
 * Writes and reads the journal of a save and decides from it what to do with a file after an
 * interruption. JournalEncoder puts out a header, then either ranges (BeginRange, RangeBytes,
 * EndRange) or one CopyRecord, and Finish adds a trailer with the body's length and hash, followed
 * by an outcome block with a hash of its own. DecodeJournal checks the end first and then parses
 * and hashes the body in one pass, telling torn journals from malformed ones. DecideRecovery
 * weighs the decoded journal against the file as found and picks an action.
 */
#include "core/save/save_journal.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

constexpr uint64_t kMagic = 0x314C4E524A56524FULL;  // "ORVJRNL1"
constexpr uint64_t kEndMagic = 0x00444E454C4E524AULL;  // "JRNLEND"
// The decoder accepts exactly this value; a journal with another one comes out as malformed.
constexpr uint32_t kVersion = 2;
constexpr size_t kRangeHead = 16;  // offset, length
constexpr size_t kRangeTail = 8;   // hash of the new bytes
constexpr size_t kCopyHead = 20;   // copy length, copy hash, name length

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t GetU64(const uint8_t* p) { return GetU32(p) | uint64_t(GetU32(p + 4)) << 32; }
void SetU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void SetU64(uint8_t* p, uint64_t v) {
  SetU32(p, static_cast<uint32_t>(v));
  SetU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Reads the journal front to back, feeding every byte it hands out into the hash, and
// never past the end of the records.
class Cursor {
 public:
  // Keeps a reference to the reader, which must outlive the cursor.
  Cursor(const JournalReader& read, int64_t end) : read_(read), end_(end) {}
  bool Take(uint8_t* out, size_t n) {
    // at_ never passes end_, so the difference is not negative and the cast is sound. A failed
    // read leaves both position and hash as they were.
    if (n > static_cast<uint64_t>(end_ - at_) || !read_(at_, out, n)) return false;
    hash_.Update(out, n);
    at_ += static_cast<int64_t>(n);
    return true;
  }
  // Runs over n bytes without keeping them.
  bool Skip(int64_t n) {
    if (n < 0 || n > end_ - at_) return false;
    uint8_t buffer[64 * 1024];
    while (n > 0) {
      const size_t part = static_cast<size_t>(std::min<int64_t>(n, sizeof buffer));
      if (!Take(buffer, part)) return false;
      n -= static_cast<int64_t>(part);
    }
    return true;
  }
  int64_t at() const { return at_; }
  int64_t left() const { return end_ - at_; }
  uint64_t hash() const { return hash_.Value(); }

 private:
  const JournalReader& read_;
  int64_t end_;
  int64_t at_ = 0;
  Hash64 hash_;
};

}  // namespace

// A refusal by the sink is remembered in ok_: later calls fail without reaching the sink, so no
// record can follow a gap. Only accepted bytes enter the hash and the length.
bool JournalEncoder::Put(const uint8_t* data, size_t n) {
  if (!ok_) return false;
  if (n == 0) return true;
  if (!sink_(data, n)) return ok_ = false;
  hash_.Update(data, n);
  written_ += static_cast<int64_t>(n);
  return true;
}
bool JournalEncoder::PutU32(uint32_t v) {
  uint8_t b[4];
  SetU32(b, v);
  return Put(b, sizeof b);
}
bool JournalEncoder::PutU64(uint64_t v) {
  uint8_t b[8];
  SetU64(b, v);
  return Put(b, sizeof b);
}

bool JournalEncoder::Header(JournalKind kind, const FileFacts& file, int64_t newSize,
                            uint64_t recordCount) {
  // Zeroed first, as bytes 20 to 23 are not set below and the decoder insists that they are zero.
  uint8_t h[kJournalHeaderSize] = {};
  SetU64(h, kMagic);
  SetU32(h + 8, kVersion);
  SetU32(h + 12, static_cast<uint32_t>(kind));
  SetU32(h + 16, file.volumeSerial);
  SetU64(h + 24, file.fileIndex);
  SetU64(h + 32, static_cast<uint64_t>(file.size));
  SetU64(h + 40, file.lastWrite);
  SetU64(h + 48, static_cast<uint64_t>(newSize));
  SetU64(h + 56, recordCount);
  SetU64(h + 64, file.changeTime);
  return Put(h, sizeof h);
}

// Opens a range record. RangeBytes must then supply exactly length bytes, in as many calls as
// needed, before EndRange: the decoder finds the closing hash by that length, and nothing here
// checks it.
bool JournalEncoder::BeginRange(int64_t offset, int64_t length) {
  return PutU64(static_cast<uint64_t>(offset)) && PutU64(static_cast<uint64_t>(length));
}

bool JournalEncoder::RangeBytes(const uint8_t* data, size_t n) { return Put(data, n); }

bool JournalEncoder::EndRange(uint64_t newHash) { return PutU64(newHash); }

bool JournalEncoder::CopyRecord(int64_t copyLength, uint64_t copyHash,
                                const std::string& copyName) {
  return PutU64(static_cast<uint64_t>(copyLength)) && PutU64(copyHash) &&
         PutU32(static_cast<uint32_t>(copyName.size())) &&
         Put(reinterpret_cast<const uint8_t*>(copyName.data()), copyName.size());
}

bool JournalEncoder::Finish() {
  if (!ok_) return false;
  uint8_t t[kJournalTrailerSize];
  // The trailer goes straight to the sink, not through Put, so written_ and the hash cover the
  // header and records alone, which is what the decoder compares.
  SetU64(t, static_cast<uint64_t>(written_));
  SetU64(t + 8, hash_.Value());
  SetU64(t + 16, kEndMagic);
  if (!sink_(t, sizeof t)) return ok_ = false;
  written_ += static_cast<int64_t>(sizeof t);
  uint8_t o[kJournalOutcomeSize];
  // The block is written now with kUnknown, so that the journal already has its full size when the
  // real outcome replaces it in place.
  EncodeOutcome(JournalOutcome::kUnknown, FileFacts{}, o);
  if (!sink_(o, sizeof o)) return ok_ = false;
  written_ += static_cast<int64_t>(sizeof o);
  return true;
}

// Needs room for kJournalOutcomeSize bytes at out. Of left, only size and the two times are
// stored; the decoder takes the volume and file index from the header.
void EncodeOutcome(JournalOutcome outcome, const FileFacts& left, uint8_t* out) {
  std::memset(out, 0, kJournalOutcomeSize);
  SetU32(out, static_cast<uint32_t>(outcome));
  SetU64(out + 8, static_cast<uint64_t>(left.size));
  SetU64(out + 16, left.lastWrite);
  SetU64(out + 24, left.changeTime);
  Hash64 hash;
  // The 32 bytes include the zeros at 4 to 7, so the memset above has to come first.
  hash.Update(out, 32);
  SetU64(out + 32, hash.Value());
}

// Ranges of 100 and 50 bytes add 2 * 24 + 150 = 198 bytes to the fixed parts.
int64_t RollBackJournalSize(const std::vector<int64_t>& rangeLengths) {
  int64_t size = kJournalHeaderSize + kJournalTrailerSize + kJournalOutcomeSize;
  for (const int64_t n : rangeLengths) size += static_cast<int64_t>(kRangeHead + kRangeTail) + n;
  return size;
}

// A name of 8 bytes adds 20 + 8 = 28 bytes to the fixed parts.
int64_t RollForwardJournalSize(const std::string& copyName) {
  return static_cast<int64_t>(kJournalHeaderSize + kCopyHead + copyName.size() +
                              kJournalTrailerSize + kJournalOutcomeSize);
}

JournalDecode DecodeJournal(int64_t size, const JournalReader& read, Journal* out) {
  if (size < static_cast<int64_t>(kJournalHeaderSize + kJournalTrailerSize + kJournalOutcomeSize))
    return JournalDecode::kTorn;
  // The trailer and outcome have fixed sizes at the very end, so the body's length follows from
  // size and must equal the one the trailer recorded.
  const int64_t body = size - static_cast<int64_t>(kJournalTrailerSize + kJournalOutcomeSize);
  uint8_t t[kJournalTrailerSize];
  if (!read(body, t, sizeof t)) return JournalDecode::kTorn;
  if (GetU64(t + 16) != kEndMagic || GetU64(t) != static_cast<uint64_t>(body))
    return JournalDecode::kTorn;
  // The outcome is rewritten in place after the journal is complete: a write of it that was
  // cut short leaves the journal torn, never read as another outcome.
  uint8_t o[kJournalOutcomeSize];
  if (!read(body + static_cast<int64_t>(kJournalTrailerSize), o, sizeof o))
    return JournalDecode::kTorn;
  Hash64 outcomeHash;
  outcomeHash.Update(o, 32);
  // The outcome number is checked against its upper bound here, before it is cast to the enum
  // further down.
  if (outcomeHash.Value() != GetU64(o + 32) || GetU32(o + 4) != 0 ||
      GetU32(o) > static_cast<uint32_t>(JournalOutcome::kDone))
    return JournalDecode::kTorn;

  // One pass: parse and hash together; the verdict on the hash comes first, so a
  // torn journal is never called malformed for what its garbage happens to hold.
  Cursor cursor(read, body);
  Journal j;
  bool malformed = false;
  uint8_t h[kJournalHeaderSize];
  if (!cursor.Take(h, sizeof h)) return JournalDecode::kTorn;
  const uint32_t kind = GetU32(h + 12);
  j.file.volumeSerial = GetU32(h + 16);
  j.file.fileIndex = GetU64(h + 24);
  j.file.size = static_cast<int64_t>(GetU64(h + 32));
  j.file.lastWrite = GetU64(h + 40);
  j.newSize = static_cast<int64_t>(GetU64(h + 48));
  const uint64_t records = GetU64(h + 56);
  j.file.changeTime = GetU64(h + 64);
  j.outcome = static_cast<JournalOutcome>(GetU32(o));
  // Copies the file's identity from the header; the outcome block then supplies the size and
  // times.
  j.left = j.file;
  j.left.size = static_cast<int64_t>(GetU64(o + 8));
  j.left.lastWrite = GetU64(o + 16);
  j.left.changeTime = GetU64(o + 24);
  // Only noted, not returned: the rest must still be hashed before the journal can be called
  // malformed.
  if (GetU64(h) != kMagic || GetU32(h + 8) != kVersion || GetU32(h + 20) != 0 ||
      j.file.size < 0 || j.newSize < 0)
    malformed = true;

  if (!malformed && kind == static_cast<uint32_t>(JournalKind::kRollBack)) {
    j.kind = JournalKind::kRollBack;
    if (j.newSize != j.file.size) malformed = true;
    int64_t end = 0;  // ranges in order, apart, non-empty, inside the old size
    // The record count is not used to reserve memory. A range takes at least 25 bytes (16 + 1 +
    // 8), so a huge count ends when the body runs out.
    for (uint64_t r = 0; r < records && !malformed; ++r) {
      uint8_t head[kRangeHead];
      if (!cursor.Take(head, sizeof head)) {
        malformed = true;
        break;
      }
      JournalRange range;
      range.offset = static_cast<int64_t>(GetU64(head));
      range.length = static_cast<int64_t>(GetU64(head + 8));
      // The order matters: once offset is known to lie between 0 and the file size, the
      // subtraction cannot overflow. A range may begin exactly where the last one ended: after an
      // end of 100, offset 100 passes and 90 does not.
      if (range.offset < end || range.length <= 0 || range.offset > j.file.size ||
          range.length > j.file.size - range.offset ||
          range.length > cursor.left() - static_cast<int64_t>(kRangeTail)) {
        malformed = true;
        break;
      }
      // Only the position of the saved bytes in the journal is kept, so large ranges cost no
      // memory; they run through Skip for the hash.
      range.dataAt = cursor.at();
      uint8_t tail[kRangeTail];
      if (!cursor.Skip(range.length) || !cursor.Take(tail, sizeof tail)) {
        malformed = true;
        break;
      }
      range.newHash = GetU64(tail);
      end = range.offset + range.length;
      j.ranges.push_back(range);
    }
  } else if (!malformed && kind == static_cast<uint32_t>(JournalKind::kRollForward)) {
    j.kind = JournalKind::kRollForward;
    uint8_t head[kCopyHead];
    if (records != 1 || !cursor.Take(head, sizeof head)) {
      malformed = true;
    } else {
      j.copyLength = static_cast<int64_t>(GetU64(head));
      j.copyHash = GetU64(head + 8);
      const uint32_t nameLength = GetU32(head + 16);
      // The length is bounded both by the limit and by what is left in the body before the string
      // is resized to it.
      if (j.copyLength != j.newSize || nameLength == 0 || nameLength > kJournalMaxNameLength ||
          nameLength > cursor.left()) {
        malformed = true;
      } else {
        j.copyName.resize(nameLength);
        if (!cursor.Take(reinterpret_cast<uint8_t*>(j.copyName.data()), nameLength))
          malformed = true;
        // A bare name: the copy lies beside the file, never elsewhere.
        for (const char c : j.copyName)
          if (c == '\\' || c == '/' || c == ':' || c == '\0') malformed = true;
        if (j.copyName == "." || j.copyName == "..") malformed = true;
      }
    }
  } else {
    malformed = true;
  }

  // Whatever is left is hashed too, so the verdict on a torn journal stays "torn".
  const int64_t parsed = cursor.at();
  if (!cursor.Skip(cursor.left())) return JournalDecode::kTorn;
  // A mismatch outranks malformed: damaged bytes say nothing about how the journal was written.
  if (cursor.hash() != GetU64(t + 8)) return JournalDecode::kTorn;
  if (malformed) return JournalDecode::kMalformed;
  if (j.kind == JournalKind::kRollBack && j.ranges.size() != records)
    return JournalDecode::kMalformed;
  // Bytes between the last record and the trailer, though covered by a matching hash, are refused.
  if (parsed != body) return JournalDecode::kMalformed;
  // *out is written only on success; with a null out the call just checks the journal.
  if (out) *out = std::move(j);
  return JournalDecode::kOk;
}

JournalDecode DecodeJournal(const uint8_t* data, size_t size, Journal* out) {
  const JournalReader read = [&](int64_t offset, uint8_t* to, size_t n) {
    // offset is compared with size first, so size - offset cannot wrap around.
    if (offset < 0 || static_cast<uint64_t>(offset) > size || n > size - offset) return false;
    if (n) std::memcpy(to, data + offset, n);
    return true;
  };
  return DecodeJournal(static_cast<int64_t>(size), read, out);
}

RecoveryDecision DecideRecovery(JournalDecode decoded, const Journal& journal,
                                const RecoveryFacts& facts, bool undo) {
  using Why = RecoveryDecision::Why;
  RecoveryDecision d;
  // The comma form sets why and returns d, whose action keeps its default. The checks run from the
  // journal itself to the file's identity, as the later ones mean nothing if an earlier one fails.
  if (decoded == JournalDecode::kTorn) return d.why = Why::kTorn, d;
  if (decoded == JournalDecode::kMalformed) return d.why = Why::kMalformed, d;
  if (facts.file.volumeSerial != journal.file.volumeSerial ||
      facts.file.fileIndex != journal.file.fileIndex)
    return d.why = Why::kOtherFile, d;
  // A finished save needs no look at the file's size or ranges.
  if (journal.outcome == JournalOutcome::kDone) {
    d.action = RecoveryAction::kDiscard;
    return d;
  }
  auto setAside = [&d](Why why) {
    d.action = RecoveryAction::kSetAside;
    d.why = why;
    return d;
  };
  // A save that stopped recorded the state it left the file in; any difference means that
  // something else has written since, and recovery would overwrite that.
  if (journal.outcome == JournalOutcome::kStopped && !facts.file.SameState(journal.left))
    return setAside(Why::kChangedSince);

  if (journal.kind == JournalKind::kRollForward) {
    if (!facts.copyIntact) return d.why = Why::kCopyMissing, d;
    // The rewrite extends a file that grows before it writes it, and cuts one that shrinks
    // after: its length stays between the old and the new one.
    if (facts.file.size < std::min(journal.file.size, journal.newSize) ||
        facts.file.size > std::max(journal.file.size, journal.newSize))
      return setAside(Why::kSizeDiffers);
    d.action = RecoveryAction::kRollForward;
    d.fileEndsNew = true;
    return d;
  }
  // The in-place save never changes the length: a file of another size was changed since.
  if (facts.file.size != journal.file.size) return setAside(Why::kSizeDiffers);
  // The states are matched to the ranges by number, so a differing count gives no basis for a
  // decision.
  if (facts.states.size() != journal.ranges.size()) return d.why = Why::kSizeDiffers, d;
  const bool allNew = std::all_of(facts.states.begin(), facts.states.end(),
                                  [](RangeState s) { return s == RangeState::kNew; });
  const bool allOld = std::all_of(facts.states.begin(), facts.states.end(),
                                  [](RangeState s) { return s == RangeState::kOld; });
  // With undo set, a file that is entirely new is rolled back instead. The test for empty ranges
  // is needed because all_of is true for an empty list; such a journal falls to allOld, with
  // nothing to do and fileEndsNew not set.
  if (allNew && !journal.ranges.empty() && !undo) {
    d.action = RecoveryAction::kNothingToDo;
    d.fileEndsNew = true;
  } else if (allOld) {
    d.action = RecoveryAction::kNothingToDo;
  } else {
    // Reached for a mix of old and new, for any range in neither state, and for undoing a
    // completed change.
    d.action = RecoveryAction::kRollBack;
  }
  return d;
}

}  // namespace orvel
