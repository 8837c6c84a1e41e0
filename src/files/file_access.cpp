// Reading whole files into new blocks for the loaders, the messages of a failed read, and
// the swap of a loaded block into the grid.
#include "files/file_access.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/file_handle.h"
#include "files/file_source.h"
#include "files/journaled_save.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr DWORD kReadChunk = 64u << 20;  // ReadFile takes a DWORD count; stay far below it

// True when name (with its NUL) fits the grid's fileName.
bool FitsFileName(const char* name) { return std::strlen(name) < kPathSize; }

}  // namespace

ReadStatus ReadWholeFile(const char* name, FileBlock& out) {
  FileHandle file(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return ReadStatus::kOpenFailed;
  // A pipe or a device would read as some bytes or none at all: only disk files are loaded.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return ReadStatus::kOpenFailed;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return ReadStatus::kSizeFailed;
  if (size.QuadPart < 0 || size.QuadPart > INT32_MAX) return ReadStatus::kTooLarge;
  const auto length = static_cast<int32_t>(size.QuadPart);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length]);
  if (!bytes) return ReadStatus::kNoMemory;

  int32_t done = 0;
  while (done < length) {
    const DWORD want = static_cast<DWORD>(std::min<int32_t>(length - done, kReadChunk));
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.get() + done, want, &got, nullptr) || got == 0) {
      return ReadStatus::kReadFailed;  // an error, or the file shrank while we read it
    }
    done += static_cast<int32_t>(got);
  }
  out.bytes = std::move(bytes);
  out.length = length;
  return ReadStatus::kOk;
}

ReadStatus ReadFileToLoad(GridWindow&, const char* name, FileBlock& out, bool* unfinished) {
  if (!FitsFileName(name)) return ReadStatus::kOpenFailed;
  // A save of this file that was cut short is finished or undone before a byte is read.
  *unfinished = RecoverBeforeOpen(name).Unfinished();
  return ReadWholeFile(name, out);
}

ReadStatus OpenFileToLoad(const char* name, std::shared_ptr<FileSource>& out, bool* unfinished) {
  if (!FitsFileName(name)) return ReadStatus::kOpenFailed;
  // A save of this file that was cut short is finished or undone before a byte is read.
  *unfinished = RecoverBeforeOpen(name).Unfinished();
  SourceOpen status = SourceOpen::kOk;
  std::unique_ptr<FileSource> file = FileSource::Open(name, &status);
  if (!file) return status == SourceOpen::kSizeFailed ? ReadStatus::kSizeFailed : ReadStatus::kOpenFailed;
  out = std::move(file);
  return ReadStatus::kOk;
}

std::optional<TargetHold> HoldOnDocumentFile(Document& doc, const char* target) {
  FileIdentity at;
  if (!doc.file || !IdentityAt(target, at) || at != doc.file->identity()) return std::nullopt;
  FileSource* file = doc.file.get();
  return TargetHold{[file] { file->Release(); },
                    [file](uint64_t restored) { return file->Reacquire(restored); }};
}

ComparedFileRelease::ComparedFileRelease(Document& doc, const char* target) {
  std::shared_ptr<FileSource> file = doc.comparedFile.lock();
  FileIdentity at;
  if (!file || !file->Held() || !IdentityAt(target, at) || at != file->identity()) return;
  file_ = std::move(file);
  file_->Release();
}

ComparedFileRelease::~ComparedFileRelease() {
  if (file_) file_->Reacquire();
}

int ReportReadFailure(ReadStatus status) {
  switch (status) {
    case ReadStatus::kOpenFailed:
      ShowUserMessage("Can not open file!", "Error", MB_OK);
      break;
    case ReadStatus::kTooLarge:
      ShowUserMessage("The file is too large: files of 2 GB and more can not be opened.",
                      "Error", MB_OK);
      break;
    case ReadStatus::kNoMemory:
      ShowUserMessage("Not enough memory to load the file.", "Error", MB_OK);
      break;
    case ReadStatus::kReadFailed:
      ShowUserMessage("Error reading file.", "Error", MB_OK);
      break;
    case ReadStatus::kSizeFailed:  // silent, as it always was
    case ReadStatus::kOk:
      break;
  }
  return 0;
}

namespace {

// What every load does once the grid has its new content.
void ShowLoaded(GridWindow& g, const char* name) {
  g.grid.SetReadOnly(false);  // the loader makes it read-only again when its recovery waits
  g.grid.SetFileName(name);
  g.grid.ResetAfterLoad();
  g.Invalidate(nullptr, false);
}

}  // namespace

ReadStatus InstallLoadedSource(GridWindow& g, const std::shared_ptr<FileSource>& file,
                               const char* name) {
  if (!g.grid.ReplaceWithSource(ReadThrough(file)))
    return file->Failed() ? ReadStatus::kReadFailed : ReadStatus::kNoMemory;
  ShowLoaded(g, name);
  return ReadStatus::kOk;
}

ReadStatus InstallLoadedImage(GridWindow& g, FirmwareImage& image, const char* name) {
  const size_t n = image.dataLength;
  image.dataLength = 0;
  if (!g.grid.ReplaceWithLayout(std::move(image.data), n, image.layout)) return ReadStatus::kNoMemory;
  image.layout = {};
  ShowLoaded(g, name);
  return ReadStatus::kOk;
}

}  // namespace orvel
