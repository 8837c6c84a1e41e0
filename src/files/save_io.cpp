// The save's reads, writes, flushes, renames and deletes (each a step of the test seam), the
// one chunk loop every copy of the save goes through, the facts of an open file, and the
// writing of a journal and of its outcome.
#include <algorithm>
#include <cstring>
#include <new>

#include "files/file_source.h"
#include "files/private_file.h"
#include "files/save_parts.h"

namespace orvel {

namespace {
// Holds for one save: the next StepsOfOneSave takes it as its limit and puts back -1. A negative
// value means no limit.
int64_t stopAfterSteps = -1;
// Set when a StepsOfOneSave is destroyed, so it also counts the steps of a save that failed or was
// stopped.
int64_t lastSaveSteps = 0;
FileWriteFn testWriter = nullptr;
}  // namespace

// The test writer is given no offset, so the file pointer is set first and each call carries on
// where the last one ended. A short write is not a failure: the loop offers the rest again. The
// cap of 1 << 30 bytes keeps each request within a DWORD.
bool WriteSaveBytesAt(HANDLE file, int64_t offset, const uint8_t* data, size_t n) {
  if (!testWriter) return WriteAllAt(file, offset, data, n);
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN)) return false;
  for (size_t done = 0; done < n;) {
    const auto want = static_cast<DWORD>(std::min<size_t>(n - done, size_t{1} << 30));
    const DWORD wrote = testWriter(file, data + done, want);
    // Zero would loop forever, and a count above what was offered would move done past bytes that
    // were not written.
    if (wrote == 0 || wrote > want) return false;
    done += wrote;
  }
  return true;
}

void SetFileWriterForTesting(FileWriteFn writer) { testWriter = writer; }

void StopSaveAfterStepsForTesting(int64_t steps) { stopAfterSteps = steps; }
int64_t SaveStepsTakenForTesting() { return lastSaveSteps; }

namespace save_parts {

StepsOfOneSave::StepsOfOneSave() {
  limit = stopAfterSteps;
  stopAfterSteps = -1;
}
StepsOfOneSave::~StepsOfOneSave() { lastSaveSteps = taken; }

// With a limit of 3, three steps pass and the fourth returns false. The refused step is not
// counted, so later calls are refused too; a limit of 0 refuses the very first. stopped tells this
// simulated crash from a real failure, and callers then skip their clean-up.
bool Steps::Next() {
  if (limit >= 0 && taken >= limit) {
    stopped = true;
    SetLastError(ERROR_CANCELLED);
    return false;
  }
  ++taken;
  return true;
}

namespace {
// A null pointer lets the operation run uncounted, so recovery neither uses up a limit nor is
// halted by one.
bool Step(Steps* steps) { return !steps || steps->Next(); }
}  // namespace

bool ReadAt(HANDLE h, int64_t offset, uint8_t* out, size_t n) {
  // Cleared first, so that a read that comes up short without setting an error is reported as end
  // of file and not with a stale error of some earlier call.
  SetLastError(ERROR_SUCCESS);
  if (ReadExactAt(h, offset, out, n)) return true;
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_HANDLE_EOF);
  return false;
}

// A write of 20 MiB takes three steps, of 8, 8 and 4 MiB, and can stop between them with the
// earlier chunks already in the file. Zero bytes take no step and succeed.
bool WriteAt(HANDLE h, int64_t offset, const uint8_t* data, size_t n, Steps* steps) {
  return ForEachChunk(static_cast<int64_t>(n), kChunk, [&](int64_t at, size_t part) {
    if (!Step(steps)) return false;
    SetLastError(ERROR_SUCCESS);
    if (WriteSaveBytesAt(h, offset + at, data + at, part)) return true;
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
    return false;
  });
}

bool Flush(HANDLE h, Steps* steps) { return Step(steps) && FlushFileBuffers(h); }
bool Remove(const std::string& path, Steps* steps) { return Step(steps) && Delete(path); }

