// The grid control's Win32 side: the three windows (frame, header, grid window), the
// GridHost implementation that the core Grid talks to, and the grid's platform resources
// (font, glyph atlas, clipboard block). Other subsystems reach the grid through these calls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text/copy_as.h"
#include "core/editor/grid.h"
#include "grid/pixel_surface.h"

namespace orvel {

class GridOwner;

constexpr char kGridFrameClass[] = "OrvelGridFrameClass";
constexpr char kGridTitleClass[] = "OrvelGridTitleClass";
constexpr char kGridClass[] = "OrvelGridClass";
constexpr UINT_PTR kAutoScrollTimerId = 1;
constexpr UINT kAutoScrollPeriodMs = 5;
constexpr char kGridClipboardFormatName[] = "HexGridFormat";

class InspectorPane;
class StructurePane;
class OverviewStrip;

// Posted to the grid's top-level window after a paint that found the store unable to read its
// source (the file was changed by another program, or a read failed), once per failure; that
// window asks the user what to do. A read outside a paint that failed (a search) sends it at
// once instead (SendSourceFailure).
constexpr UINT kSourceFailedMessage = WM_APP + 0x141;

// One per grid. Word 0 of all three grid windows holds its address.
class GridWindow final : public GridHost {
 public:
  explicit GridWindow(HWND gridWindow);
  ~GridWindow() override;  // releases the atlas and the font
  GridWindow(const GridWindow&) = delete;
  GridWindow& operator=(const GridWindow&) = delete;

  Grid grid{*this};
  // A read-only view: the Win32 layer changes the record only through Grid's operations.
  const GridState& state() const { return grid.state(); }

  HINSTANCE instance = nullptr;  // module whose resources the grid loads (menu 132, dialogs)
  GridOwner* owner = nullptr;    // runs the grid's dialogs; none: those commands do nothing
  HWND window = nullptr;  // the grid window: cells, caret, scroll bar
  HWND frame = nullptr;   // parent of header and grid window
  HWND header = nullptr;  // column labels
  HFONT font = nullptr;  // fontDescription made for the window's resolution (grid.Dpi())
  // The grid font as stored, meant for 96 DPI (key "Font"): the one description of the font,
  // whatever resolution the window is shown at.
  LOGFONTA fontDescription{};
  HDC atlasDc = nullptr;
  HBITMAP atlasBitmap = nullptr;
  // The atlas's pixels again as plain memory, copied from atlasBitmap after each drawing of
  // it, and the band of rows that painting composes from them before one copy to the DC.
  PixelSurface atlasPixels;
  PixelSurface paintBand;
  uint32_t atlasVersion = 0;  // counts the copies into atlasPixels
  // The normal numeric and ASCII strips of the atlas again in each structure field colour
  // (paint.cpp), made when a description's colours are first painted and again when the
  // atlas or the grid's colours change (tintKey).
  PixelSurface tintAtlas;
  uint64_t tintKey = 0;
  HANDLE clipboardBlock = nullptr;  // last block published; belongs to the clipboard
  // Told after every call through which the grid shows a change: a caret placed, an area
  // invalidated, the scroll bar set or the content scrolled. A view that follows the caret
  // and the bytes under it (the data inspector) registers here instead of polling.
  std::function<void()> onGridChanged;
  // Told after onGridChanged, and left alone by the views that take that one over: the shell's
  // own follower (the tab's label and modified mark).
  std::function<void()> afterGridChanged;
  InspectorPane* inspector = nullptr;  // the data inspector pane; belongs to its window
  StructurePane* structure = nullptr;  // the structure pane; belongs to its window
  OverviewStrip* overview = nullptr;   // the overview strip; belongs to its window
  // The text pane's encoding (grid/text_encoding.h): a code page, 0 for the pane as always;
  // and the bytes of a typed character that has not come whole yet.
  uint32_t textCodePage = 0;
  uint8_t pendingBytes[4] = {};
  size_t pendingTyped = 0;
  // The characters outside the atlas that the text pane has drawn, each a cell's text pixels
  // (charWidth x rowHeight - lineWidth) by character and colour scheme, drawn once on the
  // scratch surface; emptied with every atlas rebuild.
  std::unordered_map<uint64_t, std::vector<uint32_t>> glyphsSeen;
  PixelSurface glyphScratch;
  // The other side of a comparison: the cells whose byte differs from its byte at the same
  // offset, and those it has no byte for, are painted in the difference colour. nullptr: no
  // comparison.
  const ByteStore* comparedWith = nullptr;
  // Whether the grid writes the "Grid" settings when it goes; the second grid of a comparison
  // shows the document's settings and keeps none of its own.
  bool keepsSettings = true;
  bool sourceFailureTold = false;      // kSourceFailedMessage posted for the failure now

