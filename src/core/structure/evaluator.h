// The evaluator behind Tree and Node: streams, objects and arrays in evaluation, evaluated on
// demand. Internal to core/structure (structure.cpp, tree.cpp).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/structure/description_model.h"
#include "core/structure/structure.h"

namespace orvel::ksy {

// A stream: the whole file, a window of it (a field with a size), or bytes held in memory
// (after process). Positions inside are relative; fileStart maps them into the file.
struct Stream {
  int64_t fileStart = 0;
  int64_t size = 0;
  std::shared_ptr<const std::string> data;  // processed bytes; null: the file's bytes
  int64_t dataStart = 0;                    // where position 0 is in data
};

// A reading position with the bit reader's state.
struct Cursor {
  int64_t pos = 0;
  int bitsLeft = 0;
  uint64_t bits = 0;
};

struct ArrState;
class TreeBuilder;

// One user-type object.
struct ObjState {
  const TypeSpec* type = nullptr;
  ObjState* parent = nullptr;
  Node* node = nullptr;
  const Stream* io = nullptr;
  int64_t start = 0;  // relative to io
  Cursor cur;         // where reading continues; after the seq, its end
  Cursor* live = nullptr;  // another cursor reading io just now (see LiveCursor)
  std::vector<Value> params;
  int depth = 0;
  int endian = 0;  // 1 le, 2 be, 0 undecided (endianError says why)
  std::string endianError;
  bool bitLe = false;
  const std::string* encoding = nullptr;  // the default encoding of strings
  enum class Seq : uint8_t { kNotStarted, kInProgress, kDone } seq = Seq::kNotStarted;
  bool sized = false;       // a substream given by the caller: the node's size is known
  std::vector<Node*> fields;        // per seq attr; nullptr: absent or not read yet
  size_t fieldsDone = 0;  // seq fields are read in order: those below this are done
  std::vector<Node*> instances;     // per instance attr
  std::vector<uint8_t> instanceState;  // 0 not evaluated, 1 in evaluation, 2 done
  std::string lost;  // set when the object's end is unknown (a field failed), with why
  bool listed = false;
  std::vector<Node*> children;
  Stream* ownStream = nullptr;  // the substream made for this object, let go with it
};

// One array of a repeat.
struct ArrState {
  const Attr* attr = nullptr;
  ObjState* owner = nullptr;
  Node* node = nullptr;
  const Stream* io = nullptr;
  Cursor start;
  Cursor next;  // sequential arrays: where the next element starts
  int64_t count = -1;     // known count (direct arrays, or after the last element)
  int64_t elementSize = -1;  // >= 0: element i is at start + i * elementSize
  bool done = false;
  bool released = false;  // the export lets go of its elements
  std::vector<Node*> elements;                // sequential; nullptr: let go, read again from starts
  std::vector<Cursor> starts;                 // sequential: where each element starts
  std::unordered_map<int64_t, Node*> direct;  // direct
  Node* overflow = nullptr;  // the element shown once the tree is full
  std::vector<Node*> window;  // released: the last elements written or read again, kept a while
};

}  // namespace orvel::ksy

// Node's data, defined here so that the evaluator can fill it.
struct orvel::ksy::Node::Data {
  Node self;  // the node handed out, pointing back here
  TreeBuilder* tb = nullptr;
  Node::Kind kind = Node::Kind::kValue;
  bool valueInstance = false;
  bool lazyPending = false;  // a bytes leaf read when its value is first asked for
  bool pinned = false;  // something outside holds this node or one below it: never let go
  bool held = false;    // something outside holds this node and so all below it
  int depth = 0;
  const std::string* name = nullptr;  // held by the description
  const std::string* type = nullptr;  // held by the description or the tree's table of texts
  const std::string* enumLabel = nullptr;  // held by the description
  int64_t index = -1;
  int64_t offset = -1;
  int64_t size = -1;
  const Node* parent = nullptr;
  Value value;
  std::string error;
  // The leaf's encoding in a few bytes; the full LeafEncoding is made when asked for.
  struct {
    LeafEncoding::Kind kind = LeafEncoding::Kind::kNone;
    uint8_t width = 0;
    bool bigEndian = false, terminated = false, processed = false;
    uint8_t terminator = 0;  // strings: the terminator byte, and pad-right's (-1: none)
    int16_t padByte = -1;
    const std::string* encoding = nullptr;
    const std::string* enumName = nullptr;
  } enc;
  std::unique_ptr<LeafEncoding> encodingFull;
  ObjState* obj = nullptr;
  ArrState* arr = nullptr;
  const Stream* lazyIo = nullptr;
  int64_t lazyPos = 0;
  std::vector<Node*> items;  // a value instance's array of computed values
};

namespace orvel::ksy {
// The data behind a node, for the readers inside core/structure (the export) that read many
// nodes and would otherwise call an accessor per field.
struct NodeData {
  static const auto& Of(const Node& n) { return *n.data_; }
};
}  // namespace orvel::ksy
