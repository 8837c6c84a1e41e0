// The journaled save's entry: the target and its facts, the plan, the method, and how a save
// ends when its journal stays (files/save_parts.h lists the other parts).
#include "files/journaled_save.h"

#include <algorithm>

#include "files/file_source.h"
#include "files/save_parts.h"

namespace orvel {

namespace save_parts {

NewContent::NewContent(const SaveContent& content, const std::vector<SaveSpan>& spans, HANDLE file)
    : content_(content), spans_(spans), file_(file) {
  int64_t at = 0;
  for (const SaveSpan& span : spans_) {
    starts_.push_back(at);
    at += span.length;
  }
}

bool NewContent::Read(int64_t offset, uint8_t* out, size_t n) const {
  const auto fail = [] {
    SetLastError(ERROR_READ_FAULT);
    return false;
  };
  size_t i = static_cast<size_t>(
      std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
  if (i == 0) return fail();
  --i;
  while (n > 0) {
    if (i >= spans_.size()) return fail();
    const SaveSpan& span = spans_[i];
    const int64_t into = offset - starts_[i];
    const size_t part = static_cast<size_t>(std::min<int64_t>(span.length - into, n));
    if (part > 0) {
      const bool ok = span.sourceOffset >= 0 ? ReadAt(file_, span.sourceOffset + into, out, part)
                                             : content_.read(offset, out, part);
      if (!ok) return fail();
      out += part;
      offset += static_cast<int64_t>(part);
      n -= part;
    }
    ++i;
  }
  return true;
}

SaveResult Failed(SaveStatus status, DWORD error) {
  SaveResult r;
  r.status = status;
  r.error = error;
  return r;
}

SaveResult PutBack(Target& t, SaveStatus status, DWORD error) {
  t.file.Close();
  SaveResult r = Failed(status, error);
  FileFacts after;
  if (FactsAt(t.path, &after)) r.restoredChangeTime = after.changeTime;
  return r;
}

SaveResult Broken(Target& t, DWORD error, const std::string& copy) {
  SaveResult r = Failed(SaveStatus::kBroken, error);
  r.journal = t.journal;
  r.copy = copy;
  // The file as this save leaves it: the next open applies the journal only to that file.
  t.file.Close();
  FileFacts left;
  r.journalMarked = FactsAt(t.path, &left) && WriteOutcome(t.journal, JournalOutcome::kStopped, left);
  return r;
}

SaveResult Committed(Target& t, const std::string& copy, Steps* steps) {
  t.file.Close();
  SaveResult r;
  r.status = SaveStatus::kOk;
  if (!Remove(t.journal, steps)) {
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    // The file is whole and new, but the journal stays: marked done, no open applies it.
    r.error = GetLastError();
    r.journal = t.journal;
    FileFacts left;
    r.journalMarked = FactsAt(t.path, &left) && WriteOutcome(t.journal, JournalOutcome::kDone, left);
    // A journal not marked may still be rolled forward: its copy stays for it.
    if (!r.journalMarked) return r;
  }
  if (!copy.empty() && !Remove(copy, steps) && steps->stopped) return Failed(SaveStatus::kStopped);
  return r;
}

}  // namespace save_parts

using namespace save_parts;

SaveResult SaveWithJournal(const char* target, const SaveContent& content,
                           const SaveOptions& options) {
  StepsOfOneSave steps;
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
  if (Exists(t.journal)) {
    SaveResult r = Failed(SaveStatus::kRefused, ERROR_ALREADY_EXISTS);
    r.journal = t.journal;
    return r;
  }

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

bool IsSameFile(const char* a, const char* b) {
  const FileHandle first(OpenProbe(a));
  const FileHandle second(OpenProbe(b));
  FileStamp x, y;
  return first.valid() && second.valid() && StampOf(first.get(), x) && StampOf(second.get(), y) &&
         x.identity == y.identity;
}

}  // namespace orvel
