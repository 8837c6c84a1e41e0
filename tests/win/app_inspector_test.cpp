// View > "Data inspector" in the running program: its menu item, Ctrl+I from the grid and from
// the pane, the check mark, and the pane shown again at the next start.
#include "app_test_support.h"

#include "grid/inspector_pane.h"

namespace orvel::test {
namespace {

using AppInspector = AppTest;

std::string MenuItemText(UINT id) {
  char text[128] = {};
  GetMenuStringA(GetMenu(TheApp().mainWindow), id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

// Ctrl+I as the message loop gets it, for the window that has the keyboard focus.
void CtrlI(HWND to) {
  SetModifiers(false, true);
  MSG msg{};
  msg.hwnd = to;
  msg.message = WM_KEYDOWN;
  msg.wParam = 'I';
  msg.lParam = 1;
  DispatchAppMessage(TheApp(), msg);
  SetModifiers(false, false);
}

TEST_F(AppInspector, MenuItemAndCtrlIShowAndHideThePaneWithItsCheckMark) {
  Start();
  EXPECT_EQ(MenuItemText(IDM_INSPECTOR), "Data inspector\tCtrl+I");
  EXPECT_FALSE(MenuChecked(IDM_INSPECTOR));  // a first start looks as before
  EXPECT_FALSE(IsInspectorShown(Grid()));
  const HWND pane = Grid().inspector->window();
  RECT full;
  GetWindowRect(GridWindowHandle(), &full);

  Command(IDM_INSPECTOR);
  EXPECT_TRUE(MenuChecked(IDM_INSPECTOR));
  EXPECT_TRUE(IsWindowVisible(pane));
  RECT narrower;
  GetWindowRect(GridWindowHandle(), &narrower);
  EXPECT_EQ(full.right - narrower.right, kDefaultPaneWidth);
  EXPECT_EQ(GetFocus(), GridWindowHandle());  // the keys stay with the grid

  CtrlI(GridWindowHandle());
  EXPECT_FALSE(MenuChecked(IDM_INSPECTOR));
  EXPECT_FALSE(IsWindowVisible(pane));
  CtrlI(GridWindowHandle());
  EXPECT_TRUE(MenuChecked(IDM_INSPECTOR));

  // From the pane itself (it has the focus after a click on a row), and from its editor.
  SetFocus(pane);
  CtrlI(pane);
  EXPECT_FALSE(IsInspectorShown(Grid()));
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  Command(IDM_INSPECTOR);
  ASSERT_TRUE(BeginInspectorEdit(Grid(), InspectorType::kInt8));
  CtrlI(Grid().inspector->editor().window());
  EXPECT_FALSE(IsInspectorShown(Grid()));
  EXPECT_FALSE(MenuChecked(IDM_INSPECTOR));
  EXPECT_EQ(Grid().inspector->editor().window(), nullptr);
}

TEST_F(AppInspector, ShownPaneComesBackCheckedAtTheNextStart) {
  Start();
  Command(IDM_INSPECTOR);
  Restart();
  EXPECT_TRUE(IsInspectorShown(Grid()));
  EXPECT_TRUE(MenuChecked(IDM_INSPECTOR));
  EXPECT_TRUE(IsWindowVisible(Grid().inspector->window()));
}

// Ctrl+C in the editor copies its text, not the grid's selection or the rows.
TEST_F(AppInspector, EditorKeepsItsOwnClipboardKeys) {
  Start();
  Command(IDM_INSPECTOR);
  ASSERT_TRUE(BeginInspectorEdit(Grid(), InspectorType::kUint16));
  HWND edit = Grid().inspector->editor().window();
  SetWindowTextA(edit, "4660");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetModifiers(false, true);
  MSG msg{};
  msg.hwnd = edit;
  msg.message = WM_KEYDOWN;
  msg.wParam = 'C';
  msg.lParam = 1;
  DispatchAppMessage(TheApp(), msg);
  SetModifiers(false, false);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  const std::string text = h ? static_cast<const char*>(GlobalLock(h)) : "";
  if (h) GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(text, "4660");
}

}  // namespace
}  // namespace orvel::test
