#include "core/save/save_plan.h"

#include <algorithm>

namespace orvel {

SavePlan PlanSave(const std::vector<SaveSpan>& spans, int64_t fileLength) {
  SavePlan plan;
  plan.oldLength = fileLength;
  // File stretches taken from another offset: checked against the changed ranges at the end.
  std::vector<SaveRange> moved;
  int64_t at = 0;
  for (const SaveSpan& span : spans) {
    if (span.length <= 0) continue;
    const bool own = span.sourceOffset == at;
    if (!own) {
      if (span.sourceOffset >= 0) moved.push_back({span.sourceOffset, span.length});
      if (!plan.changed.empty() &&
          plan.changed.back().offset + plan.changed.back().length == at)
        plan.changed.back().length += span.length;
      else
        plan.changed.push_back({at, span.length});
    }
    at += span.length;
  }
  plan.newLength = at;
  if (!plan.sameLength()) {
    plan.changed.clear();
    return plan;
  }
  for (const SaveRange& r : plan.changed) plan.changedBytes += r.length;

  // Does any moved stretch meet a changed range? Both lists are short to sort; the ranges are
  // already in order and apart.
  std::sort(moved.begin(), moved.end(),
            [](const SaveRange& a, const SaveRange& b) { return a.offset < b.offset; });
  size_t c = 0;
  for (const SaveRange& m : moved) {
    while (c < plan.changed.size() &&
           plan.changed[c].offset + plan.changed[c].length <= m.offset)
      ++c;
    if (c < plan.changed.size() && plan.changed[c].offset < m.offset + m.length) {
      plan.readsOverwritten = true;
      break;
    }
  }
  return plan;
}

SaveMethod ChooseSaveMethod(const SavePlan& plan, bool sparseFile, const SaveCosts& costs) {
  if (!plan.sameLength() || plan.readsOverwritten) return SaveMethod::kRewrite;
  if (plan.changed.empty()) return SaveMethod::kNothing;
  if (sparseFile) return SaveMethod::kInPlace;
  const double changed = static_cast<double>(plan.changedBytes);
  const double whole = static_cast<double>(plan.newLength);
  const double inPlace = changed * (costs.readByte + costs.journalBytesFactor + 1) +
                         static_cast<double>(plan.changed.size()) * costs.rangeOverhead;
  // The rewrite creates, flushes and removes a copy besides: a few small writes more.
  const double rewrite = whole * (2 + costs.readByte) + 2 * costs.rangeOverhead;
  return inPlace <= rewrite ? SaveMethod::kInPlace : SaveMethod::kRewrite;
}

}  // namespace orvel
