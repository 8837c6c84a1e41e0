// View > Text encoding in the running program: the radio check, the choice kept for the next
// start, and "Other code page..." taking any code page the system has by number.
#include "app_test_support.h"

#include "grid/overview_strip.h"
#include "grid/text_encoding.h"

namespace orvel::test {
namespace {

using AppTextEncoding = AppTest;

TEST_F(AppTextEncoding, ChosenEncodingIsCheckedAndKept) {
  Start();
  EXPECT_TRUE(MenuChecked(IDM_TEXT_ASCII));  // a first start looks as before
  EXPECT_EQ(Grid().textCodePage, kAsciiPane);
  Command(IDM_TEXT_UTF8);
  EXPECT_EQ(Grid().textCodePage, kCodePageUtf8);
  EXPECT_TRUE(MenuChecked(IDM_TEXT_UTF8));
  EXPECT_FALSE(MenuChecked(IDM_TEXT_ASCII));
  Command(IDM_OVERVIEW);  // the overview strip's choice is kept beside it
  Restart();
  EXPECT_EQ(Grid().textCodePage, kCodePageUtf8);
  EXPECT_TRUE(MenuChecked(IDM_TEXT_UTF8));
  EXPECT_TRUE(IsOverviewShown(Grid()));
  EXPECT_TRUE(MenuChecked(IDM_OVERVIEW));
}

TEST_F(AppTextEncoding, OtherCodePageByNumber) {
  Start();
  MessageRecorder messages;
  int step = 0;
  {
    DialogDriver driver("Text encoding", [&](HWND d) {
      EXPECT_EQ(ItemText(d, IDC_CODE_PAGE), "");
      SetDlgItemTextA(d, IDC_CODE_PAGE, "1");  // no such code page: the dialog stays
      Click(d, IDOK);
      ASSERT_EQ(messages.shown().size(), 1u);
      EXPECT_EQ(messages.shown()[0].text, "The system has no code page of that number.");
      step = 1;
      SetDlgItemTextA(d, IDC_CODE_PAGE, "850");
      Click(d, IDOK);
    });
    Command(IDM_TEXT_OTHER);
    EXPECT_TRUE(driver.acted());
  }
  EXPECT_EQ(step, 1);
  EXPECT_EQ(Grid().textCodePage, 850u);
  EXPECT_TRUE(MenuChecked(IDM_TEXT_OTHER));
  {
    // Cancel keeps the code page; the field shows the one in use.
    DialogDriver driver("Text encoding", [&](HWND d) {
      EXPECT_EQ(ItemText(d, IDC_CODE_PAGE), "850");
      Click(d, IDCANCEL);
    });
    Command(IDM_TEXT_OTHER);
  }
  EXPECT_EQ(Grid().textCodePage, 850u);
  EXPECT_TRUE(MenuChecked(IDM_TEXT_OTHER));
}

}  // namespace
}  // namespace orvel::test
