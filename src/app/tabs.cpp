// Tabs: the tab strip, the switch of the grid between documents, opening into tabs, closing
// them, the hand-over from a second start and the documents a start reopens.
#include "app/tabs.h"
#include "grid/structure_pane.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <set>

#include "app/shell.h"
#include "dialogs/dialogs.h"
#include "files/file_source.h"
#include "files/files.h"
#include "files/temp_spill_file.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kWindowSection[] = "Window";
constexpr char kSingleInstanceKey[] = "SingleInstance";
constexpr char kOpenSection[] = "Open files";
constexpr char kOpenCountKey[] = "Count";
constexpr char kOpenActiveKey[] = "Active";
constexpr unsigned kOpenReadLimit = 1000;  // stored entries read at most, whatever Count says

std::unique_ptr<GridDocument> NewGridPart() {
  auto part = std::make_unique<GridDocument>();
  part->bytes.SetSpillFileFactory(TempSpillFiles());
  return part;
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  return *base ? base : path;
}

std::string LabelOf(const App& app, DocumentId id) {
  std::string label = BaseName(DocumentFileName(app, id));
  if (DocumentModified(app, id)) label += " *";
  return label;
}

void SetItemText(HWND strip, int index, const std::string& text) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(strip, TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
}

FileKey KeyOf(const FileIdentity& identity) { return {identity.volume, identity.index}; }

// Whether an open takes the place of the active document (the untouched start document).
bool OpenTakesActive(const Tabs& t, const GridWindow& g) {
  return t.list.OpenReplacesActive({std::strcmp(g.state().fileName, kUnnamedFile) != 0,
                                    g.state().modified != 0,
                                    g.grid.CanUndo() || g.grid.CanRedo()});
}

// A new document at the end of the tabs, parked with an empty grid part.
DocumentId AddDocument(App& app, bool start) {
  Tabs& t = app.tabs;
  const DocumentId id = t.list.Add(start);
  t.parked[id].part = NewGridPart();
  if (t.strip && !t.batch) {
    std::string& label = t.labels[id] = LabelOf(app, id);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(label.c_str());
    SendMessageA(t.strip, TCM_INSERTITEMA, t.list.Count() - 1, reinterpret_cast<LPARAM>(&item));
  }
  return id;
}

// Takes a document out of the list and its tab off the strip; the active one afterwards.
DocumentId RemoveDocument(App& app, DocumentId id) {
  Tabs& t = app.tabs;
  const int index = t.list.IndexOf(id);
  const DocumentId next = t.list.Remove(id);
  t.labels.erase(id);
  if (t.strip && !t.batch && index >= 0) SendMessageA(t.strip, TCM_DELETEITEM, index, 0);
  return next;
}

// Shows id's content in the grid; the active document's content goes where id's was, and the
// two parked entries then change places, so each id keeps its own. The list is left to the
// caller (Activate, or ShowDuringCycle during a Ctrl+Tab walk).
void ShowParked(App& app, GridWindow& g, DocumentId from, DocumentId id) {
  if (app.comparison.Active()) app.comparison.Close(app);  // it compared the shown document
  ParkedDocument& to = app.tabs.parked[id];
  app.tabs.swapping = true;
  g.grid.SwapDocument(*to.part);
  app.tabs.swapping = false;
  std::swap(app.document, to.document);
  std::swap(app.structure, to.structure);
  if (from != id && app.tabs.parked.count(from)) {
    ParkedDocument& back = app.tabs.parked[from];
    std::swap(back.part, to.part);
    std::swap(back.document, to.document);
    std::swap(back.structure, to.structure);
  }
  // The pane shows the shown document's description, evaluated over its bytes, at its place.
  if (g.structure) g.structure->Rebuild();
}

// The title, the strip's selection and the active tab's label follow the shown document.
void FollowActive(App& app) {
  Tabs& t = app.tabs;
  if (GridWindow* g = app.grid()) SetMainTitle(app, g->state().fileName);
  if (!t.strip || t.batch) return;
  const int index = t.list.IndexOf(t.list.Active());
  if (SendMessageA(t.strip, TCM_GETCURSEL, 0, 0) != index)
    SendMessageA(t.strip, TCM_SETCURSEL, index, 0);
  RefreshActiveTab(app);
}

