// The one routine every save goes through: writes the new content of a file without changing
// anything else about it, and without losing its old content on a failure or a crash.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "files/journaled_save.h"

namespace orvel {

// A block of length bytes as a save's content; the block must stay put during the save.
SaveContent BlockContent(const uint8_t* data, size_t length);

// The hold of the document on the target, when the target is the file the document reads
// (its store's source): the save lets go of the file while it writes it, and takes the hold
// back when the save left the file as it was (with the change time the save left it with, 0:
// it did not write the file).
struct TargetHold {
  std::function<void()> release;
  std::function<bool(uint64_t restoredChangeTime)> reacquire;
};

// Writes the content to target.
// - A new file is written beside its final name (with the folder's defaults, which the file
//   itself will have) and moved there once every byte is written. A file that appeared at
//   that name meanwhile is not replaced.
// - An existing file is saved through its journal (SaveWithJournal): only what changed is
//   written where it can be, and the file keeps what it is: its links, its security
//   descriptor, owner and attributes (under Wine: its Unix mode), its holes.
// Read-only files, folders and what is not a disk file (a pipe, a device) are refused.
// - With hold, target is the file the content reads from (see TargetHold and ContentOfStore).
// - options.progress is told how far the save got, and may cancel it.
SaveResult SaveToFile(const char* target, const SaveContent& content,
                      const TargetHold* hold = nullptr, const SaveOptions& options = {});

// Shows the message of a failed save: "Can not save file." with the system's reason on a
// second line when nothing could be written (or the journal of an earlier save that is in the
// way), "Error saving file." when a write failed (the file is as it was), and the journal kept
// beside a file that could not be put back. A cancelled save shows nothing.
void ReportSaveFailure(const SaveResult& result);
// After a save that succeeded: when its journal could not be deleted, says so and names it.
void ReportJournalLeft(const SaveResult& result);

}  // namespace orvel
