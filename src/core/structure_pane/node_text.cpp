// The texts the pane shows and edits for a node; apart from the encoding so that the
// encoding is usable (and tested) without a tree.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/structure_pane/leaf_edit.h"

namespace orvel::ksy {

namespace {

// Writes at most limit bytes and adds the dots only when some were left out. The cast to uint8_t
// matters: a negative char would index outside the digit table.
std::string HexText(const std::string& bytes, size_t limit) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    if (i) out.push_back(' ');
    out.push_back(kDigits[uint8_t(bytes[i]) >> 4]);
    out.push_back(kDigits[uint8_t(bytes[i]) & 15]);
  }
  if (bytes.size() > limit) out += " ...";
  return out;
}

// The value is held as int64_t, so an unsigned one above INT64_MAX must be cast back or it would
// print as negative.
std::string IntegerText(const Value& v) {
  return v.unsignedInt ? std::to_string(uint64_t(v.i)) : std::to_string(v.i);
}

// Tries growing precision until strtod gives the same double back, so 0.1 is shown as "0.1" and
// not as "0.10000000000000001". NaN and the infinities get names that EncodeFloat accepts in any
// case.
std::string FloatText(double f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", f);
  // The shortest form that reads back the same.
  for (int digits = 1; digits <= 17; ++digits) {
    char shorter[40];
    std::snprintf(shorter, sizeof shorter, "%.*g", digits, f);
    if (std::strtod(shorter, nullptr) == f) return shorter;
  }
  return text;
}

}  // namespace

std::string LeafEditText(const Node& leaf) {
  const Value& v = leaf.value();
  switch (v.kind) {
    case Value::Kind::kBool: return v.i ? "true" : "false";
    case Value::Kind::kInt: return IntegerText(v);
    case Value::Kind::kEnum: return leaf.enumLabel().empty() ? IntegerText(v) : leaf.enumLabel();
    case Value::Kind::kFloat: return FloatText(v.f);
    case Value::Kind::kString: return v.s;
    // Passing the full size as the limit means nothing is cut, so the text can go back through
    // EncodeBytes.
    case Value::Kind::kBytes: return HexText(v.s, v.s.size());
    default: return "";
  }
}

std::string NodeValueText(const Node& node) {
  switch (node.kind()) {
    case Node::Kind::kObject: return "";
    case Node::Kind::kArray: return "[" + std::to_string(node.ChildCount()) + "]";
    case Node::Kind::kError: return node.error();
    case Node::Kind::kValue: break;
  }
  const Value& v = node.value();
  switch (v.kind) {
    case Value::Kind::kEnum:
      return node.enumLabel().empty() ? IntegerText(v) : node.enumLabel() + " (" + IntegerText(v) + ")";
    case Value::Kind::kString: return "\"" + v.s + "\"";
    case Value::Kind::kBytes: return HexText(v.s, 32);
    case Value::Kind::kInt: {
      std::string t = IntegerText(v);
      // Negative numbers get no hex form, which would show their 64-bit pattern and not the
      // field's width.
      if (v.i < 0 && !v.unsignedInt) return t;
      char hex[24];
      std::snprintf(hex, sizeof hex, " (0x%llX)", static_cast<unsigned long long>(v.i));
      // Up to 9 the hex digit equals the decimal one, so it is left off; 255 becomes "255 (0xFF)".
      return uint64_t(v.i) > 9 ? t + hex : t;
    }
    default: return LeafEditText(node);
  }
}

}  // namespace orvel::ksy
