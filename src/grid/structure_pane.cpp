// The structure pane: its window, the header and tree control in it, lazy items, the columns
// drawn in the tree's custom draw, following the grid's caret, selecting a node's bytes, the
// value editor, and its settings.
#include "grid/structure_pane.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/structure_pane/leaf_edit.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/select_all_key.h"
#include "grid/settings_file.h"
#include "grid/user_message.h"
#include "grid/window_class.h"
#include "grid/window_dpi.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kSettingsSection[] = "Grid param";
constexpr COLORREF kErrorText = RGB(200, 0, 0);
constexpr int32_t kDefaultStructureWidth = 520;
// Column widths meant for 96 DPI.
constexpr int32_t kColumnWidths[kColumnCount] = {140, 130, 64, 50, 90};
constexpr const char* kColumnNames[kColumnCount] = {"Name", "Value", "Offset", "Size", "Type"};

void RelayoutFrame(GridWindow& g) {
  RECT client;
  GetClientRect(g.frame, &client);
  LayoutGridFrame(g, client.right, client.bottom);
}

using ksy::Node;

}  // namespace

StructurePane* StructurePane::FromWindow(HWND window) {
  return reinterpret_cast<StructurePane*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

GridWindow* StructurePane::grid() const { return GridFromWindow(GetParent(window_)); }

// ---- Items --------------------------------------------------------------------------------

StructurePane::Item* StructurePane::ItemData(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMA tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  if (!SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
  return reinterpret_cast<Item*>(tv.lParam);
}

const Node* StructurePane::NodeOf(HTREEITEM item) const {
  const Item* data = ItemData(item);
  return data && !data->group ? data->node : nullptr;
}

const Node* StructurePane::SelectedNode() const {
  return NodeOf(TreeView_GetSelection(tree_));
}

HTREEITEM StructurePane::Insert(HTREEITEM parent, Item* parentData, Item item) {
  items_.push_back(std::move(item));
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
  ins.item.pszText = LPSTR_TEXTCALLBACKA;
  ins.item.cChildren = I_CHILDRENCALLBACK;
  ins.item.lParam = reinterpret_cast<LPARAM>(&items_.back());
  const auto made = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  if (made && parentData) {
    parentData->childItems.push_back(made);
    parentData->childData.push_back(&items_.back());
  }
  return made;
}

// The children of an item, made the first time it is expanded: an object's fields, an array's
// elements, or the groups a long run of elements is shown in.
void StructurePane::Fill(HTREEITEM item) {
  Item* data = ItemData(item);
  if (!data || data->filled) return;
  data->filled = true;
  const Node* node = data->node;
  if (!data->group && node->kind() == Node::Kind::kObject) {
    const int64_t n = node->ChildCount();
    for (int64_t i = 0; i < n; ++i)
      if (const Node* child = node->Child(i)) Insert(item, data, Item{child});
    return;
  }
  const int64_t first = data->group ? data->first : 0;
  const int64_t count = data->group ? data->count : node->ChildCount();
  const int64_t step = ksy::GroupStep(count);
  SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
  for (int64_t i = first; i < first + count; i += step) {
    if (step > 1) {
      Insert(item, data, Item{node, i, std::min(step, first + count - i), true});
    } else if (const Node* element = node->Child(i)) {
      Insert(item, data, Item{element});
    }
  }
  SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
}

// The child of parent that is node, or (groupFirst >= 0) the group holding that element: an
// element or a group straight by its index, a field by a look through the fields.
HTREEITEM StructurePane::ChildFor(HTREEITEM parent, const Node* node, int64_t groupFirst) {
  Fill(parent);
  const Item* data = ItemData(parent);
  if (!data) return nullptr;
  auto matches = [&](const Item* c) {
    return groupFirst < 0 ? !c->group && c->node == node
                          : c->group && c->first <= groupFirst && groupFirst < c->first + c->count;
  };
  const bool elements = data->group || data->node->kind() == Node::Kind::kArray;
  if (elements) {
    const int64_t first = data->group ? data->first : 0;
    const int64_t count = data->group ? data->count : data->node->ChildCount();
    const int64_t step = ksy::GroupStep(count);
    const int64_t wanted = groupFirst >= 0 ? groupFirst : node->index();
    const int64_t i = step > 1 ? (wanted - first) / step : wanted - first;
    if (i >= 0 && size_t(i) < data->childData.size() && matches(data->childData[size_t(i)]))
      return data->childItems[size_t(i)];
  }
  for (size_t i = 0; i < data->childData.size(); ++i)
    if (matches(data->childData[i])) return data->childItems[i];
  return nullptr;
}

// Opens an item unless it is open: the tree control's expand of an open item is not free.
static void ExpandOnce(HWND tree, HTREEITEM item) {
  if (!(TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED))
    TreeView_Expand(tree, item, TVE_EXPAND);
}

HTREEITEM StructurePane::ItemOf(const Node& node) {
  HTREEITEM item = TreeView_GetRoot(tree_);
  if (!item) return nullptr;
  std::vector<const Node*> chain;
  for (const Node* n = &node; n; n = n->parent()) chain.push_back(n);
  std::reverse(chain.begin(), chain.end());
  if (NodeOf(item) != chain.front()) return nullptr;
  for (size_t k = 1; k < chain.size() && item; ++k) {
    const Node* parent = chain[k - 1];
    const Node* child = chain[k];
    ExpandOnce(tree_, item);
    Fill(item);
    if (parent->kind() == Node::Kind::kArray) {
      for (const ksy::ElementRun& run : ksy::GroupsTo(parent->ChildCount(), child->index())) {
        item = ChildFor(item, parent, run.first);
        if (!item) return nullptr;
        ExpandOnce(tree_, item);
      }
    }
    item = ChildFor(item, child, -1);
  }
  return item;
}

void StructurePane::Clear() {
  EndEdit();
  const bool was = selectingFromGrid_;
  selectingFromGrid_ = true;  // deleting moves the selection: nothing to follow
  SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  selectingFromGrid_ = was;
  items_.clear();
  SetWindowTextA(window_, "");
}

void StructurePane::SetSession(ksy::StructureSession* session) {
  session_ = session;
  Rebuild();
}

void StructurePane::Rebuild() {
  rebuildPosted_ = false;
  GridWindow* g = grid();
  // The place is taken before the items go: deleting them tells nothing worth keeping.
  const std::set<std::string> expanded = session_ ? session_->expanded : std::set<std::string>{};
  const std::string selected = session_ ? session_->selected : std::string{};
  Clear();
  if (g) InvalidateRect(g->window, nullptr, FALSE);  // the colours change with the tree
  if (!session_ || !session_->Applied() || !g) return;
  session_->Evaluate(g->grid.bytes());
  session_->expanded = expanded;
  session_->selected = selected;
  const ksy::Tree* tree = session_->tree();
  if (!tree || !tree->Root()) return;
  selectingFromGrid_ = true;
  SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
  HTREEITEM root = Insert(TVI_ROOT, nullptr, Item{tree->Root()});
  if (session_->expanded.empty()) session_->expanded.insert("");
  for (const Node* n : session_->ExpandedNodes())
    if (HTREEITEM item = ItemOf(*n)) ExpandOnce(tree_, item);
  const Node* sel = session_->SelectedNode();
  HTREEITEM selItem = sel ? ItemOf(*sel) : root;
  TreeView_SelectItem(tree_, selItem);
  OnSelChanged(selItem);  // the caption, also when the item was selected before
  SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
  if (selItem) TreeView_EnsureVisible(tree_, selItem);
  selectingFromGrid_ = false;
  session_->selected = selected;  // as the user left it, though only a parent is there now
  followedCaret_ = g->state().caret;
  InvalidateRect(tree_, nullptr, TRUE);
}

bool StructurePane::SelectNode(const Node& node, bool selectBytes) {
  HTREEITEM item = ItemOf(node);
  if (!item) return false;
  const bool was = selectingFromGrid_;
  selectingFromGrid_ = !selectBytes;
  if (TreeView_GetSelection(tree_) == item) {
    OnSelChanged(item);  // selecting it again still selects its bytes
  } else {
    TreeView_SelectItem(tree_, item);
  }
  TreeView_EnsureVisible(tree_, item);
  selectingFromGrid_ = was;
  return true;
}

void StructurePane::OnSelChanged(HTREEITEM item) {
  const Node* node = NodeOf(item);
  // The pane's caption names the selected node and its value (screen readers and tests read
  // it), whoever selected it.
  const std::string path = node && session_ && session_->tree() ? session_->tree()->Path(*node) : "";
  SetWindowTextA(window_, node ? ((path.empty() ? node->name() : path) + ": " +
                                  ksy::NodeValueText(*node)).c_str()
                               : "");
  if (!session_ || !node || !session_->tree()) return;
  if (selectingFromGrid_) return;
  session_->selected = path;
  GridWindow* g = grid();
  if (!g || node->offset() < 0) return;
  const int64_t last = node->offset() + std::max<int64_t>(node->size(), 1) - 1;
  // The caret goes to the node's first byte: the grid's change it tells is not followed
  // to the innermost node there.
  followedCaret_ = node->offset();
  g->grid.SelectRange(node->offset(), last);
  followedCaret_ = g->state().caret;
}

// The grid changed: bytes changed under the tree are evaluated again once the change is over
// (a posted message); a caret moved by the user selects the innermost node at it.
void StructurePane::OnGridChanged() {
  GridWindow* g = grid();
  if (!g || !session_ || !session_->Applied()) return;
  if (!session_->tree() || session_->Stale(g->grid.bytes())) {
    if (!rebuildPosted_) rebuildPosted_ = PostMessageA(window_, kStructureRebuildMessage, 0, 0);
    return;
  }
  const int64_t caret = g->state().caret;
  if (!shown_ || caret == followedCaret_ || edit_) return;
  followedCaret_ = caret;
  if (const Node* node = session_->tree()->NodeAt(caret)) {
    SelectNode(*node, false);
    session_->selected = session_->tree()->Path(*node);
  }
}

// ---- Texts and drawing ----------------------------------------------------------------------

std::string StructurePane::ColumnText(HTREEITEM item, int column) const {
  const Item* data = ItemData(item);
  if (!data) return "";
  if (data->group) {
    return column == kColumnName ? ksy::GroupLabel({data->first, data->count}) : "";
  }
  const Node& n = *data->node;
  char text[40];
  switch (column) {
    case kColumnName:
      return n.index() >= 0 ? "[" + std::to_string(n.index()) + "]" : n.name();
    case kColumnValue: return ksy::NodeValueText(n);
    case kColumnOffset:
      if (n.offset() < 0) return "";
      std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(n.offset()));
      return text;
    case kColumnSize: return n.size() < 0 ? "" : std::to_string(n.size());
    case kColumnType: return n.type();
    default: return "";
  }
}

int StructurePane::ColumnLeft(int column) const {
  int x = 0;
  for (int c = 0; c < column; ++c) {
    RECT r{};
    if (SendMessageA(header_, HDM_GETITEMRECT, c, reinterpret_cast<LPARAM>(&r))) x = r.right;
  }
  return x;
}

RECT StructurePane::ColumnRect(HTREEITEM item, int column) const {
  RECT row{};
  TreeView_GetItemRect(tree_, item, &row, FALSE);
  RECT r = row;
  r.left = ColumnLeft(column);
  RECT h{};
  if (SendMessageA(header_, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&h)))
    r.right = column == kColumnCount - 1 ? std::max<LONG>(row.right, h.right) : h.right;
  return r;
}

