// The process-wide handles and buffers of the shell.
#include "app/shell.h"

namespace orvel {

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
HWND gridFrame = nullptr;
HWND toolbar = nullptr;
HWND statusBar = nullptr;
char titleText[100] = {};
char className[100] = {};
char commandLineFile[260] = {};
WINDOWPLACEMENT mainPlacement = {};

}  // namespace orvel
