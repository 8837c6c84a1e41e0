/*
 * Runs one structure export from description to JSON text: the description is loaded, a tree is
 * built over the reader's bytes, and the tree is streamed to the sink unless an earlier step
 * fails.
 */
#include "core/structure/export_command.h"

#include <cstdio>

namespace orvel::ksy {

std::string ErrorJson(std::string_view message) {
  std::string json = "{\"error\": \"";
  for (char c : message) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (b < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", b);
      json += escape;
    } else {
      json += c;
    }
  }
  json += "\"}\n";
  return json;
}

bool ExportStructure(const std::string& descriptionPath, const std::string& descriptionsFolder,
                     DescriptionFiles& files, const ByteReader& reader,
                     const std::function<bool(std::string_view)>& sink, std::string* error,
                     std::string* boundReached) {
  error->clear();
  LoadError loadError;
  std::shared_ptr<const Description> description =
      LoadDescription(descriptionPath, files, descriptionsFolder, &loadError);
  if (!description) {
    *error = loadError.Text();
    return false;
  }
  Tree tree(description, reader, Bounds{}, Retention::kRelease);
  const Node* root = tree.Root();
  if (root == nullptr) {
    *error = descriptionPath + ": the description gives no tree";
    return false;
  }
  // Checked before any output, because ExportJson would write a failed root as an error object and
  // report success.
  if (root->kind() == Node::Kind::kError) {
    *error = root->error();
    return false;
  }
  return ExportJson(tree, sink, nullptr, boundReached);
}

}  // namespace orvel::ksy
