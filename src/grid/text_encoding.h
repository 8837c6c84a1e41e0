// The text pane's encoding on the Win32 side: the code page chosen (key "TextCodePage" of
// section "Grid param"; 0, the pane as always, by default), a character's bytes decoded by the
// platform for painting, and characters typed into the pane written in that encoding.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis/search.h"
#include "core/encoding/pane_encoding.h"

namespace orvel {

class GridWindow;

constexpr char kTextCodePageKey[] = "TextCodePage";
// The mark a continuation cell shows (a middle dot, drawn in grey).
constexpr wchar_t kContinuationMark = 0x00B7;
constexpr COLORREF kContinuationText = RGB(160, 160, 160);

// Whether the pane can show code page cp: 0, UTF-16 LE or BE, or one the system has.
bool IsUsableCodePage(uint32_t cp);
// The stored choice, at a grid's creation; a code page the system lacks counts as 0.
void LoadTextEncoding(GridWindow& g);
// Takes cp for the pane (false, nothing changed, when it is not usable), stores it for a grid
// that keeps settings, and repaints.
bool SetTextEncoding(GridWindow& g, uint32_t cp);
// The character of the len bytes at p in code page cp as UTF-16 units (at most 2) in out;
// 0 when they are no character, or one the pane shows as the dot (a control character).
int DecodeCharacter(uint32_t cp, const uint8_t* p, size_t len, wchar_t out[2]);
// The platform's lead-byte test of double-byte code pages, for the core's layout.
bool IsLeadByteOf(uint32_t cp, uint8_t byte);
// Find's text (in the process's code page, as the dialogs' fields give it) as the characters of
// code page cp, each with its other case (core/analysis/search.h); false when a character has
// no bytes in cp.
bool EncodeSearchText(uint32_t cp, const std::string& text, std::vector<EncodedChar>* out);
// The code page of the characters WM_CHAR brings a window of the "A" calls: that of the
// keyboard's input language.
UINT InputCodePage();
// A WM_CHAR for the grid window: with an encoding chosen and the caret in the text pane, the
// character (its bytes in the input code page, gathered over as many messages as it takes)
// is written in the pane's encoding; true when it was taken here, false to leave it to the
// grid's own typing.
bool OnTextPaneChar(GridWindow& g, uint8_t ch);

}  // namespace orvel
