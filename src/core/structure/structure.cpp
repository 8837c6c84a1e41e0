// The evaluator of structure descriptions: objects, arrays and leaves read from a ByteReader on
// demand, with errors as nodes and every recursion bounded.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <zlib.h>

#include "core/structure/evaluator.h"
#include "core/structure/encodings.h"

namespace orvel::ksy {

namespace {

// Evaluates a parsed description against a byte source on demand: opening a tree creates a root
// node and its object state, and fields, instances and elements are read when a child, a size or
// an expression asks for them. Expressions call back into the builder through a scope, so
// evaluating one field can start the reading of another object; progress marks on seqs and
// instances turn such loops into errors. Positions travel in a cursor passed by reference, so the
// fields of a seq must be read in order, while arrays with a fixed element size jump straight to
// an element. Nodes, objects, arrays and streams come from pools owned by the builder and are used
// again after a release.
const std::string kNoText;
const std::string kBytesText = "bytes";

// The value is shifted as an unsigned number so that zeros come in from the left and the loop also
// ends for negative input: 26 gives 0x1A and -1 gives 0xFFFFFFFFFFFFFFFF. Testing at the end of
// the loop makes 0 come out as 0x0.
std::string Hex(int64_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  uint64_t u = static_cast<uint64_t>(v);
  do {
    s.insert(s.begin(), digits[u & 15]);
    u >>= 4;
  } while (u);
  return "0x" + s;
}

// Renders a value for error messages. An integer marked unsigned is printed from its 64-bit
// pattern, so a stored -1 appears as 18446744073709551615. Bytes are shown as decimals and cut
// after 16 of them; objects, arrays and streams share the default text.
std::string ValueText(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kBool: return v.i ? "true" : "false";
    case Value::Kind::kInt:
      return v.unsignedInt ? std::to_string(static_cast<uint64_t>(v.i)) : std::to_string(v.i);
    case Value::Kind::kEnum: return std::to_string(v.i);
    case Value::Kind::kFloat: return std::to_string(v.f);
    case Value::Kind::kString: return "\"" + v.s + "\"";
    case Value::Kind::kBytes: {
      std::string s = "[";
      for (size_t i = 0; i < v.s.size() && i < 16; ++i) {
        if (i) s += ", ";
        s += std::to_string(static_cast<uint8_t>(v.s[i]));
      }
      return s + (v.s.size() > 16 ? ", ...]" : "]");
    }
    default: return "(no value)";
  }
}

// The width in bytes of a built-in number type ("u4", "s2be", "f8le"), with its letter
// (u, s or f) in *letter; 0 for any other name.
int NumberTypeWidth(const std::string& name, char* letter) {
  std::string core = name;
  // The suffix is cut only from names longer than two characters, which leaves a letter and a
  // digit: "u4le" becomes "u4" and gives 4, while "u3" gives 0 because of its digit and "u48"
  // because of its length.
  if (core.size() > 2 && (core.ends_with("le") || core.ends_with("be"))) core.resize(core.size() - 2);
  if (core.size() != 2) return 0;
  // *letter is written for two-character names, even those refused below, and left alone for names
  // of another length, so callers should look at it only when the width is not 0.
  int w = core[1] - '0';
  bool ok = (core[0] == 'u' || core[0] == 's') ? (w == 1 || w == 2 || w == 4 || w == 8)
                                               : core[0] == 'f' && (w == 4 || w == 8);
  *letter = core[0];
  return ok ? w : 0;
}

// Objects of one kind, made once and used again: each one let go (Give) serves a later Take
// as its last use left it, for the caller to set.
template <typename T>
class Pool {
 public:
  // The object let go last is handed out first, with its old contents. *fresh tells a newly built
  // object from a used one, which lets NewNode set the links that survive reuse just once.
  T* Take(bool* fresh = nullptr) {
    if (fresh) *fresh = free_.empty();
    if (free_.empty()) return &all_.emplace_back();
    T* t = free_.back();
    free_.pop_back();
    return t;
  }
  void Give(T* t) { free_.push_back(t); }

 private:
  // A deque, because growing at its end leaves the addresses of earlier elements valid; the
  // pointers handed out and those kept in free_ depend on that. Objects are destroyed with the
  // pool, not when they are given back.
  std::deque<T> all_;
  std::vector<T*> free_;
};

}  // namespace

// Owns everything a tree points to: the pools, the texts and the root. Nodes keep a plain pointer
// back to it, so they can be used only while it lives and it must stay at one address.
class TreeBuilder {
 public:
  TreeBuilder(std::shared_ptr<const Description> d, const ByteReader& r, Bounds b)
      : description_(std::move(d)), reader_(r), bounds_(b) {
    // A negative length counts as an empty stream. This is set before a root is made, because both
    // kinds of root refer to rootStream_.
    rootStream_.size = std::max<int64_t>(0, reader_.Length());
    if (!description_ || description_->files.empty()) {
      // A missing or empty description still gives a root, an error node, so callers of Root()
      // need no null check.
      root_ = ErrorNode(nullptr, kNoText, -1, 0, &rootStream_, 0, "no description");
      return;
    }
    const TypeSpec* top = &description_->main()->top;
    // The root is not marked as sized: its size stays unknown until Size or a child request runs
    // its seq, and is then the number of bytes the seq took, not the length of the stream.
    root_ = NewNode(nullptr, top->name, -1, top->name);
    rootObj_ = NewObj(top, nullptr, &rootStream_, Cursor{}, root_, 0);
    root_->data_->offset = 0;
  }

  const Bounds& bounds() const { return bounds_; }
  // Counts the nodes alive now, not all that were ever made, so a release makes room again. Error
  // nodes that report the bound are still created, so the count can go somewhat past it.
  bool full() const { return liveNodes_ >= bounds_.maxNodes; }
  std::string FullError() const {
    return "the tree passes the bound of " + std::to_string(bounds_.maxNodes) + " evaluated nodes (maxNodes)";
  }
  Node* root() const { return root_; }

  // ---- node access (Node's accessors come here) ----
  int64_t Size(const Node* n) {
    Node::Data* d = n->data_;
    // An unsized object learns its size by running its seq, which stores it at the end. A sized
    // one got it from its extent and is answered without reading its fields. While the seq is
    // still running, ParseSeq returns at once and the size held so far is the answer.
    if (d->kind == Node::Kind::kObject && d->obj && !d->obj->sized && d->size < 0) ParseSeq(d->obj);
    return d->size;
  }
  const Value& ValueOf(const Node* n) {
    Node::Data* d = n->data_;
    if (d->lazyPending) {
      // Cleared before the read, so a failed read is not tried again. Since the failure changes
      // the node's kind, code that needs both the value and the kind must look at the kind after
      // this call, as Result does.
      d->lazyPending = false;
      std::string err;
      // Read in place: a pooled node keeps the capacity of its last bytes.
      if (!ReadRaw(d->lazyIo, d->lazyPos, d->size, &d->value.s, &err)) {
        // The reader failed on bytes inside the file: the leaf becomes the error it is.
        d->kind = Node::Kind::kError;
        d->error = err;
      }
    }
    return d->value;
  }
  int64_t ChildCount(const Node* n) {
    Node::Data* d = n->data_;
    if (d->kind == Node::Kind::kObject) return static_cast<int64_t>(List(d->obj).size());
    if (d->kind == Node::Kind::kArray) {
      // An array node without an array state shows a list computed by an expression; its children
      // are the nodes in items.
      if (!d->arr) return static_cast<int64_t>(d->items.size());
      return ArrayCount(d->arr);
    }
    return 0;
  }
  const Node* Child(const Node* n, int64_t i) {
    Node::Data* d = n->data_;
    if (i < 0) return nullptr;
    if (d->kind == Node::Kind::kObject) {
      const auto& c = List(d->obj);
      return i < static_cast<int64_t>(c.size()) ? c[i] : nullptr;
    }
    if (d->kind == Node::Kind::kArray) {
      if (!d->arr) return i < static_cast<int64_t>(d->items.size()) ? d->items[i] : nullptr;
      return Element(d->arr, i);
    }
    return nullptr;
  }

  // The children of an object: its seq fields that are present, then its instances.
  const std::vector<Node*>& List(ObjState* o) {
    if (o->listed) return o->children;
    if (o->seq == ObjState::Seq::kInProgress) return o->children;  // asked from inside: none yet
    // The seq runs before the instances. Every instance has to be evaluated too, because an absent
    // one gives nullptr and only evaluation can tell.
    ParseSeq(o);
    for (size_t i = 0; i < o->type->instances.size(); ++i) Instance(o, i);
    o->listed = true;
    // Absent entries are skipped, so a child's index is not its index in the seq: with fields a, b
    // and c where b is absent, child 1 is c.
    for (Node* f : o->fields) {
      if (f) o->children.push_back(f);
    }
    for (Node* f : o->instances) {
      if (f) o->children.push_back(f);
    }
    return o->children;
  }

  // ---- arrays ----
  int64_t ArrayCount(ArrState* a) {
    // elementSize >= 0 marks a direct array, whose count was worked out in Field without reading
    // an element. Any other array has to be read to its end to be counted, and an error element
    // that closes it counts as well.
    if (a->elementSize >= 0) return a->count;
    while (!a->done) NextElement(a);
    return static_cast<int64_t>(a->elements.size());
  }
  Node* Element(ArrState* a, int64_t i) {
    // i must not be negative: it is not tested here, and the callers either reject negative
    // indexes or count up from 0.
    if (a->elementSize >= 0) {
      if (i >= a->count) return nullptr;
      auto it = a->direct.find(i);
      if (it != a->direct.end()) return it->second;
      // The overflow node is not entered in direct, so the same index is read properly if it is
      // asked for again after a release has made room.
      if (full()) {
        // One error node stands for every element the tree has no room for.
        if (!a->overflow) a->overflow = ErrorNode(a->node, a->attr->id, i, a->start.pos, a->io, 0, FullError());
        return a->overflow;
      }
      Cursor c = a->start;
      // The position follows from the index alone: with a start of 100 and elements of 4 bytes,
      // element 3 begins at 112, and elements 0 to 2 need not be read.
      c.pos += i * a->elementSize;
      bool known = true;
      Node* e = ReadOne(a->owner, *a->attr, a->io, c, i, a->node, &known);
      a->direct[i] = e;
      if (a->released) a->window.push_back(e);  // read again after its release
      return e;
    }
    while (static_cast<int64_t>(a->elements.size()) <= i && !a->done) NextElement(a);
    // The loop above stops either when element i exists or when the array has ended short of it.
    if (i >= static_cast<int64_t>(a->elements.size())) return nullptr;
    if (!a->elements[i]) {
      // Let go after the export wrote it, and asked for again: read anew where it started.
      Cursor c = a->starts[i];
      // starts has one entry for each entry of elements, which is what makes reading an element
      // again possible without going through those before it.
      bool known = true;
      LiveCursor live(a->owner, a->io, &c);
      a->elements[i] = ReadOne(a->owner, *a->attr, a->io, c, i, a->node, &known);
      a->window.push_back(a->elements[i]);
    }
    return a->elements[i];
  }
  // Reads the next element of a sequential array, or marks the array done where it ends.
  void NextElement(ArrState* a) {
    const Attr& attr = *a->attr;
    int64_t index = static_cast<int64_t>(a->elements.size());
    // Tested before anything is read, so a count of 0 ends the array with no elements.
    if (attr.repeat == Attr::Repeat::kExpr && index >= a->count) {
      a->done = true;
      return;
    }
    if (attr.repeat == Attr::Repeat::kEos && a->next.pos >= a->io->size) {
      a->done = true;
      return;
    }
    // Bounds repeats whose length is not known in advance. The reason is stored as one more
    // element, so with a bound of 1000 the elements 0 to 999 are real and element 1000 is the
    // error.
    if (index >= bounds_.maxRepeat) {
      a->starts.push_back(a->next);
      a->elements.push_back(ErrorNode(a->node, attr.id, index, a->next.pos, a->io, 0,
                                      "the repeat passes the bound of " +
                                          std::to_string(bounds_.maxRepeat) +
                                          " elements (maxRepeat)"));
      a->done = true;
      return;
    }
    Cursor c = a->next;
    bool known = true;
    Node* e;
    // The start is saved before ReadOne moves c. At every return from this function starts and
    // elements have the same length; Element relies on this when it reads a released element
    // again.
    a->starts.push_back(c);
    {
      LiveCursor live(a->owner, a->io, &c);
      e = ReadOne(a->owner, attr, a->io, c, index, a->node, &known);
    }
    a->elements.push_back(e);
    // Leftover bits count as progress: a one-bit element taken from a byte already read leaves pos
    // unchanged but lowers bitsLeft.
    bool progressed = c.pos != a->next.pos || c.bitsLeft != a->next.bitsLeft;
    a->next = c;
    // a->next was moved first, so _io.pos and _io.eof in the repeat-until expression show the
    // position after the element just read.
    LiveCursor live(a->owner, a->io, &a->next);
    // When the end of an element is not known, the start of the next one is not known either, so
    // the array stops here with the failed element as its last.
    if (!known) {
      a->done = true;
      return;
    }
    if (attr.repeat == Attr::Repeat::kUntil) {
      // e is not null here, because ReadOne returns nullptr only for an index below zero. elem
      // must outlive the evaluation, since the context keeps a pointer to it.
      Value elem = NodeValue(e);
      Value result;
      std::string err;
      // As in the code the language's compiler generates, _index in repeat-until already
      // counts the element just read.
      Context ctx{a->owner, &elem, index + 1};
      // Without an answer it is not known whether more elements follow, so the array ends with an
      // error element behind the one that was read: if element 4 was read, the error is element 5.
      if (!Eval(*attr.repeatUntil, ctx, &result, &err)) {
        a->starts.push_back(a->next);
        a->elements.push_back(ErrorNode(a->node, attr.id, index + 1, a->next.pos, a->io, 0,
                                        "repeat-until: " + err));
        a->done = true;
        return;
      }
      if (result.kind == Value::Kind::kBool && result.i) {
        a->done = true;
        return;
      }
    }
    // A counted repeat is left out because its count ends it, so three empty elements are allowed
    // there. For until and eos, an element that moved neither bytes nor bits would be read again
    // at the same place up to maxRepeat.
    if (!progressed && attr.repeat != Attr::Repeat::kExpr) {
      a->starts.push_back(a->next);
      a->elements.push_back(ErrorNode(a->node, attr.id, index + 1, a->next.pos, a->io, 0,
                                      "element [" + std::to_string(index) +
                                          "] read no bytes, so the repeat would never end"));
      a->done = true;
    }
  }

