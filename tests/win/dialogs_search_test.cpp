// Find, Replace and Go to in the running program: the keys from the grid and from the main
// window, the modeless dialogs' buttons and messages, the modal Go to and its errors, and a
// long search stopped with Esc.
#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"
#include "dialogs/search_dialogs.h"

namespace orvel::test {
namespace {

// 64 bytes 0x00..0x3F with "DE AD BE EF" at 0x08 and 0x28, and "Orvel" at 0x30.
std::string Sample() {
  std::string b;
  for (int i = 0; i < 64; ++i) b += char(i);
  for (size_t at : {0x08u, 0x28u}) b.replace(at, 4, "\xDE\xAD\xBE\xEF");
  b.replace(0x30, 5, "Orvel");
  return b;
}

class SearchCommands : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Start(("C:\\Orvel.exe " + TempFile("search.bin", Sample())).c_str());
    shownMessages().clear();
  }
  SearchDialogs& Search() { return TheApp().searchDialogs; }
  // A key as the message loop delivers it, to the window that has it.
  void Key(HWND to, WPARAM key, bool shift = false, bool ctrl = false) {
    SetModifiers(shift, ctrl);
    MSG msg = {to, WM_KEYDOWN, key, 1, 0, {}};
    DispatchAppMessage(TheApp(), msg);
    SetModifiers(false, false);
    PumpMessages();
  }
  HWND OpenFind() {
    Key(GridWindowHandle(), 'F', false, true);
    return Search().findDialog();
  }
  // Fills the dialog's fields and presses one of its buttons.
  void Press(HWND dialog, int button, const char* find, bool text = false, const char* with = nullptr) {
    SetDlgItemTextA(dialog, IDC_FIND_WHAT, find);
    if (with) SetDlgItemTextA(dialog, IDC_REPLACE_WITH, with);
    CheckRadioButton(dialog, IDC_KIND_HEX, IDC_KIND_TEXT, text ? IDC_KIND_TEXT : IDC_KIND_HEX);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
  std::string LastMessage() {
    return shownMessages().empty() ? "" : shownMessages().back().caption + ": " + shownMessages().back().text;
  }
  std::string Status() { return WindowText(TheApp().statusBar); }
  void ExpectSelection(int64_t first, int64_t last) {
    EXPECT_EQ(Grid().state().caret, first);
    EXPECT_EQ(Grid().state().selStart, first);
    EXPECT_EQ(Grid().state().selEnd, last);
  }
};

}  // namespace

// Ctrl+F, Ctrl+H and Ctrl+G open their dialogs from the grid and from the main window; F3
// before any search opens Find; the menu items sit below "Goto previos position".
TEST_F(SearchCommands, KeysAndMenuItems) {
  for (HWND target : {GridWindowHandle(), TheApp().mainWindow}) {
    Key(target, 'F', false, true);
    HWND find = Search().findDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(WindowText(find), "Find");
    EXPECT_EQ(GetFocus(), GetDlgItem(find, IDC_FIND_WHAT));
    Key(target, 'H', false, true);  // Replace takes Find's place
    EXPECT_EQ(Search().findDialog(), nullptr);
    ASSERT_NE(Search().replaceDialog(), nullptr);
    EXPECT_EQ(WindowText(Search().replaceDialog()), "Replace");
    SendMessageA(Search().replaceDialog(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Search().replaceDialog(), nullptr);
    EXPECT_EQ(GetFocus(), GridWindowHandle());

    DialogDriver goTo("Go to", [](HWND d) { Click(d, IDCANCEL); });
    Key(target, 'G', false, true);
    EXPECT_TRUE(goTo.acted());
    EXPECT_EQ(GetFocus(), GridWindowHandle());
  }
  Key(GridWindowHandle(), VK_F3);
  ASSERT_NE(Search().findDialog(), nullptr);

  HMENU edit = GetSubMenu(GetMenu(TheApp().mainWindow), 1);
  const int count = GetMenuItemCount(edit);
  const UINT ids[] = {IDM_FIND, IDM_FIND_NEXT, IDM_FIND_PREVIOUS, IDM_REPLACE, IDM_GOTO};
  const char* texts[] = {"Find...\tCtrl+F", "Find next\tF3", "Find previous\tShift+F3",
                         "Replace...\tCtrl+H", "Go to...\tCtrl+G"};
  ASSERT_GE(count, 7);
  for (int i = 0; i < 5; ++i) {
    char text[64] = {};
    GetMenuStringA(edit, ids[i], text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), texts[i]);
    EXPECT_EQ(GetMenuItemID(edit, count - 5 + i), ids[i]);
  }
  char previous[64] = {};
  GetMenuStringA(edit, count - 7, previous, sizeof previous, MF_BYPOSITION);
  EXPECT_EQ(std::string(previous), "Goto previos position\tEsc");
}

