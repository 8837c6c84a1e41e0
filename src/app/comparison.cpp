// The comparison's window side (see comparison.h): the second grid, the grids following each
// other, the count in timer slices, F6 and Shift+F6, the list on the clipboard.
#include "app/comparison.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/shell.h"
#include "files/file_source.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/overview_strip.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// The status bar in its parts, with the count's part while comparing.
void LayOutStatusBar(App& app, bool comparing) {
  if (!app.statusBar) return;
  RECT r;
  GetClientRect(app.statusBar, &r);
  // A width of 0 for the count's part stands for the bar without a comparison. The client width is
  // read anew on each call, so this has to run again after the bar is resized.
  orvel::SetStatusParts(app.statusBar, r.right, comparing ? Comparison::kCountPartWidth : 0);
}

void SetCountText(App& app, const char* text) {
  // Part 1 is the count's own; the caret text is written elsewhere and is left alone.
  if (app.statusBar) SendMessageA(app.statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(text));
}

// Decides whether Follow must call CopyLook again. The font is compared by its cell size, not by
// its handle or description.
bool SameLook(const GridWindow& a, const GridWindow& b) {
  const GridState& s = a.state();
  const GridState& t = b.state();
  if (s.viewMode != t.viewMode || s.asciiView != t.asciiView || s.charWidth != t.charWidth ||
      s.rowHeight != t.rowHeight)
    return false;
  for (int m = 0; m < kEditableColumnModes; ++m)
    if (s.columnsByMode[m] != t.columnsByMode[m]) return false;
  for (int c = 0; c < kGridColourCount; ++c)
    if (a.grid.GetColour(GridColour(c)) != b.grid.GetColour(GridColour(c))) return false;
  return true;
}

// The second grid shows the document's font, colours, columns and view mode.
void CopyLook(const GridWindow& from, GridWindow& to) {
  LOGFONTA lf{};
  if (from.font && GetObjectA(from.font, sizeof lf, &lf)) {
    // The second grid gets a font made from the same description instead of the document grid's
    // handle, so neither grid's handle depends on how long the other keeps its own.
    if (HFONT font = CreateFontIndirectA(&lf)) AdoptGridFont(to, font, from.fontDescription);
  }
  const GridState& s = from.state();
  const int32_t counts[kEditableColumnModes] = {s.columnsByMode[0], s.columnsByMode[1],
                                                s.columnsByMode[2]};
  to.grid.SetColumnCounts(counts);
  for (int c = 0; c < kGridColourCount; ++c)
    to.grid.SetColour(GridColour(c), from.grid.GetColour(GridColour(c)));
  to.grid.SetAsciiView(s.asciiView != 0);
  RebuildAtlas(to);
  to.grid.SetViewMode(s.viewMode);
  RECT client;
  GetClientRect(to.frame, &client);
  // The frame's size has not changed, so the system sends no WM_SIZE; sending one with the present
  // client size makes the frame lay itself out for the new cell size and columns.
  SendMessageA(to.frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  InvalidateRect(to.window, nullptr, FALSE);
}

// The grid whose caret F6 starts from: the one with the focus, else the document's.
GridWindow& FocusedOf(GridWindow& document, GridWindow& other) {
  return GetFocus() == other.window ? other : document;
}

// A window that has neither grid's focus leaves the caret where it is.
void PlaceFocusedCaret(GridWindow& document, GridWindow& other) {
  const HWND focus = GetFocus();
  if (focus == document.window) document.grid.PlaceCaret();
  if (focus == other.window) other.grid.PlaceCaret();
}

}  // namespace

// Stays non-null after Close, which only hides the frame, so a grid here does not mean that a
// comparison is running.
GridWindow* Comparison::other() const { return frame_ ? GridFromWindow(frame_) : nullptr; }