  // While a cursor other than the object's own reads its stream (array elements, an
  // instance at its pos), _io.pos and _io.eof of the object follow that cursor.
  struct LiveCursor {
    ObjState* o;
    Cursor* saved;
    bool set;
    // Takes effect only when the stream being read is the object's own; an instance that reads
    // another stream leaves _io.pos alone. The previous cursor is remembered and put back on
    // destruction, so nested uses unwind in order. *c must outlive this object.
    LiveCursor(ObjState* obj, const Stream* io, Cursor* c) : o(obj), saved(obj->live), set(io == obj->io) {
      if (set) o->live = c;
    }
    ~LiveCursor() {
      if (set) o->live = saved;
    }
  };

  // ---- expressions ----
  struct Context {
    ObjState* obj;
    // Borrowed for the time of the evaluation; null where _ has no meaning.
    const Value* underscore;
    int64_t index;  // -1: no _index
  };
  // Defined below the class because it builds an EvalScope, which in turn calls the methods here.
  bool Eval(const Expr& e, const Context& ctx, Value* out, std::string* error);

  // Objects and arrays reach expressions as handles to their state, not as copies, so using one in
  // an expression reads nothing by itself. An error node gives an empty value; callers that must
  // tell the two apart go through Result.
  Value NodeValue(const Node* n) {
    Node::Data* d = n->data_;
    switch (d->kind) {
      case Node::Kind::kObject: return Value::Handle(Value::Kind::kObject, d->obj);
      case Node::Kind::kArray:
        if (!d->arr) return d->value;
        return Value::Handle(Value::Kind::kArray, d->arr);
      case Node::Kind::kValue: return ValueOf(n);
      default: return Value{};
    }
  }

  // A field of o by index: its value, evaluating o's seq when it has not started.
  bool FieldValue(ObjState* o, size_t i, Value* out, std::string* error) {
    if (o->seq == ObjState::Seq::kNotStarted) ParseSeq(o);
    // While the seq is running, only the fields before the current one have values: an expression
    // in field 2 can use fields 0 and 1, whereas naming field 2 or 3 ends here. This is also what
    // stops a field from depending on itself.
    if (i >= o->fieldsDone) {
      *error = "field " + o->type->seq[i].id + " is not read yet";
      return false;
    }
    return Result(o->fields[i], "field " + o->type->seq[i].id, out, error);
  }
  // The value of a node for an expression: none for an absent one, false for an error.
  bool Result(const Node* n, const std::string& what, Value* out, std::string* error) {
    if (!n) {
      *out = Value{};
      return true;
    }
    *out = NodeValue(n);  // a waiting leaf is read here, and may fail
    if (n->data_->kind == Node::Kind::kError) {
      *error = what + " failed: " + n->data_->error;
      return false;
    }
    return true;
  }
  bool InstanceValue(ObjState* o, size_t i, Value* out, std::string* error) {
    // State 1 means the instance is being evaluated further up the call chain. It is caught here
    // because Instance would create an error node for it that no object holds.
    if (o->instanceState[i] == 1) {
      *error = "instance " + o->type->instances[i].id + " depends on itself";
      return false;
    }
    return Result(Instance(o, i), "instance " + o->type->instances[i].id, out, error);
  }
  bool Name(ObjState* o, std::string_view name, Value* out, std::string* error) {
    const TypeSpec* t = o->type;
    // The first match wins, in the order parameters, seq fields, instances, built-in names, so a
    // parameter hides a field of the same id.
    for (size_t i = 0; i < t->params.size(); ++i) {
      if (t->params[i].id == name) {
        *out = i < o->params.size() ? o->params[i] : Value{};
        return true;
      }
    }
    for (size_t i = 0; i < t->seq.size(); ++i) {
      if (t->seq[i].id == name) return FieldValue(o, i, out, error);
    }
    for (size_t i = 0; i < t->instances.size(); ++i) {
      if (t->instances[i].id == name) return InstanceValue(o, i, out, error);
    }
    // The stream handle carries the object and not its Stream, because pos and eof depend on the
    // object's cursor. StreamMember and EvalInstance cast it back accordingly.
    if (name == "_io") {
      *out = Value::Handle(Value::Kind::kStream, o);
      return true;
    }
    if (name == "_root") {
      *out = Value::Handle(Value::Kind::kObject, rootObj_);
      return true;
    }
    if (name == "_parent") {
      if (!o->parent) {
        *error = "_parent of the root";
        return false;
      }
      *out = Value::Handle(Value::Kind::kObject, o->parent);
      return true;
    }
    if (name == "_sizeof") {
      // A sized object knows its size from its extent, even while its fields are being read. For
      // any other the size is what its seq takes, so there is no answer until the seq is done.
      if (o->seq != ObjState::Seq::kDone && !o->sized) {
        *error = "_sizeof of an object still being read";
        return false;
      }
      if (o->seq == ObjState::Seq::kNotStarted) ParseSeq(o);
      *out = Value::Int(o->node ? o->node->data_->size : o->cur.pos - o->start);
      return true;
    }
    *error = "unknown name '" + std::string(name) + "' in " + t->name;
    return false;
  }
  bool StreamMember(ObjState* o, std::string_view name, Value* out, std::string* error) {
    // The live cursor is set while an array element or a positioned instance is read from the
    // object's own stream; otherwise the cursor of the seq counts. eof also wants no leftover
    // bits: after a 4-bit field in the last byte pos equals size, but four bits remain.
    const Cursor& c = o->live ? *o->live : o->cur;
    if (name == "pos") *out = Value::Int(c.pos);
    else if (name == "size") *out = Value::Int(o->io->size);
    else if (name == "eof") *out = Value::Bool(c.pos >= o->io->size && c.bitsLeft == 0);
    else {
      *error = "a stream has pos, size and eof, not " + std::string(name);
      return false;
    }
    return true;
  }

  // value.as<type>: a type-level cast, as in the reference's generated parsers: numbers keep
  // their value (to f4/f8 they become floats, so that division is a float's), and a user type
  // accepts an object as it is.
  bool CastTo(ObjState* o, const Value& v, const std::vector<std::string>& path, Value* out,
              std::string* error) {
    // Only a path of a single name can be a built-in type; a longer one goes straight to the
    // lookup of user types.
    if (path.size() == 1) {
      const std::string& core = path[0];
      bool number = v.kind == Value::Kind::kInt || v.kind == Value::Kind::kEnum || v.kind == Value::Kind::kBool;
      char letter = 0;
      int width = NumberTypeWidth(core, &letter);
      // A cast to an integer type checks the kind and passes the value on unchanged, without
      // narrowing it: 300 cast to u1 stays 300.
      if (width && letter != 'f') {
        if (!number && v.kind != Value::Kind::kFloat) {
          *error = "cannot cast a " + KindName(v) + " to " + path[0];
          return false;
        }
        *out = v;
        return true;
      }
      if (width) {
        // Reached for f4 and f8 only. A value marked unsigned is converted through uint64_t, since
        // otherwise numbers from 2^63 upwards would turn negative.
        if (v.kind == Value::Kind::kFloat) *out = v;
        else if (number) *out = Value::Float(v.unsignedInt ? static_cast<double>(static_cast<uint64_t>(v.i))
                                                           : static_cast<double>(v.i));
        else {
          *error = "cannot cast a " + KindName(v) + " to " + path[0];
          return false;
        }
        return true;
      }
      if (core == "str" || core == "bytes" || core == "bool") {
        *out = v;
        return true;
      }
    }
    if (!ResolveType(o->type, path)) {
      *error = "unknown type " + path.back();
      return false;
    }
    if (v.kind != Value::Kind::kObject) {
      *error = "cannot cast a " + KindName(v) + " to type " + path.back();
      return false;
    }
    *out = v;
    return true;
  }

  const TypeSpec* TypeOf(ObjState* o) const { return o->type; }
  const EnumSpec* FindEnum(const TypeSpec* from, const std::vector<std::string>& path) {
    return ResolveEnum(from, path);
  }
  bool SizeOf(const TypeSpec* from, const std::vector<std::string>& path, int64_t* out,
              std::string* error) {
    char letter = 0;
    // Built-in number names are tried first, so sizeof<u4> is 4 without any lookup of types.
    if (path.size() == 1 && NumberTypeWidth(path[0], &letter)) {
      *out = NumberTypeWidth(path[0], &letter);
      return true;
    }
    const TypeSpec* t = ResolveType(from, path);
    if (!t) {
      *error = "unknown type " + path.back();
      return false;
    }
    // A negative fixedSize means that the type has none; 0 is a proper answer.
    if (t->fixedSize < 0) {
      *error = "type " + t->name + " has no fixed size";
      return false;
    }
    *out = t->fixedSize;
    return true;
  }

 private:
  friend class Tree;

  // Names and types repeat across nodes: each text is held once.
  const std::string* Intern(const std::string& text) { return &*strings_.insert(text).first; }

