// The save that a crash cannot break, and the recovery at open that finishes or undoes a save
// that was cut short.
//
// A save that keeps the file's length writes only its changed ranges, in place:
//   1. the journal (the old bytes of every changed range) goes beside the file, under a name
//      of its own, and is flushed; it is then renamed to "<file>.orvel-journal";
//   2. the new bytes are written in place, and the file is flushed;
//   3. the journal is deleted: that is the commit.
// A change of length, data moved inside the file, or a change of most of the file is a
// rewrite:
//   1. the whole new content goes to a copy beside the file ("<file>.orvel-copy-XXXX.tmp"),
//      flushed;
//   2. a journal naming the copy, with its length and checksum, is written, flushed and
//      renamed as above: from here the next open rolls the save forward (unless the file
//      was changed after the save stopped);
//   3. the file is rewritten in place from the copy, after a file that grows was extended to
//      its new length with zeros (so a full disk stops the save before a byte of the file is
//      overwritten), cut to its new length, and flushed;
//   4. the journal is deleted (the commit), then the copy.
// A save that ends with its journal still there records in it how it left the file (its
// length and times): stopped half way (the next open applies the journal only while the file
// is still as the save left it), or done (the journal could not be deleted; no open applies
// it).
// Both write into the file itself, so it keeps its identity, links, mode, access list and
// holes (a sparse file saved in place stays sparse). The files made beside it are the user's
// alone from their creation. The code is split by role: files/save_parts.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/save/save_content.h"
#include "core/save/save_journal.h"
#include "core/save/save_plan.h"

namespace orvel {

struct SaveOptions {
  // Called between chunks with the bytes written so far and in all; false cancels the save
  // (it then leaves the old file). A rewrite can be cancelled only while it writes its copy.
  std::function<bool(int64_t done, int64_t total)> progress;
  SaveCosts costs;
};

enum class SaveStatus {
  kOk,         // the journal may have stayed (journal says where; see SaveResult)
  kRefused,    // nothing was written: the file could not be opened for writing, or there is
               // no room or memory for the save, or the files beside it could not be made,
               // or the journal of an earlier save is still beside it (journal names it)
  kFailed,     // a write failed; nothing changed: the file holds its old content
  kCancelled,  // the same, at the user's request
  kBroken,     // the file could not be written nor restored; the journal beside it is kept
               // and the next open restores or finishes it
  kStopped,    // test seam: stopped as by a crash, nothing cleaned up
};

struct SaveResult {
  SaveStatus status = SaveStatus::kFailed;
  DWORD error = 0;
  SaveMethod method = SaveMethod::kNothing;
  // kBroken: the journal kept beside the file; kOk: the journal that could not be deleted
  // (error says why); kRefused: the earlier save's journal in the way.
  std::string journal;
  bool journalMarked = false;  // kBroken, kOk: how the save ended is recorded in the journal
  std::string copy;     // kBroken in a rewrite: the copy beside it, with the whole new content
  // kFailed, kCancelled: the file was written and put back as it was, down to its last-write
  // time; its change time moved to this (0: not known).
  uint64_t restoredChangeTime = 0;
};

// Saves content into the existing file at target (a link is followed to its file). A target
// that does not exist is refused (ERROR_FILE_NOT_FOUND): a new file needs no journal. The
// file must not be held by a reader that refuses writers (the document's FileSource is
// released first).
SaveResult SaveWithJournal(const char* target, const SaveContent& content,
                           const SaveOptions& options = {});

// The name of the journal of the file at path (its final path, links resolved).
std::string JournalPathFor(const std::string& finalPath);

// What recovery found and did.
struct RecoveryResult {
  enum class Kind {
    kNone,          // nothing beside the file
    kCleanedUp,     // only pieces of a save that never touched the file: removed
    kRestoredOld,   // the file holds what it held before the interrupted save
    kCompletedNew,  // the file holds what the interrupted save was writing
    kKept,          // a journal that is torn or not this file's: left as it is
    kSetAside,      // the file was changed since the save stopped: the file kept as it is, the
                    // journal and its copy renamed where no open looks (setAside), or, when
                    // that failed, left where they are
    kFailed,        // a journal to apply, but the file could not be written: all kept
  };
  Kind kind = Kind::kNone;
  std::string file;     // the file's final path
  std::string journal;  // the journal's path (kKept, kSetAside, kFailed)
  std::string copy;     // kSetAside: the copy, with what that save was writing ("": none)
  bool setAside = false;
  DWORD error = 0;
  // The file may hold a save that is neither old nor new, and the journal that puts it in
  // order is still waiting: the document must not be edited until an open can finish it.
  bool Unfinished() const { return kind == Kind::kFailed; }
};

// Looks beside the file at path for what an interrupted save left there and puts the file
// back into a whole state: before any open reads the file.
RecoveryResult RecoverInterruptedSave(const char* path);
// One message for what recovery did (none for kNone and kCleanedUp); for an unfinished one it
// says that the file is opened read-only.
void ReportRecovery(const RecoveryResult& result);
// Both: returns what recovery did.
RecoveryResult RecoverBeforeOpen(const char* path);

// Whether two names lead to the same file (the volume's serial number and the file's index,
// not the path): a hard link, an 8.3 name, another spelling of the path, a symbolic link.
bool IsSameFile(const char* a, const char* b);

// Every byte a save writes goes through here: n bytes at offset, false on an error or a short
// write.
bool WriteSaveBytesAt(HANDLE file, int64_t offset, const uint8_t* data, size_t n);
// Test seam: the writer behind WriteSaveBytesAt, which writes at the file's current position
// and returns the bytes written (0: it failed); nullptr restores the real one.
using FileWriteFn = DWORD (*)(HANDLE file, const BYTE* data, DWORD size);
void SetFileWriterForTesting(FileWriteFn writer);

// Test seam: the next save (and only it) stops as by a crash before its (steps + 1)-th write,
// flush, rename or delete, leaving what it wrote; a negative count: never stop. The count of
// steps the last save took is given back by SaveStepsTakenForTesting.
void StopSaveAfterStepsForTesting(int64_t steps);
int64_t SaveStepsTakenForTesting();

}  // namespace orvel
