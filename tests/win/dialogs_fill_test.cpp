// The Fill selection dialog, driven through its real controls.
#include "dialogs/dialogs.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

class FillDialog : public SharedGridTest {
 protected:
  // Opens the dialog as the grid's owner does, runs act in it, and gives the dialog's result.
  INT_PTR Run(std::function<void(HWND)> act) {
    DialogDriver driver("Fill selection", std::move(act));
    const INT_PTR result = dialogs.RunFill(*g);
    EXPECT_TRUE(driver.acted());
    return result;
  }
  // Types the characters one by one into the value edit, as the keyboard would.
  static void Type(HWND dialog, const char* chars) {
    HWND edit = GetDlgItem(dialog, IDC_FILL_VALUE);
    for (const char* c = chars; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<BYTE>(*c), 0);
  }
  static void PressKey(HWND dialog, WPARAM key) {
    PostMessageA(GetDlgItem(dialog, IDC_FILL_VALUE), WM_KEYDOWN, key, 0);
  }
  static DWORD Selection(HWND dialog) {
    return static_cast<DWORD>(SendDlgItemMessageA(dialog, IDC_FILL_VALUE, EM_GETSEL, 0, 0));
  }
  const std::vector<uint8_t> bytes{0x12, 0x34, 0xF0, 0x0F, 0xAB};
  void SetUp() override {
    SharedGridTest::SetUp();
    SetBuffer(bytes);
    g->grid.SelectRange(0, 3);  // the last byte stays outside
    s().modified = 0;
  }
  MessageRecorder messages;
};

}  // namespace

TEST_F(FillDialog, EveryButton) {
  struct Case {
    int button;
    const char* value;  // text put into the edit first
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {IDOK, "7", {0x07, 0x07, 0x07, 0x07, 0xAB}},
      {IDC_FILL_XOR, "FF", {0xED, 0xCB, 0x0F, 0xF0, 0xAB}},
      {IDC_FILL_OR, "80", {0x92, 0xB4, 0xF0, 0x8F, 0xAB}},
      {IDC_FILL_AND, "0F", {0x02, 0x04, 0x00, 0x0F, 0xAB}},
      {IDC_FILL_XOR, "", {0x12, 0x34, 0xF0, 0x0F, 0xAB}},
      {IDOK, "", {0x00, 0x00, 0x00, 0x00, 0xAB}},
      {IDC_FILL_AA, "7", {0xAA, 0xAA, 0xAA, 0xAA, 0xAB}},
      {IDC_FILL_55, "7", {0x55, 0x55, 0x55, 0x55, 0xAB}},
      {IDC_FILL_00, "7", {0x00, 0x00, 0x00, 0x00, 0xAB}},
      {IDC_FILL_FF, "7", {0xFF, 0xFF, 0xFF, 0xFF, 0xAB}},
      {IDC_SWAP_BYTES, "7", {0x34, 0x12, 0x0F, 0xF0, 0xAB}},
      {IDC_SWAP_NIBBLES, "7", {0x21, 0x43, 0x0F, 0xF0, 0xAB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " value '" << c.value << "'");
    SetBuffer(bytes);
    g->grid.SelectRange(0, 3);
    s().modified = 0;
    const INT_PTR result = Run([&](HWND d) {
      SetDlgItemTextA(d, IDC_FILL_VALUE, c.value);
      Click(d, c.button);
    });
    EXPECT_EQ(result, c.button);
    EXPECT_EQ(Buffer(), c.expected);
    EXPECT_EQ(s().modified, 1);  // the save question must know about the change
  }
}

TEST_F(FillDialog, ValueIsRememberedFromTheTypedOperationsOnly) {
  Run([&](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_FILL_VALUE), "00");
    EXPECT_EQ(Selection(d), MAKELONG(0, 2));  // selected: typing replaces it
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_FILL_VALUE));
    Type(d, "7");
    Click(d, IDOK);
  });
  EXPECT_EQ(Buffer(), (std::vector<uint8_t>{0x07, 0x07, 0x07, 0x07, 0xAB}));
  Run([&](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_FILL_VALUE), "7");
    Click(d, IDC_FILL_55);
  });
  Run([&](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_FILL_VALUE), "7");
    Click(d, IDCANCEL);
  });

  // Xor with FF twice gives the bytes back.
  SetBuffer(bytes);
  g->grid.SelectRange(0, 3);
  Run([&](HWND d) {
    SetDlgItemTextA(d, IDC_FILL_VALUE, "FF");
    Click(d, IDC_FILL_XOR);
  });
  Run([&](HWND d) { Click(d, IDC_FILL_XOR); });
  EXPECT_EQ(Buffer(), bytes);
}

TEST_F(FillDialog, EditTakesHexDigitsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"g", ""}, {"x", ""}, {" ", ""}, {"a", "A"}, {"f0", "F0"}, {"9g1", "91"}, {"123", "12"},
      {"4\b", ""},  // backspace is a control character: it passes
  };
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    Run([&](HWND d) {
      SetDlgItemTextA(d, IDC_FILL_VALUE, "");
      Type(d, typed);
      EXPECT_EQ(ItemText(d, IDC_FILL_VALUE), shown);
      Click(d, IDCANCEL);
    });
  }
}

TEST_F(FillDialog, EnterFillsAndEscapeCancels) {
  EXPECT_EQ(Run([&](HWND d) {
              SetDlgItemTextA(d, IDC_FILL_VALUE, "3C");
              PressKey(d, VK_ESCAPE);
            }),
            IDCANCEL);
  EXPECT_EQ(Buffer(), bytes);
  EXPECT_EQ(s().modified, 0);
  EXPECT_EQ(Run([&](HWND d) {
              SetDlgItemTextA(d, IDC_FILL_VALUE, "3C");
              PressKey(d, VK_RETURN);
            }),
            IDOK);
  EXPECT_EQ(Buffer(), (std::vector<uint8_t>{0x3C, 0x3C, 0x3C, 0x3C, 0xAB}));
}

// The grid's context-menu command opens the dialog through the grid's owner.
TEST_F(FillDialog, OpenedByTheGridCommand) {
  DialogDriver driver("Fill selection", [](HWND d) { Click(d, IDC_FILL_FF); });
  SendMessageA(g->window, WM_COMMAND, IDM_FILL_SELECTION, 0);
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(Buffer(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xAB}));
}

}  // namespace orvel::test
