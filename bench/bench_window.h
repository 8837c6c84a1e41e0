// A hidden top-level window of a plain class, as the parent of the grids the Windows
// benchmarks measure.
#pragma once

#include <windows.h>

inline HWND CreateBenchParent(HINSTANCE instance, int width, int height) {
  static const char kClass[] = "OrvelBenchParent";
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);  // a second registration fails harmlessly
  return CreateWindowExA(0, kClass, "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                         nullptr, instance, nullptr);
}
