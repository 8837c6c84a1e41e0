// Taking a file out of the system's file cache, for the benchmarks that time reads from the
// disk. Under Wine the benchmark runs as a Linux process, so the Linux system calls are made
// directly, as the Win32 tests make them (their unix_files.h): the file's pages are written
// back (fsync), which makes them clean, and then dropped (posix_fadvise with
// POSIX_FADV_DONTNEED).
#pragma once

#include <string>

#include "../tests/win/unix_files.h"

namespace orvel::bench {

using orvel::test::UnderWine;

// Writes the file's pages back and drops them from the cache: the next read of it comes from
// the disk. False when not under Wine or a call failed.
inline bool DropFromCache(const std::string& windowsPath) {
  using namespace orvel::test::unix_detail;
  constexpr Word kReadOnly = 0, kFsync = 74, kFadvise = 221, kDontNeed = 4;
  const std::string path = orvel::test::UnixPath(windowsPath);
  if (path.empty()) return false;
  const Word fd = Syscall(kOpen, Path(path), kReadOnly);
  if (fd < 0) return false;
  const bool ok = Syscall(kFsync, fd) == 0 && Syscall(kFadvise, fd, 0, 0, kDontNeed) == 0;
  Syscall(kClose, fd);
  return ok;
}

}  // namespace orvel::bench
