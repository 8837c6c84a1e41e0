/*
 * Builds and frees the DIB section; Make starts with Release, so a failed call, even for a bad
 * size, leaves the surface empty.
 */
#include "grid/pixel_surface.h"

namespace orvel {

bool PixelSurface::Make(int32_t width, int32_t height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first in memory
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!bitmap_ || !bits) {
    Release();
    return false;
  }
  oldBitmap_ = SelectObject(dc_, bitmap_);
  pixels_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

void PixelSurface::Release() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first;
  // oldBitmap_ is null when Make failed before selecting.
  if (dc_ && oldBitmap_) SelectObject(dc_, oldBitmap_);
  if (dc_) DeleteDC(dc_);
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  pixels_ = nullptr;
  width_ = height_ = 0;
}

}  // namespace orvel
