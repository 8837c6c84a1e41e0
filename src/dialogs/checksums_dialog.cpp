// Checksums dialog (220): every checksum of the selection, or of the whole buffer when the
// selection is one cell, in read-only fields, with "Copy all". A range longer than the
// owner's checksumsProgressLimit is computed in steps from a timer, so the dialog keeps
// painting and answering while a progress bar moves, and Cancel stops it. Each opening gets
// its own session record as the dialog's parameter.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/analysis/checksums.h"
#include "dialogs/cng_digest.h"
#include "dialogs/dialogs.h"
#include "dialogs/grid_dialogs.h"
#include "dialogs/stepped_run.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kComputing[] = "computing...";
constexpr char kCancelled[] = "cancelled";

// What one opening of the dialog works with: the grid, the owner's step sizes, its run and
// what the run reads. It lives on the stack of GridDialogs::RunChecksums.
struct ChecksumsSession {
  GridWindow* grid = nullptr;
  const GridDialogs* owner = nullptr;
  std::unique_ptr<ChecksumRun> run;
  uint64_t generation = 0;  // of the grid's store when the run began
  std::string copyText;  // the "Copy all" text, once the results are there
};
ChecksumsSession& Session(HWND dialog) {
  return *reinterpret_cast<ChecksumsSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void SetAlgorithmFields(HWND dialog, const char* text) {
  for (int i = 0; i < ChecksumRun::kAlgorithmCount; ++i)
    SetDlgItemTextA(dialog, IDC_CHECKSUM_FIRST + i, text);
}

void ShowProgress(HWND dialog, bool shown) {
  ShowStepProgress(dialog, IDC_CHECKSUM_PROGRESS, IDC_CHECKSUM_CANCEL, shown);
}

void ShowResults(HWND dialog) {
  ChecksumsSession& session = Session(dialog);
  const std::vector<ChecksumLine>& results = session.run->Results();
  std::vector<ChecksumLine> lines = {{"Range", RangeText(session.run->range())},
                                     {"Length", LengthText(session.run->range().length)}};
  for (size_t i = 0; i < results.size(); ++i) {
    SetDlgItemTextA(dialog, IDC_CHECKSUM_FIRST + static_cast<int>(i), results[i].value.c_str());
    lines.push_back(results[i]);
  }
  session.copyText = CopyAllText(lines);
  session.run.reset();
  ShowProgress(dialog, false);
  EnableWindow(GetDlgItem(dialog, IDC_CHECKSUM_COPY), TRUE);
}

void StopSteps(HWND dialog) {
  ChecksumsSession& session = Session(dialog);
  KillTimer(dialog, kStepTimerId);
  session.run.reset();
}

void CancelSteps(HWND dialog) {
  ChecksumsSession& session = Session(dialog);
  if (!session.run) return;
  StopSteps(dialog);
  SetAlgorithmFields(dialog, kCancelled);
  ShowProgress(dialog, false);
}

void StartSteps(HWND dialog) {
  SetAlgorithmFields(dialog, kComputing);
  EnableWindow(GetDlgItem(dialog, IDC_CHECKSUM_COPY), FALSE);
  StartStepProgress(dialog, IDC_CHECKSUM_PROGRESS, IDC_CHECKSUM_CANCEL);
}

// One timer tick of a long range: steps until the time budget is used, then lets the
// dialog's messages (painting, Cancel, Close) through until the next tick.
void OnStepTimer(HWND dialog) {
  ChecksumsSession& session = Session(dialog);
  if (!session.run) return;
  GridWindow* g = session.grid;
  // The run reads the grid's store as it was when the run began: should the bytes change,
  // stop rather than mix old and new.
  if (!g || g->grid.bytes().Generation() != session.generation) {
    CancelSteps(dialog);
    return;
  }
  StepForBudget(session.owner->checksumsStepBudgetMs,
                [&] { return session.run->Step(session.owner->checksumsStepBytes); });
  SendDlgItemMessageA(dialog, IDC_CHECKSUM_PROGRESS, PBM_SETPOS,
                      static_cast<WPARAM>(session.run->Percent()), 0);
  if (session.run->done()) {
    KillTimer(dialog, kStepTimerId);
    ShowResults(dialog);
  }
}

void OnCopyAll(HWND dialog) {
  ChecksumsSession& session = Session(dialog);
  if (session.copyText.empty()) return;
  if (PutTextOnClipboard(dialog, session.copyText) != ClipboardTextResult::kPlaced)
    ShowUserMessage("Could not copy the checksums to the clipboard.", "Error", MB_OK);
}

INT_PTR OnChecksumsInit(HWND dialog, LPARAM param) {
  SetWindowLongPtrA(dialog, DWLP_USER, param);
  ChecksumsSession& session = Session(dialog);
  GridWindow* g = session.grid;
  const GridState& s = g->state();
  const ChecksumRange range = ChecksumRangeOf(s.selStart, s.selEnd, g->grid.Length());
  SetDlgItemTextA(dialog, IDC_CHECKSUM_RANGE, RangeText(range).c_str());
  SetDlgItemTextA(dialog, IDC_CHECKSUM_LENGTH, LengthText(range.length).c_str());
  session.generation = g->grid.bytes().Generation();
  session.run = std::make_unique<ChecksumRun>(g->grid.bytes(), range, &MakeCngDigest);
  if (range.length > session.owner->checksumsProgressLimit) {
    StartSteps(dialog);
  } else {
    session.run->Finish();
    ShowResults(dialog);
  }
  // Close has the focus, so Enter and Esc both close; the fields are reached with Tab.
  SetFocus(GetDlgItem(dialog, IDCANCEL));
  return FALSE;  // the focus is placed
}

INT_PTR OnChecksumsCommand(HWND dialog, int id) {
  switch (id) {
    case IDCANCEL:  // Close, Esc and the close box, also while computing
      StopSteps(dialog);
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_CHECKSUM_CANCEL:
      CancelSteps(dialog);
      return TRUE;
    case IDC_CHECKSUM_COPY:
      OnCopyAll(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR HandleChecksumsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing but the initialisation comes before the session.
  if (message != WM_INITDIALOG && !GetWindowLongPtrA(dialog, DWLP_USER)) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      return OnChecksumsInit(dialog, lParam);
    case WM_COMMAND:
      return OnChecksumsCommand(dialog, LOWORD(wParam));
    case WM_TIMER:
      if (wParam != kStepTimerId) return FALSE;
      OnStepTimer(dialog);
      return TRUE;
    case WM_DESTROY:
      StopSteps(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK ChecksumsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleChecksumsMessage(dialog, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    // Only the texts and the run allocate; without memory for them the dialog closes.
    if (GetWindowLongPtrA(dialog, DWLP_USER)) StopSteps(dialog);
    ShowUserMessage("Not enough memory to compute the checksums.", "Error", MB_OK);
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

INT_PTR GridDialogs::RunChecksums(HWND owner, GridWindow& g) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  ChecksumsSession session;
  session.grid = &g;
  session.owner = this;
  return DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_CHECKSUMS), owner, ChecksumsDialogProc,
                         reinterpret_cast<LPARAM>(&session));
}

}  // namespace orvel
