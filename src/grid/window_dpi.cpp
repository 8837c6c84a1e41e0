/*
 * Finds a window's resolution and rescales GUI font descriptions between resolutions; the stock
 * font's description goes from the system's resolution to 96 DPI and from there to the target.
 */
#include "grid/window_dpi.h"

namespace orvel {

int32_t WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once at run time, because a direct import would keep the program from loading where
  // user32 lacks the function.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  UINT dpi = 0;
  if (getDpiForWindow && window) dpi = getDpiForWindow(window);
  // Zero here means the function is missing, the window is null or the call failed.
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = screen ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY)) : 0;
    if (screen) ReleaseDC(nullptr, screen);
  }
  return SaneDpi(static_cast<int32_t>(dpi));
}

LOGFONTA FontDescriptionAtDpi(LOGFONTA at96, int32_t dpi) {
  at96.lfHeight = ScaleToDpi(at96.lfHeight, dpi);
  at96.lfWidth = ScaleToDpi(at96.lfWidth, dpi);
  return at96;
}

LOGFONTA FontDescriptionFor96(LOGFONTA atDpi, int32_t dpi) {
  atDpi.lfHeight = ScaleFromDpi(atDpi.lfHeight, dpi);
  atDpi.lfWidth = ScaleFromDpi(atDpi.lfWidth, dpi);
  return atDpi;
}

namespace {

int32_t SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int32_t dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return SaneDpi(dpi);
}

}  // namespace

LOGFONTA GuiFontFor96() {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  const int32_t systemDpi = SystemDpi();
  // At a system resolution of 144, a height of -18 becomes -12.
  lf.lfHeight = ScaleBetweenDpi(lf.lfHeight, systemDpi, kBaseDpi);
  lf.lfWidth = ScaleBetweenDpi(lf.lfWidth, systemDpi, kBaseDpi);
  return lf;
}

HFONT MakeGuiFontForDpi(int32_t dpi) {
  if (SaneDpi(dpi) == SystemDpi()) return nullptr;
  const LOGFONTA made = FontDescriptionAtDpi(GuiFontFor96(), dpi);
  return CreateFontIndirectA(&made);
}

}  // namespace orvel
