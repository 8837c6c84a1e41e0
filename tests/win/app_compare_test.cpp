// File > Compare with in the running program: the split, the read-only second grid, the two
// grids following each other, F6 and Shift+F6 with their status texts, the count in timer
// slices with Esc, edits during the comparison, the difference colour in pixels, the list on
// the clipboard, and the real Open and offset dialogs.
#include "app_test_support.h"

#include "core/analysis/compare.h"
#include "grid_fixture.h"
#include "files/file_source.h"
#include "unix_files.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

class AppCompare : public AppTest {
 protected:
  // Starts on a document of ours and compares it with theirs from offset on.
  void StartComparing(const Bytes& ours, const Bytes& theirs, int64_t offset = 0) {
    Close();  // a program of the test's earlier comparison
    WriteBytes(temp.File("ours.bin"), ours);
    WriteBytes(temp.File("theirs.bin"), theirs);
    Start(("C:\\Orvel.exe " + temp.File("ours.bin")).c_str());
    ASSERT_TRUE(comparison().Start(TheApp(), FileSource::Open(temp.File("theirs.bin")), offset));
  }
  Comparison& comparison() { return TheApp().comparison; }
  GridWindow& Other() { return *comparison().other(); }
  void FinishCount() {
    while (comparison().Counting()) comparison().OnTimer(TheApp());
  }
  // A key as the message loop gets it, for the window that has the keyboard focus.
  void Key(HWND to, WPARAM key, bool shift = false) {
    SetModifiers(shift, false);
    MSG msg{};
    msg.hwnd = to;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = 1;
    DispatchAppMessage(TheApp(), msg);
    SetModifiers(false, false);
  }
  std::string Status(int part) {
    char text[512] = {};
    SendMessageA(TheApp().statusBar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return text;
  }
  static RECT ScreenRect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  }
  void ExpectSelection(int32_t first, int32_t last) {
    EXPECT_EQ(Grid().state().selStart, first);
    EXPECT_EQ(Grid().state().selEnd, last);
    EXPECT_EQ(Grid().state().caret, first);
    EXPECT_EQ(Other().state().selStart, first);  // the other grid shows the same
    EXPECT_EQ(Other().state().selEnd, last);
  }
};

// 0x80 bytes; the other file differs at 0x05, 0x20..0x22 and 0x70.
Bytes Ours() {
  Bytes b(0x80);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7);
  return b;
}
Bytes Theirs() {
  Bytes b = Ours();
  for (size_t at : {0x05, 0x20, 0x21, 0x22, 0x70}) b[at] ^= 0xFF;
  return b;
}

// The background pixel of cell (column, screen row) of a painting, in Hex mode with the
// reference font.
COLORREF CellBack(const PaintedGrid& p, int column, int row) {
  return p.At(56 + column * 24 + 2, row * 17 + 2);
}

std::string ClipboardText() {
  std::string text;
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(20);
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

}  // namespace