// Takes a document out without a question. The document shown next is the most recently
// used one; a last document closed leaves an empty "New file" start document.
void DropDocument(App& app, DocumentId id) {
  GridWindow* g = app.grid();
  Tabs& t = app.tabs;
  if (!g || !t.list.Contains(id)) return;
  if (t.list.Active() != id) {  // a parked one goes with its entry
    RemoveDocument(app, id);
    t.parked.erase(id);
    FollowActive(app);
    return;
  }
  if (t.list.Count() == 1) {
    const DocumentId fresh = AddDocument(app, true);
    t.parked[fresh].part->bytes.ResetToRun(kFreshBufferLength, kFreshByte);
  }
  const DocumentId next = RemoveDocument(app, id);
  ShowParked(app, *g, 0, next);  // the closed content is now next's parked entry
  t.parked[next].part = std::move(t.parked[id].part);
  t.parked[next].document = Document{};  // lets the closed document's file go
  t.parked.erase(id);
  t.list.Activate(next);
  FollowActive(app);
}

// A middle click on a tab closes it, as in browsers.
LRESULT OnStripMiddleClick(App& app, LPARAM lParam) {
  const BusyScope busy(app.tabs);
  TCHITTESTINFO hit = {};
  hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const int index = static_cast<int>(
      SendMessageA(app.tabs.strip, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (index >= 0) CloseDocument(app, app.tabs.list.AtIndex(static_cast<size_t>(index)));
  return 0;
}

LRESULT CALLBACK StripProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
  App& app = *reinterpret_cast<App*>(data);
  switch (message) {
    case WM_MBUTTONUP: return OnStripMiddleClick(app, lParam);
    case WM_NCDESTROY:
      RemoveWindowSubclass(strip, StripProc, 1);
      return DefSubclassProc(strip, message, wParam, lParam);
    default: return DefSubclassProc(strip, message, wParam, lParam);
  }
}

}  // namespace

const char* DocumentFileName(const App& app, DocumentId id) {
  if (id == app.tabs.list.Active()) {
    const GridWindow* g = app.grid();
    return g ? g->state().fileName : kUnnamedFile;
  }
  const auto it = app.tabs.parked.find(id);
  return it == app.tabs.parked.end() ? kUnnamedFile : it->second.part->view.fileName;
}

bool DocumentModified(const App& app, DocumentId id) {
  if (id == app.tabs.list.Active()) {
    const GridWindow* g = app.grid();
    return g && g->state().modified != 0;
  }
  const auto it = app.tabs.parked.find(id);
  return it != app.tabs.parked.end() && it->second.part->view.modified != 0;
}

bool CreateTabStrip(App& app, HWND window) {
  Tabs& t = app.tabs;
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_TAB_CLASSES;
  InitCommonControlsEx(&icc);
  t.strip = CreateWindowExA(0, WC_TABCONTROLA, "",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_TOOLTIPS | TCS_FOCUSNEVER,
                            0, 0, 100, 24, window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TAB_STRIP)),
                            app.instance, nullptr);
  if (!t.strip) return false;
  SetTabStripFont(app);
  SetWindowSubclass(t.strip, StripProc, 1, reinterpret_cast<DWORD_PTR>(&app));
  t.list.Activate(AddDocument(app, true));
  FollowActive(app);
  return true;
}

