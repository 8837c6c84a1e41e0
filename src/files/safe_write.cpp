// The safe write behind every save. An existing file is rewritten in place: replacing it with
// a new file (MoveFileEx, ReplaceFile) would give it a new identity, and with it the new
// file's security descriptor, attributes and streams, would turn a symbolic link into a plain
// file and split hard links. Under Wine, ReplaceFile turned mode 0600 into 0644, and copying
// the old descriptor onto the new file gave 0770; only writing into the file itself keeps
// everything. The rewrite is guarded by a complete copy of the new content beside the file.
#include "files/safe_write.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/byte_store.h"
#include "files/file_handle.h"
#include "files/files.h"
#include "files/private_file.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr DWORD kWriteChunk = 64u << 20;

DWORD WriteWithPlatform(HANDLE file, const BYTE* data, DWORD size) {
  DWORD written = 0;
  if (!WriteFile(file, data, size, &written, nullptr)) return 0;
  return written;
}

FileWriteFn fileWriter = &WriteWithPlatform;

// Writes the whole content from the file's current position; false as soon as the writer
// stops short or the content cannot be read.
bool WriteAll(HANDLE file, const WriteContent& content) {
  int64_t total = 0;
  const bool walked = content.walk([&](const uint8_t* data, size_t n) {
    for (size_t done = 0; done < n;) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, kWriteChunk));
      const DWORD wrote = fileWriter(file, data + done, want);
      if (wrote == 0 || wrote > want) return false;
      done += wrote;
    }
    total += static_cast<int64_t>(n);
    return true;
  });
  return walked && total == content.length;
}

// The folder part of target for GetTempFileNameA: everything up to the last separator,
// or "." for a bare name.
void FolderOf(const char* target, char* folder, size_t size) {
  size_t cut = 0;
  for (size_t i = 0; target[i]; ++i) {
    if (target[i] == '\\' || target[i] == '/') cut = i;  // drop the separator
    else if (target[i] == ':') cut = i + 1;              // "C:name": keep "C:"
  }
  if (cut == 0 || cut >= size) {
    std::strcpy(folder, ".");
    return;
  }
  std::memcpy(folder, target, cut);
  folder[cut] = '\0';
}

WriteStatus Fail(WriteFailure* why, WriteStatus status, DWORD error) {
  if (why) why->error = error;
  return status;
}

// The path of the open file with every link resolved (FinalPathOf) in path; false when the
// platform cannot tell or the path does not fit.
bool FinalPath(HANDLE file, char* path, size_t size) {
  const std::string plain = FinalPathOf(file);
  if (plain.empty() || plain.size() >= size) return false;
  std::memcpy(path, plain.c_str(), plain.size() + 1);
  return true;
}

// Writes the whole content to a new file beside target, flushed to the disk; its name goes to
// temp. The copy of an existing file is made for the user alone (a copy of a private file must
// never be readable by others, not even for a moment); a new file's content gets the folder's
// defaults, which the file itself will have. On failure the file is removed again.
WriteStatus WriteCopyBeside(const char* target, const WriteContent& content,
                            char (&temp)[MAX_PATH], WriteFailure* why, NewFileAccess who) {
  char folder[MAX_PATH];
  FolderOf(target, folder, MAX_PATH - 14);  // room for the copy's own name
  std::string name;
  FileHandle file(CreateUniqueFile(folder, "orv", who, GENERIC_WRITE, FILE_SHARE_WRITE, 0, name));
  if (!file.valid()) return Fail(why, WriteStatus::kCannotCreate, GetLastError());
  std::memcpy(temp, name.c_str(), name.size() + 1);
  const bool written = WriteAll(file.get(), content) && FlushFileBuffers(file.get());
  const DWORD error = GetLastError();
  file.Close();
  if (!written) {
    DeleteFileA(temp);
    return Fail(why, WriteStatus::kShortWrite, error);
  }
  return WriteStatus::kOk;
}

// A file that does not exist yet appears only once every byte is written. A file that appeared
// at that name meanwhile is not replaced.
WriteStatus WriteNewFile(const char* target, const WriteContent& content, WriteFailure* why) {
  char temp[MAX_PATH];
  const WriteStatus copied =
      WriteCopyBeside(target, content, temp, why, NewFileAccess::kFolderDefault);
  if (copied != WriteStatus::kOk) return copied;
  if (!MoveFileExA(temp, target, MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileA(temp);
    return Fail(why, WriteStatus::kCannotCreate, error);
  }
  return WriteStatus::kOk;
}

// The content of the file at path, read back in large blocks; it must not change meanwhile.
WriteContent CopyContent(const char* path, int64_t length) {
  return {length, [path, length](const WriteContent::Visitor& visit) {
            FileHandle copy(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            if (!copy.valid()) return false;
            constexpr size_t kBlock = size_t{4} << 20;
            std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlock]);
            if (!block) return false;
            for (int64_t done = 0; done < length;) {
              const auto n = static_cast<size_t>(std::min<int64_t>(length - done, kBlock));
              if (!ReadExactAt(copy.get(), done, block.get(), n) || !visit(block.get(), n))
                return false;
              done += static_cast<int64_t>(n);
            }
            return true;
          }};
}

