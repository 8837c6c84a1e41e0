// Tabs: several documents in the one main window. Opening gives tabs (the untouched start
// document is taken over), a file already open is shown instead of opened twice, switching
// keeps each document's caret, selection, bookmarks and undo, closing asks for a modified
// document, Exit asks for all of them, a second start hands its file over, and the next start
// reopens the documents.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "app_test_support.h"
#include "files/description_files.h"
#include "grid/structure_pane.h"

namespace orvel::test {

namespace {

std::vector<std::string> TabLabels() {
  std::vector<std::string> labels;
  HWND strip = TheApp().tabs.strip;
  const int count = static_cast<int>(SendMessageA(strip, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[300] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(strip, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
    labels.emplace_back(text);
  }
  return labels;
}
int SelectedTab() {
  return static_cast<int>(SendMessageA(TheApp().tabs.strip, TCM_GETCURSEL, 0, 0));
}

// A drop of several files, as Explorer makes it.
void DropFiles(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  list += '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* d = static_cast<DROPFILES*>(GlobalLock(h));
  d->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(h);
  SendMessageA(TheApp().mainWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0);
}

void TypeDigits(const char* digits) {
  for (const char* c = digits; *c; ++c)
    SendMessageA(TheApp().grid()->window, WM_CHAR, static_cast<WPARAM>(*c), 0);
}

}  // namespace

class AppTabs : public AppTest {
 protected:
  // Starts on a.bin and opens b.bin and c.bin in tabs of their own.
  void StartWithThree() {
    a = TempFile("a.bin", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    b = TempFile("b.bin", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    c = TempFile("c.bin", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC");
    Start(("C:\\Orvel.exe " + a).c_str());
    DialogDriver open("Open file", ChooseFileInDialog(b), DialogDriver::kWhenShown);
    Command(IDM_OPEN);
    ASSERT_TRUE(open.acted());
    ASSERT_TRUE(OpenFileInTab(TheApp(), c.c_str(), false, true));
  }
  DocumentId Tab(size_t index) { return TheApp().tabs.list.AtIndex(index); }
  std::string a, b, c;
};

// The start document without a file gives its place to the first open; each later one gets a
// tab of its own, and the title, the strip and the grid follow the active one.
TEST_F(AppTabs, ThreeFilesGiveThreeTabs) {
  a = TempFile("a.bin", "AAAA");
  b = TempFile("b.bin", "BBBB");
  c = TempFile("c.bin", "CCCC");
  Start();
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"New file"}));
  DropFiles({a, b, c});
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
  EXPECT_EQ(SelectedTab(), 2);
  EXPECT_EQ(GridBytes(), "CCCC");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + c);
  Command(IDM_TAB_FIRST);  // Ctrl+1
  EXPECT_EQ(GridBytes(), "AAAA");
  EXPECT_EQ(SelectedTab(), 0);
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + a);
  // The tooltip of a tab is its full path.
  NMTTDISPINFOA tip = {};
  tip.hdr.hwndFrom =
      reinterpret_cast<HWND>(SendMessageA(TheApp().tabs.strip, TCM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip.hdr.hwndFrom, nullptr);
  tip.hdr.idFrom = 1;
  tip.hdr.code = TTN_GETDISPINFOA;
  SendMessageA(TheApp().mainWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
  ASSERT_NE(tip.lpszText, nullptr);
  EXPECT_EQ(std::string(tip.lpszText), b);
  // The same file again, under another name of it too, shows its tab.
  ASSERT_TRUE(CreateHardLinkA(temp.File("c-link.bin").c_str(), c.c_str(), nullptr));
  ASSERT_TRUE(OpenFileInTab(TheApp(), temp.File("c-link.bin").c_str(), false, false));
  EXPECT_EQ(TabLabels().size(), 3u);
  EXPECT_EQ(SelectedTab(), 2);
  // A file that cannot be opened leaves the tabs as they were.
  EXPECT_FALSE(OpenFileInTab(TheApp(), temp.File("missing.bin").c_str(), false, false));
  EXPECT_EQ(TabLabels().size(), 3u);
  EXPECT_EQ(SelectedTab(), 2);
  EXPECT_EQ(GridBytes(), "CCCC");
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Can not open file!");
}

// Each document keeps its own caret, selection, bookmarks, bytes and undo while another is
// shown; the modified mark shows on its tab.
TEST_F(AppTabs, SwitchingKeepsEachDocumentsState) {
  StartWithThree();
  Command(IDM_TAB_FIRST);
  Grid().grid.SelectRange(4, 9);
  Grid().grid.ToggleBookmark(12);
  TypeDigits("12");  // 0x12 at 4
  EXPECT_EQ(TabLabels()[0], "a.bin *");
  Command(IDM_TAB_FIRST + 1);
  Grid().grid.GoToCell(20);
  TypeDigits("34");
  Command(IDM_TAB_FIRST);
  const GridState& s = Grid().state();
  EXPECT_EQ(s.selStart, 5);  // the typed cell moved the caret on
  EXPECT_TRUE(Grid().grid.IsBookmarked(12));
  EXPECT_EQ(Grid().grid.bytes().ByteAt(4), 0x12);
  EXPECT_EQ(Grid().grid.bytes().ByteAt(20), 'A');
  ASSERT_TRUE(Grid().grid.Undo());
  EXPECT_EQ(Grid().grid.bytes().ByteAt(4), 'A');
  EXPECT_FALSE(Grid().grid.CanUndo());
  EXPECT_EQ(TabLabels()[0], "a.bin");
  Command(IDM_TAB_LAST);  // Ctrl+9: the last tab
  EXPECT_EQ(GridBytes(), "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC");
  EXPECT_FALSE(Grid().grid.IsBookmarked(12));
  Command(IDM_TAB_FIRST + 1);
  EXPECT_EQ(Grid().state().caret, 21);
  EXPECT_EQ(TabLabels()[1], "b.bin *");
  ASSERT_TRUE(Grid().grid.Undo());
  EXPECT_EQ(Grid().grid.bytes().ByteAt(20), 'B');
}

// Each document keeps its own structure description: the pane shows the shown document's,
// evaluated over that document's bytes.
TEST_F(AppTabs, EachDocumentKeepsItsStructureDescription) {
  StartWithThree();
  const std::string desc = TempFile("first.ksy", "meta:\n  id: first\nseq:\n  - id: head\n    type: u1\n");
  Command(IDM_TAB_FIRST);
  PlatformDescriptionFiles files;
  ksy::LoadError error;
  ASSERT_TRUE(TheApp().structure.Load(desc, files, "", &error)) << error.Text();
  ASSERT_NE(Grid().structure, nullptr);
  Grid().structure->Rebuild();
  const auto head = [&]() -> int64_t {
    const ksy::Tree* tree = TheApp().structure.tree();
    const ksy::Node* node = tree ? tree->Find("head") : nullptr;
    return node ? node->value().i : -1;
  };
  EXPECT_EQ(head(), 'A');
  Command(IDM_TAB_FIRST + 1);
  EXPECT_FALSE(TheApp().structure.Applied());
  EXPECT_EQ(TheApp().structure.tree(), nullptr);
  Command(IDM_TAB_FIRST);
  ASSERT_TRUE(TheApp().structure.Applied());
  EXPECT_EQ(head(), 'A');  // over a.bin's bytes, not b.bin's
}

// Ctrl+Tab goes back to the document used before (recent order), not the next tab.
TEST_F(AppTabs, CtrlTabGoesToTheDocumentUsedBefore) {
  StartWithThree();  // used: a, b, c
  Command(IDM_TAB_FIRST);  // a
  Command(IDM_NEXT_TAB);
  EXPECT_EQ(SelectedTab(), 2);  // c, used before a
  Command(IDM_NEXT_TAB);
  EXPECT_EQ(SelectedTab(), 0);
  Command(IDM_PREVIOUS_TAB);  // the least recently used, b
  EXPECT_EQ(SelectedTab(), 1);
}

// Closing a modified tab asks the save question naming the file: Cancel keeps it, No drops
// its changes; the last tab closed leaves an empty "New file".
TEST_F(AppTabs, ClosingAModifiedTabAsks) {
  StartWithThree();
  TypeDigits("00");  // c modified
  messages.Answer(IDCANCEL);
  Command(IDM_CLOSE_TAB);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "File modify\rDo you want save?");
  EXPECT_EQ(messages.shown()[0].caption, "Confirm - " + c);
  EXPECT_EQ(TabLabels().size(), 3u);
  EXPECT_EQ(Grid().grid.bytes().ByteAt(0), 0x00);
  messages.Answer(IDNO);
  Command(IDM_CLOSE_TAB);
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin", "b.bin"}));
  EXPECT_EQ(FileText(c), std::string(32, 'C'));
  // The one used before the closed one is shown: b.
  EXPECT_EQ(SelectedTab(), 1);
  // A middle click on the first tab closes it without a question: it is not modified.
  RECT r = {};
  SendMessageA(TheApp().tabs.strip, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  SendMessageA(TheApp().tabs.strip, WM_MBUTTONUP, 0, MAKELPARAM(r.left + 3, r.top + 3));
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"b.bin"}));
  Command(IDM_CLOSE_TAB);
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"New file"}));
  EXPECT_EQ(Grid().grid.Length(), kFreshBufferLength);
  EXPECT_EQ(WindowText(TheApp().mainWindow), std::string("Orvel - ") + kUnnamedFile);
  EXPECT_EQ(messages.shown().size(), 2u);
  // That start document is taken over by the next open again.
  ASSERT_TRUE(OpenFileInTab(TheApp(), a.c_str(), false, false));
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin"}));
}