void SetTabStripFont(App& app) {
  if (!app.tabs.strip) return;
  HFONT font = app.barFont ? app.barFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(app.tabs.strip, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int TabStripHeight(const App& app) {
  if (!app.tabs.strip) return 0;
  RECT r = {0, 0, 400, 400};
  SendMessageA(app.tabs.strip, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r.top > 0 ? static_cast<int>(r.top) - 2 : 24;
}

void RefreshTabStrip(App& app) {
  Tabs& t = app.tabs;
  if (!t.strip || t.batch) return;
  SendMessageA(t.strip, TCM_DELETEALLITEMS, 0, 0);
  t.labels.clear();
  const std::vector<DocumentId>& order = t.list.Order();
  for (size_t i = 0; i < order.size(); ++i) {
    std::string& label = t.labels[order[i]] = LabelOf(app, order[i]);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(label.c_str());
    SendMessageA(t.strip, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(t.strip, TCM_SETCURSEL, t.list.IndexOf(t.list.Active()), 0);
}

void RefreshActiveTab(App& app) {
  Tabs& t = app.tabs;
  if (!t.strip || t.batch || t.swapping) return;
  const DocumentId id = t.list.Active();
  std::string label = LabelOf(app, id);
  std::string& shown = t.labels[id];
  if (label == shown) return;
  SetItemText(t.strip, t.list.IndexOf(id), label);
  shown = std::move(label);
}

bool SwitchToDocument(App& app, DocumentId id) {
  GridWindow* g = app.grid();
  Tabs& t = app.tabs;
  if (!g || !t.list.Contains(id)) return false;
  if (id != t.list.Active()) {
    ShowParked(app, *g, t.list.Active(), id);
    // Its file may have been changed by another program while it was parked.
    PostMessageA(app.mainWindow, kCheckFileMessage, 0, 0);
  }
  t.list.Activate(id);
  FollowActive(app);
  return true;
}

void CycleTabs(App& app, bool forward) {
  GridWindow* g = app.grid();
  Tabs& t = app.tabs;
  if (!g) return;
  const DocumentId id = t.list.CycleStep(forward);
  if (id != 0 && id != t.list.Active()) {
    ShowParked(app, *g, t.list.Active(), id);
    PostMessageA(app.mainWindow, kCheckFileMessage, 0, 0);
  }
  t.list.ShowDuringCycle(id);
  // A step that did not come from a held Ctrl (a command sent) ends the walk at once.
  if ((GetKeyState(VK_CONTROL) & 0x8000) == 0) t.list.EndCycle();
  FollowActive(app);
}

void EndTabCycle(App& app) { app.tabs.list.EndCycle(); }

void NoteDocumentFile(App& app) {
  const GridWindow* g = app.grid();
  if (!g) return;
  FileIdentity identity;
  const DocumentId id = app.tabs.list.Active();
  if (std::strcmp(g->state().fileName, kUnnamedFile) != 0 &&
      IdentityAt(g->state().fileName, identity)) {
    app.tabs.list.SetFile(id, KeyOf(identity));
    app.tabs.list.ClearStartDocument(id);
  } else {
    app.tabs.list.SetFile(id, std::nullopt);
  }
}

bool OpenFileInTab(App& app, const char* path, bool byExtension, bool addToRecent,
                   bool chosenReader) {
  GridWindow* g = app.grid();
  Tabs& t = app.tabs;
  if (!g) return false;
  const FileReader reader = byExtension ? FileReader::kByExtension : FileReader::kRaw;
  FileIdentity identity;
  if (IdentityAt(path, identity)) {
    if (const DocumentId open = t.list.FindFile(KeyOf(identity))) {
      SwitchToDocument(app, open);
      const FileFormat wanted = byExtension ? FormatForFileName(path) : FileFormat::kRaw;
      if (chosenReader && wanted != app.document.format) {
        if (!MayReplaceBuffer(app) || !OpenFileIntoGrid(app, path, reader, addToRecent))
          return false;
        NoteDocumentFile(app);
        FollowActive(app);
        return true;
      }
      if (addToRecent) AddRecentFile(app, path);
      FocusGridFrame(app);
      return true;
    }
  }
  const DocumentId before = t.list.Active();
  const bool replace = OpenTakesActive(t, *g);
  if (!replace) SwitchToDocument(app, AddDocument(app, false));
  const DocumentId id = t.list.Active();
  if (!OpenFileIntoGrid(app, path, reader, addToRecent)) {
    if (!replace) {
      DropDocument(app, id);
      SwitchToDocument(app, before);
    }
    return false;
  }
  NoteDocumentFile(app);
  t.list.ClearStartDocument(id);
  FollowActive(app);
  return true;
}

void NewDocumentTab(App& app) {
  GridWindow* g = app.grid();
  Tabs& t = app.tabs;
  if (!g) return;
  const DocumentId before = t.list.Active();
  const bool replace = OpenTakesActive(t, *g);
  if (!replace) {
    // The dialog offers the length of the document the user was on, as it did before tabs;
    // a run of fresh bytes costs no memory.
    const DocumentId fresh = AddDocument(app, false);
    t.parked[fresh].part->bytes.ResetToRun(g->grid.Length(), kFreshByte);
    SwitchToDocument(app, fresh);
  }
  const DocumentId id = t.list.Active();
  if (DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_NEW_SIZE), app.gridFrame,
                      NewSizeDialogProc, 0) == IDOK) {
    g->grid.SetFileName(kUnnamedFile);
    ResetDocument(*g, app.document);
    t.list.ClearStartDocument(id);
    t.list.SetFile(id, std::nullopt);
    FollowActive(app);
  } else if (!replace) {
    DropDocument(app, id);
    SwitchToDocument(app, before);
  }
  FocusGridFrame(app);
}

bool CloseDocument(App& app, DocumentId id) {
  GridWindow* g = app.grid();
  if (!g || !app.tabs.list.Contains(id)) return false;
  if (DocumentModified(app, id)) {
    SwitchToDocument(app, id);  // the question is about the document in view
    if (AskSaveChanges(*g, app.document, app.fileDialogs, app.gridFrame, true,
                       g->state().fileName) == SaveAnswer::kCancel) {
      RefreshActiveTab(app);
      return false;
    }
  }
  DropDocument(app, id);
  FocusGridFrame(app);
  return true;
}

bool MayCloseAllDocuments(App& app) {
  GridWindow* g = app.grid();
  Tabs& t = app.tabs;
  if (!g) return true;
  const DocumentId shown = t.list.Active();
  const bool several = t.list.Count() > 1;
  bool mayClose = true;
  const std::vector<DocumentId> order = t.list.Order();
  for (DocumentId id : order) {
    if (!DocumentModified(app, id)) continue;
    SwitchToDocument(app, id);
    if (AskSaveChanges(*g, app.document, app.fileDialogs, app.gridFrame, true,
                       several ? g->state().fileName : nullptr) == SaveAnswer::kCancel) {
      mayClose = false;
      break;
    }
  }
  SwitchToDocument(app, shown);
  return mayClose;
}

LRESULT OnTabStripNotify(App& app, NMHDR& notice) {
  Tabs& t = app.tabs;
  if (notice.hwndFrom == t.strip && notice.code == TCN_SELCHANGE) {
    const int index = static_cast<int>(SendMessageA(t.strip, TCM_GETCURSEL, 0, 0));
    SwitchToDocument(app, t.list.AtIndex(static_cast<size_t>(index)));
    FocusGridFrame(app);
    return 0;
  }
  if (notice.code == TTN_GETDISPINFOA &&
      notice.hwndFrom == reinterpret_cast<HWND>(SendMessageA(t.strip, TCM_GETTOOLTIPS, 0, 0))) {
    // The full path of the tab under the mouse (idFrom is its index).
    auto& info = reinterpret_cast<NMTTDISPINFOA&>(notice);
    const DocumentId id = t.list.AtIndex(static_cast<size_t>(notice.idFrom));
    CopyPath(t.tooltipText, id ? DocumentFileName(app, id) : "");
    info.lpszText = t.tooltipText;
    return 0;
  }
  return 0;
}


std::vector<CompareChoice> CompareChoices(const App& app) {
  std::vector<CompareChoice> choices;
  for (DocumentId id : app.tabs.list.Order()) {
    const char* name = DocumentFileName(app, id);
    if (id == app.tabs.list.Active() || std::strcmp(name, kUnnamedFile) == 0) continue;
    choices.push_back({name, !DocumentModified(app, id)});
  }
  return choices;
}

std::optional<std::string> ChooseComparedDocument(App& app) {
  const std::vector<CompareChoice> choices = CompareChoices(app);
  if (choices.empty()) return std::string();
  HMENU popup = CreatePopupMenu();
  if (!popup) return std::string();
  constexpr UINT kOther = 1;
  for (size_t i = 0; i < choices.size(); ++i) {
    const std::string text =
        choices[i].path + (choices[i].usable ? "" : "  (unsaved changes: save it first)");
    AppendMenuA(popup, MF_STRING | (choices[i].usable ? 0 : MF_GRAYED),
                kOther + 1 + i, text.c_str());
  }
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING, kOther, "Other file...");
  POINT at = {};
  GetCursorPos(&at);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, app.mainWindow, nullptr));
  DestroyMenu(popup);
  if (chosen == 0) return std::nullopt;
  if (chosen == kOther) return std::string();
  return choices[chosen - kOther - 1].path;
}

