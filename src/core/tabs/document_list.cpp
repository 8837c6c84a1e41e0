// DocumentList: order, active document, recent order and the open and close rules.
#include "core/tabs/document_list.h"

#include <algorithm>

namespace orvel {

namespace {
void Erase(std::vector<DocumentId>& list, DocumentId id) {
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
}
}  // namespace

// Returns null for an unknown id. The pointer leads into the entries vector, so adding or removing
// a document can invalidate it.
const DocumentList::Entry* DocumentList::Find(DocumentId id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}
DocumentList::Entry* DocumentList::Find(DocumentId id) {
  return const_cast<Entry*>(static_cast<const DocumentList*>(this)->Find(id));
}

DocumentId DocumentList::Add(bool startDocument) {
  const DocumentId id = nextId_++;
  order_.push_back(id);
  recent_.push_back(id);  // used least recently until activated
  entries_.push_back({id, startDocument, std::nullopt});
  return id;
}

// Moves the id to the front of the recent order. Erasing it first keeps each id in the list once.
void DocumentList::Touch(DocumentId id) {
  Erase(recent_, id);
  recent_.insert(recent_.begin(), id);
}

// A direct choice also ends a running cycle, so the next CycleStep starts from a fresh copy of the
// recent order.
bool DocumentList::Activate(DocumentId id) {
  if (!Contains(id)) return false;
  cycling_ = false;
  active_ = id;
  Touch(id);
  return true;
}

// The index counts positions after the document has been taken out: in 1, 2, 3, moving 1 to index
// 2 gives 2, 3, 1. A larger index puts it last.
void DocumentList::MoveTo(DocumentId id, size_t index) {
  if (!Contains(id)) return;
  Erase(order_, id);
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(std::min(index, order_.size())), id);
}

DocumentId DocumentList::Remove(DocumentId id) {
  if (!Contains(id)) return active_;
  Erase(order_, id);
  Erase(recent_, id);
  Erase(cycle_, id);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
  cycling_ = false;
  if (active_ == id) {
    // The id has already left the recent order, so the front is the document used most recently
    // among those left, and 0 means none is left.
    active_ = recent_.empty() ? 0 : recent_.front();
  } else if (active_ != 0) {
    Touch(active_);  // a cycle cut short leaves the shown document the recent one
  }
  return active_;
}

int DocumentList::IndexOf(DocumentId id) const {
  const auto it = std::find(order_.begin(), order_.end(), id);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

// All four conditions must hold, so a start document that has been changed, named or given history
// is kept.
bool DocumentList::OpenReplacesActive(const ActiveDocumentFacts& facts) const {
  return IsStartDocument(active_) && !facts.named && !facts.modified && !facts.hasHistory;
}

void DocumentList::ClearStartDocument(DocumentId id) {
  if (Entry* e = Find(id)) e->start = false;
}

bool DocumentList::IsStartDocument(DocumentId id) const {
  const Entry* e = Find(id);
  return e && e->start;
}

void DocumentList::SetFile(DocumentId id, std::optional<FileKey> file) {
  if (Entry* e = Find(id)) e->file = file;
}

// Documents without a file never match; 0 means that no document has this one.
DocumentId DocumentList::FindFile(const FileKey& file) const {
  for (const Entry& e : entries_)
    if (e.file && *e.file == file) return e.id;
  return 0;
}

DocumentId DocumentList::CycleStep(bool forward) {
  if (recent_.empty()) return 0;
  if (!cycling_) {
    cycling_ = true;
    // Steps walk a copy, so a document added during the cycle does not shift the positions. The
    // recent order itself waits for EndCycle.
    cycle_ = recent_;
    const auto it = std::find(cycle_.begin(), cycle_.end(), active_);
    cycleAt_ = it == cycle_.end() ? 0 : static_cast<size_t>(it - cycle_.begin());
  }
  const size_t n = cycle_.size();
  // Adding n before subtracting keeps the unsigned index from going below zero. With a cycle of 3,
  // 1, 2 and 3 active, forward gives 1 and backward gives 2.
  cycleAt_ = forward ? (cycleAt_ + 1) % n : (cycleAt_ + n - 1) % n;
  return cycle_[cycleAt_];
}

// Leaves the recent order alone, so documents merely passed through do not count as used.
void DocumentList::ShowDuringCycle(DocumentId id) {
  if (Contains(id)) active_ = id;
}

void DocumentList::EndCycle() {
  if (!cycling_) return;
  cycling_ = false;
  if (active_ != 0) Touch(active_);
}

DocumentId DocumentList::ForNumberKey(int number) const {
  if (number < 1 || number > 9 || order_.empty()) return 0;
  // Key 9 goes to the last document however many there are; keys 1 to 8 map to indexes 0 to 7.
  if (number == 9) return order_.back();
  return AtIndex(static_cast<size_t>(number - 1));
}

std::string MissingFilesMessage(const std::vector<std::string>& missing) {
  std::string text = missing.size() == 1 ? "This file could not be opened again:"
                                         : "These files could not be opened again:";
  for (const std::string& path : missing) text += "\r\n" + path;
  return text;
}

}  // namespace orvel
