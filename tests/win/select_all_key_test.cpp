// Ctrl+A in every text field of the program selects the field's text, so what is typed next
// replaces it. Each field gets the keys through the loop that serves it in the program: the
// main message loop for the modeless Find and Replace and the inspector's editor, the dialog's
// own loop (IsDialogMessage first) for the modal dialogs.
#include <functional>

#include "app_test_support.h"
#include "dialogs/search_dialogs.h"
#include "grid/inspector_pane.h"

namespace orvel::test {
namespace {

using LoopStep = std::function<void(MSG&)>;

struct AfterKeys {
  DWORD selFirst = 99, selEnd = 99;  // the selection Ctrl+A left
  std::string text;                  // the text after "73" was typed
};

// The field holds "12" with the caret at its end; Ctrl+A is pressed and "73" typed, each
// message handed to step.
AfterKeys CtrlAThenType(HWND field, const LoopStep& step) {
  SetWindowTextA(field, "12");
  SendMessageA(field, EM_SETSEL, 2, 2);
  auto key = [&](UINT message, WPARAM wParam) {
    MSG msg = {field, message, wParam, 1, GetTickCount(), {}};
    step(msg);
  };
  SetModifiers(false, true);
  key(WM_KEYDOWN, 'A');
  key(WM_CHAR, 1);  // the character of Ctrl+A
  key(WM_KEYUP, 'A');
  SetModifiers(false, false);
  AfterKeys after;
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&after.selFirst),
               reinterpret_cast<LPARAM>(&after.selEnd));
  key(WM_CHAR, '7');
  key(WM_CHAR, '3');
  after.text = WindowText(field);
  return after;
}

void ExpectSelectedThenReplaced(const AfterKeys& after, const char* field) {
  EXPECT_EQ(after.selFirst, 0u) << field;
  EXPECT_EQ(after.selEnd, 2u) << field;
  EXPECT_EQ(after.text, "73") << field;
}

class SelectAllKey : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Start(("C:\\Orvel.exe " + TempFile("fields.bin", std::string(64, '\x11'))).c_str());
  }
  LoopStep MainLoop() {
    return [](MSG& msg) {
      DispatchAppMessage(TheApp(), msg);
      PumpMessages();
    };
  }
};

}  // namespace

TEST_F(SelectAllKey, ModelessFieldsAndTheInspectorEditorInTheMainLoop) {
  Command(IDM_FIND);
  HWND find = TheApp().searchDialogs.findDialog();
  ASSERT_NE(find, nullptr);
  ExpectSelectedThenReplaced(CtrlAThenType(GetDlgItem(find, IDC_FIND_WHAT), MainLoop()), "Find what");

  Command(IDM_REPLACE);
  HWND replace = TheApp().searchDialogs.replaceDialog();
  ASSERT_NE(replace, nullptr);
  for (int id : {IDC_FIND_WHAT, IDC_REPLACE_WITH})
    ExpectSelectedThenReplaced(CtrlAThenType(GetDlgItem(replace, id), MainLoop()),
                               id == IDC_FIND_WHAT ? "Replace: find what" : "Replace with");
  SendMessageA(replace, WM_COMMAND, IDCANCEL, 0);

  // The accelerator table turns Ctrl+A into Select all before the editor sees the key; the
  // grid's selection stays as it was.
  Command(IDM_INSPECTOR);
  ASSERT_TRUE(BeginInspectorEdit(Grid(), InspectorType::kUint16));
  ExpectSelectedThenReplaced(CtrlAThenType(Grid().inspector->editor().window(), MainLoop()), "inspector editor");
  EXPECT_EQ(Grid().state().selStart, Grid().state().selEnd);
}

TEST_F(SelectAllKey, ModalDialogFields) {
  struct Case {
    UINT command;
    bool gridCommand;  // of the grid window's command table
    const char* caption;
    int field;
  };
  for (const Case& c : {Case{IDM_GOTO, false, "Go to", IDC_GOTO_ADDRESS},
                        Case{IDM_NEW, false, "Set new file size", IDC_NEW_SIZE},
                        Case{IDM_INSERT_BYTES, false, "Insert bytes", IDC_INSERT_COUNT},
                        Case{IDM_INSERT_BYTES, false, "Insert bytes", IDC_INSERT_VALUE},
                        Case{IDM_FILL_SELECTION, true, "Fill selection", IDC_FILL_VALUE},
                        Case{IDM_SETTINGS, true, "Dialog", IDC_HEX_COLUMNS},
                        Case{IDM_SETTINGS, true, "Dialog", IDC_BIN_COLUMNS}}) {
    AfterKeys after;
    DialogDriver driver(c.caption, [&](HWND d) {
      after = CtrlAThenType(GetDlgItem(d, c.field), [d](MSG& msg) {
        if (!IsDialogMessageA(d, &msg)) {  // as the dialog's own loop does
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      });
      Click(d, IDCANCEL);
    });
    if (c.gridCommand) SendMessageA(GridWindowHandle(), WM_COMMAND, c.command, 0);
    else Command(c.command);
    ASSERT_TRUE(driver.acted()) << c.caption;
    ExpectSelectedThenReplaced(after, c.caption);
  }
}

}  // namespace orvel::test
