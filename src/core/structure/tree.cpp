// Queries over the lazy tree: the node at an offset, paths, and the leaves of a range. Each
// evaluates only the nodes along its way.
#include <algorithm>
#include <charconv>

#include "core/structure/evaluator.h"

namespace orvel::ksy {

namespace {

// The range is half-open, so empty nodes and those without a position (offset -1) hold nothing.
// Comparing offset - o with s avoids the sum o + s, which could overflow.
bool Holds(const Node* n, int64_t offset) {
  int64_t o = n->offset();
  if (o < 0 || offset < o) return false;
  int64_t s = n->size();
  return s > 0 && offset - o < s;
}

// Unlike Holds, an empty node counts as a point: it overlaps when its offset is in [from, to).
bool Overlaps(const Node* n, int64_t from, int64_t to) {
  int64_t o = n->offset();
  if (o < 0) return false;
  int64_t s = n->size();
  if (s <= 0) return o >= from && o < to;
  return o < to && o + s > from;
}

}  // namespace

// The element of an array that holds offset, or nullptr. Direct arrays by arithmetic;
// sequential ones by a binary search over the elements read so far, reading on only while
// the elements end before offset.
static const Node* ElementAt(const Node* array, const ArrState* a, int64_t offset) {
  if (!a) {
    for (int64_t i = 0; i < array->ChildCount(); ++i) {
      if (Holds(array->Child(i), offset)) return array->Child(i);
    }
    return nullptr;
  }
  if (a->elementSize > 0) {
    int64_t rel = offset - array->offset();
    int64_t i = rel / a->elementSize;
    // Example: elements of 8 bytes from 100 and offset 117 give rel 17, element 2. rel needs its
    // own test because division truncates toward zero: -1 / 8 would pick element 0.
    if (rel < 0 || i >= a->count) return nullptr;
    const Node* e = array->Child(i);
    return e && Holds(e, offset) ? e : nullptr;
  }
  if (a->elementSize == 0) return nullptr;
  const auto& els = a->elements;
  // When the last element read ends past offset, the answer is among those read. upper_bound finds
  // the first element starting after offset, so the candidate is the one before it.
  if (!els.empty() && els.back()->offset() + std::max<int64_t>(els.back()->size(), 0) > offset) {
    auto it = std::upper_bound(els.begin(), els.end(), offset,
                               [](int64_t off, const Node* n) { return off < n->offset(); });
    if (it == els.begin()) return nullptr;
    const Node* e = *(it - 1);
    return Holds(e, offset) ? e : nullptr;
  }
  for (int64_t i = static_cast<int64_t>(els.size());; ++i) {
    const Node* e = array->Child(i);
    if (!e) return nullptr;
    if (Holds(e, offset)) return e;
    // Elements follow each other in the file, so one that starts past offset means offset lies in
    // no element.
    if (e->offset() > offset) return nullptr;
  }
}

// Descends from the root one level per round. When no child holds offset, as in a gap between
// fields, the current node is the answer; nullptr means the root itself does not hold it.
const Node* Tree::NodeAt(int64_t offset) const {
  const Node* n = Root();
  if (!Holds(n, offset)) return nullptr;
  for (int guard = 0; guard < 100000; ++guard) {
    const Node* next = nullptr;
    if (n->kind() == Node::Kind::kArray) {
      next = ElementAt(n, n->data_->arr, offset);
    } else if (n->kind() == Node::Kind::kObject) {
      int64_t count = n->ChildCount();
      const ObjState* o = n->data_->obj;
      // Seq fields are in file order within their stream: binary search them, then try the
      // instances one by one.
      int64_t seqCount = 0;
      // Null entries are not counted, which makes seqCount the child index of the first instance.
      for (const Node* f : o->fields) seqCount += f ? 1 : 0;
      int64_t lo = 0, hi = seqCount;
      while (lo < hi) {
        int64_t mid = (lo + hi) / 2;
        if (n->Child(mid)->offset() <= offset) lo = mid + 1;
        else hi = mid;
      }
      // lo is the first field starting after offset. The one before it may be empty or end too
      // early, so up to four are tried, nearest first; of fields sharing a byte, the later one
      // wins.
      for (int64_t i = lo - 1; i >= 0 && i >= lo - 4; --i) {
        if (Holds(n->Child(i), offset)) {
          next = n->Child(i);
          break;
        }
      }
      for (int64_t i = seqCount; !next && i < count; ++i) {
        if (Holds(n->Child(i), offset)) next = n->Child(i);
      }
    }
    if (!next) return n;
    n = next;
  }
  return n;
}

// Collects the nodes from this one up to the root, then writes them in reverse. The root is left
// out, so its path is empty, and Find turns an empty path back into the root.
std::string Tree::Path(const Node& node) const {
  std::vector<const Node*> chain;
  for (const Node* n = &node; n && n->parent(); n = n->parent()) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node* n = *it;
    if (n->index() >= 0) {
      path += '[';
      path += std::to_string(n->index());
      path += ']';
    } else {
      if (!path.empty()) path += ".";
      path += n->name();
    }
  }
  return path;
}

