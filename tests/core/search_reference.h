// The plain search the fast scans are checked against: every start position in turn, each
// pattern byte compared on its own. Shared by the core tests and the fuzz target.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/analysis/search.h"

namespace orvel::test {

inline bool ReferenceMatchesAt(std::span<const uint8_t> d, const SearchPattern& p, int64_t s) {
  for (size_t i = 0; i < p.size(); ++i)
    if ((d[size_t(s) + i] & p.mask[i]) != p.value[i]) return false;
  return true;
}

inline int64_t ReferenceFirst(std::span<const uint8_t> d, const SearchPattern& p, int64_t from) {
  if (p.empty()) return -1;
  for (int64_t s = from < 0 ? 0 : from; s + int64_t(p.size()) <= int64_t(d.size()); ++s)
    if (ReferenceMatchesAt(d, p, s)) return s;
  return -1;
}

inline int64_t ReferenceLast(std::span<const uint8_t> d, const SearchPattern& p, int64_t from) {
  if (p.empty()) return -1;
  int64_t s = int64_t(d.size()) - int64_t(p.size());
  if (from < s) s = from;
  for (; s >= 0; --s)
    if (ReferenceMatchesAt(d, p, s)) return s;
  return -1;
}

// Forward: from start to the end, else the first match before start. Backward: from start
// down to 0, else the last match after start.
inline SearchHit ReferenceWrapped(std::span<const uint8_t> d, const SearchPattern& p,
                                  int64_t start, SearchDirection dir) {
  SearchHit hit;
  if (dir == SearchDirection::kForward) {
    hit.offset = ReferenceFirst(d, p, start);
    if (hit.offset < 0) {
      const int64_t r = ReferenceFirst(d, p, 0);
      if (r >= 0 && r < start) hit = {r, true, false};
    }
  } else {
    hit.offset = start < 0 ? -1 : ReferenceLast(d, p, start);
    if (hit.offset < 0) {
      const int64_t r = ReferenceLast(d, p, int64_t(d.size()));
      if (r >= 0 && r > start) hit = {r, true, false};
    }
  }
  return hit;
}

inline std::vector<int64_t> ReferenceList(std::span<const uint8_t> d, const SearchPattern& p) {
  std::vector<int64_t> out;
  for (int64_t r = ReferenceFirst(d, p, 0); r >= 0; r = ReferenceFirst(d, p, r + int64_t(p.size())))
    out.push_back(r);
  return out;
}

}  // namespace orvel::test
