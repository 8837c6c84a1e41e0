// The grid record's life: creation with defaults and the stored settings, the settings keys
// "Struct" and "Font" of section "Grid" in "Orvel.ini", and destruction.
#include <algorithm>
#include <cstring>
#include <new>

#include "core/editor/grid_image.h"
#include "grid/grid_window.h"
#include "grid/text_encoding.h"
#include "grid/settings_file.h"
#include "grid/user_message.h"
#include "grid/window_dpi.h"

namespace orvel {

namespace {

constexpr char kSection[] = "Grid";
static_assert(sizeof(LOGFONTA) == 60, "the stored font description is 60 bytes");

// Fonts whose cells the grid cannot lay out are refused: the widths and heights below keep
// the atlas bitmap and every row within the platform's limits.
constexpr LONG kMaxFontCharWidth = 128;
constexpr LONG kMaxFontHeight = 256;

// The font of a description as made (nullptr when it cannot be), with its metrics.
HFONT MakeMeasuredFont(const LOGFONTA& made, TEXTMETRICA* tm) {
  HFONT font = CreateFontIndirectA(&made);
  if (font && !MeasureFont(nullptr, font, tm)) {
    DeleteObject(font);
    return nullptr;
  }
  return font;
}

bool UsableMetrics(const TEXTMETRICA& tm) {
  return tm.tmMaxCharWidth >= 1 && tm.tmMaxCharWidth <= kMaxFontCharWidth && tm.tmHeight >= 1 &&
         tm.tmHeight <= kMaxFontHeight;
}

// A font from a description meant for 96 DPI, made at dpi, or nullptr when it cannot be made
// or its metrics are unusable. The limits hold for the description and for what is made of
// it: a font that scaling takes beyond them is made as large as they allow, so the atlas is
// never larger than the largest font makes it at 96 DPI.
HFONT MakeGridFont(LOGFONTA description, int32_t dpi) {
  description.lfFaceName[LF_FACESIZE - 1] = 0;
  if (description.lfHeight < -kMaxFontHeight || description.lfHeight > kMaxFontHeight ||
      description.lfWidth < -kMaxFontCharWidth || description.lfWidth > kMaxFontCharWidth)
    return nullptr;
  LOGFONTA made = FontDescriptionAtDpi(description, dpi);
  TEXTMETRICA tm{};
  HFONT font = MakeMeasuredFont(made, &tm);
  // Too large only through the scaling: made again, smaller, until it is within the limits
  // (a few steps: the platform rounds a font's measures to its own pixels).
  for (int step = 0; step < 4 && font && !UsableMetrics(tm) && SaneDpi(dpi) > kBaseDpi &&
                     tm.tmHeight >= 1 && tm.tmMaxCharWidth >= 1 && made.lfHeight != 0;
       ++step) {
    const double fit = std::min(double(kMaxFontHeight) / tm.tmHeight,
                                double(kMaxFontCharWidth) / tm.tmMaxCharWidth);
    if (fit >= 1) break;  // too small, not too large
    DeleteObject(font);
    made.lfHeight = static_cast<LONG>(made.lfHeight * fit) + (made.lfHeight < 0 ? 1 : -1);
    made.lfWidth = static_cast<LONG>(made.lfWidth * fit);
    font = MakeMeasuredFont(made, &tm);
  }
  if (font && !UsableMetrics(tm)) {
    DeleteObject(font);
    return nullptr;
  }
  return font;
}

// The record with its metrics as a window at 96 DPI has them, so that the stored image reads
// the same whatever resolution it was written at: the font of the stored description is made
// unscaled and measured.
GridState StateFor96(const GridWindow& g) {
  GridState s = g.state();
  if (g.grid.Dpi() == kBaseDpi) return s;
  HFONT font = MakeGridFont(g.fontDescription, kBaseDpi);
  TEXTMETRICA tm{};
  if (font && MeasureFont(nullptr, font, &tm))
    ComputeFontMetrics(s, tm.tmMaxCharWidth, tm.tmHeight, g.grid.ShownAddressDigits(), kBaseDpi);
  if (font) DeleteObject(font);
  return s;
}

uint8_t* AllocateBuffer(size_t length) { return new (std::nothrow) uint8_t[length]; }
// Process-wide because it is a test seam (SetGridBufferAllocatorForTesting): tests make a
// grid's creation run out of memory.
GridBufferAllocator allocateBuffer = &AllocateBuffer;

void ClearGridWord(HWND window) {
  if (window) SetWindowLongPtrA(window, 0, 0);
}

}  // namespace

bool MeasureFont(HWND window, HFONT font, TEXTMETRICA* tm) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, font);
  const bool measured = GetTextMetricsA(dc, tm) != FALSE;
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return measured;
}

