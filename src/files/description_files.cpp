/*
 * Loads a whole description into a string, checking kind and size before allocating, and gives a
 * short reason for each failure; the existence test opens nothing.
 */
#include "files/description_files.h"

#include <windows.h>

#include "files/file_handle.h"

namespace orvel {

bool PlatformDescriptionFiles::Read(const std::string& path, std::string* text,
                                    std::string* reason) {
  // Sharing for writing lets this succeed while another program has the file open for writing.
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    *reason = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                  ? "file not found"
                  : "the file cannot be opened";
    return false;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) {
    *reason = "not a readable file";
    return false;
  }
  // Exactly 16777216 bytes still pass; the bound also keeps the size_t cast below lossless.
  if (size.QuadPart > kMaxDescriptionSize) {
    *reason = "the file is too large for a description";
    return false;
  }
  text->assign(static_cast<size_t>(size.QuadPart), '\0');
  // An empty file succeeds with empty text; one that shrank after the size was taken fails, since
  // ReadExactAt needs every byte.
  if (!text->empty() &&
      !ReadExactAt(file.get(), 0, reinterpret_cast<uint8_t*>(&(*text)[0]), text->size())) {
    text->clear();
    *reason = "the file cannot be read";
    return false;
  }
  return true;
}

bool PlatformDescriptionFiles::Exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace orvel
