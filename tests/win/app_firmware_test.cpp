// Firmware files through the real program: Open reads Intel HEX and S-records at their base
// address, Save writes the format back, Reload keeps the reader, and Save As has a type list.
#include "app_test_support.h"
#include "core/firmware_records.h"
#include "core/formats/intel_hex.h"
#include "core/formats/srecord.h"
#include "files/files.h"

namespace orvel::test {

namespace {

constexpr int kFilterCombo = 0x470;  // cmb1 of the explorer-style file dialogs

std::string Hex2(unsigned b) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(b >> 4) & 15], kDigits[b & 15]};
}

// One Intel HEX record; type 04 for the upper 16 bits of what follows.
std::string HexLine(unsigned address, const std::string& data, unsigned type = 0) {
  std::string line = ":" + Hex2(unsigned(data.size())) + Hex2(address >> 8) + Hex2(address) + Hex2(type);
  unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (unsigned char c : data) {
    line += Hex2(c);
    sum += c;
  }
  return line + Hex2(-sum) + "\r\n";
}

std::string SLine(int type, unsigned address, int addressBytes, const std::string& data) {
  std::string line = "S" + std::to_string(type) + Hex2(unsigned(addressBytes + data.size() + 1));
  unsigned sum = unsigned(addressBytes + data.size() + 1);
  for (int i = addressBytes - 1; i >= 0; --i) {
    line += Hex2(address >> (8 * i));
    sum += (address >> (8 * i)) & 0xFF;
  }
  for (unsigned char c : data) {
    line += Hex2(c);
    sum += c;
  }
  return line + Hex2(~sum) + "\r\n";
}

// Flash at 0x08000000: "AB" at 0x08000000, "CD" at 0x08000010, start address 0x08000101.
const std::string kFlashHex = HexLine(0, std::string("\x08\x00", 2), 4) + HexLine(0x0000, "AB") + HexLine(0x0010, "CD") +
                              HexLine(0, std::string("\x08\x00\x01\x01", 4), 5) + ":00000001FF\r\n";
const std::string kFlashSrec = SLine(0, 0, 2, "boot") + SLine(3, 0x08000000, 4, "AB") +
                               SLine(3, 0x08000010, 4, "CD") + SLine(5, 2, 2, "") + SLine(7, 0x08000101, 4, "");
// The buffer of both: 0x12 bytes from 0x08000000, 0xFF in the gap.
const std::string kFlashImage = "AB" + std::string(14, '\xFF') + "CD";

std::string StatusBarText() {
  char text[128] = {};
  GetWindowTextA(TheApp().statusBar, text, sizeof text);
  return text;
}

FirmwareImage ReadBack(const std::string& text, FileFormat format) {
  FirmwareImage image;
  const ReadResult result = format == FileFormat::kSRecord ? ReadSRecords(text.data(), text.size(), image)
                                                           : ReadIntelHex(text.data(), text.size(), image);
  EXPECT_EQ(result, ReadResult::kOk) << text;
  return image;
}

std::string FlatText(const FirmwareImage& image) {
  const Bytes bytes = Flat(image);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> FilterItems(HWND dialog) {
  HWND combo = GetDlgItem(dialog, kFilterCombo);
  std::vector<std::string> items;
  const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char text[128] = {};
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// Picks entry index of the "Save as type" list as a click would: the selection changes and
// the combo box reports it (Wine's dialog acts on the end of the selection).
void PickType(HWND dialog, int index) {
  HWND combo = GetDlgItem(dialog, kFilterCombo);
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  for (WORD code : {WORD(CBN_SELCHANGE), WORD(CBN_SELENDOK)})
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFilterCombo, code), reinterpret_cast<LPARAM>(combo));
}

}  // namespace

class AppFirmware : public AppTest {
 protected:
  void Open(const std::string& path, UINT command = IDM_OPEN) {
    DialogDriver driver("Open file", ChooseFileInDialog(path), DialogDriver::kWhenShown);
    Command(command);
    EXPECT_TRUE(driver.acted());
  }
};

