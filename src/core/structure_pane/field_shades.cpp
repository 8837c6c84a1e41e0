// The shades of a range of cells from a tree's leaves.
#include <algorithm>

#include "core/structure/structure.h"
#include "core/structure_pane/field_colours.h"

namespace orvel::ksy {

namespace {

// A field's place among its parent's children (an element's is its index): looked for from the
// first child on, so only the fields before it are asked for, never the instances after.
int64_t SiblingIndex(const Node& node) {
  if (node.index() >= 0) return node.index();
  const Node* parent = node.parent();
  if (!parent) return 0;
  const int64_t n = parent->ChildCount();
  for (int64_t i = 0; i < n; ++i)
    if (parent->Child(i) == &node) return i;
  return 0;
}

}  // namespace

const uint8_t* FieldShades::Cells(const Tree& tree, uint64_t generation, int64_t from,
                                  int64_t to) {
  to = std::max(to, from);
  if (&tree == tree_ && generation == generation_ && from == from_ && to == to_)
    return cells_.data();
  tree_ = &tree;
  generation_ = generation;
  from_ = from;
  to_ = to;
  cells_.assign(size_t(to - from), 0);
  ++walks_;
  tree.ForEachLeaf(from, to, [&](const Node& leaf) {
    MarkShade(from, cells_, leaf.offset(), leaf.size(),
              FieldShade(leaf.depth(), SiblingIndex(leaf),
                         leaf.kind() == Node::Kind::kError));
  });
  return cells_.data();
}

void FieldShades::Clear() {
  tree_ = nullptr;
  to_ = -1;
  cells_.clear();
}

}  // namespace orvel::ksy
