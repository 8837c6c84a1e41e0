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
// Layout, all integers little-endian:
//   header (64 bytes)
//     u64 magic, u32 version, u32 kind, u32 volume serial, u32 zero,
//     u64 file index, i64 old size, u64 old last-write time, i64 new size, u64 record count
//   records
//     rollback:     i64 offset, i64 length, the length old bytes, u64 hash of the bytes the
//                   save writes there (so recovery can tell a range the save had finished)
//     roll forward: one record: i64 copy length, u64 hash of the copy, u32 name length, the
//                   copy's file name (no folder: it lies beside the file)
//   trailer (24 bytes)
//     u64 length of everything before the trailer, u64 hash of all of it, u64 end magic
// The hashes are Hash64 (core/save/hash64.h).
//
// The decoder is strict: a journal cut short, with a wrong hash, a wrong version or kind,
// ranges out of order or outside the old size, or a stray byte, is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/save/hash64.h"

namespace orvel {

enum class JournalKind : uint32_t { kRollBack = 1, kRollForward = 2 };

// What identifies the file and its state before the save.
struct FileFacts {
  uint32_t volumeSerial = 0;
  uint64_t fileIndex = 0;
  int64_t size = 0;
  uint64_t lastWrite = 0;  // the platform's 64-bit write time
  bool operator==(const FileFacts&) const = default;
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
};

inline constexpr size_t kJournalHeaderSize = 64;
inline constexpr size_t kJournalTrailerSize = 24;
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
  // The trailer. After it the journal is complete.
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

// The size of a journal's encoding: a rollback journal of ranges with these lengths, or a
// roll-forward journal naming a copy.
int64_t RollBackJournalSize(const std::vector<int64_t>& rangeLengths);
int64_t RollForwardJournalSize(const std::string& copyName);

enum class JournalDecode {
  kOk,
  kTorn,      // shorter than its trailer says, cut short, or its hash does not match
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
  kKeep,         // torn, or not this file's journal: report it and leave everything as it is
};

struct RecoveryDecision {
  RecoveryAction action = RecoveryAction::kKeep;
  bool fileEndsNew = false;  // after the action the file holds the saved (new) content
  enum class Why { kNone, kTorn, kMalformed, kOtherFile, kSizeDiffers, kCopyMissing } why =
      Why::kNone;
};

// The facts recovery needs besides the journal.
struct RecoveryFacts {
  FileFacts file;                 // the file as it is now (identity and size)
  std::vector<RangeState> states;  // rollback: one per range, in order
  bool copyIntact = false;        // roll forward: the copy exists with the journal's length
                                  // and hash
};

// Decides what to do with a journal found beside a file.
// - A torn or malformed journal, or one whose identity is not the file's: keep.
// - Rollback: the file must still have the old size. Every range new: the save had finished,
//   nothing to do (the file is new). Every range old: nothing to do (the file is old).
//   Otherwise roll back. With undo (the save that wrote the journal failed or was cancelled,
//   and the old file is wanted back), every range new is rolled back too.
// - Roll forward: the copy must be intact; then roll forward whatever the file holds now.
RecoveryDecision DecideRecovery(JournalDecode decoded, const Journal& journal,
                                const RecoveryFacts& facts, bool undo = false);

}  // namespace orvel
