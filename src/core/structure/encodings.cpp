/*
 * Turns bytes in a named encoding into UTF-8 text. DecodeText looks the name up, clears the output
 * and hands the bytes to one decoder, which appends to that same string. The Unicode and Latin
 * decoders work out code points and write them through AppendUtf8, while the code pages copy
 * ready-made UTF-8 pieces from tables. Malformed input never stops a decoder, so an unknown name
 * is the only failure.
 */
#include "core/structure/encodings.h"

#include <cstdint>

namespace orvel::ksy {

// Picks one to four bytes by the size of cp, six bits to each continuation byte: 0x20AC becomes E2
// 82 AC. Nothing is checked here, so callers must replace surrogates and values above 0x10FFFF
// first.
void AppendUtf8(uint32_t cp, std::string* out) {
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

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// UTF-8 with each maximal ill-formed subpart replaced by one U+FFFD.
void DecodeUtf8(std::string_view in, std::string* out) {
  size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<uint8_t>(in[i]);
    if (b < 0x80) {
      out->push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int need = 0;
    uint32_t cp = 0;
    // Narrowing the second byte rejects bad sequences early: after E0 and F0 it rules out overlong
    // forms, after ED surrogates, after F4 values above 0x10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // Reached by stray continuation bytes, by C0 and C1, which could only start overlong forms,
      // and by F5 and above.
      AppendUtf8(kReplacement, out);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= in.size()) {
        ok = false;
        break;
      }
      const auto c = static_cast<uint8_t>(in[j]);
      if (c < (k == 0 ? lo : 0x80) || c > (k == 0 ? hi : 0xBF)) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    AppendUtf8(ok ? cp : kReplacement, out);
    // A byte that broke the sequence is not consumed but looked at again as a possible lead. E2 82
    // 41 gives one U+FFFD and then 'A'. Since j is at least i + 1, the loop always advances.
    i = j;
  }
}

void DecodeUtf16(std::string_view in, bool bigEndian, std::string* out) {
  const auto unit = [&](size_t at) {
    const auto a = static_cast<uint8_t>(in[at]), b = static_cast<uint8_t>(in[at + 1]);
    return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  size_t i = 0;
  for (; i + 1 < in.size(); i += 2) {
    const uint32_t u = unit(i);
    // A high surrogate needs a whole second unit behind it, hence i + 3. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < in.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
        i += 2;
        continue;
      }
    }
    // An unpaired surrogate costs only its own two bytes; the unit after it is decoded on its own.
    AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u, out);
  }
  if (i < in.size()) AppendUtf8(kReplacement, out);
}

void DecodeUtf32(std::string_view in, bool bigEndian, std::string* out) {
  size_t i = 0;
  for (; i + 3 < in.size(); i += 4) {
    uint32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      const auto b = static_cast<uint8_t>(in[i + static_cast<size_t>(bigEndian ? k : 3 - k)]);
      cp = (cp << 8) | b;
    }
    AppendUtf8(cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacement : cp, out);
  }
  // One to three leftover bytes together give a single U+FFFD.
  if (i < in.size()) AppendUtf8(kReplacement, out);
}

// The upper halves (0x80..0xFF) of the single-byte code pages, as UTF-8 text of 128 characters.
// The lower halves are ASCII.
const char kCp437[] =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Positions the code page leaves undefined decode to the C1 control of the same number.
const char kCp1252[] =
    "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"
    "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
    "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
// Here only 0x98 is undefined and keeps its C1 control.
const char kCp1251[] =
    "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\u0098™љ›њќћџ"
    "\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
    "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";

// One table per code page, split once into its 128 entries.
struct CodePage {
  std::string entries[128];
  // The table must hold at least 128 well-formed UTF-8 characters, because the loop reads a lead
  // byte for each entry without checking the end. One missing character would also shift all
  // entries after it.
  explicit CodePage(std::string_view table) {
    size_t at = 0;
    for (std::string& entry : entries) {
      const auto lead = static_cast<uint8_t>(table[at]);
      // The lead byte alone gives the length: C2 starts two bytes, E2 three.
      const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      entry = std::string(table.substr(at, n));
      at += n;
    }
  }
};

