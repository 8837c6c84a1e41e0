// Strings dialog (321): runs of text at least "Minimum length" characters long in ASCII,
// UTF-8 or UTF-16LE, over the file or the selection. The list is a virtual list view filled
// from a timer as the scan goes (progress and Cancel), so a file of any size keeps the dialog
// answering; it keeps the strings' places only and reads their text when a row is drawn. A
// click selects the string in the grid; Copy takes the selected rows, Export every string,
// one a line.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <new>
#include <string>

#include "core/analysis/checksums.h"
#include "core/text/strings.h"
#include "dialogs/grid_dialogs.h"
#include "dialogs/stepped_run.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr size_t kShownBytes = 256;        // of a string's text in its row
constexpr size_t kExportedBytes = 1 << 16;  // of a string's text in a copied or exported line
constexpr TextEncoding kEncodings[] = {TextEncoding::kAscii, TextEncoding::kUtf8,
                                       TextEncoding::kUtf16Le};

struct StringsSession {
  GridWindow* grid = nullptr;
  const GridDialogs* owner = nullptr;
  std::unique_ptr<StringsRun> run;  // the scan under way, or the last one
  uint64_t generation = 0;
  std::string cell;  // the text handed to the list for the row drawn now
};
StringsSession& Session(HWND dialog) {
  return *reinterpret_cast<StringsSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_STR_LIST); }

void ShowProgress(HWND dialog, bool shown) {
  ShowStepProgress(dialog, IDC_STR_PROGRESS, IDC_STR_CANCEL, shown);
}

