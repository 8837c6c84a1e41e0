#include "core/store/piece_tree.h"

#include <cstring>
#include <new>
#include <utility>

namespace orvel::detail {

namespace {
constexpr size_t kMaxSpare = 64;  // spare nodes kept after a removal frees some
// Retired (and surplus spare) nodes each ReserveSpare frees: a few tens of microseconds, so
// that a step after the erase of a million pieces stays quick while their nodes go over the
// next few hundred.
constexpr size_t kFreeRetiredPerStep = 2048;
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
  retired_.swap(other.retired_);
  std::swap(length_, other.length_);
  std::swap(nodes_, other.nodes_);
}

size_t PieceTree::NodeBytes() const { return (nodes_ + spare_.size()) * sizeof(Node); }

size_t PieceTree::SubtreePieces(const Node* n) {
  if (n->leaf) return n->count;
  size_t pieces = 0;
  for (int i = 0; i < n->count; ++i) pieces += SubtreePieces(n->branch.kids[i]);
  return pieces;
}

size_t PieceTree::PieceCount() const { return root_ ? SubtreePieces(root_) : 0; }

size_t PieceTree::SubtreeNodes(const Node* n) {
  size_t nodes = 1;
  if (!n->leaf)
    for (int i = 0; i < n->count; ++i) nodes += SubtreeNodes(n->branch.kids[i]);
  return nodes;
}

size_t PieceTree::RetiredNodes() const {
  size_t nodes = 0;
  for (const Node* n : retired_) nodes += SubtreeNodes(n);
  return nodes;
}

int PieceTree::Depth() const {
  int depth = 0;
  for (const Node* n = root_; n && !n->leaf; n = n->branch.kids[0]) ++depth;
  return root_ ? depth + 1 : 0;
}

// ---- Nodes -----------------------------------------------------------------------------

PieceTree::Node* PieceTree::NewNode(bool leaf) {
  Node* n;
  if (!retired_.empty()) {
    n = PopRetired();
  } else {
    budget_->Take();
    n = new Node;
  }
  n->count = 0;
  n->leaf = leaf;
  return n;
}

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
  Recycle(n);
}

void PieceTree::Recycle(Node* n) {
  if (spare_.size() < kMaxSpare && spare_.size() < spare_.capacity()) {
    spare_.push_back(n);  // within capacity: cannot throw
  } else {
    delete n;
  }
}

PieceTree::Node* PieceTree::PopRetired() {
  for (;;) {
    Node* n = retired_.back();
    if (n->leaf || n->count == 0) {
      retired_.pop_back();
      --nodes_;
      return n;
    }
    // Within capacity: ReserveSpare left room for one path on top of the retired subtrees.
    retired_.push_back(n->branch.kids[--n->count]);
  }
}

void PieceTree::FreeRetired(size_t count) {
  for (size_t i = 0; i < count && !retired_.empty(); ++i) Recycle(PopRetired());
}

void PieceTree::FreeAll(Node* n) {
  if (!n) return;
  if (!n->leaf)
    for (int i = 0; i < n->count; ++i) FreeAll(n->branch.kids[i]);
  delete n;
}

void PieceTree::ReserveSpare(size_t count) {
  FreeRetired(kFreeRetiredPerStep);
  // Spares left over from a large step go the same way.
  for (size_t freed = 0; freed < kFreeRetiredPerStep && spare_.size() > std::max(count, kMaxSpare);
       ++freed) {
    delete spare_.back();
    spare_.pop_back();
  }
  // A range erase retires at most every child of the nodes along its two edges; taking a
  // branch apart later stacks at most one path of children on top.
  const size_t retire = retired_.size() + size_t(2 * kCap + 1) * kMaxDepth;
  if (retired_.capacity() < retire) {
    budget_->Take();
    retired_.reserve(std::max(retire, 2 * retired_.capacity()));
  }
  if (spare_.capacity() < std::max(count, kMaxSpare)) {
    budget_->Take();
    spare_.reserve(std::max(count, kMaxSpare));
  }
  while (spare_.size() < count) {
    Node* n = NewNode(true);
    spare_.push_back(n);  // capacity reserved above
  }
}

void PieceTree::Clear() {
  FreeAll(root_);
  while (!retired_.empty()) delete PopRetired();
  root_ = nullptr;
  length_ = 0;
  nodes_ = 0;
}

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

int PieceTree::PieceStartingAt(const Node* n, int64_t rel) {
  int i = 0;
  for (; i < n->count && rel > 0; ++i) rel -= n->pieces[i].length;
  return i;  // rel is 0 here when offset was a boundary, as every caller promises
}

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
  b.bytes[i] = Total(child);
  b.bytes[i + 1] = Total(right);
  ++parent->count;
}

