// A real grid in a plain top-level window of its own: the parent has a status bar with id 110
// (where the grid writes its caret text) and the grid frame fills the rest. Destroying the
// parent destroys the grid, which writes its settings, so tests that use it own the settings
// file for their duration.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "grid/grid_window.h"
#include "resources/resource.h"
#include "win_test_support.h"

namespace orvel::test {

class GridTestWindow {
 public:
  GridTestWindow(int width, int height) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "OrvelTestParentClass";
    RegisterClassExA(&wc);  // a second registration fails harmlessly
    parent_ = CreateWindowExA(0, wc.lpszClassName, "grid test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              0, 0, width, height, nullptr, nullptr, instance, nullptr);
    if (!parent_) return;
    status_ = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent_, IDC_STATUS_BAR);
    RECT client;
    GetClientRect(parent_, &client);
    frame_ = CreateGridFrame(instance, parent_, client.left, client.top, client.right,
                             client.bottom - StatusHeight());
    PumpMessages();
  }
  ~GridTestWindow() { Destroy(); }
  GridTestWindow(const GridTestWindow&) = delete;
  GridTestWindow& operator=(const GridTestWindow&) = delete;

  // Destroys the parent and with it the grid; drops the quit messages the grid windows post.
  void Destroy() {
    if (parent_) DestroyWindow(parent_);
    parent_ = status_ = frame_ = nullptr;
    PumpMessages();
  }

  HWND parent() const { return parent_; }
  HWND frame() const { return frame_; }
  GridWindow* grid() const { return GridFromWindow(frame_); }
  HWND gridWindow() const { return grid() ? grid()->window : nullptr; }

 private:
  int StatusHeight() const {
    RECT r{};
    if (status_) GetWindowRect(status_, &r);
    return r.bottom - r.top;
  }

  HWND parent_ = nullptr;
  HWND status_ = nullptr;
  HWND frame_ = nullptr;
};

}  // namespace orvel::test
