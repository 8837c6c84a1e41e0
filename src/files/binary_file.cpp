// Raw files: load, safe save, and the question whether to save unsaved changes.
#include <cstring>

#include "files/file_access.h"
#include "files/files.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr DWORD kWriteChunk = 64u << 20;

DWORD WriteWithPlatform(HANDLE file, const BYTE* data, DWORD size) {
  DWORD written = 0;
  if (!WriteFile(file, data, size, &written, nullptr)) return 0;
  return written;
}

// Process-wide because it is a test seam (SetFileWriterForTesting): tests make saves fail at
// will without a file system that fails.
FileWriteFn fileWriter = &WriteWithPlatform;

// Writes all bytes; false as soon as the writer stops short.
bool WriteAll(HANDLE file, const uint8_t* data, int32_t length) {
  int32_t done = 0;
  while (done < length) {
    const DWORD want = std::min<DWORD>(static_cast<DWORD>(length - done), kWriteChunk);
    const DWORD wrote = fileWriter(file, data + done, want);
    if (wrote == 0 || wrote > want) return false;
    done += static_cast<int32_t>(wrote);
  }
  return true;
}

// The folder part of target for GetTempFileNameA: everything up to the last separator,
// or "." for a bare name.
void FolderOf(const char* target, char* folder, size_t size) {
  size_t cut = 0;
  for (size_t i = 0; target[i]; ++i) {
    if (target[i] == '\\' || target[i] == '/') cut = i;       // drop the separator
    else if (target[i] == ':') cut = i + 1;                   // "C:name": keep "C:"
  }
  if (cut == 0 || cut >= size) {
    std::strcpy(folder, ".");
    return;
  }
  std::memcpy(folder, target, cut);
  folder[cut] = '\0';
}

enum class WriteStatus { kOk, kCannotCreate, kShortWrite };

// Writes the bytes to a new file beside target and only then replaces target with it, so a
// failure at any step leaves the old file as it was. The new file is removed on failure.
WriteStatus WriteReplacing(const char* target, const uint8_t* data, int32_t length) {
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return WriteStatus::kCannotCreate;  // MoveFileEx may replace read-only files: refuse first
  }
  char folder[MAX_PATH];
  FolderOf(target, folder, MAX_PATH - 14);  // GetTempFileNameA needs room for its name
  char temp[MAX_PATH];
  if (!GetTempFileNameA(folder, "orv", 0, temp)) return WriteStatus::kCannotCreate;

  HANDLE file = CreateFileA(temp, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(temp);
    return WriteStatus::kCannotCreate;
  }
  const bool written = WriteAll(file, data, length) && FlushFileBuffers(file);
  CloseHandle(file);
  if (!written) {
    DeleteFileA(temp);
    return WriteStatus::kShortWrite;
  }
  if (!MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp);
    return WriteStatus::kCannotCreate;
  }
  return WriteStatus::kOk;
}

}  // namespace

void SetFileWriterForTesting(FileWriteFn writer) {
  fileWriter = writer ? writer : &WriteWithPlatform;
}

int LoadBinaryFile(GridWindow& g, Document& doc, const char* name) {
  FileBlock block;
  const ReadStatus status = ReadFileToLoad(g, name, block);
  if (status != ReadStatus::kOk) return ReportReadFailure(status);
  InstallLoadedBuffer(g, std::move(block), name);
  doc.format = FileFormat::kRaw;
  return 1;
}

int SaveBinaryFile(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner) {
  const GridState& s = g.state();
  if (!doc.SavesUnderItsName() || std::strcmp(s.fileName, kUnnamedFile) == 0) {
    const std::optional<std::string> name = dialogs.ChooseSaveFile(owner);
    if (!name) return 0;
    g.grid.SetFileName(name->c_str());
    doc.format = FileFormat::kRaw;  // a name chosen for raw bytes
  }
  switch (WriteReplacing(s.fileName, s.dataBuffer.get(), s.dataLength)) {
    case WriteStatus::kCannotCreate:
      ShowUserMessage("Can not save file.", "Error", MB_OK);
      return 0;
    case WriteStatus::kShortWrite:
      ShowUserMessage("Error saving file.", "Error", MB_OK);
      return 0;
    case WriteStatus::kOk:
      break;
  }
  g.grid.MarkSaved();  // the saved state: undo and redo back to it clear modified
  return 1;
}

SaveAnswer AskSaveChanges(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner,
                          bool withCancel) {
  if (!g.state().modified) return SaveAnswer::kNotModified;
  const int answer = ShowUserMessage("File modify\rDo you want save?", "Confirm",
                                     withCancel ? MB_YESNOCANCEL : MB_YESNO);
  if (answer == IDYES)
    return SaveBinaryFile(g, doc, dialogs, owner) ? SaveAnswer::kSaved : SaveAnswer::kCancel;
  if (answer == IDNO) return SaveAnswer::kDiscard;
  return SaveAnswer::kCancel;
}

bool IsHexFileName(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (!dot || std::strpbrk(dot, "\\/")) return false;  // no dot in the file name itself
  char ext[4] = {};
  std::strncpy(ext, dot + 1, 3);
  CharUpperBuffA(ext, static_cast<DWORD>(std::strlen(ext)));
  return std::strcmp(ext, "HEX") == 0 || std::strcmp(ext, "H8M") == 0;
}

}  // namespace orvel
