#include "grid/text_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/grid_window.h"
#include "grid/settings_file.h"

namespace orvel {

namespace {

constexpr char kSettingsSection[] = "Grid param";

bool IsShownCharacter(const wchar_t* w, int n) {
  if (n <= 0) return false;
  const wchar_t c = w[0];
  return !(c < 0x20 || (c >= 0x7F && c <= 0x9F));
}

}  // namespace

UINT InputCodePage() {
  char text[8] = {};
  const LCID locale = MAKELCID(LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))), SORT_DEFAULT);
  if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text) > 0) {
    const UINT cp = UINT(std::strtoul(text, nullptr, 10));
    if (cp != 0 && IsValidCodePage(cp)) return cp;
  }
  return CP_ACP;
}

bool IsUsableCodePage(uint32_t cp) {
  return cp == kAsciiPane || IsUtf16(cp) || IsValidCodePage(cp);
}

void LoadTextEncoding(GridWindow& g) {
  const UINT cp = GetPrivateProfileIntA(kSettingsSection, kTextCodePageKey, 0, kSettingsFile);
  g.textCodePage = IsUsableCodePage(cp) ? cp : kAsciiPane;
}

bool SetTextEncoding(GridWindow& g, uint32_t cp) {
  if (!IsUsableCodePage(cp)) return false;
  g.textCodePage = cp;
  g.pendingTyped = 0;
  if (g.keepsSettings) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(cp));
    WritePrivateProfileStringA(kSettingsSection, kTextCodePageKey, text, kSettingsFile);
  }
  InvalidateRect(g.window, nullptr, FALSE);
  return true;
}

int DecodeCharacter(uint32_t cp, const uint8_t* p, size_t len, wchar_t out[2]) {
  int n = 0;
  if (IsUtf16(cp)) {
    for (size_t i = 0; i + 1 < len && n < 2; i += 2)
      out[n++] = wchar_t(cp == kCodePageUtf16Le ? p[i] | (p[i + 1] << 8) : (p[i] << 8) | p[i + 1]);
  } else {
    n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p), int(len),
                            out, 2);
  }
  return IsShownCharacter(out, n) ? n : 0;
}

bool IsLeadByteOf(uint32_t cp, uint8_t byte) { return IsDBCSLeadByteEx(cp, byte) != 0; }

bool OnTextPaneChar(GridWindow& g, uint8_t ch) {
  const uint32_t cp = g.textCodePage;
  if (cp == kAsciiPane || !g.state().CaretInAsciiPane()) return false;
  if (g.pendingTyped == 0 && ch < 0x20) return false;  // Enter, Esc, Backspace: as always
  g.pendingBytes[g.pendingTyped++] = ch;
  // The character in the input language's code page, as many messages as its bytes take.
  wchar_t wide[2];
  const int units = MultiByteToWideChar(InputCodePage(), MB_ERR_INVALID_CHARS,
                                        reinterpret_cast<const char*>(g.pendingBytes),
                                        int(g.pendingTyped), wide, 2);
  if (units <= 0) {
    if (g.pendingTyped >= sizeof g.pendingBytes) g.pendingTyped = 0;  // never a character
    return true;
  }
  g.pendingTyped = 0;
  uint8_t bytes[8];
  size_t n = 0;
  if (IsUtf16(cp)) {
    uint16_t u[2] = {uint16_t(wide[0]), uint16_t(units > 1 ? wide[1] : 0)};
    n = EncodeUtf16(cp, u, size_t(units), bytes);
  } else {
    BOOL lost = FALSE;
    // Code pages 65000 and up take no default-character flag.
    BOOL* lostFlag = cp >= 65000 ? nullptr : &lost;
    const int made = WideCharToMultiByte(cp, 0, wide, units, reinterpret_cast<char*>(bytes),
                                         int(sizeof bytes), nullptr, lostFlag);
    if (made <= 0 || lost) {
      MessageBeep(MB_OK);  // the encoding has no such character
      return true;
    }
    n = size_t(made);
  }
  if (!g.grid.TypeTextBytes(bytes, n)) MessageBeep(MB_OK);
  return true;
}

}  // namespace orvel