// Overwrites the open file from its first byte and cuts it to the content's length; true when
// all of it reached the disk and the file has exactly that size.
bool Rewrite(HANDLE file, const WriteContent& content) {
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return false;
  if (!WriteAll(file, content) || !SetEndOfFile(file) || !FlushFileBuffers(file))
    return false;
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) && size.QuadPart == content.length;
}

}  // namespace

void SetFileWriterForTesting(FileWriteFn writer) {
  fileWriter = writer ? writer : &WriteWithPlatform;
}

WriteContent BlockContent(const uint8_t* data, size_t length) {
  return {static_cast<int64_t>(length), [data, length](const WriteContent::Visitor& visit) {
            return length == 0 || visit(data, length);
          }};
}

WriteContent StoreContent(const ByteStore& store) {
  return {store.Length(), [&store](const WriteContent::Visitor& visit) {
            return store.ForEachSpan(0, store.Length(), visit);
          }};
}

WriteStatus WriteReplacing(const char* target, const WriteContent& content, WriteFailure* why,
                           const TargetHold* hold) {
  if (why) *why = WriteFailure{};
  // A look at what the name stands for, opened for no access at all (so a pipe or a device
  // is not started), following any link to its final file.
  FileHandle probe(CreateFileA(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!probe.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return WriteNewFile(target, content, why);
    return Fail(why, WriteStatus::kCannotCreate, error);
  }
  if (GetFileType(probe.get()) != FILE_TYPE_DISK)
    return Fail(why, WriteStatus::kCannotCreate, ERROR_NOT_SUPPORTED);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(probe.get(), &info))
    return Fail(why, WriteStatus::kCannotCreate, GetLastError());
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
    return Fail(why, WriteStatus::kCannotCreate, ERROR_ACCESS_DENIED);
  char path[MAX_PATH];
  if (!FinalPath(probe.get(), path, sizeof path)) {
    if (std::strlen(target) >= sizeof path)
      return Fail(why, WriteStatus::kCannotCreate, ERROR_FILENAME_EXCED_RANGE);
    std::strcpy(path, target);  // the platform opens through the link itself
  }
  probe.Close();

  // Opened for writing before anything is written, so a locked file costs no copy; a file the
  // document holds can only be opened once the hold is let go, after the copy.
  const auto openForWriting = [&path] {
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  FileHandle file(hold ? INVALID_HANDLE_VALUE : openForWriting());
  if (!hold && !file.valid()) return Fail(why, WriteStatus::kCannotCreate, GetLastError());
  char temp[MAX_PATH];
  const WriteStatus copied =
      WriteCopyBeside(path, content, temp, why, NewFileAccess::kOwnerOnly);
  if (copied != WriteStatus::kOk) return copied;
  if (hold) {
    hold->release();
    file = FileHandle(openForWriting());
    if (!file.valid()) {
      const DWORD error = GetLastError();
      DeleteFileA(temp);
      hold->reacquire();
      return Fail(why, WriteStatus::kCannotCreate, error);
    }
  }
  if (!Rewrite(file.get(), hold ? CopyContent(temp, content.length) : content)) {
    if (why) std::strcpy(why->keptCopy, temp);
    return Fail(why, WriteStatus::kInPlaceFailed, GetLastError());
  }
  file.Close();
  DeleteFileA(temp);
  return WriteStatus::kOk;
}

void ReportWriteFailure(WriteStatus status, const WriteFailure& why) {
  switch (status) {
    case WriteStatus::kCannotCreate: {
      std::string text = "Can not save file.";
      const std::string reason = SystemReason(why.error);
      if (!reason.empty()) text += "\n" + reason;
      ShowUserMessage(text.c_str(), "Error", MB_OK);
      break;
    }
    case WriteStatus::kShortWrite:
      ShowUserMessage("Error saving file.", "Error", MB_OK);
      break;
    case WriteStatus::kInPlaceFailed: {
      const std::string text =
          std::string("Error saving file.\nThe file may now be incomplete. The whole new "
                      "content is kept in:\n") +
          why.keptCopy;
      ShowUserMessage(text.c_str(), "Error", MB_OK);
      break;
    }
    case WriteStatus::kOk:
      break;
  }
}

}  // namespace orvel
