// The main window's command table, driven as the menu drives it, through the real dialogs.
#include "app_test_support.h"
#include "core/shell/recent_files.h"
#include "files/files.h"
#include "files/safe_write.h"

namespace orvel::test {

namespace {

// Three bytes 01 02 03 at address 0, then the end record.
constexpr char kHexText[] = ":03000000010203F7\r\n:00000001FF\r\n";

std::string FirstRecentItem() {
  // WM_INITMENU is what Windows sends before a menu opens, so the window can bring its items up to
  // date. SendMessage returns after the handler has run, and the menu is read only then.
  SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(TheApp().mainWindow)), 0);
  // Both numbers are zero-based positions: the first popup of the menu bar, then its item 8.
  // Moving items in that popup requires a change here.
  HMENU recent = GetSubMenu(GetSubMenu(GetMenu(TheApp().mainWindow), 0), 8);
  char text[300] = {};
  // If there is no such item, text keeps its zeros and the result is an empty string.
  GetMenuStringA(recent, 0, text, sizeof text, MF_BYPOSITION);
  return text;
}

}  // namespace

using AppCommands = AppTest;

// "Open..." reads Intel HEX for names whose extension begins with HEX or H8M, raw bytes
// otherwise; "Open bin file..." always reads raw bytes.
TEST_F(AppCommands, OpenChoosesTheReaderByExtension) {
  struct Case {
    const char* name;
    UINT command;
    bool hex;
  };
  // The names cover upper case, a longer extension that only begins with hex, and no extension at
  // all. The last row opens a .hex name with the raw command, so the command must win over the
  // name.
  const Case cases[] = {
      {"a.hex", IDM_OPEN, true},         {"b.HEX", IDM_OPEN, true},
      {"c.h8m", IDM_OPEN, true},         {"d.hexdump", IDM_OPEN, true},
      {"e.bin", IDM_OPEN, false},        {"noext", IDM_OPEN, false},
      {"f.hex", IDM_OPEN_BIN, false},
  };
  // One start serves all rows, so each newly opened file must also move to the top of the recent
  // files.
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempFile(c.name, kHexText);
    // The driver must exist before the command is sent, since the dialog is expected to be
    // answered by the time Command returns.
    DialogDriver driver("Open file", ChooseFileInDialog(path), DialogDriver::kWhenShown);
    Command(c.command);
    EXPECT_TRUE(driver.acted());
    // A parsed file shows its three data bytes; a raw one shows the text itself, colons and line
    // ends included.
    EXPECT_EQ(GridBytes(), c.hex ? std::string("\x01\x02\x03") : std::string(kHexText));
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
    EXPECT_EQ(FirstRecentItem(), std::string("&0 ") + c.name);
    EXPECT_EQ(GetFocus(), GridWindowHandle());
  }
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(AppCommands, FailedOpenKeepsTitleAndRecentFiles) {
  // The bytes of the first record must add up to 0 modulo 256. 03, 01, 02 and 03 make 09, which
  // needs the checksum F7; F8 leaves 1.
  const std::string bad = TempFile("bad.hex", ":03000000010203F8\r\n:00000001FF\r\n");
  Start();
  DialogDriver driver("Open file", ChooseFileInDialog(bad), DialogDriver::kWhenShown);
  Command(IDM_OPEN);
  ASSERT_TRUE(driver.acted());
  // The test stops here unless there is exactly one message, as the next line indexes the list.
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Error in hex format");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  EXPECT_TRUE(TheApp().recent.IsPlaceholderOnly());
  // 32768 bytes is the length of the unnamed buffer a plain start shows, so it is still in place.
  EXPECT_EQ(Grid().grid.Length(), 32768);
}

