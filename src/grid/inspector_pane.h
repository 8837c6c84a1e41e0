// The data inspector pane: a child of the grid frame, at the right of the grid, that shows
// what the bytes from the caret on mean (core/analysis/inspector.h). It follows the caret and the
// buffer through GridWindow::onGridChanged, edits integer and float values in place
// (grid/inspector_editor.h), copies every row as text, and keeps its width, byte order and
// visibility in the settings file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/editor/dpi.h"
#include "core/analysis/inspector.h"
#include "core/shell/side_pane.h"
#include "grid/pane_edge.h"
#include "grid/inspector_editor.h"

namespace orvel {

class GridWindow;

constexpr char kInspectorClass[] = "OrvelInspectorClass";
// Settings of section "Grid param": the preferred width in pixels, the byte order (1 for big
// endian) and whether the pane is shown (1), read when the pane is made and written when it
// is destroyed with the grid.
constexpr char kInspectorWidthKey[] = "InspectorWidth";
constexpr char kInspectorBigEndianKey[] = "InspectorBigEndian";
constexpr char kInspectorShownKey[] = "InspectorShown";

// Said when memory runs out in the pane or its editor: the window procedures catch
// std::bad_alloc, show this (a paint draws it in place of the rows) and go on.
constexpr char kInspectorNoMemory[] = "Not enough memory for the data inspector.";

// Asked with the row in wParam, the pane answers the client point in the middle of that
// row's value as MAKELRESULT(x, y). End-to-end tests use it to double-click a row.
constexpr UINT kInspectorRowPointMessage = WM_APP + 0x130;

class InspectorPane {
 public:
  InspectorPane(const InspectorPane&) = delete;
  InspectorPane& operator=(const InspectorPane&) = delete;

  // The pane of a pane window; nullptr for other windows and once the pane is destroyed.
  static InspectorPane* FromWindow(HWND window);

  HWND window() const { return window_; }
  // The two byte-order switches and the "Copy all" button.
  HWND littleEndianSwitch() const { return littleEndian_; }
  HWND bigEndianSwitch() const { return bigEndian_; }
  HWND copyAllButton() const { return copyAll_; }
  InspectorEditor& editor() { return editor_; }
  const InspectorEditor& editor() const { return editor_; }
  HFONT font() const { return font_; }
  ByteOrder order() const { return order_; }
  bool shown() const { return shown_; }
  // As stored: meant for 96 DPI; the frame gives the pane this width scaled to its resolution.
  int32_t preferredWidth() const { return preferredWidth_; }
  int32_t dpi() const { return dpi_; }
  int32_t selectedRow() const { return selectedRow_; }
  // The height that shows the switches and every row (the pane's share when it is stacked).
  int32_t ContentHeight() const { return rowsTop_ + kInspectorTypeCount * rowHeight_ + Pad(); }
  // The grid of the frame the pane sits in; nullptr once the grid is gone (the frame's word 0
  // is cleared when the grid record is freed).
  GridWindow* grid() const;

  void Show(bool show);
  // width is meant for 96 DPI, as stored.
  void SetPreferredWidth(int32_t width);
  // The resolution of the frame's window: the pane's font, its spacing and its width follow.
  void SetDpi(int32_t dpi);
  void SetByteOrder(ByteOrder order);
  void Place(const FrameSplit& split, int height);
  // Selects a row (a click, the arrow keys); rows outside the table are ignored.
  void SelectRow(int32_t row);
  // Repaints every row, names and selection included.
  void InvalidateRows();
  // The client rectangle of a row, and of its value beside the name.
  RECT RowRect(int32_t row) const;
  RECT ValueRect(int32_t row) const;
  // Paints the whole pane (splitter edge, switch strip and rows) into dc.
  void Paint(HDC dc, const RECT& client);

 private:
  friend InspectorPane* CreateInspectorPane(GridWindow& g);
  InspectorPane() = default;

