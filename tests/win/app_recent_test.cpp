// The "Recent files" popup, its commands and its keys in the settings file.
#include "app_test_support.h"
#include "core/shell/recent_files.h"

namespace orvel::test {

namespace {

struct MenuItem {
  std::string text;
  UINT id;
  bool grayed;
};

// The popup as the user sees it when the menu opens.
std::vector<MenuItem> RecentMenu() {
  HMENU bar = GetMenu(TheApp().mainWindow);
  SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  HMENU file = GetSubMenu(bar, 0);
  char title[64] = {};
  GetMenuStringA(file, 8, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "Recent files");
  HMENU popup = GetSubMenu(file, 8);
  std::vector<MenuItem> items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    char text[600] = {};
    GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
    items.push_back({text, GetMenuItemID(popup, i),
                     (GetMenuState(popup, i, MF_BYPOSITION) & MF_GRAYED) != 0});
  }
  return items;
}

void StoreRecent(const std::vector<std::string>& entries, unsigned count) {
  WritePrivateProfileStringA("FileManager", "FileItemCount", std::to_string(count).c_str(),
                             "Orvel.ini");
  for (unsigned i = 0; i < entries.size(); ++i) {
    WritePrivateProfileStringA("FileManager", ("FileItem" + std::to_string(i)).c_str(),
                               entries[i].c_str(), "Orvel.ini");
  }
}

}  // namespace

using AppRecent = AppTest;

TEST_F(AppRecent, FirstRunShowsTheGrayedPlaceholder) {
  Start();
  const std::vector<MenuItem> items = RecentMenu();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "( null )");
  EXPECT_EQ(items[0].id, 0x4000u);
  EXPECT_TRUE(items[0].grayed);
  Command(0x4000);  // grayed, and no file behind it
  EXPECT_TRUE(messages.shown().empty());
}

// Choosing an entry loads it raw and moves it to the top: the newest shows by its file name
// with mnemonic 0, the others by their full paths.
TEST_F(AppRecent, ChoosingAnEntryOpensItAndMovesItToTheTop) {
  const std::string a = TempFile("a.bin", "aaa");
  const std::string b = TempFile("b.hex", ":00000001FF");
  StoreRecent({a, b}, 2);
  Start();
  Command(0x4001);
  EXPECT_EQ(GridBytes(), ":00000001FF");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + b);
  EXPECT_EQ(GetFocus(), GridWindowHandle());
  const std::vector<MenuItem> items = RecentMenu();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "&0 b.hex");
  EXPECT_EQ(items[1].text, "&1 " + a);
  EXPECT_EQ(items[1].id, 0x4001u);
  EXPECT_FALSE(items[0].grayed || items[1].grayed);
  Close();
  EXPECT_EQ(IniString("FileManager", "FileItemCount"), "2");
  EXPECT_EQ(IniString("FileManager", "FileItem0"), b);
  EXPECT_EQ(IniString("FileManager", "FileItem1"), a);
}

TEST_F(AppRecent, AMissingEntryShowsTheMessageAndStays) {
  const std::string gone = temp.File("gone.bin");
  DeleteFileA(gone.c_str());
  const std::string there = TempFile("there.bin", "x");
  StoreRecent({there, gone}, 2);
  Start();
  Command(0x4001);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Can not open file!");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  EXPECT_EQ(TheApp().recent.entries(), (std::vector<std::string>{there, gone}));
}

// A stored count above 15 gives that many items until the next addition trims the list;
// ids past 0x400F do nothing.
TEST_F(AppRecent, StoredCountOfTwentyGivesTwentyItems) {
  std::vector<std::string> entries;
  for (int i = 0; i < 20; ++i) {
    entries.push_back(TempFile("r" + std::to_string(i) + ".bin", std::to_string(i)));
  }
  StoreRecent(entries, 20);
  Start();
  std::vector<MenuItem> items = RecentMenu();
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items[19].id, 0x4000u + 19);
  EXPECT_EQ(items[19].text, "&19 " + entries[19]);
  Command(0x4010);
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - New file");
  Command(0x400F);
  EXPECT_EQ(GridBytes(), "15");
  items = RecentMenu();
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(items[0].text, "&0 r15.bin");
}

TEST_F(AppRecent, HugeOrBrokenCountsAreReadSafely) {
  struct Case {
    const char* count;
    size_t entries;
  };
  for (const Case c : {Case{"2000000000", kRecentReadLimit}, Case{"1000", kRecentReadLimit},
                       Case{"-3", 1}, Case{"junk", 1}, Case{"0", 1}}) {
    SCOPED_TRACE(c.count);
    DeleteSettingsFile();
    WritePrivateProfileStringA("FileManager", "FileItemCount", c.count, "Orvel.ini");
    Start();
    EXPECT_EQ(TheApp().recent.entries().size(), c.entries);
    Close();
  }
}

// Composed texts are cut to fit the 260-character menu text; the newest entry shows its file
// name only, or its whole text when it has no backslash.
TEST_F(AppRecent, MenuTextsNeverOverflow) {
  const std::string longPath = "C:\\" + std::string(256, 'p');
  StoreRecent({"noslash.bin", longPath}, 2);
  Start();
  const std::vector<MenuItem> items = RecentMenu();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "&0 noslash.bin");
  EXPECT_EQ(items[1].text.size(), 259u);
  EXPECT_EQ(items[1].text.substr(0, 6), "&1 C:\\");
}

// A file opened at start-up is not a recent file (dropped files: see AppStartup).
TEST_F(AppRecent, StartupFileIsNotAdded) {
  const std::string kept = TempFile("kept.bin", "kept");
  const std::string started = TempFile("started.bin", "started");
  StoreRecent({kept}, 1);
  Start(("C:\\Orvel.exe " + started).c_str());
  EXPECT_EQ(GridBytes(), "started");
  EXPECT_EQ(TheApp().recent.entries(), std::vector<std::string>{kept});
}

}  // namespace orvel::test
