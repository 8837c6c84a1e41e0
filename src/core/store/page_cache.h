// PageCache: pages of at most kPage bytes read from the file or the spill file, keyed by a
// number the store chooses, and the least recently used page goes first once the pages would
// pass the bound. A full cache reuses the memory of the page it drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "core/store/piece.h"

namespace orvel::detail {

class PageCache {
 public:
  static constexpr size_t kPage = size_t{64} << 10;

  PageCache(size_t boundBytes, AllocBudget* budget);

  // The page for key, loaded with load(out, length) when it is not held. Returns null when
  // the load fails (nothing is kept then). May throw std::bad_alloc.
  template <typename Load>
  const uint8_t* Get(uint64_t key, size_t length, Load&& load) {
    const auto it = index_.find(key);
    if (it != index_.end()) {
      pages_.splice(pages_.begin(), pages_, it->second);  // now the most recent
      return it->second->data.get();
    }
    Page& page = Slot(key);
    if (!load(page.data.get(), length)) {
      Drop(key);
      return nullptr;
    }
    return page.data.get();
  }
  void Clear();
  size_t Bytes() const { return pages_.size() * kPage; }

 private:
  struct Page {
    uint64_t key;
    std::unique_ptr<uint8_t[]> data;
  };
  // A page entry for key at the front: the memory of the oldest page when full, else new.
  Page& Slot(uint64_t key);
  void Drop(uint64_t key);

  size_t maxPages_;
  AllocBudget* budget_;
  std::list<Page> pages_;  // most recent first
  std::unordered_map<uint64_t, std::list<Page>::iterator> index_;
};

}  // namespace orvel::detail