void StructurePane::OnGetDispInfo(TVITEMA& item) {
  const Item* data = reinterpret_cast<const Item*>(item.lParam);
  if (!data) return;
  if (item.mask & TVIF_CHILDREN) {
    item.cChildren = data->group || data->node->kind() == Node::Kind::kObject ||
                             data->node->kind() == Node::Kind::kArray
                         ? 1
                         : 0;
  }
  if ((item.mask & TVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    textBuffer_ = ColumnText(item.hItem, kColumnName);
    lstrcpynA(item.pszText, textBuffer_.c_str(), item.cchTextMax);
  }
}

LRESULT StructurePane::OnCustomDraw(NMTVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const Item* data = reinterpret_cast<const Item*>(draw->nmcd.lItemlParam);
      if (data && !data->group && data->node->kind() == Node::Kind::kError &&
          !(draw->nmcd.uItemState & CDIS_SELECTED))
        draw->clrText = kErrorText;
      return CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT: {
      const auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
      const Item* data = reinterpret_cast<const Item*>(draw->nmcd.lItemlParam);
      if (!data) return CDRF_DODEFAULT;
      HDC dc = draw->nmcd.hdc;
      RECT row = draw->nmcd.rc;
      RECT rest = row;
      rest.left = ColumnLeft(kColumnValue);
      if (rest.left >= rest.right) return CDRF_DODEFAULT;
      // The columns of a selected row are highlighted with its name, so the row reads as one.
      const bool selected = (draw->nmcd.uItemState & CDIS_SELECTED) != 0;
      const bool focused = GetFocus() == tree_;
      const bool error = !data->group && data->node->kind() == Node::Kind::kError;
      FillRect(dc, &rest,
               GetSysColorBrush(!selected ? COLOR_WINDOW : focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      SetTextColor(dc, selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                       : error              ? kErrorText
                                            : GetSysColor(COLOR_WINDOWTEXT));
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(dc, font_);
      for (int c = kColumnValue; c < kColumnCount; ++c) {
        RECT r = ColumnRect(item, c);
        r.top = row.top;
        r.bottom = row.bottom;
        r.left += Px(4);
        r.right -= Px(2);
        const std::string text = ColumnText(item, c);
        DrawTextA(dc, text.c_str(), -1, &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                      (c == kColumnOffset || c == kColumnSize ? DT_RIGHT : DT_LEFT));
      }
      SelectObject(dc, old);
      return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LRESULT StructurePane::OnNotify(NMHDR* h) {
  if (h->hwndFrom == header_) {
    switch (h->code) {
      case HDN_ITEMCHANGEDA:
      case HDN_ITEMCHANGEDW:
      case HDN_TRACKA:
      case HDN_TRACKW: InvalidateRect(tree_, nullptr, TRUE); break;
      default: break;
    }
    return 0;
  }
  if (h->hwndFrom != tree_) return 0;
  switch (h->code) {
    case TVN_GETDISPINFOA: OnGetDispInfo(reinterpret_cast<NMTVDISPINFOA*>(h)->item); return 0;
    case TVN_GETDISPINFOW: {
      // The same texts as wide characters, for a tree that asks in its own character set.
      auto& item = reinterpret_cast<NMTVDISPINFOW*>(h)->item;
      TVITEMA a{};
      a.mask = item.mask & ~TVIF_TEXT;
      a.hItem = item.hItem;
      a.lParam = item.lParam;
      OnGetDispInfo(a);
      item.cChildren = a.cChildren;
      if ((item.mask & TVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const std::string text = ColumnText(item.hItem, kColumnName);
        const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, item.pszText, item.cchTextMax);
        if (n == 0) item.pszText[0] = 0;
      }
      return 0;
    }
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
      const auto* tv = reinterpret_cast<NMTREEVIEWA*>(h);
      if (tv->action & TVE_EXPAND) Fill(tv->itemNew.hItem);
      return FALSE;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW: {
      const auto* tv = reinterpret_cast<NMTREEVIEWA*>(h);
      const Node* node = NodeOf(tv->itemNew.hItem);
      if (node && session_ && session_->tree())
        session_->SetExpanded(session_->tree()->Path(*node), (tv->action & TVE_EXPAND) != 0);
      return 0;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      OnSelChanged(reinterpret_cast<NMTREEVIEWA*>(h)->itemNew.hItem);
      return 0;
    case NM_RETURN: BeginEdit(); return TRUE;
    case NM_DBLCLK: {
      // A double click on a leaf edits it; on a parent it opens or closes it, as always.
      TVHITTESTINFO hit{};
      GetCursorPos(&hit.pt);
      ScreenToClient(tree_, &hit.pt);
      HTREEITEM item = TreeView_HitTest(tree_, &hit);
      if (item && item == TreeView_GetSelection(tree_) && BeginEdit()) return TRUE;
      return FALSE;
    }
    case NM_CUSTOMDRAW: return OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(h));
    default: return 0;
  }
}

// ---- Editing ------------------------------------------------------------------------------

bool StructurePane::BeginEdit() {
  EndEdit();
  GridWindow* g = grid();
  HTREEITEM item = TreeView_GetSelection(tree_);
  const Node* node = NodeOf(item);
  if (!g || !node || node->kind() != Node::Kind::kValue || node->offset() < 0 || node->size() <= 0)
    return false;
  if (node->encoding().kind == ksy::LeafEncoding::Kind::kNone) return false;
  const std::string value = ksy::LeafEditText(*node);
  RECT r = ColumnRect(item, kColumnValue);
  RECT client;
  GetClientRect(tree_, &client);
  edit_ = CreateWindowExA(0, "EDIT", value.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                          r.left, r.top, std::max<LONG>(client.right - r.left, Px(60)),
                          r.bottom - r.top, tree_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STRUCTURE_EDIT)),
                          g->instance, nullptr);
  if (!edit_) return false;
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  editBase_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SetWindowLongPtrA(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  AddSelectAllKey(edit_);
  SendMessageA(edit_, EM_SETSEL, 0, -1);
  SetFocus(edit_);
  return true;
}

void StructurePane::EndEdit() {
  HWND edit = edit_;
  if (!edit) return;
  edit_ = nullptr;
  if (GetFocus() == edit) SetFocus(tree_);
  DestroyWindow(edit);
}

bool StructurePane::CommitEdit() {
  GridWindow* g = grid();
  const Node* node = SelectedNode();
  if (!edit_ || !g || !node || !session_) {
    EndEdit();
    return false;
  }
  const int length = GetWindowTextLengthA(edit_);
  std::string text(size_t(std::max(length, 0)) + 1, '\0');
  text.resize(size_t(GetWindowTextA(edit_, text.data(), length + 1)));
  if (session_->Stale(g->grid.bytes())) {
    EndEdit();
    ShowUserMessage("The bytes changed while the value was edited; nothing was written.",
                    "Structure", MB_OK);
    return false;
  }
  const ksy::Description* description = session_->description();
  const ksy::LeafEditResult result = ksy::EncodeLeafValue(
      node->encoding(), node->size(), text,
      [description](const std::string& e, const std::string& label, int64_t* v) {
        return description && ksy::EnumLabelValue(*description, e, label, v);
      });
  const int64_t offset = node->offset();
  EndEdit();
  if (!result.ok) {
    ShowUserMessage(result.error.c_str(), "Structure", MB_OK);
    return false;
  }
  const bool written = g->grid.ReplaceBytes(
      offset, reinterpret_cast<const uint8_t*>(result.bytes.data()), result.bytes.size());
  if (written) Rebuild();  // at once, so the value shows as written
  return written;
}

LRESULT CALLBACK StructurePane::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* p = reinterpret_cast<StructurePane*>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  const WNDPROC base = p ? p->editBase_ : nullptr;
  if (p) {
    switch (message) {
      case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
          p->CommitEdit();
          return 0;
        }
        if (wParam == VK_ESCAPE) {
          p->EndEdit();
          return 0;
        }
        break;
      case WM_CHAR:
        if (wParam == '\r' || wParam == 27) return 0;
        break;
      case WM_COMMAND:
        // The accelerators' commands: Esc ends the edit; clipboard keys keep their meaning.
        if (lParam == 0) {
          switch (LOWORD(wParam)) {
            case IDM_GOTO_PREVIOUS: p->EndEdit(); return 0;
            case IDM_COPY: SendMessageA(edit, WM_COPY, 0, 0); return 0;
            case IDM_CUT: SendMessageA(edit, WM_CUT, 0, 0); return 0;
            case IDM_PASTE: SendMessageA(edit, WM_PASTE, 0, 0); return 0;
            default: return 0;
          }
        }
        break;
      case WM_KILLFOCUS:
        // Clicking elsewhere drops the edit, as Esc does: nothing is written unasked.
        if (p->edit_ == edit) PostMessageA(p->window_, WM_COMMAND, IDC_STRUCTURE_EDIT, 0);
        break;
      default: break;
    }
  }
  return base ? CallWindowProcA(base, edit, message, wParam, lParam)
              : DefWindowProcA(edit, message, wParam, lParam);
}

// ---- Copy ---------------------------------------------------------------------------------

bool StructurePane::CopySelected(bool path) {
  const Node* node = SelectedNode();
  if (!node || !session_ || !session_->tree()) return false;
  const std::string text = path ? session_->tree()->Path(*node)
                           : node->kind() == Node::Kind::kValue ? ksy::LeafEditText(*node)
                                                                : ksy::NodeValueText(*node);
  return PutTextOnClipboard(window_, text) == ClipboardTextResult::kPlaced;
}

// ---- The window ---------------------------------------------------------------------------

void StructurePane::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  const int left = EdgeWidth();
  WINDOWPOS pos{};
  RECT area{left, 0, client.right, client.bottom};
  HDLAYOUT layout{&area, &pos};
  SendMessageA(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  MoveWindow(header_, left, 0, std::max<int>(client.right - left, 0), pos.cy, TRUE);
  MoveWindow(tree_, left, pos.cy, std::max<int>(client.right - left, 0),
             std::max<int>(client.bottom - pos.cy, 0), TRUE);
}

void StructurePane::Place(int x, int y, int width, int height) {
  MoveWindow(window_, x, y, width, height, TRUE);
  Layout();
}

void StructurePane::Show(bool show) {
  if (shown_ == show) return;
  GridWindow* g = grid();
  if (!show) {
    EndEdit();
    const HWND focus = GetFocus();
    if (focus && (focus == window_ || IsChild(window_, focus)) && g) SetFocus(g->window);
  }
  shown_ = show;
  ShowWindow(window_, show ? SW_SHOWNA : SW_HIDE);
  if (g) {
    RelayoutFrame(*g);
    followedCaret_ = -1;
    if (show) OnGridChanged();
  }
}

void StructurePane::SetPreferredWidth(int32_t width) {
  preferredWidth_ = std::clamp(width, kMinPaneWidth, kMaxPaneWidth);
  if (GridWindow* g = grid()) RelayoutFrame(*g);
}

void StructurePane::SetDpi(int32_t dpi) {
  dpi_ = SaneDpi(dpi);
  HFONT made = MakeGuiFontForDpi(dpi_);
  font_ = made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (HWND child : {header_, tree_, edit_})
    if (child) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (ownFont_) DeleteObject(ownFont_);
  ownFont_ = made;
  for (int c = 0; c < kColumnCount; ++c) {
    HDITEMA hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = Px(kColumnWidths[c]);
    SendMessageA(header_, HDM_SETITEMA, c, reinterpret_cast<LPARAM>(&hd));
  }
  Layout();
}

void StructurePane::LoadSettings() {
  preferredWidth_ = StoredPaneWidth(
      GetPrivateProfileIntA(kSettingsSection, kStructureWidthKey, kDefaultStructureWidth, kSettingsFile));
  shown_ = GetPrivateProfileIntA(kSettingsSection, kStructureShownKey, 0, kSettingsFile) == 1;
}

void StructurePane::SaveSettings() const {
  WritePrivateProfileStringA(kSettingsSection, kStructureWidthKey,
                             std::to_string(preferredWidth_).c_str(), kSettingsFile);
  WritePrivateProfileStringA(kSettingsSection, kStructureShownKey, shown_ ? "1" : "0",
                             kSettingsFile);
}

void StructurePane::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT edge{0, 0, EdgeWidth(), 0};
  RECT client;
  GetClientRect(window_, &client);
  edge.bottom = client.bottom;
  FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNFACE));
  EndPaint(window_, &ps);
}

