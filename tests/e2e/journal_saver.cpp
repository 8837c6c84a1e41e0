// A stand-in for the editor's save, for the crash test: saves a changed version of a file
// through the journaled save, so the test can kill it at any moment of the write.
//   journal_saver PATH insert   one byte (0xEE) inserted at the start: a rewrite
//   journal_saver PATH xor      every byte inverted: written in place under a journal
// Prints "saving" when the save starts and "saved" when it is done.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "files/file_handle.h"
#include "files/journaled_save.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: journal_saver PATH insert|xor\n");
    return 2;
  }
  const char* path = argv[1];
  const bool insert = std::strcmp(argv[2], "insert") == 0;
  orvel::FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || !GetFileSizeEx(file.get(), &size)) return 1;
  orvel::SaveContent content;
  if (insert) {
    content.length = size.QuadPart + 1;
    content.spans = {{-1, 1}, {0, size.QuadPart}};
    content.read = [](int64_t, uint8_t* out, size_t n) {  // only the inserted byte is asked for
      std::memset(out, 0xEE, n);
      return true;
    };
  } else {
    content.length = size.QuadPart;
    content.read = [&file](int64_t offset, uint8_t* out, size_t n) {
      if (!orvel::ReadExactAt(file.get(), offset, out, n)) return false;
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(~out[i]);
      return true;
    };
  }
  std::printf("saving\n");
  std::fflush(stdout);
  const orvel::SaveResult r = orvel::SaveWithJournal(path, content);
  std::printf(r.status == orvel::SaveStatus::kOk ? "saved\n" : "failed %d\n",
              static_cast<int>(r.status));
  return r.status == orvel::SaveStatus::kOk ? 0 : 1;
}
