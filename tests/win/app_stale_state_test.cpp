// State that does not belong where it shows up: a stored "modified" flag or a rotated font
// from the settings file, and a status bar that did not follow the caret after a reset.
#include "app_test_support.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "core/editor/grid_image.h"

namespace orvel::test {

namespace {

using StaleState = AppTest;

constexpr size_t kModifiedAt = 316;

std::string StatusText() { return WindowText(TheApp().statusBar); }

// The status bar's text when it was first painted, seen from hooks on the painting messages
// (WM_PAINT sent by UpdateWindow, or taken from the queue).
struct FirstStatusPaint {
  FirstStatusPaint() {
    sent = SetWindowsHookExA(WH_CALLWNDPROC, &OnSent, nullptr, GetCurrentThreadId());
    queued = SetWindowsHookExA(WH_GETMESSAGE, &OnQueued, nullptr, GetCurrentThreadId());
    painted = false;
    text.clear();
  }
  ~FirstStatusPaint() {
    UnhookWindowsHookEx(sent);
    UnhookWindowsHookEx(queued);
  }
  static void Seen(HWND window, UINT message) {
    char cls[32] = {};
    if (painted || message != WM_PAINT || !GetClassNameA(window, cls, sizeof cls) ||
        lstrcmpiA(cls, STATUSCLASSNAMEA) != 0)
      return;
    painted = true;
    text = WindowText(window);
  }
  static LRESULT CALLBACK OnSent(int code, WPARAM wParam, LPARAM lParam) {
    const auto* c = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION) Seen(c->hwnd, c->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK OnQueued(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE) Seen(m->hwnd, m->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK sent, queued;
  static inline bool painted = false;
  static inline std::string text;
};

}  // namespace

// A run that ended with unsaved edits stored modified = 1; the next start has a fresh buffer
// with nothing to save, so closing it asks nothing.
TEST_F(StaleState, StartBeginsUnmodified) {
  Start();
  Close();
  GridImage image{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Struct", image.data(), kGridImageSize, "Orvel.ini"));
  image[kModifiedAt] = 1;
  ASSERT_TRUE(WritePrivateProfileStructA("Grid", "Struct", image.data(), kGridImageSize, "Orvel.ini"));

  Start();
  EXPECT_EQ(Grid().state().modified, 0);
  SendMessageA(TheApp().mainWindow, WM_CLOSE, 0, 0);  // as the close box: no question for an untouched buffer
  PumpMessages();
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_FALSE(IsWindow(TheApp().mainWindow));
}

TEST_F(StaleState, RotatedStoredFontIsSetUpright) {
  LOGFONTA rotated = DefaultGridFont();
  rotated.lfEscapement = 900;
  rotated.lfOrientation = 900;
  ASSERT_TRUE(WritePrivateProfileStructA("Grid", "Font", &rotated, sizeof rotated, "Orvel.ini"));
  Start();
  LOGFONTA used{};
  ASSERT_EQ(GetObjectA(Grid().font, sizeof used, &used), int(sizeof used));
  EXPECT_EQ(used.lfEscapement, 0);
  EXPECT_EQ(used.lfOrientation, 0);
  EXPECT_STREQ(used.lfFaceName, "Courier New");
  EXPECT_EQ(Grid().state().rowHeight, 17);  // the reference metrics: rows are laid out upright
  Close();
  LOGFONTA stored{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Font", &stored, sizeof stored, "Orvel.ini"));
  EXPECT_EQ(stored.lfEscapement, 0);
  EXPECT_EQ(stored.lfOrientation, 0);
}

// Every reset of the caret shows in the status bar: a load, Reload, New, Select all.
TEST_F(StaleState, StatusBarFollowsTheCaretAfterEveryReset) {
  const std::string path = TempFile("status.bin", std::string(100, 'a'));
  const std::string other = TempFile("other.bin", std::string(50, 'b'));
  Start(("C:\\Orvel.exe " + path).c_str());
  const auto moveAway = [this] {
    SendMessageA(GridWindowHandle(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(GridWindowHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_EQ(StatusText(), "Cell adress:     11 sel: 11-11");
  };
  const std::string atZero = "Cell adress:      0 sel: 0-0";

  moveAway();
  Command(IDM_RELOAD);
  EXPECT_EQ(StatusText(), atZero);

  moveAway();
  ASSERT_TRUE(OpenFileIntoGrid(TheApp(), other.c_str(), FileReader::kRaw, false));
  EXPECT_EQ(StatusText(), atZero);

  moveAway();
  {
    DialogDriver sixteen("Set new file size", [](HWND dialog) {
      SetDlgItemTextA(dialog, IDC_NEW_SIZE, "16");
      Click(dialog, IDOK);
    });
    Command(IDM_NEW);
    ASSERT_TRUE(sixteen.acted());
  }
  EXPECT_EQ(StatusText(), atZero);  // the caret lay past the new end

  SendMessageA(GridWindowHandle(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(GridWindowHandle(), WM_COMMAND, IDM_SELECT_ALL, 0);
  EXPECT_EQ(StatusText(), "Cell adress:      0 sel: 0-F");
  EXPECT_TRUE(messages.shown().empty());
}

// A start without a file shows the caret's text from the status bar's first paint on, as a
// start on a file does, not only once the caret has moved.
TEST_F(StaleState, StatusBarShowsTheCaretFromTheFirstPaint) {
  const std::string path = TempFile("first.bin", std::string(20, 'a'));
  for (const std::string& commandLine : {std::string("C:\\Orvel.exe"), "C:\\Orvel.exe " + path}) {
    SCOPED_TRACE(commandLine);
    {
      FirstStatusPaint first;
      Start(commandLine.c_str());
      EXPECT_TRUE(first.painted);
      EXPECT_EQ(first.text, "Cell adress:      0 sel: 0-0");
    }
    EXPECT_EQ(StatusText(), "Cell adress:      0 sel: 0-0");
    Close();
  }
}

}  // namespace orvel::test
