// Names stored before the program's ANSI code page became UTF-8 (its manifest) are in the
// system's ANSI code page. The profile functions would now read them as UTF-8 and turn every
// such byte into a replacement character, so the settings file's lines that are not UTF-8 are
// converted once, before it is first read; a stored grid record's file name (bytes inside a
// struct value) when it is used.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/shell.h"
#include "core/shell/utf8.h"
#include "files/file_access.h"
#include "files/safe_write.h"

namespace orvel {

namespace {

constexpr int32_t kLargestSettingsFile = 4 << 20;  // far above any file the program writes

// The code page the system gives programs without the manifest; 0 when it is UTF-8 already.
UINT LegacyCodePage() {
  char number[8] = {};
  if (!GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, number, sizeof number))
    return 1252;
  const UINT page = static_cast<UINT>(std::atoi(number));
  return page == CP_UTF8 ? 0 : (page == 0 ? 1252 : page);
}

// The text in the legacy code page, as UTF-8; false when there is nothing to convert or the
// platform cannot.
bool LegacyToUtf8(const char* text, int length, std::string& out) {
  const UINT page = LegacyCodePage();
  if (page == 0 || length <= 0) return false;
  try {  // called from the main window's creation: no exception may leave it
    const int wide = MultiByteToWideChar(page, 0, text, length, nullptr, 0);
    if (wide <= 0) return false;
    std::vector<wchar_t> utf16(static_cast<size_t>(wide));
    MultiByteToWideChar(page, 0, text, length, utf16.data(), wide);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    out.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, out.data(), bytes, nullptr, nullptr);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The text with every line that is not UTF-8 converted from the legacy code page; lines that
// are UTF-8 already (written by this version, beside an older one) stay as they are.
bool ConvertLegacyLines(const char* text, size_t length, std::string& out) {
  bool changed = false;
  size_t start = 0;
  while (start < length) {
    const char* end = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
    const size_t stop = end ? static_cast<size_t>(end - text) + 1 : length;
    std::string line;
    if (!IsValidUtf8(text + start, stop - start) &&
        LegacyToUtf8(text + start, static_cast<int>(stop - start), line)) {
      out += line;
      changed = true;
    } else {
      out.append(text + start, stop - start);
    }
    start = stop;
  }
  return changed;
}

bool StartsWithByteOrderMark(const uint8_t* p, int32_t n) {
  return (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) ||
         (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF);
}

}  // namespace

void ConvertLegacySettingsFile() {
  if (GetACP() != CP_UTF8) return;  // names are read in the code page they were written in
  char path[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(path, MAX_PATH);
  if (n == 0 || n + std::strlen(kSettingsFile) + 2 > MAX_PATH) return;
  std::strcat(path, "\\");
  std::strcat(path, kSettingsFile);
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  FileBlock file;
  if (ReadWholeFile(path, file) != ReadStatus::kOk || file.length > kLargestSettingsFile) return;
  const char* text = reinterpret_cast<const char*>(file.bytes.get());
  if (file.length == 0 || StartsWithByteOrderMark(file.bytes.get(), file.length)) return;
  std::string converted;
  try {
    if (!ConvertLegacyLines(text, static_cast<size_t>(file.length), converted)) return;
  } catch (const std::bad_alloc&) {
    return;
  }
  // On failure the old file stays.
  SaveToFile(path, BlockContent(reinterpret_cast<const uint8_t*>(converted.data()), converted.size()));
}

void ConvertLegacyName(char* name, size_t size) {
  const size_t length = strnlen(name, size);
  if (GetACP() != CP_UTF8 || length == size || IsValidUtf8(name, length)) return;
  std::string converted;
  if (!LegacyToUtf8(name, static_cast<int>(length), converted) || converted.size() >= size) return;
  std::memcpy(name, converted.c_str(), converted.size() + 1);
}

}  // namespace orvel
