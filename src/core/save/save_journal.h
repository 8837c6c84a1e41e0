// The save journal: a small file written beside a file before a save changes it, so that a
// save cut short by a crash, a power cut or a full disk can be undone or finished at the
// next open.
//
// Two kinds:
//   - rollback: the offset and old bytes of every range the save overwrites in place (a
//     save that keeps the file's length). Written and flushed before the first byte of the
//     file changes; restoring its ranges gives the whole old file back.
//   - roll forward: the save first wrote the whole new content to a copy beside the file;
//     the journal names that copy with its length and hash. Written and flushed after
//     the copy, before the file changes; copying the copy over the file gives the whole new
//     file.
// Deleting the journal commits the save.
//
// A save that ends without deleting its journal (a write failed and the file could not be put
// back, or the journal could not be deleted after the commit) records in the journal's
// outcome how it ended and the file's length and times as it left the file, so that recovery
// applies the journal only to the file as the save left it, never over a change made since.
//
// Layout, all integers little-endian:
//   header (72 bytes)
//     u64 magic, u32 version, u32 kind, u32 volume serial, u32 zero,
//     u64 file index, i64 old size, u64 old last-write time, i64 new size, u64 record count,
//     u64 old change time
//   records
//     rollback:     i64 offset, i64 length, the length old bytes, u64 hash of the bytes the
//                   save writes there (so recovery can tell a range the save had finished)
//     roll forward: one record: i64 copy length, u64 hash of the copy, u32 name length, the
//                   copy's file name (no folder: it lies beside the file)
//   trailer (24 bytes)
//     u64 length of everything before the trailer, u64 hash of all of it, u64 end magic
//   outcome (40 bytes, written as "unknown" with the journal, rewritten in place later)
//     u32 outcome, u32 zero, i64 size, u64 last-write time, u64 change time (the file as the
//     save left it), u64 hash of these 32 bytes
// The hashes are Hash64 (core/save/hash64.h).
//
// The decoder is strict: a journal cut short, with a wrong hash, a wrong version or kind,
// ranges out of order or outside the old size, a damaged outcome, or a stray byte, is refused
// as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/save/hash64.h"

namespace orvel {

enum class JournalKind : uint32_t { kRollBack = 1, kRollForward = 2 };

// What identifies a file and its state.
struct FileFacts {
  uint32_t volumeSerial = 0;
  uint64_t fileIndex = 0;
  int64_t size = 0;
  uint64_t lastWrite = 0;   // the platform's 64-bit write time
  uint64_t changeTime = 0;  // the platform's change time: moved by every change of the bytes
                            // or the attributes, including a reset of the write time
  bool operator==(const FileFacts&) const = default;
  // The same length and times (the identity aside): nothing changed the file in between.
  bool SameState(const FileFacts& o) const {
    return size == o.size && lastWrite == o.lastWrite && changeTime == o.changeTime;
  }
};

// How the save that wrote a journal ended, as far as the journal knows.
enum class JournalOutcome : uint32_t {
  kUnknown = 0,  // as written with the journal: the save was cut short (a crash, a power cut)
  kStopped = 1,  // a write failed and the file could not be put back: the file holds what the
                 // outcome's facts say, and nothing else may have changed it since
  kDone = 2,     // the save finished, but the journal could not be deleted: never apply it
};

struct JournalRange {
  int64_t offset = 0;
  int64_t length = 0;
  int64_t dataAt = 0;  // where the old bytes start inside the journal
  uint64_t newHash = 0;
};

struct Journal {
  JournalKind kind = JournalKind::kRollBack;
  FileFacts file;       // the file before the save
  int64_t newSize = 0;  // its length after the save
  std::vector<JournalRange> ranges;  // rollback
  int64_t copyLength = 0;            // roll forward
  uint64_t copyHash = 0;
  std::string copyName;
  JournalOutcome outcome = JournalOutcome::kUnknown;
  FileFacts left;  // kStopped, kDone: the file's size and times as the save left it
};

inline constexpr size_t kJournalHeaderSize = 72;
inline constexpr size_t kJournalTrailerSize = 24;
inline constexpr size_t kJournalOutcomeSize = 40;
inline constexpr size_t kJournalMaxNameLength = 1024;

// Writes a journal through a sink, piece by piece, so the old bytes of a large range never
// need to be in memory at once. Every call returns false once the sink refused a write; the
// journal is then incomplete and must not be used.
class JournalEncoder {
 public:
  using Sink = std::function<bool(const uint8_t* data, size_t n)>;
  explicit JournalEncoder(Sink sink) : sink_(std::move(sink)) {}

