/*
 * Turns a field's raw bytes into UTF-8 text. DecodeBytes reduces the encoding's name to a plain
 * form, picks one branch by it, and each branch hands code points to Append, which does all the
 * UTF-8 writing. Malformed input does not stop the decoding: a replacement character goes out and
 * reading resumes further on.
 */
#include "core/structure/text_decoding.h"

#include <cctype>
#include <cstdint>

namespace orvel::ksy {

namespace {

// Surrogates and values past U+10FFFF are replaced here, so callers may pass them unchecked.
// Example: U+20AC takes the three-byte form and becomes E2 82 AC.
void Append(std::string* out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void DecodeUtf8(const std::string& b, std::string* out) {
  size_t i = 0;
  while (i < b.size()) {
    uint8_t c = static_cast<uint8_t>(b[i]);
    // n is how many continuation bytes the lead byte announces; -1 marks a stray continuation byte
    // or a lead of F8 and above.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0) {
      Append(out, 0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    size_t j = 1;
    for (; j <= static_cast<size_t>(n); ++j) {
      if (i + j >= b.size() || (static_cast<uint8_t>(b[i + j]) & 0xC0) != 0x80) break;
      cp = cp << 6 | (static_cast<uint8_t>(b[i + j]) & 0x3F);
    }
    bool overlong = (n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000);
    // j counts the bytes consumed, without the one that broke the sequence: E2 82 41 gives one
    // U+FFFD, then 'A' is read normally. An overlong C0 80 is consumed whole.
    if (j <= static_cast<size_t>(n) || overlong) {
      Append(out, 0xFFFD);
      i += j;
      continue;
    }
    Append(out, cp);
    i += j;
  }
}

}  // namespace

bool DecodeBytes(const std::string& bytes, const std::string& encoding, std::string* out,
                 std::string* error) {
  // Case, '-' and '_' are ignored: "utf-8" and "UTF_8" both become "UTF8".
  std::string e;
  for (char c : encoding) {
    if (c != '-' && c != '_') e += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  out->clear();
  if (e == "UTF8") {
    DecodeUtf8(bytes, out);
  } else if (e == "ASCII" || e == "USASCII") {
    for (char c : bytes) Append(out, static_cast<uint8_t>(c) < 0x80 ? static_cast<uint8_t>(c) : 0xFFFD);
  } else if (e == "ISO88591" || e == "LATIN1") {
    for (char c : bytes) Append(out, static_cast<uint8_t>(c));
  } else if (e == "UTF16LE" || e == "UTF16BE") {
    bool be = e == "UTF16BE";
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      auto unit = [&](size_t k) {
        uint8_t a = static_cast<uint8_t>(bytes[k]), b = static_cast<uint8_t>(bytes[k + 1]);
        return static_cast<uint32_t>(be ? (a << 8 | b) : (b << 8 | a));
      };
      uint32_t u = unit(i);
      if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
        uint32_t v = unit(i + 2);
        if (v >= 0xDC00 && v < 0xE000) {
          // Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A surrogate without its
          // partner falls through to the Append below, which replaces it.
          Append(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          i += 2;
          continue;
        }
      }
      Append(out, u);
    }
    if (bytes.size() % 2) Append(out, 0xFFFD);
  } else {
    *error = "the encoding " + encoding + " is not supported";
    return false;
  }
  return true;
}

}  // namespace orvel::ksy
