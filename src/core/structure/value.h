// A value of the description language's expressions: what a field, an instance, a parameter
// or a computation gives.
//
// Integers are 64-bit exactly: a u8 above INT64_MAX keeps its bits, marked unsignedInt, so that
// it prints and compares as the unsigned number it is. Strings are UTF-8; byte arrays are raw
// bytes. Objects (user-type instances), arrays held by an evaluation and streams (_io) are
// handles that only the evaluation that made them reads, through its Scope (expression.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvel::ksy {

struct Value {
  enum class Kind : uint8_t {
    kNone,    // no value (a field that was not read because of its `if`)
    kBool,
    kInt,
    kFloat,
    kString,
    kBytes,
    kEnum,    // an integer with its enum: i is the number, enumName names the enum
    kObject,  // a user-type instance: handle
    kArray,   // an array: either list (computed in an expression) or handle (held by the tree)
    kStream,  // _io of an object: handle
  };
  Kind kind = Kind::kNone;
  bool unsignedInt = false;  // kInt: i holds the bits of a uint64_t
  int64_t i = 0;             // kBool (0 or 1), kInt, kEnum
  double f = 0;              // kFloat
  std::string s;             // kString, kBytes
  std::string enumName;      // kEnum: the enum's path as resolved ("png::color_type")
  const void* handle = nullptr;                      // kObject, kStream, kArray held by a tree
  std::shared_ptr<const std::vector<Value>> list;    // kArray computed in an expression

  static Value Bool(bool b) { Value v; v.kind = Kind::kBool; v.i = b ? 1 : 0; return v; }
  static Value Int(int64_t n, bool isUnsigned = false) {
    Value v; v.kind = Kind::kInt; v.i = n; v.unsignedInt = isUnsigned && n < 0; return v;
  }
  static Value Float(double d) { Value v; v.kind = Kind::kFloat; v.f = d; return v; }
  static Value String(std::string text) {
    Value v; v.kind = Kind::kString; v.s = std::move(text); return v;
  }
  static Value Bytes(std::string bytes) {
    Value v; v.kind = Kind::kBytes; v.s = std::move(bytes); return v;
  }
  static Value Enum(int64_t n, std::string name) {
    Value v; v.kind = Kind::kEnum; v.i = n; v.enumName = std::move(name); return v;
  }
  static Value List(std::vector<Value> items) {
    Value v; v.kind = Kind::kArray;
    v.list = std::make_shared<const std::vector<Value>>(std::move(items)); return v;
  }
  static Value Handle(Kind kind, const void* h) { Value v; v.kind = kind; v.handle = h; return v; }
};

}  // namespace orvel::ksy
