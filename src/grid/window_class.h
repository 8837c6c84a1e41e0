// The window classes of the grid's own windows (frame, header, grid window, inspector pane).
#pragma once

#include <windows.h>

namespace orvel {

// Registers a class with the arrow cursor, the given style, extra window bytes and
// background brush (nullptr: the window paints its background itself). A class registered
// before in this process stays as it is; RegisterClassExA then returns 0.
inline ATOM RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, UINT style,
                                int extraBytes, HBRUSH brush) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extraBytes;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc);
}

}  // namespace orvel
