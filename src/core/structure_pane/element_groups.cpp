// Long arrays in groups of groups; apart from the session so that it needs no tree.
#include <algorithm>

#include "core/structure_pane/structure_session.h"

namespace orvel::ksy {

int64_t GroupStep(int64_t count) {
  int64_t step = 1;
  while (step <= INT64_MAX / kPageSize && count > step * kPageSize) step *= kPageSize;
  return step;
}

std::vector<ElementRun> GroupsTo(int64_t count, int64_t i) {
  std::vector<ElementRun> chain;
  ElementRun run{0, count};
  while (true) {
    const int64_t step = GroupStep(run.count);
    if (step == 1) break;
    const int64_t first = run.first + (i - run.first) / step * step;
    run = ElementRun{first, std::min(step, run.first + run.count - first)};
    chain.push_back(run);
  }
  return chain;
}

std::string GroupLabel(const ElementRun& run) {
  return "[" + std::to_string(run.first) + ".." + std::to_string(run.first + run.count - 1) + "]";
}

}  // namespace orvel::ksy
