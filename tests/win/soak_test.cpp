// A long run of the real grid window under random user input: keys with Shift and Ctrl,
// characters, mouse presses, drags and double-clicks anywhere (also outside the window),
// scroll requests, grid commands that open no dialog, resizes and focus changes, with the
// message loop pumped now and then so paints and the auto-scroll timer run. Afterwards the
// process must hold as many GDI and USER objects and about as much memory as before, and
// the loaded bytes must be unchanged outside the cells that characters were typed into.
#include <windows.h>
#include <psapi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/editor/grid_image.h"
#include "files/files.h"
#include "grid_fixture.h"
#include "gui_objects.h"
#include "resources/resource.h"
#include "win_test_support.h"

namespace orvel::test {
namespace {

constexpr uint32_t kDefaultSeed = 20261222;
constexpr int kMessages = 200000;
constexpr int kWarmUpMessages = 2000;  // first uses create caches (caret, scroll bar, clipboard)
constexpr int kFileSize = 5000;        // not a multiple of any column count
constexpr int kObjectMargin = 2;
constexpr SIZE_T kMemoryMargin = 1u << 20;

struct Figures {
  DWORD gdi = 0;
  DWORD user = 0;
  SIZE_T pagefile = 0;
  SIZE_T workingSet = 0;
};

Figures Measure() {
  Figures f;
  f.gdi = GdiObjectCount();
  f.user = UserObjectCount();
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) {
    f.pagefile = pmc.PagefileUsage;
    f.workingSet = pmc.WorkingSetSize;
  }
  return f;
}

void Print(const char* when, const Figures& f) {
  std::printf("[soak] %-14s GDI %lu  USER %lu  pagefile %zu KiB  working set %zu KiB\n", when,
              static_cast<unsigned long>(f.gdi), static_cast<unsigned long>(f.user),
              f.pagefile / 1024, f.workingSet / 1024);
}

uint32_t SeedFromEnvironment() {
  // ORVEL_SOAK_SEED reruns the soak with another sequence; the printed seed reproduces a run.
  if (const char* text = std::getenv("ORVEL_SOAK_SEED")) return std::strtoul(text, nullptr, 0);
  return kDefaultSeed;
}

// The state invariants every grid operation relies on; empty when they hold.
std::string BrokenInvariant(const Grid& grid) {
  const GridState& s = grid.state();
  char text[200];
  const int64_t last = grid.Length() - 1;
  if (grid.Length() == 0) {
    if (s.selStart || s.caret || s.selEnd) return "empty buffer with a selection";
    return {};
  }
  if (!(0 <= s.selStart && s.selStart <= s.caret && s.caret <= s.selEnd && s.selEnd <= last)) {
    std::snprintf(text, sizeof text, "selection %lld..%lld caret %lld of %lld",
                  static_cast<long long>(s.selStart), static_cast<long long>(s.selEnd),
                  static_cast<long long>(s.caret), static_cast<long long>(grid.Length()));
    return text;
  }
  if (s.selAnchor < s.selStart || s.selAnchor > s.selEnd) {
    std::snprintf(text, sizeof text, "anchor %lld outside %lld..%lld",
                  static_cast<long long>(s.selAnchor), static_cast<long long>(s.selStart),
                  static_cast<long long>(s.selEnd));
    return text;
  }
  if (s.digitIndex < 0 || s.digitIndex >= s.Digits()) {
    std::snprintf(text, sizeof text, "digitIndex %d of %d", s.digitIndex, s.Digits());
    return text;
  }
  if (s.firstRow < 0 || s.firstRow > grid.LastRow()) {
    std::snprintf(text, sizeof text, "firstRow %lld, last row %lld",
                  static_cast<long long>(s.firstRow), static_cast<long long>(grid.LastRow()));
    return text;
  }
  if (s.viewMode > kChar || s.columns != s.columnsByMode[s.viewMode]) return "view mode/columns";
  return {};
}

// The user's input, drawn from a seeded generator so a failing run can be replayed.
class RandomUser {
 public:
  RandomUser(uint32_t seed, HWND frame, HWND grid, HWND parent, bool viewModeCommands)
      : rng_(seed), frame_(frame), grid_(grid), parent_(parent),
        viewModeCommands_(viewModeCommands) {}

