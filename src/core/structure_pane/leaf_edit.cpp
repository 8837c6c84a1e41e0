/*
 * Turns the text typed for a leaf into replacement bytes, or into a refusal with a message for the
 * user. EncodeLeafValue is the way in: it refuses processed fields, then picks an encoder by the
 * leaf's kind. Integers and floats both end as a 64-bit pattern that IntegerBytes lays out in the
 * field's byte order, while strings are decoded and converted by EncodeText before they are fitted
 * to the field. Each encoder checks the size itself and returns through Accept or Refuse, and no
 * state is kept between calls.
 */
#include "core/structure_pane/leaf_edit.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvel::ksy {

namespace {

// The result is a view into the caller's text, so it must not outlive it. Text of nothing but
// spaces and tabs becomes empty.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Changes A to Z only, so it does not depend on the locale and leaves the bytes of UTF-8 sequences
// alone.
std::string Lower(std::string_view t) {
  std::string out(t);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

LeafEditResult Refuse(std::string why) {
  LeafEditResult r;
  r.error = std::move(why);
  return r;
}

LeafEditResult Accept(std::string bytes) {
  LeafEditResult r;
  r.ok = true;
  r.bytes = std::move(bytes);
  return r;
}

// The type's name as a user reads it in a message: "u4be", "s2le", "f8be".
std::string TypeName(const LeafEncoding& e) {
  const char* kind = e.kind == LeafEncoding::Kind::kSigned ? "s"
                     : e.kind == LeafEncoding::Kind::kFloat ? "f"
                                                            : "u";
  // A single byte has no byte order, so width 1 gets no suffix: "u1", not "u1le".
  return kind + std::to_string(e.width) + (e.width == 1 ? "" : e.bigEndian ? "be" : "le");
}

// The bytes of value's low width bytes in the given order.
std::string IntegerBytes(uint64_t value, int width, bool bigEndian) {
  std::string out(size_t(width), '\0');
  // Byte i counts from the least significant end. For 0x1234 in two bytes, 0x34 goes to index 1
  // when big-endian and to index 0 when little-endian. Width must not exceed 8, since a shift by
  // 64 or more is undefined.
  for (int i = 0; i < width; ++i)
    out[size_t(bigEndian ? width - 1 - i : i)] = char(uint8_t(value >> (8 * i)));
  return out;
}

// A decimal or 0x hex integer with an optional sign: the magnitude and the sign; false when
// the text is not one or its magnitude does not fit in 64 bits.
bool ParseInteger(std::string_view t, uint64_t* magnitude, bool* negative) {
  *negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    *negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short to count as a prefix, so it is read as decimal and refused at the x.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (c == '_') continue;
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    // Tested before multiplying, because unsigned overflow would wrap silently. At v =
    // 1844674407370955161 in base 10 a final 5 still fits and gives UINT64_MAX, while a final 6
    // lowers the limit to 1844674407370955160 and is refused.
    if (v > (UINT64_MAX - uint64_t(d)) / uint64_t(base)) return false;
    v = v * uint64_t(base) + uint64_t(d);
  }
  *magnitude = v;
  return true;
}

LeafEditResult EncodeInteger(const LeafEncoding& e, int64_t size, std::string_view text,
                             const EnumLabelLookup& enumLabels) {
  // The later shifts and masks rely on a width of 1 to 8, and the result replaces the field's
  // bytes exactly, so size must equal width.
  if (e.width < 1 || e.width > 8 || size != e.width)
    return Refuse("This field's integer is not stored in its own bytes.");
  const bool isSigned = e.kind == LeafEncoding::Kind::kSigned;
  const std::string type = TypeName(e);
  uint64_t magnitude = 0;
  bool negative = false;
  // The number is tried first, so an enum label that itself reads as a number is taken as that
  // number. The lookup gets the text with its case unchanged.
  if (!ParseInteger(text, &magnitude, &negative)) {
    int64_t labelled = 0;
    if (!e.enumName.empty() && enumLabels && enumLabels(e.enumName, std::string(text), &labelled))
      return Accept(IntegerBytes(uint64_t(labelled), e.width, e.bigEndian));
    if (!e.enumName.empty())
      return Refuse("\"" + std::string(text) + "\" is neither a label of " + e.enumName +
                    " nor a number.");
    return Refuse("\"" + std::string(text) + "\" is not an integer.");
  }
  const int bits = 8 * e.width;
  // Shifting a 64-bit one by 64 is undefined, so the eight-byte maximum is given directly.
  const uint64_t unsignedMax = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
  const uint64_t signedMax = unsignedMax >> 1;
  const std::string range =
      isSigned ? " (" + std::to_string(-int64_t(signedMax) - 1) + " to " + std::to_string(signedMax) + ")"
               : " (0 to " + std::to_string(unsignedMax) + ")";
  const std::string shown = (negative ? "-" : "") + std::to_string(magnitude);
  uint64_t bitsValue = 0;
  if (isSigned) {
    // The negative side reaches one further than the positive. For s1, signedMax is 127, so "-128"
    // passes and "128" does not; "0xFF" is also refused, since hex gives a magnitude of 255 and
    // not a bit pattern.
    if (negative ? magnitude > signedMax + 1 : magnitude > signedMax)
      return Refuse(shown + " does not fit in " + type + range + ".");
    // Subtracting from zero in unsigned arithmetic gives two's complement without overflow: for
    // -128 the low byte is 0x80.
    bitsValue = negative ? uint64_t(0) - magnitude : magnitude;
  } else {
    // "-0" is let through, as its magnitude is zero.
    if ((negative && magnitude != 0) || magnitude > unsignedMax)
      return Refuse(shown + " does not fit in " + type + range + ".");
    bitsValue = magnitude;
  }
  return Accept(IntegerBytes(bitsValue, e.width, e.bigEndian));
}

LeafEditResult EncodeFloat(const LeafEncoding& e, int64_t size, std::string_view text) {
  if ((e.width != 4 && e.width != 8) || size != e.width)
    return Refuse("This field's number is not stored in its own bytes.");
  const std::string t(text);
  const std::string lower = Lower(t);
  double v = 0;
  if (lower == "nan") {
    v = NAN;
  } else if (lower == "inf" || lower == "+inf" || lower == "infinity") {
    v = INFINITY;
  } else if (lower == "-inf" || lower == "-infinity") {
    v = -INFINITY;
  } else {
    char* end = nullptr;
    errno = 0;
    v = std::strtod(t.c_str(), &end);
    // The end pointer must reach the end of the text, or "1.5abc" would pass as 1.5. A decimal too
    // large for a double comes back from strtod as infinity and is refused here; infinity is
    // accepted only by the names above.
    if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v) ||
        lower.find_first_of("xn") != std::string::npos)  // no hex floats, no "nan(...)"
      return Refuse("\"" + t + "\" is not a number.");
  }
  uint64_t bitsValue = 0;
  if (e.width == 4) {
    // Checked before narrowing, because a finite double beyond float's range has no defined
    // conversion. Infinity and NaN skip the check and convert as they are.
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
      return Refuse(t + " does not fit in " + TypeName(e) + ".");
    const float f = float(v);
    uint32_t b = 0;
    // Copies the bit pattern instead of converting the number: 1.0 becomes 0x3F800000.
    std::memcpy(&b, &f, 4);
    bitsValue = b;
  } else {
    std::memcpy(&bitsValue, &v, 8);
  }
  return Accept(IntegerBytes(bitsValue, e.width, e.bigEndian));
}

