// A 32-bit top-down DIB section selected into a memory DC of its own: pixels that GDI can draw
// into and copy from, and that painting reads and writes as plain memory (one word a pixel,
// 0x00RRGGBB). Call GdiFlush before touching the words after a GDI call on the DC.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvel {

class PixelSurface {
 public:
  PixelSurface() = default;
  ~PixelSurface() { Release(); }
  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  // A new width x height surface with undefined pixels in place of the old one; false, with
  // no surface left, when the DC or the section cannot be made.
  bool Make(int32_t width, int32_t height);
  void Release();

  bool valid() const { return pixels_ != nullptr; }
  HDC dc() const { return dc_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint32_t* Row(int32_t y) const { return pixels_ + size_t(y) * size_t(width_); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace orvel
