/*
 * Ties a loaded description to a tree over a store's bytes and keeps the user's place as path
 * strings, not node pointers. Load must succeed before Evaluate can build a tree. Evaluate may
 * then be repeated when the bytes change, and the path lookups resolve the saved place against the
 * newest tree.
 */
#include "core/structure_pane/structure_session.h"

#include <algorithm>

namespace orvel::ksy {

bool StructureSession::Load(const std::string& path, DescriptionFiles& files,
                            const std::string& folder, LoadError* error) {
  std::shared_ptr<const Description> loaded = LoadDescription(path, files, folder, error);
  if (!loaded) return false;
  // Runs only after loading has succeeded, so a failure leaves the old session whole.
  Close();
  description_ = std::move(loaded);
  path_ = path;
  return true;
}

void StructureSession::Close() {
  shades.Clear();
  // The tree reads through the reader, so it goes first.
  tree_.reset();
  reader_.reset();
  description_.reset();
  store_ = nullptr;
  path_.clear();
  expanded.clear();
  selected.clear();
}

void StructureSession::Evaluate(const ByteStore& store) {
  // The cache knows a tree by its address, which a new tree could reuse.
  shades.Clear();
  tree_.reset();
  if (!description_) return;
  store_ = &store;
  reader_ = std::make_unique<StoreReader>(store);
  generation_ = store.Generation();
  tree_ = std::make_unique<Tree>(description_, *reader_);
}

void StructureSession::SetExpanded(const std::string& path, bool on) {
  if (on) {
    expanded.insert(path);
    return;
  }
  // Paths with a common prefix lie together in the ordered set. Collapsing "a" erases "a", "a.b"
  // and "a[3]" but keeps "ab".
  for (auto it = expanded.lower_bound(path); it != expanded.end() && it->compare(0, path.size(), path) == 0;) {
    const bool below = it->size() == path.size() || path.empty() || (*it)[path.size()] == '.' ||
                       (*it)[path.size()] == '[';
    it = below ? expanded.erase(it) : std::next(it);
  }
}

std::vector<const Node*> StructureSession::ExpandedNodes() const {
  std::vector<const Node*> nodes;
  if (!tree_) return nodes;
  std::vector<std::string> paths(expanded.begin(), expanded.end());
  // A parent's path is a prefix of its child's, hence shorter.
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  for (const std::string& p : paths)
    if (const Node* n = tree_->Find(p)) nodes.push_back(n);
  return nodes;
}

const Node* StructureSession::SelectedNode() const {
  if (!tree_) return nullptr;
  std::string p = selected;
  while (true) {
    if (const Node* n = tree_->Find(p)) return n;
    if (p.empty()) return nullptr;
    // Up one step: "a.b[3]" -> "a.b", "a.b" -> "a".
    const size_t cut = p.find_last_of(".[");
    p.resize(cut == std::string::npos ? 0 : cut);
  }
}

}  // namespace orvel::ksy
