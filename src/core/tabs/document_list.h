// DocumentList: the open documents of the window (tabs) by id, in tab order, with the active
// one, their most-recently-used order, the files they hold by identity, and the rules of
// which tab an open takes and which tab a close leaves active. It holds no document itself:
// the application keeps each document's bytes and file under the id this list gave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

using DocumentId = uint64_t;  // never 0

// A file as the file system knows it, whatever name it was reached by (a volume's serial
// number and the file's index on it).
struct FileKey {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileKey&) const = default;
};

// What an open needs to know about the active document to decide whether it takes its place.
struct ActiveDocumentFacts {
  bool named = false;     // it has a file name
  bool modified = false;
  bool hasHistory = false;  // anything to undo or redo
};

class DocumentList {
 public:
  // A new document at the end of the tab order; it is not made active. A start document
  // (the unnamed "New file" a start without a file shows, or the one a close of the last tab
  // leaves) is one that an open may take the place of while it is untouched.
  DocumentId Add(bool startDocument = false);
  // The document becomes the active one and the most recently used (ends a cycle, below).
  // False for an id not in the list.
  bool Activate(DocumentId id);
  // Moves a document to a tab position (clamped to the last); the others keep their order.
  void MoveTo(DocumentId id, size_t index);
  // Takes the document out. When it was the active one, the most recently used of the others
  // becomes active; returns the active id afterwards (0 when the list is now empty).
  DocumentId Remove(DocumentId id);

  size_t Count() const { return order_.size(); }
  bool Empty() const { return order_.empty(); }
  DocumentId Active() const { return active_; }
  const std::vector<DocumentId>& Order() const { return order_; }
  // Most recently used first; the active document leads except during a cycle.
  const std::vector<DocumentId>& RecentOrder() const { return recent_; }
  // Position in the tab order; -1 when absent.
  int IndexOf(DocumentId id) const;
  // The id at a tab position; 0 when out of range.
  DocumentId AtIndex(size_t index) const { return index < order_.size() ? order_[index] : 0; }
  bool Contains(DocumentId id) const { return IndexOf(id) >= 0; }

  // Whether an open should take the active document's place instead of opening a new tab:
  // only the untouched start document (unnamed, unmodified, nothing to undo or redo).
  bool OpenReplacesActive(const ActiveDocumentFacts& facts) const;
  // The start document is no longer one once it holds a file or the user has made it new.
  void ClearStartDocument(DocumentId id);
  bool IsStartDocument(DocumentId id) const;

  // The file a document holds (nullopt: none, an unnamed or firmware document).
  void SetFile(DocumentId id, std::optional<FileKey> file);
  // The document holding that file; 0 when none does.
  DocumentId FindFile(const FileKey& file) const;

  // Ctrl+Tab and Ctrl+Shift+Tab walk the documents in most-recently-used order, as long as
  // Ctrl is held: the first step goes to the document used before the active one, further
  // steps on down the order (forward) or back up (backward), wrapping. The order is taken
  // when the cycle begins and changes only when it ends (Ctrl released, EndCycle), when the
  // reached document becomes the most recently used. Returns the document to show (the
  // active one when it is alone); the caller activates it with ShowDuringCycle.
  DocumentId CycleStep(bool forward);
  void ShowDuringCycle(DocumentId id);  // active without touching the order
  void EndCycle();
  bool Cycling() const { return cycling_; }
  // Ctrl+1..9: the document at that tab (1-based); 9 is the last tab, as in browsers. 0 when
  // there is no such tab.
  DocumentId ForNumberKey(int number) const;

 private:
  struct Entry {
    DocumentId id;
    bool start;
    std::optional<FileKey> file;
  };
  const Entry* Find(DocumentId id) const;
  Entry* Find(DocumentId id);
  void Touch(DocumentId id);  // to the front of the recent order

  std::vector<DocumentId> order_;
  std::vector<DocumentId> recent_;
  std::vector<Entry> entries_;
  DocumentId active_ = 0;
  DocumentId nextId_ = 1;
  bool cycling_ = false;
  std::vector<DocumentId> cycle_;  // the recent order when the cycle began
  size_t cycleAt_ = 0;
};

// The documents a start reopens: the stored paths in order, those that no longer exist left
// out (exists tells), and the active one kept active where it can be. activeIndex indexes
// `paths` (-1: none reopened); missing lists the left-out paths in their order.
struct ReopenPlan {
  std::vector<std::string> paths;
  int activeIndex = -1;
  std::vector<std::string> missing;
};
template <typename Exists>
ReopenPlan PlanReopen(const std::vector<std::string>& stored, int storedActive, Exists exists) {
  ReopenPlan plan;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].empty()) continue;
    if (!exists(stored[i])) {
      plan.missing.push_back(stored[i]);
      continue;
    }
    if (static_cast<int>(i) == storedActive) plan.activeIndex = static_cast<int>(plan.paths.size());
    plan.paths.push_back(stored[i]);
  }
  if (plan.activeIndex < 0 && !plan.paths.empty()) plan.activeIndex = 0;
  return plan;
}
// The one message naming every file a start could not reopen, one per line.
std::string MissingFilesMessage(const std::vector<std::string>& missing);

}  // namespace orvel
