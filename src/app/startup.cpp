// Start-up of the program up to the message loop, and the loop itself.
#include <windows.h>
#include <commctrl.h>

#include "app/shell.h"
#include "core/command_line.h"
#include "dialogs/dialogs.h"
#include "grid/grid_window.h"
#include "resources/resource.h"

namespace orvel {

namespace {
HACCEL accelerators = nullptr;
}  // namespace

HWND RunStartup(HINSTANCE instance, const char* commandLine, bool showSplash) {
  mainWindow = gridFrame = toolbar = statusBar = nullptr;
  mainPlacement = {};

  // The About dialog stands as a splash until the main window is up.
  HWND splash = showSplash ? CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_ABOUT),
                                                GetDesktopWindow(), AboutDialogProc, 0)
                           : nullptr;
  if (splash) {
    ShowWindow(splash, SW_SHOW);
    UpdateWindow(splash);
  }
  commandLineFileTooLong = CommandLineFile(commandLine ? commandLine : "", commandLineFile,
                                           sizeof commandLineFile) == CommandLineName::kTooLong;

  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_BAR_CLASSES;
  InitCommonControlsEx(&icc);
  LoadStringA(instance, IDS_APP_TITLE, titleText, sizeof titleText);
  LoadStringA(instance, IDS_CLASS_NAME, className, sizeof className);

  ConvertLegacySettingsFile();  // before the main window's creation reads it
  HWND window = CreateMainWindow(instance);
  if (!window) {
    if (splash) DestroyWindow(splash);
    return nullptr;
  }
  GridWindow* g = AppGrid();
  SetMainTitle(g ? g->state().fileName : kUnnamedFile);
  // The stored placement also shows the window, in its stored state.
  if (!SetWindowPlacement(window, &mainPlacement)) ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
  if (splash) DestroyWindow(splash);
  FocusGridFrame();
  return window;
}

void DispatchAppMessage(MSG& msg) {
  // The accelerator's command goes to the window that received the keystroke, normally the
  // grid window.
  if (msg.hwnd && accelerators && TranslateAcceleratorA(msg.hwnd, accelerators, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

int RunMessageLoop() {
  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchAppMessage(msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace orvel
