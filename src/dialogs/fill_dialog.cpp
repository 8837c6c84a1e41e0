// Fill selection dialog (135): one byte operation on the grid's selection, then close.
#include <cstring>

#include "core/hex_digits.h"
#include "dialogs/dialogs.h"
#include "dialogs/grid_dialogs.h"
#include "grid/grid_window.h"
#include "grid/select_all_key.h"
#include "resources/resource.h"

namespace orvel {

namespace {

FillSession& Session(HWND dialog) {
  return *reinterpret_cast<FillSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// What each button does: the operation and, for the four fixed fills, the value.
struct FillButton {
  int id;
  BufferOp op;
  int fixedValue;  // -1: the value typed in the edit
};
constexpr FillButton kFillButtons[] = {
    {IDOK, kFill, -1},         {IDC_FILL_XOR, kXor, -1},  {IDC_FILL_OR, kOr, -1},
    {IDC_FILL_AND, kAnd, -1},  {IDC_FILL_AA, kFill, 0xAA}, {IDC_FILL_55, kFill, 0x55},
    {IDC_FILL_00, kFill, 0x00}, {IDC_FILL_FF, kFill, 0xFF}, {IDC_SWAP_BYTES, kSwapBytes, 0},
    {IDC_SWAP_NIBBLES, kSwapNibbles, 0},
};

// The typed value: read into the remembered value text, taken as base-16, low 8 bits; empty
// gives 0.
uint8_t ReadTypedValue(HWND dialog) {
  char* text = Session(dialog).memory->fillValueText;
  GetDlgItemTextA(dialog, IDC_FILL_VALUE, text, 3);
  return LeadingHexByte(text);
}

INT_PTR OnFillInit(HWND dialog, LPARAM param) {
  auto* session = reinterpret_cast<FillSession*>(param);
  if (!session || !session->grid || !session->memory) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, param);
  HWND edit = GetDlgItem(dialog, IDC_FILL_VALUE);
  SendMessageA(edit, EM_LIMITTEXT, 2, 0);
  // The edit's user word keeps the procedure it had, for FillValueEditProc to call.
  SetWindowLongPtrA(edit, GWLP_USERDATA, GetWindowLongPtrA(edit, GWLP_WNDPROC));
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FillValueEditProc));
  AddSelectAllKey(dialog);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(session->memory->fillValueText));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return FALSE;  // the focus is placed
}

INT_PTR OnFillCommand(HWND dialog, int id) {
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  for (const FillButton& b : kFillButtons) {
    if (b.id != id) continue;
    const uint8_t value =
        b.fixedValue < 0 ? ReadTypedValue(dialog) : static_cast<uint8_t>(b.fixedValue);
    Session(dialog).grid->grid.ApplyToSelection(value, b.op);
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;  // the edit's notifications
}

}  // namespace

LRESULT CALLBACK FillValueEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Hex digits and control characters (backspace, clipboard keys) pass; the rest is dropped.
  const bool hexDigit = wParam < 256 && IsHexDigit(static_cast<char>(wParam));
  if (message == WM_CHAR && wParam >= 32 && !hexDigit) return 0;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  return CallWindowProcA(previous, edit, message, wParam, lParam);
}

INT_PTR CALLBACK FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnFillInit(dialog, lParam);
    case WM_COMMAND:
      return OnFillCommand(dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}

}  // namespace orvel