bool Comparison::MakeOtherGrid(App& app) {
  if (other()) return true;
  // Made once: a grid frame posts the program's quit when it is destroyed, so the second grid
  // stays (hidden, without a file) until the main window goes.
  frame_ = CreateGridFrame(app.instance, app.mainWindow, 0, 0, 1, 1, nullptr);
  GridWindow* o = other();
  // With no grid to return, other() stays null and the next Start tries to make one again.
  if (!o) return false;  // the grid has said why
  o->keepsSettings = false;
  o->grid.SetReadOnly(true);
  ShowInspector(*o, false);
  ShowOverview(*o, false);
  ShowWindow(frame_, SW_HIDE);
  return true;
}

// Byte 0 of the document is compared with byte offset of the file. With offset 0x100, the second
// grid's first cell holds file byte 0x100 and is labelled 100. A false return leaves no comparison
// running, because the earlier one is closed before anything can fail.
bool Comparison::Start(App& app, std::shared_ptr<FileSource> file, int64_t offset) {
  GridWindow* doc = app.grid();
  if (!doc || !file) return false;
  // Closing first also puts the grids' own observers back. Otherwise the lambdas of the earlier
  // comparison would be saved below as the observers to chain to, and would end up calling
  // themselves.
  Close(app);
  if (!MakeOtherGrid(app)) return false;
  GridWindow& o = *other();
  if (!o.grid.ReplaceWithSource(SkipSourceBytes(ReadThrough(file), offset))) {
    ShowUserMessage("Can not read the file to compare with!", "Error", MB_OK);
    return false;
  }
  file_ = std::move(file);
  app.document.comparedFile = file_;
  // The base address is also the record of the offset: FollowSavedFile reads it back from here to
  // start again at the same place.
  o.grid.SetBaseAddress(offset);
  o.grid.ResetAfterLoad();
  CopyLook(*doc, o);

  // Built only now, when the second grid has its new bytes, since both objects work on the grids'
  // buffers and the counter works on the sides.
  sides_ = std::make_unique<DiffSides>(doc->grid.bytes(), o.grid.bytes());
  counter_ = std::make_unique<DiffCounter>(*sides_);
  shown_ = {};
  // The count about to start covers the document as it is now; only a later generation makes
  // FollowDocumentEdits restart it.
  seenGeneration_ = doc->grid.bytes().Generation();
  doc->comparedWith = &o.grid.bytes();
  o.comparedWith = &doc->grid.bytes();
  // The observers already installed are kept, called first by the lambdas below, and put back by
  // Close.
  documentObserver_ = doc->onGridChanged;
  otherObserver_ = o.onGridChanged;
  App* a = &app;
  doc->onGridChanged = [this, a] {
    if (documentObserver_) documentObserver_();
    Follow(*a, true);
  };
  o.onGridChanged = [this, a] {
    if (otherObserver_) otherObserver_();
    Follow(*a, false);
  };

  ShowWindow(frame_, SW_SHOW);
  LayOutStatusBar(app, true);
  LayoutMainWindow(app);
  // Brings the second grid to the document's caret, selection and first row before it is painted.
  Follow(app, true);
  InvalidateRect(doc->window, nullptr, FALSE);
  InvalidateRect(o.window, nullptr, FALSE);
  StartCount(app);
  FocusGridFrame(app);
  doc->grid.WriteCaretStatus();
  return true;
}

// Does nothing without a running comparison, so Start can call it unconditionally.
void Comparison::Close(App& app) {
  if (!Active()) return;
  KillTimer(app.mainWindow, kCompareTimerId);
  counting_ = stopped_ = false;
  if (GridWindow* doc = app.grid()) {
    doc->onGridChanged = documentObserver_;
    doc->comparedWith = nullptr;
    InvalidateRect(doc->window, nullptr, FALSE);
  }
  if (GridWindow* o = other()) {
    // Put back before the buffer is emptied, so that a change notice from the emptying cannot
    // reach Follow and move the document's caret.
    o->onGridChanged = otherObserver_;
    o->comparedWith = nullptr;
    o->grid.ReplaceBuffer(nullptr, 0);
  }
  file_.reset();  // lets the file go
  documentObserver_ = otherObserver_ = nullptr;
  // The counter was built on the sides, so it goes first.
  counter_.reset();
  sides_.reset();
  ShowWindow(frame_, SW_HIDE);
  LayOutStatusBar(app, false);
  LayoutMainWindow(app);
  FocusGridFrame(app);
}

