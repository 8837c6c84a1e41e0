// PieceTree: the piece store's sequence of pieces, a B+ tree. Leaves hold up to kCap pieces;
// branches hold up to kCap children with the byte count of each child's subtree, so finding
// the piece at an offset walks one path from the root, summing counts. Node sizes are equal
// (520 bytes), so one spare pool serves both kinds.
//
// Edits are single-piece steps (insert a piece at a boundary, remove the piece at a
// boundary, change a piece's length) and range steps (erase every piece of a range, insert
// a list of pieces packed into leaves); the store builds splices from them. Insert splits
// full nodes on the way down and remove mends small ones on the way down, so each step is
// one pass from the root; a range step touches the nodes along the range's two edges and
// releases or adds whole nodes between them. All leaves stay at one depth. The steps never
// allocate: they take nodes from a spare pool that the caller fills first (ReserveSpare,
// which may throw before anything changed).
//
// A range erase does not free the subtrees it cuts out: freeing a million pieces' nodes one
// by one would cost more than the rest of the erase by far. It puts each whole subtree on a
// stack of retired nodes instead, in O(1); later steps take their new nodes from there first
// (the redo of a large change rebuilds about as many nodes as its undo retired), and every
// ReserveSpare frees a bounded number of the rest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/store/piece.h"

namespace orvel::detail {

class PieceTree {
  struct Node;

 public:
  static constexpr int kCap = 32;       // entries per node
  static constexpr int kMin = kCap / 4;  // a child this small is mended before a removal
  static constexpr int kBuildFill = kCap * 3 / 4;  // pieces per leaf built from a list
  // Every node but the root keeps more than kMin - 1 entries, so 32 levels are never reached.
  static constexpr int kMaxDepth = 32;

  explicit PieceTree(AllocBudget* budget);
  ~PieceTree();
  PieceTree(const PieceTree&) = delete;
  PieceTree& operator=(const PieceTree&) = delete;
  void Swap(PieceTree& other);

  int64_t Length() const { return length_; }
  // Counts the pieces, leaf by leaf (tests, benchmarks).
  size_t PieceCount() const;
  // Memory of the nodes in the tree, the spare pool and the retired subtrees.
  size_t NodeBytes() const;
  int Depth() const;

  // Calls f(piece) for each piece overlapping [offset, offset + length), cut to the range,
  // in order. Returns false when f returned false.
  template <typename F>
  bool Visit(int64_t offset, int64_t length, F&& f) const {
    if (length <= 0) return true;
    return VisitNode(root_, 0, offset, offset + length, f);
  }
  // The piece holding offset (0 <= offset < Length()); *start receives where it begins.
  Piece At(int64_t offset, int64_t* start) const;

  // ---- Single-piece steps; they take nodes only from the spare pool ----------------------
  // Makes sure the pool holds count nodes, and that a range erase has room to retire what it
  // cuts out; frees some retired nodes first. May throw std::bad_alloc; the tree is unchanged.
  void ReserveSpare(size_t count);
  // Retired nodes not yet freed or taken again (tests).
  size_t RetiredNodes() const;
  // Inserts p at offset, which is a piece boundary or Length(). Needs Depth() + 1 spares.
  void InsertAt(int64_t offset, Piece p);
  // Removes and returns the piece that begins at offset.
  Piece RemoveAt(int64_t offset);
  // Sets the length of the piece that begins at offset.
  void SetLengthAt(int64_t offset, int64_t length);

