// Start-up, the main window, its layout, toolbar and closing, run through the real start-up.
#include "app_test_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include "core/shell/recent_files.h"
#include "core/structure_fixtures.h"
#include "files/files.h"
#include "files/safe_write.h"
#include "grid/structure_pane.h"

namespace orvel::test {

namespace {

// The main window's client coordinates of a child's top edge.
int TopOf(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // A null source window stands for screen coordinates, and the RECT is mapped as its two corner
  // points, hence the count of 2.
  MapWindowPoints(nullptr, TheApp().mainWindow, reinterpret_cast<POINT*>(&r), 2);
  return r.top;
}

}  // namespace

using AppStartup = AppTest;

TEST_F(AppStartup, FirstRunStartsUnnamedWithDefaultsAndNoMessage) {
  ASSERT_TRUE(Start("\"C:\\Orvel.exe\"", true));
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  EXPECT_STREQ(Grid().state().fileName, "New file");
  EXPECT_EQ(Grid().grid.Length(), 32768);
  EXPECT_TRUE(IsWindowVisible(TheApp().mainWindow));
  EXPECT_TRUE(MenuChecked(IDM_HEX_MODE));
  EXPECT_TRUE(ButtonPressed(IDM_HEX_MODE));
  EXPECT_FALSE(MenuChecked(IDM_DEC_MODE) || MenuChecked(IDM_BIN_MODE));
  EXPECT_FALSE(MenuChecked(IDM_ASCII_VIEW) || ButtonPressed(IDM_ASCII_VIEW));
  EXPECT_TRUE(MenuChecked(IDM_TOOLBAR));
  EXPECT_STREQ(TheApp().fileDialogs.openStartDir, "C:\\");
  EXPECT_STREQ(TheApp().fileDialogs.saveStartDir, "C:\\");
  EXPECT_TRUE(TheApp().recent.IsPlaceholderOnly());
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  EXPECT_EQ(GetDlgCtrlID(TheApp().statusBar), IDC_STATUS_BAR);
  EXPECT_EQ(GetDlgCtrlID(TheApp().toolbar), IDC_TOOLBAR);
  // "#32770" is the window class Windows gives to dialog boxes, so this looks for a top-level
  // dialog titled About.
  EXPECT_EQ(FindWindowA("#32770", "About"), nullptr);  // the splash is gone
}

// The status bar holds the caret's text in its first part, read as the bar's window text,
// and the editing mode in a part of its own at the right edge, which stays there when the
// window's width changes. Each start begins in overwrite mode.
TEST_F(AppStartup, StatusBarShowsTheEditingModeInItsOwnPart) {
  Start();
  HWND bar = TheApp().statusBar;
  const auto partText = [bar](int part) {
    char text[64] = {};
    SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  // Width 0 keeps the size the window started with; 700 and 260 then widen and narrow it, so the
  // parts are measured both before and after a resize.
  for (int width : {0, 700, 260}) {
    if (width) SetWindowPos(TheApp().mainWindow, nullptr, 0, 0, width, 400, SWP_NOMOVE | SWP_NOZORDER);
    SCOPED_TRACE(width);
    int edges[2] = {};
    // SB_GETPARTS returns the number of parts and fills in their right edges. The count is
    // asserted because both edges are used below.
    ASSERT_EQ(SendMessageA(bar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges)), 2);
    // An edge of -1 means the part runs to the bar's right border, which is what keeps the mode
    // part there at each width.
    EXPECT_EQ(edges[1], -1);
    RECT client, mode;
    GetClientRect(bar, &client);
    SendMessageA(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&mode));
    // The caret's text must keep more than half of the bar, even at the narrow width of 260.
    EXPECT_GT(edges[0], client.right / 2);
    EXPECT_GT(mode.right - mode.left, 20);
    EXPECT_EQ(partText(1), "OVR");
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // address itself open.
    EXPECT_EQ(WindowText(bar).rfind("Cell adress: ", 0), 0u) << WindowText(bar);
    EXPECT_EQ(partText(0), WindowText(bar));
  }
}

