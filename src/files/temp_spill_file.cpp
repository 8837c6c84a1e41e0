// The spill file over a private temporary file opened to be deleted on close.
#include "files/temp_spill_file.h"

#include "files/private_file.h"

namespace orvel {

std::unique_ptr<TempSpillFile> TempSpillFile::Create(const std::string& folder) {
  std::string where = folder;
  if (where.empty()) {
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    where = temp;
  }
  std::string path;
  // Shared with nobody; temporary, so the system keeps its pages in memory where it can.
  FileHandle file(CreateUniqueFile(where.c_str(), "orv", NewFileAccess::kOwnerOnly,
                                   GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, path));
  if (!file.valid()) return nullptr;
  return std::unique_ptr<TempSpillFile>(new TempSpillFile(std::move(file), std::move(path)));
}

bool TempSpillFile::WriteAt(int64_t offset, const uint8_t* bytes, size_t n) {
  return WriteAllAt(file_.get(), offset, bytes, n);
}

bool TempSpillFile::ReadAt(int64_t offset, uint8_t* out, size_t n) {
  return ReadExactAt(file_.get(), offset, out, n);
}

SpillFileFactory TempSpillFiles(const std::string& folder) {
  return [folder]() -> std::unique_ptr<SpillFile> { return TempSpillFile::Create(folder); };
}

}  // namespace orvel