  // ---- Range steps: many pieces at once, in time proportional to the nodes touched ------
  // Removes the pieces of [offset, offset + length), both ends piece boundaries. Takes no
  // new nodes; whole subtrees inside the range are retired (after a ReserveSpare).
  void EraseRange(int64_t offset, int64_t length);
  // Leaves built for InsertLeaves; the ones not inserted are freed with it.
  struct LeafRun {
    std::vector<Node*> leaves;
    std::vector<int64_t> bytes;  // each leaf's, counted while it was built
    ~LeafRun();
  };
  // Packs pieces into leaves (may throw std::bad_alloc; the tree is unchanged).
  void PrepareLeaves(const PieceList& pieces, LeafRun* run);
  // Spare nodes that InsertLeaves of that many leaves may take.
  size_t SparesForLeaves(size_t leaves) const;
  // Inserts the leaves' pieces at offset, a piece boundary or Length().
  void InsertLeaves(int64_t offset, LeafRun* run);

  // ---- Whole tree ------------------------------------------------------------------------
  // Replaces the content by pieces (each non-empty). May throw std::bad_alloc; the tree is
  // then unchanged.
  void Assign(const PieceList& pieces);
  void Clear();

  // Whether the counts, sums and depths agree and no piece is empty (tests).
  bool Consistent() const;

 private:
  struct BranchPart {
    int64_t bytes[kCap];
    Node* kids[kCap];
  };
  struct Node {
    uint16_t count;
    bool leaf;
    union {
      Piece pieces[kCap];
      BranchPart branch;
    };
  };

  template <typename F>
  static bool VisitNode(const Node* n, int64_t start, int64_t a, int64_t b, F& f) {
    if (n->leaf) {
      for (int i = 0; i < n->count && start < b; ++i) {
        const Piece& p = n->pieces[i];
        const int64_t end = start + p.length;
        if (end > a) {
          const int64_t from = std::max(a, start) - start;
          Piece cut = p.Skip(from);
          cut.length = std::min(b, end) - start - from;
          if (!f(cut)) return false;
        }
        start = end;
      }
      return true;
    }
    for (int i = 0; i < n->count && start < b; ++i) {
      const int64_t end = start + n->branch.bytes[i];
      if (end > a && !VisitNode(n->branch.kids[i], start, a, b, f)) return false;
      start = end;
    }
    return true;
  }

  Node* NewNode(bool leaf);     // a retired node, or a new one (may throw)
  Node* TakeSpare(bool leaf);   // from the pool, never fails after ReserveSpare
  void Release(Node* n);        // back to the pool, or freed
  void Recycle(Node* n);        // a node outside the tree: into the pool, or freed
  static void FreeAll(Node* n);
  // One retired node, free now: a retired branch's children are put on the stack before it
  // leaves, so the stack grows by at most one path.
  Node* PopRetired();
  void FreeRetired(size_t count);
  static size_t SubtreeNodes(const Node* n);
  static size_t SubtreePieces(const Node* n);
  static int64_t Total(const Node* n);
  // The child of branch n that holds *rel (n-relative); *rel becomes child-relative. An
  // offset equal to n's length goes to the last child.
  static int ChildFor(const Node* n, int64_t* rel);
  // The index of the piece of leaf n that begins at rel.
  static int PieceStartingAt(const Node* n, int64_t rel);
  void SplitChild(Node* parent, int i);
  void MendChild(Node* parent, int i);
  static void MoveEntries(Node* from, int at, int count, Node* to, int dest);
  void ShrinkRoot();
  Node* DescendToInsert(int64_t offset, int height, int64_t bytes, int64_t* rel);
  static void InsertChild(Node* n, int at, Node* child, int64_t bytes);
  static void RemoveChild(Node* n, int at);
  void EraseIn(Node* n, int64_t a, int64_t b);
  // Checks n and below; *pieces counts the pieces, *depth the leaves' depth (-1: not yet).
  bool NodeConsistent(const Node* n, int level, int* leafLevel, size_t* pieces,
                      size_t* nodes) const;

  AllocBudget* budget_;
  Node* root_ = nullptr;
  std::vector<Node*> spare_;
  // Subtrees cut out by range erases, and branches being taken apart with the children they
  // still hold.
  std::vector<Node*> retired_;
  int64_t length_ = 0;
  size_t nodes_ = 0;  // in the tree and retired
};

}  // namespace orvel::detail
