// The data inspector pane: a child of the grid frame, at the right of the grid, that shows
// what the bytes from the caret on mean (core/inspector.h). It follows the caret and the
// buffer through GridWindow::onGridChanged, edits integer and float values in place, copies
// every row as text, and keeps its width, byte order and visibility in the settings file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/inspector.h"
#include "core/side_pane.h"

namespace orvel {

class GridWindow;

constexpr char kInspectorClass[] = "OrvelInspectorClass";
// Settings of section "Grid param": the preferred width in pixels, the byte order (1 for big
// endian) and whether the pane is shown (1), read when the pane is made and written when it
// is destroyed with the grid.
constexpr char kInspectorWidthKey[] = "InspectorWidth";
constexpr char kInspectorBigEndianKey[] = "InspectorBigEndian";
constexpr char kInspectorShownKey[] = "InspectorShown";

// Asked with the row in wParam, the pane answers the client point in the middle of that
// row's value as MAKELRESULT(x, y). End-to-end tests use it to double-click a row.
constexpr UINT kInspectorRowPointMessage = WM_APP + 0x130;

class InspectorPane {
 public:
  HWND window = nullptr;
  HWND littleEndian = nullptr;  // the two byte-order switches
  HWND bigEndian = nullptr;
  HWND copyAll = nullptr;
  HWND edit = nullptr;  // the value editor while a row is edited
  int32_t editRow = -1;
  int32_t selectedRow = 0;
  ByteOrder order = ByteOrder::kLittle;
  int32_t preferredWidth = kDefaultPaneWidth;
  bool shown = false;
  // Metrics of the pane's font and the top of the rows below the switches.
  HFONT font = nullptr;
  int32_t rowHeight = 16;
  int32_t rowsTop = 0;
  int32_t nameWidth = 0;
  // A message box about a refused value is open: the editor's loss of focus does not end it.
  bool answering = false;
  bool dragging = false;  // the left edge is being dragged
  // The off-screen picture the paint draws into, kept between paints (same size as the pane).
  HDC backDc = nullptr;
  HBITMAP backBitmap = nullptr;
  HGDIOBJ backOld = nullptr;
  SIZE backSize{0, 0};
  // What the rows showed when they were last invalidated; the rows are invalidated only
  // when this changes.
  struct Shown {
    uint64_t generation = 0;  // of the grid's store: any change to the bytes
    int64_t length = -1;
    int64_t caret = -1;
    uint8_t bytes[8] = {};
    ByteOrder order = ByteOrder::kLittle;
    bool operator==(const Shown&) const = default;
  } shownState;
  // The rows the last paint drew and what they were read from: a paint reads the rows again
  // only when that changed, so repaints of the same values allocate nothing.
  std::vector<InspectorRow> paintedRows;
  Shown paintedState;
};

// Creates the pane of the grid (a child of its frame, hidden unless the settings say it was
// shown) and registers it for the grid's changes. nullptr when it could not be made.
InspectorPane* CreateInspectorPane(GridWindow& g);

bool IsInspectorShown(const GridWindow& g);
// Shows or hides the pane and lays out the frame again. Hiding it ends an edit and gives the
// focus back to the grid when the pane had it.
void ShowInspector(GridWindow& g, bool show);
int32_t InspectorPreferredWidth(const GridWindow& g);
void SetInspectorPreferredWidth(GridWindow& g, int32_t width);
void SetInspectorByteOrder(GridWindow& g, ByteOrder order);
// Moves the pane onto its share of the frame (LayoutGridFrame).
void PlaceInspector(GridWindow& g, const FrameSplit& split, int height);

// The rows for the caret as they stand, and their "Copy all" text.
std::vector<InspectorRow> InspectorRows(GridWindow& g);
std::string InspectorText(GridWindow& g);
// Puts InspectorText on the clipboard as CF_TEXT; false (with a message) when it cannot.
bool CopyInspectorText(GridWindow& g);

// Opens the editor on a row. False when the row cannot be edited (read-only, or too few bytes
// after the caret, which is said in a message).
bool BeginInspectorEdit(GridWindow& g, InspectorType row);
// Enter in the editor: writes the value at the caret as one change through Grid::ReplaceBytes.
// A value that is not a number or does not fit is refused with a message, nothing is written
// and the editor stays open. True when the value was written.
bool CommitInspectorEdit(GridWindow& g);
void CancelInspectorEdit(GridWindow& g);

// Paints the whole pane (splitter edge, switch strip and rows) into dc.
void PaintInspectorContent(InspectorPane& pane, HDC dc, const RECT& client);
// The client rectangle of a row.
RECT InspectorRowRect(const InspectorPane& pane, int32_t row);

// Whether a byte from 0x80 up is a character of the ANSI code page (the platform decides).
bool IsAnsiCharacter(uint8_t byte);

}  // namespace orvel
