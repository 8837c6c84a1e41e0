// The pattern parser and the search on arbitrary input, checked against the plain reference
// scan. Input: one control byte (pattern kind, case, chunk size, start), the pattern text up
// to the first newline, then the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/shell/address_parse.h"
#include "core/analysis/search.h"
#include "core/search_reference.h"
#include "fuzz_check.h"

using namespace orvel;
using namespace orvel::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t control = data[0];
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const size_t restSize = size - 1;
  const char* newline = static_cast<const char*>(std::memchr(rest, '\n', restSize));
  const size_t textSize = newline ? size_t(newline - rest) : restSize;
  const std::string_view text(rest, textSize);
  // The buffer in a block of exactly its length, so that a read past it is caught.
  const size_t bufferSize = newline ? restSize - textSize - 1 : 0;
  std::vector<uint8_t> buffer;
  if (newline) buffer.assign(newline + 1, newline + 1 + bufferSize);
  const std::span<const uint8_t> d(buffer.data(), buffer.size());

  // The Go to reader never fails to give one of its three answers, and a cell it gives lies
  // inside the buffer.
  const AddressResult a = ParseGoToAddress(text, control, int64_t(bufferSize / 2), int64_t(bufferSize));
  if (a.error == AddressError::kNone) FUZZ_CHECK(a.offset >= 0 && a.offset < int64_t(bufferSize));

  SearchPattern p;
  if (control & 1) {
    if (!ParseHexPattern(text, &p)) {
      FUZZ_CHECK(p.empty());
      return 0;
    }
    FUZZ_CHECK(!p.empty() && p.size() <= text.size() / 2);
  } else {
    p = TextPattern(text, (control & 2) != 0);
    FUZZ_CHECK(p.size() == text.size());
  }
  FUZZ_CHECK(p.mask.size() == p.value.size());

  SearchOptions o;
  o.chunkBytes = size_t(1) + (control >> 2);
  const int64_t start = bufferSize ? int64_t(control) % int64_t(bufferSize + 2) - 1 : 0;
  FUZZ_CHECK(FindFirst(d, p, start) == ReferenceFirst(d, p, start));
  FUZZ_CHECK(FindLast(d, p, start) == ReferenceLast(d, p, start));
  for (SearchDirection dir : {SearchDirection::kForward, SearchDirection::kBackward}) {
    const SearchHit fast = FindWrapped(d, p, start, dir, o);
    const SearchHit ref = ReferenceWrapped(d, p, start, dir);
    FUZZ_CHECK(fast.offset == ref.offset && fast.wrapped == ref.wrapped && !fast.cancelled);
  }
  const std::vector<int64_t> expected = ReferenceList(d, p);
  FUZZ_CHECK(ListMatches(d, p, o).offsets == expected);
  FUZZ_CHECK(CountMatches(d, p, o).count == int64_t(expected.size()));

  // A pattern written over its own matches matches there afterwards (wildcards keep bytes).
  if (control & 1) {
    SearchPattern exactCase = p;
    std::vector<uint8_t> copy = buffer;
    ApplyReplacements(std::span<uint8_t>(copy.data(), copy.size()), 0, expected, exactCase);
    for (int64_t at : expected) FUZZ_CHECK(ReferenceMatchesAt(std::span<const uint8_t>(copy), p, at));
  }
  return 0;
}
