// Entry point: the start-up of the shell, then the message loop until the main window is gone.
// The entry point owns the App, the program's state for the run.
#include <windows.h>

#include "app/shell.h"
#include "core/shell/command_line.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // -json: writes a structure tree and ends, without a window.
  if (!orvel::ParseCommandLine(GetCommandLineA()).jsonOutput.empty())
    return orvel::RunStructureExport(GetCommandLineA());
  orvel::App app;
  if (!orvel::RunStartup(app, instance, GetCommandLineA())) return 0;
  return orvel::RunMessageLoop(app);
}
