// Tabs: several documents in one main window. The one grid shows the active document; every
// other document waits parked (its grid part and its Document) under the id the core's
// DocumentList gave it, and a switch exchanges the two (Grid::SwapDocument).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/editor/grid_document.h"
#include "core/editor/grid_state.h"
#include "core/tabs/document_list.h"
#include "core/structure_pane/structure_session.h"
#include "files/document.h"

namespace orvel {

struct App;

// A document's parked part. For the active document it holds nothing of it (an empty grid
// part and Document, kept for the next switch): its content is in the grid and app.document.
struct ParkedDocument {
  std::unique_ptr<GridDocument> part;
  Document document;
  // Its structure description and the user's place in the pane; its tree is made again over
  // the grid's bytes when the document is shown.
  ksy::StructureSession structure;
};

struct Tabs {
  DocumentList list;
  std::map<DocumentId, ParkedDocument> parked;  // one per open document
  HWND strip = nullptr;  // SysTabControl32, id IDC_TAB_STRIP
  bool batch = false;    // several files are being opened: the strip is redrawn once after
  // Each tab's label as last shown, so that only a changed name or modified mark is redrawn.
  std::map<DocumentId, std::string> labels;
  // The grid is taking another document in: what it shows is not yet the active one's.
  bool swapping = false;
  // A command, a close or a question is under way (its message box runs a message loop): a
  // file handed over meanwhile waits, so that no document changes under it.
  int busy = 0;
  // Files another start handed over (WM_COPYDATA), opened once the hand-over has returned.
  std::vector<std::string> handedOver;
  char tooltipText[kPathSize] = {};  // the tooltip reads it after the notice returns
};

// Marks the main window's work under way for as long as it lives (Tabs::busy).
class BusyScope {
 public:
  explicit BusyScope(Tabs& tabs) : tabs_(tabs) { ++tabs_.busy; }
  ~BusyScope() { --tabs_.busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Tabs& tabs_;
};

// The strip (a child of the main window) and the start document; false when the strip could
// not be made.
bool CreateTabStrip(App& app, HWND window);
// The bars' font (App::barFont, the platform's while there is none) for the strip: at its
// creation and after a change of resolution, before the old font goes.
void SetTabStripFont(App& app);
// The strip's height for its font: the row of tabs without a display area below it.
int TabStripHeight(const App& app);
// The document shown in the grid becomes id's; false when id is not open.
bool SwitchToDocument(App& app, DocumentId id);
// Opens path in a new tab, or in place of the untouched start document, or switches to the
// tab that holds the same file already. With chosenReader (Open... and Open bin file...), a
// file open under the other reader is read again with the one chosen, in its tab, after the
// save question. False (nothing new open, the active tab as before) when the load failed.
bool OpenFileInTab(App& app, const char* path, bool byExtension, bool addToRecent,
                   bool chosenReader = false);
// File > New in a new tab (or the untouched start document): the New size dialog, then an
// unnamed document of that size. Cancel leaves the tabs as they were.
void NewDocumentTab(App& app);
// Closes a document, asking to save it when modified (the question names it); the last one
// closed leaves an empty "New file". False when the user cancelled or the save failed.
bool CloseDocument(App& app, DocumentId id);
// Exit and the close box: asks for every modified document in tab order. False when the user
// cancelled (or a save failed): nothing is closed and nothing is lost; the tab shown before
// is shown again either way.
bool MayCloseAllDocuments(App& app);
// Ctrl+Tab and Ctrl+Shift+Tab (recent order while Ctrl is held), and the end of the walk.
void CycleTabs(App& app, bool forward);
void EndTabCycle(App& app);
// Makes the strip's tabs anew from the list (after a batch of opens), or redraws the active
// tab's label when its name or modified mark changed.
void RefreshTabStrip(App& app);
void RefreshActiveTab(App& app);
// The strip's notices (WM_NOTIFY from IDC_TAB_STRIP): a click on a tab, the tooltip's text.
LRESULT OnTabStripNotify(App& app, NMHDR& notice);
// The file a document holds by identity is known again after a load or a save under a name.
void NoteDocumentFile(App& app);
// The file name and modified flag of a document, active or parked.
const char* DocumentFileName(const App& app, DocumentId id);
bool DocumentModified(const App& app, DocumentId id);

// File > Compare with...: the other open documents a comparison may take, in tab order (the
// comparison reads the file, so one with unsaved changes is offered grayed).
struct CompareChoice {
  std::string path;
  bool usable = false;
};
std::vector<CompareChoice> CompareChoices(const App& app);
// The popup of those choices and "Other file..." at the mouse; the chosen path, an empty
// string for "Other file...", nullopt when the popup was dismissed. With no other named
// document, "Other file..." at once.
std::optional<std::string> ChooseComparedDocument(App& app);

// One instance: another start hands its file to the running main window and ends.
// kHandOverTag marks the WM_COPYDATA block (a NUL-terminated full path).
constexpr ULONG_PTR kHandOverTag = 0x4F52564C;  // "ORVL"
// Sends path to the running main window of className; true when it took it.
bool HandOverToRunningInstance(const char* className, const char* path);
// The running window's side: takes the path and opens it once the sender has been answered.
LRESULT OnCopyData(App& app, HWND window, const COPYDATASTRUCT* data);
// Opens them, or, while the window is busy or disabled by a dialog, tries again on a timer.
void OpenHandedOverFiles(App& app);
constexpr UINT kOpenHandedOverMessage = WM_APP + 0x150;
constexpr UINT_PTR kHandOverTimerId = 0x0C10;
constexpr UINT kHandOverRetryMs = 250;

// The next start: the settings keys of the open documents, and their reopening.
bool SingleInstanceWanted();
void WriteOpenDocuments(const App& app);
// Whether the settings hold a list of open documents (then the start names every missing one
// in one message, the stored active file included).
bool OpenDocumentsStored();
// Reads the stored list; the stored active file is left to the start-up's own load. The
// missing files are named in one message.
void ReopenDocuments(App& app);

}  // namespace orvel