  enum Kind { kKey, kChar, kMouse, kScroll, kCommand, kResize, kFocus, kKinds };
  static constexpr const char* kKindNames[kKinds] = {"key", "char", "mouse", "scroll",
                                                     "command", "resize", "focus"};

  // Sends one message; returns true when it was a character (which may change the caret
  // cell) and stores in typedCell the caret at that moment. Under Wine a scroll, a resize or
  // a view-mode change costs some milliseconds (redrawing the scroll bar alone takes about
  // 3 ms) and a caret move about half of one, so the mix leans on the cheaper messages to
  // keep the run within a minute.
  bool Step(const GridState& s, int32_t* typedCell) {
    const uint32_t roll = Below(1000);
    const Kind kind = roll < 70    ? kKey
                      : roll < 400 ? kChar
                      : roll < 975 ? kMouse
                      : roll < 982 ? kScroll
                      : roll < 994 ? kCommand
                      : roll < 997 ? kResize
                                   : kFocus;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    switch (kind) {
      case kKey:
        Key();
        break;
      case kChar:
        *typedCell = s.caret;
        SendMessageA(grid_, WM_CHAR, Char(), 1);
        break;
      case kMouse:
        Mouse();
        break;
      case kScroll:
        SendMessageA(grid_, WM_VSCROLL, MAKEWPARAM(Below(10), Below(400)), 0);
        break;
      case kCommand:
        Command();
        break;
      case kResize:
        // Sizes from nothing up to larger than the parent, also less than one row high.
        MoveWindow(frame_, 0, 0, static_cast<int>(Below(1100)), static_cast<int>(Below(850)),
                   TRUE);
        break;
      default:
        SetFocus(parent_);
        SetFocus(grid_);
        break;
    }
    QueryPerformanceCounter(&end);
    ++count_[kind];
    ticks_[kind] += end.QuadPart - start.QuadPart;
    return kind == kChar;
  }

  void PrintMix() const {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int k = 0; k < kKinds; ++k)
      std::printf("[soak] %-8s %7d messages %7lld ms\n", kKindNames[k], count_[k],
                  ticks_[k] * 1000 / frequency.QuadPart);
  }

 private:
  uint32_t Below(uint32_t n) { return rng_() % n; }

  // Shift and Ctrl change now and then, as a user presses and releases them.
  void MaybeChangeModifiers(uint32_t shiftPercent, uint32_t ctrlPercent) {
    if (Below(4) == 0) SetModifiers(Below(100) < shiftPercent, Below(100) < ctrlPercent);
  }

  void Key() {
    static constexpr WPARAM kKeys[] = {VK_LEFT,  VK_RIGHT,  VK_UP,     VK_DOWN,    VK_HOME,
                                       VK_END,   VK_PRIOR,  VK_NEXT,   VK_DELETE,  VK_SHIFT,
                                       VK_CONTROL, VK_F9,   VK_ESCAPE, VK_RETURN,  'A',
                                       'C',      'V',       'X',       VK_TAB,     VK_INSERT,
                                       VK_LEFT,  VK_RIGHT,  VK_SHIFT,  VK_CONTROL};
    MaybeChangeModifiers(30, 15);
    const WPARAM vk = kKeys[Below(std::size(kKeys))];
    // Delete and Insert alone remove cells and switch to insert mode, which change the
    // buffer's length; with Ctrl they clear a row's bookmarks and do nothing.
    if (vk == VK_DELETE || vk == VK_INSERT) SetModifiers(Below(2) != 0, true);
    SendMessageA(grid_, WM_KEYDOWN, vk, 1);
    if (Below(2)) SendMessageA(grid_, WM_KEYUP, vk, 0xC0000001);
  }

  WPARAM Char() {
    static constexpr char kTyped[] = "0123456789abcdefABCDEF01";
    switch (Below(4)) {
      case 0: return static_cast<unsigned char>(kTyped[Below(sizeof kTyped - 1)]);
      case 1: return Below(2) ? 13 : 27;  // Enter finishes a cell, Esc puts it back
      case 2: return 32 + Below(95);      // printable
      default: return Below(256);         // anything, also the codes above 127
    }
  }

