// Tools > Structure and View > Structure: choosing a description (Open, the recent ones, the
// ones of the descriptions folder for the document's extension), closing it, copying from the
// pane and exporting the tree as JSON with its progress in the status bar; the -ksy: start-up
// description; the recent descriptions' settings key.
#include <windows.h>
#include <commdlg.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "app/shell.h"
#include "core/structure_pane/description_catalog.h"
#include "files/description_files.h"
#include "grid/grid_window.h"
#include "grid/structure_pane.h"
#include "grid/settings_file.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kStructureSection[] = "Structure";
constexpr char kRecentDescriptionsKey[] = "RecentDescriptions";
constexpr char kCaption[] = "Structure";
// The descriptions folder is looked through this deep and for at most this many files.
constexpr int kFolderDepth = 4;
constexpr size_t kFolderFiles = 4000;

// Writes into part 0 of the status bar and does nothing while the bar does not exist.
void SetStatus(App& app, const std::string& text) {
  if (app.statusBar) SendMessageA(app.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// With no grid, or with its structure pane hidden, the item is unchecked.
void CheckViewItem(App& app) {
  GridWindow* g = app.grid();
  CheckMenuItem(GetMenu(app.mainWindow), IDM_STRUCTURE_VIEW,
                MF_BYCOMMAND | (g && IsStructureShown(*g) ? MF_CHECKED : MF_UNCHECKED));
}

// The popup of menu that holds the command id, searched through its popups.
HMENU PopupWith(HMENU menu, UINT id) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    // The result is the popup that holds the item directly, not one above it. GetMenuItemID gives
    // -1 for an item that opens a popup, so such an item does not match here and is searched
    // through GetSubMenu instead.
    if (GetMenuItemID(menu, i) == id) return menu;
    if (HMENU sub = GetSubMenu(menu, i))
      if (HMENU found = PopupWith(sub, id)) return found;
  }
  return nullptr;
}

// Replaces the whole content of popup. An empty list still leaves one grayed item with the
// placeholder's id: PopupWith finds a popup by an item in it, so an empty one could not be found
// again.
void FillPopup(HMENU popup, const std::vector<std::string>& paths, UINT first, UINT placeholder,
               const char* emptyText) {
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  if (paths.empty()) {
    AppendMenuA(popup, MF_STRING | MF_GRAYED, placeholder, emptyText);
    return;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    // The first path, say C:\a.ksy, becomes "&1 C:\a.ksy" with the command id first + 0. The
    // command handler subtracts first again to get the index into the list.
    std::string text = "&" + std::to_string(i + 1) + " " + paths[i];
    AppendMenuA(popup, MF_STRING, first + UINT(i), text.c_str());
  }
}

// The .ksy files under folder whose meta/file-extension is extension.
void FindDescriptions(const std::string& folder, const std::string& extension, int depth,
                      std::vector<std::string>& found, size_t& looked) {
  // The folder itself is depth 0, so subfolders down to depth 4 are read and those at depth 5 are
  // not. looked is shared by the whole recursion, which makes the file limit one for the entire
  // tree and not one for each folder.
  if (folder.empty() || depth > kFolderDepth || looked > kFolderFiles) return;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  PlatformDescriptionFiles files;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      FindDescriptions(path, extension, depth + 1, found, looked);
      continue;
    }
    // Only .ksy files are counted, because the extension is tested first. File 4001 raises looked
    // above the limit and is not read; from then on this loop skips every .ksy file and deeper
    // calls return at once.
    if (ksy::ExtensionOf(name) != "ksy" || ++looked > kFolderFiles) continue;
    std::string text, reason;
    // A description that cannot be read is left out without a message; the reason is dropped.
    if (!files.Read(path, &text, &reason)) continue;
    for (const std::string& e : ksy::FileExtensionsOf(text)) {
      // The size test leaves one command id for each entry: with LAST - FIRST = 9, the tenth path
      // is still added at size 9 and an eleventh is refused. The break keeps a description that
      // names the extension twice from being listed twice.
      if (e == extension && found.size() <= IDM_STRUCTURE_APPLY_LAST - IDM_STRUCTURE_APPLY_FIRST) {
        found.push_back(path);
        break;
      }
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

// Gives nullopt when the dialog is cancelled or fails; the caller then does nothing.
std::optional<std::string> ChooseDescription(HWND owner) {
  char path[kPathSize] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Structure descriptions (*.ksy)\0*.ksy\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrTitle = "Open description";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&ofn)) return std::nullopt;
  return std::string(path);
}