  // recordCount: the number of ranges that follow (1 for a roll-forward journal).
  bool Header(JournalKind kind, const FileFacts& file, int64_t newSize, uint64_t recordCount);
  // A rollback range: BeginRange, the old bytes through RangeBytes (length in all), EndRange.
  bool BeginRange(int64_t offset, int64_t length);
  bool RangeBytes(const uint8_t* data, size_t n);
  bool EndRange(uint64_t newHash);
  // The one record of a roll-forward journal.
  bool CopyRecord(int64_t copyLength, uint64_t copyHash, const std::string& copyName);
  // The trailer and an unknown outcome. After it the journal is complete.
  bool Finish();
  // Bytes given to the sink so far.
  int64_t Written() const { return written_; }

 private:
  bool Put(const uint8_t* data, size_t n);
  bool PutU32(uint32_t v);
  bool PutU64(uint64_t v);

  Sink sink_;
  Hash64 hash_;
  int64_t written_ = 0;
  bool ok_ = true;
};

// The outcome block of a journal, to be written over the last kJournalOutcomeSize bytes of a
// complete journal (the size and times of left are kept).
void EncodeOutcome(JournalOutcome outcome, const FileFacts& left, uint8_t* out);

// The size of a journal's encoding: a rollback journal of ranges with these lengths, or a
// roll-forward journal naming a copy.
int64_t RollBackJournalSize(const std::vector<int64_t>& rangeLengths);
int64_t RollForwardJournalSize(const std::string& copyName);

enum class JournalDecode {
  kOk,
  kTorn,      // shorter than its trailer says, cut short, its hash or its outcome's does not
              // match
  kMalformed  // complete and intact, but not a journal this program wrote (magic, version,
              // kind, ranges out of order or outside the file, stray bytes)
};

// Reads n bytes at offset of the journal into out; false when that cannot be done.
using JournalReader = std::function<bool(int64_t offset, uint8_t* out, size_t n)>;
// Decodes a journal of size bytes. On kOk, *out holds it; the old bytes stay in the journal
// (each range's dataAt says where).
JournalDecode DecodeJournal(int64_t size, const JournalReader& read, Journal* out);
JournalDecode DecodeJournal(const uint8_t* data, size_t size, Journal* out);

// ---- Recovery ------------------------------------------------------------------------------

// What a range of the file holds now: the journal's old bytes, bytes of the new hash, or
// neither.
enum class RangeState { kOld, kNew, kNeither };

enum class RecoveryAction {
  kRollBack,     // write the journal's old bytes back: the file becomes the old one
  kRollForward,  // copy the copy over the file: the file becomes the new one
  kNothingToDo,  // the file already is the whole old or whole new file: only clean up
  kDiscard,      // the save had finished: remove the journal and its copy, say nothing
  kSetAside,     // the file was changed since the save left it: keep the file as it is, put
                 // the journal and its copy under names no open looks for, and say so
  kKeep,         // torn, or not this file's journal: report it and leave everything as it is
};

struct RecoveryDecision {
  RecoveryAction action = RecoveryAction::kKeep;
  bool fileEndsNew = false;  // after the action the file holds the saved (new) content
  enum class Why {
    kNone,
    kTorn,
    kMalformed,
    kOtherFile,     // another volume or another file index
    kSizeDiffers,   // an in-place save never changes the length
    kCopyMissing,
    kChangedSince,  // not the length and times the stopped save recorded
  } why = Why::kNone;
};

// The facts recovery needs besides the journal.
struct RecoveryFacts {
  FileFacts file;                 // the file as it is now (identity and size)
  std::vector<RangeState> states;  // rollback: one per range, in order
  bool copyIntact = false;        // roll forward: the copy exists with the journal's length
                                  // and hash
};

// Decides what to do with a journal found beside a file.
// - A torn or malformed journal, or one whose identity (volume and file index) is not the
//   file's: keep.
// - The outcome says the save finished: discard the journal.
// - The outcome says the save stopped: the file must have the length and times it recorded
//   (nothing touched it since); otherwise set the journal aside. An unknown outcome (the
//   save was cut short) records nothing: the file is judged by its length and content alone.
// - Rollback: the file must still have the old size, or the journal is set aside. Every range
//   new: the save had finished, nothing to do (the file is new). Every range old: nothing to
//   do (the file is old). Otherwise roll back. With undo (the save that wrote the journal
//   failed or was cancelled, and the old file is wanted back), every range new is rolled
//   back too.
// - Roll forward: the copy must be intact (else keep), and the file's length between the old
//   and the new one (the only lengths the rewrite gives it; else set aside); then roll
//   forward.
RecoveryDecision DecideRecovery(JournalDecode decoded, const Journal& journal,
                                const RecoveryFacts& facts, bool undo = false);

}  // namespace orvel