// Find next selects each match and stays open; F3 and Shift+F3 repeat the search; passing an
// end notes the wrap in the status bar; no match says so and moves nothing.
TEST_F(SearchCommands, FindNextRepeatAndWrap) {
  HWND find = OpenFind();
  ASSERT_NE(find, nullptr);
  Press(find, IDOK, "de ad ?? ef");
  ExpectSelection(0x08, 0x0B);
  EXPECT_EQ(Status(), "Cell adress:      8 sel: 8-B");
  EXPECT_EQ(Search().findDialog(), find);  // modeless: still open
  Key(GridWindowHandle(), VK_F3);
  ExpectSelection(0x28, 0x2B);
  Key(TheApp().mainWindow, VK_F3);
  ExpectSelection(0x08, 0x0B);
  EXPECT_EQ(Status(), std::string("Cell adress:      8 sel: 8-B") + kWrappedNote);
  Key(GridWindowHandle(), VK_F3, true);  // Shift+F3: back, wrapping to the end
  ExpectSelection(0x28, 0x2B);
  Key(GetDlgItem(find, IDC_FIND_WHAT), VK_F3, true);  // also from inside the dialog
  ExpectSelection(0x08, 0x0B);
  EXPECT_TRUE(shownMessages().empty());

  Press(find, IDOK, "orvel", true);  // text without Match case
  ExpectSelection(0x30, 0x34);
  CheckDlgButton(find, IDC_MATCH_CASE, BST_CHECKED);
  Press(find, IDOK, "orvel", true);
  EXPECT_EQ(LastMessage(), "Find: Not found");
  ExpectSelection(0x30, 0x34);
}

TEST_F(SearchCommands, HexErrorsAndCount) {
  HWND find = OpenFind();
  ASSERT_NE(find, nullptr);
  for (const char* bad : {"DE A", "DEAD?", "xx", ""}) {
    shownMessages().clear();
    Press(find, IDOK, bad);
    EXPECT_EQ(LastMessage(), "Find: Not a valid hex byte string") << bad;
    EXPECT_EQ(Search().findDialog(), find);
  }
  ExpectSelection(0, 0);
  Press(find, IDC_FIND_COUNT, "DEADBEEF");
  EXPECT_EQ(LastMessage(), "Find: 2 matches");
  Press(find, IDC_FIND_COUNT, "??");
  EXPECT_EQ(LastMessage(), "Find: 64 matches");
  ExpectSelection(0, 0);  // counting moves nothing
}

