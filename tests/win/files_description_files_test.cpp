// Structure description files through the platform: a description and its imports are read
// whole, by either separator and by a UTF-8 name; what is not a readable file says why.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "files/description_files.h"
#include "files_dialogs_support.h"

namespace orvel::test {
namespace {

TEST(DescriptionFiles, ReadsWholeFilesAndSaysWhyNot) {
  TempFolder folder;
  PlatformDescriptionFiles files;
  const std::string text = "meta:\n  id: x\r\nseq: []\n" + std::string(100000, '#');
  const std::string named = folder.File("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.ksy");  // "файл.ksy"
  WriteText(named, text);
  std::string slashed = named;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  for (const std::string& path : {named, slashed}) {
    std::string got, reason;
    ASSERT_TRUE(files.Read(path, &got, &reason)) << path << ": " << reason;
    EXPECT_EQ(got, text);
    EXPECT_TRUE(files.Exists(path));
  }
  WriteText(folder.File("empty.ksy"), "");
  std::string got = "junk", reason;
  EXPECT_TRUE(files.Read(folder.File("empty.ksy"), &got, &reason));
  EXPECT_EQ(got, "");

  struct Case {
    std::string path;
    const char* reason;
  };
  CreateDirectoryA(folder.File("sub.ksy").c_str(), nullptr);
  const Case cases[] = {
      {folder.File("missing.ksy"), "file not found"},
      {folder.File("nowhere\\x.ksy"), "file not found"},
      {folder.File("sub.ksy"), nullptr},  // a folder
  };
  for (const Case& c : cases) {
    std::string out, why;
    EXPECT_FALSE(files.Read(c.path, &out, &why)) << c.path;
    EXPECT_FALSE(why.empty()) << c.path;
    if (c.reason) EXPECT_EQ(why, c.reason) << c.path;
    EXPECT_FALSE(files.Exists(c.path)) << c.path;
  }
  RemoveDirectoryA(folder.File("sub.ksy").c_str());
}

}  // namespace
}  // namespace orvel::test