  // A node named by a text of the description (an id), of a type held by the description or
  // by the table of texts: both outlive the node.
  Node* NewNode(const Node* parent, const std::string& name, int64_t index, const std::string& type) {
    bool fresh = false;
    Node::Data* d = datas_.Take(&fresh);
    ++liveNodes_;
    // These two links stay the same for the life of the pooled node, so they are set once, and
    // Free leaves them alone.
    if (fresh) {
      d->self.data_ = d;
      d->tb = this;
    }
    Node* n = &d->self;
    d->parent = parent;
    // Only the addresses of name and type are kept, so a temporary string must not be passed here;
    // texts put together at run time go through Intern first.
    d->name = &name;
    d->index = index;
    d->type = &type;
    d->depth = parent ? parent->data_->depth + 1 : 0;
    return n;
  }
  // pos is relative to io and is turned into a file offset here: a stream that starts at 1000 and
  // a pos of 20 give 1020. The default type text has static storage, so its address can be kept by
  // the node.
  Node* ErrorNode(const Node* parent, const std::string& name, int64_t index, int64_t pos,
                  const Stream* io, int64_t size, const std::string& why,
                  const std::string& type = kNoText) {
    Node* n = NewNode(parent, name, index, type);
    n->data_->kind = Node::Kind::kError;
    n->data_->offset = io->fileStart + pos;
    n->data_->size = size;
    n->data_->error = why;
    return n;
  }
  ObjState* NewObj(const TypeSpec* t, ObjState* parent, const Stream* io, Cursor cur, Node* node,
                   int depth) {
    // A pooled state was reset when it was freed, so only what depends on the new use is set.
    // Endianness and encoding are left for Settle.
    ObjState* o = objs_.Take();
    o->type = t;
    o->parent = parent;
    o->io = io;
    o->start = cur.pos;
    // A copy: the object moves its own cursor, and a caller that needs the end position has to
    // take it back from cur, as ReadOne does.
    o->cur = cur;
    o->node = node;
    o->depth = depth;
    o->fields.assign(t->seq.size(), nullptr);
    o->instances.assign(t->instances.size(), nullptr);
    o->instanceState.assign(t->instances.size(), 0);
    if (node) {
      node->data_->kind = Node::Kind::kObject;
      node->data_->obj = o;
    }
    return o;
  }
  // With data set, bytes come from memory at dataStart + pos; without it, from the file at
  // fileStart + pos. fileStart is needed in both cases, for the offsets shown on nodes.
  Stream* NewStream(int64_t fileStart, int64_t size, std::shared_ptr<const std::string> data,
                          int64_t dataStart) {
    Stream* s = streams_.Take();
    *s = Stream{fileStart, size, std::move(data), dataStart};
    return s;
  }

 public:
  // Lets go of element n of an array and everything below it, once the last kWindow elements
  // written after it are written too (expressions mostly look back a few elements), together
  // with the elements read again after their release. An element that something outside
  // holds part of (pinned) is kept. Its array forgets it, and asking for it again evaluates
  // it anew. The pooled memory is kept for the next nodes, with the capacity of their texts
  // and lists.
  void Release(Node* n) {
    Node::Data* d = n->data_;
    if (!d->parent) return;
    Node::Data* p = d->parent->data_;
    // Only elements of an array with a state can be let go. Plain fields, the root and the nodes
    // of computed values pass through without effect.
    if (p->kind != Node::Kind::kArray || !p->arr || d->index < 0 || d->valueInstance) return;
    ArrState* a = p->arr;
    a->released = true;
    a->window.push_back(n);
    if (a->window.size() <= kWindow) return;
    // With a window of 8, the ninth element written makes drop 1 and the first one goes. An
    // element that LetGo refuses leaves the window as well and stays in its array.
    const size_t drop = a->window.size() - kWindow;
    for (size_t k = 0; k < drop; ++k) LetGo(a, a->window[k]);
    a->window.erase(a->window.begin(), a->window.begin() + static_cast<std::ptrdiff_t>(drop));
  }

 private:
  static constexpr size_t kWindow = 8;
  void LetGo(ArrState* a, Node* n) {
    Node::Data* d = n->data_;
    if (d->pinned) return;
    // held marks a node that something outside shows or refers to directly. Anything below such a
    // node can be reached from there, so its elements are kept even though they carry no mark
    // themselves.
    for (const Node* up = d->parent; up; up = up->data_->parent)
      if (up->data_->held) return;
    if (a->elementSize >= 0) {
      auto it = a->direct.find(d->index);
      // An element can be in the window twice, once from being read again and once from being
      // written. The slot must still hold this very node; if it is empty or holds another, the
      // entry does nothing.
      if (it == a->direct.end() || it->second != n) return;
      a->direct.erase(it);
    } else {
      if (d->index >= static_cast<int64_t>(a->elements.size()) || a->elements[d->index] != n) return;
      a->elements[d->index] = nullptr;
    }
    // Done last, after the array has forgotten the node, so no slot points to memory that has gone
    // back to the pool.
    Free(d);
  }

  // Marks n and its ancestors as held from outside, so that no release takes them.
  static void Pin(const Node* n) {
    if (!n) return;
    // held is set on n alone, while pinned is set on n and all its ancestors. The climb stops at
    // the first pinned node, because everything above that one was pinned when it was.
    n->data_->held = true;
    for (; n && !n->data_->pinned; n = n->data_->parent) n->data_->pinned = true;
  }
  void PinValue(const Value& v) {
    // A value kept after its evaluation, such as an argument of a type or the stream of an
    // instance, holds a bare pointer to a pooled state. Pinning the node keeps a release from
    // handing that state to another owner.
    if (!v.handle) return;
    if (v.kind == Value::Kind::kObject || v.kind == Value::Kind::kStream) Pin(static_cast<const ObjState*>(v.handle)->node);
    else if (v.kind == Value::Kind::kArray) Pin(static_cast<const ArrState*>(v.handle)->node);
  }
  void Free(Node::Data* d) {
    if (!d->valueInstance) {
      // A value instance shows another node's object or array: it does not own them.
      if (d->obj) FreeObj(d->obj);
      if (d->arr) FreeArr(d->arr);
    }
    // The items are nodes made for this one and are freed with it. They are value instances, so
    // the objects and arrays they show stay untouched.
    for (Node* item : d->items) Free(item->data_);
    d->kind = Node::Kind::kValue;
    // NewNode sets only parent, name, index, type and depth. Whatever else a node holds must be
    // back at its default here, or the next use of the pooled node would show traces of this one;
    // a new member of Node::Data needs the same treatment.
    d->valueInstance = d->lazyPending = d->pinned = d->held = false;
    d->enumLabel = nullptr;
    d->offset = d->size = -1;
    d->value.kind = Value::Kind::kNone;
    d->value.unsignedInt = false;
    d->value.s.clear();
    d->value.enumName.clear();
    d->value.handle = nullptr;
    d->value.list.reset();
    d->error.clear();
    d->enc = {};
    d->encodingFull.reset();
    d->obj = nullptr;
    d->arr = nullptr;
    d->lazyIo = nullptr;
    d->items.clear();
    --liveNodes_;
    datas_.Give(d);
  }
  void FreeObj(ObjState* o) {
    for (Node* f : o->fields)
      if (f) Free(f->data_);
    for (size_t i = 0; i < o->instances.size(); ++i)
      if (o->instances[i] && o->instanceState[i] == 2) Free(o->instances[i]->data_);
    if (o->ownStream) {
      // Dropped now so that an idle pooled stream does not keep processed bytes in memory. Streams
      // nested in the same buffer hold their own share of it.
      o->ownStream->data.reset();
      streams_.Give(o->ownStream);
    }
    o->parent = nullptr;
    o->node = nullptr;
    o->live = nullptr;
    o->params.clear();
    o->endian = 0;
    o->endianError.clear();
    // Together with fieldsDone this lets the next use of the state run its seq from the beginning.
    o->seq = ObjState::Seq::kNotStarted;
    o->sized = false;
    o->fieldsDone = 0;
    o->lost.clear();
    o->listed = false;
    // Only cleared, not freed: the list repeats pointers from fields and instances, which were
    // freed above.
    o->children.clear();
    o->ownStream = nullptr;
    objs_.Give(o);
  }
  void FreeArr(ArrState* a) {
    for (auto& [i, e] : a->direct) Free(e->data_);
    for (Node* e : a->elements)
      if (e) Free(e->data_);
    // The overflow node is in neither direct nor elements, so it needs its own step.
    if (a->overflow) Free(a->overflow->data_);
    a->direct.clear();
    a->elements.clear();
    a->starts.clear();
    a->overflow = nullptr;
    a->window.clear();
    a->released = false;
    // -1 is the mark for "not set"; ArrayCount and Element treat an elementSize of 0 or more as a
    // direct array.
    a->count = a->elementSize = -1;
    a->done = false;
    a->node = nullptr;
    arrs_.Give(a);
  }

