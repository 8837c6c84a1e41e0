// Helpers for the structure engine's tests: descriptions and imports from memory, byte readers
// over memory and over a large made-up file that counts what is read, and a short text of a
// node for tables of expectations.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/structure/structure.h"

namespace orvel::ksy::testing {

class MemoryFiles : public DescriptionFiles {
 public:
  std::map<std::string, std::string> texts;
  bool Read(const std::string& path, std::string* text, std::string* reason) override {
    auto it = texts.find(path);
    if (it == texts.end()) {
      *reason = "no such file";
      return false;
    }
    *text = it->second;
    return true;
  }
  bool Exists(const std::string& path) override { return texts.count(path) != 0; }
};

class MemoryReader : public ByteReader {
 public:
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Length() const override { return static_cast<int64_t>(bytes_.size()); }
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    if (offset < 0 || static_cast<size_t>(offset) + n > bytes_.size()) return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }

 private:
  std::string bytes_;
};

// A file of any length whose bytes come from a function of the offset; counts the bytes read.
class CountingReader : public ByteReader {
 public:
  CountingReader(int64_t length, uint8_t (*byteAt)(int64_t)) : length_(length), byteAt_(byteAt) {}
  int64_t Length() const override { return length_; }
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    bytesRead += static_cast<int64_t>(n);
    ++reads;
    for (size_t i = 0; i < n; ++i) out[i] = byteAt_(offset + static_cast<int64_t>(i));
    return true;
  }
  mutable int64_t bytesRead = 0;
  mutable int64_t reads = 0;

 private:
  int64_t length_;
  uint8_t (*byteAt_)(int64_t);
};

// Bytes from hex text with optional spaces: "89 50 4E 47".
inline std::string Hex(const std::string& text) {
  std::string out;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

inline std::shared_ptr<const Description> Load(const std::string& ksy, MemoryFiles* files = nullptr,
                                               LoadError* error = nullptr,
                                               const std::string& path = "test.ksy",
                                               const std::string& folder = "") {
  MemoryFiles none;
  LoadError ignored;
  return ParseDescription(ksy, path, files ? *files : none, folder, error ? error : &ignored);
}

// A node in a few characters: 5, -3, 2.5, "text", 89504E, true, 2=label, {3} (an object with
// 3 children), [4] (an array of 4), !why (an error), absent (nullptr).
inline std::string Show(const Node* n) {
  if (!n) return "absent";
  switch (n->kind()) {
    case Node::Kind::kError: return "!" + n->error();
    case Node::Kind::kObject: return "{" + std::to_string(n->ChildCount()) + "}";
    case Node::Kind::kArray: return "[" + std::to_string(n->ChildCount()) + "]";
    case Node::Kind::kValue: break;
  }
  const Value& v = n->value();
  switch (v.kind) {
    case Value::Kind::kBool: return v.i ? "true" : "false";
    case Value::Kind::kInt:
      return v.unsignedInt ? std::to_string(static_cast<uint64_t>(v.i)) : std::to_string(v.i);
    case Value::Kind::kEnum: return std::to_string(v.i) + "=" + n->enumLabel();
    case Value::Kind::kFloat: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", v.f);
      return buf;
    }
    case Value::Kind::kString: return "\"" + v.s + "\"";
    case Value::Kind::kBytes: {
      static const char* digits = "0123456789ABCDEF";
      std::string s;
      for (unsigned char c : v.s) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
      }
      return s.empty() ? "<>" : s;
    }
    default: return "?";
  }
}

inline std::string ExportText(const Tree& tree) {
  std::string out;
  ExportJson(tree, [&](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

}  // namespace orvel::ksy::testing
