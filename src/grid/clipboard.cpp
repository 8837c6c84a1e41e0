// Copy, cut and paste through the system clipboard: the private "HexGridFormat" block
// (count, bytes, spare) for copy and paste, plain text for paste, and plain text put on the
// clipboard for the panes and dialogs that copy what they show.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/editor/clipboard_data.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

// Locks a clipboard handle for the lifetime of the object.
class LockedBlock {
 public:
  explicit LockedBlock(HANDLE h)
      : h_(h), p_(static_cast<uint8_t*>(GlobalLock(h))), size_(p_ ? GlobalSize(h) : 0) {}
  ~LockedBlock() {
    if (p_) GlobalUnlock(h_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  uint8_t* data() const { return p_; }
  size_t size() const { return size_; }

 private:
  HANDLE h_;
  uint8_t* p_;
  size_t size_;
};

// Writes the private block's bytes at selStart; the number of bytes written.
size_t PastePrivate(Grid& grid) {
  HANDLE h = GetClipboardData(gridClipboardFormat);
  if (!h) return 0;
  LockedBlock block(h);
  if (!block.data()) return 0;
  const size_t n = PrivateBlockPasteCount(block.data(), block.size(), grid.PasteRoom());
  return grid.WriteAtSelection(block.data() + kPrivateBlockCountSize, n);
}

// The clipboard's text, up to its NUL; false when there is none.
bool ClipboardText(std::string* out) {
  HANDLE h = GetClipboardData(CF_TEXT);
  if (!h) return false;
  LockedBlock block(h);
  if (!block.data()) return false;
  const char* text = reinterpret_cast<const char*>(block.data());
  out->assign(text, strnlen(text, block.size()));
  return true;
}

// The message for a selection larger than the clipboard takes.
void SayTooLargeToCopy() {
  static_assert(kLargestCopy == 2139095040, "the message below names the limit");
  ShowUserMessage("The selection is too large to copy: at most 2040 MB (2139095040 bytes) "
                  "can be copied.",
                  "Error", MB_OK);
}

// Writes the clipboard text at selStart, as hexadecimal bytes or as raw bytes as the user
// chooses; the number of bytes written. Text that is not hex bytes writes nothing.
size_t PasteText(Grid& grid) {
  HANDLE h = GetClipboardData(CF_TEXT);
  if (!h) return 0;
  LockedBlock block(h);
  if (!block.data()) return 0;
  const char* text = reinterpret_cast<const char*>(block.data());
  // The text ends at its NUL, at the end of its block at the latest.
  const size_t length = strnlen(text, block.size());
  const size_t room = grid.PasteRoom();
  if (ShowUserMessage("Paste text as HEX?", "Confirm", MB_YESNO) == IDYES) {
    // The room is counted in bytes, two digits each, and the whole text must be hex bytes.
    std::vector<uint8_t> bytes;
    bool hex = false;
    try {
      hex = HexTextToBytes(text, length, room, bytes);
    } catch (const std::bad_alloc&) {
      return 0;  // no room for the bytes: nothing is pasted
    }
    if (!hex) {
      ShowUserMessage("The clipboard text is not hex bytes", "Paste", MB_OK);
      return 0;
    }
    return grid.WriteAtSelection(bytes.data(), bytes.size());
  }
  return grid.WriteAtSelection(reinterpret_cast<const uint8_t*>(text), std::min(length, room));
}

}  // namespace

ClipboardTextResult PutTextOnClipboard(HWND owner, const std::string& text) {
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner)); ++attempt) Sleep(20);
  if (!open) return ClipboardTextResult::kNotOpened;
  EmptyClipboard();
  bool placed = false;
  if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* dest = GlobalLock(h)) {
      std::memcpy(dest, text.c_str(), text.size() + 1);
      GlobalUnlock(h);
      placed = SetClipboardData(CF_TEXT, h) != nullptr;
    }
    if (!placed) GlobalFree(h);  // the clipboard did not take it
  }
  CloseClipboard();
  return placed ? ClipboardTextResult::kPlaced : ClipboardTextResult::kNotTaken;
}

