// The shell's part of the settings file: the main window's placement and the start
// directories of the Open and Save dialogs.
#include <windows.h>

#include <vector>

#include "app/shell.h"
#include "core/shell/command_line.h"
#include "core/shell/placement.h"
#include "files/files.h"

namespace orvel {

namespace {
constexpr char kWindowSection[] = "Window";
constexpr char kPlacementKey[] = "Placement";
constexpr char kDirSection[] = "Grid param";
constexpr char kOpenDirKey[] = "OpenInit";
constexpr char kSaveDirKey[] = "SaveInit";
constexpr char kDefaultDir[] = "C:\\";
constexpr char kStructureSection[] = "Structure";
constexpr char kStructurePathKey[] = "StructurePath";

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

Rect ToCoreRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToPlatformRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info))
    reinterpret_cast<std::vector<Rect>*>(list)->push_back(ToCoreRect(info.rcWork));
  return TRUE;
}

// A stored rectangle that would show on no monitor (as large as the platform lets a window
// be) is moved onto the work area of the nearest monitor.
void KeepOnScreen(WINDOWPLACEMENT& p) {
  std::vector<Rect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  const Rect shown = LimitWindowSize(ToCoreRect(p.rcNormalPosition),
                                     GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK));
  if (areas.empty() || TouchesAnyArea(shown, areas.data(), areas.size())) return;
  const RECT where = ToPlatformRect(shown);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromRect(&where, MONITOR_DEFAULTTONEAREST), &info)) return;
  p.rcNormalPosition = ToPlatformRect(MoveOntoArea(shown, ToCoreRect(info.rcWork)));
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
    KeepOnScreen(stored);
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

std::string ReadDescriptionsFolder() {
  char folder[kPathSize] = {};
  GetPrivateProfileStringA(kStructureSection, kStructurePathKey, "", folder, sizeof folder,
                           kSettingsFile);
  return folder;
}

std::string DescriptionsFolderFor(const CommandLineOptions& options) {
  return options.descriptionsFolder.empty() ? ReadDescriptionsFolder() : options.descriptionsFolder;
}

void WriteDescriptionsFolder(const std::string& folder) {
  WritePrivateProfileStringA(kStructureSection, kStructurePathKey, folder.c_str(), kSettingsFile);
}

}  // namespace orvel
