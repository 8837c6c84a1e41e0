// The owner of one open file handle (closed when it goes, or earlier by Close), and reads and
// writes at a 64-bit position of a file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvel {

class FileHandle {
 public:
  explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = other.h_;
      other.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void Close() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// The path of the open file with every link resolved, without the "\\?\" the platform puts
// in front ("\\?\UNC\server\share" becomes "\\server\share"); empty when the platform
// cannot tell.
std::string FinalPathOf(HANDLE file);

// Reads exactly n bytes at offset into out, in as many calls as the DWORD counts take; false
// on an error or when the file ends first. The file's own position is left alone.
bool ReadExactAt(HANDLE file, int64_t offset, uint8_t* out, size_t n);
// Writes all n bytes at offset (the file grows as needed); false on an error or a short write.
bool WriteAllAt(HANDLE file, int64_t offset, const uint8_t* bytes, size_t n);

}  // namespace orvel
