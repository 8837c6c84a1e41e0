// Start-up of the program up to the message loop, and the loop itself.
#include <windows.h>
#include <commctrl.h>

#include "app/shell.h"
#include "core/shell/command_line.h"
#include "dialogs/dialogs.h"
#include "grid/grid_window.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// The About dialog stands as a splash until the main window is up; none when not wanted.
HWND ShowSplash(HINSTANCE instance, bool wanted) {
  if (!wanted) return nullptr;
  HWND splash = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_ABOUT), GetDesktopWindow(),
                                   AboutDialogProc, 0);
  if (splash) {
    ShowWindow(splash, SW_SHOW);
    UpdateWindow(splash);
  }
  return splash;
}

void InitBars() {
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_BAR_CLASSES;
  InitCommonControlsEx(&icc);
}

}  // namespace

HWND RunStartup(App& app, HINSTANCE instance, const char* commandLine, bool showSplash) {
  app.commandLineFileTooLong =
      CommandLineFile(commandLine ? commandLine : "", app.commandLineFile,
                      sizeof app.commandLineFile) == CommandLineName::kTooLong;
  LoadStringA(instance, IDS_APP_TITLE, app.titleText, sizeof app.titleText);
  LoadStringA(instance, IDS_CLASS_NAME, app.className, sizeof app.className);
  // One instance: a file named while the program already runs opens there, in a new tab.
  if (app.commandLineFile[0] != 0 && SingleInstanceWanted() &&
      HandOverToRunningInstance(app.className, app.commandLineFile)) {
    app.handedOver = true;
    return nullptr;
  }
  HWND splash = ShowSplash(instance, showSplash);
  InitBars();

  ConvertLegacySettingsFile();  // before the main window's creation reads it
  const CommandLineOptions options = ParseCommandLine(commandLine ? commandLine : "");
  app.startupDescription = options.description;
  app.descriptionsFolder = DescriptionsFolderFor(options);
  HWND window = CreateMainWindow(app, instance);
  if (!window) {
    if (splash) DestroyWindow(splash);
    return nullptr;
  }
  GridWindow* g = app.grid();
  SetMainTitle(app, g ? g->state().fileName : kUnnamedFile);
  // The stored placement also shows the window, in its stored state.
  if (!SetWindowPlacement(window, &app.placement)) ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  app.accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
  if (splash) DestroyWindow(splash);
  FocusGridFrame(app);
  return window;
}

std::string TakeStartupDescription(App& app) {
  std::string description;
  description.swap(app.startupDescription);
  return description;
}

void DispatchAppMessage(App& app, MSG& msg) {
  // The open Find or Replace dialog takes its own keys (Tab, Enter, Esc, F3).
  if (app.searchDialogs.HandleMessage(msg)) return;
  // Esc while comparing stops the count or, in the other file's grid, ends the comparison.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE &&
      app.comparison.TakeEscape(app, msg.hwnd))
    return;
  // The release of Ctrl ends a Ctrl+Tab walk: the document reached becomes the recent one.
  if (msg.message == WM_KEYUP && msg.wParam == VK_CONTROL) EndTabCycle(app);
  // The accelerator's command goes to the window that received the keystroke, normally the
  // grid window.
  if (msg.hwnd && app.accelerators && TranslateAcceleratorA(msg.hwnd, app.accelerators, &msg))
    return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

int RunMessageLoop(App& app) {
  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchAppMessage(app, msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace orvel
