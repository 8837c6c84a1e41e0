// Comparison: the document against another file, in a second, read-only grid below the
// document's. The window code here reads the grids, calls the core's difference walk
// (core/analysis/compare.h) and shows what it found:
//   - the two grids scroll together, and the caret and selection of one show in the other;
//   - both paint the bytes that differ in the difference colour (GridWindow::comparedWith);
//   - F6 and Shift+F6 select the next and the previous run from the caret, and the status
//     bar's first part names it ("Difference 2 of 3") once the count is known;
//   - the count runs in timer slices on the main window (kCompareTimerId) with its progress in
//     the status bar's second part; Esc stops it, and an edit of the document recounts from
//     the edit's position on;
//   - Close (or Esc in the second grid) goes back to one grid.
// The second grid is made at the first comparison and hidden, with its file let go, when the
// comparison ends; it shows the other file from the start offset on, with the offset as its
// base address, so that both grids have the same rows.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/analysis/compare.h"

namespace orvel {

struct App;
class FileSource;
class GridWindow;

constexpr UINT_PTR kCompareTimerId = 0x0C0F;
constexpr UINT kCompareTimerMs = 10;
// The most lines that Copy differences puts on the clipboard.
constexpr uint64_t kDiffListLines = 10000;

class Comparison {
 public:
  Comparison() = default;
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;
  static constexpr int kCountPartWidth = 240;  // the status bar's part for the count

  bool Active() const { return sides_ != nullptr; }
  // Shows file (the other file) from offset on below the document and starts the count. The
  // comparison holds the file while it lasts, and the document knows it (Document::comparedFile)
  // so that a save onto it lets go of it too. False, after a message, when the second grid
  // cannot be made or the file cannot be read into it.
  bool Start(App& app, std::shared_ptr<FileSource> file, int64_t offset);
  void Close(App& app);
  // After a save of the document (the commands that save call it): a save onto the compared
  // file changed it, so the comparison reads it anew, from the same offset on. A save that
  // left it as it was gave it back, and nothing changes.
  void FollowSavedFile(App& app);

  void GoToNext(App& app);
  void GoToPrevious(App& app);
  void CopyList(App& app);
  // The count's timer slice.
  void OnTimer(App& app);
  // Esc while comparing: in the second grid it closes the comparison, elsewhere it stops a
  // count under way. True when the key was taken.
  bool TakeEscape(App& app, HWND focus);
  // Places the two grid frames in area (the main window's client area between its bars), the
  // document's above.
  void Layout(App& app, const RECT& area);
  // Enables the Edit items of a comparison.
  void UpdateMenu(HMENU menu) const;

  HWND frame() const { return frame_; }
  GridWindow* other() const;
  bool Counting() const { return counting_; }
  const DiffCounter* counter() const { return counter_.get(); }
  // How much one timer slice counts: blocks of stepBytes until sliceMs have passed. Tests
  // shrink them to see the count in several slices.
  int64_t stepBytes = int64_t{16} << 20;
  DWORD sliceMs = 30;

 private:
  bool MakeOtherGrid(App& app);
  void Follow(App& app, bool fromDocument);
  void FollowDocumentEdits(App& app, GridWindow& document);
  void StartCount(App& app);
  void StopCount(App& app);
  void ShowCountStatus(App& app);
  void GoTo(App& app, const DiffFind& found, bool forward);

  HWND frame_ = nullptr;
  std::shared_ptr<FileSource> file_;  // the other file, which its grid reads through
  std::unique_ptr<DiffSides> sides_;
  std::unique_ptr<DiffCounter> counter_;
  DiffRun shown_;  // the run F6 or Shift+F6 last selected
  uint64_t seenGeneration_ = 0;
  bool counting_ = false;
  bool stopped_ = false;
  bool following_ = false;  // one grid is being made to follow the other
  std::function<void()> documentObserver_;  // what the document's grid told before
  std::function<void()> otherObserver_;
};

}  // namespace orvel