// Commands the accelerators make of keys in the tree: Ctrl+C copies the value, Esc goes back
// to the grid, the main window's own commands go there, the rest to the grid.
void StructurePane::OnCommand(WPARAM wParam) {
  GridWindow* g = grid();
  if (!g) return;
  switch (LOWORD(wParam)) {
    case IDC_STRUCTURE_EDIT:
      // The editor lost the focus: it ends unless the focus came back to it.
      if (edit_ && GetFocus() != edit_) EndEdit();
      return;
    case IDM_COPY: CopySelected(false); return;
    case IDM_GOTO_PREVIOUS: SetFocus(g->window); return;
    case IDM_INSPECTOR:
    case IDM_UNDO:
    case IDM_REDO:
    case IDM_FIND:
    case IDM_FIND_NEXT:
    case IDM_FIND_PREVIOUS:
    case IDM_REPLACE:
    case IDM_GOTO:
    case IDM_RELOAD: SendMessageA(GetParent(g->frame), WM_COMMAND, wParam, 0); return;
    default: SendMessageA(g->window, WM_COMMAND, wParam, 0); return;
  }
}

void StructurePane::OnDestroy() {
  SaveSettings();
  if (ownFont_) DeleteObject(ownFont_);
  ownFont_ = nullptr;
  if (GridWindow* g = grid()) g->structure = nullptr;
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  if (tree_) SetWindowLongPtrA(tree_, GWLP_USERDATA, 0);
  delete this;
}