// Wine deletes a file when its handle closes, and says nothing when that fails (in a folder
// made immutable, say): the file is looked for afterwards.
bool Delete(const std::string& path) {
  if (!DeleteFileA(path.c_str())) return false;
  if (!Exists(path)) return true;
  // DeleteFileA reported success, so there is no error of its own to read; callers pass
  // GetLastError on as the reason.
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}
// SetEndOfFile cuts or extends at the file pointer, so the seek has to come first. Both together
// count as one step.
bool SetLength(HANDLE h, int64_t length, Steps* steps) {
  LARGE_INTEGER to;
  to.QuadPart = length;
  return Step(steps) && SetFilePointerEx(h, to, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

// A length of 10 with most 4 gives step(0, 4), step(4, 4) and step(8, 2). A length of zero or less
// returns true without a call. most must be above zero, or at would not advance.
bool ForEachChunk(int64_t length, size_t most,
                  const std::function<bool(int64_t at, size_t n)>& step) {
  for (int64_t at = 0; at < length;) {
    const auto part = static_cast<size_t>(std::min<int64_t>(length - at, most));
    if (!step(at, part)) return false;
    at += static_cast<int64_t>(part);
  }
  return true;
}

// The buffer's size sets the chunk, so it must not be empty; AllocateChunk sees to that. On
// failure the chunks already copied stay in the target.
bool CopyBetween(HANDLE from, int64_t fromAt, HANDLE to, int64_t toAt, int64_t length,
                 std::vector<uint8_t>& buffer, Steps* steps) {
  return ForEachChunk(length, buffer.size(), [&](int64_t at, size_t n) {
    return ReadAt(from, fromAt + at, buffer.data(), n) &&
           WriteAt(to, toAt + at, buffer.data(), n, steps);
  });
}

// A result of 0 does not by itself mean failure: callers must look at ok.
uint64_t HashOfRange(HANDLE h, int64_t offset, int64_t length, std::vector<uint8_t>& buffer,
                     bool* ok) {
  Hash64 hash;
  *ok = ForEachChunk(length, buffer.size(), [&](int64_t at, size_t n) {
    if (!ReadAt(h, offset + at, buffer.data(), n)) return false;
    hash.Update(buffer.data(), n);
    return true;
  });
  return *ok ? hash.Value() : 0;
}

bool AllocateChunk(std::vector<uint8_t>& buffer, int64_t largest) {
  try {
    // 100 bytes give a buffer of 4096, 20 MiB give one of 8 MiB. The lower bound keeps the chunk
    // loops advancing; the upper one means that callers must work through larger ranges in pieces.
    buffer.resize(static_cast<size_t>(std::clamp<int64_t>(largest, 4096, kChunk)));
    return true;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}

// The document that read the file before the save measures changes by it; a file put back
// as it was keeps it (its change time moves: the document is told the new one).
void RestoreLastWrite(HANDLE h, uint64_t lastWrite) {
  // The reverse of the join in FactsOf. The null arguments leave the creation and last-access
  // times alone.
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(lastWrite);
  time.dwHighDateTime = static_cast<DWORD>(lastWrite >> 32);
  SetFileTime(h, nullptr, nullptr, &time);
}

bool FactsOf(HANDLE h, FileFacts* facts) {
  FileStamp stamp;
  // On failure facts is left untouched.
  if (!StampOf(h, stamp)) return false;
  facts->volumeSerial = stamp.identity.volume;
  facts->fileIndex = stamp.identity.index;
  facts->size = stamp.size;
  facts->lastWrite =
      uint64_t(stamp.lastWrite.dwHighDateTime) << 32 | stamp.lastWrite.dwLowDateTime;
  facts->changeTime = stamp.changeTime;
  return true;
}

bool FactsAt(const std::string& path, FileFacts* facts) {
  const FileHandle probe(OpenProbe(path.c_str()));
  return probe.valid() && FactsOf(probe.get(), facts);
}

// Access 0 with all sharing allowed gets past most other openers of the file. Backup semantics is
// what lets a folder be opened as well.
HANDLE OpenProbe(const char* path) {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string FinalPathOr(HANDLE file, const char* given) {
  std::string path = FinalPathOf(file);
  return path.empty() ? given : path;
}

// Marked sparse, or (under Wine, which does not mark it) with fewer bytes on the disk than
// its length.
bool HasHoles(HANDLE file, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_SPARSE_FILE) return true;
  FILE_STANDARD_INFO info{};
  // The margin is 1 MiB: 100 MiB of length on 60 MiB of disk counts as holes, on 99.5 MiB it does
  // not. When the query fails the file is taken to have none.
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         info.AllocationSize.QuadPart + (int64_t{1} << 20) < info.EndOfFile.QuadPart;
}

bool EnoughSpace(const std::string& folder, int64_t needed) {
  ULARGE_INTEGER available{};
  // SplitPath turns "C:\name" into the folder "C:", which without the backslash would mean the
  // current folder of that drive and not its root.
  const std::string where = folder.empty() ? "." : folder + "\\";
  if (!GetDiskFreeSpaceExA(where.c_str(), &available, nullptr, nullptr)) return true;  // unknown
  // Asks for 1 MiB more than needed. When the free space can't be told, the save goes on and a
  // full disk shows up as a failed write.
  if (available.QuadPart >= static_cast<uint64_t>(needed) + (uint64_t{1} << 20)) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

namespace {

// A writer of a new file from its start, in large writes.
class SequentialWriter {
 public:
  SequentialWriter(HANDLE h, Steps* steps) : h_(h), steps_(steps) { buffer_.reserve(kChunk); }
  // Bytes go to the file when a full chunk has gathered: 20 MiB put into an empty writer cause two
  // writes of 8 MiB and leave 4 MiB waiting. The caller must therefore end with Drain.
  bool Put(const uint8_t* data, size_t n) {
    while (n > 0) {
      const size_t part = std::min(n, kChunk - buffer_.size());
      buffer_.insert(buffer_.end(), data, data + part);
      data += part;
      n -= part;
      if (buffer_.size() == kChunk && !Drain()) return false;
    }
    return true;
  }
  // The position advances and the buffer is emptied even when the write failed, so a writer that
  // returned false can't be carried on with.
  bool Drain() {
    if (buffer_.empty()) return true;
    const bool ok = WriteAt(h_, at_, buffer_.data(), buffer_.size(), steps_);
    at_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  HANDLE h_;
  Steps* steps_;
  std::vector<uint8_t> buffer_;
  int64_t at_ = 0;
};

}  // namespace

bool WriteJournal(const std::string& folder, const std::string& name, const std::string& journal,
                  const std::function<bool(JournalEncoder&)>& fill, Steps* steps,
                  bool* created) {
  std::string part;
  FileHandle file(CreateUniqueFile(folder.c_str(), (name + kJournalPartInfix).c_str(),
                                   NewFileAccess::kOwnerOnly, GENERIC_WRITE, 0, 0, part));
  *created = file.valid();
  if (!file.valid()) return false;
  SequentialWriter writer(file.get(), steps);
  JournalEncoder encoder([&](const uint8_t* d, size_t n) { return writer.Put(d, n); });
  // The order matters: Finish may still put bytes into the writer, Drain hands the last partial
  // chunk to the file, and the flush must cover them all before the rename.
  bool ok = fill(encoder) && encoder.Finish() && writer.Drain() && Flush(file.get(), steps);
  // Kept because closing the file and deleting the part may change the last error, which the
  // caller reads.
  DWORD error = GetLastError();
  file.Close();
  // Without the replace flag, the move fails if a journal already has that name, so an earlier one
  // is not overwritten. Write-through makes the call wait until the move is on the disk.
  if (ok && !(Step(steps) && MoveFileExA(part.c_str(), journal.c_str(), MOVEFILE_WRITE_THROUGH))) {
    ok = false;
    error = GetLastError();
  }
  // After a simulated crash the part must stay, as a real crash would leave it, for Leftovers to
  // find.
  if (!ok && !(steps && steps->stopped)) DeleteFileA(part.c_str());
  SetLastError(error);
  return ok;
}

// Replaces the last kJournalOutcomeSize bytes, so the journal keeps its length. A file shorter
// than that is refused, since the offset would be negative.
bool WriteOutcome(const std::string& journal, JournalOutcome outcome, const FileFacts& left) {
  const FileHandle file(CreateFileA(journal.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || !GetFileSizeEx(file.get(), &size) ||
      size.QuadPart < static_cast<int64_t>(kJournalOutcomeSize))
    return false;
  uint8_t block[kJournalOutcomeSize];
  EncodeOutcome(outcome, left, block);
  // One write of a few dozen bytes, within a sector: it lands whole, or the journal reads as
  // torn.
  return WriteAllAt(file.get(), size.QuadPart - static_cast<int64_t>(sizeof block), block,
                    sizeof block) &&
         FlushFileBuffers(file.get());
}

}  // namespace save_parts
}  // namespace orvel
