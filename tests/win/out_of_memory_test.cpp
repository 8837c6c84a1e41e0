// Memory that runs out inside the window procedures of the Find and Go to dialogs and of the
// data inspector: each catches it, tells the user, and the window goes on working.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "app_test_support.h"
#include "dialogs/search_dialogs.h"
#include "grid/inspector_pane.h"

namespace {
// Armed by a test: the next allocation through operator new throws std::bad_alloc (the
// nothrow form, which calls this one, then gives nullptr).
std::atomic<bool> failNextAllocation{false};
}  // namespace

void* operator new(std::size_t size) {
  if (failNextAllocation.exchange(false)) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

namespace orvel::test {
namespace {

class OutOfMemory : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Start(("C:\\Orvel.exe " + TempFile("memory.bin", std::string(64, '\x11'))).c_str());
    Command(IDM_INSPECTOR);
    shownMessages().clear();
  }
  // Runs act with its first allocation failing; false when act allocated nothing.
  static bool Failing(const std::function<void()>& act) {
    failNextAllocation = true;
    act();
    return !failNextAllocation.exchange(false);
  }
  static std::string Said() {
    std::string said;
    for (const ShownMessage& m : shownMessages()) said += m.caption + ": " + m.text + "\n";
    return said;
  }
  InspectorPane& Pane() { return *Grid().inspector; }
};

}  // namespace

TEST_F(OutOfMemory, HandlersSayItAndGoOn) {
  HWND find = nullptr;
  const struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> act;  // its first allocation fails
    const char* said;           // what the user is told
    std::function<void()> goesOn;  // the same again with memory, and what shows it worked
  } cases[] = {
      {"Find next in the Find dialog",
       [&] {
         Command(IDM_FIND);
         find = TheApp().searchDialogs.findDialog();
         ASSERT_NE(find, nullptr);
         SetDlgItemTextA(find, IDC_FIND_WHAT, "11 11 11");
       },
       [&] { SendMessageA(find, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },
       "Find: Not enough memory for the search.\n",
       [&] {
         SendMessageA(find, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
         EXPECT_EQ(Grid().state().selEnd - Grid().state().selStart, 2);  // the match
         EXPECT_TRUE(IsWindow(find));
         SendMessageA(find, WM_COMMAND, IDCANCEL, 0);
       }},
      {"F2 on a row of the inspector, which opens its editor",
       [&] {
         SetFocus(Pane().window());
         SendMessageA(Pane().window(), WM_KEYDOWN, VK_DOWN, 0);  // Int8, which can be edited
       },
       [&] { SendMessageA(Pane().window(), WM_KEYDOWN, VK_F2, 0); },
       "Error: Not enough memory for the data inspector.\n",
       [&] {
         EXPECT_EQ(Pane().editor().row(), -1);  // no row left half under edit
         SendMessageA(Pane().window(), WM_KEYDOWN, VK_F2, 0);
         EXPECT_NE(Pane().editor().window(), nullptr);
       }},
      {"Enter in the inspector's editor on a value that is not a number",
       [&] {
         Grid().grid.GoToCell(0);
         ASSERT_TRUE(BeginInspectorEdit(Grid(), InspectorType::kInt32));
         SetWindowTextA(Pane().editor().window(), "not a number at all");
       },
       [&] { SendMessageA(Pane().editor().window(), WM_KEYDOWN, VK_RETURN, 0); },
       "Error: Not enough memory for the data inspector.\n",
       [&] {
         ASSERT_NE(Pane().editor().window(), nullptr);  // still open for a corrected value
         SetWindowTextA(Pane().editor().window(), "-2");
         SendMessageA(Pane().editor().window(), WM_KEYDOWN, VK_RETURN, 0);
         EXPECT_EQ(Pane().editor().window(), nullptr);
         EXPECT_EQ(GridBytes().substr(0, 5), std::string("\xFE\xFF\xFF\xFF\x11"));
       }},
      {"Copy all in the inspector", [] {},
       [&] { SendMessageA(Pane().copyAllButton(), BM_CLICK, 0, 0); },
       "Error: Not enough memory for the data inspector.\n",
       [&] {
         SendMessageA(Pane().copyAllButton(), BM_CLICK, 0, 0);
         EXPECT_EQ(Said(), "");
       }},
      // A paint shows no message box: the pane says it in place of the rows.
      {"a paint of the inspector's rows",
       [&] {
         Grid().grid.GoToCell(3);  // new values to read
         ASSERT_NE(GetUpdateRect(Pane().window(), nullptr, FALSE), FALSE);
       },
       [&] { UpdateWindow(Pane().window()); },
       "",
       [&] {
         EXPECT_EQ(GetUpdateRect(Pane().window(), nullptr, FALSE), FALSE);  // painted all the same
         InvalidateRect(Pane().window(), nullptr, FALSE);
         UpdateWindow(Pane().window());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    shownMessages().clear();
    EXPECT_TRUE(Failing(c.act));
    EXPECT_EQ(Said(), c.said);
    shownMessages().clear();
    c.goesOn();
  }

  // Go to, a modal dialog: its OK with the field's text failing stays open, the next OK goes.
  bool reached = false, stayed = false;
  DialogDriver driver("Go to", [&](HWND d) {
    SetDlgItemTextA(d, IDC_GOTO_ADDRESS, "0x000000000000000000000010");
    reached = Failing([&] { SendMessageA(d, WM_COMMAND, IDOK, 0); });
    stayed = StillOpen(d);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  shownMessages().clear();
  Command(IDM_GOTO);
  EXPECT_TRUE(driver.acted());
  EXPECT_TRUE(reached);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Said(), "Go to: Not enough memory to read the address.\n");
  EXPECT_EQ(Grid().state().caret, 0x10);
}

}  // namespace orvel::test
