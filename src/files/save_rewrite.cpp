// The rewrite: the whole new content to a copy beside the file, a journal naming the copy, the
// file rewritten in place from the copy, then the commit.
#include <algorithm>

#include "files/private_file.h"
#include "files/save_parts.h"

namespace orvel::save_parts {

namespace {

// The bytes a file of length bytes needs on the disk beyond what it has now: its growth, and
// the holes of a sparse file, which its rewrite fills in.
int64_t RoomToFill(HANDLE file, int64_t length) {
  FILE_STANDARD_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info)) return length;
  return std::max<int64_t>(0, length - info.AllocationSize.QuadPart);
}

// Writes zeros from the file's old end to its new one: the room is taken for real before a
// byte of the file is overwritten (extending the length alone would leave a hole, which a
// full disk could stop the rewrite in).
bool Extend(Target& t, int64_t length, std::vector<uint8_t>& buffer, Steps* steps) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  return ForEachChunk(length - t.facts.size, buffer.size(), [&](int64_t at, size_t n) {
    return WriteAt(t.file.get(), t.facts.size + at, buffer.data(), n, steps);
  });
}

}  // namespace

SaveResult SaveByRewrite(Target& t, const NewContent& content, const SaveOptions& options,
                         Steps* steps) {
  const int64_t length = content.length();
  if (!EnoughSpace(t.folder, length + RoomToFill(t.file.get(), length) + (int64_t{64} << 10)))
    return Failed();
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
  bool cancelled = false;
  const bool copied = ForEachChunk(length, buffer.size(), [&](int64_t at, size_t n) {
    if (!content.Read(at, buffer.data(), n)) return false;
    hash.Update(buffer.data(), n);
    if (!WriteAt(copy.get(), at, buffer.data(), n, steps)) return false;
    done += static_cast<int64_t>(n);
    cancelled = options.progress && !options.progress(done, total);
    return !cancelled;
  });
  if (!copied) return dropCopy(cancelled ? SaveStatus::kCancelled : SaveStatus::kFailed);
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

  // 3. The file from the copy, once a file that grows has the room for its new length.
  if (length > t.facts.size && !Extend(t, length, buffer, steps)) {
    const DWORD error = GetLastError();
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    // Nothing of the file was overwritten: it gets its old length back and the save is undone.
    if (SetLength(t.file.get(), t.facts.size, nullptr) && Delete(t.journal)) {
      RestoreLastWrite(t.file.get(), t.facts.lastWrite);
      copy.Close();
      DeleteFileA(copyPath.c_str());
      return PutBack(t, SaveStatus::kFailed, error);
    }
    return Broken(t, error, copyPath);
  }
  const bool rewritten =
      ForEachChunk(length, buffer.size(), [&](int64_t at, size_t n) {
        if (!ReadAt(copy.get(), at, buffer.data(), n) ||
            !WriteAt(t.file.get(), at, buffer.data(), n, steps))
          return false;
        done += static_cast<int64_t>(n);
        if (options.progress) options.progress(std::min(done, total - 1), total);  // no cancel now
        return true;
      }) &&
      (length >= t.facts.size || SetLength(t.file.get(), length, steps)) &&
      Flush(t.file.get(), steps);
  if (!rewritten) {
    const DWORD error = GetLastError();
    if (steps->stopped) return Failed(SaveStatus::kStopped);
    return Broken(t, error, copyPath);
  }
  copy.Close();
  // 4. The commit, then the copy.
  return Committed(t, copyPath, steps);
}

}  // namespace orvel::save_parts
