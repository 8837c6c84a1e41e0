// orvel_probe: reads the state of a running Orvel from outside, for end-to-end tests.
//   orvel_probe title        the main window's caption
//   orvel_probe status       the status bar's text
//   orvel_probe grid         the grid window's client area in screen coordinates: x y width height
//   orvel_probe dialog TITLE whether a top-level window with that caption exists (prints 1 or 0)
//   orvel_probe dialogtext TITLE ID  the text of control ID in that window (for a combo box
//                            or ComboBoxEx, the text of its edit field)
//   orvel_probe window [TITLE]  the outer rectangle of the main window, or of the top-level
//                            window with that caption, in screen coordinates: x y width height
//   orvel_probe menu         whether a popup menu is open (prints 1 or 0)
//   orvel_probe focus        the class name of the window that has the keyboard focus in
//                            Orvel's thread (empty when none)
//   orvel_probe command ID   posts WM_COMMAND ID to the main window (as a menu choice would)
//   orvel_probe gridcommand ID  posts WM_COMMAND ID to the grid window (as its context menu would)
//   orvel_probe clipboard    the text (CF_TEXT) on the clipboard
//   orvel_probe dialogchild TITLE ID  the screen rectangle of control ID in that window:
//                            x y width height
//   orvel_probe child ID     the screen rectangle of the main window's descendant with control
//                            ID: x y width height
//   orvel_probe inspector    whether the data inspector pane is shown (prints 1 or 0)
//   orvel_probe gridcount    how many grid windows are shown (2 while comparing)
//   orvel_probe structure    the structure pane's selected node and value ("ihdr.width: 640
//                            (0x280)"), or "hidden" while the pane is not shown
//   orvel_probe inspectorrow N  the screen point in the middle of the value of the pane's row N
//   orvel_probe gridclipboard  the bytes of the "HexGridFormat" block on the clipboard, as
//                            upper-case hex digits (exits 1 when there is none)
// Exits 1 when the main window cannot be found.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/inspector_pane.h"  // its class name and row message
#include "grid/structure_pane.h"  // its class name
#include "resources/resource.h"