// Reopens the compared file by its path once file_ no longer reports Held(), and counts from the
// beginning. If it cannot be opened, the present comparison stays as it is. The offset is read
// before Start, whose Close empties the second grid.
void Comparison::FollowSavedFile(App& app) {
  if (!Active() || !file_ || file_->Held()) return;
  GridWindow* o = other();
  const int64_t offset = o ? o->grid.BaseAddress() : 0;
  std::shared_ptr<FileSource> saved = FileSource::Open(file_->path());
  if (saved) Start(app, std::move(saved), offset);
}

void Comparison::Layout(App& app, const RECT& area) {
  const int width = area.right - area.left;
  const int height = std::max<int>(area.bottom - area.top, 0);
  // The second grid takes the remainder, so an odd height leaves no gap: 501 gives 250 above and
  // 251 below.
  const int top = height / 2;
  if (app.gridFrame) MoveWindow(app.gridFrame, area.left, area.top, width, top, TRUE);
  if (frame_) MoveWindow(frame_, area.left, area.top + top, width, height - top, TRUE);
  LayOutStatusBar(app, true);
}

// Called after every change either grid shows: the other grid takes the caret, selection and
// first row of the one that changed, and the document's edits reach the count.
void Comparison::Follow(App& app, bool fromDocument) {
  GridWindow* doc = app.grid();
  GridWindow* o = other();
  // Moving the target grid below fires its own observer, which calls Follow again; following_ ends
  // that call at once, so the grids do not drive each other in a loop.
  if (following_ || !Active() || !doc || !o) return;
  following_ = true;
  FollowDocumentEdits(app, *doc);
  // The look goes one way only, from the document to the second grid.
  if (fromDocument && !SameLook(*doc, *o)) CopyLook(*doc, *o);
  GridWindow& src = fromDocument ? *doc : *o;
  GridWindow& dst = fromDocument ? *o : *doc;
  const GridState& a = src.state();
  const GridState& b = dst.state();
  bool changed = false;
  // A grid that shows the other's caret cut to its shorter length does not move the other back.
  const int64_t srcLast = src.grid.Length() - 1;
  // With a document of 1000 bytes and a file of 100, a document caret at 500 shows as 99 in the
  // second grid. When that grid then reports a change, min(500, 99) equals its caret, so the
  // document stays at 500.
  const bool srcShowsDst = std::min<int64_t>(b.caret, srcLast) == a.caret &&
                           std::min<int64_t>(b.selStart, srcLast) == a.selStart &&
                           std::min<int64_t>(b.selEnd, srcLast) == a.selEnd;
  if (dst.grid.Length() > 0 && !srcShowsDst) {
    const int64_t last = dst.grid.Length() - 1;
    const int64_t caret = std::min<int64_t>(a.caret, last);
    const int64_t selStart = std::min<int64_t>(a.selStart, last);
    const int64_t selEnd = std::min<int64_t>(a.selEnd, last);
    if (caret != b.caret || selStart != b.selStart || selEnd != b.selEnd) {
      dst.grid.ShowSelection(selStart, selEnd, caret);
      changed = true;
    }
  }
  const int64_t row = std::min<int64_t>(a.firstRow, dst.grid.LastRow());
  // The same rule for rows: if the document is at row 60 and the other grid ends at row 6, a
  // notice from the other grid at row 6 does not pull the document up.
  if (row != b.firstRow && std::min<int64_t>(b.firstRow, src.grid.LastRow()) != a.firstRow) {
    dst.grid.ScrollToRow(row);
    changed = true;
  }
  if (changed) PlaceFocusedCaret(*doc, *o);  // the platform's one caret belongs to the focus
  following_ = false;
}