  // What the rows showed when they were last invalidated or painted.
  struct Shown {
    uint64_t generation = 0;  // of the grid's store: any change to the bytes
    int64_t length = -1;
    int64_t caret = -1;
    uint8_t bytes[8] = {};
    ByteOrder order = ByteOrder::kLittle;
    bool operator==(const Shown&) const = default;
  };
  Shown Capture(const GridWindow& g) const;
  RECT RowsRect() const;
  void OnGridChanged();
  void FreeBackBuffer();
  HDC BackBuffer(HDC screen, const RECT& client);
  void Layout();
  // Sizes meant for 96 DPI at the pane's resolution.
  int32_t Px(int32_t at96) const { return ScaleToDpi(at96, dpi_); }
  int32_t EdgeWidth() const { return Px(4); }  // the draggable left edge
  int32_t Pad() const { return Px(8); }
  void CheckOrderSwitches();
  void LoadSettings();
  void SaveSettings() const;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void OnKeyDown(WPARAM key);
  void OnButtonDown(int x, int y);
  void OnDoubleClick(int x, int y);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnRowPoint(WPARAM row) const;
  void OnDestroy();

  HWND window_ = nullptr;
  HWND littleEndian_ = nullptr;
  HWND bigEndian_ = nullptr;
  HWND copyAll_ = nullptr;
  InspectorEditor editor_{*this};
  int32_t selectedRow_ = 0;
  ByteOrder order_ = ByteOrder::kLittle;
  int32_t preferredWidth_ = kDefaultPaneWidth;
  bool shown_ = false;
  int32_t dpi_ = kBaseDpi;
  // Metrics of the pane's font and the top of the rows below the switches. The font is the
  // platform's GUI font, or ownFont_ (made from it) where the window's resolution is not the
  // one the platform made it for.
  HFONT font_ = nullptr;
  HFONT ownFont_ = nullptr;
  int32_t rowHeight_ = 16;
  int32_t rowsTop_ = 0;
  int32_t nameWidth_ = 0;
  PaneEdge edge_;  // the draggable left edge
  // The off-screen picture the paint draws into, kept between paints (same size as the pane).
  HDC backDc_ = nullptr;
  HBITMAP backBitmap_ = nullptr;
  HGDIOBJ backOld_ = nullptr;
  SIZE backSize_{0, 0};
  // The rows are invalidated only when what they show changes.
  Shown shownState_;
  // The rows the last paint drew and what they were read from: a paint reads the rows again
  // only when that changed, so repaints of the same values allocate nothing.
  std::vector<InspectorRow> paintedRows_;
  Shown paintedState_;
};

// Creates the pane of the grid (a child of its frame, hidden unless the settings say it was
// shown) and registers it for the grid's changes. nullptr when it could not be made.
InspectorPane* CreateInspectorPane(GridWindow& g);

bool IsInspectorShown(const GridWindow& g);
// Shows or hides the pane and lays out the frame again. Hiding it ends an edit and gives the
// focus back to the grid when the pane had it.
void ShowInspector(GridWindow& g, bool show);
// The pane's width in pixels of the frame (the preferred width scaled to its resolution).
int32_t InspectorPreferredWidth(const GridWindow& g);
// width is meant for 96 DPI, as stored.
void SetInspectorPreferredWidth(GridWindow& g, int32_t width);
void SetInspectorByteOrder(GridWindow& g, ByteOrder order);
// The pane's ContentHeight; 0 without a pane.
int32_t InspectorContentHeight(const GridWindow& g);
// Moves the pane onto its share of the frame (LayoutGridFrame).
void PlaceInspector(GridWindow& g, const FrameSplit& split, int height);

// The rows for the caret as they stand, and their "Copy all" text.
std::vector<InspectorRow> InspectorRows(GridWindow& g);
std::string InspectorText(GridWindow& g);
// Puts InspectorText on the clipboard as CF_TEXT; false (with a message) when it cannot.
bool CopyInspectorText(GridWindow& g);

// Whether a byte from 0x80 up is a character of the ANSI code page (the platform decides).
bool IsAnsiCharacter(uint8_t byte);

}  // namespace orvel