// The stored view mode and ASCII view come back with matching menu checks and buttons.
TEST_F(AppStartup, StoredViewStateShowsInMenuAndToolbar) {
  struct Case {
    UINT modeCommand;  // 0: Char mode, set in the record directly
    bool ascii;
  };
  for (const Case c : {Case{IDM_DEC_MODE, false}, Case{IDM_HEX_MODE, true},
                       Case{IDM_BIN_MODE, false}, Case{0, false}}) {
    SCOPED_TRACE(c.modeCommand);
    // Each case begins without stored settings, so the view left by the case before cannot make
    // this one pass.
    DeleteSettingsFile();
    Start();
    if (c.modeCommand) {
      Command(c.modeCommand);
    } else {
      Grid().grid.state().viewMode = kChar;  // no command leads there
    }
    // The command toggles, and a first run starts with the ASCII view off, so one call turns it
    // on.
    if (c.ascii) Command(IDM_ASCII_VIEW);
    // The view is checked only after a second start, so it has to survive being written to the
    // settings and read back.
    Restart();
    for (UINT id : {IDM_HEX_MODE, IDM_DEC_MODE, IDM_BIN_MODE}) {
      // For Char mode modeCommand is 0, which equals none of the three ids, so all three checks
      // and buttons must be clear.
      EXPECT_EQ(MenuChecked(id), id == c.modeCommand) << id;
      EXPECT_EQ(ButtonPressed(id), id == c.modeCommand) << id;
    }
    EXPECT_EQ(MenuChecked(IDM_ASCII_VIEW), c.ascii);
    EXPECT_EQ(ButtonPressed(IDM_ASCII_VIEW), c.ascii);
    EXPECT_EQ(Grid().state().asciiView, c.ascii ? 1 : 0);
    Close();
  }
}

TEST_F(AppStartup, ToolbarHasTheButtonsAndLabelsInOrder) {
  Start();
  struct Button {
    int command;  // 0: separator
    const char* label;
  };
  const Button expected[] = {{0, ""},
                             {IDM_NEW, "New"},
                             {IDM_OPEN, "Open"},
                             {IDM_SAVE, "Save"},
                             {IDM_RELOAD, "Reload"},
                             {0, ""},
                             {IDM_CUT, "Cut"},
                             {IDM_COPY, "Copy"},
                             {IDM_PASTE, "Paste"},
                             {0, ""},
                             {IDM_SETTINGS, "Settings"},
                             {0, ""},
                             {IDM_HEX_MODE, "Hex"},
                             {IDM_DEC_MODE, "Dec"},
                             {IDM_BIN_MODE, "Bin"},
                             {0, ""},
                             {IDM_ASCII_VIEW, "ASCII"}};
  // Twelve buttons and five separators make the 17.
  ASSERT_EQ(SendMessageA(TheApp().toolbar, TB_BUTTONCOUNT, 0, 0), 17);
  // Images are counted over real buttons only: separators take no number, so New has image 0, Cut
  // has 4 although it stands at position 6, and ASCII has 11.
  int image = 0;
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    TBBUTTON b = {};
    ASSERT_TRUE(SendMessageA(TheApp().toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)));
    if (expected[i].command == 0) {
      EXPECT_TRUE(b.fsStyle & TBSTYLE_SEP);
      continue;
    }
    EXPECT_EQ(b.idCommand, expected[i].command);
    EXPECT_EQ(b.iBitmap, image++);
    // Without the check style the control does not toggle a button on a click by itself; the
    // pressed look of the mode and ASCII buttons has to be set by the program, in step with the
    // menu.
    EXPECT_FALSE(b.fsStyle & (TBSTYLE_SEP | TBSTYLE_CHECK));
    char text[32] = {};
    // This message finds the button by its command id, where TB_GETBUTTON above takes the
    // position.
    SendMessageA(TheApp().toolbar, TB_GETBUTTONTEXTA, b.idCommand, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, expected[i].label);
  }
}

TEST_F(AppStartup, ViewModeButtonsAndMenuFollowTheCommand) {
  Start();
  // Dec comes twice in a row: choosing the mode that is already on must leave it on, not toggle it
  // off.
  for (UINT id : {IDM_DEC_MODE, IDM_DEC_MODE, IDM_BIN_MODE, IDM_HEX_MODE}) {
    Command(id);
    for (UINT other : {IDM_HEX_MODE, IDM_DEC_MODE, IDM_BIN_MODE}) {
      EXPECT_EQ(MenuChecked(other), other == id);
      EXPECT_EQ(ButtonPressed(other), other == id);
    }
    // The view mode's number is the command's distance from IDM_HEX_MODE, so the three ids and the
    // mode values must keep the same order and spacing.
    EXPECT_EQ(Grid().state().viewMode, id - IDM_HEX_MODE);
    EXPECT_EQ(GetFocus(), GridWindowHandle());
  }
}

