// Fuzzes the structure evaluator with a description and data together: the input up to the
// first NUL byte is the description's text, the rest is the file it is evaluated over. Tight
// bounds keep each run short; every query must finish and agree with the export.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/structure/structure.h"
#include "fuzz_check.h"

namespace {

class NoImports : public orvel::ksy::DescriptionFiles {
 public:
  bool Read(const std::string&, std::string*, std::string* reason) override {
    *reason = "no imports here";
    return false;
  }
  bool Exists(const std::string&) override { return false; }
};

class Bytes : public orvel::ksy::ByteReader {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Length() const override { return static_cast<int64_t>(size_); }
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    FUZZ_CHECK(offset >= 0 && static_cast<uint64_t>(offset) + n <= size_);
    std::memcpy(out, data_ + offset, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t textSize = nul ? static_cast<size_t>(nul - data) : size;
  std::string_view text(reinterpret_cast<const char*>(data), textSize);
  const uint8_t* bytes = nul ? nul + 1 : data + size;
  size_t byteCount = static_cast<size_t>(data + size - bytes);

  NoImports files;
  orvel::ksy::LoadError error;
  auto description = orvel::ksy::ParseDescription(text, "fuzz.ksy", files, "", &error);
  if (!description) {
    FUZZ_CHECK(!error.message.empty());
    return 0;
  }
  Bytes reader(bytes, byteCount);
  orvel::ksy::Bounds bounds;
  bounds.maxDepth = 24;
  bounds.maxRepeat = 2048;
  bounds.maxExportNodes = 20000;
  bounds.maxBytesValue = 1 << 20;
  bounds.maxNodes = 50000;
  {
    orvel::ksy::Tree tree(description, reader, bounds);
    std::string json, bound;
    const bool whole = orvel::ksy::ExportJson(tree, [&](std::string_view piece) {
      json += piece;
      return json.size() < (size_t{64} << 20);
    }, nullptr, &bound);
    FUZZ_CHECK(!json.empty() && json[0] == '{');
    // An export that lets go of what it wrote gives the same tree.
    orvel::ksy::Tree released(description, reader, bounds, orvel::ksy::Retention::kRelease);
    std::string again;
    orvel::ksy::ExportJson(released, [&](std::string_view piece) {
      again += piece;
      return again.size() < (size_t{64} << 20);
    });
    if (whole && bound.empty()) FUZZ_CHECK(again == json);
  }
  // A fresh tree asked in another order: offsets first, then paths back to the nodes.
  orvel::ksy::Tree tree(description, reader, bounds);
  for (int64_t offset : {int64_t{0}, static_cast<int64_t>(byteCount / 2), static_cast<int64_t>(byteCount) - 1}) {
    const orvel::ksy::Node* n = tree.NodeAt(offset);
    if (!n) continue;
    FUZZ_CHECK(n->offset() <= offset);
    std::string path = tree.Path(*n);
    FUZZ_CHECK(tree.Find(path) != nullptr);
  }
  tree.ForEachLeaf(0, static_cast<int64_t>(byteCount), [](const orvel::ksy::Node& leaf) {
    FUZZ_CHECK(leaf.kind() == orvel::ksy::Node::Kind::kValue || leaf.kind() == orvel::ksy::Node::Kind::kError);
  });
  return 0;
}
