#include "files/journaled_save.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/store/piece_store.h"
#include "core/save/hash64.h"
#include "files/file_handle.h"
#include "files/file_source.h"
#include "files/private_file.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr size_t kChunk = size_t{8} << 20;
constexpr char kJournalSuffix[] = ".orvel-journal";
constexpr char kJournalPartInfix[] = ".orvel-journal-";
constexpr char kCopyInfix[] = ".orvel-copy-";

int64_t stopAfterSteps = -1;
int64_t lastSaveSteps = 0;
FileWriteFn testWriter = nullptr;

// Every write, flush, rename and delete of a save is one step; the test seam stops the save at
// a chosen step as a crash would, leaving everything as it is.
struct Steps {
  int64_t limit = -1;
  int64_t taken = 0;
  bool stopped = false;
  bool Next() {
    if (limit >= 0 && taken >= limit) {
      stopped = true;
      SetLastError(ERROR_CANCELLED);
      return false;
    }
    ++taken;
    return true;
  }
};

// Recovery and the clean-up after a failure are not steps of the save.
bool Step(Steps* steps) { return !steps || steps->Next(); }

bool ReadAt(HANDLE h, int64_t offset, uint8_t* out, size_t n) {
  SetLastError(ERROR_SUCCESS);
  if (ReadExactAt(h, offset, out, n)) return true;
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_HANDLE_EOF);
  return false;
}