TEST_F(AppStartup, ToolBarCommandHidesAndShowsTheToolbar) {
  Start();
  const int toolbarHeight = TopOf(TheApp().gridFrame);
  ASSERT_GT(toolbarHeight, 0);
  RECT client;
  GetClientRect(TheApp().mainWindow, &client);
  const int statusTop = TopOf(TheApp().statusBar);
  Command(IDM_TOOLBAR);
  EXPECT_FALSE(IsWindowVisible(TheApp().toolbar));
  EXPECT_FALSE(MenuChecked(IDM_TOOLBAR));
  EXPECT_EQ(TopOf(TheApp().tabs.strip), 0);  // the tabs, then the grid
  EXPECT_EQ(TopOf(TheApp().gridFrame), TabStripHeight(TheApp()));
  EXPECT_EQ(TopOf(TheApp().statusBar), statusTop);
  // The ASCII button follows the view while hidden.
  Command(IDM_ASCII_VIEW);
  Command(IDM_TOOLBAR);
  EXPECT_TRUE(IsWindowVisible(TheApp().toolbar));
  EXPECT_TRUE(MenuChecked(IDM_TOOLBAR));
  EXPECT_EQ(TopOf(TheApp().gridFrame), toolbarHeight);
  EXPECT_TRUE(ButtonPressed(IDM_ASCII_VIEW));
  RECT frame;
  GetWindowRect(TheApp().gridFrame, &frame);
  EXPECT_EQ(toolbarHeight + (frame.bottom - frame.top), statusTop);
}

// The command is a plain toggle, so two calls must restore the grid's flag, the menu check and the
// button together, and leave the focus alone.
TEST_F(AppStartup, AsciiViewTwiceReturnsToTheFirstState) {
  Start();
  HWND focus = GetFocus();
  Command(IDM_ASCII_VIEW);
  EXPECT_EQ(Grid().state().asciiView, 1);
  EXPECT_TRUE(MenuChecked(IDM_ASCII_VIEW));
  EXPECT_TRUE(ButtonPressed(IDM_ASCII_VIEW));
  Command(IDM_ASCII_VIEW);
  EXPECT_EQ(Grid().state().asciiView, 0);
  EXPECT_FALSE(MenuChecked(IDM_ASCII_VIEW));
  EXPECT_FALSE(ButtonPressed(IDM_ASCII_VIEW));
  EXPECT_EQ(GetFocus(), focus);
}

TEST_F(AppStartup, CommandLineNamesTheStartupFile) {
  const std::string spaced = TempFile("with space.bin", "abc");
  const std::string plain = TempFile("plain.bin", "0123");
  const std::string missing = temp.File("missing.bin");
  // The name is wanted only for a path that does not exist, so whatever may be there is removed.
  DeleteFileA(missing.c_str());
  struct Case {
    std::string line;
    std::string file;  // the expected name, "New file" for none
    bool message;      // "Can not open file!"
  };
  // The cases fix how the line is read: the program's own name is passed over, quoted or not; an
  // argument such as -x is skipped; the first file name wins over later ones; and an empty quoted
  // argument counts as the name, so the plain file after it is not opened. The two overlong names
  // have 300 and 1003 characters.
  const Case cases[] = {
      {"\"C:\\Program Files\\Orvel.exe\" \"" + spaced + "\"", spaced, false},
      {"C:\\Orvel.exe " + plain, plain, false},
      {"C:\\Orvel.exe -x " + plain, plain, false},
      {"C:\\Orvel.exe -x", "New file", false},
      {"C:\\Orvel.exe " + plain + " " + spaced, plain, false},
      {"C:\\Orvel.exe \"\" " + plain, "New file", false},
      {"C:\\Orvel.exe " + missing, "New file", true},
      // A name too long to keep is refused, never cut to another name.
      {"C:\\Orvel.exe C:\\" + std::string(297, 'x'), "New file", true},
      {"C:\\Orvel.exe \"C:\\" + std::string(1000, 'x') + "\"", "New file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A file name stored by the case before would open whenever the line names none, and "New
    // file" would then not show.
    DeleteSettingsFile();
    // The message list is emptied for each case, since the count below is meant for this start
    // alone.
    shownMessages().clear();
    Start(c.line.c_str());
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + c.file);
    EXPECT_EQ(Grid().state().fileName, c.file);
    ASSERT_EQ(messages.shown().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages.shown()[0].text, "Can not open file!");
      EXPECT_EQ(messages.shown()[0].caption, "Error");
    }
    if (c.file == plain) EXPECT_EQ(GridBytes(), "0123");
    // A start-up file is not a recent file.
    EXPECT_TRUE(TheApp().recent.IsPlaceholderOnly());
    Close();
  }
}

