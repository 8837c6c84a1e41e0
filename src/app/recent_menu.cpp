// The recent-files list in the settings file and in the "Recent files" popup of the File menu.
// The list itself is the core's RecentFiles.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell.h"
#include "core/editor/grid_state.h"
#include "core/shell/recent_files.h"
#include "resources/resource.h"

namespace orvel {

namespace {
constexpr char kSection[] = "FileManager";
constexpr char kCountKey[] = "FileItemCount";
constexpr int kRecentMenuPosition = 8;  // in the File popup

void ItemKey(char (&key)[32], unsigned i) { std::snprintf(key, sizeof key, "FileItem%u", i); }
}  // namespace

// A count of 0 (or none stored) gives the placeholder; a count above the usual 15 gives that
// many entries until the next addition trims the list, up to kRecentReadLimit. A negative
// count is junk and counts as 0.
void ReadRecentFiles(RecentFiles& recent) {
  const int stored = static_cast<int>(GetPrivateProfileIntA(kSection, kCountKey, 0, kSettingsFile));
  const unsigned count = stored < 0 ? 0 : std::min(static_cast<unsigned>(stored), kRecentReadLimit);
  std::vector<std::string> entries;
  entries.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    char key[32];
    ItemKey(key, i);
    char path[kPathSize] = {};
    GetPrivateProfileStringA(kSection, key, "", path, sizeof path, kSettingsFile);
    entries.emplace_back(path);
  }
  recent.Load(std::move(entries));
}

void WriteRecentFiles(const RecentFiles& recent) {
  const std::vector<std::string>& entries = recent.entries();
  char count[16];
  std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(entries.size()));
  WritePrivateProfileStringA(kSection, kCountKey, count, kSettingsFile);
  for (unsigned i = 0; i < entries.size(); ++i) {
    char key[32];
    ItemKey(key, i);
    WritePrivateProfileStringA(kSection, key, entries[i].c_str(), kSettingsFile);
  }
}

void RebuildRecentMenu(const RecentFiles& recent, HWND window) {
  HMENU file = GetSubMenu(GetMenu(window), 0);
  if (!file) return;
  HMENU popup = CreatePopupMenu();
  for (size_t i = 0; i < recent.entries().size(); ++i) {
    const UINT grayed = (i == 0 && recent.HasPlaceholder()) ? MF_GRAYED : 0;
    AppendMenuA(popup, MF_STRING | grayed, IDM_RECENT_FIRST + i,
                recent.MenuText(i, kPathSize - 1).c_str());
  }
  // The popup that was there is destroyed by the menu.
  ModifyMenuA(file, kRecentMenuPosition, MF_BYPOSITION | MF_POPUP | MF_STRING,
              reinterpret_cast<UINT_PTR>(popup), "Recent files");
}

}  // namespace orvel