  // Reads n bytes at pos of io; false with why when they are not there.
  bool ReadRaw(const Stream* io, int64_t pos, int64_t n, std::string* out, std::string* error) {
    // The range and the size bound are checked before the resize, so a huge length taken from the
    // data fails without allocating memory for it.
    if (!InStream(io, pos, n, error)) return false;
    out->resize(static_cast<size_t>(n));
    return ReadChecked(io, pos, n, reinterpret_cast<uint8_t*>(out->data()), error);
  }
  // The same into out, which has room for n bytes.
  bool ReadInto(const Stream* io, int64_t pos, int64_t n, uint8_t* out, std::string* error) {
    return InStream(io, pos, n, error) && ReadChecked(io, pos, n, out, error);
  }
  // False with why when [pos, pos + n) is not inside io, or is more than a field may hold.
  bool InStream(const Stream* io, int64_t pos, int64_t n, std::string* error) {
    // pos is compared first, so the subtraction cannot go below zero, and n is compared with the
    // rest instead of adding pos + n, which could overflow. With a size of 100, a pos of 98 and n
    // of 4, the rest is 2 and the read is refused.
    if (n < 0 || pos < 0 || pos > io->size || n > io->size - pos) {
      *error = "end of stream: needs " + std::to_string(n) + " bytes at " + Hex(io->fileStart + pos) +
               ", " + std::to_string(std::max<int64_t>(0, io->size - pos)) + " left";
      return false;
    }
    if (static_cast<uint64_t>(n) > bounds_.maxBytesValue) {
      *error = "the field holds " + std::to_string(n) + " bytes, more than the bound of " +
               std::to_string(bounds_.maxBytesValue) + " (maxBytesValue)";
      return false;
    }
    return true;
  }
  // Does no range check of its own: the caller must have made sure that [pos, pos + n) lies inside
  // io, as InStream and ReadNumber do.
  bool ReadChecked(const Stream* io, int64_t pos, int64_t n, uint8_t* out, std::string* error) {
    if (io->data) {
      std::memcpy(out, io->data->data() + io->dataStart + pos, static_cast<size_t>(n));
      return true;
    }
    if (n && !ReadFile(io->fileStart + pos, out, static_cast<size_t>(n))) {
      *error = "cannot read " + std::to_string(n) + " bytes at " + Hex(io->fileStart + pos);
      return false;
    }
    return true;
  }
  // Reads from the file; small reads go through one block of kBlock bytes, since fields are
  // mostly read a few bytes at a time one after the other.
  bool ReadFile(int64_t offset, uint8_t* out, size_t n) {
    // Reads of more than 256 bytes go straight to the reader and leave the cached block as it is.
    if (n > kBlock / 4) return reader_.Read(offset, out, n);
    if (blockStart_ < 0 || offset < blockStart_ || offset + static_cast<int64_t>(n) > blockStart_ + blockLength_) {
      // The block begins at a multiple of 1024 and spans up to 2048 bytes, so a small read that
      // starts anywhere in its first half fits: offset 2047 loads from 1024, and 256 bytes from
      // there end at 2303, before 3072. Near the end of the file the length is cut to what exists.
      int64_t start = offset / kBlock * kBlock;
      int64_t length = std::min<int64_t>(2 * kBlock, rootStream_.size - start);
      if (offset + static_cast<int64_t>(n) > start + length ||
          !reader_.Read(start, block_, static_cast<size_t>(length))) {
        // A failed read may have overwritten part of block_, so its range is forgotten. The
        // request is then tried alone, so that a problem elsewhere in the block does not fail
        // bytes that can be read.
        blockStart_ = -1;
        return reader_.Read(offset, out, n);
      }
      blockStart_ = start;
      blockLength_ = length;
    }
    std::memcpy(out, block_ + (offset - blockStart_), n);
    return true;
  }
  // Finds the terminator from pos: a byte, or for unit > 1 (strz in UTF-16 or UTF-32) that
  // many zero bytes at a multiple of unit from pos. The length up to it (not counting it), or
  // the rest when it is absent (*found false).
  bool Scan(const Stream* io, int64_t pos, int terminator, int unit, int64_t* length, bool* found,
            std::string* error) {
    *found = false;
    // One byte more than the bound, so that the two endings can be told apart. With a bound of 10,
    // eleven bytes without a terminator give the error below, while a stream that ends after
    // exactly 10 returns a length of 10 with *found false.
    int64_t limit = std::min<int64_t>(io->size - pos, static_cast<int64_t>(bounds_.maxBytesValue) + 1);
    uint8_t buf[4096];
    int64_t done = 0;
    while (done < limit) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(sizeof buf, limit - done));
      if (io->data) {
        std::memcpy(buf, io->data->data() + io->dataStart + pos + done, chunk);
      } else if (!reader_.Read(io->fileStart + pos + done, buf, chunk)) {
        *error = "cannot read at " + Hex(io->fileStart + pos + done);
        return false;
      }
      // Units are counted from the start of each chunk. That agrees with counting from pos because
      // 4096 is a multiple of 2 and 4; another buffer size must keep this.
      size_t at = FindTerminator(buf, chunk, terminator, unit);
      if (at != SIZE_MAX) {
        *length = done + static_cast<int64_t>(at);
        *found = true;
        return true;
      }
      done += static_cast<int64_t>(chunk);
    }
    if (done > static_cast<int64_t>(bounds_.maxBytesValue)) {
      *error = "no terminator within the bound of " + std::to_string(bounds_.maxBytesValue) +
               " bytes (maxBytesValue)";
      return false;
    }
    *length = done;
    return true;
  }
  // The offset of the terminator in p[0, n) (units counted from p), or SIZE_MAX.
  static size_t FindTerminator(const uint8_t* p, size_t n, int terminator, int unit) {
    if (unit == 1) {
      const void* hit = std::memchr(p, terminator, n);
      return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - p) : SIZE_MAX;
    }
    // Steps by whole units, so zero bytes that straddle two units are no terminator: in UTF-16 the
    // bytes 41 00 00 42 are the units 41 00 and 00 42, and neither is zero. An incomplete unit at
    // the end is ignored.
    for (size_t i = 0; i + unit <= n; i += unit) {
      bool zero = true;
      for (int k = 0; k < unit; ++k) zero = zero && p[i + k] == 0;
      if (zero) return i;
    }
    return SIZE_MAX;
  }
  // The width of a strz's terminator: two zero bytes in UTF-16, four in UTF-32, else one.
  static int TerminatorUnit(const Attr& a, const TypeRef& type, const std::string& encoding) {
    // Only strz with terminator 0 has a wide terminator; any other terminator is a single byte
    // whatever the encoding.
    if (type.kind != TypeRef::Kind::kStrz || a.terminator != 0) return 1;
    std::string e;
    // Names are compared in upper case without dashes and underscores, so "utf-16le" and
    // "UTF_16BE" both count as two bytes wide.
    for (char ch : encoding) {
      if (ch != '-' && ch != '_') e += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return e.rfind("UTF16", 0) == 0 ? 2 : e.rfind("UTF32", 0) == 0 ? 4 : 1;
  }

  // Reads an n-bit field as the language's runtimes do: big-endian bits from the most
  // significant bit of each byte on, little-endian from the least; the bits left over in a
  // byte stay in the cursor for the next bit field. Fields over 32 bits are read in two
  // parts, so that every step fits in 64 bits.
  bool ReadBits(const Stream* io, Cursor& c, int n, bool le, uint64_t* out, std::string* error) {
    // The part that comes first in the stream differs: for 40 bits, little-endian reads the low 32
    // and then the high 8, big-endian the high 8 and then the low 32. Both parts go on with the
    // same cursor, so leftover bits carry over.
    if (n > 32) {
      uint64_t first = 0, second = 0;
      int firstBits = le ? 32 : n - 32;
      if (!ReadBits(io, c, firstBits, le, &first, error) || !ReadBits(io, c, n - firstBits, le, &second, error)) {
        return false;
      }
      *out = le ? (first | second << 32) : (first << 32 | second);
      return true;
    }
    uint64_t mask = (uint64_t{1} << n) - 1;
    int bitsNeeded = n - c.bitsLeft;
    // The leftover bits are enough, so no byte is read and pos stays. Big-endian takes from the
    // top of what is left, little-endian from the bottom.
    if (bitsNeeded <= 0) {
      int left = -bitsNeeded;
      *out = (le ? c.bits : c.bits >> left) & mask;
      c.bits = le ? c.bits >> n : c.bits & ((uint64_t{1} << left) - 1);
      c.bitsLeft = left;
      return true;
    }
    // Rounds up to whole bytes: 4 missing bits need 1 byte and 9 need 2. newLeft below is what
    // remains of the last byte, 4 and 7 bits in these cases.
    int bytesNeeded = (bitsNeeded - 1) / 8 + 1;
    std::string buf;
    if (!ReadRaw(io, c.pos, bytesNeeded, &buf, error)) return false;
    c.pos += bytesNeeded;
    uint64_t fresh = 0;
    int newLeft = bytesNeeded * 8 - bitsNeeded;
    if (!le) {
      // A 4-bit field on the byte A5 with nothing left over: fresh is A5, newLeft is 4, the result
      // is A and 5 stays in the cursor for the next field.
      for (unsigned char b : buf) fresh = fresh << 8 | b;
      *out = ((c.bits << bitsNeeded) | (fresh >> newLeft)) & mask;
      c.bits = fresh & ((uint64_t{1} << newLeft) - 1);
    } else {
      // Little-endian puts new bytes above the bits left over. A 4-bit field on A5 gives 5, and A
      // stays in the cursor.
      for (int i = 0; i < bytesNeeded; ++i) fresh |= uint64_t{static_cast<uint8_t>(buf[i])} << (i * 8);
      *out = ((fresh << c.bitsLeft) | c.bits) & mask;
      c.bits = fresh >> bitsNeeded;
    }
    c.bitsLeft = newLeft;
    return true;
  }

  static void Align(Cursor& c) {
    // The remaining bits are dropped, not given back: pos already stands behind the byte they came
    // from, so the next field starts at a whole byte.
    c.bitsLeft = 0;
    c.bits = 0;
  }

  struct DepthGuard {
    TreeBuilder* tb;
    // Counts how deep the calls are nested at this moment, over seqs, instances and expressions
    // together, since these call each other. Being an object, it is counted down on every return
    // path.
    explicit DepthGuard(TreeBuilder* t) : tb(t) { ++tb->activeDepth_; }
    ~DepthGuard() { --tb->activeDepth_; }
    bool exceeded() const { return tb->activeDepth_ > tb->bounds_.maxDepth; }
  };
  std::string DepthError() const {
    return "nesting passes the bound of " + std::to_string(bounds_.maxDepth) + " levels (maxDepth)";
  }

  // The endianness, bit order and encoding of a new object, from its type outwards.
  void Settle(ObjState* o) {
    int endian = 0;
    const TypeSpec* switchType = nullptr;
    // The nearest enclosing type with a setting wins. 1 is little-endian, 2 is big-endian and 3
    // means that a switch decides at read time.
    for (const TypeSpec* t = o->type; t; t = t->parent) {
      if (t->endian == 1 || t->endian == 2) {
        endian = t->endian;
        break;
      }
      if (t->endian == 3) {
        switchType = t;
        break;
      }
    }
    // ParseSeq calls this before the first field is read, so the switch can use parameters and
    // enclosing objects, but not the fields of o itself.
    if (switchType == o->type) {
      Value on;
      std::string err;
      Context ctx{o, nullptr, -1};
      if (!Eval(*o->type->endianSwitch, ctx, &on, &err)) {
        o->endianError = "endian switch-on: " + err;
      } else {
        // Cases are tried in their stored order, the default key matches where it stands, and a
        // key that cannot be evaluated counts as not matching.
        for (const auto& [key, e] : o->type->endianCases) {
          Value k;
          std::string kerr;
          if (IsDefaultCase(*key) || (Eval(*key, ctx, &k, &kerr) && ValuesEqual(on, k))) {
            endian = e;
            break;
          }
        }
        if (!endian) o->endianError = "endian switch-on: no case matches " + ValueText(on);
      }
    } else if (switchType) {
      // Inherited from an enclosing type whose endianness was decided while reading.
      for (ObjState* p = o->parent; p; p = p->parent) {
        if (p->endian) {
          endian = p->endian;
          break;
        }
      }
    }
    o->endian = endian;
    // Recorded, not raised: it matters only when a number of more than one byte without an
    // endianness of its own is read. An object of strings and single bytes works without the
    // setting.
    if (!endian && o->endianError.empty()) o->endianError = "the endianness is not set (meta/endian)";
    o->bitLe = false;
    for (const TypeSpec* t = o->type; t; t = t->parent) {
      if (t->bitEndian) {
        o->bitLe = t->bitEndian == 1;
        break;
      }
    }
    // Static because the object keeps a pointer to its encoding and not a copy.
    static const std::string kUtf8 = "UTF-8";
    o->encoding = &kUtf8;
    for (const TypeSpec* t = o->type; t; t = t->parent) {
      if (!t->encoding.empty()) {
        o->encoding = &t->encoding;
        break;
      }
    }
  }

 public:
  // Reads the seq of o, placing its fields (their children may stay unevaluated).
  void ParseSeq(ObjState* o) {
    if (o->seq != ObjState::Seq::kNotStarted) return;
    // Set before anything is evaluated. An expression that leads back to this object then finds
    // the seq under way and returns, and FieldValue decides which fields already have a value.
    o->seq = ObjState::Seq::kInProgress;
    DepthGuard guard(this);
    Node* node = o->node;
    Settle(o);
    std::string lost;
    for (size_t i = 0; i < o->type->seq.size(); ++i) {
      const Attr& a = o->type->seq[i];
      // The first field carries the reason and the loop ends, so no further field of this object
      // is touched.
      if (guard.exceeded()) {
        o->fields[i] = ErrorNode(node, a.id, -1, o->cur.pos, o->io, 0, DepthError(), DeclaredType(o, a));
        o->fieldsDone = i + 1;
        lost = DepthError();
        break;
      }
      if (!lost.empty()) {
        // Once a field fails without a known end, those after it get error nodes without being
        // read. They stay visible in the tree with their declared type, and no bytes are read from
        // a wrong place.
        o->fields[i] = ErrorNode(node, a.id, -1, o->cur.pos, o->io, 0,
                                 "the position is not known: " + lost, DeclaredType(o, a));
        o->fieldsDone = i + 1;
        continue;
      }
      bool known = true;
      o->fields[i] = Field(o, a, o->io, o->cur, node, &known);
      // Raised only after Field has returned, so the expressions of a field cannot see the field
      // itself.
      o->fieldsDone = i + 1;
      if (!known) lost = "field " + a.id + " failed";
    }
    // Tells ReadOne that the end of this object is not known, which it passes on to the enclosing
    // seq.
    o->lost = lost;
    o->seq = ObjState::Seq::kDone;
    // A sized object keeps the size of its extent even when its fields take fewer bytes, say 20 of
    // 100.
    if (node && !o->sized) node->data_->size = o->cur.pos - o->start;
  }

  // The instance i of o, evaluated once.
  Node* Instance(ObjState* o, size_t i) {
    // The state and not the pointer says whether the work is done, because an absent instance is
    // finished with a null node. 0 is not started, 1 is under way, 2 is done.
    if (o->instanceState[i] == 2) return o->instances[i];
    const Attr& a = o->type->instances[i];
    if (o->instanceState[i] == 1) {
      return ErrorNode(o->node, a.id, -1, 0, o->io, 0, "instance " + a.id + " depends on itself");
    }
    o->instanceState[i] = 1;
    Node* n = EvalInstance(o, a);
    o->instances[i] = n;
    o->instanceState[i] = 2;
    return n;
  }

 private:
  Node* EvalInstance(ObjState* o, const Attr& a) {
    DepthGuard guard(this);
    Node* parent = o->node;
    if (guard.exceeded()) return ErrorNode(parent, a.id, -1, 0, o->io, 0, DepthError());
    Context ctx{o, nullptr, -1};
    std::string err;
    // The condition of an instance is dealt with here, and Field skips it for instances, so it is
    // evaluated once. Anything but a boolean true leaves the instance out.
    if (a.ifExpr) {
      Value c;
      if (!Eval(*a.ifExpr, ctx, &c, &err)) return ValueError(parent, a, "if: " + err);
      if (c.kind != Value::Kind::kBool || !c.i) return nullptr;
    }
    if (a.value) {
      Value v;
      if (!Eval(*a.value, ctx, &v, &err)) return ValueError(parent, a, err);
      // Only an integer result is turned into the enum; values of other kinds are shown as they
      // are.
      if (!a.enumPath.empty() && v.kind == Value::Kind::kInt) {
        const EnumSpec* e = ResolveEnum(o->type, a.enumPath);
        if (!e) return ValueError(parent, a, "unknown enum " + a.enumPath.back());
        v = Value::Enum(v.i, e->fullName);
      }
      return ValueNode(parent, a, a.id, -1, v);
    }
    const Stream* io = o->io;
    if (a.io) {
      Value s;
      if (!Eval(*a.io, ctx, &s, &err)) return ValueError(parent, a, "io: " + err);
      if (s.kind != Value::Kind::kStream || !s.handle) return ValueError(parent, a, "io is not a stream");
      // The handle is the object whose stream is meant. The object's node is pinned because the
      // new node goes on reading from that stream after this call.
      io = static_cast<const ObjState*>(s.handle)->io;
      PinValue(s);
    }
    Cursor c;
    // Without pos the instance reads from where the object's seq cursor stands at this moment. c
    // is a copy, so the seq does not move.
    c.pos = o->cur.pos;
    if (a.pos) {
      Value p;
      if (!Eval(*a.pos, ctx, &p, &err)) return ValueError(parent, a, "pos: " + err);
      if (p.kind != Value::Kind::kInt) return ValueError(parent, a, "pos is not an integer");
      c.pos = p.i;
      // A pos equal to the size is accepted: it is the end of the stream, where an empty field can
      // still be read.
      if (c.pos < 0 || c.pos > io->size) {
        return ErrorNode(parent, a.id, -1, 0, io, 0,
                         "pos " + std::to_string(c.pos) + " is outside the stream of " +
                             std::to_string(io->size) + " bytes");
      }
    }
    bool known = true;
    LiveCursor live(o, io, &c);
    return Field(o, a, io, c, parent, &known);
  }

  Node* ValueError(const Node* parent, const Attr& a, const std::string& why) {
    Node* n = NewNode(parent, a.id, -1, kNoText);
    n->data_->kind = Node::Kind::kError;
    n->data_->error = why;
    // Marks the node as having no bytes of its own, so offset() and size() report -1.
    n->data_->valueInstance = true;
    return n;
  }
  static std::string KindName(const Value& v) {
    switch (v.kind) {
      case Value::Kind::kBool: return "bool";
      case Value::Kind::kInt: return "int";
      case Value::Kind::kEnum: return "enum";
      case Value::Kind::kFloat: return "float";
      case Value::Kind::kString: return "str";
      case Value::Kind::kBytes: return "bytes";
      case Value::Kind::kArray: return "array";
      case Value::Kind::kObject: return "object";
      default: return "none";
    }
  }
  // Builds the node of a computed value. Scalars are copied, while arrays and objects of the tree
  // are shown through pointers to their state; valueInstance keeps Free from freeing what belongs
  // to another node.
  Node* ValueNode(const Node* parent, const Attr& a, const std::string& name, int64_t index,
                  const Value& v) {
    Node* n = NewNode(parent, name, index, *Intern(KindName(v)));
    Node::Data* d = n->data_;
    d->valueInstance = true;
    d->value = v;
    switch (v.kind) {
      case Value::Kind::kEnum: {
        // The type is shown as the underlying number. The enum's label is kept apart and stays
        // null for a number that has none.
        d->type = Intern("int");
        if (const EnumSpec* e = EnumByFullName(v.enumName)) {
          auto it = e->labels.find(v.i);
          if (it != e->labels.end()) d->enumLabel = &it->second;
        }
        break;
      }
      case Value::Kind::kArray:
        d->kind = Node::Kind::kArray;
        if (v.list) {
          // Only the instance's own list is spread into items. A list inside it comes in with an
          // index of 0 or more and keeps its value without getting items.
          if (index == -1) {
            for (size_t i = 0; i < v.list->size(); ++i) {
              d->items.push_back(ValueNode(n, a, name, static_cast<int64_t>(i), (*v.list)[i]));
            }
          }
        } else if (v.handle) {
          // An array of the tree, shown here with its own elements, unless it encloses this
          // instance.
          ArrState* target = const_cast<ArrState*>(static_cast<const ArrState*>(v.handle));
          if (Encloses(parent, target->node)) {
            d->kind = Node::Kind::kError;
            d->error = "refers to an enclosing array";
          } else {
            // Its elements appear through nodes of their own without positions (a value has
            // no bytes), each showing the element's value or children.
            d->type = target->node->data_->type;
            // Pinned and held, so the array and its elements stay while this node shows them.
            Pin(target->node);
            int64_t count = ArrayCount(target);
            // Stops without an error node when the tree is full, so items can hold fewer entries
            // than the array has elements.
            for (int64_t i = 0; i < count && !full(); ++i) {
              const Node::Data* e = Element(target, i)->data_;
              Node* proxy = NewNode(n, name, i, *e->type);
              Node::Data* p = proxy->data_;
              p->valueInstance = true;
              p->obj = e->obj;
              p->arr = e->arr;
              p->value = ValueOf(Element(target, i));
              p->kind = e->kind;  // reading a waiting leaf may have made it an error
              p->enumLabel = e->enumLabel;
              p->error = e->error;
              d->items.push_back(proxy);
            }
          }
        }
        break;
      case Value::Kind::kObject: {
        // Another object of the tree, shown here with its own children; one that encloses
        // this instance would show itself without end.
        ObjState* target = const_cast<ObjState*>(static_cast<const ObjState*>(v.handle));
        // An object that holds this instance would lead back to the instance through its own
        // children, so it is refused; an object elsewhere in the tree is fine.
        if (!target || Encloses(parent, target->node)) {
          d->kind = Node::Kind::kError;
          d->error = "refers to an enclosing object";
        } else {
          d->kind = Node::Kind::kObject;
          d->obj = target;
          Pin(target->node);
          d->type = Intern(target->type->name);
        }
        break;
      }
      case Value::Kind::kStream:
        d->kind = Node::Kind::kError;
        d->error = "a stream";
        break;
      case Value::Kind::kNone:
        d->kind = Node::Kind::kError;
        d->error = "no value";
        break;
      default:
        break;
    }
    return n;
  }
  // True when node is n or one of n's ancestors.
  static bool Encloses(const Node* n, const Node* node) {
    for (; n; n = n->data_->parent) {
      if (n == node) return true;
    }
    return false;
  }
  const EnumSpec* EnumByFullName(const std::string& fullName) {
    auto it = enumIndex_.find(fullName);
    if (it != enumIndex_.end()) return it->second;
    // The index is built at the first lookup from all files and nested types. The walk uses its
    // own stack instead of recursion, so deeply nested types do not use up the call stack.
    if (enumIndex_.empty()) {
      std::vector<const TypeSpec*> stack;
      for (const auto& f : description_->files) stack.push_back(&f->top);
      while (!stack.empty()) {
        const TypeSpec* t = stack.back();
        stack.pop_back();
        for (const auto& [n, e] : t->enums) enumIndex_[e->fullName] = e.get();
        for (const auto& [n, s] : t->types) stack.push_back(s.get());
      }
      // Makes the map non-empty even when the description has no enum, so the walk is done at most
      // once.
      enumIndex_[""] = nullptr;
      it = enumIndex_.find(fullName);
      if (it != enumIndex_.end()) return it->second;
    }
    return nullptr;
  }

  // A field (seq or instance) at c: absent (nullptr) when its `if` is false, an array for a
  // repeat, else one element. *known is false when its end is not known (c is then unusable).
  Node* Field(ObjState* o, const Attr& a, const Stream* io, Cursor& c, const Node* parent, bool* known) {
    Context ctx{o, nullptr, -1};
    std::string err;
    if (a.ifExpr && !a.isInstance) {
      Value v;
      if (!Eval(*a.ifExpr, ctx, &v, &err)) {
        *known = false;
        return ErrorNode(parent, a.id, -1, c.pos, io, 0, "if: " + err);
      }
      if (v.kind != Value::Kind::kBool) {
        *known = false;
        return ErrorNode(parent, a.id, -1, c.pos, io, 0, "if is not a boolean");
      }
      // An absent field leaves c where it is and *known true, so the next field starts at the same
      // position.
      if (!v.i) return nullptr;
    }
    if (a.repeat == Attr::Repeat::kNone) return ReadOne(o, a, io, c, -1, parent, known);

    const std::string* elemType = &StaticTypeText(o, a);
    if (a.hasSwitch) {
      // The case the first element takes (switch-on rarely depends on the element).
      const TypeRef* chosen = nullptr;
      bool none = false;
      std::string ignored;
      // Used for the type text alone, with _index taken as 0. A failure is ignored here because
      // the elements report it when they are read.
      if (ChooseType(a, Context{o, nullptr, 0}, &chosen, &none, &ignored) && !none) elemType = &TypeText(o, *chosen);
    }
    Node* n = NewNode(parent, a.id, -1, *Intern(*elemType + "[]"));
    ArrState* arr = arrs_.Take();
    arr->attr = &a;
    arr->owner = o;
    arr->node = n;
    arr->io = io;
    // Must come before start is taken. An array of bit fields goes on within a byte that has been
    // partly read; any other array starts at the next whole byte.
    if (a.type.kind != TypeRef::Kind::kBits) Align(c);
    arr->start = c;
    arr->next = c;
    n->data_->kind = Node::Kind::kArray;
    n->data_->arr = arr;
    n->data_->offset = io->fileStart + c.pos;
    if (a.repeat == Attr::Repeat::kExpr) {
      Value count;
      // err stays empty when the expression worked but gave something other than an integer, which
      // is how the message tells the two failures apart.
      if (!Eval(*a.repeatExpr, ctx, &count, &err) || count.kind != Value::Kind::kInt) {
        *known = false;
        return Fail(n, "repeat-expr: " + (err.empty() ? "not an integer" : err));
      }
      // A negative count means no elements, not an error.
      if (count.i < 0) count.i = 0;
      if (count.i > bounds_.maxRepeat) {
        *known = false;
        return Fail(n, "repeat-expr " + std::to_string(count.i) + " passes the bound of " +
                           std::to_string(bounds_.maxRepeat) + " elements (maxRepeat)");
      }
      arr->count = count.i;
    }
    // With a fixed element size the elements can wait until they are asked for. until is left out
    // because its end depends on the values of the elements.
    if (a.fixedElementSize >= 0 && a.repeat != Attr::Repeat::kUntil) {
      arr->elementSize = a.fixedElementSize;
      int64_t remaining = io->size - c.pos;
      if (a.repeat == Attr::Repeat::kEos) {
        if (a.fixedElementSize == 0 && remaining > 0) {
          *known = false;
          return Fail(n, "the elements read no bytes, so the repeat would never end");
        }
        // Rounds up, so a cut-off tail becomes an element that reports the missing bytes: 10 bytes
        // in elements of 4 give 3 elements, and the third finds only 2 bytes. Rounding down would
        // hide them.
        arr->count = a.fixedElementSize == 0 ? 0 : (remaining + a.fixedElementSize - 1) / a.fixedElementSize;
        if (arr->count > bounds_.maxRepeat) {
          *known = false;
          return Fail(n, "repeat eos of " + std::to_string(arr->count) + " elements passes the bound of " +
                             std::to_string(bounds_.maxRepeat) + " (maxRepeat)");
        }
      }
      // The bound on the count was checked above, before this multiplication.
      int64_t total = arr->count * a.fixedElementSize;
      n->data_->size = a.repeat == Attr::Repeat::kEos ? remaining : total;
      c.pos += n->data_->size;
      // Some elements lie past the end. Five of 4 bytes with 10 left need 20, so the fields after
      // this array have no known position.
      if (total > remaining) *known = false;
      arr->done = true;
      return n;
    }
    if (a.repeat == Attr::Repeat::kEos) {
      // Ends at the end of its stream: the elements are read when asked for.
      n->data_->size = io->size - c.pos;
      c.pos = io->size;
      return n;
    }
    while (!arr->done) NextElement(arr);
    // The other repeats are read completely at this point, because the next field starts where
    // their last element ends.
    c = arr->next;
    n->data_->size = c.pos - arr->start.pos;
    if (!arr->elements.empty() && arr->elements.back()->data_->kind == Node::Kind::kError) {
      // An element failed: its end (and the array's) is known only when its size was.
      *known = arr->elements.back()->data_->size > 0;
    }
    return n;
  }

  Node* Fail(Node* n, const std::string& why) {
    // Turns a node into an error in place and keeps its offset and any size already found, so the
    // extent of a broken field can still be shown. An unknown size becomes 0.
    n->data_->kind = Node::Kind::kError;
    n->data_->arr = nullptr;
    n->data_->error = why;
    if (n->data_->size < 0) n->data_->size = 0;
    return n;
  }

  // The type of a field as the export names it, before anything is read.
  const std::string& DeclaredType(ObjState* o, const Attr& a) {
    if (a.value) return kNoText;
    if (a.repeat == Attr::Repeat::kNone) return StaticTypeText(o, a);
    return *Intern(StaticTypeText(o, a) + "[]");
  }
  const std::string& StaticTypeText(ObjState* o, const Attr& a) {
    if (a.hasSwitch) {
      // The type that the first element would take is not known before reading: use the
      // common type when all cases agree, else the first case's.
      return a.cases.empty() ? kBytesText : TypeText(o, a.cases.front().second);
    }
    return TypeText(o, a.type);
  }
  const std::string& TypeText(ObjState* o, const TypeRef& t) {
    if (t.kind == TypeRef::Kind::kUnsigned || t.kind == TypeRef::Kind::kSigned ||
        t.kind == TypeRef::Kind::kFloat) {
      // A type with its own endianness, or of one byte, is shown as written. Otherwise the object
      // decides, so a u4 appears as u4be in a big-endian object and as u4le in any other.
      if (t.endian || t.width == 1) return t.text;
      // An instance can be asked for before the seq of its object has started. ReadNumber gives up
      // while the endianness is 0, and the general path then passes through here before it looks
      // at o->endian.
      if (o->endian == 0 && o->seq == ObjState::Seq::kNotStarted) Settle(o);
      return o->endian == 2 ? t.textBe : t.textLe;
    }
    return t.text;
  }

  // Chooses the type of a field: its own, or the matching case of switch-on. False with why
  // when switch-on cannot be evaluated; *none when no case matches and there is no default.
  bool ChooseType(const Attr& a, const Context& ctx, const TypeRef** out, bool* none, std::string* error) {
    *none = false;
    if (!a.hasSwitch) {
      *out = &a.type;
      return true;
    }
    Value on;
    if (!Eval(*a.switchOn, ctx, &on, error)) {
      *error = "switch-on: " + *error;
      return false;
    }
    const TypeRef* fallback = nullptr;
    // The first matching case wins. The default is only remembered, so it may stand anywhere among
    // the cases, and a key that cannot be evaluated counts as no match.
    for (const auto& [key, type] : a.cases) {
      if (IsDefaultCase(*key)) {
        fallback = &type;
        continue;
      }
      Value k;
      std::string kerr;
      if (Eval(*key, ctx, &k, &kerr) && ValuesEqual(on, k)) {
        *out = &type;
        return true;
      }
    }
    if (fallback) {
      *out = fallback;
      return true;
    }
    *none = true;
    return true;
  }

  bool Process(const Attr& a, const Context& ctx, std::string* bytes, std::string* error) {
    Value arg;
    if (a.process != Attr::Process::kCustom && a.processArg && !Eval(*a.processArg, ctx, &arg, error)) {
      *error = "process: " + *error;
      return false;
    }
    switch (a.process) {
      case Attr::Process::kXor: {
        std::string key;
        // Only the low 8 bits of an integer key are used: 0x120 acts as 0x20. A longer key is
        // repeated over the data, byte i taking key byte i modulo the key's length.
        if (arg.kind == Value::Kind::kInt) key.push_back(static_cast<char>(arg.i));
        else if (arg.kind == Value::Kind::kBytes) key = arg.s;
        else if (arg.kind == Value::Kind::kArray && arg.list) {
          for (const Value& v : *arg.list) key.push_back(static_cast<char>(v.i));
        } else {
          *error = "process xor: the key is not a byte or bytes";
          return false;
        }
        // An empty key leaves the bytes as they are; the loop below would otherwise divide by
        // zero.
        if (key.empty()) return true;
        for (size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = static_cast<char>((*bytes)[i] ^ key[i % key.size()]);
        return true;
      }
      case Attr::Process::kRol:
      case Attr::Process::kRor: {
        if (arg.kind != Value::Kind::kInt) {
          *error = "process rol/ror: the amount is not an integer";
          return false;
        }
        // Brings any amount into 0 to 7, negative ones too: -3 becomes 5. A rotation to the right
        // is then done as one to the left, by 3 right being 5 left.
        int amount = static_cast<int>(((arg.i % 8) + 8) % 8);
        if (a.process == Attr::Process::kRor) amount = (8 - amount) % 8;
        for (char& ch : *bytes) {
          uint8_t b = static_cast<uint8_t>(ch);
          // The second modulo keeps the shift at 0 when the amount is 0, so the byte stays the
          // same. Rotating 0x81 left by 3 gives 0x08 | 0x04 = 0x0C.
          ch = static_cast<char>(static_cast<uint8_t>((b << amount) | (b >> ((8 - amount) % 8))));
        }
        return true;
      }
      case Attr::Process::kZlib: return Inflate(bytes, error);
      case Attr::Process::kCustom:
        *error = "process " + a.processName + " is not supported (xor, rol, ror and zlib are)";
        return false;
      default: return true;
    }
  }

  bool Inflate(std::string* bytes, std::string* error) {
    z_stream z{};
    // From here on every return has to call inflateEnd, or the decoder's memory is lost.
    if (inflateInit(&z) != Z_OK) {
      *error = "zlib: cannot start";
      return false;
    }
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(bytes->data());
    z.avail_in = static_cast<uInt>(bytes->size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
      if (out.size() >= bounds_.maxBytesValue) {
        inflateEnd(&z);
        *error = "zlib: the data inflates past the bound of " + std::to_string(bounds_.maxBytesValue) +
                 " bytes (maxBytesValue)";
        return false;
      }
      size_t old = out.size();
      // The output starts with 64 KiB and then doubles, but no step goes past maxBytesValue. A
      // small input therefore cannot inflate without limit.
      size_t grow = std::min<size_t>(std::max<size_t>(old, 65536), bounds_.maxBytesValue - old);
      out.resize(old + grow);
      // Set again in each round, because the resize may have moved the buffer.
      z.next_out = reinterpret_cast<Bytef*>(out.data() + old);
      z.avail_out = static_cast<uInt>(grow);
      rc = inflate(&z, Z_NO_FLUSH);
      // Cuts the buffer back to what was written, so the next round appends without a gap.
      out.resize(old + grow - z.avail_out);
      // The input is used up before the end of the compressed stream. Cut-off data fails as a
      // whole and gives no partial result.
      if (rc == Z_BUF_ERROR && z.avail_in == 0) rc = Z_DATA_ERROR;
      if (rc != Z_OK && rc != Z_STREAM_END) {
        inflateEnd(&z);
        *error = std::string("zlib: ") + (z.msg ? z.msg : "the data is not valid");
        return false;
      }
    }
    inflateEnd(&z);
    *bytes = std::move(out);
    return true;
  }

  bool CheckValid(const Attr& a, const Context& ctx, const Value& v, std::string* error) {
    const Valid& valid = a.valid;
    // The checks that are present must all pass, and the first to fail gives the message. *error
    // is written only on failure.
    if (!valid.any()) return true;
    std::string err;
    Value x;
    if (valid.eq) {
      if (!Eval(*valid.eq, ctx, &x, &err)) {
        *error = "valid: " + err;
        return false;
      }
      if (!ValuesEqual(v, x)) {
        *error = "not valid: " + ValueText(v) + " is not the expected " + ValueText(x);
        return false;
      }
    }
    int order = 0;
    if (valid.min) {
      if (!Eval(*valid.min, ctx, &x, &err)) {
        *error = "valid: " + err;
        return false;
      }
      // The bound itself is allowed: a minimum of 5 accepts 5. Values that cannot be compared at
      // all also fail here.
      if (!CompareValues(v, x, &order) || order < 0) {
        *error = "not valid: " + ValueText(v) + " is less than the minimum " + ValueText(x);
        return false;
      }
    }
    if (valid.max) {
      if (!Eval(*valid.max, ctx, &x, &err)) {
        *error = "valid: " + err;
        return false;
      }
      if (!CompareValues(v, x, &order) || order > 0) {
        *error = "not valid: " + ValueText(v) + " is more than the maximum " + ValueText(x);
        return false;
      }
    }
    if (!valid.anyOf.empty()) {
      bool any = false;
      for (const auto& e : valid.anyOf) {
        // A candidate that cannot be evaluated counts as no match, and the others are still tried.
        if (Eval(*e, ctx, &x, &err) && ValuesEqual(v, x)) {
          any = true;
          break;
        }
      }
      if (!any) {
        *error = "not valid: " + ValueText(v) + " is none of the allowed values";
        return false;
      }
    }
    if (valid.expr) {
      // Only this expression sees the checked value as _; the object and the index stay those of
      // the field.
      Context inner{ctx.obj, &v, ctx.index};
      if (!Eval(*valid.expr, inner, &x, &err)) {
        *error = "valid expr: " + err;
        return false;
      }
      if (x.kind != Value::Kind::kBool || !x.i) {
        *error = "not valid: " + ValueText(v) + " fails the valid expression";
        return false;
      }
    }
    return true;
  }

  // Makes n a leaf with value v, with its enum label, after the valid check.
  Node* Leaf(Node* n, ObjState* o, const Attr& a, const Context& ctx, Value v) {
    Node::Data* d = n->data_;
    if (!a.enumPath.empty() && (v.kind == Value::Kind::kInt || v.kind == Value::Kind::kBool)) {
      const EnumSpec* e = ResolveEnum(o->type, a.enumPath);
      if (!e) return Fail(n, "unknown enum " + a.enumPath.back());
      int64_t number = v.i;
      v = Value::Enum(number, e->fullName);
      // A number without a label is no error: it stays an enum value and its label is left null.
      auto it = e->labels.find(number);
      if (it != e->labels.end()) d->enumLabel = &it->second;
      d->enc.enumName = &e->fullName;
    }
    std::string err;
    // Runs after the conversion to an enum, so the valid expressions compare with the enum value,
    // and before the value is stored, so a field that fails the check carries an error and no
    // value.
    if (!CheckValid(a, ctx, v, &err)) return Fail(n, err);
    d->kind = Node::Kind::kValue;
    // Field by field, so that a pooled node keeps the capacity of its texts.
    Value& to = d->value;
    to.kind = v.kind;
    to.unsignedInt = v.unsignedInt;
    to.i = v.i;
    to.f = v.f;
    if (!v.s.empty() || !to.s.empty()) to.s.assign(v.s);
    if (!v.enumName.empty() || !to.enumName.empty()) to.enumName.assign(v.enumName);
    to.handle = v.handle;
    to.list = std::move(v.list);
    return n;
  }

 public:
  // The short path of a plain number that can be read: its node, or nullptr when the general
  // path must say why it cannot (the bytes are not there, the endianness is not decided).
  Node* ReadNumber(ObjState* o, const Attr& a, const Stream* io, Cursor& c, int64_t index, const Node* parent) {
    const TypeRef& t = a.type;
    const int w = t.width;
    const int64_t start = c.pos;
    // A single byte has no order, so 1 merely stands for "decided" and keeps it from being refused
    // below.
    const int endian = t.endian ? t.endian : w > 1 ? o->endian : 1;
    if (!endian || start < 0 || start > io->size || w > io->size - start) return nullptr;
    uint8_t buf[8];
    std::string err;
    if (!ReadChecked(io, start, w, buf, &err)) return nullptr;
    // The cursor moves only after the read has worked, so the general path starts from the same
    // place when this one returns nullptr.
    Align(c);
    c.pos = start + w;
    Node* n = NewNode(parent, a.id, index, TypeText(o, t));
    Node::Data* d = n->data_;
    d->offset = io->fileStart + start;
    d->size = w;
    const bool be = endian == 2;
    uint64_t u = 0;
    // The most significant byte is taken first in either order: the bytes 34 12 read as
    // little-endian give 12 and then 34, that is 0x1234.
    for (int i = 0; i < w; ++i) u = u << 8 | buf[be ? i : w - 1 - i];
    d->enc.width = static_cast<uint8_t>(w);
    d->enc.bigEndian = be;
    d->kind = Node::Kind::kValue;
    Value& v = d->value;
    v.kind = Value::Kind::kInt;
    if (t.kind == TypeRef::Kind::kFloat) {
      d->enc.kind = LeafEncoding::Kind::kFloat;
      v.kind = Value::Kind::kFloat;
      if (w == 4) {
        const uint32_t u32 = static_cast<uint32_t>(u);
        float x;
        std::memcpy(&x, &u32, 4);
        v.f = x;
      } else {
        std::memcpy(&v.f, &u, 8);
      }
    } else if (t.kind == TypeRef::Kind::kSigned) {
      d->enc.kind = LeafEncoding::Kind::kSigned;
      const int shift = 64 - 8 * w;
      // Moves the sign bit to the top and back down to extend it: the byte FE is shifted by 56
      // both ways and becomes -2. Eight bytes need no shift.
      v.i = shift ? static_cast<int64_t>(u << shift) >> shift : static_cast<int64_t>(u);
      v.unsignedInt = false;
    } else {
      d->enc.kind = LeafEncoding::Kind::kUnsigned;
      v.i = static_cast<int64_t>(u);
      // Only values from 2^63 upwards need the mark; smaller ones read the same as signed and
      // unsigned.
      v.unsignedInt = v.i < 0;
    }
    return n;
  }

  // One element (or the single value) of a field at c.
  Node* ReadOne(ObjState* o, const Attr& a, const Stream* io, Cursor& c, int64_t index,
                const Node* parent, bool* known) {
    if (full()) {
      *known = false;
      return ErrorNode(parent, a.id, index, c.pos, io, 0, FullError());
    }
    // Tried first because it skips the expressions and checks of the general path. When it returns
    // nullptr, the code below repeats the work and finds the reason.
    if (a.plainNumber) {
      if (Node* n = ReadNumber(o, a, io, c, index, parent)) return n;
    }
    Context ctx{o, nullptr, index};
    std::string err;
    const TypeRef* type = nullptr;
    bool none = false;
    // Static, because both type and the node's type text point into it.
    static const TypeRef kBytes = [] {
      TypeRef t;
      t.text = t.textLe = t.textBe = "bytes";
      return t;
    }();
    // A switch-on that cannot be evaluated fails the field once its extent is known.
    std::string switchError;
    // Treating the field as bytes lets a given size still move the cursor, so the fields after it
    // can be read although this one fails.
    if (!ChooseType(a, ctx, &type, &none, &switchError)) type = &kBytes;
    if (none) {
      if (!a.size && !a.sizeEos) {
        // Nothing is read: a field is left out; an element of an array must say why.
        if (index < 0) return nullptr;
        *known = false;
        return ErrorNode(parent, a.id, index, c.pos, io, 0, "no case of switch-on matches, and no size is given");
      }
      type = &kBytes;
    }
    const std::string& typeText = TypeText(o, *type);
    if (type->kind != TypeRef::Kind::kBits) Align(c);
    int64_t start = c.pos;
    Node* n = NewNode(parent, a.id, index, typeText);
    Node::Data* d = n->data_;
    d->offset = io->fileStart + start;
    // Stays 0 until the extent is known. Field looks at this: a failed last element with a size
    // above 0 has a known end, one with 0 has not.
    d->size = 0;
    auto failAt = [&](const std::string& why, bool extentKnown) {
      *known = extentKnown;
      return Fail(n, why);
    };

    // Bit fields.
    if (type->kind == TypeRef::Kind::kBits) {
      uint64_t bits = 0;
      if (!ReadBits(io, c, type->width, o->bitLe, &bits, &err)) return failAt(err, false);
      // Counts only the bytes newly taken from the stream: of two 4-bit fields in one byte the
      // first has size 1 and the second size 0.
      d->size = c.pos - start;
      d->enc.kind = LeafEncoding::Kind::kBits;
      d->enc.width = static_cast<uint8_t>(type->width);
      // A single bit becomes a boolean unless it has an enum, which needs a number to look up its
      // label.
      Value v = type->width == 1 && a.enumPath.empty() ? Value::Bool(bits != 0)
                                                        : Value::Int(static_cast<int64_t>(bits), true);
      return Leaf(n, o, a, ctx, v);
    }

    // The extent: size, size-eos, terminator, contents, or the type's own.
    int64_t size = -1;
    bool hasTerm = a.terminator >= 0;
    if (a.size) {
      Value sz;
      if (!Eval(*a.size, ctx, &sz, &err)) return failAt("size: " + err, false);
      if (sz.kind != Value::Kind::kInt) return failAt("size is not an integer", false);
      // The sign is tested before the comparison with the rest of the stream, which a negative
      // size would pass.
      if (sz.i < 0) return failAt("size " + std::to_string(sz.i) + " is negative", false);
      if (sz.i > io->size - start) {
        return failAt("size " + std::to_string(sz.i) + " passes the end of the stream (" +
                          std::to_string(io->size - start) + " bytes left at " + Hex(io->fileStart + start) + ")",
                      false);
      }
      size = sz.i;
    } else if (a.sizeEos) {
      size = io->size - start;
    } else if (a.hasContents) {
      size = static_cast<int64_t>(a.contents.size());
    }

    bool userType = type->kind == TypeRef::Kind::kUser;
    const std::string& encoding = a.encoding.empty() ? *o->encoding : a.encoding;
    int unit = TerminatorUnit(a, *type, encoding);
    std::string raw;
    bool haveRaw = false;
    int64_t consumed = -1;  // bytes taken from the stream
    if (size < 0 && hasTerm) {
      int64_t length = 0;
      bool found = false;
      if (!Scan(io, start, a.terminator, unit, &length, &found, &err)) return failAt(err, false);
      if (!found && a.eosError) {
        return failAt("the terminator " + std::to_string(a.terminator) + " is not found before the end of the stream",
                      false);
      }
      // The value and the bytes taken are counted separately. For "ab" and a zero byte, length is
      // 2; without include the value is 2 bytes long, and with consume 3 bytes are taken, so the
      // next field starts behind the terminator.
      int64_t valueLength = length + (found && a.include ? unit : 0);
      if (!ReadRaw(io, start, valueLength, &raw, &err)) return failAt(err, false);
      haveRaw = true;
      consumed = length + (found && a.consume ? unit : 0);
    } else if (size >= 0) {
      consumed = size;
    }

    if (consumed >= 0) {
      // Set before the bytes are looked at, so a later failure in reading, processing or decoding
      // still leaves the next field at the right place.
      d->size = consumed;
      c.pos = start + consumed;
    }

    bool sized = consumed >= 0;
    // Reported only now, after the cursor has moved past the field if its extent was given.
    if (!switchError.empty()) return failAt(switchError, sized);
    // The bytes are read now unless they can wait: a user type's substream reads the file
    // itself, and plain bytes are read when their value is asked for.
    bool processed = a.process != Attr::Process::kNone;
    bool plainBytes = type->kind == TypeRef::Kind::kBytes && !processed && a.padRight < 0 && !hasTerm &&
                      !a.hasContents && !a.valid.any() && a.enumPath.empty();
    bool readNow = userType ? processed : !plainBytes;
    if (sized && !haveRaw && readNow) {
      if (!ReadRaw(io, start, size, &raw, &err)) return failAt(err, true);
      haveRaw = true;
      if (a.padRight >= 0 && !hasTerm) {
        while (!raw.empty() && static_cast<uint8_t>(raw.back()) == a.padRight) raw.pop_back();
      }
      if (hasTerm) {
        // Within a given size the terminator ends the value, while the field still takes the full
        // size. Padding is stripped only when no terminator is found: with terminator 0, "abc" in
        // a field of 8 zero-filled bytes gives "abc".
        size_t at = FindTerminator(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), a.terminator, unit);
        if (at != SIZE_MAX) raw.resize(at + (a.include ? unit : 0));
        else if (a.padRight >= 0) {
          while (!raw.empty() && static_cast<uint8_t>(raw.back()) == a.padRight) raw.pop_back();
        }
      }
    }
    if (haveRaw && a.process != Attr::Process::kNone) {
      if (!Process(a, ctx, &raw, &err)) return failAt(err, true);
      d->enc.processed = true;
    }

    if (a.hasContents) {
      d->enc.kind = LeafEncoding::Kind::kBytes;
      if (raw != a.contents) {
        return failAt("the contents " + ValueText(Value::Bytes(raw)) + " are not the expected " +
                          ValueText(Value::Bytes(a.contents)),
                      true);
      }
      return Leaf(n, o, a, ctx, Value::Bytes(raw));
    }

    switch (type->kind) {
      case TypeRef::Kind::kUnsigned:
      case TypeRef::Kind::kSigned:
      case TypeRef::Kind::kFloat: {
        int w = type->width;
        uint8_t buf[8];
        if (haveRaw) {
          // A number with an extent of its own uses the first w bytes of it and ignores the rest;
          // fewer than w is an error.
          if (static_cast<int>(raw.size()) < w) return failAt("the field's " + std::to_string(raw.size()) +
                                                                    " bytes are too few for " + typeText, true);
          std::memcpy(buf, raw.data(), static_cast<size_t>(w));
        } else {
          if (!ReadInto(io, start, w, buf, &err)) return failAt(err, false);
          c.pos = start + w;
          d->size = w;
        }
        int endian = type->endian;
        if (!endian && w > 1) {
          endian = o->endian;
          if (!endian) return failAt(o->endianError, true);
        }
        bool be = endian == 2;
        uint64_t u = 0;
        for (int i = 0; i < w; ++i) {
          uint8_t b = buf[be ? i : w - 1 - i];
          u = u << 8 | b;
        }
        d->enc.width = static_cast<uint8_t>(w);
        d->enc.bigEndian = be;
        if (type->kind == TypeRef::Kind::kFloat) {
          d->enc.kind = LeafEncoding::Kind::kFloat;
          double f;
          if (w == 4) {
            uint32_t u32 = static_cast<uint32_t>(u);
            float x;
            std::memcpy(&x, &u32, 4);
            f = x;
          } else {
            std::memcpy(&f, &u, 8);
          }
          return Leaf(n, o, a, ctx, Value::Float(f));
        }
        if (type->kind == TypeRef::Kind::kSigned) {
          d->enc.kind = LeafEncoding::Kind::kSigned;
          int shift = 64 - 8 * w;
          int64_t s = shift ? static_cast<int64_t>(u << shift) >> shift : static_cast<int64_t>(u);
          return Leaf(n, o, a, ctx, Value::Int(s));
        }
        d->enc.kind = LeafEncoding::Kind::kUnsigned;
        return Leaf(n, o, a, ctx, Value::Int(static_cast<int64_t>(u), true));
      }
      case TypeRef::Kind::kStr:
      case TypeRef::Kind::kStrz: {
        d->enc.kind = LeafEncoding::Kind::kString;
        // The node keeps a pointer to the encoding's name, so the shared copy is used.
        d->enc.encoding = Intern(encoding);
        d->enc.terminated = hasTerm;
        if (hasTerm) d->enc.terminator = static_cast<uint8_t>(a.terminator);
        d->enc.padByte = static_cast<int16_t>(a.padRight);
        if (!haveRaw) return failAt("a string needs size, size-eos or terminator", false);
        std::string text;
        if (!DecodeText(encoding, raw, &text, &err)) return failAt(err, true);
        return Leaf(n, o, a, ctx, Value::String(std::move(text)));
      }
      case TypeRef::Kind::kBytes: {
        d->enc.kind = LeafEncoding::Kind::kBytes;
        d->enc.terminated = hasTerm;
        if (!sized) return failAt("bytes need size, size-eos or terminator", false);
        if (haveRaw) return Leaf(n, o, a, ctx, Value::Bytes(std::move(raw)));
        // Checked now although the bytes are read later, so a field that is too long shows as an
        // error at once and not when its value is asked for.
        if (static_cast<uint64_t>(size) > bounds_.maxBytesValue) {
          return failAt("the field holds " + std::to_string(size) + " bytes, more than the bound of " +
                            std::to_string(bounds_.maxBytesValue) + " (maxBytesValue)",
                        true);
        }
        // Bypasses Leaf, which is possible because plainBytes rules out a valid check and an enum.
        // The stream's address and the position are all that is kept until ValueOf reads the
        // bytes.
        d->kind = Node::Kind::kValue;
        d->value.kind = Value::Kind::kBytes;
        d->value.s.clear();
        d->lazyIo = io;
        d->lazyPos = start;
        d->lazyPending = true;
        return n;
      }
      case TypeRef::Kind::kUser: {
        const TypeSpec* t = ResolveType(o->type, type->userPath);
        if (!t) return failAt("unknown type " + type->text, sized);
        std::vector<Value> params;
        // Arguments are evaluated in the context of the enclosing object, before the new object
        // exists, and pinned because the child keeps them for later expressions.
        for (const auto& arg : type->args) {
          Value v;
          if (!Eval(*arg, ctx, &v, &err)) return failAt("argument: " + err, sized);
          PinValue(v);
          params.push_back(std::move(v));
        }
        if (params.size() != t->params.size()) {
          return failAt("type " + t->name + " takes " + std::to_string(t->params.size()) + " arguments, not " +
                            std::to_string(params.size()),
                        sized);
        }
        // Two depths are bounded: the nesting of objects, which also grows when substreams are
        // opened one by one from outside, and the nesting of calls, which grows while unsized
        // types are read inside each other.
        if (o->depth + 1 > bounds_.maxDepth || activeDepth_ >= bounds_.maxDepth) {
          return failAt(DepthError(), sized);
        }
        if (sized) {
          // A substream: read when asked for.
          Stream* sub;
          if (haveRaw) {
            int64_t length = static_cast<int64_t>(raw.size());
            // Processed bytes exist only in memory. Their length can differ from the extent in the
            // file, as after zlib, while the node's size stays the number of bytes taken from the
            // stream.
            sub = NewStream(io->fileStart + start, length,
                            std::make_shared<const std::string>(std::move(raw)), 0);
          } else {
            // Nothing is copied: the substream shares the parent's buffer, or the file when there
            // is none. With a dataStart of 10 in the parent and a start of 4, it begins at 14 of
            // the buffer.
            sub = NewStream(io->fileStart + start, consumed, io->data, io->dataStart + start);
          }
          ObjState* child = NewObj(t, o, sub, Cursor{}, n, o->depth + 1);
          child->params = std::move(params);
          child->sized = true;
          // Makes the child the owner, so freeing it gives the stream back to the pool.
          child->ownStream = sub;
          return n;
        }
        ObjState* child = NewObj(t, o, io, c, n, o->depth + 1);
        // Must come before ParseSeq, whose expressions may use the parameters.
        child->params = std::move(params);
        // Without an extent, only reading the type tells where it ends, so this happens at once,
        // and the cursor is then taken over from the child.
        ParseSeq(child);
        c = child->cur;
        d->size = c.pos - start;
        // The failure travels outwards: the enclosing seq also loses its position from here on.
        if (!child->lost.empty()) *known = false;
        return n;
      }
      default:
        return failAt("unsupported type", sized);
    }
  }

 private:
  // Held as long as the builder lives, because nodes point into it for names, types and enum
  // labels.
  std::shared_ptr<const Description> description_;
  // Only a reference, so the reader must outlive the builder.
  const ByteReader& reader_;
  Bounds bounds_;
  // Streams are passed around by address, and this one is a member, which is one more reason why
  // the builder must not move.
  Stream rootStream_;
  Pool<Stream> streams_;
  Pool<ObjState> objs_;
  Pool<ArrState> arrs_;
  Pool<Node::Data> datas_;
  int64_t liveNodes_ = 0;
  std::unordered_map<std::string, const EnumSpec*> enumIndex_;
  // Growing this set does not move its elements, so the pointers given out by Intern stay valid.
  // Texts are not removed when nodes are freed.
  std::unordered_set<std::string> strings_;
  static constexpr int64_t kBlock = 1024;
  // Two blocks long, so that a small read crossing from the first into the second needs no second
  // load.
  uint8_t block_[2 * kBlock];
  int64_t blockStart_ = -1;
  int64_t blockLength_ = 0;
  Node* root_ = nullptr;
  ObjState* rootObj_ = nullptr;
  int activeDepth_ = 0;
};