// The structure options leave the file to open as before; the structure pane takes the
// description once the file is open (one that cannot be read says so, naming it, and the file
// stays open); the descriptions folder comes from -ksy-path: for the run, else from the
// settings file, and -ksy-path: is not stored.
TEST_F(AppStartup, StructureOptionsAreKeptForThePane) {
  const std::string plain = TempFile("plain.bin", "0123");
  DeleteSettingsFile();
  WriteDescriptionsFolder("C:\\stored descriptions");
  MessageRecorder messages;
  Start(("C:\\Orvel.exe -ksy:\"C:\\my ksy\\png.ksy\" -ksy-path:D:\\ksy " + plain).c_str());
  EXPECT_EQ(Grid().state().fileName, plain);
  EXPECT_EQ(GridBytes(), "0123");
  EXPECT_EQ(TheApp().descriptionsFolder, "D:\\ksy");
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text.rfind("C:\\my ksy\\png.ksy:", 0), 0u) << messages.shown()[0].text;
  EXPECT_FALSE(TheApp().structure.Applied());
  EXPECT_EQ(TakeStartupDescription(TheApp()), "");
  Close();
  EXPECT_EQ(ReadDescriptionsFolder(), "C:\\stored descriptions");
  Start(("C:\\Orvel.exe " + plain).c_str());
  EXPECT_EQ(TheApp().descriptionsFolder, "C:\\stored descriptions");
  EXPECT_EQ(TakeStartupDescription(TheApp()), "");
  Close();
}

// -ksy:DESC FILE opens the file with the structure pane shown and the description applied.
TEST_F(AppStartup, AKsyOptionOpensTheFileWithItsStructureShown) {
  const std::string png = TempFile("image.png", ksy::fixtures::PngFile(640, 480));
  const std::string description = TempFile("png.ksy", ksy::fixtures::kPngKsy);
  DeleteSettingsFile();
  Start(("C:\\Orvel.exe -ksy:" + description + " " + png).c_str());
  EXPECT_EQ(Grid().state().fileName, png);
  ASSERT_TRUE(TheApp().structure.Applied());
  EXPECT_TRUE(IsStructureShown(Grid()));
  const ksy::Node* width = TheApp().structure.tree()->Find("ihdr.width");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->value().i, 640);
  EXPECT_EQ(TheApp().recentDescriptions, std::vector<std::string>{description});
  Close();
}

// An unterminated quote hides the file name: the stored file opens as without one.
TEST_F(AppStartup, StoredFileOpensWhenTheCommandLineNamesNone) {
  const std::string stored = TempFile("stored.bin", "xyz");
  // This first run is there to get the file's name into the settings, which the second start then
  // falls back on.
  Start(("C:\\Orvel.exe " + stored).c_str());
  Restart("C:\\Orvel.exe \"unterminated");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + stored);
  EXPECT_EQ(GridBytes(), "xyz");
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(AppStartup, TitleIsCutToFit) {
  std::string name(400, 'n');
  App fresh;
  SetMainTitle(fresh, name.c_str());  // no window yet: nothing shown, nothing overflows
  Start();
  SetMainTitle(TheApp(), name.c_str());
  const std::string title = WindowText(TheApp().mainWindow);
  // 259 characters and the ending NUL fill 260. The prefix "Orvel - " takes 8 of them, so 251 of
  // the 400 letters remain.
  EXPECT_EQ(title.size(), 259u);
  EXPECT_EQ(title.substr(0, 9), "Orvel - n");
}