// Opening goes into a tab of its own: a modified document is not asked about, and a
// cancelled dialog leaves it shown with its edits, the only tab.
TEST_F(AppCommands, OpeningCommandsKeepAModifiedDocument) {
  const std::string path = TempFile("edited.bin", "edited");
  struct Case {
    UINT command;
    const char* dialog;
  };
  for (const Case c : {Case{IDM_OPEN, "Open file"}, Case{IDM_OPEN_BIN, "Open file"},
                       Case{IDM_NEW, "Set new file size"}}) {
    SCOPED_TRACE(c.command);
    StartEdited(path, IDYES, true);
    DialogDriver dialog(c.dialog, CancelDialog(), DialogDriver::kWhenShown);
    Command(c.command);
    SetFileWriterForTesting(nullptr);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(dialog.acted());
    // The Z in place of the e is the edit made before the command; reading the file again would
    // show "edited".
    EXPECT_EQ(GridBytes(), "Zdited");
    EXPECT_EQ(Grid().state().modified, 1);
    EXPECT_EQ(TheApp().tabs.list.Count(), 1u);
    // Each row starts the program anew, so this one has to be closed first.
    Close();
  }
}

TEST_F(AppCommands, SaveWritesTheFileAndKeepsTheTitle) {
  const std::string path = TempFile("save.bin", "save");
  // The file named on the command line is opened at the start, so the buffer has a name and Save
  // needs no dialog.
  Start(("C:\\Orvel.exe " + path).c_str());
  MarkModified('S');
  Command(IDM_SAVE);
  EXPECT_EQ(FileText(path), "Save");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
  EXPECT_EQ(Grid().state().modified, 0);
  EXPECT_EQ(GetFocus(), GridWindowHandle());
}

TEST_F(AppCommands, SaveOfAnUnnamedBufferAsksForAName) {
  const std::string path = temp.File("unnamed.bin");
  // With nothing at that path, the file read at the end can only come from the save.
  DeleteFileA(path.c_str());
  Start();
  {
    // The block ends this driver before the next one is set up for a dialog with the same caption.
    DialogDriver cancel("Save as file", CancelDialog(), DialogDriver::kWhenShown);
    Command(IDM_SAVE);
    EXPECT_TRUE(cancel.acted());
  }
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  {
    DialogDriver choose("Save as file", ChooseFileInDialog(path), DialogDriver::kWhenShown);
    Command(IDM_SAVE);
    EXPECT_TRUE(choose.acted());
  }
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
  EXPECT_EQ(FileText(path).size(), 32768u);
}

// Save As names the buffer anew: the title changes, the recent files do not, and the next
// start opens the new name.
TEST_F(AppCommands, SaveAsRenamesTheBuffer) {
  const std::string first = TempFile("first.bin", "first");
  const std::string copy = temp.File("copy.bin");
  DeleteFileA(copy.c_str());
  Start(("C:\\Orvel.exe " + first).c_str());
  {
    DialogDriver choose("Save as file", ChooseFileInDialog(copy), DialogDriver::kWhenShown);
    Command(IDM_SAVE_AS);
    EXPECT_TRUE(choose.acted());
  }
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + copy);
  EXPECT_EQ(FileText(copy), "first");
  // Neither opening from the command line nor Save As adds to the recent files.
  EXPECT_TRUE(TheApp().recent.IsPlaceholderOnly());
  {
    DialogDriver cancel("Save as file", CancelDialog(), DialogDriver::kWhenShown);
    Command(IDM_SAVE_AS);
    EXPECT_TRUE(cancel.acted());
  }
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + copy);
  // The new start must come up with the copy, not with the file the first start was given.
  Restart();
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + copy);
  EXPECT_EQ(GridBytes(), "first");
}

TEST_F(AppCommands, NewMakesABufferOfTheChosenSize) {
  const std::string path = TempFile("named.bin", "named");
  Start(("C:\\Orvel.exe " + path).c_str());
  {
    DialogDriver cancel("Set new file size", CancelDialog());
    Command(IDM_NEW);
    EXPECT_TRUE(cancel.acted());
  }
  EXPECT_EQ(GridBytes(), "named");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  {
    DialogDriver sixteen("Set new file size", [](HWND dialog) {
      // The size is read as decimal: "16" must give 16 bytes, not 22.
      SetDlgItemTextA(dialog, IDC_NEW_SIZE, "16");
      Click(dialog, IDOK);
    });
    Command(IDM_NEW);
    EXPECT_TRUE(sixteen.acted());
  }
  // A new buffer is filled with FF, not with zeros.
  EXPECT_EQ(GridBytes(), std::string(16, '\xFF'));
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  EXPECT_STREQ(Grid().state().fileName, "New file");
  EXPECT_EQ(GetFocus(), GridWindowHandle());
}