// Exit with two modified documents asks for each; Cancel on the second keeps the program and
// both documents' changes, and the tab shown before is shown again.
TEST_F(AppTabs, ExitWithTwoModifiedAnsweredCancelKeepsBoth) {
  StartWithThree();
  Command(IDM_TAB_FIRST);
  TypeDigits("11");
  Command(IDM_TAB_FIRST + 2);
  TypeDigits("33");
  Command(IDM_TAB_FIRST + 1);  // b shown, unmodified
  messages.Answer(IDNO);
  messages.Answer(IDCANCEL);
  SendMessageA(TheApp().mainWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(TheApp().mainWindow));
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[0].caption, "Confirm - " + a);
  EXPECT_EQ(messages.shown()[1].caption, "Confirm - " + c);
  EXPECT_EQ(SelectedTab(), 1);
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin *", "b.bin", "c.bin *"}));
  Command(IDM_TAB_FIRST);
  EXPECT_EQ(Grid().grid.bytes().ByteAt(0), 0x11);
  Command(IDM_TAB_FIRST + 2);
  EXPECT_EQ(Grid().grid.bytes().ByteAt(0), 0x33);
  EXPECT_EQ(FileText(a), std::string(32, 'A'));
  EXPECT_EQ(FileText(c), std::string(32, 'C'));
}