namespace {

// The names an expression sees while a field of an object is evaluated.
class EvalScope : public Scope {
 public:
  EvalScope(TreeBuilder* tb, const TreeBuilder::Context& ctx) : tb_(tb), ctx_(ctx) {}

  bool Lookup(std::string_view name, Value* out, std::string* error) override {
    // _ and _index belong to the evaluation and not to the object. They are answered first, so a
    // field cannot hide them.
    if (name == "_") {
      if (!ctx_.underscore) {
        *error = "_ is not defined here";
        return false;
      }
      *out = *ctx_.underscore;
      return true;
    }
    if (name == "_index") {
      if (ctx_.index < 0) {
        *error = "_index outside a repeat";
        return false;
      }
      *out = Value::Int(ctx_.index);
      return true;
    }
    return tb_->Name(ctx_.obj, name, out, error);
  }
  bool Member(const Value& object, std::string_view name, Value* out, std::string* error) override {
    if (!object.handle) {
      *error = "." + std::string(name) + " of a value that is not an object";
      return false;
    }
    // Values carry handles as const, but looking up a name may read fields and so change the
    // object's state.
    ObjState* o = const_cast<ObjState*>(static_cast<const ObjState*>(object.handle));
    if (object.kind == Value::Kind::kStream) return tb_->StreamMember(o, name, out, error);
    if (object.kind != Value::Kind::kObject) {
      *error = "." + std::string(name) + " of a value that is not an object";
      return false;
    }
    return tb_->Name(o, name, out, error);
  }
  bool ArrayLength(const Value& array, int64_t* out, std::string* error) override {
    // There are two kinds of arrays: a list computed by an expression holds its values itself,
    // while an array of the tree is a handle whose count may require reading all its elements.
    if (array.list) {
      *out = static_cast<int64_t>(array.list->size());
      return true;
    }
    if (!array.handle) {
      *error = "not an array";
      return false;
    }
    *out = tb_->ArrayCount(const_cast<ArrState*>(static_cast<const ArrState*>(array.handle)));
    return true;
  }
  bool ArrayElement(const Value& array, int64_t index, Value* out, std::string* error) override {
    if (array.list) {
      if (index < 0 || index >= static_cast<int64_t>(array.list->size())) {
        *error = "index " + std::to_string(index) + " is outside the array";
        return false;
      }
      *out = (*array.list)[index];
      return true;
    }
    if (!array.handle) {
      *error = "not an array";
      return false;
    }
    // Element expects an index of 0 or more, so negative ones are turned away here.
    Node* e = index < 0 ? nullptr : tb_->Element(const_cast<ArrState*>(static_cast<const ArrState*>(array.handle)), index);
    if (!e) {
      *error = "index " + std::to_string(index) + " is outside the array";
      return false;
    }
    // An element that failed makes the expression fail with its reason instead of passing for an
    // empty value.
    return tb_->Result(e, "element [" + std::to_string(index) + "]", out, error);
  }
  bool EnumLabel(const std::vector<std::string>& enumPath, std::string_view label, Value* out,
                 std::string* error) override {
    // The enum is looked up from the type of the object whose field is being evaluated.
    const EnumSpec* e = tb_->FindEnum(tb_->TypeOf(ctx_.obj), enumPath);
    if (!e) {
      *error = "unknown enum " + (enumPath.empty() ? std::string() : enumPath.back());
      return false;
    }
    auto it = e->values.find(std::string(label));
    if (it == e->values.end()) {
      *error = "enum " + enumPath.back() + " has no " + std::string(label);
      return false;
    }
    *out = Value::Enum(it->second, e->fullName);
    return true;
  }
  bool SizeOfType(const std::vector<std::string>& typePath, int64_t* out, std::string* error) override {
    return tb_->SizeOf(tb_->TypeOf(ctx_.obj), typePath, out, error);
  }
  bool Cast(const Value& value, const std::vector<std::string>& typePath, Value* out,
            std::string* error) override {
    return tb_->CastTo(ctx_.obj, value, typePath, out, error);
  }