// While Find is open the grid still takes typing; closing it gives the grid the focus and the
// next opening shows the last search, selected.
TEST_F(SearchCommands, ModelessFindLetsTheGridWork) {
  HWND find = OpenFind();
  ASSERT_NE(find, nullptr);
  Press(find, IDOK, "BE EF");
  ExpectSelection(0x0A, 0x0B);
  SetFocus(GridWindowHandle());
  MSG msg = {GridWindowHandle(), WM_CHAR, '7', 1, 0, {}};
  DispatchAppMessage(TheApp(), msg);
  EXPECT_EQ(Grid().grid.bytes().ByteAt(0x0A), 0x7E);
  EXPECT_EQ(Search().findDialog(), find);
  SetDlgItemTextA(find, IDC_FIND_WHAT, "AB");  // typed, not searched yet
  EXPECT_EQ(OpenFind(), find);                 // Ctrl+F again: the same dialog, text kept
  EXPECT_EQ(ItemText(find, IDC_FIND_WHAT), "AB");
  EXPECT_EQ(GetFocus(), GetDlgItem(find, IDC_FIND_WHAT));
  SetDlgItemTextA(find, IDC_FIND_WHAT, "BE EF");

  msg = {GetDlgItem(find, IDC_FIND_WHAT), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  DispatchAppMessage(TheApp(), msg);  // Esc in the dialog closes it
  PumpMessages();
  EXPECT_EQ(Search().findDialog(), nullptr);
  EXPECT_EQ(GetFocus(), GridWindowHandle());

  find = OpenFind();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(ItemText(find, IDC_FIND_WHAT), "BE EF");
  const LRESULT sel = SendMessageA(GetDlgItem(find, IDC_FIND_WHAT), EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 5);
}

TEST_F(SearchCommands, ReplaceAndReplaceAll) {
  Key(GridWindowHandle(), 'H', false, true);
  HWND replace = Search().replaceDialog();
  ASSERT_NE(replace, nullptr);
  const std::string before = GridBytes();

  Press(replace, IDC_REPLACE_ONE, "DE AD", false, "");
  EXPECT_EQ(LastMessage(), "Replace: Type the bytes to replace the matches with");
  Press(replace, IDC_REPLACE_ALL, "DE AD", false, "");
  EXPECT_EQ(LastMessage(), "Replace: Type the bytes to replace the matches with");
  Press(replace, IDC_REPLACE_ALL, "DE AD", false, "0 1");
  EXPECT_EQ(LastMessage(), "Replace: Not a valid hex byte string");
  EXPECT_EQ(GridBytes(), before);
  EXPECT_EQ(Grid().state().modified, 0);

  // The selection (cell 0) is no match: Replace only finds; the second press replaces.
  Press(replace, IDC_REPLACE_ONE, "DE AD", false, "?? 11");
  EXPECT_EQ(GridBytes(), before);
  ExpectSelection(0x08, 0x09);
  Press(replace, IDC_REPLACE_ONE, "DE AD", false, "?? 11");
  EXPECT_EQ(GridBytes().substr(0x08, 2), "\xDE\x11");
  EXPECT_EQ(Grid().state().modified, 1);
  ExpectSelection(0x28, 0x29);

  Press(replace, IDC_REPLACE_ALL, "orvel", true, "ORVEL");
  EXPECT_EQ(LastMessage(), "Replace: 1 replaced");
  EXPECT_EQ(GridBytes().substr(0x30, 5), "ORVEL");
  Press(replace, IDC_REPLACE_ALL, "?? ?? ?? ?? ??", false, "AA ?? ?? ?? ??");
  EXPECT_EQ(LastMessage(), "Replace: 12 replaced");
  EXPECT_EQ(GridBytes().substr(0x37, 6), "\xAA\x38\x39\x3A\x3B\x3C");
  ExpectSelection(0x37, 0x3B);  // the last match
  EXPECT_EQ(GridBytes().size(), 64u);

  // Each Replace all is one step of Undo (Ctrl+Z); three steps take the buffer back.
  Key(GridWindowHandle(), 'Z', false, true);
  EXPECT_EQ(GridBytes().substr(0x30, 5), "ORVEL");
  EXPECT_EQ(GridBytes().substr(0x37, 6), "\x37\x38\x39\x3A\x3B\x3C");
  Command(IDM_UNDO);
  Command(IDM_UNDO);
  EXPECT_EQ(GridBytes(), before);
  EXPECT_EQ(Grid().state().modified, 0);

  // A replacement of another length: the buffer grows, the replacement's own bytes are not
  // found again, and one undo takes it back.
  size_t matches = 0;
  for (size_t at = before.find("\xDE\xAD"); at != std::string::npos; at = before.find("\xDE\xAD", at + 2))
    ++matches;
  ASSERT_GT(matches, 0u);
  Press(replace, IDC_REPLACE_ALL, "DE AD", false, "DE AD DE AD");
  EXPECT_EQ(LastMessage(), "Replace: " + std::to_string(matches) + " replaced");
  EXPECT_EQ(GridBytes().size(), before.size() + 2 * matches);
  Command(IDM_UNDO);
  EXPECT_EQ(GridBytes(), before);
}

// Go to in a document of 8 GiB: addresses past 32 bits reach their cell, and the status bar
// and the past-the-end message name 64-bit addresses.
TEST_F(SearchCommands, GoToPastThirtyTwoBits) {
  ASSERT_TRUE(Grid().grid.BytesForTesting().ResetToRun(int64_t{8} << 30, 0x00));
  Grid().grid.UpdateAddressColumn();
  Grid().grid.UpdateScrollRange();
  std::string pastEnd;
  DialogDriver driver("Go to", [&](HWND d) {
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "200000000");
    Click(d, IDOK);
    pastEnd = LastMessage();
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "0x100000001");
    Click(d, IDOK);
  });
  Command(IDM_GOTO);
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(pastEnd, "Go to: The address is past the end of the buffer (last is 1FFFFFFFF)");
  ExpectSelection((int64_t{1} << 32) + 1, (int64_t{1} << 32) + 1);
  EXPECT_EQ(Status(), "Cell adress: 100000001 sel: 100000001-100000001");
}

