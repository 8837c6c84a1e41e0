// The Checksums dialog, driven through its real controls, with the platform's digests.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "dialogs/dialogs.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

// The fields of the dialog in their order: range, length, then one per algorithm.
struct Fields {
  std::string range, length;
  std::vector<std::string> values;
};
Fields ReadFields(HWND dialog) {
  Fields f{ItemText(dialog, IDC_CHECKSUM_RANGE), ItemText(dialog, IDC_CHECKSUM_LENGTH), {}};
  for (int i = 0; i < 9; ++i) f.values.push_back(ItemText(dialog, IDC_CHECKSUM_FIRST + i));
  return f;
}

// "123456789": the published CRC check values, the sums by hand, and the digests as md5sum,
// sha1sum and sha256sum print them.
const std::vector<std::string> kDigitValues = {
    "CBF43926", "29B1", "4B37", "091E01DE", "DD", "01DD",
    "25f9e794323b453885f5181f1b624d0b",
    "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
    "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225",
};

// 3 MiB + 5 bytes of a linear congruential sequence, and its values from python's zlib and
// binascii, a bitwise CRC-16/MODBUS, md5sum, sha1sum and sha256sum, computed beforehand.
std::vector<uint8_t> PatternBytes() {
  std::vector<uint8_t> bytes((size_t{3} << 20) + 5);
  uint32_t x = 1;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}
const std::vector<std::string> kPatternValues = {
    "92CD9C7A", "F495", "5C51", "07B20F40", "6B", "A86B",
    "7fb0abd238a67e46bcd15af357f05512",
    "ab39762b15adf53a661186574d03a4f443fb7b36",
    "069480995b9e5f42915698e9bac095941caabbce95bd5a6249c93e6946a4456d",
};