// ---- One instance ---------------------------------------------------------------------------

bool SingleInstanceWanted() {
  return GetPrivateProfileIntA(kWindowSection, kSingleInstanceKey, 1, kSettingsFile) != 0;
}

bool HandOverToRunningInstance(const char* className, const char* path) {
  HWND running = FindWindowA(className, nullptr);
  if (!running) return false;
  char full[kPathSize];
  const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  COPYDATASTRUCT data = {};
  data.dwData = kHandOverTag;
  data.cbData = n + 1;
  data.lpData = full;
  DWORD_PTR taken = 0;
  if (!SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                           SMTO_ABORTIFHUNG, 10000, &taken) ||
      taken != TRUE)
    return false;
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  SetForegroundWindow(running);
  return true;
}

LRESULT OnCopyData(App& app, HWND window, const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kHandOverTag || data->cbData == 0 || data->cbData > kPathSize ||
      !data->lpData)
    return FALSE;
  const char* text = static_cast<const char*>(data->lpData);
  if (!std::memchr(text, 0, data->cbData) || text[0] == 0) return FALSE;
  // Opened after the sender has its answer: the load may ask questions or show messages.
  app.tabs.handedOver.emplace_back(text);
  PostMessageA(window, kOpenHandedOverMessage, 0, 0);
  return TRUE;
}

