// App: everything the application keeps for one run, owned by the entry point (WinMain, or a
// test that runs the real program in-process). The main window's user word holds its address,
// so the window procedure and every shell operation reach it from there.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/comparison.h"
#include "app/tabs.h"
#include "core/editor/grid_state.h"
#include "core/shell/recent_files.h"
#include "core/structure_pane/structure_session.h"
#include "dialogs/grid_dialogs.h"
#include "dialogs/search_dialogs.h"
#include "files/document.h"
#include "files/file_dialogs.h"

namespace orvel {

class GridWindow;

// Where an export of the structure stands: it pumps the window's messages while it runs, so
// commands that would take its tree away wait, and a close is taken once it has stopped.
enum class StructureExportState { kIdle, kRunning, kStopped, kStoppedForClose };

struct App {
  HINSTANCE instance = nullptr;  // every resource, class and dialog comes from it
  HWND mainWindow = nullptr;
  HWND gridFrame = nullptr;      // word 0 holds the grid; the shell always goes through it
  HWND toolbar = nullptr;
  HWND statusBar = nullptr;      // control id 110
  // The font of toolbar and status bar where the window's resolution is not the one the
  // program started at (MakeGuiFontForDpi); nullptr: the controls' own. Freed with the window.
  HFONT barFont = nullptr;
  char titleText[100] = {};      // string 103
  char className[100] = {};      // string 109
  char commandLineFile[kPathSize] = {};  // the command line's file name; empty when none
  bool commandLineFileTooLong = false;   // it named a file too long to keep: refused at start
  bool handedOver = false;  // the command line's file went to the running instance: end
  // The structure description the command line applies to its file (-ksy:); the structure
  // pane takes it once the start-up file is open (TakeStartupDescription). Empty: none.
  std::string startupDescription;
  // Where absolute imports of descriptions are looked up: -ksy-path: for this run, else the
  // settings key (ReadDescriptionsFolder). Empty: the folders above each description.
  std::string descriptionsFolder;
  WINDOWPLACEMENT placement = {};        // read at start-up, written at close
  HACCEL accelerators = nullptr;         // table 109, for the message loop
  RecentFiles recent;
  FileDialogs fileDialogs;  // the Open and Save dialogs' last names and start directories
  GridDialogs gridDialogs;  // the grid's owner: its Settings and Fill selection dialogs
  Document document;        // the file behind the grid's buffer
  SearchDialogs searchDialogs;  // Find, Replace and Go to, and the last search
  Comparison comparison;        // File > Compare with: the second grid and the count
  // The open documents: the grid shows the active one, the others wait parked here.
  Tabs tabs;
  // The document's structure: its description, tree and the user's place in the pane.
  ksy::StructureSession structure;
  std::vector<std::string> recentDescriptions;  // newest first (key "RecentDescriptions")
  std::vector<std::string> applyCandidates;     // Tools > Structure > Apply, as last shown
  StructureExportState structureExport = StructureExportState::kIdle;

  // The one grid of the program (through the grid frame); nullptr before it exists.
  GridWindow* grid() const;
};

// The App of a main window (its user word); nullptr for other windows and before WM_CREATE.
App* AppFromWindow(HWND mainWindow);

}  // namespace orvel