TEST_F(AppCompare, SplitsTheWindowWithAReadOnlyGridBelowUntilClosed) {
  StartComparing(Ours(), Theirs(), 0);
  ASSERT_TRUE(IsWindowVisible(comparison().frame()));
  const RECT top = ScreenRect(TheApp().gridFrame);
  const RECT bottom = ScreenRect(comparison().frame());
  EXPECT_EQ(top.bottom, bottom.top);
  EXPECT_EQ(top.left, bottom.left);
  EXPECT_EQ(top.right, bottom.right);
  EXPECT_LE(std::abs((top.bottom - top.top) - (bottom.bottom - bottom.top)), 1);
  EXPECT_EQ(Other().state().columns, Grid().state().columns);
  EXPECT_EQ(Other().state().viewMode, Grid().state().viewMode);
  EXPECT_EQ(Other().grid.Length(), 0x80);
  // The status bar gains the count's part between the caret's and the editing mode's.
  EXPECT_EQ(SendMessageA(TheApp().statusBar, SB_GETPARTS, 0, 0), 3);
  EXPECT_EQ(Status(2), "OVR");

  // The same view mode follows a change in the document's grid.
  Command(IDM_DEC_MODE);
  EXPECT_EQ(Other().state().viewMode, kDec);
  Command(IDM_HEX_MODE);

  // Nothing typed, pasted or filled reaches the other file's grid.
  const Bytes before = ContentOf(Other().grid);
  SetFocus(Other().window);
  SendMessageA(Other().window, WM_CHAR, '4', 0);
  SendMessageA(Other().window, WM_CHAR, '2', 0);
  SendMessageA(Other().window, WM_COMMAND, IDM_CUT, 0);
  SendMessageA(Other().window, WM_COMMAND, IDM_UNDO, 0);
  EXPECT_EQ(ContentOf(Other().grid), before);
  EXPECT_EQ(ContentOf(Grid().grid), Ours());

  SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(TheApp().mainWindow)), 0);
  EXPECT_FALSE(GetMenuState(GetMenu(TheApp().mainWindow), IDM_NEXT_DIFFERENCE, MF_BYCOMMAND) & MF_GRAYED);
  Command(IDM_CLOSE_COMPARISON);
  EXPECT_FALSE(comparison().Active());
  EXPECT_FALSE(IsWindowVisible(comparison().frame()));
  EXPECT_EQ(SendMessageA(TheApp().statusBar, SB_GETPARTS, 0, 0), 2);
  EXPECT_EQ(Status(1), "OVR");
  EXPECT_EQ(ScreenRect(TheApp().gridFrame).bottom, bottom.bottom);  // one grid again
  EXPECT_EQ(Other().grid.Length(), 0);  // the file is let go
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(TheApp().mainWindow)), 0);
  EXPECT_TRUE(GetMenuState(GetMenu(TheApp().mainWindow), IDM_NEXT_DIFFERENCE, MF_BYCOMMAND) & MF_GRAYED);

  // The grid below keeps no settings of its own: the next start reopens the document.
  Close();
  Start();
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + temp.File("ours.bin"));
  ASSERT_TRUE(comparison().Start(TheApp(), FileSource::Open(temp.File("theirs.bin")), 0));
  Command(IDM_CLOSE_COMPARISON);

  // A second comparison reuses the grid below.
  ASSERT_TRUE(comparison().Start(TheApp(), FileSource::Open(temp.File("theirs.bin")), 0));
  EXPECT_TRUE(IsWindowVisible(comparison().frame()));
  // Esc in the other file's grid ends it.
  FinishCount();
  SetFocus(Other().window);
  Key(Other().window, VK_ESCAPE);
  EXPECT_FALSE(comparison().Active());
}

TEST_F(AppCompare, F6AndShiftF6WalkTheDifferencesAndNameThem) {
  StartComparing(Ours(), Theirs(), 0);
  FinishCount();
  EXPECT_EQ(Status(1), "3 differences");
  const HWND grid = GridWindowHandle();
  struct Step {
    bool shift;
    int32_t first, last;  // the selection afterwards
    const char* note;
  };
  const Step steps[] = {
      {false, 0x05, 0x05, "Difference 1 of 3"}, {false, 0x20, 0x22, "Difference 2 of 3"},
      {false, 0x70, 0x70, "Difference 3 of 3"}, {false, 0x70, 0x70, "No more differences"},
      {true, 0x20, 0x22, "Difference 2 of 3"},  {true, 0x05, 0x05, "Difference 1 of 3"},
      {true, 0x05, 0x05, "No more differences"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.note);
    Key(grid, VK_F6, s.shift);
    ExpectSelection(s.first, s.last);
    EXPECT_NE(Status(0).find(s.note), std::string::npos) << Status(0);
  }
  // From the other grid too, and with the Edit items.
  SetFocus(Other().window);
  Key(Other().window, VK_F6);
  ExpectSelection(0x20, 0x22);
  Command(IDM_PREVIOUS_DIFFERENCE);
  ExpectSelection(0x05, 0x05);

  // A difference at offset 0 is reached from the start of the file, and the next F6 goes on.
  Bytes atZero = Theirs();
  atZero[0] ^= 0xFF;
  StartComparing(Ours(), atZero, 0);
  FinishCount();
  Key(GridWindowHandle(), VK_F6);
  ExpectSelection(0x00, 0x00);
  EXPECT_NE(Status(0).find("Difference 1 of 4"), std::string::npos) << Status(0);
  Key(GridWindowHandle(), VK_F6);
  ExpectSelection(0x05, 0x05);

  StartComparing(Ours(), Ours(), 0);
  FinishCount();
  EXPECT_EQ(Status(1), "The files are identical");
  Key(GridWindowHandle(), VK_F6);
  EXPECT_NE(Status(0).find("The files are identical"), std::string::npos) << Status(0);
}

