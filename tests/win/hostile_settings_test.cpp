// "Orvel.ini" edited by hand or damaged: every key holding random bytes, values cut short or
// far too long, struct values with a sound checksum around nonsense fields, huge recent-file
// counts and over-long paths. The real program starts on each such file in this process,
// shows no message, runs with defaults for whatever is broken, and at its close writes a
// file whose every value is sound again.
#include <windows.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "core/editor/grid_image.h"
#include "core/shell/recent_files.h"
#include "files/files.h"

namespace orvel::test {
namespace {

// Offsets of the stored grid record's setting fields.
constexpr size_t kDigitsAt = 40;
constexpr size_t kColumnsAt = 100;
// One int32 per view mode, so entry m is at 104 + 4 * m: mode 3's count is at 116. The count in
// use is stored again at kColumnsAt, and the two must agree.
constexpr size_t kColumnsByModeAt = 104;
// A single byte, unlike the int32 fields around it: it is read and written as image[kViewModeAt],
// not through Put32.
constexpr size_t kViewModeAt = 292;
constexpr size_t kExtendSelectionAt = 296;
constexpr size_t kAsciiPaneAt = 308;
constexpr size_t kAsciiViewAt = 320;
constexpr size_t kFileNameAt = 332;
// Indexed by view mode. These don't depend on the settings: whatever digit counts a record holds,
// the running grid and the file written at the close must both show these.
constexpr int32_t kFixedDigits[kViewModeCount] = {2, 3, 8, 1};

// Copies the bytes because the record is a plain byte array with no int32 objects in it. There is
// no bounds check, so at + 4 must not pass the end of the image.
void Put32(GridImage& image, size_t at, int32_t v) { std::memcpy(image.data() + at, &v, 4); }
int32_t Get32(const GridImage& image, size_t at) {
  int32_t v;
  std::memcpy(&v, image.data() + at, 4);
  return v;
}

// The base of the edited records: JunkStruct changes a copy of this, so a case differs from a
// sound file only in the fields it touches.
GridImage SoundImage() {
  GridState s;
  std::strcpy(s.fileName, kUnnamedFile);  // starts without opening a file
  return EncodeGridImage(s, 0);
}

// A plain 660 x 490 window (700 - 40 by 520 - 30), the base that JunkPlacement edits.
WINDOWPLACEMENT SoundPlacement() {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  p.showCmd = SW_SHOWNORMAL;
  p.rcNormalPosition = {40, 30, 700, 520};
  return p;
}

// The value of every key, as raw bytes written into the file.
struct Values {
  std::string start;  // bytes before the first section
  // The initializers run for each new Values, so every case starts from a wholly sound file and
  // spoils only its own keys.
  std::string placement = [] {
    const WINDOWPLACEMENT p = SoundPlacement();
    return StructValue(&p, sizeof p);
  }();
  std::string openInit = "C:\\";
  std::string saveInit = "C:\\";
  // Text, not a number, so that a case can store a value no integer holds. It is not derived from
  // fileItems: the count may claim far more items than the file has.
  std::string fileItemCount = "2";
  std::vector<std::string> fileItems = {"C:\\one.bin", "C:\\two.bin"};
  std::string gridStruct = [] {
    const GridImage image = SoundImage();
    return StructValue(image.data(), image.size());
  }();
  std::string font = [] {
    const LOGFONTA lf = DefaultGridFont();
    return StructValue(&lf, sizeof lf);
  }();
};

// Writes the file directly instead of through the profile functions, so broken values reach the
// disk byte for byte. The ASSERTs leave only this function; the calling test goes on after a
// failure.
void WriteSettingsFile(const Values& v) {
  std::string text = v.start + "[Window]\r\nPlacement=" + v.placement + "\r\n[Grid param]\r\nOpenInit=" +
                     v.openInit + "\r\nSaveInit=" + v.saveInit +
                     "\r\n[FileManager]\r\nFileItemCount=" + v.fileItemCount + "\r\n";
  // Keys are numbered by the items present, from FileItem0, whatever FileItemCount says.
  for (size_t i = 0; i < v.fileItems.size(); ++i)
    text += "FileItem" + std::to_string(i) + "=" + v.fileItems[i] + "\r\n";
  text += "[Grid]\r\nStruct=" + v.gridStruct + "\r\nFont=" + v.font + "\r\n";
  // CREATE_ALWAYS empties the file the previous run left, so no key of an earlier case survives
  // into this one.
  HANDLE file = CreateFileA(SettingsFilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, text.size());
}

// The + 1 makes both an empty string and one of maxLength possible. The bytes can include NUL,
// line ends and brackets, so a value may also break up the lines of the file.
std::string RandomBytes(std::mt19937& rng, size_t maxLength) {
  std::string s(rng() % (maxLength + 1), '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// The edit comes before StructValue, so the checksum covers the spoiled bytes. The record then
// reads back without error, and only the program's own checks of the fields can catch the
// nonsense. JunkFont and JunkPlacement work the same way.
std::string JunkStruct(const std::function<void(GridImage&)>& edit) {
  GridImage image = SoundImage();
  edit(image);
  return StructValue(image.data(), image.size());
}

std::string JunkFont(const std::function<void(LOGFONTA&)>& edit) {
  LOGFONTA lf = DefaultGridFont();
  edit(lf);
  return StructValue(&lf, sizeof lf);
}

std::string JunkPlacement(const std::function<void(WINDOWPLACEMENT&)>& edit) {
  WINDOWPLACEMENT p = SoundPlacement();
  edit(p);
  return StructValue(&p, sizeof p);
}

// A true flag makes ExpectSoundRun also require the exact defaults. False claims nothing about
// them: only the general limits are checked.
struct Case {
  const char* name;
  std::function<void(Values&)> spoil;
  bool defaultGrid = false;  // the stored record is unusable: the grid has its defaults
  bool defaultFont = false;  // the stored font is unusable: the default font is used
};

// The random-bytes case must stay first: the restart test below takes it with front().
std::vector<Case> Cases() {
  // The case that uses it captures a copy, because its function is called after this one has
  // returned.
  const std::string longPath = "C:\\" + std::string(297, 'p');  // 300 characters
  return {
      {"every key random bytes",
       [](Values& v) {
         // The seed is fixed, so every run gets the same bytes. One generator feeds all the values
         // in turn: adding a key or changing a length limit changes the bytes of those after it.
         std::mt19937 rng(6);
         for (std::string* s : {&v.placement, &v.openInit, &v.saveInit, &v.fileItemCount,
                                &v.gridStruct, &v.font})
           *s = RandomBytes(rng, 1400);
         for (std::string& item : v.fileItems) item = RandomBytes(rng, 600);
       },
       true, true},
      {"struct values cut short",
       [](Values& v) {
         // Three ways to be short: half the text, one digit missing (which leaves an odd number of
         // digits), and only 7 characters.
         v.placement.resize(v.placement.size() / 2);
         v.gridStruct.pop_back();
         v.font.resize(7);
       },
       true, true},
      {"struct values too long",
       [](Values& v) {
         // The opposite errors: one whole extra byte, thousands of extra digits, and a single
         // digit that makes the length odd.
         v.placement += "00";
         v.gridStruct += std::string(5000, '7');
         v.font += "A";
       },
       true, true},
      {"struct values with a non-digit",
       [](Values& v) {
         // Two digits make a byte, so character 600 belongs to byte 300 of the record; G is the
         // first letter past the hex digits.
         v.gridStruct[600] = 'G';
         v.font[0] = ' ';
       },
       true, true},
      {"struct values with a wrong checksum",
       [](Values& v) {
         // The last character belongs to the checksum. Choosing between 0 and 1 guarantees a
         // change, while length and digits stay valid, so only the checksum comparison can reject
         // the value.
         v.gridStruct.back() = v.gridStruct.back() == '0' ? '1' : '0';
         v.font.back() = v.font.back() == '0' ? '1' : '0';
       },
       true, true},
      {"FileItemCount 4294967295", [](Values& v) { v.fileItemCount = "4294967295"; }},
      {"FileItemCount 2147483648", [](Values& v) { v.fileItemCount = "2147483648"; }},
      {"FileItemCount 20 and paths of 300 characters",
       [longPath](Values& v) {
         v.fileItemCount = "20";
         v.fileItems.assign(20, longPath);
         v.openInit = v.saveInit = longPath;
       }},
      {"FileItemCount not a number",
       [](Values& v) { v.fileItemCount = "-7 or 99999999999999999999"; }},
      {"record with junk fields",
       [](Values& v) {
         v.gridStruct = JunkStruct([](GridImage& image) {
           image[kViewModeAt] = 200;
           Put32(image, kColumnsAt, 0);
           // One bad count per view mode, in order, so each mode's entry has to be checked, not
           // just the current one.
           const int32_t columns[] = {0, -5, 100000, INT_MIN};
           for (int m = 0; m < kViewModeCount; ++m) {
             Put32(image, kColumnsByModeAt + 4 * m, columns[m]);
             Put32(image, kDigitsAt + 4 * m, 0);
           }
           for (size_t at : {size_t{4}, size_t{8}, size_t{12}, size_t{16}, size_t{20},
                             size_t{24}, size_t{28}, size_t{32}, size_t{36}, size_t{280},
                             kExtendSelectionAt, size_t{300}, size_t{312}, size_t{316},
                             size_t{324}, size_t{328}})
             Put32(image, at, -1);
           Put32(image, kAsciiPaneAt, 7);
           Put32(image, kAsciiViewAt, -9);
           std::memset(image.data() + kFileNameAt, 'N', kPathSize);  // no NUL
         });
       },
       true},
      {"record of 0xFF bytes",
       [](Values& v) {
         // Every int32 reads as -1, the view mode as 255, and the file name has no NUL.
         GridImage image;
         image.fill(0xFF);
         v.gridStruct = StructValue(image.data(), image.size());
       },
       true},
      {"record of zero bytes",
       [](Values& v) {
         // The column counts are all 0, below the least allowed 1. Neither default flag is set, so
         // the run is held only to the general limits.
         GridImage image{};
         v.gridStruct = StructValue(image.data(), image.size());
       }},
      {"font with a huge height and a face without NUL",
       [](Values& v) {
         v.font = JunkFont([](LOGFONTA& lf) {
           lf.lfHeight = INT_MAX;
           lf.lfWidth = INT_MAX;
           lf.lfWeight = -1;
           lf.lfEscapement = 12345;
           lf.lfCharSet = 0xFF;
           std::memset(lf.lfFaceName, 'Z', LF_FACESIZE);
         });
       },
       false, true},
      {"rotated font",
       [](Values& v) {
         // Angles are in tenths of a degree: 270 and -90 degrees. The rest of the font is sound,
         // so it is not expected to fall back to the default, only to be upright.
         v.font = JunkFont([](LOGFONTA& lf) {
           lf.lfEscapement = 2700;
           lf.lfOrientation = -900;
         });
       }},
      {"font with the most negative height",
       [](Values& v) {
         // INT_MIN has no positive counterpart in an int, so a limit check that simply negates the
         // height would overflow.
         v.font = JunkFont([](LOGFONTA& lf) {
           lf.lfHeight = INT_MIN;
           lf.lfWidth = -1;
         });
       },
       false, true},
      {"largest column counts in Bin mode with a large font",
       [](Values& v) {
         // Each value is within its own limit; the strain is in the combination, the widest layout
         // with very large characters.
         v.gridStruct = JunkStruct([](GridImage& image) {
           image[kViewModeAt] = kBin;
           Put32(image, kColumnsAt, kMaxColumns);
           for (int m = 0; m < kViewModeCount; ++m)
             Put32(image, kColumnsByModeAt + 4 * m, kMaxColumns);
         });
         v.font = JunkFont([](LOGFONTA& lf) {
           lf.lfHeight = -200;
           lf.lfWidth = 100;
         });
       }},
      {"file read as UTF-16 by its first two bytes",
       [](Values& v) { v.start = "\xFF\xFE"; }, true, true},
      {"placement that hides the window",
       [](Values& v) {
         // The edges are swapped, giving a width of 900 to -900, or -1800, along with a zero
         // length and a hidden show state.
         v.placement = JunkPlacement([](WINDOWPLACEMENT& p) {
           p.length = 0;
           p.showCmd = SW_HIDE;
           p.rcNormalPosition = {900, 900, -900, -900};
         });
       }},
      {"placement far off screen",
       [](Values& v) {
         // The size is an ordinary 600 x 500; only the position is wrong.
         v.placement = JunkPlacement([](WINDOWPLACEMENT& p) {
           p.rcNormalPosition = {-9000, -9000, -8400, -8500};
         });
       }},
      {"placement as large as the check allows",
       [](Values& v) {
         // 64000 pixels each way, while ExpectSoundRun wants less than 32768, so the stored size
         // can't be used as it is.
         v.placement = JunkPlacement([](WINDOWPLACEMENT& p) {
           p.rcNormalPosition = {-32000, -32000, 32000, 32000};
         });
       }},
      {"placement of a huge window",
       [](Values& v) {
         // The width is 4000000000, more than an int holds: in 32 bits the subtraction wraps to
         // -294967296, so a check on the difference alone can be misled.
         v.placement = JunkPlacement([](WINDOWPLACEMENT& p) {
           p.rcNormalPosition = {-2000000000, -2000000000, 2000000000, 2000000000};
           p.ptMaxPosition = {INT_MIN, INT_MAX};
         });
       }},
  };
}

bool IsHexText(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

using HostileSettings = AppTest;

// The running program after a start on the file: sound state, nothing shown.
void ExpectSoundRun(const Case& c, const std::vector<ShownMessage>& shown) {
  // Everything below needs a running program. A failure here leaves only this function, not the
  // test that called it.
  ASSERT_NE(TheApp().mainWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(TheApp().mainWindow));
  RECT r;
  GetWindowRect(TheApp().mainWindow, &r);
  EXPECT_GT(r.right - r.left, 0);
  EXPECT_GT(r.bottom - r.top, 0);
  EXPECT_LT(r.right - r.left, 32768);
  EXPECT_LT(r.bottom - r.top, 32768);
  RECT work, seen;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_TRUE(IntersectRect(&seen, &r, &work)) << r.left << "," << r.top;  // on the screen
  for (const ShownMessage& m : shown) ADD_FAILURE() << "shown: " << m.text;

  const GridState& s = TheApp().grid()->state();
  EXPECT_EQ(s.modified, 0);  // a start has nothing to save, whatever was stored
  LOGFONTA font{};
  // Asks GDI about the font the grid really draws with, not the stored description, so a
  // correction made only in the settings would not pass.
  ASSERT_EQ(GetObjectA(TheApp().grid()->font, sizeof font, &font), int(sizeof font));
  EXPECT_EQ(font.lfEscapement, 0);  // upright, whatever was stored
  EXPECT_EQ(font.lfOrientation, 0);
  EXPECT_LT(s.viewMode, kViewModeCount);
  // columns repeats the current mode's entry; a repair of one has to reach the other.
  EXPECT_EQ(s.columns, s.columnsByMode[s.viewMode]);
  for (int m = 0; m < kViewModeCount; ++m) {
    EXPECT_GE(s.columnsByMode[m], 1);
    EXPECT_LE(s.columnsByMode[m], kMaxColumns);
    EXPECT_EQ(s.digitsPerCell[m], kFixedDigits[m]);
  }
  EXPECT_STREQ(s.fileName, kUnnamedFile);
  EXPECT_EQ(TheApp().grid()->grid.Length(), kFreshBufferLength);
  EXPECT_GE(s.charWidth, 1);
  EXPECT_LE(s.charWidth, 128);
  EXPECT_GE(s.rowHeight, 1);
  EXPECT_LE(s.rowHeight, 258);
  if (c.defaultGrid) {
    EXPECT_EQ(s.viewMode, kHex);
    EXPECT_EQ(s.columns, 16);
  }
  // Exact pixel sizes, so this check holds only on a 96-DPI screen.
  if (c.defaultFont) {  // Liberation Mono standing in for Courier New at height -13
    EXPECT_EQ(s.charWidth, 8);
    EXPECT_EQ(s.rowHeight, 17);
  }
  EXPECT_LT(std::strlen(TheApp().fileDialogs.openStartDir), kPathSize);
  EXPECT_LT(std::strlen(TheApp().fileDialogs.saveStartDir), kPathSize);
  const std::vector<std::string>& recent = TheApp().recent.entries();
  // The limit holds even when the file claims 4294967295 items.
  EXPECT_LE(recent.size(), kRecentReadLimit);
  for (const std::string& e : recent) EXPECT_LT(e.size(), kPathSize);
}

// The file written at the close: every value sound for the next run.
void ExpectCleanFile() {
  const std::string image = IniString("Grid", "Struct");
  // Two hex digits for each byte, and two more for the checksum.
  EXPECT_EQ(image.size(), 2 * kGridImageSize + 2);
  EXPECT_TRUE(IsHexText(image));
  GridImage stored{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Struct", stored.data(), kGridImageSize,
                                       "Orvel.ini"));
  const uint8_t mode = stored[kViewModeAt];
  // An ASSERT, since the mode is used as an index to compute the next offset.
  ASSERT_LT(mode, kViewModeCount);
  EXPECT_EQ(Get32(stored, kColumnsAt), Get32(stored, kColumnsByModeAt + 4 * mode));
  for (int m = 0; m < kViewModeCount; ++m) {
    const int32_t columns = Get32(stored, kColumnsByModeAt + 4 * m);
    EXPECT_TRUE(columns >= 1 && columns <= kMaxColumns) << columns;
    EXPECT_EQ(Get32(stored, kDigitsAt + 4 * m), kFixedDigits[m]);
  }
  EXPECT_TRUE(Get32(stored, kAsciiPaneAt) == 0 || Get32(stored, kAsciiPaneAt) == 1);
  EXPECT_TRUE(Get32(stored, kAsciiViewAt) == 0 || Get32(stored, kAsciiViewAt) == 1);
  // The search is limited to the field: without a NUL, a string function would read on past it.
  EXPECT_NE(std::memchr(stored.data() + kFileNameAt, 0, kPathSize), nullptr);

  EXPECT_EQ(IniString("Grid", "Font").size(), 2 * sizeof(LOGFONTA) + 2);
  LOGFONTA font{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Font", &font, sizeof font, "Orvel.ini"));
  EXPECT_NE(std::memchr(font.lfFaceName, 0, LF_FACESIZE), nullptr);
  EXPECT_LE(std::abs(font.lfHeight), 256);

  EXPECT_EQ(IniString("Window", "Placement").size(), 2 * sizeof(WINDOWPLACEMENT) + 2);
  WINDOWPLACEMENT placement{};
  ASSERT_TRUE(GetPrivateProfileStructA("Window", "Placement", &placement, sizeof placement,
                                       "Orvel.ini"));
  EXPECT_EQ(placement.length, sizeof placement);

  const std::string count = IniString("FileManager", "FileItemCount");
  // std::stoul throws on an empty string, so the test must stop here first.
  ASSERT_FALSE(count.empty());
  EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << count;
  const unsigned n = std::stoul(count);
  EXPECT_GE(n, 1u);  // at least the placeholder
  EXPECT_LE(n, kRecentReadLimit);
  for (unsigned i = 0; i < n; ++i) {
    const std::string key = "FileItem" + std::to_string(i);
    EXPECT_LT(IniString("FileManager", key.c_str(), "<missing>").size(), kPathSize) << key;
  }
  EXPECT_LT(IniString("Grid param", "OpenInit").size(), kPathSize);
  EXPECT_LT(IniString("Grid param", "SaveInit").size(), kPathSize);
}

TEST_F(HostileSettings, StartsWithDefaultsForWhatIsBrokenAndWritesACleanFile) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // New for each case, or the damage of earlier cases would add up.
    Values values;
    c.spoil(values);
    WriteSettingsFile(values);
    shownMessages().clear();  // one list for the whole test
    ASSERT_TRUE(Start());
    ExpectSoundRun(c, messages.shown());
    // Use it a little: keys, a paint and the File menu with the recent entries.
    SendMessageA(GridWindowHandle(), WM_KEYDOWN, VK_NEXT, 0);
    // x = 30000 is far to the right of the columns, so the hit test gets a point with no cell
    // under it.
    SendMessageA(GridWindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30000, 40));
    SendMessageA(GridWindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(30000, 40));
    SendMessageA(GridWindowHandle(), WM_CHAR, '1', 0);
    // The message Windows sends before a menu opens, sent here without opening one, which would
    // wait for input.
    SendMessageA(TheApp().mainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(TheApp().mainWindow)), 0);
    // RDW_UPDATENOW paints before the call returns, so the drawing happens while the program is
    // still open.
    RedrawWindow(TheApp().mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The file is written during the close, so ExpectCleanFile can only follow it.
    Close();
    ExpectCleanFile();
  }
}

// After the worst file, the file the program wrote starts the next run silently.
TEST_F(HostileSettings, FileWrittenAfterRandomBytesStartsTheNextRunSilently) {
  // A copy, because the vector Cases returns is gone at the end of this statement.
  const Case junk = Cases().front();
  Values values;
  junk.spoil(values);
  WriteSettingsFile(values);
  ASSERT_TRUE(Start());
  Close();
  // Drops what the first run may have shown; only the second start is judged.
  shownMessages().clear();
  ASSERT_TRUE(Start());
  // The same flags apply: the first run fell back to the defaults and stored them, so the second
  // must show them too.
  ExpectSoundRun(junk, messages.shown());
}

// A folder where the file should be: nothing can be read or written, and nothing is said.
TEST_F(HostileSettings, FolderInPlaceOfTheFileGivesDefaultsSilently) {
  const std::string path = SettingsFilePath();
  RemoveDirectoryA(path.c_str());  // left by an interrupted run
  ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
  // The folder goes whatever happens, or every later test would lose its settings file.
  struct RemoveFolder {
    // A reference, so path has to be declared before removeFolder: locals are destroyed in reverse
    // order and the destructor still needs it.
    const std::string& path;
    ~RemoveFolder() { RemoveDirectoryA(path.c_str()); }
  } removeFolder{path};
  Start();
  // The spoil function is null because ExpectSoundRun uses only the flags; both are true since no
  // setting can be read.
  ExpectSoundRun(Case{"folder", nullptr, true, true}, messages.shown());
  Close();
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
}  // namespace orvel::test
