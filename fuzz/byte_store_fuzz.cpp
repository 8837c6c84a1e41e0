// The piece store against a plain byte vector under arbitrary sequences of replaces (of the
// same or another length), fills, inserted runs, transforms, pieces copied from elsewhere,
// undos and redos by pieces, range reads, and allocations that fail part way, with a cache
// of one page and an add store that spills after a few KiB. After every event the store must
// hold the vector's bytes with a consistent tree; a refused change must change nothing; at
// the end, undo of everything must merge the pieces back to the start's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/piece_store_model.h"
#include "fuzz_check.h"

namespace {

enum Event : uint8_t { kChange, kUndo, kRedo, kRead, kEventCount };

void Check(const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "store and vector differ: %s\n", error.c_str());
  FUZZ_CHECK(error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvel::test::StoreModel;
  FuzzedDataProvider in(data, size);
  const bool asSource = in.ConsumeBool();
  std::vector<uint8_t> start(in.ConsumeIntegralInRange<size_t>(0, size_t{96} << 10));
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7 ^ i >> 9);
  StoreModel m(start, asSource, size_t{64} << 10, in.ConsumeIntegralInRange<int64_t>(0, 1 << 16));
  Check(m.Compare("at the start"));

  while (in.remaining_bytes() > 0) {
    const int64_t len = static_cast<int64_t>(m.model.size());
    const auto event = static_cast<Event>(in.ConsumeIntegralInRange<int>(0, kEventCount - 1));
    const int64_t failAfter = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 6) : -1;
    switch (event) {
      case kChange: {
        const auto op = static_cast<StoreModel::Op>(
            in.ConsumeIntegralInRange<int>(0, StoreModel::kOpCount - 1));
        const int64_t offset = in.ConsumeIntegralInRange<int64_t>(0, len);
        const int64_t length = in.ConsumeIntegralInRange<int64_t>(0, len - offset);
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
        bytes.resize(bytes.size() * in.ConsumeIntegralInRange<size_t>(1, 300), 0xA5);
        Check(m.Change(op, offset, length, bytes, in.ConsumeIntegral<uint8_t>(), failAfter));
        break;
      }
      case kUndo:
        Check(m.Undo(failAfter));
        break;
      case kRedo:
        Check(m.Redo(failAfter));
        break;
      case kRead: {
        const int64_t offset = in.ConsumeIntegralInRange<int64_t>(0, len);
        Check(m.CheckRange(offset, in.ConsumeIntegralInRange<int64_t>(0, len - offset)));
        break;
      }
      default:
        break;
    }
  }
  Check(m.UndoAll());
  return 0;
}
