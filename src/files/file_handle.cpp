// Positioned reads and writes. Each call names its position in an OVERLAPPED (a synchronous
// handle then reads or writes there and waits), with the offset split into its two 32-bit
// halves, and moves at most kChunk bytes, since the counts are DWORDs.
#include "files/file_handle.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr size_t kChunk = size_t{64} << 20;

// Moves n bytes at offset in calls of at most kChunk: step(at, done, want, &moved) reads or
// writes want bytes from the done'th on at the position in at. False on an error, or when a call
// moves nothing (a read at the file's end).
template <typename Step>
bool MoveAllAt(int64_t offset, size_t n, Step step) {
  if (offset < 0) return false;
  size_t done = 0;
  while (done < n) {
    const auto want = static_cast<DWORD>(std::min(n - done, kChunk));
    const auto position = static_cast<uint64_t>(offset) + done;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD moved = 0;
    if (!step(&at, done, want, &moved) || moved == 0) return false;
    done += moved;
  }
  return true;
}

}  // namespace

std::string FinalPathOf(HANDLE file) {
  char raw[MAX_PATH + 8];
  const DWORD n = GetFinalPathNameByHandleA(file, raw, sizeof raw, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= sizeof raw) return {};
  std::string plain(raw, n);
  if (plain.rfind("\\\\?\\UNC\\", 0) == 0) plain = "\\\\" + plain.substr(8);
  else if (plain.rfind("\\\\?\\", 0) == 0) plain = plain.substr(4);
  return plain;
}

bool ReadExactAt(HANDLE file, int64_t offset, uint8_t* out, size_t n) {
  return MoveAllAt(offset, n, [&](OVERLAPPED* at, size_t done, DWORD want, DWORD* moved) {
    return ReadFile(file, out + done, want, moved, at);
  });
}

bool WriteAllAt(HANDLE file, int64_t offset, const uint8_t* bytes, size_t n) {
  return MoveAllAt(offset, n, [&](OVERLAPPED* at, size_t done, DWORD want, DWORD* moved) {
    return WriteFile(file, bytes + done, want, moved, at);
  });
}

}  // namespace orvel
