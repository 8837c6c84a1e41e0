// Unix file facts for tests that run under Wine: modes, symbolic links, inodes and FIFOs,
// which the Win32 API cannot create or show exactly. Wine runs the test in a Linux process,
// so the Linux system calls are made directly (x86-64 numbers); a Windows path becomes a
// Unix path through Wine's own kernel32 export. Tests skip when not under Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace orvel::test {

inline bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// The Unix path Wine maps a Windows path to; empty when not under Wine.
inline std::string UnixPath(const std::string& windowsPath) {
  using Fn = char*(CDECL*)(const wchar_t*);
  const auto toUnix = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  wchar_t wide[MAX_PATH];
  if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH)) return {};
  char* unix = toUnix(wide);
  if (!unix) return {};
  std::string path = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return path;
}

namespace unix_detail {
#if defined(__x86_64__)
using Word = long long;  // a register: long is 32 bits on Windows
inline Word Syscall(Word number, Word a = 0, Word b = 0, Word c = 0, Word d = 0) {
  Word result;
  register Word r10 asm("r10") = d;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
               : "rcx", "r11", "memory");
  return result;
}
#else
using Word = long long;
inline Word Syscall(Word, Word = 0, Word = 0, Word = 0, Word = 0) { return -38; }  // ENOSYS
#endif
constexpr Word kStat = 4, kLstat = 6, kMknod = 133, kChmod = 90, kSymlink = 88;
constexpr Word kReadlink = 89, kUnlink = 87, kOpen = 2, kClose = 3, kPwrite = 18;
constexpr Word kFtruncate = 77, kRename = 82, kIoctl = 16, kUtimensat = 280;
constexpr Word kAtFdCwd = -100;
constexpr Word kGetFlags = 0x80086601, kSetFlags = 0x40086602;  // FS_IOC_GETFLAGS, _SETFLAGS
constexpr uint32_t kImmutable = 0x10;  // FS_IMMUTABLE_FL
constexpr Word kWriteOnly = 01;
struct Stat {  // struct stat of x86-64 Linux, 144 bytes
  uint64_t dev, ino, nlink;
  uint32_t mode, uid, gid, pad;
  uint64_t rdev;
  int64_t size, blksize, blocks;
  uint64_t times[6];
  int64_t reserved[3];
};
static_assert(sizeof(Stat) == 144);
template <typename T>
Word Arg(T* p) {
  return static_cast<Word>(reinterpret_cast<uintptr_t>(p));
}
inline Word Path(const std::string& p) { return Arg(p.c_str()); }
}  // namespace unix_detail

struct UnixStat {
  bool ok = false;
  uint32_t mode = 0;  // type and permission bits
  uint64_t inode = 0;
  uint64_t links = 0;
  bool isLink() const { return (mode & 0170000) == 0120000; }
  uint32_t permissions() const { return mode & 07777; }
};

// stat, or lstat with followLinks false, of a Windows path.
inline UnixStat StatOf(const std::string& windowsPath, bool followLinks = true) {
  using namespace unix_detail;
  UnixStat out;
  const std::string path = UnixPath(windowsPath);
  if (path.empty()) return out;
  Stat st{};
  if (Syscall(followLinks ? kStat : kLstat, Path(path), Arg(&st)) != 0)
    return out;
  out.ok = true;
  out.mode = st.mode;
  out.inode = st.ino;
  out.links = st.nlink;
  return out;
}

inline bool ChangeMode(const std::string& windowsPath, uint32_t mode) {
  const std::string path = UnixPath(windowsPath);
  return !path.empty() && unix_detail::Syscall(unix_detail::kChmod, unix_detail::Path(path), mode) == 0;
}

// Removes a directory entry of any kind: Wine's DeleteFileA gives up on a FIFO or a link
// whose target is gone.
inline void RemoveEntry(const std::string& windowsPath) {
  const std::string path = UnixPath(windowsPath);
  if (!path.empty()) unix_detail::Syscall(unix_detail::kUnlink, unix_detail::Path(path));
}