void DecodeSingleByte(const CodePage& page, std::string_view in, std::string* out) {
  for (char c : in) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out->push_back(c);
    } else {
      out->append(page.entries[b - 0x80]);
    }
  }
}

// A Latin-1 byte is its own code point; Latin-9 differs from it in the eight positions switched on
// below.
void DecodeLatin1(std::string_view in, bool latin9, std::string* out) {
  for (char c : in) {
    uint32_t cp = static_cast<uint8_t>(c);
    if (latin9) {
      switch (cp) {
        case 0xA4: cp = 0x20AC; break;
        case 0xA6: cp = 0x0160; break;
        case 0xA8: cp = 0x0161; break;
        case 0xB4: cp = 0x017D; break;
        case 0xB8: cp = 0x017E; break;
        case 0xBC: cp = 0x0152; break;
        case 0xBD: cp = 0x0153; break;
        case 0xBE: cp = 0x0178; break;
        default: break;
      }
    }
    AppendUtf8(cp, out);
  }
}

enum class Encoding {
  kUnknown, kAscii, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kLatin1, kLatin9,
  kCp1251, kCp1252, kCp437,
};

// Spaces are dropped as well, and only A-Z is lowered, independent of locale. Names in the table
// must therefore be lower case without separators, or they can never match. UTF-16 and UTF-32 need
// their byte order in the name: plain "utf-16" is unknown.
Encoding Find(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  struct Entry {
    const char* name;
    Encoding encoding;
  };
  static const Entry kNames[] = {
      {"ascii", Encoding::kAscii},       {"usascii", Encoding::kAscii},
      {"utf8", Encoding::kUtf8},         {"utf16le", Encoding::kUtf16Le},
      {"utf16be", Encoding::kUtf16Be},   {"utf32le", Encoding::kUtf32Le},
      {"utf32be", Encoding::kUtf32Be},   {"iso88591", Encoding::kLatin1},
      {"latin1", Encoding::kLatin1},     {"iso885915", Encoding::kLatin9},
      {"latin9", Encoding::kLatin9},     {"windows1251", Encoding::kCp1251},
      {"cp1251", Encoding::kCp1251},     {"windows1252", Encoding::kCp1252},
      {"cp1252", Encoding::kCp1252},     {"cp437", Encoding::kCp437},
      {"ibm437", Encoding::kCp437},
  };
  for (const Entry& e : kNames)
    if (key == e.name) return e.encoding;
  return Encoding::kUnknown;
}

}  // namespace

bool DecodeText(std::string_view encoding, std::string_view bytes, std::string* utf8,
                std::string* error) {
  // Split on the first call and shared by later ones; initialisation of local statics is
  // thread-safe, and the tables are const afterwards.
  static const CodePage cp437(kCp437), cp1251(kCp1251), cp1252(kCp1252);
  // Cleared before the lookup, so a failed call leaves it empty. Neither bytes nor encoding may
  // view this string's own storage. error is written only on failure.
  utf8->clear();
  switch (Find(encoding)) {
    case Encoding::kUnknown:
      *error = "unsupported encoding '" + std::string(encoding) + "'";
      return false;
    // ASCII's upper half is read as Latin-1, so that no byte is lost from view.
    case Encoding::kAscii:
    case Encoding::kLatin1: DecodeLatin1(bytes, false, utf8); break;
    case Encoding::kLatin9: DecodeLatin1(bytes, true, utf8); break;
    case Encoding::kUtf8: DecodeUtf8(bytes, utf8); break;
    case Encoding::kUtf16Le: DecodeUtf16(bytes, false, utf8); break;
    case Encoding::kUtf16Be: DecodeUtf16(bytes, true, utf8); break;
    case Encoding::kUtf32Le: DecodeUtf32(bytes, false, utf8); break;
    case Encoding::kUtf32Be: DecodeUtf32(bytes, true, utf8); break;
    case Encoding::kCp1251: DecodeSingleByte(cp1251, bytes, utf8); break;
    case Encoding::kCp1252: DecodeSingleByte(cp1252, bytes, utf8); break;
    case Encoding::kCp437: DecodeSingleByte(cp437, bytes, utf8); break;
  }
  return true;
}

}  // namespace orvel::ksy
