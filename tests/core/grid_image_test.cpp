#include "core/editor/grid_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/int32.h"

namespace orvel {
namespace {

uint32_t Get32(const GridImage& image, size_t offset) {
  return image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
         static_cast<uint32_t>(image[offset + 3]) << 24;
}

void Put32(GridImage& image, size_t offset, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Every 4-byte field of the record in the stored layout with its offset (the buffer's length
// at 4, which the store holds, the one-byte viewMode at 292 and the 260-byte fileName at 332
// are checked on their own).
struct Slot {
  size_t offset;
  void* field;  // a 32-bit integer of the record, or a 64-bit one (offsets and rows)
  size_t size = 4;
};

std::vector<Slot> Slots(GridState& s) {
  std::vector<Slot> slots = {
      {8, &s.firstRow, 8},        {12, &s.selStart, 8},
      {16, &s.selEnd, 8},         {20, &s.caret, 8},          {24, &s.prevCaret, 8},
      {28, &s.selAnchor, 8},      {32, &s.savedByte},         {36, &s.digitIndex},
      {56, &s.textNormal},        {60, &s.textSelected},      {64, &s.backNormal},
      {68, &s.backSelected},      {72, &s.asciiTextNormal},   {76, &s.asciiTextSelected},
      {80, &s.asciiBackNormal},   {84, &s.asciiBackSelected}, {100, &s.columns},
      {136, &s.addressWidth},     {140, &s.charWidth},        {180, &s.rowHeight},
      {184, &s.atlasAsciiTop},    {200, &s.atlasNumericTop},  {280, &s.editPending},
      {296, &s.extendSelection},  {300, &s.rowSelect},        {308, &s.asciiPaneEnabled},
      {312, &s.caretInAscii},     {316, &s.modified},         {320, &s.asciiView},
      {324, &s.scrollTimer},      {328, &s.scrollZone},
  };
  for (int i = 0; i < kViewModeCount; ++i) {
    slots.push_back({40 + 4 * size_t(i), &s.digitsPerCell[i]});
    slots.push_back({104 + 4 * size_t(i), &s.columnsByMode[i]});
    slots.push_back({148 + 4 * size_t(i), &s.cellWidthByMode[i]});
    slots.push_back({216 + 4 * size_t(i), &s.atlasCellX[i]});
    slots.push_back({248 + 4 * size_t(i), &s.textOffsetByMode[i]});
  }
  return slots;
}

// The value a field stores: a 64-bit field narrowed to 32 bits.
uint32_t Read(const Slot& slot) {
  if (slot.size == 8) {
    int64_t v;
    std::memcpy(&v, slot.field, 8);
    return static_cast<uint32_t>(ClampToInt32(v));
  }
  uint32_t v;
  std::memcpy(&v, slot.field, 4);
  return v;
}

// A record whose every stored field holds a value of its own, with all four bytes distinct,
// so a field written at a wrong offset or in the wrong byte order shows (a 64-bit field holds
// that value sign-extended, which its 32-bit field keeps).
GridState Distinct() {
  GridState s;
  for (const Slot& slot : Slots(s)) {
    const uint32_t v = 0x80000000u | uint32_t(slot.offset) << 16 | 0x0100u | (slot.offset & 0xFF);
    if (slot.size == 8) {
      const int64_t wide = static_cast<int32_t>(v);
      std::memcpy(slot.field, &wide, 8);
    } else {
      std::memcpy(slot.field, &v, 4);
    }
  }
  s.viewMode = 0xA7;
  for (size_t i = 0; i < kPathSize; ++i) s.fileName[i] = static_cast<char>(i * 7 + 1);
  return s;
}

TEST(GridImage, EveryFieldAtItsOffsetLittleEndian) {
  GridState s = Distinct();
  const GridImage image = EncodeGridImage(s, 0x04030201);
  ASSERT_EQ(image.size(), 596u);

  std::vector<bool> covered(kGridImageSize, false);
  EXPECT_EQ(Get32(image, 4), 0x04030201u);
  for (size_t i = 4; i < 8; ++i) covered[i] = true;
  for (const Slot& slot : Slots(s)) {
    EXPECT_EQ(Get32(image, slot.offset), Read(slot)) << "offset " << slot.offset;
    for (size_t i = 0; i < 4; ++i) covered[slot.offset + i] = true;
  }
  EXPECT_EQ(image[292], 0xA7);
  covered[292] = true;
  EXPECT_EQ(0, std::memcmp(image.data() + 332, s.fileName, kPathSize));
  for (size_t i = 0; i < kPathSize; ++i) covered[332 + i] = true;

  // Handle slots (0, 92, 96, 284, 288) and reserved bytes are written as zero.
  for (size_t i = 0; i < kGridImageSize; ++i) {
    if (!covered[i]) {
      EXPECT_EQ(image[i], 0) << "byte " << i;
    }
  }
  for (size_t handle : {0, 92, 96, 284, 288}) EXPECT_FALSE(covered[handle]) << handle;
}

TEST(GridImage, DecodeRestoresStoredFieldsButNotTheBufferLength) {
  GridState s;
  s.viewMode = kBin;
  s.columnsByMode[kBin] = 4;
  s.columns = 4;
  s.textSelected = 0x00123456;
  s.asciiView = 1;
  s.modified = 1;
  s.caretInAscii = 1;
  s.selAnchor = 99;  // reset fields travel too; creation resets them later
  std::strcpy(s.fileName, "C:\\data\\dump.bin");
  const GridImage image = EncodeGridImage(s, 1234);

  GridState fresh;
  DecodeGridImage(image, fresh);
  EXPECT_EQ(fresh.viewMode, kBin);
  EXPECT_EQ(fresh.columns, 4);
  EXPECT_EQ(fresh.textSelected, 0x00123456u);
  EXPECT_EQ(fresh.selAnchor, 99);
  EXPECT_STREQ(fresh.fileName, "C:\\data\\dump.bin");
  // Encoding again gives the same image, apart from the length that was not taken over.
  GridImage again = EncodeGridImage(fresh, 32768);
  Put32(again, 4, 1234);
  EXPECT_EQ(again, image);

  // A length or an offset past the 32-bit field is stored as the largest it holds.
  for (int64_t length : {int64_t{1} << 31, int64_t{5} << 30})
    EXPECT_EQ(Get32(EncodeGridImage(s, length), 4), 0x7FFFFFFFu) << length;
  s.caret = int64_t{1} << 32;
  s.firstRow = int64_t{5} << 30;
  const GridImage wide = EncodeGridImage(s, 0);
  EXPECT_EQ(Get32(wide, 20), 0x7FFFFFFFu);
  EXPECT_EQ(Get32(wide, 8), 0x7FFFFFFFu);
}

TEST(GridImage, StoredCharModeSurvives) {
  GridState s;
  s.viewMode = kChar;
  s.columnsByMode[kChar] = 32;
  GridImage image = EncodeGridImage(s, 0);
  Put32(image, 100, 32);
  GridState loaded;
  DecodeGridImage(image, loaded);
  EXPECT_EQ(loaded.viewMode, kChar);
  EXPECT_EQ(loaded.columns, 32);
  EXPECT_FALSE(RepairGridSettings(loaded));
}

TEST(GridImage, BrokenSettingsAreRepaired) {
  struct Case {
    const char* what;
    size_t offset;
    uint32_t stored;
    // expected afterwards
    uint8_t viewMode;
    int32_t columns;
    int32_t columnsByMode[kViewModeCount];
  };
  const Case cases[] = {
      {"viewMode 4", 292, 4, kHex, 16, {16, 16, 8, 16}},
      {"viewMode 255", 292, 255, kHex, 16, {16, 16, 8, 16}},
      {"Hex columns 0", 104, 0, kHex, 16, {16, 16, 8, 16}},
      {"Hex columns -5", 104, uint32_t(-5), kHex, 16, {16, 16, 8, 16}},
      {"Hex columns too many", 104, kMaxColumns + 1, kHex, 16, {16, 16, 8, 16}},
      {"Hex columns largest", 104, kMaxColumns, kHex, kMaxColumns, {kMaxColumns, 16, 8, 16}},
      {"Bin columns 0", 112, 0, kHex, 16, {16, 16, 8, 16}},
      {"Char columns huge", 116, 0x7FFFFFFF, kHex, 16, {16, 16, 8, 16}},
      {"columns out of step", 100, 3, kHex, 16, {16, 16, 8, 16}},
      {"columns 0", 100, 0, kHex, 16, {16, 16, 8, 16}},
  };
  for (const Case& c : cases) {
    GridImage image = EncodeGridImage(GridState{}, 0);
    if (c.offset == 292) image[292] = static_cast<uint8_t>(c.stored);
    else Put32(image, c.offset, c.stored);
    GridState loaded;
    DecodeGridImage(image, loaded);
    EXPECT_EQ(loaded.viewMode, c.viewMode) << c.what;
    EXPECT_EQ(loaded.columns, c.columns) << c.what;
    for (int m = 0; m < kViewModeCount; ++m) {
      EXPECT_EQ(loaded.columnsByMode[m], c.columnsByMode[m]) << c.what << " mode " << m;
    }
  }
}

TEST(GridImage, BrokenDigitsSwitchesAndNameAreRepaired) {
  GridImage image = EncodeGridImage(GridState{}, 0);
  Put32(image, 40 + 4 * kBin, 9);           // a Bin cell of 9 digits
  Put32(image, 308, 7);                     // ASCII pane: any non-zero is on
  Put32(image, 320, uint32_t(-1));          // ASCII view likewise
  std::memset(image.data() + 332, 'a', 260);  // a name with no NUL
  Put32(image, 56, 0xFF123456);             // colours are taken as stored
  GridState loaded;
  DecodeGridImage(image, loaded);
  EXPECT_EQ(std::vector<int64_t>(loaded.digitsPerCell, loaded.digitsPerCell + 4),
            (std::vector<int64_t>{2, 3, 8, 1}));
  EXPECT_EQ(loaded.asciiPaneEnabled, 1);
  EXPECT_EQ(loaded.asciiView, 1);
  EXPECT_STREQ(loaded.fileName, "");
  EXPECT_EQ(loaded.textNormal, 0xFF123456u);

  // A name that fills the buffer with its NUL in the last byte is sound.
  std::memset(image.data() + 332, 'b', 259);
  image[332 + 259] = 0;
  DecodeGridImage(image, loaded);
  EXPECT_EQ(std::string(loaded.fileName), std::string(259, 'b'));

  GridState sound;
  EXPECT_FALSE(RepairGridSettings(sound));
}

// A new start keeps the settings of the stored record but none of its run: a stored modified
// flag would make an untouched buffer ask "Do you want save?".
TEST(GridImage, NewStartBeginsUnmodifiedAtByteZero) {
  GridState s;
  s.modified = 1;
  s.caret = s.selStart = s.selEnd = s.selAnchor = s.prevCaret = 40;
  s.firstRow = 2;
  s.digitIndex = 1;
  s.editPending = 1;
  s.viewMode = kDec;
  s.columns = 16;
  GridState loaded;
  DecodeGridImage(EncodeGridImage(s, 0), loaded);
  ASSERT_EQ(loaded.modified, 1);  // the image keeps its field
  ResetForNewStart(loaded);
  EXPECT_EQ(loaded.modified, 0);
  for (int64_t v : std::initializer_list<int64_t>{loaded.caret, loaded.selStart, loaded.selEnd, loaded.selAnchor,
                    loaded.prevCaret, loaded.firstRow, loaded.digitIndex, loaded.editPending})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(loaded.viewMode, kDec);
}

TEST(FontImage, RotatedFontIsSetUpright) {
  FontImage font{};
  const int32_t height = -13, escapement = 900, orientation = -450, weight = 700;
  std::memcpy(font.data(), &height, 4);
  std::memcpy(font.data() + 8, &escapement, 4);
  std::memcpy(font.data() + 12, &orientation, 4);
  std::memcpy(font.data() + 16, &weight, 4);
  std::memcpy(font.data() + 28, "Courier New", 12);
  FontImage expected = font;
  std::memset(expected.data() + 8, 0, 8);
  EXPECT_TRUE(RepairFontImage(font));
  EXPECT_EQ(font, expected);  // height, weight and face as they were
  EXPECT_FALSE(RepairFontImage(font));

  std::memset(font.data() + 28, 'Z', 32);  // a face name without NUL
  EXPECT_TRUE(RepairFontImage(font));
  EXPECT_EQ(font[59], 0);
  EXPECT_EQ(font[58], 'Z');
}

}  // namespace
}  // namespace orvel
