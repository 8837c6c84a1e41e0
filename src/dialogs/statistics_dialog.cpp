// Statistics dialog (320): how often each byte value occurs in the selection (or the whole
// buffer for a one-cell selection), drawn as a histogram, with the entropy and the most and
// least common values as text and "Copy". A long range is counted in steps from a timer with a
// progress bar and Cancel, as the Checksums dialog does; an edit meanwhile cancels the count.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "core/analysis/checksums.h"
#include "core/text/statistics.h"
#include "dialogs/grid_dialogs.h"
#include "dialogs/stepped_run.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {


struct StatisticsSession {
  GridWindow* grid = nullptr;
  const GridDialogs* owner = nullptr;
  std::unique_ptr<HistogramRun> run;
  uint64_t generation = 0;
  ByteHistogram histogram;  // the finished count, drawn and copied
  bool ready() const { return !text.empty(); }  // the count is finished and shown
  std::string text;
};
StatisticsSession& Session(HWND dialog) {
  return *reinterpret_cast<StatisticsSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void ShowProgress(HWND dialog, bool shown) {
  ShowStepProgress(dialog, IDC_STAT_PROGRESS, IDC_STAT_CANCEL, shown);
}

void ShowResults(HWND dialog) {
  StatisticsSession& session = Session(dialog);
  KillTimer(dialog, kStepTimerId);
  if (session.run->failed()) {
    SetDlgItemTextA(dialog, IDC_STAT_TEXT, "The bytes could not be read.");
  } else {
    session.histogram = session.run->histogram();
    session.text = StatisticsText(session.histogram, session.run->first(), session.run->length());
    SetDlgItemTextA(dialog, IDC_STAT_TEXT, session.text.c_str());
    EnableWindow(GetDlgItem(dialog, IDC_STAT_COPY), TRUE);
  }
  session.run.reset();
  ShowProgress(dialog, false);
  InvalidateRect(GetDlgItem(dialog, IDC_STAT_PICTURE), nullptr, TRUE);
}

void CancelSteps(HWND dialog, const char* why) {
  StatisticsSession& session = Session(dialog);
  KillTimer(dialog, kStepTimerId);
  if (!session.run) return;
  session.run.reset();
  SetDlgItemTextA(dialog, IDC_STAT_TEXT, why);
  ShowProgress(dialog, false);
}

void OnStepTimer(HWND dialog) {
  StatisticsSession& session = Session(dialog);
  if (!session.run) return;
  if (session.grid->grid.bytes().Generation() != session.generation) {
    CancelSteps(dialog, "Cancelled: the bytes changed.");
    return;
  }
  StepForBudget(session.owner->checksumsStepBudgetMs,
                [&] { return session.run->Step(session.owner->checksumsStepBytes); });
  SendDlgItemMessageA(dialog, IDC_STAT_PROGRESS, PBM_SETPOS, WPARAM(session.run->Percent()), 0);
  if (session.run->done()) ShowResults(dialog);
}

// The histogram: one bar per value from 00 at the left to FF at the right, on a square-root
// scale; value ticks every 0x40 below.
void DrawHistogram(HWND dialog, const DRAWITEMSTRUCT& item) {
  const StatisticsSession& session = Session(dialog);
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int labels = tm.tmHeight + 2;
  const int left = r.left + 2, right = r.right - 2, bottom = r.bottom - 2 - labels;
  const int height = bottom - (r.top + 2);
  if (session.ready() && height > 0) {
    const uint64_t largest =
        *std::max_element(session.histogram.counts.begin(), session.histogram.counts.end());
    HBRUSH bar = CreateSolidBrush(RGB(0x33, 0x66, 0xAA));
    for (int v = 0; v < 256; ++v) {
      const int h = BarHeight(session.histogram.counts[size_t(v)], largest, height);
      if (h == 0) continue;
      RECT b = {left + (right - left) * v / 256, bottom - h, left + (right - left) * (v + 1) / 256,
                bottom};
      if (b.right == b.left) b.right = b.left + 1;
      FillRect(dc, &b, bar);
    }
    DeleteObject(bar);
  }
  SetBkMode(dc, TRANSPARENT);
  for (int v = 0; v <= 256; v += 0x40) {
    char label[4];
    wsprintfA(label, "%02X", std::min(v, 255));
    const int x = left + (right - left) * v / 256;
    SIZE size{};
    GetTextExtentPoint32A(dc, label, 2, &size);
    TextOutA(dc, std::clamp(x - int(size.cx) / 2, left, right - int(size.cx)), bottom + 1, label, 2);
  }
}

INT_PTR OnInit(HWND dialog, LPARAM param) {
  SetWindowLongPtrA(dialog, DWLP_USER, param);
  StatisticsSession& session = Session(dialog);
  GridWindow* g = session.grid;
  const GridState& s = g->state();
  const ChecksumRange range = ChecksumRangeOf(s.selStart, s.selEnd, g->grid.Length());
  SetDlgItemTextA(dialog, IDC_STAT_RANGE,
                  ("Range " + RangeText(range) + ", length " + LengthText(range.length)).c_str());
  EnableWindow(GetDlgItem(dialog, IDC_STAT_COPY), FALSE);
  session.generation = g->grid.bytes().Generation();
  session.run = std::make_unique<HistogramRun>(g->grid.bytes(), range.first, range.length);
  if (range.length > session.owner->checksumsProgressLimit) {
    SetDlgItemTextA(dialog, IDC_STAT_TEXT, "Counting...");
    StartStepProgress(dialog, IDC_STAT_PROGRESS, IDC_STAT_CANCEL);
  } else {
    session.run->Finish();
    ShowResults(dialog);
  }
  SetFocus(GetDlgItem(dialog, IDCANCEL));
  return FALSE;
}

INT_PTR OnCommand(HWND dialog, int id) {
  StatisticsSession& session = Session(dialog);
  switch (id) {
    case IDCANCEL:
      KillTimer(dialog, kStepTimerId);
      session.run.reset();
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_STAT_CANCEL:
      CancelSteps(dialog, "Cancelled.");
      return TRUE;
    case IDC_STAT_COPY:
      if (session.ready() && PutTextOnClipboard(dialog, session.text) != ClipboardTextResult::kPlaced)
        ShowUserMessage("Could not copy the statistics to the clipboard.", "Error", MB_OK);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG && !GetWindowLongPtrA(dialog, DWLP_USER)) return FALSE;
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, lParam);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    case WM_TIMER:
      if (wParam != kStepTimerId) return FALSE;
      OnStepTimer(dialog);
      return TRUE;
    case WM_DRAWITEM:
      if (wParam != IDC_STAT_PICTURE) return FALSE;
      DrawHistogram(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, kStepTimerId);
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK StatisticsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(dialog, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    ShowUserMessage("Not enough memory to count the bytes.", "Error", MB_OK);
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

}  // namespace

INT_PTR GridDialogs::RunStatistics(HWND owner, GridWindow& g) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  StatisticsSession session;
  session.grid = &g;
  session.owner = this;
  return DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_STATISTICS), owner,
                         StatisticsDialogProc, reinterpret_cast<LPARAM>(&session));
}

}  // namespace orvel
