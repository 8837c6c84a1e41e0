// The JSON export of a tree: one object per node, streamed to the sink in pieces.
//
// Text goes straight into a buffer through a pointer: each node first makes room for the
// most it can write (its fixed keys, its name and type escaped, its number or text), so that
// the pieces are copied without a check each.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/structure/evaluator.h"
#include "core/structure/structure.h"

namespace orvel::ksy {

namespace {

// Room a text of n bytes may take once escaped: each byte at most "\u00XX".
constexpr size_t Escaped(size_t n) { return 6 * n + 2; }

template <size_t N>
char* Put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

// A JSON string: quoted, escaped.
char* PutString(char* p, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  *p++ = '"';
  for (unsigned char c : s) {
    if (c >= 0x20 && c != '"' && c != '\\') {
      *p++ = static_cast<char>(c);
      continue;
    }
    *p++ = '\\';
    switch (c) {
      case '"': *p++ = '"'; break;
      case '\\': *p++ = '\\'; break;
      case '\n': *p++ = 'n'; break;
      case '\r': *p++ = 'r'; break;
      case '\t': *p++ = 't'; break;
      case '\b': *p++ = 'b'; break;
      case '\f': *p++ = 'f'; break;
      default:
        p = Put(p, "u00");
        *p++ = hex[c >> 4];
        *p++ = hex[c & 15];
    }
  }
  *p++ = '"';
  return p;
}

char* PutInt(char* p, int64_t v) {
  if (static_cast<uint64_t>(v) < 10) {  // sizes and small values mostly
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  return std::to_chars(p, p + 24, v).ptr;
}

// The two hex digits of each byte, upper case.
struct HexPairs {
  char pairs[256][2];
  HexPairs() {
    static const char* hex = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      pairs[b][0] = hex[b >> 4];
      pairs[b][1] = hex[b & 15];
    }
  }
};
const HexPairs kHexPairs;

// The room a value takes at most.
size_t ValueRoom(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kString: return Escaped(v.s.size());
    case Value::Kind::kBytes: return 2 * v.s.size() + 2;
    default: return 64;
  }
}

char* PutValue(char* p, const Value& v) {
  switch (v.kind) {
    case Value::Kind::kBool: return v.i ? Put(p, "true") : Put(p, "false");
    case Value::Kind::kInt:
    case Value::Kind::kEnum:
      if (v.unsignedInt) return std::to_chars(p, p + 24, static_cast<uint64_t>(v.i)).ptr;
      return PutInt(p, v.i);
    case Value::Kind::kFloat:
      if (std::isnan(v.f)) return Put(p, "\"NaN\"");
      if (std::isinf(v.f)) return v.f > 0 ? Put(p, "\"Infinity\"") : Put(p, "\"-Infinity\"");
      return std::to_chars(p, p + 64, v.f).ptr;
    case Value::Kind::kString: return PutString(p, v.s);
    case Value::Kind::kBytes: {
      *p++ = '"';
      for (unsigned char c : v.s) {
        std::memcpy(p, kHexPairs.pairs[c], 2);
        p += 2;
      }
      *p++ = '"';
      return p;
    }
    default: return Put(p, "null");
  }
}

// "[i]", the name of element i.
std::string_view ElementName(int64_t i, char (&buf)[24]) {
  buf[0] = '[';
  char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, i).ptr;
  *end++ = ']';
  return std::string_view(buf, static_cast<size_t>(end - buf));
}

class Exporter {
 public:
  Exporter(const Tree& tree, const std::function<bool(std::string_view)>& sink,
           const std::function<bool(int64_t)>& progress, std::string* boundReached)
      : tree_(tree), sink_(sink), progress_(progress), boundReached_(boundReached) {
    buf_.resize(kFlushAt * 2);
  }

  bool Run() {
    const Node* root = tree_.Root();
    if (root->kind() == Node::Kind::kError) {
      char* p = Room(Escaped(root->error().size()) + 16);
      p = Put(p, "{\"error\": ");
      p = PutString(p, root->error());
      Done(Put(p, "}\n"));
      return Flush(true);
    }
    if (!Write(*root, root->name())) return false;
    Done(Put(Room(1), "\n"));
    return Flush(true);
  }

 private:
  static constexpr size_t kFlushAt = 65536;

  // Where the next n bytes go; Done(end) takes what was written up to end.
  char* Room(size_t n) {
    if (len_ + n > buf_.size()) buf_.resize(std::max(buf_.size() * 2, len_ + n));
    return buf_.data() + len_;
  }
  void Done(char* end) { len_ = static_cast<size_t>(end - buf_.data()); }
  // Writes a fixed text or a JSON string.
  template <size_t N>
  void Text(const char (&text)[N]) {
    Done(Put(Room(N), text));
  }
  void String(std::string_view s) { Done(PutString(Room(Escaped(s.size())), s)); }

