// The recent-files list under arbitrary sequences of loads, additions and menu reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/shell/recent_files.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

// Reads the input as a stream of small values.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // A path from a small alphabet, so that paths meet each other in prefixes and case.
  std::string Path() {
    static const char kAlphabet[] = "aAbB\\.:x ( nul)";
    const size_t length = Next() % 40 == 39 ? 300 : Next() % 12;
    std::string path;
    for (size_t i = 0; i < length; ++i) path += kAlphabet[Next() % (sizeof kAlphabet - 1)];
    return path;
  }
};

// True when small appears in large in order, leaving out at most one element.
bool SubsequenceOf(const std::vector<std::string>& small, const std::vector<std::string>& large) {
  size_t j = 0;
  for (size_t i = 0; i < large.size() && j < small.size(); ++i) {
    if (large[i] == small[j]) ++j;
  }
  return j == small.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  RecentFiles recent;
  for (int step = 0; step < 200 && in.size > 0; ++step) {
    switch (in.Next() % 3) {
      case 0: {
        std::vector<std::string> stored(in.Next() % 24);
        for (std::string& entry : stored) entry = in.Path();
        recent.Load(stored);
        FUZZ_CHECK(!recent.entries().empty());
        break;
      }
      case 1: {
        std::vector<std::string> before = recent.entries();
        if (!before.empty() && before[0] == kRecentPlaceholder) before.erase(before.begin());
        const std::string path = in.Path();
        recent.Add(path);
        const std::vector<std::string>& after = recent.entries();
        FUZZ_CHECK(after.size() <= kRecentMax);
        FUZZ_CHECK(after[0] == path);
        FUZZ_CHECK(recent.IsPlaceholderOnly() == (path == kRecentPlaceholder && after.size() == 1));
        // The rest is the old list, in its order, less at most one entry and the trimmed tail.
        const std::vector<std::string> rest(after.begin() + 1, after.end());
        FUZZ_CHECK(SubsequenceOf(rest, before));
        FUZZ_CHECK(rest.size() + 1 >= std::min(before.size(), kRecentMax - 1));
        break;
      }
      case 2: {
        const size_t i = in.Next() % 26;
        const size_t maxLength = in.Next() % 2 ? 259 : in.Next() % 16;
        const std::string text = recent.MenuText(i, maxLength);
        FUZZ_CHECK(text.size() <= maxLength);
        if (i >= recent.entries().size()) FUZZ_CHECK(text.empty());
        else if (maxLength > 0 && !(i == 0 && recent.entries()[0] == kRecentPlaceholder))
          FUZZ_CHECK(text[0] == '&');
        break;
      }
    }
  }
  return 0;
}