// Compare with... offers the other named documents; one with unsaved changes grayed, since the
// comparison reads its file.
TEST_F(AppTabs, CompareWithOffersTheOtherTabs) {
  StartWithThree();
  TypeDigits("00");  // c changed
  Command(IDM_TAB_FIRST + 1);
  const std::vector<CompareChoice> choices = CompareChoices(TheApp());
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].path, a);
  EXPECT_TRUE(choices[0].usable);
  EXPECT_EQ(choices[1].path, c);
  EXPECT_FALSE(choices[1].usable);
}

// A second start with a file hands it to the running window, which opens it in a new tab,
// and ends without a window of its own; with the setting off it starts on its own.
TEST_F(AppTabs, SecondStartHandsItsFileOver) {
  StartWithThree();
  const std::string d = TempFile("d.bin", "DDDD");
  App second;
  EXPECT_EQ(RunStartup(second, GetModuleHandleA(nullptr), ("C:\\Orvel.exe " + d).c_str(), false),
            nullptr);
  EXPECT_TRUE(second.handedOver);
  PumpMessages();
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "d.bin"}));
  EXPECT_EQ(GridBytes(), "DDDD");
  // A file handed over while the window is in the middle of something (a question's message
  // loop) waits until it is done.
  const std::string e = TempFile("e.bin", "EEEE");
  {
    const BusyScope busy(TheApp().tabs);
    App third;
    EXPECT_EQ(RunStartup(third, GetModuleHandleA(nullptr), ("C:\\Orvel.exe " + e).c_str(), false),
              nullptr);
    PumpMessages();
    EXPECT_EQ(TabLabels().size(), 4u);
  }
  for (int i = 0; i < 40 && TabLabels().size() == 4u; ++i) {
    Sleep(25);
    PumpMessages();
  }
  EXPECT_EQ(TabLabels().back(), "e.bin");
  // Blocks that are not a hand-over are refused.
  COPYDATASTRUCT other = {1, 5, const_cast<char*>("e.bin")};
  EXPECT_EQ(SendMessageA(TheApp().mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)),
            FALSE);
  COPYDATASTRUCT unterminated = {kHandOverTag, 3, const_cast<char*>("abc")};
  EXPECT_EQ(SendMessageA(TheApp().mainWindow, WM_COPYDATA, 0,
                         reinterpret_cast<LPARAM>(&unterminated)),
            FALSE);
  WritePrivateProfileStringA("Window", "SingleInstance", "0", "Orvel.ini");
  EXPECT_FALSE(SingleInstanceWanted());
  EXPECT_TRUE(messages.shown().empty());
}