// A symbolic link at linkPath holding the text target (a name relative to the link's folder).
inline bool MakeSymlink(const std::string& target, const std::string& windowsLinkPath) {
  RemoveEntry(windowsLinkPath);  // left by an earlier run in a folder of the same name
  const std::string link = UnixPath(windowsLinkPath);
  return !link.empty() && unix_detail::Syscall(unix_detail::kSymlink, unix_detail::Path(target),
                                               unix_detail::Path(link)) == 0;
}

inline std::string LinkText(const std::string& windowsLinkPath) {
  const std::string link = UnixPath(windowsLinkPath);
  char text[512] = {};
  const auto n = unix_detail::Syscall(unix_detail::kReadlink, unix_detail::Path(link),
                                      unix_detail::Arg(text), sizeof text - 1);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// Writes bytes at offset of an existing file as a native Linux program would, past the
// platform's sharing: the file grows as needed, or with truncate is cut to offset first.
inline bool WriteFromUnix(const std::string& windowsPath, int64_t offset, const std::string& bytes,
                          bool truncate = false) {
  using namespace unix_detail;
  const std::string path = UnixPath(windowsPath);
  if (path.empty()) return false;
  const Word fd = Syscall(kOpen, Path(path), kWriteOnly);
  if (fd < 0) return false;
  bool ok = !truncate || Syscall(kFtruncate, fd, offset) == 0;
  if (ok && !bytes.empty())
    ok = Syscall(kPwrite, fd, Arg(bytes.data()), static_cast<Word>(bytes.size()), offset) ==
         static_cast<Word>(bytes.size());
  Syscall(kClose, fd);
  return ok;
}

// Moves the entry at from over the entry at to (rename(2)): the name then stands for another
// file, while handles open on the old one still reach it.
inline bool RenameFromUnix(const std::string& windowsFrom, const std::string& windowsTo) {
  const std::string from = UnixPath(windowsFrom), to = UnixPath(windowsTo);
  return !from.empty() && !to.empty() &&
         unix_detail::Syscall(unix_detail::kRename, unix_detail::Path(from),
                              unix_detail::Path(to)) == 0;
}

// Writes bytes at offset as WriteFromUnix does, then sets the file's access and modification
// times back to what they were (utimensat, as `touch -d` or os.utime would): only the change
// time, which no program can set, tells that the file changed.
inline bool WriteFromUnixKeepingTimes(const std::string& windowsPath, int64_t offset,
                                      const std::string& bytes) {
  using namespace unix_detail;
  const std::string path = UnixPath(windowsPath);
  Stat before{};
  if (path.empty() || Syscall(kStat, Path(path), Arg(&before)) != 0) return false;
  if (!WriteFromUnix(windowsPath, offset, bytes)) return false;
  const uint64_t times[4] = {before.times[0], before.times[1], before.times[2], before.times[3]};
  return Syscall(kUtimensat, kAtFdCwd, Path(path), Arg(times), 0) == 0;
}

// Sets or clears the immutable flag of a file or folder (chattr +i / -i; needs root and a file
// system that has the flag). An immutable file cannot be written, not even through a handle
// opened before; in an immutable folder no entry can be made, renamed or deleted.
inline bool SetImmutable(const std::string& windowsPath, bool on) {
  using namespace unix_detail;
  const std::string path = UnixPath(windowsPath);
  if (path.empty()) return false;
  const Word fd = Syscall(kOpen, Path(path), 0);
  if (fd < 0) return false;
  uint32_t flags = 0;  // the kernel reads and writes an int
  bool ok = Syscall(kIoctl, fd, kGetFlags, Arg(&flags)) == 0;
  if (ok) {
    flags = on ? (flags | kImmutable) : (flags & ~kImmutable);
    ok = Syscall(kIoctl, fd, kSetFlags, Arg(&flags)) == 0;
  }
  Syscall(kClose, fd);
  return ok;
}

inline bool MakeFifo(const std::string& windowsPath) {
  RemoveEntry(windowsPath);
  const std::string path = UnixPath(windowsPath);
  return !path.empty() &&
         unix_detail::Syscall(unix_detail::kMknod, unix_detail::Path(path), 0010600, 0) == 0;
}

}  // namespace orvel::test
