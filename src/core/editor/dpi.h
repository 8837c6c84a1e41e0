// Pixel sizes and screen resolution. Every size the program draws is designed for 96 dots per
// inch and scaled to the resolution of the window it is drawn in; this header is the one place
// that does the arithmetic, for the core and the Win32 layer alike.
#pragma once

#include <cstdint>

namespace orvel {

constexpr int32_t kBaseDpi = 96;
// The resolutions the program is checked at and draws its pictures for.
constexpr int32_t kMinDpi = 48;
constexpr int32_t kMaxDpi = 960;

// A resolution taken as given when inside kMinDpi..kMaxDpi, else kBaseDpi.
constexpr int32_t SaneDpi(int32_t dpi) { return dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : kBaseDpi; }

// A size meant for 96 DPI at dpi, rounded to the nearest pixel (halves away from zero, as the
// platform's MulDiv does), so that at 96 DPI every size stays what it is.
constexpr int32_t ScaleToDpi(int32_t at96, int32_t dpi) {
  const int64_t scaled = int64_t{at96} * SaneDpi(dpi);
  return static_cast<int32_t>(scaled >= 0 ? (scaled + kBaseDpi / 2) / kBaseDpi
                                          : -((-scaled + kBaseDpi / 2) / kBaseDpi));
}

// The inverse: a size measured at dpi as it is meant for 96 DPI, rounded the same way.
constexpr int32_t ScaleFromDpi(int32_t pixels, int32_t dpi) {
  const int32_t d = SaneDpi(dpi);
  const int64_t scaled = int64_t{pixels} * kBaseDpi;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + d / 2) / d : -((-scaled + d / 2) / d));
}

// A size measured at one resolution as it is at another (a system font taken to a window).
constexpr int32_t ScaleBetweenDpi(int32_t value, int32_t fromDpi, int32_t toDpi) {
  const int64_t scaled = int64_t{value} * SaneDpi(toDpi);
  const int32_t d = SaneDpi(fromDpi);
  return static_cast<int32_t>(scaled >= 0 ? (scaled + d / 2) / d : -((-scaled + d / 2) / d));
}

// The width of a drawn line that is one pixel at 96 DPI: whole pixels only, so that a line
// stays sharp (one pixel up to 191 DPI, two from 192 on).
constexpr int32_t LineWidthAtDpi(int32_t dpi) {
  return SaneDpi(dpi) / kBaseDpi > 1 ? SaneDpi(dpi) / kBaseDpi : 1;
}

}  // namespace orvel