LOGFONTA DefaultGridFont() {
  LOGFONTA lf{};
  lf.lfHeight = -13;
  lstrcpynA(lf.lfFaceName, "Courier New", LF_FACESIZE);
  return lf;
}

GridWindow* CreateGridState(HWND gridWindow, HINSTANCE instance) {
  // The record's defaults are its members' initial values.
  GridWindow* g = new (std::nothrow) GridWindow(gridWindow);
  if (!g) return nullptr;
  g->instance = instance;
  g->frame = GetParent(gridWindow);
  g->grid.SetDpi(WindowDpi(gridWindow));
  g->fontDescription = DefaultGridFont();
  const LOGFONTA defaultFont = FontDescriptionAtDpi(g->fontDescription, g->grid.Dpi());
  g->font = CreateFontIndirectA(&defaultFont);
  SetWindowLongPtrA(gridWindow, 0, reinterpret_cast<LONG_PTR>(g));
  LoadGridSettings(*g);
  LoadTextEncoding(*g);

  // Without its buffer or its atlas the grid cannot work: its creation fails, after a message
  // that says why, as the program's other start-up failures do.
  std::unique_ptr<uint8_t[]> block(allocateBuffer(kFreshBufferLength));
  if (!block) {
    ShowUserMessage("Not enough memory to create the grid.", "Error", MB_OK);
    DestroyGridState(g);
    return nullptr;
  }
  g->grid.InstallFreshBuffer(std::move(block));
  if (!RebuildAtlas(*g)) {  // it has shown its message
    DestroyGridState(g);
    return nullptr;
  }
  g->grid.UpdateScrollRange();
  return g;
}

void SetGridBufferAllocatorForTesting(GridBufferAllocator allocate) {
  allocateBuffer = allocate ? allocate : &AllocateBuffer;
}

void DestroyGridState(GridWindow* g) {
  if (!g) return;
  ClearGridWord(g->header);
  ClearGridWord(g->frame);
  ClearGridWord(g->window);
  delete g;  // the atlas, the font and the buffer go with it
}

void LoadGridSettings(GridWindow& g) {
  // The platform's reader writes into its destination even when it fails: read into scratch
  // copies and take them over only on success.
  GridImage image{};
  if (GetPrivateProfileStructA(kSection, "Struct", image.data(), kGridImageSize, kSettingsFile))
    g.grid.LoadStoredImage(image);

  LOGFONTA description = g.fontDescription;
  LOGFONTA stored = description;
  if (GetPrivateProfileStructA(kSection, "Font", &stored, sizeof stored, kSettingsFile)) {
    FontImage image;
    static_assert(sizeof stored == kFontImageSize);
    std::memcpy(image.data(), &stored, kFontImageSize);
    RepairFontImage(image);  // a rotated font is set upright
    std::memcpy(&description, image.data(), kFontImageSize);
  }
  SetGridFont(g, description);
  // Otherwise the default font made at creation stays.
}

bool SetGridFont(GridWindow& g, const LOGFONTA& description) {
  HFONT font = MakeGridFont(description, g.grid.Dpi());
  if (!font) return false;
  AdoptGridFont(g, font, description);
  return true;
}

void AdoptGridFont(GridWindow& g, HFONT font, const LOGFONTA& description) {
  // A font selected into the atlas's context cannot be deleted: the atlas lets go of it
  // first, and the next rebuild selects the new one.
  if (g.atlasDc) SelectObject(g.atlasDc, GetStockObject(SYSTEM_FIXED_FONT));
  if (g.font) DeleteObject(g.font);
  g.font = font;
  // As the platform gives a font's description back: the face name ends at its first zero,
  // and the bytes after it are zero.
  g.fontDescription = description;
  char* face = g.fontDescription.lfFaceName;
  face[LF_FACESIZE - 1] = 0;
  const size_t length = std::strlen(face);
  std::memset(face + length, 0, LF_FACESIZE - length);
}

void SaveGridSettings(GridWindow& g) {
  GridImage image = EncodeGridImage(StateFor96(g), g.grid.Length());
  WritePrivateProfileStructA(kSection, "Struct", image.data(), kGridImageSize, kSettingsFile);
  LOGFONTA description = g.fontDescription;
  WritePrivateProfileStructA(kSection, "Font", &description, sizeof description, kSettingsFile);
}

}  // namespace orvel
