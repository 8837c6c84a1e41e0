// The expression language on arbitrary text: parsing and evaluating through a small scope must
// neither crash nor recurse without bound; a failure always says why; a parsed expression
// evaluates to the same value twice; a value equals itself unless it holds a NaN.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/fake_scope.h"
#include "core/structure/expression.h"
#include "fuzz_check.h"

namespace {

bool HoldsNan(const orvel::ksy::Value& v) {
  if (v.kind == orvel::ksy::Value::Kind::kFloat) return std::isnan(v.f);
  if (v.list)
    for (const orvel::ksy::Value& item : *v.list)
      if (HoldsNan(item)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvel::ksy;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ExprPtr e;
  std::string error;
  if (!ParseExpression(text, &e, &error)) {
    FUZZ_CHECK(error.rfind("column ", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(e != nullptr);
  FakeScope scope;
  Value first, second;
  const bool ok = Evaluate(*e, scope, &first, &error);
  FUZZ_CHECK(ok || !error.empty());
  std::string again;
  FUZZ_CHECK(Evaluate(*e, scope, &second, &again) == ok);
  if (!ok) return 0;
  FUZZ_CHECK(first.kind == second.kind);
  if (first.kind != Value::Kind::kNone && !HoldsNan(first)) {
    FUZZ_CHECK(ValuesEqual(first, second));
    int order = 0;
    if (CompareValues(first, second, &order)) FUZZ_CHECK(order == 0);
  }
  return 0;
}