// The next start reopens the documents in their order with the active one active, each with
// its reader (a HEX file opened raw stays raw); files gone since are named in one message.
TEST_F(AppTabs, NextStartReopensTheDocuments) {
  StartWithThree();
  const std::string hexText = ":0100000041BE\r\n:00000001FF\r\n";
  const std::string hex = TempFile("d.hex", hexText);
  ASSERT_TRUE(OpenFileInTab(TheApp(), hex.c_str(), false, false));  // raw
  Command(IDM_TAB_FIRST + 1);  // b active
  Close();
  Start();
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "d.hex"}));
  EXPECT_EQ(SelectedTab(), 1);
  EXPECT_EQ(GridBytes(), std::string(32, 'B'));
  EXPECT_TRUE(messages.shown().empty());
  Command(IDM_TAB_LAST);
  EXPECT_EQ(GridBytes(), hexText);
  Command(IDM_CLOSE_TAB);
  // An active HEX file read as HEX comes back as HEX, though the start loads its file raw.
  ASSERT_TRUE(OpenFileInTab(TheApp(), hex.c_str(), true, false));
  EXPECT_EQ(GridBytes(), "A");
  Close();
  Start();
  EXPECT_EQ(TabLabels().back(), "d.hex");
  EXPECT_EQ(SelectedTab(), 3);
  EXPECT_EQ(GridBytes(), "A");
  EXPECT_TRUE(messages.shown().empty());
  Command(IDM_TAB_FIRST + 2);  // c active
  Close();
  DeleteFileA(b.c_str());
  DeleteFileA(c.c_str());
  Start();
  EXPECT_EQ(TabLabels(), (std::vector<std::string>{"a.bin", "d.hex"}));
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text,
            "These files could not be opened again:\r\n" + b + "\r\n" + c);
}

}  // namespace orvel::test
