// The structure pane: a child of the grid frame at the right of the grid (below the data
// inspector when both are shown) holding a header with the columns name, value, offset, size
// and type over a tree control (SysTreeView32) of a structure session's tree. Items are made
// when their parent is expanded; arrays longer than a page show groups of elements. Selecting
// an item selects its bytes in the grid; a caret move in the grid selects the innermost node
// at the caret. Enter or a double click on a leaf edits its value in place. The session (the
// description, the tree and the user's place) belongs to the document; the pane shows it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <string>
#include <vector>

#include "core/editor/dpi.h"
#include "core/structure_pane/structure_session.h"
#include "grid/pane_edge.h"

namespace orvel {

class GridWindow;

constexpr char kStructureClass[] = "OrvelStructureClass";
// Settings of section "Grid param": the preferred width (meant for 96 DPI) and whether the
// pane is shown.
constexpr char kStructureWidthKey[] = "StructureWidth";
constexpr char kStructureShownKey[] = "StructureShown";

// Posted to the pane when the grid's bytes changed under its tree: the tree is evaluated
// again once the change is over, and the place restored.
constexpr UINT kStructureRebuildMessage = WM_APP + 0x150;

// The columns, left to right.
enum StructureColumn { kColumnName, kColumnValue, kColumnOffset, kColumnSize, kColumnType, kColumnCount };

class StructurePane {
 public:
  StructurePane(const StructurePane&) = delete;
  StructurePane& operator=(const StructurePane&) = delete;

  static StructurePane* FromWindow(HWND window);
  HWND window() const { return window_; }
  HWND tree() const { return tree_; }
  HWND header() const { return header_; }
  HWND editor() const { return edit_; }
  GridWindow* grid() const;
  bool shown() const { return shown_; }
  int32_t preferredWidth() const { return preferredWidth_; }
  int32_t dpi() const { return dpi_; }

  void Show(bool show);
  void SetPreferredWidth(int32_t width);  // meant for 96 DPI
  void SetDpi(int32_t dpi);
  void Place(int x, int y, int width, int height);

  // The session shown (nullptr: none). Setting it evaluates its tree over the grid's bytes.
  void SetSession(ksy::StructureSession* session);
  ksy::StructureSession* session() const { return session_; }
  // Evaluates the session again over the grid's bytes as they are now and restores the
  // expanded items and the selection where their paths still exist.
  void Rebuild();

  // The item of a node, its ancestors (and the groups on the way) expanded; nullptr when the
  // node is not in the shown tree.
  HTREEITEM ItemOf(const ksy::Node& node);
  // Selects the node's item; with selectBytes its bytes are selected in the grid too.
  bool SelectNode(const ksy::Node& node, bool selectBytes);
  // The node of an item; nullptr for a group of elements or no item.
  const ksy::Node* NodeOf(HTREEITEM item) const;
  const ksy::Node* SelectedNode() const;
  // The text of an item's column, as drawn.
  std::string ColumnText(HTREEITEM item, int column) const;
  // The rectangle of an item's column in tree client coordinates.
  RECT ColumnRect(HTREEITEM item, int column) const;

  // Editing the selected leaf: the editor over its value; Commit writes what was typed (or
  // tells why it does not fit and changes nothing) and ends the edit.
  bool BeginEdit();
  bool CommitEdit();
  void EndEdit();

  // "Copy value" and "Copy path" of the selected node to the clipboard.
  bool CopySelected(bool path);

 private:
  friend StructurePane* CreateStructurePane(GridWindow& g);
  StructurePane() = default;

  struct Item {
    const ksy::Node* node = nullptr;  // the node, or the array of a group
    int64_t first = 0;                // a group: its elements [first, first + count)
    int64_t count = 0;
    bool group = false;
    bool filled = false;  // its children have been inserted
    // The children inserted, in order: an element or group is found by its index.
    std::vector<HTREEITEM> childItems;
    std::vector<const Item*> childData;
  };
  Item* ItemData(HTREEITEM item) const;
  HTREEITEM Insert(HTREEITEM parent, Item* parentData, Item item);
  void Fill(HTREEITEM item);
  HTREEITEM ChildFor(HTREEITEM parent, const ksy::Node* node, int64_t groupFirst);
  void Clear();
  void Layout();
  int32_t Px(int32_t at96) const { return ScaleToDpi(at96, dpi_); }
  int32_t EdgeWidth() const { return Px(4); }
  int ColumnLeft(int column) const;
  void LoadSettings();
  void SaveSettings() const;
  void OnGridChanged();

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK TreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(NMHDR* header);
  LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);
  void OnGetDispInfo(TVITEMA& item);
  void OnSelChanged(HTREEITEM item);
  void OnPaint();
  void OnCommand(WPARAM wParam);
  void OnDestroy();

  HWND window_ = nullptr;
  HWND header_ = nullptr;
  HWND tree_ = nullptr;
  HWND edit_ = nullptr;
  WNDPROC treeBase_ = nullptr;
  WNDPROC editBase_ = nullptr;
  HFONT font_ = nullptr;
  HFONT ownFont_ = nullptr;
  bool shown_ = false;
  int32_t preferredWidth_ = 520;
  int32_t dpi_ = kBaseDpi;
  PaneEdge edge_;  // the draggable left edge
  ksy::StructureSession* session_ = nullptr;
  std::deque<Item> items_;  // the items' data, in stable places
  // Set while the pane itself selects an item, so that its selection does not select bytes.
  bool selectingFromGrid_ = false;
  // The caret the pane last put in the grid or followed: a caret change to it is not followed.
  int64_t followedCaret_ = -1;
  bool rebuildPosted_ = false;
  mutable std::string textBuffer_;
};

StructurePane* CreateStructurePane(GridWindow& g);
bool IsStructureShown(const GridWindow& g);
void ShowStructure(GridWindow& g, bool show);
int32_t StructurePreferredWidth(const GridWindow& g);  // in the frame's pixels
void SetStructurePreferredWidth(GridWindow& g, int32_t width);  // meant for 96 DPI
void PlaceStructure(GridWindow& g, int x, int y, int width, int height);
// The grid's field shades of cells [from, to) for painting, or nullptr when no tree is shown
// for the bytes as they are.
const uint8_t* StructureShades(GridWindow& g, int64_t from, int64_t to);

}  // namespace orvel