LRESULT StructurePane::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_LBUTTONDOWN: edge_.OnButtonDown(window_, GET_X_LPARAM(lParam), EdgeWidth()); return 0;
    case WM_MOUSEMOVE:
      if (GridWindow* g = grid()) edge_.OnMouseMove(window_, *g, GET_X_LPARAM(lParam), dpi_);
      return 0;
    case WM_LBUTTONUP: edge_.OnButtonUp(); return 0;
    case WM_CAPTURECHANGED: edge_.OnCaptureChanged(); return 0;
    case WM_SETCURSOR:
      if (edge_.OnSetCursor(window_, lParam, EdgeWidth())) return TRUE;
      return DefWindowProcA(window_, message, wParam, lParam);
    case WM_SETFOCUS: SetFocus(tree_); return 0;
    case WM_COMMAND: OnCommand(wParam); return 0;
    case kStructureRebuildMessage:
      if (rebuildPosted_) Rebuild();
      return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcA(window_, message, wParam, lParam);
  }
}

LRESULT CALLBACK StructurePane::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StructurePane* p = FromWindow(window);
  if (!p) return DefWindowProcA(window, message, wParam, lParam);
  try {
    return p->HandleMessage(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    ShowUserMessage("Not enough memory for the structure pane.", "Error", MB_OK);
    return 0;
  }
}

