// The undo history on a piece store under arbitrary sequences of replaces (of the same and
// of other lengths), inserts, erases, fills, transforms, scattered replacements, typing runs
// with cancels, undos, redos, saves, the file's pieces copied out, and caps small enough to
// drop old steps and refuse changes. A plain model keeps the bytes of every state by history
// position: each change, undo and redo must agree with it. At the end, undo of everything
// gives the bytes of the oldest state kept (the original file while nothing was dropped or
// made without undo), and redo of everything gives the final bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/piece_history_model.h"
#include "fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum Event : uint8_t {
  kReplace, kInsert, kErase, kFill, kInsertRun, kTransform, kReplaceAll, kType, kUndo, kRedo,
  kSave, kCopyOut, kEventCount
};

void Expect(const std::string& error, int event) {
  if (error.empty()) return;
  std::fprintf(stderr, "event %d: %s\n", event, error.c_str());
  FUZZ_CHECK(error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t length = in.ConsumeIntegralInRange<size_t>(0, 2000);
  Bytes start(length);
  for (size_t i = 0; i < length; ++i) start[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  const size_t cap = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(1, 3000) : 0;
  orvel::test::HistoryModel h(start, cap);
  if (in.ConsumeBool())
    h.history.SetScatterShapeForTesting(orvel::PieceHistory::ScatterShape::kPerMatch);

  int events = 0;
  while (in.remaining_bytes() > 0 && ++events < 400) {
    const int64_t len = h.Length();
    const int64_t at = in.ConsumeIntegralInRange<int64_t>(0, len);
    const int64_t span = in.ConsumeIntegralInRange<int64_t>(0, len - at);
    const auto event = static_cast<Event>(in.ConsumeIntegralInRange<int>(0, kEventCount - 1));
    std::string error;
    switch (event) {
      case kReplace: {
        const Bytes bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 40));
        error = h.Replace(at, span, bytes);
        break;
      }
      case kInsert:
        error = h.Replace(at, 0, in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 40)));
        break;
      case kErase:
        error = h.Replace(at, span, {});
        break;
      case kFill:
        error = h.Fill(at, span, in.ConsumeIntegral<uint8_t>());
        break;
      case kInsertRun:
        error = h.InsertRun(at, in.ConsumeIntegralInRange<int64_t>(0, 300), in.ConsumeIntegral<uint8_t>());
        break;
      case kTransform: {
        const auto op = static_cast<orvel::BufferOp>(in.ConsumeIntegralInRange<int>(1, 5));  // Xor .. the swaps
        error = h.Transform(at, span, op, in.ConsumeIntegral<uint8_t>());
        break;
      }
      case kReplaceAll: {
        const int64_t m = in.ConsumeIntegralInRange<int64_t>(0, 6);
        std::vector<int64_t> offsets;
        const size_t count = in.ConsumeIntegralInRange<size_t>(1, 50);
        for (int64_t o = at; offsets.size() < count && o + m <= len;
             o += std::max<int64_t>(m, 1) + in.ConsumeIntegralInRange<int64_t>(0, 20))
          offsets.push_back(o);
        const Bytes bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 8));
        Bytes mask = in.ConsumeBytes<uint8_t>(bytes.size());
        mask.resize(bytes.size());
        if (!offsets.empty()) error = h.ReplaceAll(offsets, m, bytes, in.ConsumeBool() ? &mask : nullptr);
        break;
      }
      case kType: {
        if (len == 0) break;
        const int64_t cell = std::min(at, len - 1);
        Bytes values = in.ConsumeBytes<uint8_t>(4);
        values.resize(4);
        const bool cancel = in.ConsumeBool();
        error = h.Type(cell, in.ConsumeIntegralInRange<int64_t>(1, 12), values, cancel, in.ConsumeBool());
        break;
      }
      case kUndo:
        error = h.Undo();
        break;
      case kRedo:
        error = h.Redo();
        break;
      case kSave:
        error = h.Save();
        break;
      case kCopyOut:
        error = h.CopyFileOut();
        break;
      default:
        break;
    }
    Expect(error, event);
  }

  Expect(h.UndoAllRedoAll(), -1);  // every state on the way checked
  const Bytes final = h.Data();
  while (h.history.Undo(nullptr)) {}
  if (!h.cleared && h.history.Oldest() == 0) FUZZ_CHECK(h.Data() == start);
  while (h.history.Redo(nullptr)) {}
  FUZZ_CHECK(h.Data() == final);
  return 0;
}