  void Mouse() {
    RECT client;
    GetClientRect(grid_, &client);
    const int w = client.right + 1;
    const int h = client.bottom + 1;
    int x, y;
    if (Below(100) < 70) {
      x = static_cast<int>(Below(w));
      y = static_cast<int>(Below(h));
    } else {  // outside, as during a drag with the mouse captured
      x = static_cast<int>(Below(w + 600)) - 300;
      y = static_cast<int>(Below(h + 600)) - 300;
    }
    const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    MaybeChangeModifiers(20, 10);
    switch (Below(8)) {
      case 0: SendMessageA(grid_, WM_LBUTTONDOWN, MK_LBUTTON, at); break;
      case 1: case 2: SendMessageA(grid_, WM_MOUSEMOVE, MK_LBUTTON, at); break;
      case 3: case 4: case 5: SendMessageA(grid_, WM_MOUSEMOVE, 0, at); break;
      case 6: SendMessageA(grid_, WM_LBUTTONUP, 0, at); break;
      default: SendMessageA(grid_, WM_LBUTTONDBLCLK, MK_LBUTTON, at); break;
    }
  }

  void Command() {
    // Commands that open no dialog and change no bytes; Copy publishes to the clipboard.
    static constexpr WORD kCommands[] = {
        IDM_HEX_MODE,         IDM_DEC_MODE,        IDM_BIN_MODE,          IDM_TOGGLE_BOOKMARK,
        IDM_TOGGLE_BOOKMARK,  IDM_NEXT_BOOKMARK,   IDM_PRIOR_BOOKMARK,    IDM_CLEAR_ROW_BOOKMARKS,
        IDM_CLEAR_ALL_BOOKMARKS, IDM_GOTO_PREVIOUS, IDM_SELECT_ALL,       IDM_COPY,
        IDM_SET_BUF};
    const WORD id = kCommands[Below(std::size(kCommands))];
    if (!viewModeCommands_ && id >= IDM_HEX_MODE && id <= IDM_BIN_MODE) return;
    // Half through the frame, as the main window's menu does, half straight to the grid.
    SendMessageA(Below(2) ? frame_ : grid_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }

  std::mt19937 rng_;
  int count_[kKinds] = {};
  long long ticks_[kKinds] = {};
  HWND frame_;
  HWND grid_;
  HWND parent_;
  bool viewModeCommands_;
};

std::string WriteSampleFile(uint32_t seed, int size) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "orvel_soak.bin";
  std::mt19937 rng(seed ^ 0x5A5A5A5A);
  std::vector<char> bytes(size);
  for (char& b : bytes) b = static_cast<char>(rng());
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
  return path;
}

