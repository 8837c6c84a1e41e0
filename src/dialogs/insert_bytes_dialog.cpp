// Insert bytes dialog (230): a count and a byte value for the bytes that go in at the caret.
// OK with fields that cannot be taken says why and keeps the dialog open; nothing changes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/shell/buffer_size.h"
#include "core/editor/grid_state.h"
#include "dialogs/dialogs.h"
#include "dialogs/grid_dialogs.h"
#include "grid/grid_window.h"
#include "grid/select_all_key.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

InsertBytesSession& Session(HWND dialog) {
  return *reinterpret_cast<InsertBytesSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Free bytes for the caller on the disk a save of the document goes to: the file's own
// directory, or for a buffer without a file the current directory. -1 when it cannot be told.
int64_t DiskRoomFor(const char* fileName) {
  char directory[kPathSize] = {};
  const char* where = nullptr;
  if (std::strcmp(fileName, kUnnamedFile) != 0) {
    std::snprintf(directory, sizeof directory, "%s", fileName);
    char* cut = std::strrchr(directory, '\\');
    if (char* slash = std::strrchr(directory, '/'); slash && (!cut || slash > cut)) cut = slash;
    if (cut) {
      cut[1] = '\0';
      where = directory;
    }
  }
  ULARGE_INTEGER available = {};
  if (!GetDiskFreeSpaceExA(where, &available, nullptr, nullptr)) return -1;
  return available.QuadPart > static_cast<ULONGLONG>(INT64_MAX) ? INT64_MAX
                                                                : static_cast<int64_t>(available.QuadPart);
}

INT_PTR OnInsertBytesInit(HWND dialog, LPARAM param) {
  auto* session = reinterpret_cast<InsertBytesSession*>(param);
  if (!session || !session->grid || !session->memory) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, param);
  AddSelectAllKey(dialog);
  GridDialogMemory& memory = *session->memory;
  SendDlgItemMessageA(dialog, IDC_INSERT_COUNT, EM_LIMITTEXT, sizeof memory.insertCountText - 1, 0);
  SendDlgItemMessageA(dialog, IDC_INSERT_VALUE, EM_LIMITTEXT, sizeof memory.insertValueText - 1, 0);
  SetDlgItemTextA(dialog, IDC_INSERT_COUNT, memory.insertCountText);
  SetDlgItemTextA(dialog, IDC_INSERT_VALUE, memory.insertValueText);
  HWND count = GetDlgItem(dialog, IDC_INSERT_COUNT);
  SendMessageA(count, EM_SETSEL, 0, -1);
  SetFocus(count);
  return FALSE;  // the focus is placed
}

INT_PTR OnInsertBytesOk(HWND dialog) {
  InsertBytesSession& session = Session(dialog);
  GridDialogMemory& memory = *session.memory;
  GetDlgItemTextA(dialog, IDC_INSERT_COUNT, memory.insertCountText, sizeof memory.insertCountText);
  GetDlgItemTextA(dialog, IDC_INSERT_VALUE, memory.insertValueText, sizeof memory.insertValueText);
  const Grid& grid = session.grid->grid;
  const InsertLimit limit = InsertLimitFor(grid.Length(), DiskRoomFor(grid.state().fileName));
  const std::string problem =
      ParseInsertRequest(memory.insertCountText, memory.insertValueText, limit, &session.request);
  if (!problem.empty()) {
    ShowUserMessage(problem.c_str(), "Insert bytes", MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  EndDialog(dialog, IDOK);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK InsertBytesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInsertBytesInit(dialog, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) return OnInsertBytesOk(dialog);
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace orvel