// UTF-8 text as code points; false when it is not well-formed.
bool DecodeUtf8(std::string_view t, std::u32string* out) {
  for (size_t i = 0; i < t.size();) {
    const uint8_t c = uint8_t(t[i]);
    // The lead byte tells how many continuation bytes follow, 0 to 3. A stray continuation byte or
    // an impossible lead gives -1.
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) return false;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    char32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      if (i + size_t(k) >= t.size()) return false;
      const uint8_t d = uint8_t(t[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the Unicode range. C0 80, for example,
    // decodes to 0, which is below the minimum of 0x80 for a two-byte form.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out->push_back(cp);
    i += size_t(n) + 1;
  }
  return true;
}

// The text in the named encoding; false with the reason when a character has no form there
// or the encoding is not one the pane writes.
bool EncodeText(std::string_view utf8, const std::string& encoding, std::string* out,
                std::string* why) {
  std::u32string cps;
  if (!DecodeUtf8(utf8, &cps)) {
    *why = "The text is not valid UTF-8.";
    return false;
  }
  // Case and underscores are evened out before comparing, so "UTF_16LE" matches "utf-16le".
  std::string name = Lower(encoding);
  for (char& c : name)
    if (c == '_') c = '-';
  if (name == "utf-8" || name == "utf8") {
    out->assign(utf8);
    return true;
  }
  const bool ascii = name == "ascii" || name == "us-ascii";
  const bool latin1 = name == "iso-8859-1" || name == "latin1" || name == "iso8859-1";
  const bool le = name == "utf-16le" || name == "utf16le";
  const bool be = name == "utf-16be" || name == "utf16be";
  if (!ascii && !latin1 && !le && !be) {
    *why = "Strings in " + encoding + " cannot be edited here.";
    return false;
  }
  for (char32_t cp : cps) {
    if (ascii || latin1) {
      if (cp > (ascii ? 0x7Fu : 0xFFu)) {
        *why = "The text has a character that " + encoding + " cannot hold.";
        return false;
      }
      out->push_back(char(uint8_t(cp)));
      continue;
    }
    // Appends one UTF-16 code unit, high byte first when big-endian.
    auto unit = [&](uint32_t u) {
      out->push_back(char(uint8_t(be ? u >> 8 : u)));
      out->push_back(char(uint8_t(be ? u : u >> 8)));
    };
    if (cp >= 0x10000) {
      // Characters above U+FFFF need a surrogate pair. U+1F600 leaves 0xF600 after the
      // subtraction, which splits into D83D and DE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return true;
}

LeafEditResult EncodeString(const LeafEncoding& e, int64_t size, std::string_view text) {
  std::string bytes, why;
  if (!EncodeText(text, e.encoding.empty() ? "UTF-8" : e.encoding, &bytes, &why))
    return Refuse(why);
  const std::string fieldSize = std::to_string(size) + (size == 1 ? " byte" : " bytes");
  const std::string textSize =
      std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes");
  // One byte is held back for the terminator, so a terminated field of 8 bytes takes at most 7
  // bytes of text.
  const int64_t room = e.terminated ? size - 1 : size;
  if (int64_t(bytes.size()) > room)
    return Refuse("The text takes " + textSize + " in " + e.encoding + "; the field holds " +
                  fieldSize + (e.terminated ? " with its terminator." : "."));
  // The terminator goes directly after the text and padding fills the rest. With size 6,
  // terminator 0 and pad byte 0x20, "abc" becomes 61 62 63 00 20 20.
  if (int64_t(bytes.size()) < size) {
    if (e.terminated) bytes.push_back(char(e.terminator));
    if (int64_t(bytes.size()) < size) {
      if (e.padByte < 0 && !e.terminated)
        return Refuse("The text takes " + textSize + "; the field holds exactly " + fieldSize +
                      " and has no pad byte.");
      bytes.append(size_t(size) - bytes.size(), char(uint8_t(e.padByte >= 0 ? e.padByte : e.terminator)));
    }
  }
  return Accept(std::move(bytes));
}

LeafEditResult EncodeBytes(int64_t size, std::string_view text) {
  std::string bytes;
  // Holds the high digit until its partner arrives; -1 means none is waiting. Separators do not
  // reset it, so "8 9" gives the single byte 0x89.
  int pending = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') continue;
    int d = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return Refuse("Bytes are typed as hex digits, like \"89 50 4E 47\".");
    if (pending < 0) {
      pending = d;
    } else {
      bytes.push_back(char(uint8_t(pending * 16 + d)));
      pending = -1;
    }
  }
  if (pending >= 0) return Refuse("The hex digits leave half a byte.");
  if (int64_t(bytes.size()) != size)
    return Refuse("The field holds exactly " + std::to_string(size) +
                  (size == 1 ? " byte" : " bytes") + "; the text gives " +
                  std::to_string(bytes.size()) + ".");
  return Accept(std::move(bytes));
}

}  // namespace

LeafEditResult EncodeLeafValue(const LeafEncoding& encoding, int64_t size, std::string_view text,
                               const EnumLabelLookup& enumLabels) {
  if (encoding.processed)
    return Refuse("This field's bytes are processed (unpacked or decoded) and cannot be edited in place.");
  // Numbers and enum labels are trimmed, but a string is passed whole because its leading and
  // trailing spaces are content.
  switch (encoding.kind) {
    case LeafEncoding::Kind::kUnsigned:
    case LeafEncoding::Kind::kSigned:
      return EncodeInteger(encoding, size, Trim(text), enumLabels);
    case LeafEncoding::Kind::kFloat:
      return EncodeFloat(encoding, size, Trim(text));
    case LeafEncoding::Kind::kString:
      return EncodeString(encoding, size, text);
    case LeafEncoding::Kind::kBytes:
      return EncodeBytes(size, text);
    case LeafEncoding::Kind::kBits:
      return Refuse("Bit fields cannot be edited here.");
    case LeafEncoding::Kind::kNone:
      break;
  }
  return Refuse("This field cannot be edited.");
}

}  // namespace orvel::ksy
