// The resolution a window is shown at, and fonts made for it. The arithmetic is the core's
// (core/editor/dpi.h); this is where the platform is asked.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/editor/dpi.h"

namespace orvel {

// WM_DPICHANGED, which the headers define only for Windows 8.1 and later.
constexpr UINT kDpiChangedMessage = 0x02E0;

// The window's dots per inch: GetDpiForWindow where the platform has it (Windows 10 1607 and
// later, Wine), else the screen's LOGPIXELSY. Always inside kMinDpi..kMaxDpi.
int32_t WindowDpi(HWND window);

// A font description meant for 96 DPI as it is made at dpi: its height and width scaled,
// everything else as given. FontDescriptionFor96 is the inverse.
LOGFONTA FontDescriptionAtDpi(LOGFONTA at96, int32_t dpi);
LOGFONTA FontDescriptionFor96(LOGFONTA atDpi, int32_t dpi);

// The platform's GUI font (DEFAULT_GUI_FONT), which is made for the resolution the program
// started at, as it is meant for 96 DPI.
LOGFONTA GuiFontFor96();
// That font made for dpi: nullptr where dpi is the resolution the program started at (the
// stock font itself serves) or the font cannot be made. The caller owns the font.
HFONT MakeGuiFontForDpi(int32_t dpi);

}  // namespace orvel