// Child i of parent is small: merge it with a neighbour when both fit in 3/4 of a node,
// otherwise share the entries of the two evenly.
void PieceTree::MendChild(Node* parent, int i) {
  if (parent->count < 2) return;
  const int l = i + 1 < parent->count ? i : i - 1;
  BranchPart& b = parent->branch;
  Node* left = b.kids[l];
  Node* right = b.kids[l + 1];
  const int both = left->count + right->count;
  if (both <= kBuildFill) {
    MoveEntries(right, 0, right->count, left, left->count);
    b.bytes[l] += b.bytes[l + 1];
    std::memmove(b.bytes + l + 1, b.bytes + l + 2, (parent->count - l - 2) * sizeof(int64_t));
    std::memmove(b.kids + l + 1, b.kids + l + 2, (parent->count - l - 2) * sizeof(Node*));
    --parent->count;
    Release(right);
    return;
  }
  const int want = both / 2;
  if (left->count > want)
    MoveEntries(left, want, left->count - want, right, 0);
  else
    MoveEntries(right, 0, want - left->count, left, left->count);
  b.bytes[l] = Total(left);
  b.bytes[l + 1] = Total(right);
}

void PieceTree::ShrinkRoot() {
  while (root_ && !root_->leaf && root_->count == 0) {  // every child erased
    Release(root_);
    root_ = nullptr;
  }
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

// Walks from the root to the node `height` levels above the leaves that holds offset,
// splitting full nodes on the way (so the node reached has room for one more entry) and
// adding `bytes` to the count of every subtree passed. *rel receives offset relative to the
// node reached.
PieceTree::Node* PieceTree::DescendToInsert(int64_t offset, int height, int64_t bytes,
                                            int64_t* rel) {
  if (!root_) root_ = TakeSpare(true);
  int level = Depth() - 1;  // the root's height
  if (root_->count == kCap || (level < height)) {
    Node* top = TakeSpare(false);
    top->branch.kids[0] = root_;
    top->branch.bytes[0] = length_;
    top->count = 1;
    root_ = top;
    if (top->branch.kids[0]->count == kCap) SplitChild(top, 0);
    ++level;
  }
  Node* n = root_;
  *rel = offset;
  for (; level > height; --level) {
    int64_t childRel = *rel;
    int i = ChildFor(n, &childRel);
    if (n->branch.kids[i]->count == kCap) {
      SplitChild(n, i);
      childRel = *rel;
      i = ChildFor(n, &childRel);
    }
    n->branch.bytes[i] += bytes;
    n = n->branch.kids[i];
    *rel = childRel;
  }
  return n;
}

void PieceTree::InsertAt(int64_t offset, Piece p) {
  int64_t rel = 0;
  Node* n = DescendToInsert(offset, 0, p.length, &rel);
  const int at = PieceStartingAt(n, rel);
  std::memmove(n->pieces + at + 1, n->pieces + at, (n->count - at) * sizeof(Piece));
  n->pieces[at] = p;
  ++n->count;
  length_ += p.length;
}

// ---- Range steps ---------------------------------------------------------------------------

PieceTree::LeafRun::~LeafRun() {
  for (Node* n : leaves) delete n;
}

void PieceTree::PrepareLeaves(const PieceList& pieces, LeafRun* run) {
  budget_->Take();
  const size_t leaves = run->leaves.size() + (pieces.size() + kBuildFill - 1) / kBuildFill;
  run->leaves.reserve(leaves);
  run->bytes.reserve(leaves);
  for (size_t next = 0; next < pieces.size();) {
    const size_t take = std::min<size_t>(kBuildFill, pieces.size() - next);
    Node* leaf = NewNode(true);
    run->leaves.push_back(leaf);
    std::memcpy(leaf->pieces, pieces.data() + next, take * sizeof(Piece));
    leaf->count = static_cast<uint16_t>(take);
    run->bytes.push_back(Total(leaf));  // reserved above: cannot throw
    next += take;
  }
}

size_t PieceTree::SparesForLeaves(size_t leaves) const {
  // The leaves go in at offsets that only grow, so the nodes they reach at one level form a
  // run. Each split leaves room for kCap / 2 more children, so L leaves split at most about
  // L / 16 nodes above the leaves, L / 256 above those, and so on (less than L / 8 in all),
  // plus the few full nodes at the run's start on each level and a new root per level added.
  // The levels are at most Depth() + log16(L) + 1, fewer than Depth() + 10.
  return leaves / 8 + 4 * size_t(Depth() + 10);
}

void PieceTree::InsertLeaves(int64_t offset, LeafRun* run) {
  if (run->leaves.empty()) return;
  size_t next = 0;
  if (!root_) {  // an empty tree: the first leaf becomes the root
    root_ = run->leaves[next++];
    ++nodes_;
    length_ = Total(root_);
    offset = length_;
  }
  // First make offset a boundary between leaves: cut the leaf that holds it in two.
  int64_t rel = 0;
  Node* n = DescendToInsert(offset, 1, 0, &rel);
  int k = 0;
  for (; k < n->count && rel >= n->branch.bytes[k]; ++k) rel -= n->branch.bytes[k];
  if (k < n->count && rel > 0) {
    Node* leaf = n->branch.kids[k];
    Node* right = TakeSpare(true);
    MoveEntries(leaf, PieceStartingAt(leaf, rel), leaf->count - PieceStartingAt(leaf, rel),
                right, 0);
    InsertChild(n, k + 1, right, Total(right));
    n->branch.bytes[k] = Total(leaf);
  }
  // Then each leaf goes in as a child of the node above the leaves (its memory, no longer in
  // the cache after a long run, is not read again).
  for (; next < run->leaves.size(); ++next) {
    Node* leaf = run->leaves[next];
    const int64_t bytes = run->bytes[next];
    n = DescendToInsert(offset, 1, bytes, &rel);
    int at = 0;
    for (; at < n->count && rel > 0; ++at) rel -= n->branch.bytes[at];
    InsertChild(n, at, leaf, bytes);
    ++nodes_;
    length_ += bytes;
    offset += bytes;
  }
  run->leaves.clear();
  run->bytes.clear();
}

// Puts child (with its byte count) into branch n at index at; n has room.
void PieceTree::InsertChild(Node* n, int at, Node* child, int64_t bytes) {
  BranchPart& b = n->branch;
  std::memmove(b.bytes + at + 1, b.bytes + at, (n->count - at) * sizeof(int64_t));
  std::memmove(b.kids + at + 1, b.kids + at, (n->count - at) * sizeof(Node*));
  b.kids[at] = child;
  b.bytes[at] = bytes;
  ++n->count;
}

void PieceTree::RemoveChild(Node* n, int at) {
  BranchPart& b = n->branch;
  std::memmove(b.bytes + at, b.bytes + at + 1, (n->count - at - 1) * sizeof(int64_t));
  std::memmove(b.kids + at, b.kids + at + 1, (n->count - at - 1) * sizeof(Node*));
  --n->count;
}

void PieceTree::EraseRange(int64_t offset, int64_t length) {
  if (length <= 0) return;
  EraseIn(root_, offset, offset + length);
  length_ -= length;
  ShrinkRoot();
}

// Removes the pieces of [a, b) (n-relative piece boundaries) below n: whole children are
// retired at once, the one or two children cut by an edge are entered; those may then be
// empty (they go) or small (they are mended with a neighbour).
void PieceTree::EraseIn(Node* n, int64_t a, int64_t b) {
  if (n->leaf) {
    const int from = PieceStartingAt(n, a);
    const int to = PieceStartingAt(n, b);
    std::memmove(n->pieces + from, n->pieces + to, (n->count - to) * sizeof(Piece));
    n->count = static_cast<uint16_t>(n->count - (to - from));
    return;
  }
  int first = -1, last = -1;  // the children entered
  int64_t start = 0;
  for (int i = 0; i < n->count && start < b;) {
    const int64_t end = start + n->branch.bytes[i];
    if (end <= a) {
      start = end;
      ++i;
      continue;
    }
    if (a <= start && end <= b) {  // wholly inside: goes at once
      retired_.push_back(n->branch.kids[i]);  // within the capacity ReserveSpare made
      RemoveChild(n, i);
      start = end;
      continue;
    }
    EraseIn(n->branch.kids[i], std::max(a, start) - start, std::min(b, end) - start);
    n->branch.bytes[i] -= std::min(b, end) - std::max(a, start);
    if (first < 0) first = i;
    last = i;
    start = end;
    ++i;
  }
  if (first < 0) return;
  for (int i = last; i >= first; --i) {
    if (n->branch.kids[i]->count == 0) {
      Release(n->branch.kids[i]);
      RemoveChild(n, i);
    }
  }
  for (int i = std::max(first - 1, 0); i <= last + 1 && i < n->count; ++i) {
    while (i < n->count && n->count > 1 && n->branch.kids[i]->count <= kMin) {
      const int before = n->count;
      MendChild(n, i);
      if (n->count == before) break;  // shared with a neighbour: large enough now
    }
  }
}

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
  ShrinkRoot();
  return p;
}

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
  // Into a fresh tree first, so that a failed allocation leaves this one as it was.
  PieceTree fresh(budget_);
  LeafRun run;
  fresh.PrepareLeaves(pieces, &run);
  fresh.ReserveSpare(fresh.SparesForLeaves(run.leaves.size()));
  fresh.InsertLeaves(0, &run);
  // The retired nodes go with the old content.
  std::swap(root_, fresh.root_);
  std::swap(length_, fresh.length_);
  std::swap(nodes_, fresh.nodes_);
  retired_.swap(fresh.retired_);
}

bool PieceTree::NodeConsistent(const Node* n, int level, int* leafLevel, size_t* pieces,
                               size_t* nodes) const {
  ++*nodes;
  if (n->count == 0 || n->count > kCap) return false;
  if (n->leaf) {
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
  const size_t retired = RetiredNodes();
  if (!root_) return length_ == 0 && nodes_ == retired;
  int leafLevel = -1;
  size_t pieces = 0, nodes = 0;
  return NodeConsistent(root_, 0, &leafLevel, &pieces, &nodes) && nodes + retired == nodes_ &&
         Total(root_) == length_;
}

}  // namespace orvel::detail
