// File names in any script: the program's code page is UTF-8 (its manifest), so a name passes
// whole through the command line, a drop, the Open dialog, the title, the recent files and
// the settings file. Names stored in the old code page keep working.
#include "app_test_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "core/editor/grid_image.h"
#include "core/shell/recent_files.h"

namespace orvel::test {

namespace {

using Names = AppTest;

// Names as UTF-8: Cyrillic, Japanese, an accented Latin letter.
const char* const kNames[] = {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.bin",
                              "\xE6\x97\xA5\xE6\x9C\xAC.bin", "donn\xC3\xA9" "es.bin"};

std::wstring Wide(const std::string& utf8) {
  wchar_t text[MAX_PATH] = {};
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text, MAX_PATH);
  return text;
}

// A drop as Explorer makes it, with UTF-16 names.
void DropWide(const std::string& name) {
  const std::wstring list = Wide(name) + L'\0';
  const size_t bytes = (list.size() + 1) * sizeof(wchar_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
  auto* d = static_cast<DROPFILES*>(GlobalLock(h));
  d->pFiles = sizeof(DROPFILES);
  d->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), list.c_str(), bytes);
  GlobalUnlock(h);
  SendMessageA(TheApp().mainWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0);
}

}  // namespace

TEST_F(Names, ProgramCodePageIsUtf8) { EXPECT_EQ(GetACP(), UINT(CP_UTF8)); }

TEST_F(Names, NamesInAnyScriptOpenSaveAndComeBack) {
  for (const char* leaf : kNames) {
    const std::string path = TempFile(leaf, "bytes");
    SCOPED_TRACE(path);
    DeleteSettingsFile();
    shownMessages().clear();
    Start(("C:\\Orvel.exe \"" + path + "\"").c_str());
    EXPECT_EQ(GridBytes(), "bytes");
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
    wchar_t title[MAX_PATH] = {};
    GetWindowTextW(TheApp().mainWindow, title, MAX_PATH);
    EXPECT_EQ(std::wstring(title), L"Orvel - " + Wide(path));  // shown in its own script

    MarkModified('B');
    ASSERT_EQ(SaveBinaryFile(Grid(), TheApp().document, TheApp().fileDialogs, TheApp().gridFrame), 1);
    EXPECT_EQ(FileText(path), "Bytes");

    ASSERT_TRUE(OpenFileIntoGrid(TheApp(), path.c_str(), FileReader::kRaw, true));  // into the recent list
    Close();
    EXPECT_EQ(IniString("FileManager", "FileItem0"), path);
    Start();  // the stored name opens again
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
    EXPECT_EQ(GridBytes(), "Bytes");
    ASSERT_FALSE(TheApp().recent.entries().empty());
    EXPECT_EQ(TheApp().recent.entries()[0], path);
    EXPECT_TRUE(messages.shown().empty());
    Close();
  }
}

TEST_F(Names, DropAndOpenDialogGiveTheWholeName) {
  const std::string dropped = TempFile(kNames[0], "dropped");
  const std::string chosen = TempFile(kNames[1], "chosen");
  Start();
  DropWide(dropped);
  EXPECT_EQ(GridBytes(), "dropped");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + dropped);

  DialogDriver choose("Open file", ChooseFileInDialog(chosen), DialogDriver::kWhenShown);
  Command(IDM_OPEN);
  EXPECT_TRUE(choose.acted());
  EXPECT_EQ(GridBytes(), "chosen");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + chosen);
  EXPECT_EQ(std::string(TheApp().fileDialogs.openStartDir), temp.path() + "\\");
  EXPECT_TRUE(messages.shown().empty());
}

// A settings file written in code page 1252, before the program's code page was UTF-8: the
// recent entry, the start directory and the stored file name still name the same file.
TEST_F(Names, NamesStoredInTheOldCodePageKeepWorking) {
  const std::string path = TempFile(kNames[2], "old");  // donnees with an e-acute
  std::string legacy = temp.File("donn\xE9" "es.bin");  // the same name in code page 1252
  GridState s;
  std::strcpy(s.fileName, legacy.c_str());
  const GridImage image = EncodeGridImage(s, 0);
  // A line written by this version beside them is UTF-8 already and stays as it is.
  WriteText(SettingsFilePath(), "[Grid param]\r\nOpenInit=" + temp.path() + "\\d\xE9j\xE0\\\r\n"
                                "SaveInit=C:\\\xE6\x97\xA5\\\r\n"
                                "[FileManager]\r\nFileItemCount=1\r\nFileItem0=" + legacy +
                                "\r\n[Grid]\r\nStruct=" +
                                StructValue(image.data(), image.size()) + "\r\n");
  Start();
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(GridBytes(), "old");
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
  ASSERT_EQ(TheApp().recent.entries().size(), 1u);
  EXPECT_EQ(TheApp().recent.entries()[0], path);
  EXPECT_EQ(std::string(TheApp().fileDialogs.openStartDir), temp.path() + "\\d\xC3\xA9j\xC3\xA0\\");
  EXPECT_STREQ(TheApp().fileDialogs.saveStartDir, "C:\\\xE6\x97\xA5\\");
  Command(IDM_RECENT_FIRST);  // the recent entry opens too
  EXPECT_EQ(GridBytes(), "old");
  EXPECT_TRUE(messages.shown().empty());
}

}  // namespace orvel::test
