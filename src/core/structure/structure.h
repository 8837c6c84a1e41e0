// Structure descriptions (Kaitai Struct's .ksy) read as they stand and evaluated over a file,
// without generating code.
//
// A Description is the parsed, checked description with its imports. A Tree evaluates one
// description over one ByteReader, lazily: a node's children are evaluated when something asks
// for them (ChildCount, Child, NodeAt, the export), an array knows its count when it can and
// evaluates its elements on demand, so a description over a 64 GiB file costs what is asked.
// Offsets and sizes are positions in the whole file, also inside substreams.
//
// Errors are nodes: a field that cannot be read (past the end, a failed valid, a bad
// expression, an unknown type, a bound reached) becomes a node of kind kError that says why,
// and the fields that do not depend on it still evaluate. Recursion, instance cycles and
// endless repeats stop at the Bounds, never in a hang or a stack overflow.
//
// A Tree belongs to one generation of the bytes: after an edit, make a new Tree (cheap, since
// nothing is evaluated until asked) and find the user's place again by Path. A Tree is used by
// one thread at a time; nodes stay valid for the Tree's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/structure/value.h"

namespace orvel::ksy {

// Where a Tree reads its bytes: the document's store, a file, a block in memory.
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  virtual int64_t Length() const = 0;
  // The n bytes at offset; false when they cannot be read (the range is inside Length()).
  virtual bool Read(int64_t offset, uint8_t* out, size_t n) const = 0;
};

// Reads description files, for the description itself and its imports. The Win32 layer reads
// through the platform; tests and fuzzers give texts from memory.
class DescriptionFiles {
 public:
  virtual ~DescriptionFiles() = default;
  // The whole text of the file at path; false with the reason when it cannot be read.
  virtual bool Read(const std::string& path, std::string* text, std::string* reason) = 0;
  virtual bool Exists(const std::string& path) = 0;
};

// What went wrong when a description could not be loaded: the file, the 1-based line and
// column (0 when not known) and the message. Text() is "file:line:column: message".
struct LoadError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;
  std::string Text() const;
};

class Description;  // opaque: the parsed description with its imports

// Loads the description at path. Imports: a relative one from the description's folder; an
// absolute one ("/common/vlq_base128_le") from descriptionsFolder when it is set, else from the
// nearest folder above the description that holds it (the gallery's own layout). Paths use
// either separator.
std::shared_ptr<const Description> LoadDescription(const std::string& path,
                                                   DescriptionFiles& files,
                                                   const std::string& descriptionsFolder,
                                                   LoadError* error);
// The same from a text already read (imports still go through files).
std::shared_ptr<const Description> ParseDescription(std::string_view text,
                                                    const std::string& path,
                                                    DescriptionFiles& files,
                                                    const std::string& descriptionsFolder,
                                                    LoadError* error);
// meta/id, and meta/file-extension (one or a list), lower case without the dot.
std::string DescriptionId(const Description& d);
std::vector<std::string> DescriptionExtensions(const Description& d);

// The number of an enum's label, the enum named as LeafEncoding::enumName does
// ("png::color_type"); false when there is no such enum or label.
bool EnumLabelValue(const Description& d, const std::string& enumName, const std::string& label,
                    int64_t* value);

// The bounds of one evaluation. Reaching one makes an error node that names it.
struct Bounds {
  int maxDepth = 128;                  // nesting of user types and of instance evaluations
  int64_t maxRepeat = int64_t{1} << 32;  // elements of one repeat
  int64_t maxExportNodes = int64_t{1} << 26;  // nodes the export writes
  size_t maxBytesValue = size_t{64} << 20;  // bytes one field may hold in memory (size, process)
  int64_t maxNodes = int64_t{1} << 22;  // nodes one tree holds at once (~0.4 KB each)
};