bool CanPaste() {
  return (gridClipboardFormat && IsClipboardFormatAvailable(gridClipboardFormat)) ||
         IsClipboardFormatAvailable(CF_TEXT);
}

bool CopySelection(GridWindow& g) {
  const GridState& s = g.state();
  if (g.grid.Length() == 0) return false;  // no cell, nothing to publish
  const size_t n = size_t(s.selEnd - s.selStart + 1);
  if (n > kLargestCopy) {  // refused before the clipboard is touched: it keeps what it holds
    SayTooLargeToCopy();
    return false;
  }
  if (!OpenClipboard(g.window)) return false;
  EmptyClipboard();  // the grid window becomes the owner and hears WM_DESTROYCLIPBOARD
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, PrivateBlockSize(n));
  g.clipboardBlock = h;
  if (!h) {
    CloseClipboard();
    return false;
  }
  {
    LockedBlock block(h);
    if (block.data()) WritePrivateBlock(g.grid.bytes(), s.selStart, n, block.data());
  }
  const bool published = SetClipboardData(gridClipboardFormat, h) != nullptr;
  if (!published) {
    GlobalFree(h);  // the clipboard did not take it, so it is still ours
    g.clipboardBlock = nullptr;
  }
  CloseClipboard();
  return published;
}

void CutSelection(GridWindow& g) {
  if (!CopySelection(g)) return;
  // In insert mode what was cut goes; in overwrite mode it reads as fresh bytes.
  if (g.grid.InsertMode()) g.grid.DeleteSelection();
  else g.grid.ApplyToSelection(kFreshByte, kFill);
}

void PasteClipboard(GridWindow& g) {
  // Overwrite mode needs a byte to write to; insert mode inserts into an empty buffer too.
  if (g.grid.Length() == 0 && !g.grid.InsertMode()) return;
  if (!CanPaste() || !OpenClipboard(g.window)) return;
  // The write is one undoable change, and it sets modified itself.
  if (gridClipboardFormat && IsClipboardFormatAvailable(gridClipboardFormat)) PastePrivate(g.grid);
  else PasteText(g.grid);
  CloseClipboard();
  g.Invalidate(nullptr, false);
}

void CopySelectionAs(GridWindow& g, CopyFormat format) {
  const GridState& s = g.state();
  if (g.grid.Length() == 0) return;
  const int64_t n = s.selEnd - s.selStart + 1;
  // The text is larger than the bytes: the clipboard's limit is checked against its length,
  // before any memory is taken, and the clipboard keeps what it holds.
  if (CopyTextBound(uint64_t(n), format) > kLargestCopy) {
    SayTooLargeToCopy();
    return;
  }
  std::string text;
  if (!FormatBytesAs(g.grid.bytes(), s.selStart, n, format, &text)) {
    ShowUserMessage("The selection could not be read or there is not enough memory for its "
                    "text.",
                    "Error", MB_OK);
    return;
  }
  if (PutTextOnClipboard(g.window, text) != ClipboardTextResult::kPlaced)
    ShowUserMessage("The clipboard did not take the text.", "Error", MB_OK);
}

void PasteClipboardFrom(GridWindow& g, PasteFormat format) {
  if (g.grid.Length() == 0 && !g.grid.InsertMode()) return;
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(g.window)) return;
  std::string text;
  const bool got = ClipboardText(&text);
  CloseClipboard();  // the message below must not hold the clipboard
  if (!got) return;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ParsePastedText(text, format, g.grid.PasteRoom(), &bytes, &error)) {
    ShowUserMessage(error.c_str(), "Paste", MB_OK);
    return;
  }
  if (!bytes.empty()) g.grid.WriteAtSelection(bytes.data(), bytes.size());
  g.Invalidate(nullptr, false);
}

}  // namespace orvel