TEST_F(AppFirmware, OpenReadsHexAndSRecordsAtTheirBase) {
  struct Case {
    const char* name;
    const std::string* text;
    UINT command;
    int64_t base;
  };
  const Case cases[] = {
      {"flash.hex", &kFlashHex, IDM_OPEN, 0x08000000}, {"flash.s19", &kFlashSrec, IDM_OPEN, 0x08000000},
      {"flash.S28", &kFlashSrec, IDM_OPEN, 0x08000000}, {"flash.s37", &kFlashSrec, IDM_OPEN, 0x08000000},
      {"flash.srec", &kFlashSrec, IDM_OPEN, 0x08000000}, {"flash.MOT", &kFlashSrec, IDM_OPEN, 0x08000000},
      {"flash.s", &kFlashSrec, IDM_OPEN, 0x08000000},   {"flash.s19", &kFlashSrec, IDM_OPEN_BIN, 0},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.command == IDM_OPEN_BIN ? " raw" : ""));
    Open(TempFile(c.name, *c.text), c.command);
    EXPECT_EQ(GridBytes(), c.base ? kFlashImage : *c.text);
    EXPECT_EQ(Grid().grid.BaseAddress(), c.base);
    // The address column holds the seven digits of 0x08000011; the status bar shows base + offset.
    EXPECT_EQ(Grid().state().addressWidth, (c.base ? 7 : 6) * Grid().state().charWidth + 8);
    SendMessageA(GridWindowHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(StatusBarText(), c.base ? "Cell adress: 8000001 sel: 8000001-8000001" : "Cell adress:      1 sel: 1-1");
  }
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(AppFirmware, BadFilesKeepTheBuffer) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"bad.s19", SLine(1, 0, 2, "AB") + SLine(5, 3, 2, ""), "Error in S-record format"},
      {"bad.hex", ":G3GGGGGGGGGGGGFD\r\n", "Error in hex format"},
  };
  const std::string good = TempFile("good.bin", "good");
  Start(("C:\\Orvel.exe " + good).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shownMessages().clear();
    Open(TempFile(c.name, c.text));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, c.message);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(GridBytes(), "good");
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + good);
  }
}

// Records far apart open, and the gap between them takes no memory; a byte typed in the gap
// is saved with the records, and nothing else of the gap.
TEST_F(AppFirmware, FarApartRecordsOpenInLittleMemory) {
  struct Case {
    const char* name;
    std::string text;
    FileFormat format;
    int64_t length;
    size_t pieces;  // the records' data and the runs of 0xFF before and between them
  };
  const Case cases[] = {
      {"far.hex", HexLine(0, "AB") + HexLine(0, std::string("\xFF\xFF", 2), 4) + HexLine(0, "CD") + ":00000001FF\r\n",
       FileFormat::kIntelHex, 0xFFFF0002, 3},
      {"wide.s37", SLine(3, 0x10, 4, "AB") + SLine(3, 0x80000010, 4, "CD"), FileFormat::kSRecord, 0x80000012, 4},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempFile(c.name, c.text);
    Open(path);
    EXPECT_TRUE(messages.shown().empty());
    const ByteStore& store = Grid().grid.bytes();
    EXPECT_EQ(Grid().grid.BaseAddress(), 0);
    ASSERT_EQ(store.Length(), c.length);
    EXPECT_EQ(store.PieceCount(), c.pieces);
    EXPECT_LT(store.AllocatedBytes(), size_t{64} << 10);
    const uint64_t first = c.format == FileFormat::kSRecord ? 0x10 : 0;
    EXPECT_EQ(store.ByteAt(int64_t(first)), 'A');
    EXPECT_EQ(store.ByteAt(c.length / 2), 0xFF);
    EXPECT_EQ(store.ByteAt(c.length - 1), 'D');
    const uint64_t middle = 0x40000000;
    const uint8_t typed = 'g';
    ASSERT_TRUE(Grid().grid.ReplaceBytes(int64_t(middle), &typed, 1));
    Command(IDM_SAVE);
    EXPECT_TRUE(messages.shown().empty());
    const FirmwareImage back = ReadBack(FileText(path), c.format);
    const auto end = static_cast<uint64_t>(c.length);
    EXPECT_EQ(back.document.covered, (std::vector<AddressRange>{{first, first + 2}, {middle, middle + 1}, {end - 2, end}}));
    EXPECT_EQ(back.dataLength, 5u);
    const std::unique_ptr<ByteStore> saved = StoreOfImage(back);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ByteAt(int64_t(middle)), 'g');
    EXPECT_EQ(saved->ByteAt(c.length - 2), 'C');
  }
}

