/*
 * Converts characters between Windows code pages and the bytes of the text pane. One helper turns
 * a character into bytes for both typing and searching, and painting goes the other way, from
 * bytes to UTF-16. UTF-16 is handled apart from the platform's converters in both directions. The
 * chosen code page lives in the GridWindow, next to the buffer that gathers the bytes of a
 * character being typed, so changing the one empties the other.
 */
#include "grid/text_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/grid_window.h"
#include "grid/settings_file.h"

namespace orvel {

namespace {

constexpr char kSettingsSection[] = "Grid param";

// A failed conversion arrives here as n = 0 and is rejected before w is read.
bool IsShownCharacter(const wchar_t* w, int n) {
  if (n <= 0) return false;
  const wchar_t c = w[0];
  return !(c < 0x20 || (c >= 0x7F && c <= 0x9F));
}

// The bytes of one character (n UTF-16 units) in code page cp; false when cp has none for it.
bool EncodeCharacter(uint32_t cp, const wchar_t* w, int n, std::vector<uint8_t>* out) {
  uint8_t bytes[8];
  size_t made = 0;
  if (IsUtf16(cp)) {
    const uint16_t u[2] = {uint16_t(w[0]), uint16_t(n > 1 ? w[1] : 0)};
    made = EncodeUtf16(cp, u, size_t(n), bytes);
  } else {
    BOOL lost = FALSE;
    // Code pages 65000 and up take no default-character flag.
    const int m = WideCharToMultiByte(cp, 0, w, n, reinterpret_cast<char*>(bytes),
                                      int(sizeof bytes), nullptr, cp >= 65000 ? nullptr : &lost);
    // The platform sets lost when it had to put its default character in place of the real one.
    if (m <= 0 || lost) return false;
    made = size_t(m);
  }
  out->assign(bytes, bytes + made);
  return true;
}

}  // namespace

// After a false return, out can still hold the characters encoded before the failing one.
bool EncodeSearchText(uint32_t cp, const std::string& text, std::vector<EncodedChar>* out) {
  out->clear();
  if (text.empty()) return true;
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), units);
  for (size_t i = 0; i < wide.size();) {
    // A high surrogate takes the next unit with it: D83D DE00 is one character, and i moves on by
    // 2.
    const int n = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() ? 2 : 1;
    wchar_t c[2] = {wide[i], n > 1 ? wide[i + 1] : L'\0'};
    EncodedChar e;
    if (!EncodeCharacter(cp, c, n, &e.bytes)) return false;
    // The other case by the platform's rules: the lower form of a capital, else the capital.
    wchar_t lower[2] = {c[0], c[1]}, upper[2] = {c[0], c[1]};
    CharLowerBuffW(lower, DWORD(n));
    CharUpperBuffW(upper, DWORD(n));
    // For 'A' the lower form differs, so other is 'a'; for 'a' it does not, so other is 'A'. A
    // digit equals both forms and gets no other case.
    const wchar_t* other = lower[0] != c[0] ? lower : upper;
    std::vector<uint8_t> otherBytes;
    // Both cases must take the same number of bytes: a 2-byte UTF-8 letter whose other case needs
    // 3 is stored without one.
    if (other[0] != c[0] && EncodeCharacter(cp, other, n, &otherBytes) &&
        otherBytes.size() == e.bytes.size())
      e.otherCase = otherBytes;
    out->push_back(std::move(e));
    i += size_t(n);
  }
  return true;
}

UINT InputCodePage() {
  char text[8] = {};
  // The low word of a keyboard layout handle is its language identifier.
  const LCID locale = MAKELCID(LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))), SORT_DEFAULT);
  if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text) > 0) {
    const UINT cp = UINT(std::strtoul(text, nullptr, 10));
    // Languages that exist only in Unicode report code page 0 and end at CP_ACP below.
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
  // Bytes of a half-typed character must not join the first one typed after the change.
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
    // An odd last byte is ignored. The bytes 41 00 give 0x0041 in little endian and 0x4100 in big
    // endian.
    for (size_t i = 0; i + 1 < len && n < 2; i += 2)
      out[n++] = wchar_t(cp == kCodePageUtf16Le ? p[i] | (p[i + 1] << 8) : (p[i] << 8) | p[i + 1]);
  } else {
    // Returns 0 for an invalid sequence, and also when the result would need more than the 2 units
    // of out.
    n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p), int(len),
                            out, 2);
  }
  return IsShownCharacter(out, n) ? n : 0;
}

bool IsLeadByteOf(uint32_t cp, uint8_t byte) { return IsDBCSLeadByteEx(cp, byte) != 0; }

bool OnTextPaneChar(GridWindow& g, uint8_t ch) {
  const uint32_t cp = g.textCodePage;
  if (cp == kAsciiPane || !g.state().CaretInAsciiPane()) return false;
  // Once a character has begun, a byte below 0x20 is gathered as part of it.
  if (g.pendingTyped == 0 && ch < 0x20) return false;  // Enter, Esc, Backspace: as always
  g.pendingBytes[g.pendingTyped++] = ch;
  // The character in the input language's code page, as many messages as its bytes take.
  wchar_t wide[2];
  // In code page 932, 0x82 alone fails and waits; when 0xA0 follows, the pair converts to U+3042.
  const int units = MultiByteToWideChar(InputCodePage(), MB_ERR_INVALID_CHARS,
                                        reinterpret_cast<const char*>(g.pendingBytes),
                                        int(g.pendingTyped), wide, 2);
  if (units <= 0) {
    // Emptying the full buffer keeps the index of the next stored byte in range.
    if (g.pendingTyped >= sizeof g.pendingBytes) g.pendingTyped = 0;  // never a character
    return true;
  }
  g.pendingTyped = 0;
  std::vector<uint8_t> bytes;
  if (!EncodeCharacter(cp, wide, units, &bytes)) {
    MessageBeep(MB_OK);  // the encoding has no such character
    return true;
  }
  if (!g.grid.TypeTextBytes(bytes.data(), bytes.size())) MessageBeep(MB_OK);
  return true;
}

}  // namespace orvel