  // GridHost
  void Invalidate(const Rect* area, bool erase) override;
  void InvalidateHeader() override;
  void AddressColumnResized() override;  // redraws the atlas's address band
  Rect ClientRect() override;
  bool IsRectVisible(const Rect& r) override;
  void SetCaretPos(int32_t x, int32_t y) override;
  void HideCaret() override;
  void ShowCaret() override;
  ScrollBarInfo GetScrollBar() override;
  void SetScrollBar(int32_t nMin, int32_t nMax, int32_t nPage, int32_t nPos) override;
  void SetScrollPos(int32_t pos) override;
  bool GetScrollTrackPos(int32_t* pos) override;
  void ScrollContent(int32_t dy) override;
  bool IsShiftDown() override;
  bool IsCtrlDown() override;
  void SetStatusText(const char* text) override;  // the status bar (id 110) of the frame's parent
  void SetEditModeText(const char* text) override;  // that status bar's last part
  void FocusGrid() override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  int32_t StartAutoScrollTimer() override;
  void StopAutoScrollTimer() override;
  // "This change is too large to be undone. Make it anyway?", caption "Undo", Yes/No.
  bool ConfirmChangeWithoutUndo() override;

 private:
  void NotifyChanged();
};

// The id RegisterClipboardFormatA gave for "HexGridFormat"; 0 before registration. The one
// process-wide value of the grid: the platform registers the format for the whole session.
extern UINT gridClipboardFormat;

// Registers "HexGridFormat" and the three classes; 0 when the format could not be registered.
ATOM RegisterGridClasses(HINSTANCE instance);
// Creates the frame, header and grid window; nullptr when the frame could not be made
// (also when the grid window or its record could not be made). owner, which must outlive the
// grid, runs the dialogs of the grid's Settings and Fill selection commands.
HWND CreateGridFrame(HINSTANCE instance, HWND parent, int x, int y, int width, int height,
                     GridOwner* owner = nullptr);
// The grid of any of its three windows; nullptr for other windows or before creation.
GridWindow* GridFromWindow(HWND anyGridWindow);

// The frame's WM_SIZE: header rowHeight + 1 high across the top, the grid window below it.
void LayoutGridFrame(GridWindow& g, int width, int height);
// After an operation that read the store outside a paint and was stopped by a source that
// could not be read: the top-level window is told at once (sent kSourceFailedMessage, so that
// its question comes before the operation's caller goes on), once per failure as after a paint.
void SendSourceFailure(GridWindow& g);
// The grid window's command table (WM_COMMAND).
void HandleGridCommand(GridWindow& g, WPARAM wParam, LPARAM lParam);
// Context menu 132 at a screen point given as two signed 16-bit values in lParam.
void ShowContextMenu(GridWindow& g, LPARAM lParam);
// Enables or grays Paste and the bookmark items of the popup by the grid's state.
void InitContextMenu(GridWindow& g, HMENU popup);

// The record of a new grid window: defaults, stored settings, a fresh 32768-byte buffer of
// 0xFF, the atlas and the scroll range. nullptr, after a message, when the buffer or the atlas
// could not be made (nullptr alone when the record itself could not be allocated).
GridWindow* CreateGridState(HWND gridWindow, HINSTANCE instance);
// Frees the record, its buffer, atlas and font, and clears word 0 of the three windows.
void DestroyGridState(GridWindow* g);
// How a new grid gets its buffer: new[] without exceptions, nullptr when memory is short.
// Tests replace it to see a creation fail cleanly; nullptr restores the default.
using GridBufferAllocator = uint8_t* (*)(size_t length);
void SetGridBufferAllocatorForTesting(GridBufferAllocator allocate);

// Metrics from the font, then the glyph atlas. When the atlas bitmap cannot be made it shows
// "Can not create bitmap\rNo enough memory", leaves the grid without an atlas (it paints
// blank until the next rebuild succeeds) and returns false. A grid being created then fails.
bool RebuildAtlas(GridWindow& g);
// Seam for tests: how the atlas bitmap is made (nullptr restores CreateCompatibleBitmap).
using AtlasBitmapMaker = HBITMAP (*)(HDC dc, int width, int height);
void SetAtlasBitmapMakerForTesting(AtlasBitmapMaker maker);
// Redraws the address faces and the bookmark marker of the atlas at the current address
// column width (after Grid::UpdateAddressColumn changed it), leaving the cell strips as they are.
void RedrawAtlasAddressBand(GridWindow& g);
// x of the glyph of byte in the atlas: the 256 glyphs of a strip follow its cell templates.
inline int32_t AtlasGlyphX(const GridState& s, int byte) {
  return 27 * s.charWidth + 3 * s.lineWidth + byte * s.charWidth;
}
// Painting on any DC, limited to the update rectangle (client coordinates of the grid window).
void PaintGridContent(GridWindow& g, HDC dc, const RECT& update);
void PaintHeaderContent(GridWindow& g, HDC dc);

// Settings: key "Struct" (596-byte image) and "Font" (LOGFONTA) of section "Grid".
void LoadGridSettings(GridWindow& g);
void SaveGridSettings(GridWindow& g);
// The grid's default font description: all zero but height -13 and "Courier New".
LOGFONTA DefaultGridFont();
// Makes the font of description (meant for 96 DPI) at the grid's resolution and takes it with
// the description; false, with font and description unchanged, when it cannot be made or its
// metrics are unusable. The caller rebuilds the atlas.
bool SetGridFont(GridWindow& g, const LOGFONTA& description);
// Takes font, made by the caller for the grid's resolution, as the grid font of description
// (meant for 96 DPI); the old font is deleted.
void AdoptGridFont(GridWindow& g, HFONT font, const LOGFONTA& description);
// The window moved to a screen of another resolution (or was made on one): the font made
// anew for dpi, the atlas rebuilt, the frame laid out again and everything repainted.
void ApplyGridDpi(GridWindow& g, int32_t dpi);
// The metrics of font selected into a DC of window (nullptr: the screen); false when they
// cannot be read.
bool MeasureFont(HWND window, HFONT font, TEXTMETRICA* tm);

// Clipboard.
// How PutTextOnClipboard ended.
enum class ClipboardTextResult {
  kPlaced,
  kNotOpened,  // the clipboard stayed held by another window
  kNotTaken,   // no memory for the text, or the clipboard refused it
};
// Plain text (CF_TEXT) on the clipboard, owned by owner. Another program, or Wine's own
// clipboard owner, may hold the clipboard for a moment, so opening it is tried ten times,
// 20 ms apart.
ClipboardTextResult PutTextOnClipboard(HWND owner, const std::string& text);
bool CanPaste();
bool CopySelection(GridWindow& g);
void CutSelection(GridWindow& g);
void PasteClipboard(GridWindow& g);
// Edit > Copy as: the selection as text in a format other programs read (core/text/copy_as.h).
void CopySelectionAs(GridWindow& g, CopyFormat format);
// Edit > Paste from: the clipboard's text read as Base64 or a hex dump, written like a paste
// (over the selection, or inserted in insert mode).
void PasteClipboardFrom(GridWindow& g, PasteFormat format);

}  // namespace orvel