std::string ClipboardText(HWND window) {
  std::string text;
  for (int attempt = 0; attempt < 50 && !OpenClipboard(window); ++attempt) Sleep(20);
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

// Shown as far as the control goes (the dialog itself may not be shown yet).
bool Visible(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// Dispatches messages (the dialog's step timer among them) until done() or about 20 s.
template <typename Done>
bool PumpUntil(Done done) {
  for (int i = 0; i < 4000 && !done(); ++i) {
    PumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return done();
}

class ChecksumsDialog : public SharedGridTest {
 protected:
  INT_PTR Run(std::function<void(HWND)> act, DialogDriver::When when = DialogDriver::kBeforeShown) {
    DialogDriver driver("Checksums", std::move(act), when);
    const INT_PTR result = dialogs.RunChecksums(g->window, *g);
    EXPECT_TRUE(driver.acted());
    return result;
  }
  void TearDown() override {
    dialogs.checksumsProgressLimit = int64_t{64} << 20;
    dialogs.checksumsStepBytes = size_t{1} << 20;
    dialogs.checksumsStepBudgetMs = 40;
  }
  MessageRecorder messages;
};

}  // namespace

TEST_F(ChecksumsDialog, WholeBufferForOneCellElseTheSelection) {
  const std::vector<uint8_t> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  std::vector<uint8_t> framed = {0xEE, 0xEE};  // the digits at 2..A, other bytes around them
  framed.insert(framed.end(), digits.begin(), digits.end());
  framed.insert(framed.end(), {0x00, 0xFF, 0x42});
  struct Case {
    const char* what;
    std::vector<uint8_t> buffer;
    int32_t selStart, selEnd, caret;
    Fields expected;
  };
  const Case cases[] = {
      {"one cell: the whole buffer", digits, 4, 4, 4, {"0-8", "9 (0x9)", kDigitValues}},
      {"a selection", framed, 2, 10, 10, {"2-A", "9 (0x9)", kDigitValues}},
      {"a one-byte buffer", {0x31}, 0, 0, 0,
       {"0-0", "1 (0x1)",
        {"83DCEFB7", "C782", "947E", "00320032", "31", "0031",
         "c4ca4238a0b923820dcc509a6f75849b", "356a192b7913b04c54574d18c28d46e6395428ab",
         "6b86b273ff34fce19d6b804eff5a3f5747ada4eaa22f1d49c01e52ddb7875b4b"}}},
      {"an empty buffer", {}, 0, 0, 0,
       {"none", "0 (0x0)",
        {"00000000", "FFFF", "FFFF", "00000001", "00", "0000",
         "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetBuffer(c.buffer);
    s().selStart = c.selStart;
    s().selEnd = c.selEnd;
    s().caret = s().selAnchor = c.caret;
    Fields got;
    bool progressShown = true;
    EXPECT_EQ(Run([&](HWND d) {
                got = ReadFields(d);
                progressShown = Visible(d, IDC_CHECKSUM_PROGRESS) || Visible(d, IDC_CHECKSUM_CANCEL);
                Click(d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(got.range, c.expected.range);
    EXPECT_EQ(got.length, c.expected.length);
    EXPECT_EQ(got.values, c.expected.values);
    EXPECT_FALSE(progressShown);  // short ranges are done before the dialog shows
    EXPECT_EQ(Buffer(), c.buffer);  // read only
  }
}

// The same values whether computed at once or in small steps from the timer, over several
// pieces of the platform's digests.
TEST_F(ChecksumsDialog, SteppedRunGivesTheSameValues) {
  SetBuffer(PatternBytes());
  for (const bool stepped : {false, true}) {
    SCOPED_TRACE(stepped ? "stepped" : "at once");
    dialogs.checksumsProgressLimit = stepped ? 1000 : int64_t{64} << 20;
    dialogs.checksumsStepBytes = 256 << 10;
    Fields got;
    bool sawProgress = false, copyWhileComputing = true;
    Run([&](HWND d) {
      if (stepped) {
        sawProgress = Visible(d, IDC_CHECKSUM_PROGRESS) && Visible(d, IDC_CHECKSUM_CANCEL) &&
                      ItemText(d, IDC_CHECKSUM_FIRST) == "computing...";
        copyWhileComputing = Enabled(d, IDC_CHECKSUM_COPY);
        EXPECT_TRUE(PumpUntil([&] { return Enabled(d, IDC_CHECKSUM_COPY); }));
        EXPECT_FALSE(Visible(d, IDC_CHECKSUM_PROGRESS));
        EXPECT_FALSE(Visible(d, IDC_CHECKSUM_CANCEL));
      }
      got = ReadFields(d);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(got.range, "0-300004");
    EXPECT_EQ(got.length, "3145733 (0x300005)");
    EXPECT_EQ(got.values, kPatternValues);
    if (stepped) {
      EXPECT_TRUE(sawProgress);
      EXPECT_FALSE(copyWhileComputing);
    }
  }
}

TEST_F(ChecksumsDialog, CopyAllPutsNameValueLinesOnTheClipboard) {
  SetBuffer({'x', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  g->grid.SelectRange(1, 9);
  Run([&](HWND d) {
    Click(d, IDC_CHECKSUM_COPY);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ClipboardText(parent),
            "Range: 1-9\r\n"
            "Length: 9 (0x9)\r\n"
            "CRC-32: CBF43926\r\n"
            "CRC-16/CCITT-FALSE: 29B1\r\n"
            "CRC-16/MODBUS: 4B37\r\n"
            "Adler-32: 091E01DE\r\n"
            "8-bit sum: DD\r\n"
            "16-bit sum: 01DD\r\n"
            "MD5: 25f9e794323b453885f5181f1b624d0b\r\n"
            "SHA-1: f7c3bc1d808e04732adf679965ccc34ca7ae3441\r\n"
            "SHA-256: 15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225\r\n");
  EXPECT_TRUE(messages.shown().empty());

  // With the clipboard held open by another window, Copy all says so and the dialog stays.
  ASSERT_TRUE(OpenClipboard(parent));
  bool stayed = false;
  Run([&](HWND d) {
    Click(d, IDC_CHECKSUM_COPY);
    stayed = IsWindow(d) != 0;
    Click(d, IDCANCEL);
  });
  CloseClipboard();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Could not copy the checksums to the clipboard.");
  EXPECT_EQ(messages.shown()[0].caption, "Error");
}

// Over 64 MiB the dialog shows progress, keeps painting while it computes, and Cancel stops
// the run; exactly 64 MiB is still computed at once.
TEST_F(ChecksumsDialog, LongRangeShowsProgressRepaintsAndCancels) {
  // One 64 KiB step per timer tick (a budget of 0 ms ends each tick after its first step):
  // the run needs over a thousand ticks, so it is still going when Cancel comes however
  // slowly the test's own steps are dispatched, and the bar moves after a dozen ticks.
  dialogs.checksumsStepBytes = size_t{64} << 10;
  dialogs.checksumsStepBudgetMs = 0;
  SetBuffer(std::vector<uint8_t>((size_t{64} << 20) + 1, 0x5A));
  Fields after;
  bool repainted = false, computing = false, moved = false, copyEnabled = true, acting = false;
  Run(
      [&](HWND d) {
        // The driver repeats its action every half second while the dialog stays open, which
        // may happen within this one as it pumps messages: act once.
        if (acting) return;
        acting = true;
        HWND bar = GetDlgItem(d, IDC_CHECKSUM_PROGRESS);
        computing = Visible(d, IDC_CHECKSUM_PROGRESS) && Visible(d, IDC_CHECKSUM_CANCEL);
        // Painting goes on between the steps: an invalidated dialog gets painted.
        InvalidateRect(d, nullptr, TRUE);
        repainted = PumpUntil([&] { return !GetUpdateRect(d, nullptr, FALSE); });
        moved = PumpUntil([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > 0; });
        Click(d, IDC_CHECKSUM_CANCEL);
        after = ReadFields(d);
        copyEnabled = Enabled(d, IDC_CHECKSUM_COPY);
        EXPECT_FALSE(Visible(d, IDC_CHECKSUM_PROGRESS));
        EXPECT_FALSE(Visible(d, IDC_CHECKSUM_CANCEL));
        PumpFor(50);  // no step runs after Cancel
        EXPECT_EQ(ItemText(d, IDC_CHECKSUM_FIRST), "cancelled");
        Click(d, IDCANCEL);
      },
      DialogDriver::kWhenShown);
  EXPECT_TRUE(computing);
  EXPECT_TRUE(repainted);
  EXPECT_TRUE(moved);
  EXPECT_EQ(after.range, "0-4000000");
  EXPECT_EQ(after.length, "67108865 (0x4000001)");
  EXPECT_EQ(after.values, std::vector<std::string>(9, "cancelled"));
  EXPECT_FALSE(copyEnabled);

  // Exactly the limit: computed before the dialog shows, no progress.
  SetBuffer(std::vector<uint8_t>(size_t{64} << 20, 0x5A));
  bool progress = true;
  std::string crc;
  Run([&](HWND d) {
    progress = Visible(d, IDC_CHECKSUM_PROGRESS);
    crc = ItemText(d, IDC_CHECKSUM_FIRST);
    Click(d, IDCANCEL);
  });
  EXPECT_FALSE(progress);
  EXPECT_EQ(crc.size(), 8u);
}

// Close while a long range is still being computed ends the dialog and the run at once.
TEST_F(ChecksumsDialog, CloseWhileComputing) {
  dialogs.checksumsProgressLimit = 1000;
  dialogs.checksumsStepBytes = 4096;
  dialogs.checksumsStepBudgetMs = 1;
  SetBuffer(PatternBytes());
  EXPECT_EQ(Run([&](HWND d) {
              PumpFor(30);
              PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // as Esc does
            }),
            IDCANCEL);
  PumpFor(50);  // a timer left behind would step a run that is gone
  EXPECT_TRUE(messages.shown().empty());
}

class ChecksumsCommand : public AppTest {};

TEST_F(ChecksumsCommand, ToolsMenuOpensTheDialogOnTheSelection) {
  Start();
  char text[64] = {};
  GetMenuStringA(GetMenu(TheApp().mainWindow), IDM_CHECKSUMS, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Checksums...");
  Grid().grid.FillBuffer(0x00);
  Poke(Grid().grid, 0x100, std::vector<uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'});
  Grid().grid.SelectRange(0x100, 0x108);
  std::string range, crc;
  DialogDriver driver("Checksums", [&](HWND d) {
    range = ItemText(d, IDC_CHECKSUM_RANGE);
    crc = ItemText(d, IDC_CHECKSUM_FIRST);
    Click(d, IDCANCEL);
  });
  Command(IDM_CHECKSUMS);
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(range, "100-108");
  EXPECT_EQ(crc, "CBF43926");
  EXPECT_EQ(GetFocus(), GridWindowHandle());  // back to the grid
}

}  // namespace orvel::test