TEST_F(AppCommands, ReloadDropsEditsWithoutAsking) {
  const std::string path = TempFile("reload.bin", "reload");
  Start(("C:\\Orvel.exe " + path).c_str());
  MarkModified('R');
  Command(IDM_RELOAD);
  EXPECT_TRUE(messages.shown().empty());
  // The lower-case r is back, so the bytes come from the file again and the edit is gone.
  EXPECT_EQ(GridBytes(), "reload");
  EXPECT_EQ(Grid().state().modified, 0);
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
}

TEST_F(AppCommands, ReloadOfAnUnnamedBufferDoesNothing) {
  TempFile("New file", "not this one");  // a file of that name must not be read
  // A relative "New file" would now resolve to the file just made. If Reload took the caption for
  // a path, the length would become 12 instead of 32768.
  SetCurrentDirectoryA(temp.path().c_str());
  Start();
  Command(IDM_RELOAD);
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(Grid().grid.Length(), 32768);
}

// The swaps work on the whole buffer whatever the selection, and mark it modified.
TEST_F(AppCommands, SwapsCoverTheWholeBuffer) {
  const std::string path = TempFile("swap.bin", "\x12\x34\x56");
  Start(("C:\\Orvel.exe " + path).c_str());
  // Only the middle byte is selected; a swap limited to the selection would leave the others as
  // they are.
  Grid().grid.SelectRange(1, 1);
  Command(IDM_SWAP_BYTES);
  // Bytes change places in pairs, and the odd last one, 56, stays where it is.
  EXPECT_EQ(GridBytes(), "\x34\x12\x56");
  EXPECT_EQ(Grid().state().modified, 1);
  Command(IDM_SWAP_NIBBLES);
  // This works on the result of the first swap: 34 12 56 becomes 43 21 65.
  EXPECT_EQ(GridBytes(), "\x43\x21\x65");
}

TEST_F(AppCommands, EditingCommandsAreForwardedToTheGrid) {
  Start();
  Grid().grid.GoToCell(5);
  // The second jump leaves 5 behind as the previous position, which the command must return to.
  Grid().grid.GoToCell(9);
  Command(IDM_GOTO_PREVIOUS);
  EXPECT_EQ(Grid().state().caret, 5);

  // The clipboard is emptied first, so the format found below must come from this Copy.
  OpenClipboard(TheApp().mainWindow);
  EmptyClipboard();
  CloseClipboard();
  Command(IDM_COPY);
  EXPECT_TRUE(IsClipboardFormatAvailable(gridClipboardFormat));

  // Sent to the main window, 32804 is "Open bin file...", not Select all.
  DialogDriver open("Open file", CancelDialog(), DialogDriver::kWhenShown);
  Command(IDM_OPEN_BIN);
  EXPECT_TRUE(open.acted());
  // Selecting everything would have moved the selection's end away from the caret's cell 5.
  EXPECT_EQ(Grid().state().selEnd, 5);
}

TEST_F(AppCommands, AboutShowsDialog103) {
  Start();
  DialogDriver about("About", [](HWND dialog) { Click(dialog, IDOK); });
  Command(IDM_ABOUT);
  EXPECT_TRUE(about.acted());
}

// "Bitmap" copies the glyph atlas onto the frame at y 100.
TEST_F(AppCommands, BitmapShowsTheAtlasOnTheFrame) {
  Start();
  Command(IDM_BITMAP);
  HDC dc = GetDC(TheApp().gridFrame);
  const int y = Grid().state().rowHeight + 5;  // inside the second band of the atlas
  // The loop takes 20 points, x = 0 to 190 in steps of 10, and adds 1 for each pixel equal to the
  // atlas's, so 20 means that all of them match.
  int same = 0;
  for (int x = 0; x < 200; x += 10) {
    same += GetPixel(dc, x, 100 + y) == GetPixel(Grid().atlasDc, x, y);
  }
  ReleaseDC(TheApp().gridFrame, dc);
  EXPECT_EQ(same, 20);
}

}  // namespace orvel::test
