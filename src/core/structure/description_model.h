// The loaded form of a structure description, shared by the loader (description.cpp) and the
// evaluator (structure.cpp): types with their fields, instances and enums, every expression
// parsed once. Internal to core/structure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/structure/expression.h"
#include "core/structure/structure.h"
#include "core/structure/yaml.h"

namespace orvel::ksy {

struct TypeSpec;
struct DescFile;

// A type reference as a field, a case or a parameter writes it.
struct TypeRef {
  enum class Kind : uint8_t { kBytes, kUnsigned, kSigned, kFloat, kBits, kStr, kStrz, kUser };
  Kind kind = Kind::kBytes;
  int width = 0;    // bytes of an integer or float, bits of a bit field
  int endian = 0;   // 0: the type's default, 1: le, 2: be
  std::string text;          // as written, without arguments ("u4be", "chunk")
  std::string textLe, textBe;  // integers and floats with the default endian resolved
  std::vector<std::string> userPath;  // kUser: "a::b" split
  std::vector<ExprPtr> args;          // kUser: arguments
};

struct EnumSpec {
  std::string fullName;  // unique in the description: "png::chunk_type"
  std::map<int64_t, std::string> labels;
  std::map<std::string, int64_t> values;
};

struct Valid {
  ExprPtr eq, min, max, expr;
  std::vector<ExprPtr> anyOf;
  bool any() const { return eq || min || max || expr || !anyOf.empty(); }
};

// A seq field or an instance.
struct Attr {
  std::string id;
  int line = 0, column = 0;
  bool isInstance = false;
  // The type: a fixed one, or switch-on with cases.
  TypeRef type;
  bool hasSwitch = false;
  ExprPtr switchOn;
  std::vector<std::pair<ExprPtr, TypeRef>> cases;  // in order; the default key is `_`
  // Sizes and ends.
  ExprPtr size;
  bool sizeEos = false;
  int terminator = -1;
  bool include = false, consume = true, eosError = true;
  int padRight = -1;
  bool hasContents = false;
  std::string contents;
  std::string encoding;  // empty: the type's default
  // Repetition and condition.
  enum class Repeat : uint8_t { kNone, kExpr, kEos, kUntil } repeat = Repeat::kNone;
  ExprPtr repeatExpr, repeatUntil, ifExpr;
  std::vector<std::string> enumPath;  // as written, split at "::"
  // process
  enum class Process : uint8_t { kNone, kXor, kRol, kRor, kZlib, kCustom } process = Process::kNone;
  ExprPtr processArg;
  std::string processName;  // kCustom
  Valid valid;
  // instances
  ExprPtr pos, io, value;
  // The size in bytes when it is the same every time (-1 otherwise), for direct addressing of
  // array elements: computed once after loading.
  int64_t fixedElementSize = -1;
  // A seq field that is one integer or float read as it stands (no size, switch, enum,
  // valid, process): read by the evaluator's short path.
  bool plainNumber = false;
};

struct Param {
  std::string id;
  TypeRef type;
  std::vector<std::string> enumPath;
};

struct TypeSpec {
  std::string name;
  std::string fullName;  // "png::chunk"
  TypeSpec* parent = nullptr;
  DescFile* file = nullptr;
  // Endianness: 0 inherit, 1 le, 2 be, 3 switch-on.
  int endian = 0;
  ExprPtr endianSwitch;
  std::vector<std::pair<ExprPtr, int>> endianCases;
  int bitEndian = 0;  // 0 inherit, 1 le, 2 be
  std::string encoding;  // empty: inherit
  std::vector<Param> params;
  std::vector<Attr> seq;
  std::vector<Attr> instances;
  std::map<std::string, std::unique_ptr<TypeSpec>> types;
  std::map<std::string, std::unique_ptr<EnumSpec>> enums;
  // Fixed size in bytes (-1: variable or unknown), computed after loading.
  int64_t fixedSize = -2;  // -2: not yet computed, -3: being computed
};

struct DescFile {
  std::string path;
  std::string folder;
  std::string id;
  std::vector<std::string> extensions;
  TypeSpec top;
  std::vector<DescFile*> imports;
};

// A user type by its path as written, from `from` outwards, then among the imports by id.
const TypeSpec* ResolveType(const TypeSpec* from, const std::vector<std::string>& path);
// An enum by its path as written ("color_type", "png::color_type"), the same way.
const EnumSpec* ResolveEnum(const TypeSpec* from, const std::vector<std::string>& path);

class Description {
 public:
  std::vector<std::unique_ptr<DescFile>> files;  // files[0] is the description itself
  DescFile* main() const { return files[0].get(); }
};
}  // namespace orvel::ksy
