// The expression language of structure descriptions: the text of `size`, `if`, `repeat-expr`,
// `repeat-until`, `pos`, `value`, `switch-on`, case keys, `valid` and parameters.
//
//   literals    123, 0x1F, 0b101, 0o17, 1_000, 1.5, 1e3, "text" (escapes), 'text' (none),
//               [1, 2, 3] (a byte array when every element is an integer 0..255, else an
//               array), true, false, enum_name::label and type::enum_name::label
//   operators   unary - ~ not; * / % (on integers rounded down, so a % b is never negative
//               for b > 0; % on floats truncated, as the language's targets do); + - (also
//               string and array concatenation); << >>; < <= > >=; == !=; & | ^; and or;
//               cond ? a : b; a[i]; a.b; method calls x.m(args)
//   names       fields, instances and parameters of the current object, _root, _parent, _io,
//               _ (the element in repeat-until, the value in valid expr), _index, _on? (not
//               needed), _sizeof; and the scope's own names
//   methods     integers: to_s, to_s(radix) ; floats: to_i ; strings: length, reverse,
//               substring(from, to), to_i, to_i(radix) ; byte arrays: length (or size),
//               first, last, min, max, to_s(encoding) ; arrays: size, first, last, min,
//               max ; enums: to_i ; booleans: to_i ; objects: _io, _parent, _root, _sizeof ;
//               streams: pos, size, eof ; casts x.as<type> and sizeof<type>
//
// Parsing and evaluation are separate, so a description is parsed once and evaluated over and
// over. Integer arithmetic wraps at 64 bits as the language's C++ target does; division by
// zero is an error, not a crash. Neither step throws, and both bound their depth
// (kMaxExpressionDepth).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/structure/value.h"

namespace orvel::ksy {

constexpr int kMaxExpressionDepth = 256;

// What an expression asks of the evaluation that runs it. Each call returns false with a
// reason in *error when it cannot answer (an unknown name, a field that failed, a bound).
class Scope {
 public:
  virtual ~Scope() = default;
  // A name on its own: a field, instance or parameter of the current object, or _root,
  // _parent, _io, _, _index.
  virtual bool Lookup(std::string_view name, Value* out, std::string* error) = 0;
  // object.name for kObject and kStream handles (fields, instances, _parent, _root, _io,
  // _sizeof; pos, size, eof of a stream).
  virtual bool Member(const Value& object, std::string_view name, Value* out,
                      std::string* error) = 0;
  // The length and the elements of an array held by the evaluation (kArray with a handle).
  virtual bool ArrayLength(const Value& array, int64_t* out, std::string* error) = 0;
  virtual bool ArrayElement(const Value& array, int64_t index, Value* out,
                            std::string* error) = 0;
  // enum::label, with the path as written before the label ("chunk_type", or
  // "png", "chunk_type"): the enum's value, resolved from the current type outwards.
  virtual bool EnumLabel(const std::vector<std::string>& enumPath, std::string_view label,
                         Value* out, std::string* error) = 0;
  // sizeof<type>: the fixed size in bytes of a type (built-in or user), or an error when it
  // has none.
  virtual bool SizeOfType(const std::vector<std::string>& typePath, int64_t* out,
                          std::string* error) = 0;
  // value.as<type>: a user-type cast (checked, the same handle) or a built-in type's cast.
  virtual bool Cast(const Value& value, const std::vector<std::string>& typePath, Value* out,
                    std::string* error) = 0;
};

struct Expr;  // the parsed form; opaque outside expression.cpp
using ExprPtr = std::shared_ptr<const Expr>;

// Parses an expression. False with a message naming the 1-based column on a syntax error.
bool ParseExpression(std::string_view text, ExprPtr* out, std::string* error);

// Evaluates e with names resolved through scope.
bool Evaluate(const Expr& e, Scope& scope, Value* out, std::string* error);

// The language's equality (integers and floats by number, enums by number within the same
// enum or against an integer, strings and byte arrays by content, booleans) and order
// (-1, 0, 1; false when the two cannot be ordered). Used by switch-on cases and valid.
bool ValuesEqual(const Value& a, const Value& b);
bool CompareValues(const Value& a, const Value& b, int* order);

// True for an expression that is a bare `_` (the default case key of switch-on).
bool IsDefaultCase(const Expr& e);

}  // namespace orvel::ksy