TEST_F(AppStartup, FocusReturnsToTheGridWhenTheMainWindowIsActivated) {
  Start();
  // The focus is first moved off the grid, otherwise the check after the activation would pass
  // without anything having happened.
  SetFocus(TheApp().toolbar);
  SendMessageA(TheApp().mainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  SetFocus(TheApp().mainWindow);  // WM_SETFOCUS passes it on
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  // Typing reaches the grid again.
  SendMessageA(GetFocus(), WM_CHAR, '4', 1);
  // One typed hex digit replaces only the high half of the byte; the low half keeps its F, giving
  // 0x4F.
  EXPECT_EQ(Grid().grid.bytes().ByteAt(0), 0x4F);
  EXPECT_EQ(Grid().state().modified, 1);
}

// Ctrl+A selects all in the grid, but means "Open bin file..." for the main window.
TEST_F(AppStartup, CtrlAGoesToTheWindowThatReceivedTheKey) {
  Start();
  // The second argument is Ctrl. The message is built by hand, so the key state has to be set to
  // match it before the dispatch.
  SetModifiers(false, true);
  MSG msg = {GridWindowHandle(), WM_KEYDOWN, 'A', 1};
  DispatchAppMessage(TheApp(), msg);
  EXPECT_EQ(Grid().state().selStart, 0);
  EXPECT_EQ(Grid().state().selEnd, Grid().grid.Length() - 1);

  // The driver has to exist before the dispatch: the dialog is modal, so the call does not return
  // until something closes it.
  DialogDriver driver("Open file", CancelDialog(), DialogDriver::kWhenShown);
  msg.hwnd = TheApp().mainWindow;
  DispatchAppMessage(TheApp(), msg);
  // Ctrl is let go before the last check, so it does not stay down for whatever runs next.
  SetModifiers(false, false);
  EXPECT_TRUE(driver.acted());
}

// The accelerator table: what each key does for the grid window and for the main window.
TEST_F(AppStartup, AcceleratorsReachTheWindowThatReceivedTheKey) {
  const std::string path = TempFile("keys.bin", "keys");
  Start(("C:\\Orvel.exe " + path).c_str());
  // Sends one key through the program's own dispatch with the modifier state to match, then
  // releases the modifiers, so that calls do not influence each other. WM_SYSCHAR stands for a
  // character typed with Alt; the other messages go without it.
  auto send = [](HWND to, UINT message, WPARAM key, bool ctrl) {
    const bool alt = message == WM_SYSCHAR;
    SetModifiers(false, ctrl);
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit of a key's byte means that the key is down.
    keys[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(keys);
    // Bit 29 of lParam is the context code, which Windows sets for a character typed while Alt is
    // held; the 1 in the other case is the repeat count.
    MSG msg = {to, message, key, alt ? (1 << 29) : 1};
    DispatchAppMessage(TheApp(), msg);
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    SetModifiers(false, false);
  };
  for (WPARAM key : {WPARAM('/'), WPARAM('?')}) {
    // The driver is made before the key is sent because About is modal and would otherwise hold
    // the call.
    DialogDriver about("About", [](HWND dialog) { Click(dialog, IDOK); });
    send(TheApp().mainWindow, WM_SYSCHAR, key, false);
    EXPECT_TRUE(about.acted()) << static_cast<char>(key);
  }
  // The edit makes a reload visible: the bytes read "Keys" as long as the key is ignored and
  // "keys" once the file has been read again.
  MarkModified('K');
  send(GridWindowHandle(), WM_KEYDOWN, 'R', true);  // ignored by the grid
  EXPECT_EQ(GridBytes(), "Keys");
  send(TheApp().mainWindow, WM_KEYDOWN, 'R', true);  // Reload
  EXPECT_EQ(GridBytes(), "keys");

  send(GridWindowHandle(), WM_KEYDOWN, VK_F9, false);
  EXPECT_EQ(Grid().grid.BookmarkCount(), 1);
  send(TheApp().mainWindow, WM_KEYDOWN, VK_F9, false);  // ignored by the main window
  EXPECT_EQ(Grid().grid.BookmarkCount(), 1);

  // The jump from cell 0 to cell 3 gives Esc a previous cell to return to.
  Grid().grid.GoToCell(3);
  send(TheApp().mainWindow, WM_KEYDOWN, VK_ESCAPE, false);  // forwarded: back to the previous cell
  EXPECT_EQ(Grid().state().caret, 0);

  // Ctrl+X cuts wherever Ctrl+C copies: in the grid, and forwarded from the main window.
  for (HWND to : {GridWindowHandle(), TheApp().mainWindow}) {
    // The clipboard is emptied in each round, so that the format found at the end comes from this
    // cut and not from an earlier one.
    OpenClipboard(TheApp().mainWindow);
    EmptyClipboard();
    CloseClipboard();
    // The reload brings back "keys", which the first round's cut has changed.
    Command(IDM_RELOAD);
    Grid().grid.SelectRange(1, 2);
    send(to, WM_KEYDOWN, 'X', true);
    // Cutting overwrites the selected cells with 0xFF instead of removing them. Cells 1 and 2,
    // both included, held "ey", so four bytes remain.
    EXPECT_EQ(GridBytes(), "k\xFF\xFFs") << (to == TheApp().mainWindow ? "main window" : "grid window");
    EXPECT_TRUE(IsClipboardFormatAvailable(gridClipboardFormat));
  }
}

// The Edit menu's Select All (32778) is enabled and selects the whole buffer, as Ctrl+A does in
// the grid; its text stays.
TEST_F(AppStartup, EditMenuSelectAllSelectsTheBuffer) {
  Start();
  HMENU menu = GetMenu(TheApp().mainWindow);
  char text[64] = {};
  GetMenuStringA(menu, IDM_SELECT_ALL_MENU, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Select All\tCtrl+A");
  EXPECT_EQ(GetMenuState(menu, IDM_SELECT_ALL_MENU, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
  // The caret is moved away from the start first, so the selection has to be set by the command
  // and is not merely left over at 0.
  Grid().grid.GoToCell(7);
  Command(IDM_SELECT_ALL_MENU);
  EXPECT_EQ(Grid().state().selStart, 0);
  EXPECT_EQ(Grid().state().selEnd, Grid().grid.Length() - 1);
}

// A grid that cannot be built (here: no bitmap for its glyph atlas) ends the start-up the way
// a main window that cannot be made does: the grid's message, then no window and no program.
TEST_F(AppStartup, GridThatCannotBeBuiltEndsTheStartup) {
  SetAtlasBitmapMakerForTesting([](HDC, int, int) -> HBITMAP { return nullptr; });
  HWND w = Start();
  // The normal maker is put back before the first assertion, since a failed ASSERT leaves the test
  // at once and later tests would then get no bitmap either.
  SetAtlasBitmapMakerForTesting(nullptr);
  EXPECT_EQ(w, nullptr);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Can not create bitmap\rNo enough memory");
  // The first argument is the window class: no main window may be left behind, whatever its title.
  EXPECT_EQ(FindWindowA("Orvel", nullptr), nullptr);
}

TEST_F(AppStartup, JunkSettingsFileStartsWithDefaults) {
  std::string junk = "[Window]\r\nPlacement=zz\r\n[Grid]\r\nStruct=1234\r\nFont=\r\n";
  // The tail runs through the values 1 to 251, never 0, so it has control characters, line breaks,
  // brackets and bytes above 127, but no NUL that would end the text early.
  for (int i = 0; i < 2000; ++i) junk += static_cast<char>((i * 37) % 251 + 1);
  // The file is written directly because the profile functions would only produce well-formed
  // entries.
  HANDLE f = CreateFileA(SettingsFilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(f, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
  CloseHandle(f);
  ASSERT_TRUE(Start());
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_TRUE(IsWindowVisible(TheApp().mainWindow));
  EXPECT_EQ(Grid().grid.Length(), 32768);
}

TEST_F(AppStartup, CloseWritesPlacementAndStartDirectories) {
  WritePrivateProfileStringA("Grid param", "OpenInit", "Z:\\open\\", "Orvel.ini");
  WritePrivateProfileStringA("Grid param", "SaveInit", "Z:\\save\\", "Orvel.ini");
  Start();
  EXPECT_STREQ(TheApp().fileDialogs.openStartDir, "Z:\\open\\");
  Close();
  // The profile functions store a structure as two hex digits per byte plus two for a checksum: 44
  // bytes of WINDOWPLACEMENT give 88 + 2 = 90.
  EXPECT_EQ(IniString("Window", "Placement").size(), 90u);
  EXPECT_EQ(IniString("Grid param", "OpenInit"), "Z:\\open\\");
  EXPECT_EQ(IniString("Grid param", "SaveInit"), "Z:\\save\\");
  // An empty recent list is stored as its placeholder, so the count is 1 and not 0.
  EXPECT_EQ(IniString("FileManager", "FileItemCount"), "1");
  EXPECT_EQ(IniString("FileManager", "FileItem0"), "( null )");
  // By the same rule as for the placement, 1194 digits are 2 for the checksum and 1192 for a
  // record of 596 bytes. A change of the record's size shows here.
  EXPECT_EQ(IniString("Grid", "Struct").size(), 1194u);

  // A start directory deleted by hand comes back as C:\ and is written again.
  WritePrivateProfileStringA("Grid param", "OpenInit", nullptr, "Orvel.ini");
  Start();
  EXPECT_STREQ(TheApp().fileDialogs.openStartDir, "C:\\");
  Close();
  EXPECT_EQ(IniString("Grid param", "OpenInit"), "C:\\");
}

TEST_F(AppStartup, StoredPlacementIsAppliedOnlyWhenValid) {
  WINDOWPLACEMENT stored = {};
  stored.length = sizeof stored;
  stored.showCmd = SW_SHOWNORMAL;
  stored.rcNormalPosition = {50, 60, 650, 460};
  struct Case {
    const char* name;
    // Runs after the good value has been written and before the start, so each case differs from
    // the valid one by a single defect.
    std::function<void()> spoil;  // what a hand edit did to the stored value
    bool applied;
  };
  const Case cases[] = {
      {"valid", [] {}, true},
      {"wrong checksum",
       [] {
         std::string v = IniString("Window", "Placement");
         // The last digit belongs to the checksum. It is swapped for a different digit in either
         // case, so the data stays intact and only the checksum stops matching.
         v.back() = v.back() == '0' ? '1' : '0';
         WritePrivateProfileStringA("Window", "Placement", v.c_str(), "Orvel.ini");
       },
       false},
      {"too short",
       [] {
         std::string v = IniString("Window", "Placement");
         // Dropping two digits takes away one whole byte, so the length no longer fits the
         // structure.
         WritePrivateProfileStringA("Window", "Placement", v.substr(2).c_str(), "Orvel.ini");
       },
       false},
      {"hidden window",
       [&stored] {
         // This value has a correct checksum and size, so only a look at the show state can refuse
         // it. The position is then not used either.
         WINDOWPLACEMENT hidden = stored;
         hidden.showCmd = SW_HIDE;
         WritePrivateProfileStructA("Window", "Placement", &hidden, sizeof hidden, "Orvel.ini");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteSettingsFile();
    WritePrivateProfileStructA("Window", "Placement", &stored, sizeof stored, "Orvel.ini");
    c.spoil();
    Start();
    WINDOWPLACEMENT now = {};
    // GetWindowPlacement needs the length filled in beforehand.
    now.length = sizeof now;
    GetWindowPlacement(TheApp().mainWindow, &now);
    EXPECT_EQ(EqualRect(&now.rcNormalPosition, &stored.rcNormalPosition) != 0, c.applied);
    // The window must be visible in each case, also when the stored state says hidden.
    EXPECT_TRUE(IsWindowVisible(TheApp().mainWindow));
    Close();
  }
}

// The placement is stored as the platform reports it, show state included.
TEST_F(AppStartup, WindowClosedMaximizedOrMinimizedComesBackSo) {
  struct Case {
    int show;
    // The platform's test for the state, called once before the restart to make sure the state was
    // reached and once after it.
    BOOL (*inState)(HWND);
  };
  for (const Case c : {Case{SW_MAXIMIZE, &IsZoomed}, Case{SW_MINIMIZE, &IsIconic}}) {
    SCOPED_TRACE(c.show);
    DeleteSettingsFile();
    Start();
    ShowWindow(TheApp().mainWindow, c.show);
    PumpMessages();
    ASSERT_TRUE(c.inState(TheApp().mainWindow));
    Restart();
    EXPECT_TRUE(c.inState(TheApp().mainWindow));
    Close();
  }
}

// Closing a modified buffer asks Yes/No/Cancel: Yes saves and closes only when the save
// worked, No closes without saving, Cancel keeps the program open.
TEST_F(AppStartup, CloseAsksToSaveAModifiedBuffer) {
  struct Case {
    const char* name;
    int answer;
    bool failWrite;
    bool closed;
    const char* fileAfter;
  };
  const Case cases[] = {
      {"yes", IDYES, false, true, "Zbcd"},
      {"no", IDNO, false, true, "abcd"},
      {"cancel", IDCANCEL, false, false, "abcd"},
      {"yes, save fails", IDYES, true, false, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is written anew for each case because the "yes" case changes it on disk.
    const std::string path = TempFile("close.bin", "abcd");
    StartEdited(path, c.answer, c.failWrite);
    SendMessageA(TheApp().mainWindow, WM_CLOSE, 0, 0);
    // The normal writer returns before the assertions, so a failed one cannot leave later tests
    // with a writer that fails.
    SetFileWriterForTesting(nullptr);
    PumpMessages();
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].text, "File modify\rDo you want save?");
    // The low four bits of a message box type hold its set of buttons; icon and other flags are
    // left out of the comparison.
    EXPECT_EQ(messages.shown()[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(IsWindow(TheApp().mainWindow) == FALSE, c.closed);
    EXPECT_EQ(FileText(path), c.fileAfter);
    Close();
  }
}

TEST_F(AppStartup, ExitClosesTheProgramThroughTheSameQuestion) {
  Start();
  MarkModified('Z');
  messages.Answer(IDCANCEL);
  Command(IDM_EXIT);
  EXPECT_TRUE(IsWindow(TheApp().mainWindow));
  // After Cancel the edit is still unsaved, so the second Exit asks again and needs an answer of
  // its own.
  messages.Answer(IDNO);
  Command(IDM_EXIT);
  EXPECT_FALSE(IsWindow(TheApp().mainWindow));
  // Answering No gives up the edit only; the settings are written all the same.
  EXPECT_EQ(IniString("Window", "Placement").size(), 90u);
}

namespace {
// A drop handle as the shell makes it: DROPFILES followed by the names, double-NUL ended.
HDROP MakeDrop(const std::vector<std::string>& names) {
  std::string list;
  // Each name gets its own NUL and the list one more: "a" and "b" become five bytes, a, NUL, b,
  // NUL, NUL.
  for (const std::string& n : names) list += n + '\0';
  list += '\0';
  // The zeroed memory also sets fWide to 0, which marks the names as ANSI text, one byte per
  // character.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* d = static_cast<DROPFILES*>(GlobalLock(h));
  // pFiles is an offset from the start of the structure, not a pointer, so it stays right wherever
  // the block is locked.
  d->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(h);
  return static_cast<HDROP>(h);
}
void Drop(const std::vector<std::string>& names) {
  // SendMessage returns only when the window has handled the drop, so a test can look at the
  // result on the next line. The handle goes along with the message and is not freed here.
  SendMessageA(TheApp().mainWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(names)), 0);
}
}  // namespace

// Every dropped file opens raw in a tab of its own (a file dropped twice once); the last one
// is shown. Drops leave the recent files alone.
TEST_F(AppStartup, DropLoadsEveryFileRawAndLeavesRecentFiles) {
  const std::string hex = TempFile("dropped.hex", ":00000001FF\r\n");
  const std::string other = TempFile("other.bin", "other");
  Start();
  Drop({hex, other, other});
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(TheApp().tabs.list.Count(), 2u);
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + other);
  EXPECT_EQ(GridBytes(), "other");
  Command(IDM_TAB_FIRST);
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + hex);
  EXPECT_EQ(GridBytes(), ":00000001FF\r\n");
  EXPECT_TRUE(TheApp().recent.IsPlaceholderOnly());
  EXPECT_EQ(GetFocus(), GridWindowHandle());
}

// A drop over unsaved edits asks nothing: the dropped file gets its own tab, the edits stay
// in theirs.
TEST_F(AppStartup, DropOverUnsavedEditsKeepsThemInTheirTab) {
  const std::string first = TempFile("first.bin", "first");
  const std::string dropped = TempFile("dropped.bin", "dropped");
  StartEdited(first, IDCANCEL, false);
  Drop({dropped});
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(GridBytes(), "dropped");
  Command(IDM_TAB_FIRST);
  EXPECT_EQ(GridBytes(), "Zirst");
  EXPECT_EQ(Grid().state().modified, 1);
}

// A name too long for the path buffer is refused rather than cut to some other name.
TEST_F(AppStartup, DroppedFileThatCannotBeOpenedChangesNothing) {
  Start();
  // The first name fits but has no file behind it; the second has 303 characters, more than the
  // 260 of a usual Windows path buffer.
  for (const std::string& name : {temp.File("no such file.bin"), "C:\\" + std::string(300, 'x')}) {
    shownMessages().clear();
    Drop({name});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Can not open file!");
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
    // The untouched default buffer, with its 32768 bytes, must still be there after each refusal.
    EXPECT_EQ(Grid().grid.Length(), 32768);
  }
}

}  // namespace orvel::test
