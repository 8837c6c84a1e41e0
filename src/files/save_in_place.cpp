// The save in place: a journal of the old bytes of every range it overwrites, then the new
// bytes in the file, then the commit.
#include <algorithm>

#include "files/save_parts.h"

namespace orvel::save_parts {

namespace {

// After a failure or a cancel with the journal in place: the journal puts the file back, and
// the change time it leaves is handed on (the document reads the file again).
SaveResult RollBackNow(Target& t, SaveStatus status, DWORD error) {
  t.file.Close();
  const FileHandle probe(OpenProbe(t.path.c_str()));
  const RecoveryResult undone = Recover(t.path, probe.get(), true);
  if (undone.kind != RecoveryResult::Kind::kRestoredOld) return Broken(t, error);
  return PutBack(t, status, error);
}

}  // namespace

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
  auto more = [&](size_t n) {
    done += static_cast<int64_t>(n);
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
          Hash64 fresh;
          const bool ok =
              e.BeginRange(r.offset, r.length) &&
              ForEachChunk(r.length, buffer.size(), [&](int64_t at, size_t n) {
                if (!ReadAt(t.file.get(), r.offset + at, buffer.data(), n) ||
                    !e.RangeBytes(buffer.data(), n) ||
                    !content.Read(r.offset + at, buffer.data(), n))
                  return false;
                fresh.Update(buffer.data(), n);
                return more(n);
              });
          if (!ok || !e.EndRange(fresh.Value())) return false;
        }
        return true;
      },
      steps, &created);
  if (steps->stopped) return Failed(SaveStatus::kStopped);
  if (!journaled)
    return Failed(cancelled ? SaveStatus::kCancelled
                  : created ? SaveStatus::kFailed
                            : SaveStatus::kRefused);

  bool wrote = true;  // false: a read or a write failed (cancelled says whether by the user)
  for (const SaveRange& r : plan.changed) {
    wrote = ForEachChunk(r.length, buffer.size(), [&](int64_t at, size_t n) {
      if (!content.Read(r.offset + at, buffer.data(), n) ||
          !WriteAt(t.file.get(), r.offset + at, buffer.data(), n, steps))
        return false;
      return more(n);
    });
    if (!wrote) break;
  }
  if (wrote) wrote = Flush(t.file.get(), steps);
  if (steps->stopped) return Failed(SaveStatus::kStopped);
  if (cancelled) return RollBackNow(t, SaveStatus::kCancelled, 0);
  if (!wrote) return RollBackNow(t, SaveStatus::kFailed, GetLastError());
  return Committed(t, {}, steps);
}

}  // namespace orvel::save_parts
