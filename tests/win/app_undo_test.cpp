// Undo and redo in the program: the Edit menu's items and their state, the keys wherever the
// focus is, the save point through real saves, and the question for a change too large to
// undo.
#include "app_test_support.h"

namespace orvel::test {
namespace {

class AppUndo : public AppTest {
 protected:
  void TearDown() override {
    PieceHistory::SetAllocatorForTesting(nullptr);
    AppTest::TearDown();
  }
  // Hex digits typed into the grid, as WM_CHAR messages.
  void Type(const char* chars) {
    for (const char* c = chars; *c; ++c) SendMessageA(GridWindowHandle(), WM_CHAR, *c, 1);
  }
  // Enabled state of an Edit item as the menu bar shows it once opened.
  bool Enabled(UINT id) {
    HMENU menu = GetMenu(TheApp().mainWindow);
    SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    return (GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  // A key with Ctrl (and Shift) through the program's message loop, to window to.
  static void CtrlKey(HWND to, WPARAM key, bool shift) {
    SetModifiers(shift, true);
    MSG msg = {to, WM_KEYDOWN, key, 1, 0, {}};
    DispatchAppMessage(TheApp(), msg);
    SetModifiers(false, false);
  }
};

}  // namespace

TEST_F(AppUndo, EditMenuFollowsTheHistory) {
  Start(("C:\\Orvel.exe " + TempFile("menu.bin", "abcd")).c_str());
  HMENU edit = GetSubMenu(GetMenu(TheApp().mainWindow), 1);
  char text[64] = {};
  GetMenuStringA(edit, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Undo\tCtrl+Z");
  EXPECT_EQ(GetMenuItemID(edit, 0), UINT(IDM_UNDO));
  GetMenuStringA(edit, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Redo\tCtrl+Y");
  EXPECT_EQ(GetMenuItemID(edit, 1), UINT(IDM_REDO));

  EXPECT_FALSE(Enabled(IDM_UNDO));
  EXPECT_FALSE(Enabled(IDM_REDO));
  Type("41");
  EXPECT_EQ(GridBytes(), "Abcd");
  EXPECT_TRUE(Enabled(IDM_UNDO));
  EXPECT_FALSE(Enabled(IDM_REDO));
  Command(IDM_UNDO);
  EXPECT_EQ(GridBytes(), "abcd");
  EXPECT_FALSE(Enabled(IDM_UNDO));
  EXPECT_TRUE(Enabled(IDM_REDO));
  Command(IDM_REDO);
  EXPECT_EQ(GridBytes(), "Abcd");
  EXPECT_TRUE(Enabled(IDM_UNDO));
  EXPECT_FALSE(Enabled(IDM_REDO));
}

TEST_F(AppUndo, KeysWorkWhereverTheFocusIs) {
  Start(("C:\\Orvel.exe " + TempFile("keys.bin", "abcd")).c_str());
  for (HWND to : {GridWindowHandle(), TheApp().mainWindow}) {
    SCOPED_TRACE(to == TheApp().mainWindow ? "main window" : "grid window");
    Grid().grid.GoToCell(1);
    Type("58");
    ASSERT_EQ(GridBytes(), "aXcd");
    CtrlKey(to, 'Z', false);
    EXPECT_EQ(GridBytes(), "abcd");
    EXPECT_EQ(Grid().state().caret, 1);
    CtrlKey(to, 'Y', false);
    EXPECT_EQ(GridBytes(), "aXcd");
    CtrlKey(to, 'Z', false);
    CtrlKey(to, 'Z', true);  // Ctrl+Shift+Z redoes too
    EXPECT_EQ(GridBytes(), "aXcd");
    CtrlKey(to, 'Z', false);
    EXPECT_EQ(GridBytes(), "abcd");
    EXPECT_EQ(Grid().state().modified, 0);
  }
}

// A successful save sets the save point; a failed one keeps the history and modified; a
// reload starts a new history.
TEST_F(AppUndo, SavePointFollowsRealSaves) {
  const std::string path = TempFile("save.bin", "abcd");
  Start(("C:\\Orvel.exe " + path).c_str());
  Type("41");
  Command(IDM_SAVE);
  ASSERT_EQ(FileText(path), "Abcd");
  EXPECT_EQ(Grid().state().modified, 0);
  Command(IDM_UNDO);
  EXPECT_EQ(Grid().state().modified, 1);
  Command(IDM_REDO);
  EXPECT_EQ(Grid().state().modified, 0);

  Command(IDM_UNDO);
  const FileWriteFn failing = [](HANDLE, const BYTE*, DWORD) -> DWORD { return 0; };
  SetFileWriterForTesting(failing);
  Command(IDM_SAVE);
  SetFileWriterForTesting(nullptr);
  ASSERT_FALSE(messages.shown().empty());
  EXPECT_EQ(messages.shown().back().text, "Error saving file.");
  EXPECT_EQ(FileText(path), "Abcd");
  EXPECT_EQ(Grid().state().modified, 1);
  EXPECT_TRUE(Grid().grid.CanRedo());
  Command(IDM_REDO);  // back to what the file holds
  EXPECT_EQ(Grid().state().modified, 0);

  Type("42");
  Command(IDM_RELOAD);
  EXPECT_EQ(GridBytes(), "Abcd");
  EXPECT_FALSE(Grid().grid.CanUndo());
  EXPECT_FALSE(Grid().grid.CanRedo());
}

TEST_F(AppUndo, ChangeThatCannotBeKeptAsksFirst) {
  Start(("C:\\Orvel.exe " + TempFile("large.bin", "abcd")).c_str());
  PieceHistory::SetAllocatorForTesting([](size_t) -> uint8_t* { return nullptr; });
  Grid().grid.SelectRange(0, 3);
  messages.Answer(IDNO);
  Grid().grid.ApplyToSelection(0x30, kFill);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "This change is too large to be undone. Make it anyway?");
  EXPECT_EQ(messages.shown()[0].caption, "Undo");
  EXPECT_EQ(messages.shown()[0].type, UINT(MB_YESNO));
  EXPECT_EQ(GridBytes(), "abcd");
  EXPECT_EQ(Grid().state().modified, 0);

  messages.Answer(IDYES);
  Grid().grid.ApplyToSelection(0x30, kFill);
  EXPECT_EQ(GridBytes(), "0000");
  EXPECT_EQ(Grid().state().modified, 1);
  EXPECT_FALSE(Grid().grid.CanUndo());
}

}  // namespace orvel::test
