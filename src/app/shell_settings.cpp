// The shell's part of the settings file: the main window's placement and the start
// directories of the Open and Save dialogs.
#include <windows.h>

#include "app/shell.h"
#include "files/files.h"

namespace orvel {

namespace {
constexpr char kWindowSection[] = "Window";
constexpr char kPlacementKey[] = "Placement";
constexpr char kDirSection[] = "Grid param";
constexpr char kOpenDirKey[] = "OpenInit";
constexpr char kSaveDirKey[] = "SaveInit";
constexpr char kDefaultDir[] = "C:\\";

// A stored placement that passed its checksum can still be hand-made nonsense; one that would
// hide the window or give it no size is not applied.
bool IsUsablePlacement(const WINDOWPLACEMENT& p) {
  const RECT& r = p.rcNormalPosition;
  constexpr LONG kLimit = 32767;
  return p.length == sizeof(WINDOWPLACEMENT) &&
         (p.showCmd == SW_SHOWNORMAL || p.showCmd == SW_SHOWMINIMIZED ||
          p.showCmd == SW_SHOWMAXIMIZED) &&
         r.left < r.right && r.top < r.bottom && r.left > -kLimit && r.top > -kLimit &&
         r.right < kLimit && r.bottom < kLimit;
}

WINDOWPLACEMENT CurrentPlacement(HWND window) {
  WINDOWPLACEMENT p = {};
  p.length = sizeof p;
  GetWindowPlacement(window, &p);
  return p;
}
}  // namespace

void ReadShellSettings(App& app, HWND window) {
  app.placement = CurrentPlacement(window);  // the fallback
  // The platform's reader may write into its destination even when the value is invalid.
  WINDOWPLACEMENT stored = app.placement;
  if (GetPrivateProfileStructA(kWindowSection, kPlacementKey, &stored, sizeof stored,
                               kSettingsFile) &&
      IsUsablePlacement(stored)) {
    app.placement = stored;
  }
  FileDialogs& d = app.fileDialogs;
  GetPrivateProfileStringA(kDirSection, kOpenDirKey, kDefaultDir, d.openStartDir,
                           sizeof d.openStartDir, kSettingsFile);
  GetPrivateProfileStringA(kDirSection, kSaveDirKey, kDefaultDir, d.saveStartDir,
                           sizeof d.saveStartDir, kSettingsFile);
}

void WriteShellSettings(App& app, HWND window) {
  app.placement = CurrentPlacement(window);
  WritePrivateProfileStructA(kWindowSection, kPlacementKey, &app.placement, sizeof app.placement,
                             kSettingsFile);
  WritePrivateProfileStringA(kDirSection, kOpenDirKey, app.fileDialogs.openStartDir,
                             kSettingsFile);
  WritePrivateProfileStringA(kDirSection, kSaveDirKey, app.fileDialogs.saveStartDir,
                             kSettingsFile);
}

}  // namespace orvel
