// A real grid for Win32 tests: a plain top-level parent with a status bar (id 110) and the
// grid frame in it, plus helpers to paint the grid off screen and read pixels.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/store_bytes.h"
#include "dialogs/grid_dialogs.h"
#include "grid/grid_window.h"
#include "resources/resource.h"
#include "win_test_support.h"

namespace orvel::test {

constexpr COLORREF kWhite = 0x00FFFFFF;

class GridTest : public testing::Test {
 protected:
  // Frame size in the parent's client area; the frame's client edge takes 2 pixels a side.
  static constexpr int kFrameWidth = 640;
  static constexpr int kFrameHeight = 400;

  void SetUp() override {
    DeleteSettingsFile();
    SetModifiers(false, false);
    CreateGrid();
  }
  void TearDown() override {
    DestroyGrid();
    SetModifiers(false, false);
    DeleteSettingsFile();
  }

  // One visible parent serves every test: showing and destroying a top-level window costs
  // seconds under Wine, a grid frame inside it does not.
  static HWND SharedParent() {
    static HWND parent = nullptr;
    if (!parent) {
      const HINSTANCE instance = GetModuleHandleA(nullptr);
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.hInstance = instance;
      wc.lpszClassName = "OrvelGridTestParent";
      RegisterClassA(&wc);
      parent = CreateWindowExA(0, "OrvelGridTestParent", "grid test",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, instance, nullptr);
      CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent, IDC_STATUS_BAR);
    }
    return parent;
  }

  void CreateGrid() {
    parent = SharedParent();
    status = GetDlgItem(parent, IDC_STATUS_BAR);
    SetWindowTextA(status, "");
    frame = CreateGridFrame(GetModuleHandleA(nullptr), parent, 0, 0, kFrameWidth, kFrameHeight,
                            &dialogs);
    ASSERT_NE(frame, nullptr);
    g = GridFromWindow(frame);
    ASSERT_NE(g, nullptr);
    SetFocus(g->window);
    PumpMessages();
  }
  // Destroying the frame destroys the grid window, which writes its settings.
  void DestroyGrid() {
    if (frame) DestroyWindow(frame);
    frame = nullptr;
    g = nullptr;
    PumpMessages();  // also takes the quit messages the grid windows post
  }

  GridState& s() { return g->grid.state(); }
  Grid& grid() { return g->grid; }
  uint8_t At(int64_t offset) { return g->grid.bytes().ByteAt(offset); }
  void Poke(int64_t offset, uint8_t byte) { test::Poke(g->grid, offset, byte); }
  void Poke(int64_t offset, const std::vector<uint8_t>& bytes) { test::Poke(g->grid, offset, bytes); }
  HWND window() { return g->window; }

  std::string StatusText() {
    char text[128] = {};
    GetWindowTextA(status, text, sizeof text);
    return text;
  }
  LRESULT Command(int id) { return SendMessageA(window(), WM_COMMAND, id, 0); }
  void Key(int vk, bool shift = false, bool ctrl = false) {
    SetModifiers(shift, ctrl);
    SendMessageA(window(), WM_KEYDOWN, vk, 0);
    SendMessageA(window(), WM_KEYUP, vk, 0);
    SetModifiers(false, false);
  }
  void Char(char ch) { SendMessageA(window(), WM_CHAR, static_cast<uint8_t>(ch), 0); }
  void Mouse(UINT message, int x, int y, WPARAM buttons = 0) {
    SendMessageA(window(), message, buttons, MAKELPARAM(x, y));
  }
  void Click(int x, int y) {
    Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, y);
  }
  SCROLLINFO ScrollBar() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(window(), SB_VERT, &si);
    return si;
  }

  HWND parent = nullptr;
  HWND status = nullptr;
  HWND frame = nullptr;
  GridWindow* g = nullptr;
  GridDialogs dialogs;  // the grid's Settings and Fill selection commands run the real dialogs
};

// The grid's client area painted into a memory bitmap, read pixel by pixel.
class PaintedGrid {
 public:
  explicit PaintedGrid(GridWindow& g, bool paint = true) {
    RECT client;
    GetClientRect(g.window, &client);
    width_ = client.right;
    height_ = client.bottom;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width_, height_);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    // A colour nothing in the grid uses, so unpainted pixels would show.
    RECT all{0, 0, width_, height_};
    HBRUSH marker = CreateSolidBrush(0x00123456);
    FillRect(dc_, &all, marker);
    DeleteObject(marker);
    if (paint) PaintGridContent(g, dc_, client);
  }
  ~PaintedGrid() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  PaintedGrid(const PaintedGrid&) = delete;
  PaintedGrid& operator=(const PaintedGrid&) = delete;

  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // True when the w x h blocks at (x1, y1) and (x2, y2) have the same pixels.
  bool SameBlock(int x1, int y1, int x2, int y2, int w, int h) const {
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx)
        if (At(x1 + dx, y1 + dy) != At(x2 + dx, y2 + dy)) return false;
    return true;
  }
  // True when this painting and other have the same pixels in the block.
  bool SameAs(const PaintedGrid& other, int x, int y, int w, int h) const {
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx)
        if (At(x + dx, y + dy) != other.At(x + dx, y + dy)) return false;
    return true;
  }
  // True when every pixel of the block has colour c.
  bool AllOf(int x, int y, int w, int h, COLORREF c) const {
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx)
        if (At(x + dx, y + dy) != c) return false;
    return true;
  }
  int CountOf(int x, int y, int w, int h, COLORREF c) const {
    int n = 0;
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx) n += At(x + dx, y + dy) == c;
    return n;
  }
  HDC dc() const { return dc_; }

 private:
  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace orvel::test