// Save writes the buffer's own format back to its own file, without asking for a name: the
// ranges the file covered plus the bytes changed since, the gaps left out, the start address
// and the header kept.
TEST_F(AppFirmware, SaveWritesTheFormatBack) {
  for (const auto& [name, text, format] : {std::tuple{"save.hex", kFlashHex, FileFormat::kIntelHex},
                                           std::tuple{"save.s19", kFlashSrec, FileFormat::kSRecord}}) {
    SCOPED_TRACE(name);
    Start();
    const std::string path = TempFile(name, text);
    Open(path);
    GridState& s = Grid().grid.state();
    const uint8_t covered = 'b', gap = 'g';
    ASSERT_TRUE(Grid().grid.ReplaceBytes(1, &covered, 1));  // in a covered range
    ASSERT_TRUE(Grid().grid.ReplaceBytes(0x08, &gap, 1));   // in the gap
    {
      DialogDriver noDialog("Save as file", CancelDialog(), DialogDriver::kWhenShown);
      Command(IDM_SAVE);
      EXPECT_FALSE(noDialog.acted());
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(s.modified, 0);
    EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + path);
    const std::string saved = FileText(path);
    EXPECT_NE(saved.find("\r\n"), std::string::npos);
    const FirmwareImage back = ReadBack(saved, format);
    EXPECT_EQ(back.base, 0x08000000);
    EXPECT_EQ(back.document.covered,
              (std::vector<AddressRange>{{0x08000000, 0x08000002}, {0x08000008, 0x08000009}, {0x08000010, 0x08000012}}));
    EXPECT_EQ(FlatText(back), "Ab" + std::string(6, '\xFF') + "g" +
                                                                      std::string(7, '\xFF') + "CD");
    EXPECT_EQ(back.document.start.Linear(), 0x08000101u);
    if (format == FileFormat::kSRecord) {
      EXPECT_EQ(back.document.header, "boot");
    }
    Close();
  }
}

// Reload reads a HEX buffer as HEX again, and the Save after it still writes HEX: the text is
// never replaced with raw bytes.
TEST_F(AppFirmware, ReloadKeepsTheReaderAndSaveTheFormat) {
  Start();
  const std::string path = TempFile("reload.hex", kFlashHex);
  Open(path);
  MarkModified('Z');
  Command(IDM_RELOAD);
  EXPECT_TRUE(messages.shown().empty());
  EXPECT_EQ(GridBytes(), kFlashImage);
  EXPECT_EQ(Grid().grid.BaseAddress(), 0x08000000);
  MarkModified('Z');
  Command(IDM_SAVE);
  const FirmwareImage back = ReadBack(FileText(path), FileFormat::kIntelHex);
  EXPECT_EQ(FlatText(back), "ZB" + std::string(14, '\xFF') + "CD");
  // A raw load of the same file reloads raw.
  Open(path, IDM_OPEN_BIN);
  Command(IDM_RELOAD);
  EXPECT_EQ(GridBytes(), FileText(path));
  EXPECT_EQ(Grid().grid.BaseAddress(), 0);
}

