// How many GDI and USER objects this process holds, for leak checks. GetGuiResources gives
// the counts on Windows; Wine answers 0 for both, so there the objects are counted by
// probing handle values: Wine accepts a GDI or USER handle given by its table index alone
// (high word 0), so every live object answers at exactly one probed value.
#pragma once

#include <windows.h>

namespace orvel::test {

inline DWORD GdiObjectCount() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
  DWORD n = 0;
  for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++n;
  }
  return n;
}

// Windows of this process and menus; these are what a grid could leak.
inline DWORD UserObjectCount() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return n;
  const DWORD self = GetCurrentProcessId();
  DWORD n = 0;
  // Handles are handed out from the bottom of the table; a long run of free values means
  // the rest is free too, and each free value costs a round trip to the Wine server.
  constexpr int kFreeRunEnd = 4096;
  int freeRun = 0;
  for (ULONG_PTR index = 0x20; index <= 0xFFFE && freeRun < kFreeRunEnd; index += 2) {
    HWND window = reinterpret_cast<HWND>(index);
    if (IsWindow(window)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == self) ++n;
      freeRun = 0;
    } else if (IsMenu(reinterpret_cast<HMENU>(index))) {
      ++n;
      freeRun = 0;
    } else {
      ++freeRun;
    }
  }
  return n;
}

}  // namespace orvel::test
