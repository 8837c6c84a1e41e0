// Entry point: the start-up of the shell, then the message loop until the main window is gone.
#include <windows.h>

#include "app/shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (!orvel::RunStartup(instance, GetCommandLineA())) return 0;
  return orvel::RunMessageLoop();
}