void ShowCount(HWND dialog, const char* note = nullptr) {
  const StringsSession& session = Session(dialog);
  const size_t n = session.run ? session.run->strings().size() : 0;
  SendMessageA(List(dialog), LVM_SETITEMCOUNT, n, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  std::string text = std::to_string(n) + (n == 1 ? " string" : " strings");
  if (note) text += note;
  SetDlgItemTextA(dialog, IDC_STR_STATUS, text.c_str());
}

void EndScan(HWND dialog, const char* note) {
  KillTimer(dialog, kStepTimerId);
  ShowProgress(dialog, false);
  ShowCount(dialog, note);
  InvalidateRect(List(dialog), nullptr, FALSE);
}

void OnStepTimer(HWND dialog) {
  StringsSession& session = Session(dialog);
  if (!session.run || session.run->done()) return;
  if (session.grid->grid.bytes().Generation() != session.generation) {
    // The places found so far no longer hold: the list goes with them.
    session.run.reset();
    EndScan(dialog, ", cancelled: the bytes changed");
    return;
  }
  StepForBudget(session.owner->checksumsStepBudgetMs,
                [&] { return session.run->Step(session.owner->checksumsStepBytes); });
  SendDlgItemMessageA(dialog, IDC_STR_PROGRESS, PBM_SETPOS, WPARAM(session.run->Percent()), 0);
  if (!session.run->done()) {
    ShowCount(dialog);
    return;
  }
  EndScan(dialog, session.run->failed()      ? ", the bytes could not be read"
                  : session.run->truncated() ? ", the list is full"
                                             : nullptr);
}

void StartScan(HWND dialog) {
  StringsSession& session = Session(dialog);
  GridWindow* g = session.grid;
  BOOL ok = FALSE;
  const UINT min = GetDlgItemInt(dialog, IDC_STR_MIN, &ok, FALSE);
  if (!ok || min < 1 || min > 1000000) {
    ShowUserMessage("The minimum length must be a number from 1 to 1000000.", "Strings", MB_OK);
    return;
  }
  const LRESULT choice = SendDlgItemMessageA(dialog, IDC_STR_ENCODING, CB_GETCURSEL, 0, 0);
  const TextEncoding encoding = kEncodings[choice >= 0 && choice < 3 ? choice : 0];
  const GridState& s = g->state();
  int64_t first = 0, length = g->grid.Length();
  if (IsDlgButtonChecked(dialog, IDC_STR_SELECTION) == BST_CHECKED && length > 0) {
    first = s.selStart;
    length = s.selEnd - s.selStart + 1;
  }
  session.generation = g->grid.bytes().Generation();
  session.run = std::make_unique<StringsRun>(g->grid.bytes(), first, length, encoding, int(min));
  SendMessageA(List(dialog), LVM_SETITEMCOUNT, 0, 0);
  StartStepProgress(dialog, IDC_STR_PROGRESS, IDC_STR_CANCEL);
  ShowCount(dialog);
  OnStepTimer(dialog);  // a short range is done at once
}

// The text of one row's column for the list.
void OnGetDisplayInfo(HWND dialog, NMLVDISPINFOA& info) {
  StringsSession& session = Session(dialog);
  if (!(info.item.mask & LVIF_TEXT) || !session.run) return;
  const auto& strings = session.run->strings();
  if (info.item.iItem < 0 || size_t(info.item.iItem) >= strings.size()) return;
  const FoundString& f = strings[size_t(info.item.iItem)];
  char number[32];
  switch (info.item.iSubItem) {
    case 0: wsprintfA(number, "%I64X", f.offset); session.cell = number; break;
    case 1: session.cell = std::to_string(f.length); break;
    case 2: session.cell = TextEncodingName(session.run->encoding()); break;
    default:
      session.cell = StringText(session.grid->grid.bytes(), f, session.run->encoding(), kShownBytes);
  }
  info.item.pszText = session.cell.data();
}

// A click on a row: the string selected in the grid and scrolled into view.
void GoToString(HWND dialog, int row) {
  StringsSession& session = Session(dialog);
  if (!session.run || row < 0 || size_t(row) >= session.run->strings().size()) return;
  if (session.grid->grid.bytes().Generation() != session.generation) return;
  const FoundString& f = session.run->strings()[size_t(row)];
  session.grid->grid.SelectRange(f.offset, f.offset + f.length - 1);  // scrolls there too
}

// One line per string (the selected rows only, or every row), each ended by CR LF.
std::string ListText(HWND dialog, bool selectedOnly) {
  StringsSession& session = Session(dialog);
  std::string text;
  if (!session.run) return text;
  const auto& strings = session.run->strings();
  for (size_t i = 0; i < strings.size(); ++i) {
    if (selectedOnly &&
        !(SendMessageA(List(dialog), LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED))
      continue;
    text += StringText(session.grid->grid.bytes(), strings[i], session.run->encoding(),
                       kExportedBytes);
    text += "\r\n";
  }
  return text;
}

INT_PTR OnNotify(HWND dialog, const NMHDR& header) {
  if (header.idFrom != IDC_STR_LIST) return FALSE;
  switch (header.code) {
    case LVN_GETDISPINFOA:
      OnGetDisplayInfo(dialog, *reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(&header)));
      return TRUE;
    case NM_CLICK:
    case NM_DBLCLK:
      GoToString(dialog, reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR OnInit(HWND dialog, LPARAM param) {
  SetWindowLongPtrA(dialog, DWLP_USER, param);
  SetDlgItemInt(dialog, IDC_STR_MIN, 4, FALSE);
  for (TextEncoding e : kEncodings)
    SendDlgItemMessageA(dialog, IDC_STR_ENCODING, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(TextEncodingName(e)));
  SendDlgItemMessageA(dialog, IDC_STR_ENCODING, CB_SETCURSEL, 0, 0);
  const GridState& s = Session(dialog).grid->state();
  if (s.selEnd > s.selStart) CheckDlgButton(dialog, IDC_STR_SELECTION, BST_CHECKED);
  HWND list = List(dialog);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  const struct {
    const char* name;
    int width;
  } columns[] = {{"Offset", 90}, {"Length", 60}, {"Encoding", 70}, {"Text", 480}};
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNA c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<char*>(columns[i].name);
    c.cx = columns[i].width;
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&c));
  }
  EnableWindow(GetDlgItem(dialog, IDC_STR_EXPORT), Session(dialog).owner->exportText != nullptr);
  ShowCount(dialog);
  return TRUE;  // the focus goes to the first field
}

INT_PTR OnCommand(HWND dialog, int id) {
  StringsSession& session = Session(dialog);
  switch (id) {
    case IDCANCEL:
      KillTimer(dialog, kStepTimerId);
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_STR_SCAN:
      StartScan(dialog);
      return TRUE;
    case IDC_STR_CANCEL:
      if (session.run && !session.run->done()) EndScan(dialog, ", cancelled");
      return TRUE;
    case IDC_STR_COPY: {
      const std::string text = ListText(dialog, true);
      if (!text.empty() && PutTextOnClipboard(dialog, text) != ClipboardTextResult::kPlaced)
        ShowUserMessage("Could not copy the strings to the clipboard.", "Error", MB_OK);
      return TRUE;
    }
    case IDC_STR_EXPORT:
      if (session.owner->exportText) session.owner->exportText(dialog, ListText(dialog, false));
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG && !GetWindowLongPtrA(dialog, DWLP_USER)) return FALSE;
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, lParam);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    case WM_NOTIFY:
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return OnNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_TIMER:
      if (wParam != kStepTimerId) return FALSE;
      OnStepTimer(dialog);
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, kStepTimerId);
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK StringsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(dialog, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    KillTimer(dialog, kStepTimerId);
    ShowUserMessage("Not enough memory for the list of strings.", "Error", MB_OK);
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

}  // namespace

INT_PTR GridDialogs::RunStrings(HWND owner, GridWindow& g) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  StringsSession session;
  session.grid = &g;
  session.owner = this;
  return DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_STRINGS), owner, StringsDialogProc,
                         reinterpret_cast<LPARAM>(&session));
}

}  // namespace orvel
