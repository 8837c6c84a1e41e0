/*
 * Keeps pieces in order in a B+ tree searched by byte offset: leaves hold the pieces, branches
 * hold children with the byte count below each. InsertAt, RemoveAt and SetLengthAt walk once from
 * the root to a leaf, splitting or mending children ahead of the descent and adjusting the counts
 * along the path. They allocate nothing: new nodes come from spare_, which ReserveSpare must have
 * filled first, so memory runs out before the tree is touched and not halfway through a change.
 * Assign builds a whole tree on the side and puts it in place only when it is complete.
 */
#include "core/piece_tree.h"

#include <cstring>
#include <new>
#include <utility>

namespace orvel::detail {

namespace {
constexpr size_t kMaxSpare = 64;  // spare nodes kept after a removal frees some
}

// With left at 2, two calls pass and the third throws. A negative left is not counted down, so it
// never runs out.
void AllocBudget::Take() {
  if (left == 0) throw std::bad_alloc();
  if (left > 0) --left;
}

PieceTree::PieceTree(AllocBudget* budget) : budget_(budget) {}

PieceTree::~PieceTree() {
  Clear();
  for (Node* n : spare_) delete n;
}

void PieceTree::Swap(PieceTree& other) {
  std::swap(budget_, other.budget_);
  std::swap(root_, other.root_);
  spare_.swap(other.spare_);
  std::swap(length_, other.length_);
  std::swap(pieces_, other.pieces_);
  std::swap(nodes_, other.nodes_);
}

size_t PieceTree::NodeBytes() const { return (nodes_ + spare_.size()) * sizeof(Node); }

int PieceTree::Depth() const {
  int depth = 0;
  for (const Node* n = root_; n && !n->leaf; n = n->branch.kids[0]) ++depth;
  return root_ ? depth + 1 : 0;
}

// ---- Nodes -----------------------------------------------------------------------------

PieceTree::Node* PieceTree::NewNode(bool leaf) {
  budget_->Take();
  Node* n = new Node;
  n->count = 0;
  n->leaf = leaf;
  return n;
}

// Needs a non-empty spare_, which the caller ensures through ReserveSpare. The old contents stay
// in the node; only count says which entries are valid.
PieceTree::Node* PieceTree::TakeSpare(bool leaf) {
  Node* n = spare_.back();
  spare_.pop_back();
  n->count = 0;
  n->leaf = leaf;
  ++nodes_;
  return n;
}

void PieceTree::Release(Node* n) {
  --nodes_;
  // The capacity test keeps push_back from reallocating, so a removal cannot fail for lack of
  // memory.
  if (spare_.size() < kMaxSpare && spare_.size() < spare_.capacity()) {
    spare_.push_back(n);  // within capacity: cannot throw
  } else {
    delete n;
  }
}

void PieceTree::FreeAll(Node* n) {
  if (!n) return;
  if (!n->leaf)
    for (int i = 0; i < n->count; ++i) FreeAll(n->branch.kids[i]);
  delete n;
}

// The one step of an insertion that may throw. An InsertAt takes at most Depth() + 1 nodes: one
// for each level that splits and one for a new root, so 4 in a tree of depth 3 and 1 in an empty
// tree.
void PieceTree::ReserveSpare(size_t count) {
  if (spare_.capacity() < std::max(count, kMaxSpare)) {
    budget_->Take();
    spare_.reserve(std::max(count, kMaxSpare));
  }
  while (spare_.size() < count) {
    Node* n = NewNode(true);
    spare_.push_back(n);  // capacity reserved above
  }
}

// Frees the tree but keeps the spares, so a reservation made earlier still holds.
void PieceTree::Clear() {
  FreeAll(root_);
  root_ = nullptr;
  length_ = 0;
  pieces_ = 0;
  nodes_ = 0;
}

// Sums one level only: for a branch it relies on the counts of its children being right already.
int64_t PieceTree::Total(const Node* n) {
  int64_t total = 0;
  for (int i = 0; i < n->count; ++i) total += n->leaf ? n->pieces[i].length : n->branch.bytes[i];
  return total;
}

// ---- Finding ---------------------------------------------------------------------------

int PieceTree::ChildFor(const Node* n, int64_t* rel) {
  int i = 0;
  for (; i < n->count - 1 && *rel >= n->branch.bytes[i]; ++i) *rel -= n->branch.bytes[i];
  return i;
}

// With lengths 10, 20 and 5, rel 30 gives index 2, and rel 35 gives 3, the place for appending.
int PieceTree::PieceStartingAt(const Node* n, int64_t rel) {
  int i = 0;
  for (; i < n->count && rel > 0; ++i) rel -= n->pieces[i].length;
  return i;  // rel is 0 here when offset was a boundary, as every caller promises
}

// Needs a non-empty tree. The offset may lie inside a piece; *start receives where that piece
// begins.
Piece PieceTree::At(int64_t offset, int64_t* start) const {
  const Node* n = root_;
  int64_t rel = offset;
  while (!n->leaf) n = n->branch.kids[ChildFor(n, &rel)];
  int i = 0;
  for (; i < n->count - 1 && rel >= n->pieces[i].length; ++i) rel -= n->pieces[i].length;
  *start = offset - rel;
  return n->pieces[i];
}

// ---- Moving entries between nodes ---------------------------------------------------------

// Moves count entries from[at..] to to[dest..], opening room in `to` and closing the gap in
// `from`. Both nodes are of the same kind.
void PieceTree::MoveEntries(Node* from, int at, int count, Node* to, int dest) {
  if (from->leaf) {
    // The room is opened with memmove because source and target overlap within one node. The
    // counts change only at the end, as the sizes of all these moves are worked out from the old
    // ones.
    std::memmove(to->pieces + dest + count, to->pieces + dest,
                 (to->count - dest) * sizeof(Piece));
    std::memcpy(to->pieces + dest, from->pieces + at, count * sizeof(Piece));
    std::memmove(from->pieces + at, from->pieces + at + count,
                 (from->count - at - count) * sizeof(Piece));
  } else {
    BranchPart& t = to->branch;
    BranchPart& f = from->branch;
    std::memmove(t.bytes + dest + count, t.bytes + dest, (to->count - dest) * sizeof(int64_t));
    std::memmove(t.kids + dest + count, t.kids + dest, (to->count - dest) * sizeof(Node*));
    std::memcpy(t.bytes + dest, f.bytes + at, count * sizeof(int64_t));
    std::memcpy(t.kids + dest, f.kids + at, count * sizeof(Node*));
    std::memmove(f.bytes + at, f.bytes + at + count, (from->count - at - count) * sizeof(int64_t));
    std::memmove(f.kids + at, f.kids + at + count, (from->count - at - count) * sizeof(Node*));
  }
  to->count = static_cast<uint16_t>(to->count + count);
  from->count = static_cast<uint16_t>(from->count - count);
}

// Splits the full child i of parent into two halves; parent has room for one more child.
void PieceTree::SplitChild(Node* parent, int i) {
  Node* child = parent->branch.kids[i];
  Node* right = TakeSpare(child->leaf);
  MoveEntries(child, kCap / 2, child->count - kCap / 2, right, 0);
  BranchPart& b = parent->branch;
  std::memmove(b.bytes + i + 2, b.bytes + i + 1, (parent->count - i - 1) * sizeof(int64_t));
  std::memmove(b.kids + i + 2, b.kids + i + 1, (parent->count - i - 1) * sizeof(Node*));
  b.kids[i + 1] = right;
  // Both halves are summed afresh. This is right only while the new piece is not yet counted,
  // which is why InsertAt splits before it adds p.length.
  b.bytes[i] = Total(child);
  b.bytes[i + 1] = Total(right);
  ++parent->count;
}

// Child i of parent is small: merge it with a neighbour when both fit in 3/4 of a node,
// otherwise share the entries of the two evenly.
void PieceTree::MendChild(Node* parent, int i) {
  if (parent->count < 2) return;
  // l is the left one of the pair: child i with its right neighbour, or, for the last child, its
  // left neighbour with it.
  const int l = i + 1 < parent->count ? i : i - 1;
  BranchPart& b = parent->branch;
  Node* left = b.kids[l];
  Node* right = b.kids[l + 1];
  const int both = left->count + right->count;
  if (both <= kBuildFill) {
    MoveEntries(right, 0, right->count, left, left->count);
    // A merge takes no new node and leaves parent one child fewer, possibly just one; ShrinkRoot
    // removes such a level at the root.
    b.bytes[l] += b.bytes[l + 1];
    std::memmove(b.bytes + l + 1, b.bytes + l + 2, (parent->count - l - 2) * sizeof(int64_t));
    std::memmove(b.kids + l + 1, b.kids + l + 2, (parent->count - l - 2) * sizeof(Node*));
    --parent->count;
    Release(right);
    return;
  }
  // With an odd total the extra entry stays on the right: 7 entries become 3 and 4.
  const int want = both / 2;
  if (left->count > want)
    MoveEntries(left, want, left->count - want, right, 0);
  else
    MoveEntries(right, 0, want - left->count, left, left->count);
  b.bytes[l] = Total(left);
  b.bytes[l + 1] = Total(right);
}

void PieceTree::ShrinkRoot() {
  // A loop, since the only child may itself be a branch with one child.
  while (root_ && !root_->leaf && root_->count == 1) {
    Node* only = root_->branch.kids[0];
    Release(root_);
    root_ = only;
  }
  if (root_ && root_->count == 0) {
    Release(root_);
    root_ = nullptr;
  }
}

// ---- Single-piece steps ------------------------------------------------------------------

void PieceTree::InsertAt(int64_t offset, Piece p) {
  if (!root_) root_ = TakeSpare(true);
  // A full root is split under a new top, the only way the tree grows deeper. All leaves therefore
  // stay at the same level.
  if (root_->count == kCap) {
    Node* top = TakeSpare(false);
    top->branch.kids[0] = root_;
    top->branch.bytes[0] = length_;
    top->count = 1;
    root_ = top;
    SplitChild(top, 0);
  }
  Node* n = root_;
  int64_t rel = offset;
  while (!n->leaf) {
    int64_t childRel = rel;
    int i = ChildFor(n, &childRel);
    // Splitting full children on the way down means that the node above always has room for one
    // more child, so nothing has to travel back up.
    if (n->branch.kids[i]->count == kCap) {
      SplitChild(n, i);
      // The split may have put the offset in the new right half, so the search in n starts again
      // from the unchanged rel.
      childRel = rel;
      i = ChildFor(n, &childRel);
    }
    n->branch.bytes[i] += p.length;
    n = n->branch.kids[i];
    rel = childRel;
  }
  const int at = PieceStartingAt(n, rel);
  std::memmove(n->pieces + at + 1, n->pieces + at, (n->count - at) * sizeof(Piece));
  n->pieces[at] = p;
  ++n->count;
  length_ += p.length;
  ++pieces_;
}

// The offset must be the start of a piece in the tree, not its end.
Piece PieceTree::RemoveAt(int64_t offset) {
  // Mend small children on the way down, remembering the path, then take the piece out and
  // subtract its length along the path.
  int64_t* path[kMaxDepth];
  int depth = 0;
  Node* n = root_;
  int64_t rel = offset;
  while (!n->leaf) {
    int64_t childRel = rel;
    int i = ChildFor(n, &childRel);
    if (n->branch.kids[i]->count <= kMin) {
      MendChild(n, i);
      childRel = rel;
      i = ChildFor(n, &childRel);
    }
    // The pointer stays good for the rest of the descent: later mends move entries in deeper
    // nodes, never in this one.
    path[depth++] = &n->branch.bytes[i];
    n = n->branch.kids[i];
    rel = childRel;
  }
  const int at = PieceStartingAt(n, rel);
  const Piece p = n->pieces[at];
  std::memmove(n->pieces + at, n->pieces + at + 1, (n->count - at - 1) * sizeof(Piece));
  --n->count;
  for (int k = 0; k < depth; ++k) *path[k] -= p.length;
  length_ -= p.length;
  --pieces_;
  // Comes after the counts are corrected, because path may point into a root that is released
  // here.
  ShrinkRoot();
  return p;
}

// Changes a piece in place, so it needs no spare node. Cutting a piece from 10 to 4 bytes adds -6
// to each count on the path and to length_.
void PieceTree::SetLengthAt(int64_t offset, int64_t length) {
  int64_t* path[kMaxDepth];
  int depth = 0;
  Node* n = root_;
  int64_t rel = offset;
  while (!n->leaf) {
    const int i = ChildFor(n, &rel);
    path[depth++] = &n->branch.bytes[i];
    n = n->branch.kids[i];
  }
  Piece& p = n->pieces[PieceStartingAt(n, rel)];
  const int64_t delta = length - p.length;
  p.length = length;
  for (int k = 0; k < depth; ++k) *path[k] += delta;
  length_ += delta;
}

// ---- Whole tree --------------------------------------------------------------------------

void PieceTree::Assign(const PieceList& pieces) {
  // Build bottom-up, each level's nodes kBuildFill full (when the last would be small, the
  // last two share what is left). On a failed allocation, free what was built and rethrow.
  const auto fillCounts = [](size_t total, std::vector<int>* counts) {
    counts->clear();
    for (size_t left = total; left > 0;) {
      size_t take = std::min<size_t>(left, kBuildFill);
      // Avoids a tiny last node. If kBuildFill were 48 and kMin 16, 100 entries would give 48, 26
      // and 26 and not 48, 48 and 4.
      if (left > size_t(kBuildFill) && left - take <= size_t(kMin)) take = left / 2;
      counts->push_back(static_cast<int>(take));
      left -= take;
    }
  };
  std::vector<int> counts;
  std::vector<Node*> level, up;
  size_t built = 0;
  try {
    fillCounts(pieces.size(), &counts);
    budget_->Take();
    // Reserved up front so that the push_back after NewNode cannot throw and lose the node.
    level.reserve(counts.size());
    size_t next = 0;
    for (int c : counts) {
      Node* leaf = NewNode(true);
      level.push_back(leaf);
      std::memcpy(leaf->pieces, pieces.data() + next, c * sizeof(Piece));
      leaf->count = static_cast<uint16_t>(c);
      next += c;
    }
    built = level.size();
    while (level.size() > 1) {
      fillCounts(level.size(), &counts);
      budget_->Take();
      up.reserve(counts.size());
      size_t k = 0;
      for (int c : counts) {
        Node* branch = NewNode(false);
        up.push_back(branch);
        for (int j = 0; j < c; ++j, ++k) {
          branch->branch.kids[j] = level[k];
          branch->branch.bytes[j] = Total(level[k]);
          ++branch->count;
        }
      }
      built += up.size();
      // The finished branches now own the old level's nodes, so only the branches stay listed for
      // cleanup.
      level.swap(up);
      up.clear();
    }
  } catch (...) {
    for (Node* n : up) delete n;         // branches of the unfinished level: their kids
    for (Node* n : level) FreeAll(n);    // are still listed in level
    throw;
  }
  // Nothing can fail from here on; until this line the old tree is intact.
  Clear();
  root_ = level.empty() ? nullptr : level[0];
  length_ = PiecesLength(pieces);
  pieces_ = pieces.size();
  nodes_ = built;
}

bool PieceTree::NodeConsistent(const Node* n, int level, int* leafLevel, size_t* pieces,
                               size_t* nodes) const {
  ++*nodes;
  // Checked before the entries are read, since a count above kCap would run past the arrays.
  if (n->count == 0 || n->count > kCap) return false;
  if (n->leaf) {
    // *leafLevel is -1 until the first leaf sets it; the other leaves must then match.
    if (*leafLevel >= 0 && *leafLevel != level) return false;
    *leafLevel = level;
    *pieces += n->count;
    for (int i = 0; i < n->count; ++i)
      if (n->pieces[i].length <= 0) return false;
    return true;
  }
  for (int i = 0; i < n->count; ++i) {
    const Node* kid = n->branch.kids[i];
    if (n->branch.bytes[i] != Total(kid)) return false;
    if (!NodeConsistent(kid, level + 1, leafLevel, pieces, nodes)) return false;
  }
  return true;
}

bool PieceTree::Consistent() const {
  // An empty tree has no root at all, rather than an empty leaf.
  if (!root_) return length_ == 0 && pieces_ == 0 && nodes_ == 0;
  int leafLevel = -1;
  size_t pieces = 0, nodes = 0;
  return NodeConsistent(root_, 0, &leafLevel, &pieces, &nodes) && pieces == pieces_ &&
         nodes == nodes_ && Total(root_) == length_;
}

}  // namespace orvel::detail
