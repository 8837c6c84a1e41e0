#include "core/shell/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel {
namespace {

using List = std::vector<std::string>;

TEST(RecentFiles, FirstRunShowsThePlaceholderUntilAFileIsOpened) {
  RecentFiles recent;
  recent.Load({});
  EXPECT_TRUE(recent.IsPlaceholderOnly());
  EXPECT_EQ(recent.MenuText(0), "( null )");

  recent.Add("C:\\data\\dump.bin");
  EXPECT_EQ(recent.entries(), List{"C:\\data\\dump.bin"});
  EXPECT_FALSE(recent.IsPlaceholderOnly());
  EXPECT_EQ(recent.MenuText(0), "&0 dump.bin");

  // A stored placeholder (a list written before any file was opened) reads back as one.
  recent.Load({"( null )"});
  EXPECT_TRUE(recent.IsPlaceholderOnly());
  // Only entry 0 and only the exact text count as the placeholder.
  recent.Load({"a.bin", "( null )"});
  EXPECT_FALSE(recent.HasPlaceholder());
  EXPECT_EQ(recent.MenuText(1), "&1 ( null )");
  recent.Load({"( null )", "a.bin"});  // a hand-edited list: entry 0 still shows grayed
  EXPECT_TRUE(recent.HasPlaceholder());
  EXPECT_EQ(recent.MenuText(0), "( null )");
  recent.Load({"( NULL )"});
  EXPECT_FALSE(recent.IsPlaceholderOnly());
}

TEST(RecentFiles, AddMovesTheFirstPrefixMatchToTheTop) {
  struct Case {
    List before;
    std::string path;
    List after;
  };
  const Case cases[] = {
      // The same file in another letter case leaves one entry, spelled as now given.
      {{"C:\\a.bin", "C:\\DATA\\Dump.bin", "C:\\b.bin"}, "c:\\data\\dump.BIN",
       {"c:\\data\\dump.BIN", "C:\\a.bin", "C:\\b.bin"}},
      // A longer path that begins with the new one is taken for it ...
      {{"C:\\a.bin", "C:\\dump.bin.bak"}, "C:\\dump.bin", {"C:\\dump.bin", "C:\\a.bin"}},
      // ... and when it stands above an exact duplicate, only the longer one goes.
      {{"C:\\dump.bin.bak", "C:\\dump.bin"}, "C:\\dump.bin", {"C:\\dump.bin", "C:\\dump.bin"}},
      // A shorter entry is no match.
      {{"C:\\dump"}, "C:\\dump.bin", {"C:\\dump.bin", "C:\\dump"}},
      {{"( null )"}, "x.bin", {"x.bin"}},
  };
  for (const Case& c : cases) {
    RecentFiles recent;
    recent.Load(c.before);
    recent.Add(c.path);
    EXPECT_EQ(recent.entries(), c.after) << "adding " << c.path;
  }
}

TEST(RecentFiles, ListIsTrimmedToFifteenOnlyByAnAddition) {
  List stored;
  for (int i = 0; i < 20; ++i) stored.push_back("C:\\f" + std::to_string(i) + ".bin");
  RecentFiles recent;
  recent.Load(stored);
  EXPECT_EQ(recent.entries().size(), 20u);  // as stored, until the next addition
  EXPECT_EQ(recent.MenuText(19), "&19 C:\\f19.bin");

  recent.Add("C:\\new.bin");
  ASSERT_EQ(recent.entries().size(), 15u);
  EXPECT_EQ(recent.entries().front(), "C:\\new.bin");
  EXPECT_EQ(recent.entries().back(), "C:\\f13.bin");

  // The 16th different file drops the oldest.
  recent.Add("C:\\newer.bin");
  ASSERT_EQ(recent.entries().size(), 15u);
  EXPECT_EQ(recent.entries()[1], "C:\\new.bin");
  EXPECT_EQ(recent.entries().back(), "C:\\f12.bin");
}

TEST(RecentFiles, MenuTexts) {
  RecentFiles recent;
  recent.Load({"plain.bin", "C:\\dir\\older.bin", "D:\\x\\", ""});
  EXPECT_EQ(recent.MenuText(0), "&0 plain.bin");  // no backslash: the whole entry
  EXPECT_EQ(recent.MenuText(1), "&1 C:\\dir\\older.bin");
  EXPECT_EQ(recent.MenuText(2), "&2 D:\\x\\");
  EXPECT_EQ(recent.MenuText(3), "&3 ");  // a missing key gives an empty entry
  EXPECT_EQ(recent.MenuText(4), "");     // past the list

  recent.Load({"D:\\x\\"});
  EXPECT_EQ(recent.MenuText(0), "&0 ");  // nothing after the last backslash

  // A path of 259 characters does not fit its menu text behind the prefix: it is cut.
  const std::string longPath = "C:\\" + std::string(256, 'p');
  recent.Load({"a.bin", longPath});
  EXPECT_EQ(recent.MenuText(1), ("&1 " + longPath).substr(0, 259));
  EXPECT_EQ(recent.MenuText(1, 5), "&1 C:");
  EXPECT_EQ(recent.MenuText(0, 0), "");
}

}  // namespace
}  // namespace orvel
