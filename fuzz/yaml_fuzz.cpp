// The YAML reader on arbitrary text: it must return, never crash or recurse past its bound, and
// an error must point inside the text. A tree it returns must be no deeper than the bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/structure/yaml.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

int Height(const yaml::Node& node) {
  FUZZ_CHECK(node.line >= 1 && node.column >= 1);
  FUZZ_CHECK(node.kind == yaml::Node::Kind::kSequence || node.items.empty());
  FUZZ_CHECK(node.kind == yaml::Node::Kind::kMapping || node.entries.empty());
  int height = 0;
  for (const yaml::Node& item : node.items) height = std::max(height, 1 + Height(item));
  for (const auto& entry : node.entries) height = std::max(height, 1 + Height(entry.second));
  return height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  yaml::Node root;
  yaml::ParseError error;
  if (!yaml::Parse(text, &root, &error)) {
    FUZZ_CHECK(root.kind == yaml::Node::Kind::kNull && root.items.empty() && root.entries.empty());
    FUZZ_CHECK(!error.message.empty());
    const size_t lines = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
                         static_cast<size_t>(std::count(text.begin(), text.end(), '\r'));
    FUZZ_CHECK(error.line >= 1 && static_cast<size_t>(error.line) <= lines);
    FUZZ_CHECK(error.column >= 1 && static_cast<size_t>(error.column) <= size + 1);
    return 0;
  }
  if (root.kind != yaml::Node::Kind::kNull) FUZZ_CHECK(Height(root) <= yaml::kMaxDepth + 1);
  return 0;
}