// How a leaf's bytes encode its value, for editing from the tree.
struct LeafEncoding {
  enum class Kind : uint8_t { kNone, kUnsigned, kSigned, kFloat, kBits, kString, kBytes };
  Kind kind = Kind::kNone;
  int width = 0;           // bytes of an integer or float; bits of a bit field
  bool bigEndian = false;  // integers and floats
  std::string encoding;    // strings: the encoding as the description names it
  bool terminated = false;  // strz / terminator: the size includes the terminator
  uint8_t terminator = 0;   // strings with terminated set: the terminator byte
  int padByte = -1;         // strings: pad-right's byte, -1 when the description gives none
  std::string enumName;    // set when the integer has an enum
  bool processed = false;  // the bytes went through process: not editable in place
};

class Tree;

class Node {
 public:
  enum class Kind : uint8_t { kObject, kArray, kValue, kError };
  Kind kind() const;
  const std::string& name() const;  // the field's id; "[i]" style is the caller's: index()
  int64_t index() const;            // element index in an array, else -1
  // Absolute position and size in the file; -1 for a value instance (no bytes).
  int64_t offset() const;
  int64_t size() const;
  // Depth below the root (the root is 0).
  int depth() const;
  const Node* parent() const;
  // The type as the description writes it: "u4be", "str", "chunk", "u1[]".
  const std::string& type() const;
  // kValue: the value (kBool, kInt, kFloat, kString, kBytes, kEnum).
  const Value& value() const;
  // kValue with an enum: the label of the value, or empty when it has none.
  const std::string& enumLabel() const;
  // kError: why.
  const std::string& error() const;
  const LeafEncoding& encoding() const;
  // Children of an object (its seq, then its instances) or elements of an array, evaluated on
  // first request. ChildCount of a repeat-eos array of variable-sized elements reads the
  // array through.
  int64_t ChildCount() const;
  const Node* Child(int64_t i) const;

 private:
  friend class Tree;
  friend class TreeBuilder;
  friend struct NodeData;  // the evaluator's own readers (evaluator.h)
  Node() = default;
  struct Data;
  Data* data_ = nullptr;
};

// What a Tree keeps of what it evaluated. kKeep (the pane): every node, for the tree's life.
// kRelease (an export): ExportJson lets go of each array element once it is written, so that
// the memory of an export follows the depth of the tree, not the file; a node asked for again
// is evaluated anew, and a node that something else refers to (an instance showing it, a
// parameter, an io) is kept. Nodes of a kRelease tree are only for its export.
enum class Retention : uint8_t { kKeep, kRelease };

class Tree {
 public:
  Tree(std::shared_ptr<const Description> description, const ByteReader& reader,
       Bounds bounds = {}, Retention retention = Retention::kKeep);
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const Node* Root() const;
  const Bounds& bounds() const;
  // True once the tree holds Bounds::maxNodes nodes: what is evaluated after that is an error
  // node naming the bound, and the export stops.
  bool full() const;
  // kRelease: lets go of an array element that was written (see Retention); else nothing.
  void Release(const Node* element) const;
  // The innermost node whose bytes hold offset (evaluating only along the way), or nullptr.
  const Node* NodeAt(int64_t offset) const;
  // "chunks[3].body.width" for a node, and the node of a path (nullptr when it is gone).
  std::string Path(const Node& node) const;
  const Node* Find(std::string_view path) const;
  // Leaves with bytes overlapping [from, to), in file order, for colouring: each with its
  // depth and its index among its siblings. Evaluates only what overlaps.
  void ForEachLeaf(int64_t from, int64_t to,
                   const std::function<void(const Node& leaf)>& visit) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes the JSON tree of everything (within the bounds): one object per node in the
// description's order, seq first then instances, with "name", "offset" and "size" (not for a
// value instance), "type", and one of "value" (with "enum" beside it for an enum), "fields",
// "items" or "error". Output goes to sink in pieces; progress is called now and then with the
// nodes written so far, and either returning false stops the export (false is returned).
// *boundReached (when given) is set to the message of the first error node written that names
// a bound of Bounds (the tree is then incomplete), else cleared.
bool ExportJson(const Tree& tree, const std::function<bool(std::string_view)>& sink,
                const std::function<bool(int64_t nodes)>& progress = nullptr,
                std::string* boundReached = nullptr);

}  // namespace orvel::ksy
