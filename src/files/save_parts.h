// The parts of the journaled save (files/journaled_save.h) that its files share, one role per
// file:
//   save_paths.cpp     the names beside the file: journal, copies, set-aside names, the scan
//                      for what an unfinished save left there
//   save_io.cpp        reads, writes, flushes, renames and deletes, each a step of the test
//                      seam; the one chunk loop; the facts of an open file; writing a journal
//   save_recovery.cpp  recovery at open: gathers the facts, lets the core decide, applies it
//   save_in_place.cpp  the save in place under a rollback journal
//   save_rewrite.cpp   the rewrite through a copy and a roll-forward journal
//   journaled_save.cpp the save's entry: the target, the plan, how the save ends
//   save_reports.cpp   the messages of recovery
// Only these files include this header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/save/save_content.h"
#include "core/save/save_journal.h"
#include "core/save/save_plan.h"
#include "files/file_handle.h"
#include "files/journaled_save.h"

namespace orvel::save_parts {

inline constexpr size_t kChunk = size_t{8} << 20;

// ---- Names (save_paths.cpp) ------------------------------------------------------------------

// Splits a path into its folder ("" for a bare name) and its name.
void SplitPath(const std::string& path, std::string* folder, std::string* name);
std::string Join(const std::string& folder, const std::string& name);
bool Exists(const std::string& path);
// The infixes of the files a save makes beside "<name>": "<name><infix>XXXX.tmp".
extern const char kJournalPartInfix[];
extern const char kCopyInfix[];
// The files of an unfinished save beside the file: journals still being written, and copies.
std::vector<std::string> Leftovers(const std::string& folder, const std::string& name);
// Gives the journal, and the copy when there is one, names that no open looks for:
// "<file>.orvel-set-aside-N.journal" and "<file>.orvel-set-aside-N.copy", N the first number
// free for both. False when a rename failed (what was renamed stays renamed).
bool SetAside(const std::string& folder, const std::string& name, const std::string& journal,
              const std::string& copy, std::string* newJournal, std::string* newCopy);

// ---- Steps and I/O (save_io.cpp) -------------------------------------------------------------

// Every write, flush, rename and delete of a save is one step; the test seam stops the save at
// a chosen step as a crash would, leaving everything as it is. Recovery and the clean-up after
// a failure are not steps of the save: they pass no Steps.
struct Steps {
  int64_t limit = -1;
  int64_t taken = 0;
  bool stopped = false;
  bool Next();
};
// The steps of one call of SaveWithJournal: stopped where the test seam says, and counted for
// it.
struct StepsOfOneSave : Steps {
  StepsOfOneSave();
  ~StepsOfOneSave();
};

bool ReadAt(HANDLE h, int64_t offset, uint8_t* out, size_t n);
// One step per chunk, so the test seam can stop a long write half way.
bool WriteAt(HANDLE h, int64_t offset, const uint8_t* data, size_t n, Steps* steps);
bool Flush(HANDLE h, Steps* steps);
bool Remove(const std::string& path, Steps* steps);
// Deletes a file, and makes sure it is gone.
bool Delete(const std::string& path);
bool SetLength(HANDLE h, int64_t length, Steps* steps);

// The one chunk loop: calls step(at, n) for consecutive chunks of [0, length), each of at most
// `most` bytes; stops at the first false.
bool ForEachChunk(int64_t length, size_t most,
                  const std::function<bool(int64_t at, size_t n)>& step);
// Copies length bytes from one handle to another through buffer.
bool CopyBetween(HANDLE from, int64_t fromAt, HANDLE to, int64_t toAt, int64_t length,
                 std::vector<uint8_t>& buffer, Steps* steps);
uint64_t HashOfRange(HANDLE h, int64_t offset, int64_t length, std::vector<uint8_t>& buffer,
                     bool* ok);
// A buffer for chunks of at most `largest` bytes (a small save touches no large block).
bool AllocateChunk(std::vector<uint8_t>& buffer, int64_t largest);

// A file put back as it was gets its last-write time back too.
void RestoreLastWrite(HANDLE h, uint64_t lastWrite);
// The identity, length and times of an open file.
bool FactsOf(HANDLE h, FileFacts* facts);
// The same of the file a path names now, opened for no access at all.
bool FactsAt(const std::string& path, FileFacts* facts);
// Opens a name for no access at all, following links, so a pipe or a device is not started.
HANDLE OpenProbe(const char* path);
// The path of the open file with every link resolved; the given path when the platform cannot
// tell.
std::string FinalPathOr(HANDLE file, const char* given);
// A file with holes, which a rewrite would fill in.
bool HasHoles(HANDLE file, DWORD attributes);
bool EnoughSpace(const std::string& folder, int64_t needed);

// Writes a journal under a name of its own beside the file, flushes it and only then gives it
// the journal's name, so a journal under that name is always complete. fill writes the
// journal's content through the encoder; created says whether the journal's file could be
// made at all.
bool WriteJournal(const std::string& folder, const std::string& name, const std::string& journal,
                  const std::function<bool(JournalEncoder&)>& fill, Steps* steps, bool* created);
// Writes the outcome over the end of a complete journal and flushes it.
bool WriteOutcome(const std::string& journal, JournalOutcome outcome, const FileFacts& left);

// ---- The save (journaled_save.cpp, save_in_place.cpp, save_rewrite.cpp) -----------------------

// The new content as the save reads it: stretches of the file itself through the save's own
// handle (the document's source may have been released so the save can write), the rest from
// the caller's reader.
class NewContent {
 public:
  NewContent(const SaveContent& content, const std::vector<SaveSpan>& spans, HANDLE file);
  int64_t length() const { return content_.length; }
  bool Read(int64_t offset, uint8_t* out, size_t n) const;

 private:
  const SaveContent& content_;
  const std::vector<SaveSpan>& spans_;
  HANDLE file_;
  std::vector<int64_t> starts_;
};

struct Target {
  std::string path, folder, name, journal;
  FileHandle file;
  FileFacts facts;
  DWORD attributes = 0;
};

SaveResult Failed(SaveStatus status = SaveStatus::kRefused, DWORD error = GetLastError());
// The file was written and put back as it was: failed or cancelled, with the change time the
// file was left with (the document takes it as the file's own).
SaveResult PutBack(Target& t, SaveStatus status, DWORD error);
// The file could not be written nor put back: its journal stays for the next open, with the
// file's state recorded in it.
SaveResult Broken(Target& t, DWORD error, const std::string& copy = {});
// The save is done: the journal, then the copy, are removed; a journal that cannot be is
// marked done, and the result names it.
SaveResult Committed(Target& t, const std::string& copy, Steps* steps);

SaveResult SaveInPlace(Target& t, const NewContent& content, const SavePlan& plan,
                       const SaveOptions& options, Steps* steps);
SaveResult SaveByRewrite(Target& t, const NewContent& content, const SaveOptions& options,
                         Steps* steps);

// ---- Recovery (save_recovery.cpp) ------------------------------------------------------------

// Puts the file back into a whole state. With undo (a save that failed or was cancelled here),
// a save in place is rolled back even when every range was already written.
RecoveryResult Recover(const std::string& finalPath, HANDLE probe, bool undo = false);

}  // namespace orvel::save_parts
