// A Scope for expression tests and the fuzzer: a few names of every kind, one object with
// fields, one stream and one array held by "the tree" (handles the evaluator must go through
// the scope for), two enum labels, one sized type and one cast.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/structure/expression.h"

namespace orvel::ksy {

// The object, stream and array handles are addresses of members of this scope, so a value taken
// from it must not outlive it, and a copied scope would still refer to the members of the first.
// On failure each lookup method returns false, puts the reason in *error and leaves *out alone.
class FakeScope : public Scope {
 public:
  FakeScope() {
    names_["a"] = Value::Int(7);
    names_["b"] = Value::Int(-3);
    names_["big"] = Value::Int(-1, true);  // u8 0xFFFFFFFFFFFFFFFF
    names_["f"] = Value::Float(2.5);
    names_["s"] = Value::String("héllo");
    names_["magic"] = Value::Bytes(std::string("\x89PNG", 4));
    names_["empty"] = Value::Bytes("");
    names_["flag"] = Value::Bool(true);
    // Number and enum name must equal what EnumLabel returns for rgb: enums with different names
    // compare unequal, and color == color_type::rgb would turn false.
    names_["color"] = Value::Enum(2, "png::color_type");
    names_["obj"] = Value::Handle(Value::Kind::kObject, &object_);
    names_["_io"] = Value::Handle(Value::Kind::kStream, &stream_);
    names_["arr"] = Value::Handle(Value::Kind::kArray, &array_);
  }

  bool Lookup(std::string_view name, Value* out, std::string* error) override {
    auto it = names_.find(std::string(name));
    if (it == names_.end()) {
      *error = "unknown name '" + std::string(name) + "'";
      return false;
    }
    *out = it->second;
    return true;
  }
  bool Member(const Value& object, std::string_view name, Value* out,
              std::string* error) override {
    if (object.handle == &object_ && name == "width") {
      *out = Value::Int(640);
      return true;
    }
    // obj._io shares its handle with the top-level _io, so both report position 8 of 100.
    if (object.handle == &object_ && name == "_io") {
      *out = Value::Handle(Value::Kind::kStream, &stream_);
      return true;
    }
    if (object.handle == &stream_ && (name == "pos" || name == "size" || name == "eof")) {
      *out = name == "eof" ? Value::Bool(false) : Value::Int(name == "pos" ? 8 : 100);
      return true;
    }
    *error = "no member '" + std::string(name) + "'";
    return false;
  }
  bool ArrayLength(const Value& array, int64_t* out, std::string* error) override {
    // The comma operator stores the message and then yields false.
    if (array.handle != &array_) return (*error = "not an array", false);
    *out = static_cast<int64_t>(array_.size());
    return true;
  }
  bool ArrayElement(const Value& array, int64_t index, Value* out, std::string* error) override {
    if (array.handle != &array_) return (*error = "not an array", false);
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int64_t>(array_.size()))
      return (*error = "index out of range", false);
    *out = Value::Int(array_[static_cast<size_t>(index)]);
    return true;
  }
  bool EnumLabel(const std::vector<std::string>& enumPath, std::string_view label, Value* out,
                 std::string* error) override {
    std::string key;
    // Joins the path with ::, so png, color_type and the label rgb give png::color_type::rgb.
    for (const std::string& p : enumPath) key += p + "::";
    key += label;
    if (key == "color_type::rgb" || key == "png::color_type::rgb") {
      *out = Value::Enum(2, "png::color_type");
      return true;
    }
    if (key == "color_type::gray") {
      *out = Value::Enum(0, "png::color_type");
      return true;
    }
    *error = "unknown enum label '" + key + "'";
    return false;
  }
  bool SizeOfType(const std::vector<std::string>& typePath, int64_t* out,
                  std::string* error) override {
    if (typePath.size() == 1 && typePath[0] == "u4") {
      *out = 4;
      return true;
    }
    *error = "no fixed size";
    return false;
  }
  bool Cast(const Value& value, const std::vector<std::string>& typePath, Value* out,
            std::string* error) override {
    // The value goes back unchanged, so its handle still matches object_ and width is found on the
    // cast object too. An integer such as a fails the kind test.
    if (typePath.size() == 1 && typePath[0] == "header" && value.kind == Value::Kind::kObject) {
      *out = value;
      return true;
    }
    *error = "cannot cast";
    return false;
  }

 private:
  std::map<std::string, Value> names_;
  // Used for their addresses, which tell the handles apart; the integers are not read.
  int object_ = 0, stream_ = 0;
  // First, last, least and greatest differ (5, 3, 1, 9), so a mix-up among them shows in the
  // tests.
  std::vector<int64_t> array_{5, 1, 9, 3};
};

}  // namespace orvel::ksy
