// Positioned reads and writes. Each call names its position in an OVERLAPPED (a synchronous
// handle then reads or writes there and waits), with the offset split into its two 32-bit
// halves, and moves at most kChunk bytes, since the counts are DWORDs.
#include "files/file_handle.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr size_t kChunk = size_t{64} << 20;

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  const auto position = static_cast<uint64_t>(offset);
  at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  return at;
}

}  // namespace

bool ReadExactAt(HANDLE file, int64_t offset, uint8_t* out, size_t n) {
  if (offset < 0) return false;
  size_t done = 0;
  while (done < n) {
    const auto want = static_cast<DWORD>(std::min(n - done, kChunk));
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    DWORD got = 0;
    if (!ReadFile(file, out + done, want, &got, &at) || got == 0) return false;  // 0: the end
    done += got;
  }
  return true;
}

bool WriteAllAt(HANDLE file, int64_t offset, const uint8_t* bytes, size_t n) {
  if (offset < 0) return false;
  size_t done = 0;
  while (done < n) {
    const auto want = static_cast<DWORD>(std::min(n - done, kChunk));
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes + done, want, &wrote, &at) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

}  // namespace orvel
