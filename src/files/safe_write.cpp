// The safe write behind every save. An existing file is written in place, under the journal
// of files/journaled_save.h: replacing it with a new file (MoveFileEx, ReplaceFile) would give
// it a new identity, and with it the new file's security descriptor, attributes and streams,
// would turn a symbolic link into a plain file and split hard links. Under Wine, ReplaceFile
// turned mode 0600 into 0644, and copying the old descriptor onto the new file gave 0770; only
// writing into the file itself keeps everything. A new file is written whole beside its name
// first, so it never appears half written.
#include "files/safe_write.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_handle.h"
#include "files/files.h"
#include "files/private_file.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr size_t kWriteChunk = size_t{8} << 20;

// The folder part of target for the file made beside it: everything up to the last separator,
// or "." for a bare name.
std::string FolderOf(const char* target) {
  size_t cut = 0;
  for (size_t i = 0; target[i]; ++i) {
    if (target[i] == '\\' || target[i] == '/') cut = i;  // drop the separator
    else if (target[i] == ':') cut = i + 1;              // "C:name": keep "C:"
  }
  return cut == 0 ? std::string(".") : std::string(target, cut);
}

SaveResult Result(SaveStatus status, DWORD error) {
  SaveResult r;
  r.status = status;
  r.error = error;
  return r;
}

// Writes the whole content to a new file beside target, flushed to the disk, and moves it to
// target's name; on failure the file beside is removed again.
SaveResult WriteNewFile(const char* target, const SaveContent& content,
                        const SaveOptions& options) {
  std::string temp;
  FileHandle file(CreateUniqueFile(FolderOf(target).c_str(), "orv", NewFileAccess::kFolderDefault,
                                   GENERIC_WRITE, FILE_SHARE_WRITE, 0, temp));
  if (!file.valid()) return Result(SaveStatus::kRefused, GetLastError());
  std::vector<uint8_t> buffer(static_cast<size_t>(std::clamp<int64_t>(content.length, 1, kWriteChunk)));
  SaveStatus status = SaveStatus::kOk;
  for (int64_t at = 0; at < content.length && status == SaveStatus::kOk;) {
    const auto part = static_cast<size_t>(std::min<int64_t>(content.length - at, buffer.size()));
    if (!content.read(at, buffer.data(), part) ||
        !WriteSaveBytesAt(file.get(), at, buffer.data(), part)) {
      status = SaveStatus::kFailed;
      break;
    }
    at += static_cast<int64_t>(part);
    if (options.progress && !options.progress(at, content.length)) status = SaveStatus::kCancelled;
  }
  if (status == SaveStatus::kOk && !FlushFileBuffers(file.get())) status = SaveStatus::kFailed;
  DWORD error = GetLastError();
  file.Close();
  if (status == SaveStatus::kOk && !MoveFileExA(temp.c_str(), target, MOVEFILE_WRITE_THROUGH)) {
    status = SaveStatus::kRefused;
    error = GetLastError();
  }
  if (status != SaveStatus::kOk) DeleteFileA(temp.c_str());
  return Result(status, status == SaveStatus::kOk ? 0 : error);
}

}  // namespace

SaveContent BlockContent(const uint8_t* data, size_t length) {
  SaveContent c;
  c.length = static_cast<int64_t>(length);
  c.read = [data, length](int64_t offset, uint8_t* out, size_t n) {
    if (offset < 0 || static_cast<uint64_t>(offset) > length || n > length - offset) return false;
    if (n > 0) std::memcpy(out, data + offset, n);
    return true;
  };
  return c;
}

SaveResult SaveToFile(const char* target, const SaveContent& content, const TargetHold* hold,
                      const SaveOptions& options) {
  // A look at what the name stands for, opened for no access at all (so a pipe or a device
  // is not started), following any link to its final file.
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return WriteNewFile(target, content, options);
    return Result(SaveStatus::kRefused, error);
  }
  if (hold) hold->release();
  SaveResult result = SaveWithJournal(target, content, options);
  // The file is as it was unless the save went through, or broke off in the middle of a
  // rewrite; the document may read it again.
  const bool fileAsItWas = result.status != SaveStatus::kOk &&
                           !(result.status == SaveStatus::kBroken &&
                             result.method == SaveMethod::kRewrite);
  if (hold && fileAsItWas) hold->reacquire(result.restoredChangeTime);
  return result;
}

void ReportSaveFailure(const SaveResult& result) {
  switch (result.status) {
    case SaveStatus::kRefused: {
      std::string text = "Can not save file.";
      if (!result.journal.empty()) {
        text += "\nThe journal of an earlier save of this file, which did not finish, is still "
                "beside it. Open the file again to put it in order, or remove the journal:\n" +
                result.journal;
      } else {
        const std::string reason = SystemReason(result.error);
        if (!reason.empty()) text += "\n" + reason;
      }
      ShowUserMessage(text.c_str(), "Error", MB_OK);
      break;
    }
    case SaveStatus::kFailed:
      ShowUserMessage("Error saving file.", "Error", MB_OK);
      break;
    case SaveStatus::kBroken: {
      const std::string text =
          "Error saving file.\nThe file may now be incomplete. Its save journal is kept, and "
          "the next open of the file puts it back in order:\n" + result.journal;
      ShowUserMessage(text.c_str(), "Error", MB_OK);
      break;
    }
    case SaveStatus::kOk:
    case SaveStatus::kCancelled:
    case SaveStatus::kStopped:
      break;
  }
}

void ReportJournalLeft(const SaveResult& result) {
  if (result.status != SaveStatus::kOk || result.journal.empty()) return;
  std::string text = "The file was saved, but its save journal could not be removed:\n" +
                     result.journal;
  const std::string reason = SystemReason(result.error);
  if (!reason.empty()) text += "\n" + reason;
  text += result.journalMarked
              ? "\nIt is marked as finished, so no open applies it. Remove it once you can."
              : "\nIt could not be marked as finished either: remove it before the file is "
                "opened again.";
  ShowUserMessage(text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
}

}  // namespace orvel