 private:
  TreeBuilder* tb_;
  TreeBuilder::Context ctx_;
};

}  // namespace

bool TreeBuilder::Eval(const Expr& e, const Context& ctx, Value* out, std::string* error) {
  // A name in an expression can start a seq or an instance, which evaluates further expressions.
  // Counting each evaluation keeps such chains within maxDepth.
  DepthGuard guard(this);
  if (guard.exceeded()) {
    *error = DepthError();
    return false;
  }
  EvalScope scope(this, ctx);
  return Evaluate(e, scope, out, error);
}

// ---- Node ----
Node::Kind Node::kind() const { return data_->kind; }
const std::string& Node::name() const { return *data_->name; }
int64_t Node::index() const { return data_->index; }
int64_t Node::offset() const { return data_->valueInstance ? -1 : data_->offset; }
// Not a plain accessor: for an object of unknown size it runs the seq.
int64_t Node::size() const { return data_->valueInstance ? -1 : data_->tb->Size(this); }
int Node::depth() const { return data_->depth; }
const Node* Node::parent() const { return data_->parent; }
const std::string& Node::type() const { return *data_->type; }
// May read the bytes of a waiting leaf, and a failure then changes kind() and error() of this
// node.
const Value& Node::value() const { return data_->tb->ValueOf(this); }
const std::string& Node::enumLabel() const {
  static const std::string none;
  return data_->enumLabel ? *data_->enumLabel : none;
}
// A leaf whose bytes are still waiting shows no error; a failed read appears here only after
// value() has been called.
const std::string& Node::error() const { return data_->error; }
const LeafEncoding& Node::encoding() const {
  Data* d = data_;
  // Nodes carry a compact form with pointers to shared texts. The full one, with its own strings,
  // is built at the first request and kept until the node is freed.
  if (!d->encodingFull) {
    d->encodingFull = std::make_unique<LeafEncoding>();
    LeafEncoding& e = *d->encodingFull;
    e.kind = d->enc.kind;
    e.width = d->enc.width;
    e.bigEndian = d->enc.bigEndian;
    e.terminated = d->enc.terminated;
    e.terminator = d->enc.terminator;
    e.padByte = d->enc.padByte;
    e.processed = d->enc.processed;
    if (d->enc.encoding) e.encoding = *d->enc.encoding;
    if (d->enc.enumName) e.enumName = *d->enc.enumName;
  }
  return *d->encodingFull;
}
int64_t Node::ChildCount() const { return data_->tb->ChildCount(this); }
const Node* Node::Child(int64_t i) const { return data_->tb->Child(this, i); }

// ---- Tree ----
struct Tree::Impl {
  std::unique_ptr<TreeBuilder> tb;
  Retention retention = Retention::kKeep;
};

Tree::Tree(std::shared_ptr<const Description> description, const ByteReader& reader, Bounds bounds,
           Retention retention)
    : impl_(std::make_unique<Impl>()) {
  // The description is shared, while the reader is only referred to and must stay alive as long as
  // the tree.
  impl_->tb = std::make_unique<TreeBuilder>(std::move(description), reader, bounds);
  impl_->retention = retention;
}
void Tree::Release(const Node* element) const {
  // Without Retention::kRelease this does nothing, so callers can announce finished elements in
  // either mode.
  if (impl_->retention == Retention::kRelease && element) impl_->tb->Release(const_cast<Node*>(element));
}
// Defined here because destroying the unique_ptr needs the complete Impl.
Tree::~Tree() = default;

const Node* Tree::Root() const { return impl_->tb->root(); }
const Bounds& Tree::bounds() const { return impl_->tb->bounds(); }
bool Tree::full() const { return impl_->tb->full(); }

}  // namespace orvel::ksy
