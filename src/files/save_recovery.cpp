// Recovery at open: gathers the facts about a journal found beside the file (the journal as
// decoded, the file's identity, length and times, what each range holds, whether the copy is
// whole), lets the core decide (DecideRecovery), and carries the decision out.
#include <algorithm>
#include <cstring>

#include "files/save_parts.h"

namespace orvel {

namespace save_parts {

namespace {

// What a range of the file holds now: the journal's old bytes (compared byte by byte), the
// bytes of the new hash, or neither.
bool StateOfRange(HANDLE file, HANDLE journal, const JournalRange& r, std::vector<uint8_t>& buffer,
                  RangeState* state) {
  // One half takes the file's bytes, the other the journal's, which is why Recover asks for twice
  // the range's length. A range of 3000 bytes gets a buffer of 6000 and is compared in one pass.
  const size_t half = buffer.size() / 2;
  uint8_t* now = buffer.data();
  uint8_t* old = buffer.data() + half;
  bool same = true;
  Hash64 hash;
  const bool read = ForEachChunk(r.length, half, [&](int64_t at, size_t n) {
    if (!ReadAt(file, r.offset + at, now, n)) return false;
    // After the first difference the journal is no longer read, but the hashing goes on, because
    // the new hash covers the whole range.
    if (same) {
      if (!ReadAt(journal, r.dataAt + at, old, n)) return false;
      same = std::memcmp(now, old, n) == 0;
    }
    hash.Update(now, n);
    return true;
  });
  // When a read fails, state is not set. Where old and new bytes are the same, the range counts as
  // old, so a rollback has nothing to write there.
  if (!read) return false;
  *state = same ? RangeState::kOld : hash.Value() == r.newHash ? RangeState::kNew
                                                                : RangeState::kNeither;
  return true;
}

HANDLE OpenToRead(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Works in a fixed order: list the leftovers, read the journal, examine the file or the copy,
// decide, write and flush the file, and delete the journal last. A failure or crash before that
// deletion leaves the journal in place, so the next open can go through the same steps again.
// probe must be a handle on the file finalPath names; it supplies the facts, while reading and
// writing use handles opened here.
RecoveryResult Recover(const std::string& finalPath, HANDLE probe, bool undo) {
  RecoveryResult result;
  result.file = finalPath;
  std::string folder, name;
  SplitPath(finalPath, &folder, &name);
  const std::string journalPath = JournalPathFor(finalPath);
  const std::vector<std::string> leftovers = Leftovers(folder, name);
  // After a roll-forward this must wait until the journal is gone: the copy may be among the
  // leftovers, and the journal would be of no use without it. A leftover that can't be deleted is
  // not an error; the next scan finds it again.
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
  // result.journal is already set, so a failure names the journal that is still there. The error
  // is read at once, before destructors close any handles.
  auto fail = [&](RecoveryResult::Kind kind) {
    result.kind = kind;
    result.error = GetLastError();
    return result;
  };

  // The facts.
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
  // Doubled because StateOfRange splits the buffer in two. AllocateChunk caps the result, so long
  // ranges take several passes.
  for (const JournalRange& r : journal.ranges) largest = std::max(largest, 2 * r.length);
  std::vector<uint8_t> buffer;
  if (!AllocateChunk(buffer, largest)) return fail(RecoveryResult::Kind::kFailed);
  const std::string copyPath = journal.copyName.empty() ? "" : Join(folder, journal.copyName);
  FileHandle copy;
  // The ranges are examined when the file still has the length the journal recorded; otherwise
  // states stays empty and the decision rests on the other facts.
  if (decoded == JournalDecode::kOk && journal.kind == JournalKind::kRollBack &&
      facts.file.size == journal.file.size) {
    const FileHandle reader(OpenToRead(finalPath));
    if (!reader.valid()) return fail(RecoveryResult::Kind::kFailed);
    for (const JournalRange& r : journal.ranges) {
      RangeState state;
      if (!StateOfRange(reader.get(), journalFile.get(), r, buffer, &state))
        return fail(RecoveryResult::Kind::kFailed);
      facts.states.push_back(state);
    }
  } else if (decoded == JournalDecode::kOk && journal.kind == JournalKind::kRollForward) {
    // Kept open past this block, because the roll-forward below copies from this same handle.
    copy = FileHandle(OpenToRead(copyPath));
    LARGE_INTEGER copySize{};
    bool ok = copy.valid() && GetFileSizeEx(copy.get(), &copySize) &&
              copySize.QuadPart == journal.copyLength;
    // The length is compared beforehand because the hash covers just the first copyLength bytes
    // and would not notice extra ones. The call must stand left of the &&, since it sets ok, which
    // is read after it.
    if (ok) ok = HashOfRange(copy.get(), 0, journal.copyLength, buffer, &ok) == journal.copyHash && ok;
    facts.copyIntact = ok;
  }

  // The decision, and what it takes.
  const RecoveryDecision decision = DecideRecovery(decoded, journal, facts, undo);
  const RecoveryResult::Kind done = decision.fileEndsNew ? RecoveryResult::Kind::kCompletedNew
                                                         : RecoveryResult::Kind::kRestoredOld;
  FileHandle file;
  // The file is opened for writing just for the two actions that change it. Sharing reads alone
  // keeps others from opening it for writing meanwhile.
  if (decision.action == RecoveryAction::kRollBack ||
      decision.action == RecoveryAction::kRollForward) {
    file = FileHandle(CreateFileA(finalPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return fail(RecoveryResult::Kind::kFailed);
  }
  switch (decision.action) {
    case RecoveryAction::kKeep:
      result.kind = RecoveryResult::Kind::kKept;
      return result;
    case RecoveryAction::kSetAside: {
      // Both handles were opened without delete sharing, so the renames in SetAside would fail
      // while they are open.
      journalFile.Close();
      copy.Close();
      result.kind = RecoveryResult::Kind::kSetAside;
      const bool haveCopy = !copyPath.empty() && Exists(copyPath);
      result.setAside = SetAside(folder, name, journalPath, haveCopy ? copyPath : "",
                                 &result.journal, &result.copy);
      if (!result.setAside) result.error = GetLastError();
      return result;  // the leftovers stay: the copy may be among them
    }
    case RecoveryAction::kDiscard:
      journalFile.Close();
      copy.Close();
      Delete(journalPath);  // kept when it cannot be: a save then names it
      result.journal.clear();
      return cleanUp(RecoveryResult::Kind::kCleanedUp);
    // Goes on to the common end, which deletes the journal and reports the state the decision
    // named.
    case RecoveryAction::kNothingToDo:
      break;
    case RecoveryAction::kRollBack:
      for (size_t i = 0; i < journal.ranges.size(); ++i) {
        const JournalRange& r = journal.ranges[i];
        // After a crash in the second of three ranges the states may be new, neither, old: the
        // first two are written back and the third is left alone. This needs one state for each
        // range, in the journal's order.
        if (facts.states[i] == RangeState::kOld) continue;
        if (!CopyBetween(journalFile.get(), r.dataAt, file.get(), r.offset, r.length, buffer,
                         nullptr))
          return fail(RecoveryResult::Kind::kFailed);
      }
      // Comes after the copies, since writing moves the last-write time, and before the flush.
      RestoreLastWrite(file.get(), journal.file.lastWrite);
      if (!FlushFileBuffers(file.get())) return fail(RecoveryResult::Kind::kFailed);
      break;
    case RecoveryAction::kRollForward:
      // The copy's bytes go over the start of the file first, then the end is set: a file of 100
      // bytes with a copy of 60 has 60 written and the rest cut off. The flush must succeed before
      // the journal may go.
      if (!CopyBetween(copy.get(), 0, file.get(), 0, journal.copyLength, buffer, nullptr) ||
          !SetLength(file.get(), journal.copyLength, nullptr) || !FlushFileBuffers(file.get()))
        return fail(RecoveryResult::Kind::kFailed);
      break;
  }
  file.Close();
  journalFile.Close();
  copy.Close();
  // If this fails, the file is already whole, but the result is a failure that names the journal,
  // and the leftovers stay with it.
  if (!Delete(journalPath)) return fail(RecoveryResult::Kind::kFailed);
  result.journal.clear();
  return cleanUp(done);
}

}  // namespace save_parts

// A name that can't be opened, or that is a pipe or device, gives an empty result. Links are
// resolved first, because the journal is named after the real file: opening it through a link
// finds the same journal.
RecoveryResult RecoverInterruptedSave(const char* path) {
  const FileHandle probe(save_parts::OpenProbe(path));
  if (!probe.valid() || GetFileType(probe.get()) != FILE_TYPE_DISK) return {};
  return save_parts::Recover(save_parts::FinalPathOr(probe.get(), path), probe.get());
}

// Must run before the document reads the file, since recovery may still change its bytes and
// length.
RecoveryResult RecoverBeforeOpen(const char* path) {
  const RecoveryResult result = RecoverInterruptedSave(path);
  ReportRecovery(result);
  return result;
}

}  // namespace orvel
