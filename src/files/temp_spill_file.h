// The add store's spill file: a temporary file in the user's temporary folder that only the
// user can open, written once per part and read back, and deleted by the platform when its
// handle closes (when the document goes, or the process ends, however it ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/store/spill_file.h"
#include "files/file_handle.h"

namespace orvel {

class TempSpillFile final : public SpillFile {
 public:
  // Makes the file in folder (the user's temporary folder when empty); nullptr when none can
  // be made.
  static std::unique_ptr<TempSpillFile> Create(const std::string& folder = {});

  // Writes the n bytes at offset, extending the file as needed; false on any failure.
  bool WriteAt(int64_t offset, const uint8_t* bytes, size_t n) override;
  // Copies exactly n bytes at offset, all written before, into out; false on any failure.
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override;

  const std::string& path() const { return path_; }

 private:
  TempSpillFile(FileHandle file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}
  FileHandle file_;
  std::string path_;
};

// The factory a store is given: each spill file a new TempSpillFile in folder (the user's
// temporary folder when empty).
SpillFileFactory TempSpillFiles(const std::string& folder = {});

}  // namespace orvel