void Comparison::FollowDocumentEdits(App& app, GridWindow& document) {
  const uint64_t generation = document.grid.bytes().Generation();
  if (generation == seenGeneration_) return;
  // Must be asked with the old generation, before seenGeneration_ is overwritten. The count then
  // restarts at the lowest changed byte instead of at the beginning.
  const int64_t from = document.grid.LowestChangeSince(seenGeneration_);
  seenGeneration_ = generation;
  counter_->RestartFrom(from);
  // The second grid's bytes are unchanged, but which of them differ from the document may not be.
  if (GridWindow* o = other()) InvalidateRect(o->window, nullptr, FALSE);
  if (counter_->Done()) {
    ShowCountStatus(app);
  } else {
    // This also resumes a count that was stopped with Escape.
    StartCount(app);
  }
}

void Comparison::StartCount(App& app) {
  counting_ = true;
  stopped_ = false;
  // Setting a timer with the same window and id replaces the running one, so repeated starts do
  // not add timers.
  SetTimer(app.mainWindow, kCompareTimerId, kCompareTimerMs, nullptr);
  ShowCountStatus(app);
}

void Comparison::StopCount(App& app) {
  KillTimer(app.mainWindow, kCompareTimerId);
  counting_ = false;
  stopped_ = true;
  ShowCountStatus(app);
}

void Comparison::OnTimer(App& app) {
  // KillTimer does not remove a WM_TIMER already in the queue, so one can still arrive after
  // StopCount or Close, when the counter may be gone.
  if (!counting_ || !counter_) {
    KillTimer(app.mainWindow, kCompareTimerId);
    return;
  }
  const DWORD start = GetTickCount();
  // At least one step is made per tick, however short the slice. The unsigned difference stays
  // right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  while (!counter_->Step(stepBytes) && GetTickCount() - start < sliceMs) {
  }
  if (counter_->Done()) {
    KillTimer(app.mainWindow, kCompareTimerId);
    counting_ = false;
  }
  ShowCountStatus(app);
}

void Comparison::ShowCountStatus(App& app) {
  if (!counter_) return;
  char text[96];
  const int64_t extent = sides_->Extent();
  // An empty extent counts as complete, which also avoids dividing by zero. Multiplying first
  // keeps the fraction: position 300 of 1200 gives 25.
  const int percent = extent > 0 ? int(counter_->Position() * 100 / extent) : 100;
  const unsigned long long runs = counter_->Runs();
  // Failure is tested first, so a count that could not read everything is not reported as a
  // result.
  if (counter_->Failed()) {
    std::snprintf(text, sizeof text, "A file could not be read");
  } else if (counter_->Done()) {
    if (runs == 0) {
      std::snprintf(text, sizeof text, "The files are identical");
    } else {
      std::snprintf(text, sizeof text, "%llu difference%s", runs, runs == 1 ? "" : "s");
    }
  } else if (stopped_) {
    std::snprintf(text, sizeof text, "Count stopped at %d%%", percent);
  } else {
    std::snprintf(text, sizeof text, "Counting differences: %d%%", percent);
  }
  SetCountText(app, text);
}

// Returns true when the key was used. Escape inside the second grid closes the comparison;
// elsewhere it stops a running count, and once nothing is counting it is left to the caller.
bool Comparison::TakeEscape(App& app, HWND focus) {
  if (!Active()) return false;
  if (focus && frame_ && (focus == frame_ || IsChild(frame_, focus))) {
    Close(app);
    return true;
  }
  if (counting_) {
    StopCount(app);
    return true;
  }
  return false;
}

void Comparison::GoToNext(App& app) {
  GridWindow* doc = app.grid();
  GridWindow* o = other();
  if (!Active() || !doc || !o) return;
  GoTo(app, sides_->NextRunFromCaret(FocusedOf(*doc, *o).state().caret, shown_), true);
}

void Comparison::GoToPrevious(App& app) {
  GridWindow* doc = app.grid();
  GridWindow* o = other();
  if (!Active() || !doc || !o) return;
  GoTo(app, sides_->PreviousRun(FocusedOf(*doc, *o).state().caret), false);
}

