/*
 * Keeps a recency list and a key index in step: each index entry points at a list node, and moving
 * a node by splice keeps that pointer valid. Reuse, insertion and removal therefore change both.
 */
#include "core/store/page_cache.h"

#include <algorithm>

namespace orvel::detail {

PageCache::PageCache(size_t boundBytes, AllocBudget* budget)
    : maxPages_(std::max<size_t>(1, boundBytes / kPage)), budget_(budget) {}

void PageCache::Clear() {
  pages_.clear();
  index_.clear();
}

PageCache::Page& PageCache::Slot(uint64_t key) {
  if (pages_.size() >= maxPages_) {
    // Reuse the oldest page: move it to the front under its new key.
    auto oldest = std::prev(pages_.end());
    index_.erase(oldest->key);
    pages_.splice(pages_.begin(), pages_, oldest);
  } else {
    budget_->Take();
    std::unique_ptr<uint8_t[]> data(new uint8_t[kPage]);
    pages_.push_front(Page{key, std::move(data)});
  }
  Page& page = pages_.front();
  page.key = key;
  try {
    index_.emplace(key, pages_.begin());
  } catch (...) {
    // A page without an index entry could not be found again, so it leaves the list first.
    pages_.pop_front();
    throw;
  }
  return page;
}

void PageCache::Drop(uint64_t key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return;
  pages_.erase(it->second);
  index_.erase(it);
}

}  // namespace orvel::detail
