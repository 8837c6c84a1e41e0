// One document's structure: the description applied to it, the tree evaluated over its bytes,
// and the user's place in the pane (the expanded nodes and the selected node, by path), which
// survives each evaluation again where the paths still exist. A tab that owns a document can
// own one of these; the pane shows whichever it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/store/piece_store.h"
#include "core/structure/store_reader.h"
#include "core/structure/structure.h"
#include "core/structure_pane/field_colours.h"

namespace orvel::ksy {

// Arrays longer than kPageSize show their elements in groups ("[0..99]"), groups of groups
// for longer ones, so that no tree item has more than kPageSize children: a million elements
// are three levels of a hundred, and the tree control holds a few hundred items.
constexpr int64_t kPageSize = 100;
// The elements one child group of a run of count elements holds: 1 when the elements are
// shown themselves (count <= kPageSize), else the smallest power of kPageSize that leaves at
// most kPageSize groups.
int64_t GroupStep(int64_t count);
struct ElementRun {
  int64_t first = 0;
  int64_t count = 0;
  bool operator==(const ElementRun&) const = default;
};
// The groups from an array of count elements down to element i (outermost first; empty when
// the elements are shown themselves).
std::vector<ElementRun> GroupsTo(int64_t count, int64_t i);
// The label of a group: "[first..last]".
std::string GroupLabel(const ElementRun& run);

class StructureSession {
 public:
  // Loads a description; on failure the session keeps what it had and error says why.
  bool Load(const std::string& path, DescriptionFiles& files, const std::string& folder,
            LoadError* error);
  // Takes the description and the tree away, with the place.
  void Close();
  bool Applied() const { return description_ != nullptr; }
  const std::string& path() const { return path_; }
  const Description* description() const { return description_.get(); }
  std::shared_ptr<const Description> shared() const { return description_; }

  // A new tree over the store's bytes as they are now (cheap: nothing is evaluated until
  // asked). The place stays as it was, for the pane to restore.
  void Evaluate(const ByteStore& store);
  const Tree* tree() const { return tree_.get(); }
  // The store generation the tree was made for; Stale when the bytes have changed since.
  uint64_t generation() const { return generation_; }
  bool Stale(const ByteStore& store) const {
    return tree_ && (&store != store_ || store.Generation() != generation_);
  }

  // The user's place, by path ("" is the root).
  std::set<std::string> expanded;
  std::string selected;
  // Collapsing a node forgets the nodes below it too, so that they do not open it again.
  void SetExpanded(const std::string& path, bool on);
  // The expanded paths that exist in the current tree, parents before children, and the
  // selected node when it still exists (else its nearest ancestor that does).
  std::vector<const Node*> ExpandedNodes() const;
  const Node* SelectedNode() const;

  FieldShades shades;  // the grid's colours for this tree

 private:
  std::string path_;
  std::shared_ptr<const Description> description_;
  const ByteStore* store_ = nullptr;
  std::unique_ptr<StoreReader> reader_;
  std::unique_ptr<Tree> tree_;
  uint64_t generation_ = 0;
};

}  // namespace orvel::ksy