// Consumes the path piece by piece, moving n down a level for each name or index. Dots are merely
// skipped.
const Node* Tree::Find(std::string_view path) const {
  const Node* n = Root();
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {
      size_t close = path.find(']', i);
      if (close == std::string_view::npos || n->kind() != Node::Kind::kArray) return nullptr;
      int64_t index = -1;
      auto r = std::from_chars(path.data() + i + 1, path.data() + close, index);
      // The number must fill the brackets exactly: "[]", "[3x]" and "[-1]" all give nullptr.
      if (r.ec != std::errc() || r.ptr != path.data() + close || index < 0) return nullptr;
      n = n->Child(index);
      if (!n) return nullptr;
      i = close + 1;
      continue;
    }
    size_t end = path.find_first_of(".[", i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(i, end - i);
    if (n->kind() != Node::Kind::kObject) return nullptr;
    const Node* found = nullptr;
    for (int64_t c = 0, count = n->ChildCount(); c < count; ++c) {
      if (n->Child(c)->name() == name) {
        found = n->Child(c);
        break;
      }
    }
    if (!found) return nullptr;
    n = found;
    i = end;
  }
  return n;
}

// Leaves are collected first and visited after the sort, so visit runs only once the walk is over.
void Tree::ForEachLeaf(int64_t from, int64_t to, const std::function<void(const Node& leaf)>& visit) const {
  std::vector<const Node*> leaves;
  // Arrays with directly addressable elements skip to the first element in range.
  struct Walker {
    int64_t from, to;
    std::vector<const Node*>* out;
    void Walk(const Node* n, int depth) {
      if (depth > 100000) return;
      if (n->kind() == Node::Kind::kValue || n->kind() == Node::Kind::kError) {
        if (Overlaps(n, from, to)) out->push_back(n);
        return;
      }
      // This test comes before any child is requested, so a subtree outside the range is not
      // evaluated.
      if (!Overlaps(n, from, to)) return;
      int64_t first = 0;
      const ArrState* a = n->kind() == Node::Kind::kArray ? n->data_->arr : nullptr;
      if (a && a->elementSize > 0) {
        // Example: elements of 8 bytes from 100 and from = 120 give 20 / 8 = 2, the element at 116
        // that reaches into the range. A from before the array gives 0.
        first = std::max<int64_t>(0, (from - n->offset()) / a->elementSize);
      } else if (a && !a->elements.empty()) {
        // Sequential elements read before: skip those that end before the range.
        const auto& els = a->elements;
        auto it = std::partition_point(els.begin(), els.end(), [&](const Node* e) {
          return e->offset() + std::max<int64_t>(e->size(), 1) <= from;
        });
        // Starts one element early; the extra one costs little, since Walk tests the overlap
        // again.
        first = std::max<int64_t>(0, (it - els.begin()) - 1);
      }
      if (n->kind() == Node::Kind::kObject) {
        for (int64_t i = 0, count = n->ChildCount(); i < count; ++i) Walk(n->Child(i), depth + 1);
        return;
      }
      // ChildCount is avoided here because it could read a sequential array to its end; the loop
      // stops at a null child or the first element at or past to.
      for (int64_t i = first;; ++i) {
        const Node* c = n->Child(i);
        if (!c) break;
        if (c->offset() >= to) break;
        Walk(c, depth + 1);
      }
    }
  };
  Walker w{from, to, &leaves};
  w.Walk(Root(), 0);
  // Instances can point back to earlier bytes, so the walk's order is not file order. The stable
  // sort keeps leaves at the same offset in walk order.
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const Node* a, const Node* b) { return a->offset() < b->offset(); });
  for (const Node* leaf : leaves) visit(*leaf);
}

}  // namespace orvel::ksy