// One step per chunk, so the test seam can stop a long write half way.
bool WriteAt(HANDLE h, int64_t offset, const uint8_t* data, size_t n, Steps* steps) {
  for (size_t done = 0; done < n;) {
    const size_t part = std::min(n - done, kChunk);
    if (!Step(steps)) return false;
    SetLastError(ERROR_SUCCESS);
    if (!WriteSaveBytesAt(h, offset + static_cast<int64_t>(done), data + done, part)) {
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += part;
  }
  return true;
}

bool Flush(HANDLE h, Steps* steps) { return Step(steps) && FlushFileBuffers(h); }
bool Remove(const std::string& path, Steps* steps) {
  return Step(steps) && DeleteFileA(path.c_str());
}
bool SetLength(HANDLE h, int64_t length, Steps* steps) {
  LARGE_INTEGER to;
  to.QuadPart = length;
  return Step(steps) && SetFilePointerEx(h, to, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

// A file put back as it was gets its last-write time back too, so the document that read it
// before the save (which measures changes by it) can go on reading it.
void RestoreLastWrite(HANDLE h, uint64_t lastWrite) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(lastWrite);
  time.dwHighDateTime = static_cast<DWORD>(lastWrite >> 32);
  SetFileTime(h, nullptr, nullptr, &time);
}

bool FactsOf(HANDLE h, FileFacts* facts) {
  FileStamp stamp;
  if (!StampOf(h, stamp)) return false;
  facts->volumeSerial = stamp.identity.volume;
  facts->fileIndex = stamp.identity.index;
  facts->size = stamp.size;
  facts->lastWrite =
      uint64_t(stamp.lastWrite.dwHighDateTime) << 32 | stamp.lastWrite.dwLowDateTime;
  return true;
}

// Opens a name for no access at all, following links, so a pipe or a device is not started.
HANDLE OpenProbe(const char* path) {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of the open file with every link resolved; the given path when the platform cannot
// tell.
std::string FinalPathOr(HANDLE file, const char* given) {
  std::string path = FinalPathOf(file);
  return path.empty() ? given : path;
}

// Splits a path into its folder ("" for a bare name) and its name.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i;
  if (cut == std::string::npos) {
    folder->clear();
    *name = path;
  } else {
    *folder = path.substr(0, path[cut] == ':' ? cut + 1 : cut);
    if (path[cut] == ':') folder->push_back('.');  // "C:name": the current folder of C:
    *name = path.substr(cut + 1);
  }
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The files of an unfinished save beside the file: journals still being written, and copies.
std::vector<std::string> Leftovers(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const char* infix : {kJournalPartInfix, kCopyInfix}) {
    const std::string prefix = name + infix;
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA(Join(folder, prefix + "*.tmp").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const std::string found_name = data.cFileName;
      // The pattern also matches short names: take only exact "prefix" + 4 digits + ".tmp".
      if (found_name.size() == prefix.size() + 8 && found_name.rfind(prefix, 0) == 0 &&
          found_name.compare(prefix.size() + 4, 4, ".tmp") == 0)
        found.push_back(Join(folder, found_name));
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return found;
}

// A writer of a new file from its start, in large writes.
class SequentialWriter {
 public:
  SequentialWriter(HANDLE h, Steps* steps) : h_(h), steps_(steps) { buffer_.reserve(kChunk); }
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

// Writes a journal under a name of its own beside the file, flushes it and only then gives it
// the journal's name, so a journal under that name is always complete. fill writes the
// journal's content through the encoder.
// created says whether the journal's file could be made at all.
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
  bool ok = fill(encoder) && encoder.Finish() && writer.Drain() && Flush(file.get(), steps);
  DWORD error = GetLastError();
  file.Close();
  if (ok && !(Step(steps) && MoveFileExA(part.c_str(), journal.c_str(), MOVEFILE_WRITE_THROUGH))) {
    ok = false;
    error = GetLastError();
  }
  if (!ok && !(steps && steps->stopped)) DeleteFileA(part.c_str());
  SetLastError(error);
  return ok;
}

uint64_t HashOfRange(HANDLE h, int64_t offset, int64_t length, std::vector<uint8_t>& buffer,
                     bool* ok) {
  Hash64 hash;
  *ok = true;
  for (int64_t done = 0; done < length;) {
    const size_t part = static_cast<size_t>(std::min<int64_t>(length - done, buffer.size()));
    if (!ReadAt(h, offset + done, buffer.data(), part)) {
      *ok = false;
      return 0;
    }
    hash.Update(buffer.data(), part);
    done += static_cast<int64_t>(part);
  }
  return hash.Value();
}

// What a range of the file holds now: the journal's old bytes (compared byte by byte), the
// bytes of the new hash, or neither.
bool StateOfRange(HANDLE file, HANDLE journal, const JournalRange& r, std::vector<uint8_t>& buffer,
                  RangeState* state) {
  const size_t half = buffer.size() / 2;
  uint8_t* now = buffer.data();
  uint8_t* old = buffer.data() + half;
  bool same = true;
  Hash64 hash;
  for (int64_t done = 0; done < r.length;) {
    const size_t part = static_cast<size_t>(std::min<int64_t>(r.length - done, half));
    if (!ReadAt(file, r.offset + done, now, part)) return false;
    if (same) {
      if (!ReadAt(journal, r.dataAt + done, old, part)) return false;
      same = std::memcmp(now, old, part) == 0;
    }
    hash.Update(now, part);
    done += static_cast<int64_t>(part);
  }
  *state = same ? RangeState::kOld : hash.Value() == r.newHash ? RangeState::kNew
                                                                : RangeState::kNeither;
  return true;
}

// A buffer for chunks of at most `largest` bytes (a small save touches no 32 MiB block).
bool AllocateChunk(std::vector<uint8_t>& buffer, int64_t largest) {
  try {
    buffer.resize(static_cast<size_t>(std::clamp<int64_t>(largest, 4096, kChunk)));
    return true;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}

// A file with holes: marked sparse, or (under Wine, which does not mark it) with fewer bytes
// on the disk than its length. A rewrite would fill the holes in.
bool HasHoles(HANDLE file, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_SPARSE_FILE) return true;
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         info.AllocationSize.QuadPart + (int64_t{1} << 20) < info.EndOfFile.QuadPart;
}

bool EnoughSpace(const std::string& folder, int64_t needed) {
  ULARGE_INTEGER available{};
  const std::string where = folder.empty() ? "." : folder + "\\";
  if (!GetDiskFreeSpaceExA(where.c_str(), &available, nullptr, nullptr)) return true;  // unknown
  if (available.QuadPart >= static_cast<uint64_t>(needed) + (uint64_t{1} << 20)) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

// ---- Recovery --------------------------------------------------------------------------------

// Puts the file back into a whole state. With undo (a save that failed or was cancelled here),
// a save in place is rolled back even when every range was already written.
RecoveryResult Recover(const std::string& finalPath, HANDLE probe, bool undo = false) {
  RecoveryResult result;
  result.file = finalPath;
  std::string folder, name;
  SplitPath(finalPath, &folder, &name);
  const std::string journalPath = JournalPathFor(finalPath);
  const std::vector<std::string> leftovers = Leftovers(folder, name);
  auto cleanUp = [&](RecoveryResult::Kind kind) {
    for (const std::string& path : leftovers) DeleteFileA(path.c_str());
    result.kind = kind;
    return result;
  };
  if (!Exists(journalPath)) {
    if (leftovers.empty()) return result;
    return cleanUp(RecoveryResult::Kind::kCleanedUp);
  }
  result.journal = journalPath;
  auto fail = [&](RecoveryResult::Kind kind) {
    result.kind = kind;
    result.error = GetLastError();
    return result;
  };

  FileHandle journalFile(CreateFileA(journalPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER journalSize{};
  if (!journalFile.valid() || !GetFileSizeEx(journalFile.get(), &journalSize))
    return fail(RecoveryResult::Kind::kFailed);
  Journal journal;
  const JournalDecode decoded = DecodeJournal(
      journalSize.QuadPart,
      [&](int64_t offset, uint8_t* out, size_t n) {
        return ReadAt(journalFile.get(), offset, out, n);
      },
      &journal);

  RecoveryFacts facts;
  if (!FactsOf(probe, &facts.file)) return fail(RecoveryResult::Kind::kFailed);
  int64_t largest = journal.copyLength;
  for (const JournalRange& r : journal.ranges) largest = std::max(largest, 2 * r.length);
  std::vector<uint8_t> buffer;
  if (!AllocateChunk(buffer, largest)) return fail(RecoveryResult::Kind::kFailed);
  FileHandle file(CreateFileA(finalPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string copyPath = Join(folder, journal.copyName);
  FileHandle copy;
  if (decoded == JournalDecode::kOk && journal.file.fileIndex == facts.file.fileIndex &&
      journal.file.volumeSerial == facts.file.volumeSerial) {
    if (!file.valid()) return fail(RecoveryResult::Kind::kFailed);
    if (journal.kind == JournalKind::kRollBack && facts.file.size == journal.file.size) {
      for (const JournalRange& r : journal.ranges) {
        RangeState state;
        if (!StateOfRange(file.get(), journalFile.get(), r, buffer, &state))
          return fail(RecoveryResult::Kind::kFailed);
        facts.states.push_back(state);
      }
    } else if (journal.kind == JournalKind::kRollForward) {
      copy = FileHandle(CreateFileA(copyPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      LARGE_INTEGER copySize{};
      bool ok = copy.valid() && GetFileSizeEx(copy.get(), &copySize) &&
                copySize.QuadPart == journal.copyLength;
      if (ok) ok = HashOfRange(copy.get(), 0, journal.copyLength, buffer, &ok) == journal.copyHash && ok;
      facts.copyIntact = ok;
    }
  }

  const RecoveryDecision decision = DecideRecovery(decoded, journal, facts, undo);
  const RecoveryResult::Kind done = decision.fileEndsNew ? RecoveryResult::Kind::kCompletedNew
                                                         : RecoveryResult::Kind::kRestoredOld;
  switch (decision.action) {
    case RecoveryAction::kKeep:
      result.kind = RecoveryResult::Kind::kKept;
      return result;
    case RecoveryAction::kNothingToDo:
      break;
    case RecoveryAction::kRollBack:
      for (size_t i = 0; i < journal.ranges.size(); ++i) {
        const JournalRange& r = journal.ranges[i];
        if (facts.states[i] == RangeState::kOld) continue;
        for (int64_t at = 0; at < r.length;) {
          const size_t part = static_cast<size_t>(std::min<int64_t>(r.length - at, int64_t(buffer.size())));
          if (!ReadAt(journalFile.get(), r.dataAt + at, buffer.data(), part) ||
              !WriteAt(file.get(), r.offset + at, buffer.data(), part, nullptr))
            return fail(RecoveryResult::Kind::kFailed);
          at += static_cast<int64_t>(part);
        }
      }
      RestoreLastWrite(file.get(), journal.file.lastWrite);
      if (!FlushFileBuffers(file.get())) return fail(RecoveryResult::Kind::kFailed);
      break;
    case RecoveryAction::kRollForward:
      for (int64_t at = 0; at < journal.copyLength;) {
        const size_t part = static_cast<size_t>(std::min<int64_t>(journal.copyLength - at, int64_t(buffer.size())));
        if (!ReadAt(copy.get(), at, buffer.data(), part) ||
            !WriteAt(file.get(), at, buffer.data(), part, nullptr))
          return fail(RecoveryResult::Kind::kFailed);
        at += static_cast<int64_t>(part);
      }
      if (!SetLength(file.get(), journal.copyLength, nullptr) || !FlushFileBuffers(file.get()))
        return fail(RecoveryResult::Kind::kFailed);
      break;
  }
  file.Close();
  journalFile.Close();
  copy.Close();
  if (!DeleteFileA(journalPath.c_str())) return fail(RecoveryResult::Kind::kFailed);
  result.journal.clear();
  return cleanUp(done);
}

// ---- The save ------------------------------------------------------------------------------

// The new content as the save reads it: stretches of the file itself through the save's own
// handle (the document's source may have been released so the save can write), the rest from
// the caller's reader.
class NewContent {
 public:
  NewContent(const SaveContent& content, const std::vector<SaveSpan>& spans, HANDLE file)
      : content_(content), spans_(spans), file_(file) {
    int64_t at = 0;
    for (const SaveSpan& span : spans_) {
      starts_.push_back(at);
      at += span.length;
    }
  }
  int64_t length() const { return content_.length; }
  bool Read(int64_t offset, uint8_t* out, size_t n) const {
    size_t i = static_cast<size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
    if (i == 0) return Fail();
    --i;
    while (n > 0) {
      if (i >= spans_.size()) return Fail();
      const SaveSpan& span = spans_[i];
      const int64_t into = offset - starts_[i];
      const size_t part = static_cast<size_t>(std::min<int64_t>(span.length - into, n));
      if (part > 0) {
        const bool ok = span.sourceOffset >= 0
                            ? ReadAt(file_, span.sourceOffset + into, out, part)
                            : content_.read(offset, out, part);
        if (!ok) return Fail();
        out += part;
        offset += static_cast<int64_t>(part);
        n -= part;
      }
      ++i;
    }
    return true;
  }

 private:
  static bool Fail() {
    SetLastError(ERROR_READ_FAULT);
    return false;
  }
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

SaveResult Failed(SaveStatus status = SaveStatus::kRefused, DWORD error = GetLastError()) {
  SaveResult r;
  r.status = status;
  r.error = error;
  return r;
}

// The file could not be written nor put back: its journal stays for the next open.
SaveResult Broken(const Target& t, DWORD error, const std::string& copy = {}) {
  SaveResult r = Failed(SaveStatus::kBroken, error);
  r.journal = t.journal;
  r.copy = copy;
  return r;
}

// After a failure or a cancel with the journal in place: the journal puts the file back.
SaveResult RollBackNow(Target& t, SaveStatus status, DWORD error) {
  t.file.Close();
  const FileHandle probe(OpenProbe(t.path.c_str()));
  const RecoveryResult undone = Recover(t.path, probe.get(), true);
  if (undone.kind == RecoveryResult::Kind::kRestoredOld) return Failed(status, error);
  return Broken(t, error);
}

SaveResult SaveInPlace(Target& t, const NewContent& content, const SavePlan& plan,
                       const SaveOptions& options, Steps* steps) {
  std::vector<int64_t> lengths;
  for (const SaveRange& r : plan.changed) lengths.push_back(r.length);
  if (!EnoughSpace(t.folder, RollBackJournalSize(lengths))) return Failed();
  std::vector<uint8_t> buffer;
  if (!AllocateChunk(buffer, *std::max_element(lengths.begin(), lengths.end()))) return Failed();
  const int64_t total = 2 * plan.changedBytes;
  int64_t done = 0;
  bool cancelled = false;
  auto more = [&](int64_t n) {
    done += n;
    if (options.progress && !options.progress(done, total)) cancelled = true;
    return !cancelled;
  };

  bool created = false;
  const bool journaled = WriteJournal(
      t.folder, t.name, t.journal,
      [&](JournalEncoder& e) {
        if (!e.Header(JournalKind::kRollBack, t.facts, t.facts.size, plan.changed.size()))
          return false;
        for (const SaveRange& r : plan.changed) {
          if (!e.BeginRange(r.offset, r.length)) return false;
          Hash64 fresh;
          for (int64_t at = 0; at < r.length;) {
            const size_t part = static_cast<size_t>(std::min<int64_t>(r.length - at, int64_t(buffer.size())));
            if (!ReadAt(t.file.get(), r.offset + at, buffer.data(), part) ||
                !e.RangeBytes(buffer.data(), part))
              return false;
            if (!content.Read(r.offset + at, buffer.data(), part)) return false;
            fresh.Update(buffer.data(), part);
            at += static_cast<int64_t>(part);
            if (!more(static_cast<int64_t>(part))) return false;
          }
          if (!e.EndRange(fresh.Value())) return false;
        }
        return true;
      },
      steps, &created);
  if (steps->stopped) return Failed(SaveStatus::kStopped);
  if (!journaled)
    return Failed(cancelled ? SaveStatus::kCancelled
                  : created ? SaveStatus::kFailed
                            : SaveStatus::kRefused);

  for (const SaveRange& r : plan.changed) {
    for (int64_t at = 0; at < r.length;) {
      const size_t part = static_cast<size_t>(std::min<int64_t>(r.length - at, int64_t(buffer.size())));
      const bool ok = content.Read(r.offset + at, buffer.data(), part) && WriteAt(t.file.get(), r.offset + at, buffer.data(), part, steps);
      if (steps->stopped) return Failed(SaveStatus::kStopped);
      if (!ok) return RollBackNow(t, SaveStatus::kFailed, GetLastError());
      at += static_cast<int64_t>(part);
      if (!more(static_cast<int64_t>(part))) return RollBackNow(t, SaveStatus::kCancelled, 0);
    }
  }
  const bool flushed = Flush(t.file.get(), steps);
  if (steps->stopped) return Failed(SaveStatus::kStopped);
  if (!flushed) return RollBackNow(t, SaveStatus::kFailed, GetLastError());
  t.file.Close();
  if (!Remove(t.journal, steps)) {
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    // The file is whole and new; the journal that says so is found at the next open.
  }
  SaveResult r;
  r.status = SaveStatus::kOk;
  return r;
}

SaveResult SaveByRewrite(Target& t, const NewContent& content, const SaveOptions& options,
                         Steps* steps) {
  const int64_t length = content.length();
  const int64_t growth = std::max<int64_t>(0, length - t.facts.size);
  if (!EnoughSpace(t.folder, length + growth + (int64_t{64} << 10))) return Failed();
  std::vector<uint8_t> buffer;
  if (!AllocateChunk(buffer, length)) return Failed();
  const int64_t total = 2 * length;
  int64_t done = 0;

  // 1. The whole new content beside the file.
  std::string copyPath;
  FileHandle copy(CreateUniqueFile(t.folder.c_str(), (t.name + kCopyInfix).c_str(),
                                   NewFileAccess::kOwnerOnly, GENERIC_READ | GENERIC_WRITE, 0, 0,
                                   copyPath));
  if (!copy.valid()) return Failed();
  auto dropCopy = [&](SaveStatus status) {
    const DWORD error = GetLastError();
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    copy.Close();
    DeleteFileA(copyPath.c_str());
    return Failed(status, error);
  };
  Hash64 hash;
  for (int64_t at = 0; at < length;) {
    const size_t part = static_cast<size_t>(std::min<int64_t>(length - at, int64_t(buffer.size())));
    if (!content.Read(at, buffer.data(), part)) return dropCopy(SaveStatus::kFailed);
    hash.Update(buffer.data(), part);
    if (!WriteAt(copy.get(), at, buffer.data(), part, steps)) return dropCopy(SaveStatus::kFailed);
    at += static_cast<int64_t>(part);
    done += static_cast<int64_t>(part);
    if (options.progress && !options.progress(done, total)) return dropCopy(SaveStatus::kCancelled);
  }
  if (!Flush(copy.get(), steps)) return dropCopy(SaveStatus::kFailed);

  // 2. The journal that rolls the save forward from the copy.
  std::string copyFolder, copyName;
  SplitPath(copyPath, &copyFolder, &copyName);
  bool created = false;
  const bool journaled = WriteJournal(
      t.folder, t.name, t.journal,
      [&](JournalEncoder& e) {
        return e.Header(JournalKind::kRollForward, t.facts, length, 1) &&
               e.CopyRecord(length, hash.Value(), copyName);
      },
      steps, &created);
  if (!journaled) return dropCopy(created ? SaveStatus::kFailed : SaveStatus::kRefused);

  // 3. The file from the copy. A file that grows is extended first, so a full disk stops the
  // save before a byte of the file is overwritten.
  auto broken = [&]() {
    const DWORD error = GetLastError();
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    return Broken(t, error, copyPath);
  };
  if (growth > 0 && !SetLength(t.file.get(), length, steps)) {
    const DWORD error = GetLastError();
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    // Nothing of the file was overwritten: it gets its old length back and the save is undone.
    if (SetLength(t.file.get(), t.facts.size, nullptr) && DeleteFileA(t.journal.c_str())) {
      RestoreLastWrite(t.file.get(), t.facts.lastWrite);
      copy.Close();
      DeleteFileA(copyPath.c_str());
      return Failed(SaveStatus::kFailed, error);
    }
    return Broken(t, error, copyPath);
  }
  for (int64_t at = 0; at < length;) {
    const size_t part = static_cast<size_t>(std::min<int64_t>(length - at, int64_t(buffer.size())));
    if (!ReadAt(copy.get(), at, buffer.data(), part) ||
        !WriteAt(t.file.get(), at, buffer.data(), part, steps))
      return broken();
    at += static_cast<int64_t>(part);
    done += static_cast<int64_t>(part);
    if (options.progress) options.progress(std::min(done, total - 1), total);  // no cancel now
  }
  if ((growth == 0 && !SetLength(t.file.get(), length, steps)) || !Flush(t.file.get(), steps))
    return broken();
  t.file.Close();
  copy.Close();
  // 4. The commit, then the copy.
  if (!Remove(t.journal, steps) || !Remove(copyPath, steps)) {
    if (steps->stopped) return Failed(SaveStatus::kStopped);
  }
  SaveResult r;
  r.status = SaveStatus::kOk;
  return r;
}

}  // namespace

SaveContent ContentOfStore(const ByteStore& store, bool fromTarget) {
  SaveContent c;
  c.length = store.Length();
  PieceList pieces;
  if (fromTarget && store.Pieces(0, c.length, &pieces)) {
    for (const Piece& piece : pieces) {
      const int64_t from = piece.kind() == Piece::kSource ? piece.offset() : -1;
      if (!c.spans.empty() && from < 0 && c.spans.back().sourceOffset < 0)
        c.spans.back().length += piece.length;  // neighbours from memory or runs: one span
      else
        c.spans.push_back({from, piece.length});
    }
  }
  c.read = [&store](int64_t offset, uint8_t* out, size_t n) { return store.Read(offset, out, n); };
  return c;
}

std::string JournalPathFor(const std::string& finalPath) { return finalPath + kJournalSuffix; }

SaveResult SaveWithJournal(const char* target, const SaveContent& content,
                           const SaveOptions& options) {
  Steps steps;
  steps.limit = stopAfterSteps;
  stopAfterSteps = -1;
  struct Count {
    Steps& s;
    ~Count() { lastSaveSteps = s.taken; }
  } count{steps};

  Target t;
  {
    const FileHandle probe(OpenProbe(target));
    if (!probe.valid()) return Failed();
    if (GetFileType(probe.get()) != FILE_TYPE_DISK) return Failed(SaveStatus::kRefused, ERROR_NOT_SUPPORTED);
    t.path = FinalPathOr(probe.get(), target);
  }
  SplitPath(t.path, &t.folder, &t.name);
  t.journal = JournalPathFor(t.path);
  // Opened before anything is written, so a locked or read-only file costs nothing; shared
  // for reading only, so no other writer (another instance recovering the file at its open)
  // can come between the journal and the commit.
  t.file = FileHandle(CreateFileA(t.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!t.file.valid()) return Failed();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!FactsOf(t.file.get(), &t.facts) || !GetFileInformationByHandle(t.file.get(), &info))
    return Failed();
  t.attributes = info.dwFileAttributes;
  if (t.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
    return Failed(SaveStatus::kRefused, ERROR_ACCESS_DENIED);
  // A journal not yet recovered belongs to an earlier save; it must not be overwritten.
  if (Exists(t.journal)) return Failed(SaveStatus::kRefused, ERROR_ALREADY_EXISTS);

  const std::vector<SaveSpan> whole = {{-1, content.length}};
  const std::vector<SaveSpan>& spans = content.spans.empty() ? whole : content.spans;
  const SavePlan plan = PlanSave(spans, t.facts.size);
  const NewContent fresh(content, spans, t.file.get());
  if (plan.newLength != content.length) return Failed(SaveStatus::kRefused, ERROR_INVALID_PARAMETER);
  const SaveMethod method = ChooseSaveMethod(plan, HasHoles(t.file.get(), t.attributes), options.costs);
  SaveResult result;
  switch (method) {
    case SaveMethod::kNothing:
      result.status = SaveStatus::kOk;
      break;
    case SaveMethod::kInPlace:
      result = SaveInPlace(t, fresh, plan, options, &steps);
      break;
    case SaveMethod::kRewrite:
      result = SaveByRewrite(t, fresh, options, &steps);
      break;
  }
  result.method = method;
  return result;
}

RecoveryResult RecoverInterruptedSave(const char* path) {
  const FileHandle probe(OpenProbe(path));
  if (!probe.valid() || GetFileType(probe.get()) != FILE_TYPE_DISK) return {};
  return Recover(FinalPathOr(probe.get(), path), probe.get());
}

void ReportRecovery(const RecoveryResult& result) {
  std::string text;
  switch (result.kind) {
    case RecoveryResult::Kind::kNone:
    case RecoveryResult::Kind::kCleanedUp:
      return;
    case RecoveryResult::Kind::kRestoredOld:
      text = "The last save of this file did not finish. The file was restored to what it held "
             "before that save:\n" + result.file;
      break;
    case RecoveryResult::Kind::kCompletedNew:
      text = "The last save of this file did not finish. It has now been completed, and the "
             "file holds what was saved:\n" + result.file;
      break;
    case RecoveryResult::Kind::kKept:
      text = "A save journal was found beside this file, but it is damaged or does not belong "
             "to the file, so it was not used. The file may hold a save that did not finish:\n" +
             result.file + "\nThe journal is kept as:\n" + result.journal;
      break;
    case RecoveryResult::Kind::kFailed: {
      text = "The last save of this file did not finish, and the file could not be put back "
             "in order:\n" + result.file;
      const std::string reason = SystemReason(result.error);
      if (!reason.empty()) text += "\n" + reason;
      text += "\nThe journal is kept as:\n" + result.journal;
      break;
    }
  }
  ShowUserMessage(text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
}

RecoveryResult RecoverBeforeOpen(const char* path) {
  const RecoveryResult result = RecoverInterruptedSave(path);
  ReportRecovery(result);
  return result;
}

bool IsSameFile(const char* a, const char* b) {
  const FileHandle first(OpenProbe(a));
  const FileHandle second(OpenProbe(b));
  FileStamp x, y;
  return first.valid() && second.valid() && StampOf(first.get(), x) && StampOf(second.get(), y) &&
         x.identity == y.identity;
}

bool WriteSaveBytesAt(HANDLE file, int64_t offset, const uint8_t* data, size_t n) {
  if (!testWriter) return WriteAllAt(file, offset, data, n);
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN)) return false;
  for (size_t done = 0; done < n;) {
    const auto want = static_cast<DWORD>(std::min<size_t>(n - done, size_t{1} << 30));
    const DWORD wrote = testWriter(file, data + done, want);
    if (wrote == 0 || wrote > want) return false;
    done += wrote;
  }
  return true;
}

void SetFileWriterForTesting(FileWriteFn writer) { testWriter = writer; }

void StopSaveAfterStepsForTesting(int64_t steps) { stopAfterSteps = steps; }
int64_t SaveStepsTakenForTesting() { return lastSaveSteps; }

}  // namespace orvel