TEST_F(AppFirmware, SaveAsTypeListPicksTheWriter) {
  const std::string raw = TempFile("raw.bin", "raw!");
  Start(("C:\\Orvel.exe " + raw).c_str());
  std::vector<std::string> items;
  int preselected = -1;
  const std::string noExtension = temp.File("out");
  {
    DialogDriver choose("Save as file", [&](HWND dialog) {
      items = FilterItems(dialog);
      preselected = int(SendDlgItemMessageA(dialog, kFilterCombo, CB_GETCURSEL, 0, 0));
      PickType(dialog, 2);
      ChooseFileInDialog(noExtension)(dialog);
    }, DialogDriver::kWhenShown);
    Command(IDM_SAVE_AS);
    ASSERT_TRUE(choose.acted());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Binary file (*.*)", "Intel HEX (*.hex)",
                                             "Motorola S-record (*.s19;*.s28;*.s37;*.srec;*.mot)"}));
  EXPECT_EQ(preselected, 0);  // the loaded buffer is raw
  // A raw buffer is written whole, under exactly the name typed.
  FirmwareImage back = ReadBack(FileText(noExtension), FileFormat::kSRecord);
  EXPECT_EQ(FlatText(back), "raw!");
  EXPECT_EQ(back.document.header, "out");  // no header was loaded: the file's name
  EXPECT_EQ(WindowText(TheApp().mainWindow), "Orvel - " + noExtension);

  // The list now starts on S-records; a typed .hex overrides it.
  const std::string typed = temp.File("typed.hex");
  {
    DialogDriver choose("Save as file", [&](HWND dialog) {
      preselected = int(SendDlgItemMessageA(dialog, kFilterCombo, CB_GETCURSEL, 0, 0));
      ChooseFileInDialog(typed)(dialog);
    }, DialogDriver::kWhenShown);
    Command(IDM_SAVE_AS);
    ASSERT_TRUE(choose.acted());
  }
  EXPECT_EQ(preselected, 2);
  back = ReadBack(FileText(typed), FileFormat::kIntelHex);
  EXPECT_EQ(FlatText(back), "raw!");
  // And Binary chosen for it writes raw bytes again; Reload then reads raw.
  const std::string bin = temp.File("again.dat");
  {
    DialogDriver choose("Save as file", [&](HWND dialog) {
      PickType(dialog, 0);
      ChooseFileInDialog(bin)(dialog);
    }, DialogDriver::kWhenShown);
    Command(IDM_SAVE_AS);
    ASSERT_TRUE(choose.acted());
  }
  EXPECT_EQ(FileText(bin), "raw!");
  Command(IDM_RELOAD);
  EXPECT_EQ(GridBytes(), "raw!");
  EXPECT_TRUE(messages.shown().empty());
}

// New forgets the file's format and base: its Save asks for a name, the list starts on
// Binary file, and the addresses start at 0.
TEST_F(AppFirmware, NewIsARawBufferAtZero) {
  Start();
  Open(TempFile("new.hex", kFlashHex));
  {
    DialogDriver sixteen("Set new file size", [](HWND dialog) {
      SetDlgItemTextA(dialog, IDC_NEW_SIZE, "16");
      Click(dialog, IDOK);
    });
    Command(IDM_NEW);
  }
  EXPECT_EQ(Grid().grid.BaseAddress(), 0);
  int preselected = -1;
  {
    DialogDriver cancel("Save as file", [&](HWND dialog) {
      preselected = int(SendDlgItemMessageA(dialog, kFilterCombo, CB_GETCURSEL, 0, 0));
      CancelDialog()(dialog);
    }, DialogDriver::kWhenShown);
    Command(IDM_SAVE);
    EXPECT_TRUE(cancel.acted());
  }
  EXPECT_EQ(preselected, 0);
}

}  // namespace orvel::test