// The other file from an offset: its grid shows it from there, at its own addresses, and
// bytes past the shorter side differ.
TEST_F(AppCompare, OffsetAndUnequalLengths) {
  Bytes theirs(0x10, 0xEE);  // a header of 16 bytes, then the document's bytes and 8 more
  const Bytes ours = Ours();
  theirs.insert(theirs.end(), ours.begin(), ours.end());
  theirs.insert(theirs.end(), 8, 0x00);
  StartComparing(ours, theirs, 0x10);
  FinishCount();
  EXPECT_EQ(Other().grid.BaseAddress(), 0x10);
  EXPECT_EQ(Other().grid.Length(), 0x88);
  EXPECT_EQ(Status(1), "1 difference");
  Key(GridWindowHandle(), VK_F6);
  // The run lies past the document's end: it is selected in the other grid.
  EXPECT_EQ(Other().state().selStart, 0x80);
  EXPECT_EQ(Other().state().selEnd, 0x87);
  EXPECT_NE(Status(0).find("Difference 1 of 1"), std::string::npos) << Status(0);
}

TEST_F(AppCompare, DifferencesArePaintedInTheDifferenceColourInBothGrids) {
  Bytes theirs = Theirs();
  theirs.resize(0x78);  // the document's last 8 bytes have no partner
  StartComparing(Ours(), theirs, 0);
  const COLORREF back = Grid().state().backNormal;
  const COLORREF diff = DifferenceBackground(back);
  ASSERT_NE(diff, back);
  for (HWND w : {GridWindowHandle(), Other().window}) {
    const PaintedGrid p(*GridFromWindow(w));
    EXPECT_EQ(CellBack(p, 5, 0), diff);
    EXPECT_EQ(CellBack(p, 6, 0), back);
    EXPECT_EQ(CellBack(p, 4, 0), back);
    for (int c : {0, 1, 2}) EXPECT_EQ(CellBack(p, c, 2), diff) << c;
    EXPECT_EQ(CellBack(p, 3, 2), back);
  }
  const PaintedGrid doc(Grid());
  for (int c = 8; c < 16; ++c) EXPECT_EQ(CellBack(doc, c, 7), diff) << c;  // no partner
  EXPECT_EQ(CellBack(doc, 7, 7), back);

  // A selected difference shows as selected; closing the comparison drops the colour.
  Grid().grid.SelectRange(5, 5);
  EXPECT_EQ(CellBack(PaintedGrid(Grid()), 5, 0), Grid().state().backSelected);
  Command(IDM_CLOSE_COMPARISON);
  EXPECT_EQ(CellBack(PaintedGrid(Grid()), 0, 2), back);
}