void OpenHandedOverFiles(App& app) {
  KillTimer(app.mainWindow, kHandOverTimerId);
  if (app.tabs.handedOver.empty()) return;
  if (app.tabs.busy > 0 || !IsWindowEnabled(app.mainWindow)) {
    SetTimer(app.mainWindow, kHandOverTimerId, kHandOverRetryMs, nullptr);
    return;
  }
  const BusyScope busy(app.tabs);
  std::vector<std::string> paths;
  paths.swap(app.tabs.handedOver);
  for (const std::string& path : paths) OpenFileInTab(app, path.c_str(), false, false);
}

// ---- The next start ---------------------------------------------------------------------------

// The named documents in tab order, each with "Raw<i>=1" when it was read raw although its
// extension names a firmware format (Open bin file...), and the active one's index (-1: it is
// unnamed).
void WriteOpenDocuments(const App& app) {
  int active = -1;
  size_t count = 0;
  WritePrivateProfileStringA(kOpenSection, nullptr, nullptr, kSettingsFile);  // the old list
  char key[32];
  for (DocumentId id : app.tabs.list.Order()) {
    const char* name = DocumentFileName(app, id);
    if (std::strcmp(name, kUnnamedFile) == 0) continue;
    const bool isActive = id == app.tabs.list.Active();
    if (isActive) active = static_cast<int>(count);
    const FileFormat format =
        isActive ? app.document.format : app.tabs.parked.at(id).document.format;
    std::snprintf(key, sizeof key, "File%zu", count);
    WritePrivateProfileStringA(kOpenSection, key, name, kSettingsFile);
    if (format == FileFormat::kRaw && FormatForFileName(name) != FileFormat::kRaw) {
      std::snprintf(key, sizeof key, "Raw%zu", count);
      WritePrivateProfileStringA(kOpenSection, key, "1", kSettingsFile);
    }
    ++count;
  }
  std::snprintf(key, sizeof key, "%zu", count);
  WritePrivateProfileStringA(kOpenSection, kOpenCountKey, key, kSettingsFile);
  std::snprintf(key, sizeof key, "%d", active);
  WritePrivateProfileStringA(kOpenSection, kOpenActiveKey, key, kSettingsFile);
}

bool OpenDocumentsStored() {
  return GetPrivateProfileIntA(kOpenSection, kOpenCountKey, 0, kSettingsFile) > 0;
}

void ReopenDocuments(App& app) {
  GridWindow* g = app.grid();
  if (!g) return;
  const unsigned count = std::min<unsigned>(
      GetPrivateProfileIntA(kOpenSection, kOpenCountKey, 0, kSettingsFile), kOpenReadLimit);
  if (count == 0) return;
  const int storedActive = static_cast<int>(
      GetPrivateProfileIntA(kOpenSection, kOpenActiveKey, -1, kSettingsFile));
  std::vector<std::string> stored;
  std::set<std::string> raw;  // read raw, whatever their extension says
  char key[32];
  char path[kPathSize];
  for (unsigned i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "File%u", i);
    GetPrivateProfileStringA(kOpenSection, key, "", path, sizeof path, kSettingsFile);
    stored.emplace_back(path);
    std::snprintf(key, sizeof key, "Raw%u", i);
    if (GetPrivateProfileIntA(kOpenSection, key, 0, kSettingsFile) != 0) raw.insert(path);
  }
  // The active document was the start-up's own load (the stored image's file); it is one of
  // these, found again by its identity.
  const ReopenPlan plan = PlanReopen(stored, storedActive, [](const std::string& p) {
    return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES;
  });
  Tabs& t = app.tabs;
  const DocumentId startActive = t.list.Active();
  std::vector<DocumentId> ids;
  t.batch = true;
  for (const std::string& p : plan.paths) {
    // The stored active file was loaded raw by the start itself: one with another reader is
    // read again with it.
    if (OpenFileInTab(app, p.c_str(), raw.count(p) == 0, false, true))
      ids.push_back(t.list.Active());
  }
  t.batch = false;
  for (size_t i = 0; i < ids.size(); ++i) t.list.MoveTo(ids[i], i);
  if (storedActive >= 0 && plan.activeIndex >= 0 &&
      static_cast<size_t>(plan.activeIndex) < ids.size()) {
    SwitchToDocument(app, ids[static_cast<size_t>(plan.activeIndex)]);
  } else {
    SwitchToDocument(app, t.list.Contains(startActive) ? startActive : t.list.Active());
  }
  RefreshTabStrip(app);
  if (!plan.missing.empty())
    ShowUserMessage(MissingFilesMessage(plan.missing).c_str(), "Open files",
                    MB_OK | MB_ICONWARNING);
}

}  // namespace orvel