std::optional<std::string> ChooseJsonFile(HWND owner) {
  char path[kPathSize] = "structure.json";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "JSON files (*.json)\0*.json\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  // Added when the user types a name without an extension: "tree" becomes "tree.json".
  ofn.lpstrDefExt = "json";
  ofn.lpstrTitle = "Export as JSON";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&ofn)) return std::nullopt;
  return std::string(path);
}

// Writes the export into a file beside the target and puts it in the target's place when it
// is whole, so a stopped or failed export leaves the old file as it was.
class ExportFile {
 public:
  // For a target out.json the data goes to out.json.part, in the same folder and so normally on
  // the same volume, where the final move is a plain rename. CREATE_ALWAYS empties a part file
  // left over from before.
  explicit ExportFile(const std::string& target) : target_(target), part_(target + ".part") {
    file_ = CreateFileA(part_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // A handle still open here means that Finish did not get as far as closing it, so the part file
  // is incomplete and is removed. It must be closed first: it was opened without sharing, which
  // would make the deletion fail.
  ~ExportFile() {
    if (file_ != INVALID_HANDLE_VALUE) {
      CloseHandle(file_);
      DeleteFileA(part_.c_str());
    }
  }
  bool open() const { return file_ != INVALID_HANDLE_VALUE; }
  // Collects text and writes it out once 1 MiB has gathered. True may therefore mean only that the
  // text is buffered; a disk error can show up as late as Finish.
  bool Write(std::string_view text) {
    buffer_.append(text);
    return buffer_.size() < (size_t{1} << 20) || Flush();
  }
  bool Flush() {
    DWORD written = 0;
    const bool ok = buffer_.empty() ||
                    (WriteFile(file_, buffer_.data(), DWORD(buffer_.size()), &written, nullptr) &&
                     written == buffer_.size());
    if (!ok) error_ = GetLastError();
    buffer_.clear();
    return ok;
  }
  bool Finish() {
    if (!Flush()) return false;
    CloseHandle(file_);
    // Tells the destructor that there is nothing left to close or delete.
    file_ = INVALID_HANDLE_VALUE;
    if (MoveFileExA(part_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error_ = GetLastError();
    DeleteFileA(part_.c_str());
    return false;
  }
  // Stays 0 when the export was merely stopped, which is how ExportJsonFile tells a stop from a
  // failed write or move.
  DWORD error() const { return error_; }

 private:
  std::string target_, part_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string buffer_;
  DWORD error_ = 0;
};

// Runs on the window's own thread and returns only when the export is over. Meanwhile progress
// handles the messages, so commands can arrive in the middle of it; app.structureExport is what
// makes ApplyDescription and RunStructureCommand refuse them.
void ExportJsonFile(App& app, GridWindow& g) {
  ksy::StructureSession& session = app.structure;
  if (!session.Applied()) return;
  const std::optional<std::string> path = ChooseJsonFile(app.mainWindow);
  if (!path) return;
  ExportFile out(*path);
  if (!out.open()) {
    ShowUserMessage(("Can not write " + *path + ": " + SystemReason(GetLastError())).c_str(),
                    kCaption, MB_OK | MB_ICONERROR);
    return;
  }
  // The export has a tree of its own, so that the pane's tree may be evaluated again while
  // it runs; an edit of the bytes stops it.
  const ksy::StoreReader reader(g.grid.bytes());
  const ksy::Tree tree(session.shared(), reader);
  // Compared again after each round of messages, since a dispatched message may have edited the
  // bytes.
  const uint64_t generation = g.grid.bytes().Generation();
  app.structureExport = StructureExportState::kRunning;
  DWORD lastPump = GetTickCount();
  bool changed = false;
  const auto progress = [&](int64_t nodes) {
    // Messages are handled at most once in 50 ms, so that the export is not slowed by every node.
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it is
    // 32.
    if (GetTickCount() - lastPump < 50) return app.structureExport == StructureExportState::kRunning;
    lastPump = GetTickCount();
    SetStatus(app, "Exporting the structure: " + std::to_string(nodes) + " nodes (Esc stops)");
    // The window keeps painting and taking keys meanwhile; Esc stops the export.
    MSG msg;
    while (app.structureExport == StructureExportState::kRunning &&
           PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PeekMessageA has taken WM_QUIT off the queue; it is posted again so that RunMessageLoop
        // still sees it and ends.
        PostQuitMessage(int(msg.wParam));
        app.structureExport = StructureExportState::kStopped;
        break;
      }
      // Taken before DispatchAppMessage, where an open search dialog or a comparison could use up
      // the Esc.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        app.structureExport = StructureExportState::kStopped;
        break;
      }
      DispatchAppMessage(app, msg);
    }
    if (g.grid.bytes().Generation() != generation) {
      changed = true;
      return false;
    }
    return app.structureExport == StructureExportState::kRunning;
  };
  const bool whole = ksy::ExportJson(tree, [&](std::string_view text) { return out.Write(text); },
                                     progress);
  // Must be read before the state goes back to idle on the next line, which allows structure
  // commands again.
  const bool closeAfter = app.structureExport == StructureExportState::kStoppedForClose;
  app.structureExport = StructureExportState::kIdle;
  // Finish is reached only for a whole tree. Otherwise the part file is left to the destructor of
  // out, and the target is not touched.
  if (whole && out.Finish()) {
    SetStatus(app, "The structure was exported to " + *path);
  } else if (out.error() != 0) {
    ShowUserMessage(("Can not write " + *path + ": " + SystemReason(out.error())).c_str(), kCaption,
                    MB_OK | MB_ICONERROR);
  } else if (changed) {
    ShowUserMessage("The bytes changed during the export; it was stopped and nothing was written.",
                    kCaption, MB_OK | MB_ICONWARNING);
  } else {
    SetStatus(app, "The export was stopped; nothing was written.");
  }
  // Posted rather than sent, so the close is handled after this function has returned and its tree
  // and files are gone.
  if (closeAfter) PostMessageA(app.mainWindow, WM_CLOSE, 0, 0);
}

void ShowPane(App& app, GridWindow& g, bool show) {
  ShowStructure(g, show);
  CheckViewItem(app);
}

}  // namespace

void ReadRecentDescriptions(App& app) {
  char stored[8 * kPathSize] = {};
  GetPrivateProfileStringA(kStructureSection, kRecentDescriptionsKey, "", stored, sizeof stored,
                           kSettingsFile);
  app.recentDescriptions = ksy::SplitRecentDescriptions(stored);
}

void WriteRecentDescriptions(const App& app) {
  WritePrivateProfileStringA(kStructureSection, kRecentDescriptionsKey,
                             ksy::JoinRecentDescriptions(app.recentDescriptions).c_str(),
                             kSettingsFile);
}

// Loads first and touches the recent list and the pane only on success. Returns false without a
// message when there is no pane or an export is under way.
bool ApplyDescription(App& app, const std::string& path) {
  GridWindow* g = app.grid();
  if (!g || !g->structure || app.structureExport != StructureExportState::kIdle) return false;
  PlatformDescriptionFiles files;
  ksy::LoadError error;
  if (!app.structure.Load(path, files, app.descriptionsFolder, &error)) {
    ShowUserMessage(error.Text().c_str(), kCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  ksy::AddRecentDescription(app.recentDescriptions, path);
  g->structure->SetSession(&app.structure);
  ShowPane(app, *g, true);
  return true;
}

void ApplyStartupDescription(App& app) {
  const std::string description = TakeStartupDescription(app);
  if (!description.empty()) ApplyDescription(app, description);
}

void UpdateStructureMenu(App& app, HWND window) {
  HMENU menu = GetMenu(window);
  CheckViewItem(app);
  const bool applied = app.structure.Applied();
  for (UINT id : {IDM_STRUCTURE_CLOSE, IDM_STRUCTURE_COPY_VALUE, IDM_STRUCTURE_COPY_PATH,
                  IDM_STRUCTURE_EXPORT})
    EnableMenuItem(menu, id, MF_BYCOMMAND | (applied ? MF_ENABLED : MF_GRAYED));
  // The popup holds either the placeholder or real entries, depending on the last fill, so it is
  // looked for by both ids.
  if (HMENU recent = PopupWith(menu, IDM_STRUCTURE_RECENT_NULL))
    FillPopup(recent, app.recentDescriptions, IDM_STRUCTURE_RECENT_FIRST, IDM_STRUCTURE_RECENT_NULL,
              "(none)");
  else if (HMENU recentAgain = PopupWith(menu, IDM_STRUCTURE_RECENT_FIRST))
    FillPopup(recentAgain, app.recentDescriptions, IDM_STRUCTURE_RECENT_FIRST,
              IDM_STRUCTURE_RECENT_NULL, "(none)");
}

void UpdateStructurePopup(App& app, HMENU popup) {
  // Only the Apply popup, when it opens: the descriptions folder is read then, not on every
  // menu of the bar.
  if (popup != PopupWith(popup, IDM_STRUCTURE_APPLY_NULL) &&
      popup != PopupWith(popup, IDM_STRUCTURE_APPLY_FIRST))
    return;
  app.applyCandidates.clear();
  if (GridWindow* g = app.grid()) {
    // A name without an extension skips the search, and the popup then shows only the placeholder.
    const std::string extension = ksy::ExtensionOf(g->state().fileName);
    size_t looked = 0;
    if (!extension.empty())
      FindDescriptions(app.descriptionsFolder, extension, 0, app.applyCandidates, looked);
  }
  FillPopup(popup, app.applyCandidates, IDM_STRUCTURE_APPLY_FIRST, IDM_STRUCTURE_APPLY_NULL,
            "(none for this file)");
}

// True means that the id belongs to this menu, even when nothing could be done. The range test
// relies on all structure ids lying between OPEN and APPLY_LAST.
bool RunStructureCommand(App& app, HWND window, UINT id) {
  const bool ours = (id >= IDM_STRUCTURE_OPEN && id <= IDM_STRUCTURE_APPLY_LAST);
  if (!ours) return false;
  GridWindow* g = app.grid();
  if (!g || !g->structure) return true;
  if (app.structureExport != StructureExportState::kIdle) {
    MessageBeep(MB_OK);  // one export at a time, and its tree stays as it is meanwhile
    return true;
  }
  if (id >= IDM_STRUCTURE_RECENT_FIRST && id <= IDM_STRUCTURE_RECENT_LAST) {
    const size_t i = id - IDM_STRUCTURE_RECENT_FIRST;
    // A copy is passed because ApplyDescription takes a reference and then changes this very list,
    // where the string lives.
    if (i < app.recentDescriptions.size()) ApplyDescription(app, std::string(app.recentDescriptions[i]));
    return true;
  }
  if (id >= IDM_STRUCTURE_APPLY_FIRST && id <= IDM_STRUCTURE_APPLY_LAST) {
    const size_t i = id - IDM_STRUCTURE_APPLY_FIRST;
    // The index refers to the list as it was when the Apply popup last opened, which is why the
    // candidates are kept in app.
    if (i < app.applyCandidates.size()) ApplyDescription(app, std::string(app.applyCandidates[i]));
    return true;
  }
  switch (id) {
    case IDM_STRUCTURE_OPEN:
      if (const std::optional<std::string> path = ChooseDescription(window)) ApplyDescription(app, *path);
      break;
    case IDM_STRUCTURE_CLOSE:
      app.structure.Close();
      g->structure->SetSession(&app.structure);
      break;
    case IDM_STRUCTURE_VIEW: ShowPane(app, *g, !IsStructureShown(*g)); break;
    case IDM_STRUCTURE_COPY_VALUE: g->structure->CopySelected(false); break;
    case IDM_STRUCTURE_COPY_PATH: g->structure->CopySelected(true); break;
    case IDM_STRUCTURE_EXPORT: ExportJsonFile(app, *g); break;
    default: break;
  }
  return true;
}

}  // namespace orvel