// The document stays editable: an edit recounts from its position on, and the colours follow.
TEST_F(AppCompare, EditsOfTheDocumentAreFollowed) {
  StartComparing(Ours(), Theirs(), 0);
  FinishCount();
  ASSERT_EQ(Status(1), "3 differences");
  const uint8_t same = Theirs()[0x05];
  ASSERT_TRUE(Grid().grid.ReplaceBytes(0x05, &same, 1));
  EXPECT_TRUE(comparison().Counting());
  EXPECT_LE(comparison().counter()->Position(), 0x05);
  FinishCount();
  EXPECT_EQ(Status(1), "2 differences");
  EXPECT_EQ(CellBack(PaintedGrid(Other()), 5, 0), Grid().state().backNormal);
  // Typing a new difference.
  Grid().grid.GoToCell(0x40);
  SetFocus(GridWindowHandle());
  SendMessageA(GridWindowHandle(), WM_CHAR, 'F', 0);
  SendMessageA(GridWindowHandle(), WM_CHAR, 'F', 0);
  FinishCount();
  EXPECT_EQ(Status(1), "3 differences");
  Grid().grid.GoToCell(0x30);
  Key(GridWindowHandle(), VK_F6);
  EXPECT_EQ(Grid().state().selStart, 0x40);
}

// The document compared with its own file: a save goes around the comparison's hold on it, and
// the comparison then reads the file as saved. A refused save gives the hold back.
TEST_F(AppCompare, TheDocumentComparedWithItsOwnFileCanBeSaved) {
  Close();
  const std::string path = temp.File("ours.bin");
  WriteBytes(path, Ours());
  Start(("C:\\Orvel.exe " + path).c_str());
  ASSERT_TRUE(comparison().Start(TheApp(), FileSource::Open(path), 0));
  const uint8_t x = 0x5A;
  ASSERT_TRUE(Grid().grid.ReplaceBytes(0x10, &x, 1));
  FinishCount();
  ASSERT_EQ(Status(1), "1 difference");
  Command(IDM_SAVE);
  EXPECT_TRUE(messages.shown().empty()) << messages.shown()[0].text;
  EXPECT_EQ(ReadBytes(path)[0x10], 0x5A);
  ASSERT_TRUE(comparison().Active());
  FinishCount();
  EXPECT_EQ(Status(1), "The files are identical");

  ASSERT_TRUE(Grid().grid.ReplaceBytes(0x11, &x, 1));
  // The folder refuses the save's journal. (Marking the file itself read-only would change the
  // file's change time, which counts as a change by another program.)
  if (!SetImmutable(temp.path(), true)) GTEST_SKIP() << "the folder cannot be made immutable";
  Command(IDM_SAVE);
  SetImmutable(temp.path(), false);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text.substr(0, 19), "Can not save file.\n");
  FinishCount();
  EXPECT_EQ(Status(1), "1 difference");  // the other side still reads the file
  EXPECT_EQ(Other().grid.bytes().ByteAt(0x10), 0x5A);
}

// The count runs in slices on the main window's timer while messages go on; Esc stops it.
TEST_F(AppCompare, CountRunsInTimerSlicesAndEscStopsIt) {
  const size_t n = size_t{8} << 20;
  Bytes ours(n, 0x11);
  Bytes theirs = ours;
  for (size_t at = 1000; at < n; at += n / 10) theirs[at] = 0x22;
  WriteBytes(temp.File("ours.bin"), ours);
  WriteBytes(temp.File("theirs.bin"), theirs);
  Start(("C:\\Orvel.exe " + temp.File("ours.bin")).c_str());
  comparison().stepBytes = int64_t(kCompareBlockBytes);
  comparison().sliceMs = 0;  // one block a slice
  ASSERT_TRUE(comparison().Start(TheApp(), FileSource::Open(temp.File("theirs.bin")), 0));
  EXPECT_TRUE(comparison().Counting());
  EXPECT_EQ(Status(1), "Counting differences: 0%");
  comparison().OnTimer(TheApp());
  EXPECT_EQ(Status(1), "Counting differences: 12%");
  // F6 before the count got there names the run by its offset only.
  Grid().grid.GoToCell(0x200000);
  Key(GridWindowHandle(), VK_F6);
  EXPECT_NE(Status(0).find("Difference at 266A4C"), std::string::npos) << Status(0);
  EXPECT_EQ(Other().state().selStart, 0x266A4C);
  // The grids scroll together, either way.
  SendMessageA(GridWindowHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Other().state().firstRow, Grid().state().firstRow);
  SendMessageA(Other().window, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Grid().state().firstRow, Other().state().firstRow);
  Key(GridWindowHandle(), VK_ESCAPE);
  EXPECT_FALSE(comparison().Counting());
  EXPECT_TRUE(comparison().Active());
  EXPECT_EQ(Status(1), "Count stopped at 12%");

  // Counted again from the start with the real timer, while the loop handles messages.
  comparison().Close(TheApp());
  ASSERT_TRUE(comparison().Start(TheApp(), FileSource::Open(temp.File("theirs.bin")), 0));
  for (int i = 0; i < 500 && comparison().Counting(); ++i) PumpFor(10);
  EXPECT_EQ(Status(1), "10 differences");
}

