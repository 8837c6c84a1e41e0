// The text pane in an encoding, painted and typed into: UTF-8 and UTF-16 characters drawn at
// their first byte's cell with the continuation mark on the others (compared with the glyph
// the platform draws for the character), a view that starts inside a sequence, and typed
// characters written in the pane's encoding.
#include <vector>

#include "core/editor/grid_search.h"
#include "grid/text_encoding.h"
#include "grid_fixture.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

class TextEncodingTest : public GridTest {
 protected:
  // The text rectangle of cell `column` of screen row `row` in the text pane.
  RECT TextCell(int column, int row = 0) {
    const int x = grid().AsciiPaneLeft() + column * s().charWidth;
    const int y = row * s().rowHeight + s().lineWidth;
    return {x, y, x + s().charWidth, y + s().rowHeight - s().lineWidth};
  }
  // Whether the cell's pixels are those of character w drawn by the platform in the grid font
  // on the normal background.
  bool ShowsCharacter(const PaintedGrid& p, RECT cell, wchar_t w, COLORREF text) {
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, g->font);
    HBRUSH back = CreateSolidBrush(s().backNormal);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    ExtTextOutW(dc, 0, 0, ETO_CLIPPED, &all, &w, 1, nullptr);
    bool same = true;
    for (int y = 0; y < height && same; ++y)
      for (int x = 0; x < width && same; ++x)
        same = GetPixel(dc, x, y) == p.At(cell.left + x, cell.top + y);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return same;
  }
  void Type(wchar_t w) {
    char bytes[8];
    const int n = WideCharToMultiByte(InputCodePage(), 0, &w, 1, bytes, sizeof bytes, nullptr, nullptr);
    for (int i = 0; i < n; ++i) SendMessageA(window(), WM_CHAR, uint8_t(bytes[i]), 0);
  }
};

TEST_F(TextEncodingTest, Utf8AndUtf16CharactersAtTheirFirstCell) {
  const Bytes utf8 = {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xFF};
  const Bytes utf16 = {'A', 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x00, 0xD8};
  const struct {
    const char* name;
    uint32_t cp;
    Bytes bytes;
    // What each cell shows: a character, 1 the continuation mark, 0 the dot.
    std::vector<wchar_t> cells;
  } cases[] = {
      {"UTF-8", kCodePageUtf8, utf8, {L'a', 0x00E9, 1, 0x20AC, 1, 1, 0}},
      {"UTF-16LE", kCodePageUtf16Le, utf16, {L'A', 1, 0x00E9, 1, 0x20AC, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Poke(0, c.bytes);
    ASSERT_TRUE(SetTextEncoding(*g, c.cp));
    grid().GoToCell(15);  // the caret away from the cells looked at
    const PaintedGrid p(*g);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE(i);
      const wchar_t w = c.cells[i];
      const RECT cell = TextCell(int(i));
      if (w > 0x7F) EXPECT_FALSE(ShowsCharacter(p, cell, L'.', s().textNormal));
      if (w == 1) {
        EXPECT_TRUE(ShowsCharacter(p, cell, kContinuationMark, kContinuationText));
      } else {
        EXPECT_TRUE(ShowsCharacter(p, cell, w == 0 ? L'.' : w, s().textNormal));
      }
    }
  }
  // Back to ASCII: the same bytes as dots, the pane as always.
  ASSERT_TRUE(SetTextEncoding(*g, kAsciiPane));
  const PaintedGrid ascii(*g);
  EXPECT_TRUE(ShowsCharacter(ascii, TextCell(2), L'.', s().textNormal));
  EXPECT_FALSE(SetTextEncoding(*g, 1));  // no code page 1
  EXPECT_EQ(g->textCodePage, kAsciiPane);
}

TEST_F(TextEncodingTest, ViewStartingInsideASequence) {
  // The euro sign's three bytes across the end of row 0 and the start of row 1.
  const int columns = s().columns;
  Poke(columns - 1, Bytes{0xE2, 0x82, 0xAC, 'z'});
  ASSERT_TRUE(SetTextEncoding(*g, kCodePageUtf8));
  grid().ScrollToRow(1);
  ASSERT_EQ(s().firstRow, 1);
  const PaintedGrid p(*g);
  EXPECT_TRUE(ShowsCharacter(p, TextCell(0), kContinuationMark, kContinuationText));
  EXPECT_TRUE(ShowsCharacter(p, TextCell(1), kContinuationMark, kContinuationText));
  EXPECT_TRUE(ShowsCharacter(p, TextCell(2), L'z', s().textNormal));
}

TEST_F(TextEncodingTest, TypedCharactersWrittenInThePaneEncoding) {
  const struct {
    const char* name;
    uint32_t cp;
    bool insert;
    Bytes written;
    int64_t caret, length;
  } cases[] = {
      {"UTF-8", kCodePageUtf8, false, {0xC3, 0xA9, 0xFF}, 2, 16},
      {"UTF-8, insert", kCodePageUtf8, true, {0xC3, 0xA9, 0xFF}, 2, 18},
      {"UTF-16BE", kCodePageUtf16Be, false, {0x00, 0xE9, 0xFF}, 2, 16},
      {"Windows-1252", kCodePageWindows1252, false, {0xE9, 0xFF, 0xFF}, 1, 16},
      {"EBCDIC 037", kCodePageEbcdic037, false, {0x51, 0xFF, 0xFF}, 1, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(grid().ResizeBuffer(16));
    grid().ClearBuffer();
    grid().SetInsertMode(c.insert);
    ASSERT_TRUE(SetTextEncoding(*g, c.cp));
    grid().GoToCell(0);
    s().caretInAscii = 1;
    Type(0x00E9);
    EXPECT_EQ(ContentOf(grid(), 0, 3), c.written);
    EXPECT_EQ(s().caret, c.caret);
    EXPECT_EQ(grid().Length(), c.length);
    grid().SetInsertMode(false);
  }
}

// Find's text in the pane's encoding: the field's text made into the encoding's bytes, either
// case matching where the platform's case rules give a form one bit apart.
TEST_F(TextEncodingTest, FindTextInThePaneEncoding) {
  const Bytes hello = {'H', 0, 0xE9, 0, 'l', 0, 'l', 0, 'o', 0};  // "Héllo" in UTF-16LE
  Poke(100, hello);
  auto acp = [](const wchar_t* w) {
    char text[64] = {};
    WideCharToMultiByte(CP_ACP, 0, w, -1, text, sizeof text, nullptr, nullptr);
    return std::string(text);
  };
  std::vector<EncodedChar> chars;
  ASSERT_TRUE(EncodeSearchText(kCodePageUtf16Le, acp(L"H\u00C9LLO"), &chars));
  ASSERT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[1].bytes, (Bytes{0xC9, 0x00}));
  EXPECT_EQ(chars[1].otherCase, (Bytes{0xE9, 0x00}));
  grid().GoToCell(0);
  EXPECT_EQ(FindFromCaret(grid(), EncodedTextPattern(chars, false), SearchDirection::kForward).offset,
            100);
  grid().GoToCell(0);
  EXPECT_FALSE(
      FindFromCaret(grid(), EncodedTextPattern(chars, true), SearchDirection::kForward).found());
  // A character the encoding has not: nothing to look for.
  EXPECT_FALSE(EncodeSearchText(kCodePageWindows1252, "\xE2\x82", &chars) &&
               EncodeSearchText(kCodePageOem437, acp(L"\u0100"), &chars));
}

}  // namespace
}  // namespace orvel::test
