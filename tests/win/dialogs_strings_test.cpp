// The Strings dialog through its real controls: a scan in steps, the virtual list's rows, a
// click that selects the string in the grid, and Copy.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

// The test plants one ASCII and one UTF-16LE string among zero bytes and scans for each in turn
// inside the running dialog. Rows are read back as text through the list control, and the results
// are kept in locals until RunStrings returns. The later steps depend on the second scan: the
// click and Copy both act on its row 0.
std::string Cell(HWND list, int row, int column) {
  char text[600] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

class StringsDialog : public SharedGridTest {
 protected:
  void TearDown() override { dialogs.checksumsProgressLimit = int64_t{64} << 20; }
};

}  // namespace

TEST_F(StringsDialog, ScanListsTheStringsAndAClickSelectsOne) {
  std::vector<uint8_t> bytes(300000, 0x00);
  const std::string planted = "planted string";
  std::copy(planted.begin(), planted.end(), bytes.begin() + 0x2345);
  bytes[0x100] = 'a';  // too short to count
  const char wide[] = "w\0i\0d\0e\0";
  // The zero between the letters leaves runs of one ASCII character, so the first scan does not
  // list this string.
  std::copy(wide, wide + 8, bytes.begin() + 0x30000);
  SetBuffer(bytes);
  dialogs.checksumsStepBytes = 4096;  // many steps
  std::vector<std::string> row, wideRow;
  int rows = -1;
  std::string status, copied;
  int64_t selStart = -1, selEnd = -1;
  DialogDriver driver(
      "Strings",
      [&](HWND d) {
        HWND list = GetDlgItem(d, IDC_STR_LIST);
        Click(d, IDC_STR_SCAN);
        // The hidden Cancel button marks the end of the scan, which needs messages pumped here
        // because the lambda blocks the dialog's loop.
        for (int i = 0; i < 2000 && IsWindowVisible(GetDlgItem(d, IDC_STR_CANCEL)); ++i) {
          PumpMessages();
          Sleep(2);
        }
        rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        status = ItemText(d, IDC_STR_STATUS);
        for (int c = 0; c < 4; ++c) row.push_back(Cell(list, 0, c));
        // The same bytes as UTF-16LE.
        SendDlgItemMessageA(d, IDC_STR_ENCODING, CB_SETCURSEL, 2, 0);
        // CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so the list changes only with this new
        // scan.
        Click(d, IDC_STR_SCAN);
        for (int i = 0; i < 2000 && IsWindowVisible(GetDlgItem(d, IDC_STR_CANCEL)); ++i) {
          PumpMessages();
          Sleep(2);
        }
        for (int c = 0; c < 4; ++c) wideRow.push_back(Cell(list, 0, c));
        // A click on the row selects the string in the grid.
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = IDC_STR_LIST;
        click.hdr.code = NM_CLICK;
        click.iItem = 0;
        SendMessageA(d, WM_NOTIFY, IDC_STR_LIST, reinterpret_cast<LPARAM>(&click));
        selStart = s().selStart;
        selEnd = s().selEnd;
        LVITEMA state = {};
        // The notification was made by hand and selects nothing in the list itself, so the row is
        // selected here for Copy.
        state.stateMask = state.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        Click(d, IDC_STR_COPY);
        copied = ReadClipboardText(d);
        Click(d, IDCANCEL);
      },
      DialogDriver::kWhenShown);
  dialogs.RunStrings(g->window, *g);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(status, "1 string");
  EXPECT_EQ(row, (std::vector<std::string>{"2345", "14", "ASCII", "planted string"}));
  // The length counts bytes: four characters of two bytes give 8.
  EXPECT_EQ(wideRow, (std::vector<std::string>{"30000", "8", "UTF-16LE", "wide"}));
  EXPECT_EQ(selStart, 0x30000);
  // The end is inclusive: 0x30000 + 8 - 1.
  EXPECT_EQ(selEnd, 0x30007);
  EXPECT_EQ(copied, "wide\r\n");
}

}  // namespace orvel::test
