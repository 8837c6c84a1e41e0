// The Insert bytes dialog, driven through its real controls.
#include "dialogs/dialogs.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

class InsertBytesDialog : public SharedGridTest {
 protected:
  // Opens the dialog as Edit > Insert bytes... does and runs act in it; the request on OK.
  bool Run(std::function<void(HWND)> act, InsertRequest* request) {
    DialogDriver driver("Insert bytes", std::move(act));
    const bool ok = dialogs.RunInsertBytes(parent, *g, request);
    EXPECT_TRUE(driver.acted());
    return ok;
  }
  MessageRecorder messages;
};

}  // namespace

// The fields start with the last ones taken (a count of 1 and 00 at first), the count has the
// focus with its text selected, and OK hands the request back.
TEST_F(InsertBytesDialog, FieldsAndOk) {
  InsertRequest request;
  EXPECT_TRUE(Run([](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_INSERT_COUNT), "1");
    EXPECT_EQ(ItemText(d, IDC_INSERT_VALUE), "00");
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_INSERT_COUNT));
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_INSERT_COUNT, EM_GETSEL, 0, 0), MAKELRESULT(0, 1));
    SetDlgItemTextA(d, IDC_INSERT_COUNT, "0x100");
    SetDlgItemTextA(d, IDC_INSERT_VALUE, "a5");
    Click(d, IDOK);
  }, &request));
  EXPECT_EQ(request.count, 256);
  EXPECT_EQ(request.value, 0xA5);
  EXPECT_TRUE(messages.shown().empty());

  InsertRequest again{-1, 0};
  EXPECT_FALSE(Run([](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_INSERT_COUNT), "0x100");
    EXPECT_EQ(ItemText(d, IDC_INSERT_VALUE), "A5");  // the field takes capitals
    Click(d, IDCANCEL);
  }, &again));
  EXPECT_EQ(again.count, -1);  // Cancel hands nothing back
  EXPECT_EQ(Buffer(), std::vector<uint8_t>(kFreshBufferLength, 0xFF));
}

// A count or value that cannot be taken gets its message; the dialog stays open with the
// text as typed, and the buffer is untouched.
TEST_F(InsertBytesDialog, RefusedFieldsKeepTheDialogOpen) {
  struct Case {
    const char* count;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"0", "00", "The count must be at least 1."},
      {"-3", "00", "The count cannot be negative."},
      {"twelve", "00", "The count must be a decimal number, or a hex number after 0x."},
      {"99999999999999999999", "00", "The count is too large: it does not fit in 64 bits."},
      {"0x7FFFFFFFFFFFFFFF", "00", "The count is too large: the disk has room to save at most"},
      {"4", "1FF", "The byte value must be a hex number from 00 to FF."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    shownMessages().clear();
    InsertRequest request{-1, 0};
    EXPECT_FALSE(Run([&](HWND d) {
      SetDlgItemTextA(d, IDC_INSERT_COUNT, c.count);
      SetDlgItemTextA(d, IDC_INSERT_VALUE, c.value);
      Click(d, IDOK);
      EXPECT_TRUE(StillOpen(d));
      EXPECT_EQ(ItemText(d, IDC_INSERT_COUNT), c.count);
      Click(d, IDCANCEL);
    }, &request));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.rfind(c.message, 0), 0u) << messages.shown()[0].text;
    EXPECT_EQ(messages.shown()[0].caption, "Insert bytes");
    EXPECT_EQ(request.count, -1);
  }
  EXPECT_EQ(Buffer(), std::vector<uint8_t>(kFreshBufferLength, 0xFF));
}

}  // namespace orvel::test