TEST_F(AppCompare, CopyDifferencesPutsTheListOnTheClipboard) {
  StartComparing(Ours(), Theirs(), 0);
  Command(IDM_COPY_DIFFERENCES);
  EXPECT_EQ(ClipboardText(),
            "00000005: 23 | DC\r\n00000020: E0 E7 EE | 1F 18 11\r\n00000070: 10 | EF\r\n");
  EXPECT_TRUE(shownMessages().empty());
  Command(IDM_CLOSE_COMPARISON);

  Bytes many(2 * (kDiffListLines + 5), 0x00);  // every other byte differs
  Bytes other = many;
  for (size_t i = 0; i < other.size(); i += 2) other[i] = 0x01;
  StartComparing(many, other, 0);
  Command(IDM_COPY_DIFFERENCES);
  const std::string text = ClipboardText();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), int(kDiffListLines));
  ASSERT_EQ(shownMessages().size(), 1u);
  EXPECT_EQ(shownMessages()[0].text, "Only the first 10000 differences were copied.");
}

// File > Compare with... through the real Open dialog and the offset dialog, whose bad
// offsets are refused with a message while the dialog stays.
TEST_F(AppCompare, CompareWithGoesThroughTheOpenAndOffsetDialogs) {
  WriteBytes(temp.File("ours.bin"), Ours());
  Bytes theirs(0x20, 0xEE);
  const Bytes ours = Ours();
  theirs.insert(theirs.end(), ours.begin(), ours.end());
  WriteBytes(temp.File("theirs.bin"), theirs);
  Start(("C:\\Orvel.exe " + temp.File("ours.bin")).c_str());

  static std::vector<std::string> typed;
  typed = {"#1000", "x", "#32"};  // past the end, not an offset, then good
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowA("#32770", "Compare with");
    if (!dialog || !IsWindowVisible(dialog) || typed.empty() || !IsWindowEnabled(dialog)) return;
    SetDlgItemTextA(dialog, IDC_COMPARE_OFFSET, typed.front().c_str());
    typed.erase(typed.begin());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  messages.Answer(IDOK);
  messages.Answer(IDOK);
  {
    DialogDriver open("Open file", ChooseFileInDialog(temp.File("theirs.bin")), DialogDriver::kWhenShown);
    Command(IDM_COMPARE_WITH);
    EXPECT_TRUE(open.acted());
  }
  KillTimer(nullptr, timer);
  ASSERT_EQ(shownMessages().size(), 2u);
  EXPECT_EQ(shownMessages()[0].text, "The offset is past the end of the other file");
  EXPECT_EQ(shownMessages()[1].text, "Not an offset");
  ASSERT_TRUE(comparison().Active());
  EXPECT_EQ(Other().grid.BaseAddress(), 0x20);
  FinishCount();
  EXPECT_EQ(Status(1), "The files are identical");
}

}  // namespace orvel::test
