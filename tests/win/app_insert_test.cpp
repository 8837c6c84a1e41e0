// Insert mode in the program: the Edit menu's new items and their state, the Insert, Delete
// and Backspace keys through the program's message loop, the status bar's mode part, the
// Insert bytes dialog, an inserting paste and cut, and the save of a file whose length changed.
#include "app_test_support.h"

namespace orvel::test {
namespace {

class AppInsert : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    path = TempFile("insert.bin", "abcd");
    Start(("C:\\Orvel.exe " + path).c_str());
  }
  void Type(const char* chars) {
    for (const char* c = chars; *c; ++c) SendMessageA(GridWindowHandle(), WM_CHAR, *c, 1);
  }
  // A key as the keyboard gives it, through the program's message loop (accelerators first).
  void Key(WPARAM key) {
    MSG msg = {GridWindowHandle(), WM_KEYDOWN, key, 1, 0, {}};
    DispatchAppMessage(TheApp(), msg);
    PumpMessages();
  }
  UINT ItemState(UINT id) {
    HMENU menu = GetMenu(TheApp().mainWindow);
    SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    return GetMenuState(menu, id, MF_BYCOMMAND);
  }
  std::string ModePart() {
    char text[16] = {};
    SendMessageA(TheApp().statusBar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::string path;
};

}  // namespace

TEST_F(AppInsert, EditMenuKeysAndTheModePart) {
  HMENU menu = GetMenu(TheApp().mainWindow);
  for (const auto& [id, text] : {std::pair{IDM_DELETE, "Delete\tDel"},
                                 std::pair{IDM_INSERT_MODE, "Insert mode\tIns"},
                                 std::pair{IDM_INSERT_BYTES, "Insert bytes..."}}) {
    char got[64] = {};
    GetMenuStringA(menu, id, got, sizeof got, MF_BYCOMMAND);
    EXPECT_STREQ(got, text);
  }
  // Every start is in overwrite mode.
  EXPECT_FALSE(Grid().grid.InsertMode());
  EXPECT_EQ(ItemState(IDM_INSERT_MODE) & MF_CHECKED, 0u);
  EXPECT_EQ(ModePart(), "OVR");

  Key(VK_INSERT);
  EXPECT_TRUE(Grid().grid.InsertMode());
  EXPECT_EQ(ItemState(IDM_INSERT_MODE) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(ModePart(), "INS");
  EXPECT_EQ(WindowText(TheApp().statusBar).rfind("Cell adress: ", 0), 0u);  // its own text stays

  Grid().grid.GoToCell(1);
  Type("41");
  EXPECT_EQ(GridBytes(), "aAbcd");
  Key(VK_DELETE);  // the caret's cell: 'b'
  EXPECT_EQ(GridBytes(), "aAcd");
  Key(VK_BACK);  // the cell before the caret: 'A'
  EXPECT_EQ(GridBytes(), "acd");
  EXPECT_EQ(Grid().state().caret, 1);
  Command(IDM_DELETE);
  EXPECT_EQ(GridBytes(), "ad");
  Command(IDM_INSERT_MODE);
  EXPECT_FALSE(Grid().grid.InsertMode());
  EXPECT_EQ(ModePart(), "OVR");
  EXPECT_EQ(ItemState(IDM_INSERT_MODE) & MF_CHECKED, 0u);
  Key(VK_BACK);  // nothing in overwrite mode
  Key(VK_DELETE);  // Delete works in either mode
  EXPECT_EQ(GridBytes(), "a");
  for (int i = 0; i < 5; ++i) Command(IDM_UNDO);
  EXPECT_EQ(GridBytes(), "abcd");
  EXPECT_EQ(Grid().state().modified, 0);

  Grid().grid.SelectAll();
  Key(VK_DELETE);
  EXPECT_EQ(GridBytes(), "");
  EXPECT_NE(ItemState(IDM_DELETE) & MF_GRAYED, 0u);  // nothing to delete
  Key(VK_DELETE);
  EXPECT_EQ(GridBytes(), "");
}

// Edit > Insert bytes...: the count and value go in at the caret and are selected; a refused
// count says why and changes nothing.
TEST_F(AppInsert, InsertBytesCommand) {
  Grid().grid.GoToCell(1);
  {
    DialogDriver driver("Insert bytes", [](HWND d) {
      SetDlgItemTextA(d, IDC_INSERT_COUNT, "0x3");
      SetDlgItemTextA(d, IDC_INSERT_VALUE, "7E");
      Click(d, IDOK);
    });
    Command(IDM_INSERT_BYTES);
    EXPECT_TRUE(driver.acted());
  }
  EXPECT_EQ(GridBytes(), "a~~~bcd");
  EXPECT_EQ(Grid().state().selStart, 1);
  EXPECT_EQ(Grid().state().selEnd, 3);
  EXPECT_FALSE(Grid().grid.InsertMode());  // in either mode
  {
    DialogDriver driver("Insert bytes", [](HWND d) {
      SetDlgItemTextA(d, IDC_INSERT_COUNT, "-1");
      Click(d, IDOK);
      Click(d, IDCANCEL);
    });
    Command(IDM_INSERT_BYTES);
    EXPECT_TRUE(driver.acted());
  }
  ASSERT_FALSE(messages.shown().empty());
  EXPECT_EQ(messages.shown().back().text, "The count cannot be negative.");
  EXPECT_EQ(GridBytes(), "a~~~bcd");
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  Command(IDM_UNDO);
  EXPECT_EQ(GridBytes(), "abcd");
}

// In insert mode paste inserts (the private format, and hex text after its question) and cut
// removes what it copied; Save writes the file at its new length, and undo across the save
// brings back the bytes on disk before it.
TEST_F(AppInsert, PasteCutAndSaveOfANewLength) {
  Grid().grid.SelectRange(1, 2);
  Command(IDM_COPY);
  Key(VK_INSERT);
  Grid().grid.GoToCell(3);
  Command(IDM_PASTE);
  EXPECT_EQ(GridBytes(), "abcbcd");
  EXPECT_EQ(Grid().state().caret, 5);
  ASSERT_EQ(PutTextOnClipboard(TheApp().mainWindow, "5A 59"), ClipboardTextResult::kPlaced);
  messages.Answer(IDYES);
  Command(IDM_PASTE);
  EXPECT_EQ(messages.shown().back().text, "Paste text as HEX?");
  EXPECT_EQ(GridBytes(), "abcbcZYd");
  Grid().grid.SelectRange(0, 1);
  Command(IDM_CUT);
  EXPECT_EQ(GridBytes(), "cbcZYd");

  Command(IDM_SAVE);
  EXPECT_EQ(FileText(path), "cbcZYd");
  EXPECT_EQ(Grid().state().modified, 0);
  Command(IDM_UNDO);
  Command(IDM_UNDO);
  Command(IDM_UNDO);
  EXPECT_EQ(GridBytes(), "abcd");
  EXPECT_EQ(Grid().state().modified, 1);
  Command(IDM_SAVE);
  EXPECT_EQ(FileText(path), "abcd");
  Command(IDM_REDO);
  EXPECT_EQ(GridBytes(), "abcbcd");
}

}  // namespace orvel::test
