// The grid's dialogs: the GridOwner that runs the Settings and Fill selection dialogs for the
// grid's own commands, and what those dialogs remember from one opening to the next during
// the run. The application owns one and passes it to CreateGridFrame.
#pragma once

#include <windows.h>

#include "grid/grid_owner.h"

namespace orvel {

// Kept for the run, never saved.
struct GridDialogMemory {
  char fillValueText[4] = "00";     // the last value used with Fill, Xor, Or or And
  COLORREF customColors[16] = {};   // the colour chooser's custom colours
};

class GridDialogs final : public GridOwner {
 public:
  bool RunSettingsDialog(GridWindow& g) override;
  void RunFillDialog(GridWindow& g) override { RunFill(g); }
  // The Fill selection dialog's result: the id of the button that closed it.
  INT_PTR RunFill(GridWindow& g);

  GridDialogMemory memory;
};

}  // namespace orvel
