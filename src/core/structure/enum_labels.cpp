// Enum labels back to their numbers, for values typed by label in the structure pane.
#include "core/structure/description_model.h"
#include "core/structure/structure.h"

namespace orvel::ksy {

bool EnumLabelValue(const Description& d, const std::string& enumName, const std::string& label,
                    int64_t* value) {
  std::vector<const TypeSpec*> stack;
  for (const auto& f : d.files) stack.push_back(&f->top);
  while (!stack.empty()) {
    const TypeSpec* t = stack.back();
    stack.pop_back();
    for (const auto& [name, e] : t->enums) {
      if (e->fullName != enumName) continue;
      const auto it = e->values.find(label);
      if (it == e->values.end()) return false;
      *value = it->second;
      return true;
    }
    for (const auto& [name, sub] : t->types) stack.push_back(sub.get());
  }
  return false;
}

}  // namespace orvel::ksy
