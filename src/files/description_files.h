// Structure description files (.ksy) read through the platform, for the description itself and
// its imports. Paths may use either separator and are UTF-8, as every path of the program.
#pragma once

#include <string>

#include "core/structure/structure.h"

namespace orvel {

class PlatformDescriptionFiles final : public ksy::DescriptionFiles {
 public:
  // A description larger than this is refused rather than read into memory.
  static constexpr int64_t kMaxDescriptionSize = int64_t{16} << 20;

  bool Read(const std::string& path, std::string* text, std::string* reason) override;
  bool Exists(const std::string& path) override;
};

}  // namespace orvel
