// The New file size and About dialogs, driven through their real controls.
#include "dialogs/dialogs.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

class NewSizeDialog : public SharedGridTest {
 protected:
  // The driver has to exist before DialogBoxParamA, which runs its own message loop and returns
  // only once the dialog has ended. The result is therefore the value the dialog ended with, and
  // act must close the dialog or the call never returns.
  INT_PTR Run(std::function<void(HWND)> act) {
    DialogDriver driver("Set new file size", std::move(act));
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_NEW_SIZE), frame,
                                           NewSizeDialogProc, reinterpret_cast<LPARAM>(frame));
    EXPECT_TRUE(driver.acted());
    return result;
  }
  // Types size and presses OK; on a refused size the dialog must still be there for Cancel.
  INT_PTR RunWithSize(const char* size, bool refused) {
    // An accepted size ends the dialog on OK, so the result is IDOK and Cancel is not pressed. A
    // refused one needs the Cancel click to end the modal loop, which makes the result IDCANCEL.
    return Run([&](HWND d) {
      SetDlgItemTextA(d, IDC_NEW_SIZE, size);
      Click(d, IDOK);
      EXPECT_EQ(StillOpen(d), refused);
      if (refused) {
        EXPECT_EQ(ItemText(d, IDC_NEW_SIZE), size);  // the text stays as typed
        Click(d, IDCANCEL);
      }
    });
  }
  MessageRecorder messages;
};

}  // namespace

TEST_F(NewSizeDialog, ShowsTheLengthAndOkStartsOnTheButton) {
  Run([&](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_NEW_SIZE), "32768");
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
    Click(d, IDCANCEL);
  });
}

TEST_F(NewSizeDialog, OkMakesABufferOfFF) {
  struct Case {
    const char* size;
    int32_t length;
  };
  for (const Case& c : {Case{"16", 16}, Case{"0", 0}, Case{"40000", 40000}}) {
    SCOPED_TRACE(c.size);
    // Each case starts again from a patterned buffer, since the case before left one of FF bytes
    // that would hide a size change that filled nothing.
    SetBuffer(Pattern(1000));
    g->grid.GoToCell(500);
    g->grid.ToggleBookmark(3);
    s().modified = 1;
    EXPECT_EQ(RunWithSize(c.size, false), IDOK);
    EXPECT_EQ(Buffer(), std::vector<uint8_t>(c.length, 0xFF));
    EXPECT_EQ(g->grid.BookmarkCount(), 0);
    // From caret 500, length 40000 keeps 500, while 16 and 0 put it at 0.
    EXPECT_EQ(s().caret, c.length > 500 ? 500 : 0);  // kept only where it still exists
    EXPECT_EQ(s().modified, 1);                      // New keeps the mark
  }
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(NewSizeDialog, RefusedSizesKeepTheDialogAndTheBuffer) {
  // Empty text is refused although "0" is accepted. 2147483648 is one more than a signed 32-bit
  // length can hold, and 4294967295 would turn into -1 if cut to 32 bits.
  for (const char* size : {"", "2147483648", "4294967295", "99999999999"}) {
    SCOPED_TRACE(size);
    shownMessages().clear();
    SetBuffer(Pattern(10));
    g->grid.ToggleBookmark(3);
    EXPECT_EQ(RunWithSize(size, true), IDCANCEL);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Error translating size");
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(Buffer(), Pattern(10));
    EXPECT_EQ(g->grid.BookmarkCount(), 1);  // Cancel changes nothing at all
  }
}

TEST(AboutDialog, ClosesWithOkEnterAndEscape) {
  // The keys are posted, not sent, so that the dialog's modal loop fetches them and translates
  // Enter and Escape into button commands.
  const std::pair<std::function<void(HWND)>, INT_PTR> cases[] = {
      {[](HWND d) { Click(d, IDOK); }, IDOK},
      {[](HWND d) { PostMessageA(GetDlgItem(d, IDOK), WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
      {[](HWND d) { PostMessageA(GetDlgItem(d, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
  };
  for (const auto& [act, expected] : cases) {
    bool hasIcon = false;
    DialogDriver driver("About", [&](HWND d) {
      HWND icon = nullptr;
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = c;
      }
      // Looked up before act runs, because act may close the dialog and its controls go with it.
      hasIcon = icon && SendMessageA(icon, STM_GETICON, 0, 0) != 0;
      act(d);
    });
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), nullptr,
                              AboutDialogProc, 0),
              expected);
    EXPECT_TRUE(driver.acted());
    EXPECT_TRUE(hasIcon);
  }
}

}  // namespace orvel::test