class Soak : public GridTest {
 protected:
  // Loads a file of fileSize random bytes into the fixture's grid and feeds it the messages,
  // checking the state invariants and the bytes after every one. With figures, the object
  // counts and memory are measured too (which takes a few seconds under Wine).
  void Run(int fileSize, int messageCount, bool figures, bool viewModeCommands = true) {
    const uint32_t seed = SeedFromEnvironment();
    std::printf("[soak] seed %u, %d messages on %d bytes\n", seed, messageCount, fileSize);
    MessageRecorder messages;
    const std::string path = WriteSampleFile(seed, fileSize);
    Figures beforeWindow;
    if (figures) {
      // The first grid of the process (made by the fixture) filled the platform's lasting
      // caches (system fonts, brushes, the DC cache); the figures start after it is gone.
      DestroyGrid();
      DeleteSettingsFile();  // which that grid wrote at its close
      beforeWindow = Measure();
      CreateGrid();
    }
    ASSERT_NE(g, nullptr);
    Document doc;
    ASSERT_EQ(LoadBinaryFile(*g, doc, path.c_str()), 1);
    DeleteFileA(path.c_str());
    const GridState& s = g->state();
    const Grid& grid = g->grid;
    ASSERT_EQ(grid.Length(), fileSize);
    // The bytes are read again only when the store says they changed.
    std::vector<uint8_t> bytes = ContentOf(grid);
    uint64_t generation = grid.bytes().Generation();
    const std::vector<uint8_t> original = bytes;
    std::vector<uint8_t> shadow = original;
    std::set<int32_t> typed;
    SetFocus(window());
    PumpMessages();
    const Figures loaded = figures ? Measure() : Figures{};

    RandomUser user(seed, frame, window(), parent, viewModeCommands);
    Figures warm;
    for (int i = 0; i < messageCount; ++i) {
      if (figures && i == kWarmUpMessages) {
        PumpMessages();
        warm = Measure();
      }
      int32_t typedCell = -1;
      const bool typedChar = user.Step(s, &typedCell);
      if (i % 200 == 199) PumpMessages();  // paints
      if (i % 2000 == 1999) PumpFor(8);    // lets a running auto-scroll timer tick

      const std::string broken = BrokenInvariant(grid);
      ASSERT_TRUE(broken.empty()) << "after message " << i << " (seed " << seed << "): "
                                  << broken;
      ASSERT_EQ(grid.Length(), fileSize) << "after message " << i;
      if (grid.bytes().Generation() != generation) {
        generation = grid.bytes().Generation();
        bytes = ContentOf(grid);
      }
      if (std::memcmp(shadow.data(), bytes.data(), fileSize) != 0) {
        for (int32_t c = 0; c < fileSize; ++c) {
          if (shadow[c] == bytes[c]) continue;
          ASSERT_TRUE(typedChar && c == typedCell)
              << "cell " << c << " changed by message " << i << " (seed " << seed
              << "), typed cell " << typedCell;
          shadow[c] = bytes[c];
        }
      }
      if (typedChar) typed.insert(typedCell);
    }
    // End any drag the random input left open, then let everything settle.
    SendMessageA(window(), WM_LBUTTONUP, 0, 0);
    SetModifiers(false, false);
    PumpFor(50);
    user.PrintMix();

    bytes = ContentOf(grid);
    for (int32_t c = 0; c < fileSize; ++c) {
      if (!typed.count(c)) {
        ASSERT_EQ(bytes[c], original[c]) << "untyped cell " << c;
      }
    }
    std::printf("[soak] characters reached %zu cells\n", typed.size());
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front().text;
    if (!figures) return;

    const Figures after = Measure();
    Print("before window", beforeWindow);
    Print("file loaded", loaded);
    Print("after warm-up", warm);
    Print("after soak", after);
    EXPECT_NEAR(static_cast<double>(after.gdi), warm.gdi, kObjectMargin);
    EXPECT_NEAR(static_cast<double>(after.user), warm.user, kObjectMargin);
    EXPECT_LE(after.pagefile, warm.pagefile + kMemoryMargin);

    DestroyGrid();
    const Figures closed = Measure();
    Print("window closed", closed);
    EXPECT_NEAR(static_cast<double>(closed.gdi), beforeWindow.gdi, kObjectMargin);
    EXPECT_NEAR(static_cast<double>(closed.user), beforeWindow.user, kObjectMargin);
  }
};

TEST_F(Soak, RandomUserInputLeaksNothingAndChangesOnlyTypedCells) {
  Run(kFileSize, kMessages, true);
}

// Char mode (only a stored record leads there) with printable bytes shown in the numeric
// pane and the caret starting in the ASCII pane; the view-mode commands are left out so the
// grid stays in that mode.
TEST_F(Soak, RandomUserInputInCharModeFromStoredSettings) {
  DestroyGrid();
  GridState stored;
  stored.viewMode = kChar;
  stored.columns = stored.columnsByMode[kChar] = 5;
  stored.asciiView = 1;
  stored.caretInAscii = 1;
  GridImage image = EncodeGridImage(stored, 0);
  ASSERT_TRUE(WritePrivateProfileStructA("Grid", "Struct", image.data(), kGridImageSize,
                                         "Orvel.ini"));
  CreateGrid();
  ASSERT_EQ(s().viewMode, kChar);
  ASSERT_EQ(s().columns, 5);
  Run(333, 15000, false, false);
  EXPECT_EQ(s().viewMode, kChar);
}

// Buffers with no cell, one cell and less than one row: every caret move, selection, click,
// copy and bookmark meets the ends of the buffer.
TEST_F(Soak, RandomUserInputOnTinyBuffers) {
  for (int size : {0, 1, 7}) {
    SCOPED_TRACE(size);
    Run(size, 15000, false);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace orvel::test