// Go to: every error keeps the dialog open with its message; a good address moves the caret.
TEST_F(SearchCommands, GoToErrorsAndJump) {
  std::vector<std::string> seen;
  bool openAfterErrors = false;
  DialogDriver driver("Go to", [&](HWND d) {
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_GOTO_ADDRESS));
    for (const char* bad : {"xyz", "40", "end-40"}) {
      SetDlgItemTextA(d, IDC_GOTO_ADDRESS, bad);
      Click(d, IDOK);
      seen.push_back(LastMessage());
    }
    openAfterErrors = StillOpen(d);
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "#33");
    Click(d, IDOK);
  });
  Grid().grid.SelectRange(2, 5);
  Command(IDM_GOTO);
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Go to: Not an address",
                      "Go to: The address is past the end of the buffer (last is 3F)",
                      "Go to: Not an address"}));
  EXPECT_TRUE(openAfterErrors);
  ExpectSelection(33, 33);
  EXPECT_EQ(Status(), "Cell adress:     21 sel: 21-21");
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  EXPECT_EQ(Search().goToText, "#33");

  // Addresses are those the grid shows: base + offset.
  Grid().grid.SetBaseAddress(0x08000000);
  std::string pastEnd;
  DialogDriver based("Go to", [&](HWND d) {
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "0x8000040");
    Click(d, IDOK);
    pastEnd = LastMessage();
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "8000010");
    Click(d, IDOK);
  });
  Command(IDM_GOTO);
  ASSERT_TRUE(based.acted());
  EXPECT_EQ(pastEnd, "Go to: The address is past the end of the buffer (last is 800003F)");
  ExpectSelection(0x10, 0x10);
  EXPECT_EQ(Status(), "Cell adress: 8000010 sel: 8000010-8000010");
  Grid().grid.SetBaseAddress(0);
  Grid().grid.GoToCell(33);

  DialogDriver relative("Go to", [](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_GOTO_ADDRESS), "8000010");  // the last text, to edit
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "-0x10");
    Click(d, IDOK);
  });
  Key(GridWindowHandle(), 'G', false, true);
  ASSERT_TRUE(relative.acted());
  ExpectSelection(17, 17);
}

// Watches the status bar while a search runs: the progress texts it is given, and whether the
// grid, invalidated at the first of them, has been repainted by the time of the next one.
struct StatusWatch {
  static inline WNDPROC previous = nullptr;
  static inline HWND grid = nullptr;
  static inline std::vector<std::string> progress;
  static inline bool repaintedMeanwhile = false;
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
      const std::string text = reinterpret_cast<const char*>(lParam);
      if (text.rfind("Searching... ", 0) == 0) {
        if (progress.size() == 1) repaintedMeanwhile = !GetUpdateRect(grid, nullptr, FALSE);
        if (progress.empty()) InvalidateRect(grid, nullptr, FALSE);
        progress.push_back(text);
      }
    }
    return CallWindowProcA(previous, w, message, wParam, lParam);
  }
};

// A search that runs long shows its progress while the windows keep repainting, and stops on
// Esc: nothing moves, no message, and the status bar gets its text back.
TEST_F(SearchCommands, LongSearchShowsProgressAndStopsOnEscape) {
  Grid().grid.ResizeBuffer(1 << 20);  // 0xFF but the sample at the start
  SetWindowTextA(TheApp().statusBar, "before");
  Search().feedbackDelayMs = 0;  // feedback from the first chunk on
  Search().feedbackChunkBytes = 4096;
  Search().settings.findText = "12 34";
  Search().settings.searched = true;
  Grid().grid.GoToCell(0x40);
  PumpMessages();
  PostMessageA(GridWindowHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
  Key(GridWindowHandle(), VK_F3);
  EXPECT_TRUE(shownMessages().empty());
  EXPECT_EQ(Grid().state().caret, 0x40);
  EXPECT_EQ(Status(), "before");

  // Without Esc the same search runs to its end and reports.
  StatusWatch::grid = GridWindowHandle();
  StatusWatch::previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      TheApp().statusBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusWatch::Proc)));
  Key(GridWindowHandle(), VK_F3);
  SetWindowLongPtrA(TheApp().statusBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusWatch::previous));
  EXPECT_EQ(LastMessage(), "Find: Not found");
  EXPECT_EQ(Status(), "before");
  ASSERT_GE(StatusWatch::progress.size(), 100u);  // one per chunk of the 1 MiB
  EXPECT_EQ(StatusWatch::progress.front(), "Searching... 0% (Esc stops)");
  EXPECT_EQ(StatusWatch::progress.back(), "Searching... 100% (Esc stops)");
  EXPECT_TRUE(StatusWatch::repaintedMeanwhile);
}

}  // namespace orvel::test
