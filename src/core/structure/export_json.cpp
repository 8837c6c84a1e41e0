// The JSON export of a tree: one object per node, streamed to the sink in pieces.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/structure/structure.h"

namespace orvel::ksy {

namespace {

void AppendString(std::string* out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out->push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      case '\b': *out += "\\b"; break;
      case '\f': *out += "\\f"; break;
      default:
        if (c < 0x20) {
          *out += "\\u00";
          out->push_back(hex[c >> 4]);
          out->push_back(hex[c & 15]);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

void AppendInt(std::string* out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

void AppendValue(std::string* out, const Value& v) {
  switch (v.kind) {
    case Value::Kind::kBool: *out += v.i ? "true" : "false"; break;
    case Value::Kind::kInt:
    case Value::Kind::kEnum:
      if (v.unsignedInt) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(v.i));
        out->append(buf, r.ptr);
      } else {
        AppendInt(out, v.i);
      }
      break;
    case Value::Kind::kFloat: {
      if (std::isnan(v.f)) {
        *out += "\"NaN\"";
      } else if (std::isinf(v.f)) {
        *out += v.f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
      } else {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v.f);
        out->append(buf, r.ptr);
      }
      break;
    }
    case Value::Kind::kString: AppendString(out, v.s); break;
    case Value::Kind::kBytes: {
      static const char* hex = "0123456789ABCDEF";
      out->push_back('"');
      for (unsigned char c : v.s) {
        out->push_back(hex[c >> 4]);
        out->push_back(hex[c & 15]);
      }
      out->push_back('"');
      break;
    }
    default: *out += "null"; break;
  }
}

// "[i]", built in steps (GCC 12 warns falsely about "[" + std::string).
std::string ElementName(int64_t i) {
  std::string name = "[";
  name += std::to_string(i);
  name += ']';
  return name;
}

class Exporter {
 public:
  Exporter(const Tree& tree, const std::function<bool(std::string_view)>& sink,
           const std::function<bool(int64_t)>& progress, std::string* boundReached)
      : tree_(tree), sink_(sink), progress_(progress), boundReached_(boundReached) {}

  bool Run() {
    const Node* root = tree_.Root();
    if (root->kind() == Node::Kind::kError) {
      buf_ += "{\"error\": ";
      AppendString(&buf_, root->error());
      buf_ += "}\n";
      return Flush(true);
    }
    if (!Write(*root, root->name())) return false;
    buf_ += "\n";
    return Flush(true);
  }

 private:
  bool Flush(bool force) {
    if (!force && buf_.size() < 65536) return true;
    if (!buf_.empty() && !sink_(buf_)) return false;
    buf_.clear();
    return true;
  }

  bool Write(const Node& n, const std::string& name) {
    ++nodes_;
    if (progress_ && nodes_ % 4096 == 0 && !progress_(nodes_)) return false;
    buf_ += "{\"name\": ";
    AppendString(&buf_, name);
    if (n.offset() >= 0) {
      buf_ += ", \"offset\": ";
      AppendInt(&buf_, n.offset());
      buf_ += ", \"size\": ";
      AppendInt(&buf_, std::max<int64_t>(n.size(), 0));
    }
    buf_ += ", \"type\": ";
    AppendString(&buf_, n.type());
    if (n.kind() == Node::Kind::kValue) n.value();  // reads a waiting leaf, which may then fail
    switch (n.kind()) {
      case Node::Kind::kValue:
        buf_ += ", \"value\": ";
        AppendValue(&buf_, n.value());
        if (n.value().kind == Value::Kind::kEnum && !n.enumLabel().empty()) {
          buf_ += ", \"enum\": ";
          AppendString(&buf_, n.enumLabel());
        }
        break;
      case Node::Kind::kError:
        buf_ += ", \"error\": ";
        AppendString(&buf_, n.error());
        NoteBound(n.error());
        break;
      case Node::Kind::kObject:
      case Node::Kind::kArray: {
        bool array = n.kind() == Node::Kind::kArray;
        buf_ += array ? ", \"items\": [" : ", \"fields\": [";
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
            if (i) buf_ += ", ";
            buf_ += "{\"name\": \"...\", \"type\": \"\", \"error\": ";
            AppendString(&buf_, bound);
            buf_ += "}";
            stopped_ = true;
            break;
          }
          const Node* c = n.Child(i);
          if (!c) break;
          if (i) buf_ += ", ";
          if (!Write(*c, array ? ElementName(i) : c->name())) return false;
          if (array) tree_.Release(c);
          if (stopped_) break;
        }
        buf_ += "]";
        break;
      }
    }
    buf_ += "}";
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
  std::string buf_;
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