// The tree's own procedure, with the accelerators' commands taken to the pane.
LRESULT CALLBACK StructurePane::TreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* p = reinterpret_cast<StructurePane*>(GetWindowLongPtrA(tree, GWLP_USERDATA));
  if (!p) return DefWindowProcA(tree, message, wParam, lParam);
  if (message == WM_COMMAND && lParam == 0) {
    p->OnCommand(wParam);
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_STRUCTURE_EDIT) return 0;
  return CallWindowProcA(p->treeBase_, tree, message, wParam, lParam);
}

StructurePane* CreateStructurePane(GridWindow& g) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);  // the tree and the header
  RegisterWindowClass(g.instance, kStructureClass, &StructurePane::Proc, CS_DBLCLKS, 0, nullptr);
  auto* p = new (std::nothrow) StructurePane;
  if (!p) return nullptr;
  p->LoadSettings();
  p->window_ = CreateWindowExA(0, kStructureClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                               g.frame, nullptr, g.instance, nullptr);
  if (!p->window_) {
    delete p;
    return nullptr;
  }
  SetWindowLongPtrA(p->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  p->header_ = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_HORZ, 0, 0, 0, 0,
                               p->window_, reinterpret_cast<HMENU>(IDC_STRUCTURE_HEADER),
                               g.instance, nullptr);
  p->tree_ = CreateWindowExA(
      WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
          TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
      0, 0, 0, 0, p->window_, reinterpret_cast<HMENU>(IDC_STRUCTURE_TREE), g.instance, nullptr);
  if (!p->header_ || !p->tree_) {
    DestroyWindow(p->window_);  // frees p
    return nullptr;
  }
  for (int c = 0; c < kColumnCount; ++c) {
    HDITEMA hd{};
    hd.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    hd.fmt = HDF_LEFT | HDF_STRING;
    hd.pszText = const_cast<char*>(kColumnNames[c]);
    hd.cxy = kColumnWidths[c];
    SendMessageA(p->header_, HDM_INSERTITEMA, c, reinterpret_cast<LPARAM>(&hd));
  }
  SetWindowLongPtrA(p->tree_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  p->treeBase_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(p->tree_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StructurePane::TreeProc)));
  p->SetDpi(g.grid.Dpi());
  g.structure = p;
  // The grid's one observer tells the data inspector first, then this pane.
  std::function<void()> before = std::move(g.onGridChanged);
  g.onGridChanged = [p, before] {
    if (before) before();
    p->OnGridChanged();
  };
  if (p->shown_) {
    ShowWindow(p->window_, SW_SHOWNA);
    RelayoutFrame(g);
  }
  return p;
}

bool IsStructureShown(const GridWindow& g) { return g.structure && g.structure->shown(); }

void ShowStructure(GridWindow& g, bool show) {
  if (g.structure) g.structure->Show(show);
}

int32_t StructurePreferredWidth(const GridWindow& g) {
  return g.structure ? ScaleToDpi(g.structure->preferredWidth(), g.structure->dpi())
                     : ScaleToDpi(kDefaultStructureWidth, g.grid.Dpi());
}

void SetStructurePreferredWidth(GridWindow& g, int32_t width) {
  if (g.structure) g.structure->SetPreferredWidth(width);
}

void PlaceStructure(GridWindow& g, int x, int y, int width, int height) {
  if (g.structure) g.structure->Place(x, y, width, height);
}

const uint8_t* StructureShades(GridWindow& g, int64_t from, int64_t to) {
  if (!g.structure) return nullptr;
  ksy::StructureSession* session = g.structure->session();
  if (!session || !session->tree() || session->Stale(g.grid.bytes())) return nullptr;
  return session->shades.Cells(*session->tree(), session->generation(), from, to);
}

}  // namespace orvel