  bool Flush(bool force) {
    if (!force && len_ < kFlushAt) return true;
    if (len_ && !sink_(std::string_view(buf_.data(), len_))) return false;
    len_ = 0;
    return true;
  }

  bool Write(const Node& n, std::string_view name) {
    ++nodes_;
    if (progress_ && nodes_ % 4096 == 0 && !progress_(nodes_)) return false;
    const auto& data = NodeData::Of(n);
    if (data.lazyPending) n.value();  // reads a waiting leaf, which may then fail
    const Node::Kind kind = data.kind;
    const std::string& type = *data.type;
    const int64_t offset = data.valueInstance ? -1 : data.offset;
    char* p = Room(Escaped(name.size()) + Escaped(type.size()) + 96);
    p = Put(p, "{\"name\": ");
    p = PutString(p, name);
    if (offset >= 0) {
      p = Put(p, ", \"offset\": ");
      p = PutInt(p, offset);
      p = Put(p, ", \"size\": ");
      // An object's size may wait for its seq.
      p = PutInt(p, std::max<int64_t>(kind == Node::Kind::kObject ? n.size() : data.size, 0));
    }
    p = Put(p, ", \"type\": ");
    p = PutString(p, type);
    switch (kind) {
      case Node::Kind::kValue: {
        const Value& v = data.value;
        static const std::string kNoLabel;
        const std::string& label = data.enumLabel ? *data.enumLabel : kNoLabel;
        Done(p);
        p = Room(ValueRoom(v) + Escaped(label.size()) + 24);
        p = Put(p, ", \"value\": ");
        p = PutValue(p, v);
        if (v.kind == Value::Kind::kEnum && !label.empty()) {
          p = Put(p, ", \"enum\": ");
          p = PutString(p, label);
        }
        Done(p);
        break;
      }
      case Node::Kind::kError:
        Done(Put(p, ", \"error\": "));
        String(data.error);
        NoteBound(data.error);
        break;
      case Node::Kind::kObject:
      case Node::Kind::kArray: {
        bool array = kind == Node::Kind::kArray;
        Done(array ? Put(p, ", \"items\": [") : Put(p, ", \"fields\": ["));
        // An array's elements are taken one by one (a sequential array is then read only as
        // far as written), and each is let go once written when the tree releases.
        const int64_t count = array ? INT64_MAX : n.ChildCount();
        for (int64_t i = 0; i < count; ++i) {
          std::string bound;
          if (nodes_ >= tree_.bounds().maxExportNodes) {
            bound = "the export stops at the bound of " + std::to_string(tree_.bounds().maxExportNodes) +
                    " nodes (maxExportNodes)";
          } else if (tree_.full()) {
            bound = "the export stops: the tree passes the bound of " + std::to_string(tree_.bounds().maxNodes) +
                    " evaluated nodes (maxNodes)";
          }
          if (!bound.empty()) {
            NoteBound(bound);
            if (i) Text(", ");
            Text("{\"name\": \"...\", \"type\": \"\", \"error\": ");
            String(bound);
            Text("}");
            stopped_ = true;
            break;
          }
          const Node* c = n.Child(i);
          if (!c) break;
          if (i) Text(", ");
          char nameBuf[24];
          if (!Write(*c, array ? ElementName(i, nameBuf) : std::string_view(c->name()))) return false;
          if (array) tree_.Release(c);
          if (stopped_) break;
        }
        Text("]");
        break;
      }
    }
    Text("}");
    return Flush(false);
  }

  // Every message of a bound ends with the bound's name in brackets.
  void NoteBound(const std::string& error) {
    if (!boundReached_ || !boundReached_->empty()) return;
    for (const char* name : {"(maxDepth)", "(maxRepeat)", "(maxExportNodes)", "(maxBytesValue)", "(maxNodes)"}) {
      if (error.ends_with(name)) {
        *boundReached_ = error;
        return;
      }
    }
  }

  const Tree& tree_;
  const std::function<bool(std::string_view)>& sink_;
  const std::function<bool(int64_t)>& progress_;
  std::string* boundReached_;
  std::string buf_;  // the text not yet given to the sink: its first len_ bytes
  size_t len_ = 0;
  int64_t nodes_ = 0;
  bool stopped_ = false;
};

}  // namespace

bool ExportJson(const Tree& tree, const std::function<bool(std::string_view)>& sink,
                const std::function<bool(int64_t nodes)>& progress, std::string* boundReached) {
  if (boundReached) boundReached->clear();
  Exporter e(tree, sink, progress, boundReached);
  return e.Run();
}

}  // namespace orvel::ksy
