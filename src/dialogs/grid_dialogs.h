// The grid's dialogs: the GridOwner that runs the Settings and Fill selection dialogs for the
// grid's own commands, the Checksums dialog over the grid, and what those dialogs remember
// from one opening to the next during the run. The application owns one and passes it to
// CreateGridFrame.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include <cstddef>
#include <cstdint>

#include "core/shell/buffer_size.h"
#include "grid/grid_owner.h"

namespace orvel {

// Kept for the run, never saved.
struct GridDialogMemory {
  char fillValueText[4] = "00";     // the last value used with Fill, Xor, Or or And
  COLORREF customColors[16] = {};   // the colour chooser's custom colours
  char insertCountText[32] = "1";   // the Insert bytes dialog's last count and value
  char insertValueText[8] = "00";
};

class GridDialogs final : public GridOwner {
 public:
  bool RunSettingsDialog(GridWindow& g) override;
  void RunFillDialog(GridWindow& g) override { RunFill(g); }
  // The Fill selection dialog's result: the id of the button that closed it.
  INT_PTR RunFill(GridWindow& g);
  // Tools > Checksums... (dialog 220) over g, owned by owner; registers the progress bar
  // class first. Its result: the id of the button that closed it.
  INT_PTR RunChecksums(HWND owner, GridWindow& g);
  // Tools > Statistics... (dialog 320) over the same range as the checksums, with the same
  // steps for a long range.
  INT_PTR RunStatistics(HWND owner, GridWindow& g);
  // Tools > Strings... (dialog 321): runs of text in the file or the selection, listed as the
  // scan goes; a click on one selects it in the grid. "Export..." hands the list's text to
  // exportText (the shell's Save dialog and safe write), when set.
  INT_PTR RunStrings(HWND owner, GridWindow& g);
  std::function<void(HWND owner, const std::string& text)> exportText;
  // Edit > Insert bytes... (dialog 231) for g, owned by owner: true on OK with fields that
  // can be taken, which *request then holds; false on Cancel.
  bool RunInsertBytes(HWND owner, GridWindow& g, InsertRequest* request);

  GridDialogMemory memory;
  // Ranges longer than checksumsProgressLimit (64 MiB) are computed in steps of
  // checksumsStepBytes (1 MiB) from a timer, with a progress bar and Cancel; each timer tick
  // computes for about checksumsStepBudgetMs (40 ms, at least one step) before the dialog's
  // messages get their turn. Tests shrink them to see progress and Cancel on small buffers.
  int64_t checksumsProgressLimit = int64_t{64} << 20;
  size_t checksumsStepBytes = size_t{1} << 20;
  unsigned checksumsStepBudgetMs = 40;
};

}  // namespace orvel