namespace {

// The main window; with ORVEL_PROBE_TITLE set, the one with exactly that caption (for tests
// that run two instances at once).
HWND FindMain() { return FindWindowA("Orvel", getenv("ORVEL_PROBE_TITLE")); }

// The first descendant of parent (children, grandchildren...) of class cls, or, with cls null,
// with the control id (ids nest: the Open dialog's file-name edit sits inside a ComboBoxEx).
HWND FindDescendant(HWND parent, const char* cls, int id = 0) {
  struct Search {
    const char* cls;
    int id;
    HWND found;
  } search{cls, id, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        char name[64] = {};
        if (s->cls) GetClassNameA(w, name, sizeof name);
        if (s->cls ? strcmp(name, s->cls) != 0 : GetDlgCtrlID(w) != s->id) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The clipboard may be held open for a moment by the program or by Wine's own owner.
int PrintClipboard() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (OpenClipboard(nullptr)) {
      HANDLE h = GetClipboardData(CF_TEXT);
      const char* text = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
      if (text) fputs(text, stdout);
      if (text) GlobalUnlock(h);
      CloseClipboard();
      return text ? 0 : 1;
    }
    Sleep(20);
  }
  return 1;
}

int PrintRect(HWND w) {
  RECT r;
  if (!w || !GetWindowRect(w, &r)) return 1;
  printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

// The bytes a Copy published, read as a Paste reads them: the 32-bit count, then the bytes.
int PrintClipboardBytes() {
  const UINT format = RegisterClipboardFormatA("HexGridFormat");
  // The program or Wine's own clipboard owner may hold the clipboard for a moment.
  bool open = false;
  for (int i = 0; i < 40 && !(open = OpenClipboard(nullptr)); ++i) Sleep(50);
  if (!open) return 1;
  int status = 1;
  if (HANDLE h = GetClipboardData(format)) {
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    const size_t size = GlobalSize(h);
    if (p && size >= 4) {
      const size_t count = p[0] | p[1] << 8 | p[2] << 16 | size_t{p[3]} << 24;
      for (size_t i = 0; i < count && 4 + i < size; ++i) printf("%02X", p[4 + i]);
      printf("\n");
      status = 0;
    }
    if (p) GlobalUnlock(h);
  }
  CloseClipboard();
  return status;
}

void PrintText(HWND w) {
  char text[1024] = {};
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  printf("%s\n", text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: orvel_probe title|status|grid|focus|menu|window [TITLE]|dialog TITLE|dialogtext TITLE ID|"
                    "command ID|gridcommand ID|press TITLE ID|clipboard|dialogchild TITLE ID|child ID|inspector|inspectorrow N|gridcount\n");
    return 2;
  }
  if (strcmp(argv[1], "dialog") == 0) {
    printf("%d\n", argc > 2 && FindWindowA(nullptr, argv[2]) != nullptr ? 1 : 0);
    return 0;
  }
  if (strcmp(argv[1], "gridclipboard") == 0) return PrintClipboardBytes();
  if (strcmp(argv[1], "menu") == 0) {
    // Popup menus are top-level windows of the system class "#32768" while they are shown.
    HWND popup = FindWindowA("#32768", nullptr);
    printf("%d\n", popup && IsWindowVisible(popup) ? 1 : 0);
    return 0;
  }
  if (strcmp(argv[1], "window") == 0) {
    HWND w = argc > 2 ? FindWindowA(nullptr, argv[2]) : FindMain();
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return 1;
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (strcmp(argv[1], "press") == 0 && argc > 3) {
    // A button of a dialog or message box, pressed as its click tells the dialog.
    HWND dialog = FindWindowA(nullptr, argv[2]);
    if (!dialog) return 1;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(atoi(argv[3]), BN_CLICKED), 0);
    return 0;
  }
  if (strcmp(argv[1], "clipboard") == 0) return PrintClipboard();
  if (strcmp(argv[1], "dialogchild") == 0 && argc > 3) {
    HWND dialog = FindWindowA(nullptr, argv[2]);
    return PrintRect(dialog ? FindDescendant(dialog, nullptr, atoi(argv[3])) : nullptr);
  }
  if (strcmp(argv[1], "dialogtext") == 0 && argc > 3) {
    HWND dialog = FindWindowA(nullptr, argv[2]);
    HWND control = dialog ? FindDescendant(dialog, nullptr, atoi(argv[3])) : nullptr;
    if (!control) return 1;
    // The edit field inside a combo box holds the text the user typed.
    if (HWND edit = FindDescendant(control, "Edit")) control = edit;
    PrintText(control);
    return 0;
  }
  HWND main = FindMain();
  if (!main) return 1;
  if (strcmp(argv[1], "title") == 0) {
    PrintText(main);
  } else if (strcmp(argv[1], "status") == 0) {
    HWND bar = GetDlgItem(main, IDC_STATUS_BAR);
    if (!bar) return 1;
    PrintText(bar);
  } else if (strcmp(argv[1], "grid") == 0) {
    HWND grid = FindDescendant(main, "OrvelGridClass");
    if (!grid) return 1;
    RECT r;
    GetClientRect(grid, &r);
    POINT p{0, 0};
    ClientToScreen(grid, &p);
    printf("%ld %ld %ld %ld\n", p.x, p.y, r.right, r.bottom);
  } else if (strcmp(argv[1], "gridcount") == 0) {
    // The grid windows shown: two while a comparison splits the window.
    int count = 0;
    EnumChildWindows(
        main,
        [](HWND w, LPARAM p) -> BOOL {
          char name[64] = {};
          GetClassNameA(w, name, sizeof name);
          if (strcmp(name, "OrvelGridClass") == 0 && IsWindowVisible(w)) ++*reinterpret_cast<int*>(p);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    printf("%d\n", count);
  } else if (strcmp(argv[1], "focus") == 0) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    char name[64] = {};
    if (GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) && info.hwndFocus)
      GetClassNameA(info.hwndFocus, name, sizeof name);
    printf("%s\n", name);
  } else if (strcmp(argv[1], "child") == 0 && argc > 2) {
    return PrintRect(FindDescendant(main, nullptr, atoi(argv[2])));
  } else if (strcmp(argv[1], "inspector") == 0) {
    HWND pane = FindDescendant(main, orvel::kInspectorClass);
    printf("%d\n", pane && IsWindowVisible(pane) ? 1 : 0);
  } else if (strcmp(argv[1], "structure") == 0) {
    HWND pane = FindDescendant(main, orvel::kStructureClass);
    if (!pane || !IsWindowVisible(pane)) {
      printf("hidden\n");
      return 0;
    }
    PrintText(pane);
  } else if (strcmp(argv[1], "inspectorrow") == 0 && argc > 2) {
    HWND pane = FindDescendant(main, orvel::kInspectorClass);
    if (!pane) return 1;
    DWORD_PTR point = 0;  // the client point of the row's value
    if (!SendMessageTimeoutA(pane, orvel::kInspectorRowPointMessage, static_cast<WPARAM>(atoi(argv[2])), 0,
                             SMTO_ABORTIFHUNG, 2000, &point))
      return 1;
    POINT p{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    ClientToScreen(pane, &p);
    printf("%ld %ld\n", p.x, p.y);
  } else if ((strcmp(argv[1], "command") == 0 || strcmp(argv[1], "gridcommand") == 0) && argc > 2) {
    HWND target = strcmp(argv[1], "command") == 0 ? main : FindDescendant(main, "OrvelGridClass");
    if (!target) return 1;
    PostMessageA(target, WM_COMMAND, static_cast<WPARAM>(atoi(argv[2])), 0);
  } else {
    return 2;
  }
  return 0;
}
