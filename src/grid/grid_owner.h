// GridOwner: what the grid asks of the code that created it. Two of the grid's own commands
// open dialogs, and dialogs sit in a layer above the grid; the owner runs them. The grid
// works without an owner: those two commands then do nothing.
#pragma once

namespace orvel {

class GridWindow;

class GridOwner {
 public:
  virtual ~GridOwner() = default;

  // Command 32780 "Settings": the Settings dialog, owned by the grid window. True when it
  // ended with OK; the grid then rebuilds its metrics and atlas and lays itself out again.
  virtual bool RunSettingsDialog(GridWindow& g) = 0;
  // Command 32789 "Fill selection": the Fill selection dialog, owned by the grid window. Its
  // result does not matter; the grid takes the focus back afterwards.
  virtual void RunFillDialog(GridWindow& g) = 0;
};

}  // namespace orvel