// Selects the run found in the grid that holds its first byte (the other one past the
// document's end) and names it in the status bar.
void Comparison::GoTo(App& app, const DiffFind& found, bool) {
  // Both grids are dereferenced unchecked; GoToNext and GoToPrevious have made sure that they
  // exist.
  GridWindow& doc = *app.grid();
  GridWindow& o = *other();
  char note[96];
  if (found.status != DiffStatus::kFound) {
    // Finding nothing in one direction does not mean the files are equal. A finished count answers
    // that; before then a search from byte 0 does.
    const bool identical = found.status == DiffStatus::kNone &&
                           (counter_->Done() ? counter_->Runs() == 0 && !counter_->Failed()
                                             : sides_->NextRun(0).status == DiffStatus::kNone);
    std::snprintf(note, sizeof note, "  %s",
                  found.status == DiffStatus::kReadFailed ? "A file could not be read"
                  : identical                           ? "The files are identical"
                                                        : "No more differences");
    FocusedOf(doc, o).grid.WriteCaretStatus(note);
    return;
  }
  const DiffRun& run = found.run;
  shown_ = run;
  GridWindow& target = run.start < doc.grid.Length() ? doc : o;
  // run.end() is one past the run, while SelectRange takes the last byte. A run from 10 to 15
  // selects 10 to 14, or 10 to 11 in a grid of 12 bytes.
  target.grid.SelectRange(run.start, std::min(run.end(), target.grid.Length()) - 1);
  uint64_t before = 0;
  // The number is known only if the counter can tell how many runs come before this one: 2 before
  // it make it difference 3. Otherwise the note gives the address in the target grid.
  if (counter_->RunsBefore(run.start, &before)) {
    const unsigned long long number = before + 1;
    if (counter_->Done()) {
      std::snprintf(note, sizeof note, "  Difference %llu of %llu", number,
                    static_cast<unsigned long long>(counter_->Runs()));
    } else {
      std::snprintf(note, sizeof note, "  Difference %llu", number);
    }
  } else {
    std::snprintf(note, sizeof note, "  Difference at %llX",
                  static_cast<unsigned long long>(target.grid.BaseAddress() + run.start));
  }
  target.grid.WriteCaretStatus(note);
  // The selection may have been made in the grid without the focus, so the caret is put back in
  // the focused one.
  PlaceFocusedCaret(doc, o);
}

void Comparison::CopyList(App& app) {
  GridWindow* doc = app.grid();
  if (!Active() || !doc) return;
  constexpr char kCaption[] = "Copy differences";
  // The list is built from the sides, not from the counter, so it does not depend on how far the
  // count has come.
  const DiffList list = FormatDiffList(*sides_, kDiffListLines, doc->grid.BaseAddress());
  if (list.lines == 0) {
    ShowUserMessage(list.failed ? "A file could not be read." : "The files are identical",
                    kCaption, MB_OK);
    return;
  }
  if (PutTextOnClipboard(app.mainWindow, list.text) != ClipboardTextResult::kPlaced) {
    ShowUserMessage("Could not copy the differences to the clipboard.", "Error", MB_OK);
    return;
  }
  if (list.more) {
    char text[96];
    std::snprintf(text, sizeof text, "Only the first %llu differences were copied.",
                  static_cast<unsigned long long>(kDiffListLines));
    ShowUserMessage(text, kCaption, MB_OK | MB_ICONINFORMATION);
  }
}

void Comparison::UpdateMenu(HMENU menu) const {
  if (!menu) return;
  for (UINT id : {IDM_NEXT_DIFFERENCE, IDM_PREVIOUS_DIFFERENCE, IDM_COPY_DIFFERENCES,
                  IDM_CLOSE_COMPARISON})
    EnableMenuItem(menu, id, MF_BYCOMMAND | (Active() ? MF_ENABLED : MF_GRAYED));
}

}  // namespace orvel
