// The grid's undo under arbitrary sequences of changes of every kind (selection operations,
// whole-buffer swaps, pastes, replaced bytes, scattered writes, typing in every mode and pane, cancels,
// and in insert mode inserts, deletes and replacements of another length), caret
// moves, undos, redos, saves and buffer resizes, with memory caps small enough to drop old
// steps and to ask the "too large" question. Every state the grid passes through is kept by
// its history position; undo and redo must give back exactly those bytes. At the end, undo of
// everything gives the bytes of the oldest state kept (the original input while nothing was
// dropped or cleared), and redo of everything gives the final bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

#include "core/fake_host.h"
#include "fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;
using orvel::Grid;
using orvel::PieceHistory;

enum Event : uint8_t {
  kSelect, kSelectionOp, kBufferOp, kPaste, kReplace, kChar, kKey, kUndo, kRedo, kSave,
  kViewMode, kResize, kGoTo, kScatter, kInsertMode, kSplice, kInsertRun, kScatterResized,
  kEventCount
};

// With HISTORY_TRACE set, every event and the history after it are printed.
const bool kTrace = std::getenv("HISTORY_TRACE") != nullptr;

constexpr int kKeys[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2E, 0x08, 0x2D};
constexpr uint8_t kChars[] = {'0', '1', '4', '9', 'a', 'F', 'g', ' ', 13, 27, 0xE9, 'A'};

Bytes Data(const Grid& grid) { return orvel::test::ContentOf(grid); }

// The states seen, by history position; those past the position are forgotten once a new
// change is made, as the history forgets its redo steps. Events that make no change must
// leave the bytes of the current position alone.
struct States {
  std::map<int64_t, Bytes> at;
  void Reset(const Grid& grid) {
    at.clear();
    at[grid.history().Position()] = Data(grid);
  }
  void AfterChange(const Grid& grid) {
    const PieceHistory& h = grid.history();
    if (h.StepCount() == 0) return Reset(grid);
    // A new change discards the redo steps; while there are some, no change was made.
    if (h.CanRedo()) return Check(grid);
    at.erase(at.upper_bound(h.Position()), at.end());
    at[h.Position()] = Data(grid);
  }
  void Check(const Grid& grid) const {
    auto it = at.find(grid.history().Position());
    FUZZ_CHECK(it != at.end());
    FUZZ_CHECK(it->second == Data(grid));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  orvel::test::GridFixture f(in.ConsumeIntegralInRange<int32_t>(1, 600));
  Grid& grid = f.grid;
  auto& s = f.s();
  for (int64_t i = 0; i < grid.Length(); ++i) f.Poke(i, static_cast<uint8_t>(i * 7));
  if (in.ConsumeBool()) grid.history().SetCapForTesting(in.ConsumeIntegralInRange<size_t>(0, 3000));
  f.host.answerYes = in.ConsumeBool();

  const Bytes original = Data(grid);
  bool pristine = true;  // nothing dropped or cleared: undo of everything gives original
  States states;
  states.Reset(grid);

  while (in.remaining_bytes() > 0) {
    const auto len = static_cast<int32_t>(grid.Length());
    const auto event = static_cast<Event>(in.ConsumeIntegralInRange<int>(0, kEventCount - 1));
    const auto cell = [&] { return in.ConsumeIntegralInRange<int32_t>(0, len > 0 ? len - 1 : 0); };
    switch (event) {
      case kSelect: {
        const int32_t a = cell();
        grid.SelectRange(a, cell());
        break;
      }
      case kSelectionOp:
        grid.ApplyToSelection(in.ConsumeIntegral<uint8_t>(),
                              static_cast<orvel::BufferOp>(in.ConsumeIntegralInRange<int>(-1, 6)));
        break;
      case kBufferOp:
        grid.ApplyToBuffer(in.ConsumeIntegral<uint8_t>(),
                           static_cast<orvel::BufferOp>(in.ConsumeIntegralInRange<int>(0, 6)));
        break;
      case kPaste: {
        const Bytes bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
        grid.WriteAtSelection(bytes.data(), bytes.size());
        break;
      }
      case kReplace: {
        const int64_t offset = in.ConsumeIntegralInRange<int64_t>(-2, len + 2);
        const Bytes bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
        const bool inside = offset >= 0 && offset + int64_t(bytes.size()) <= len;
        const bool written = grid.ReplaceBytes(offset, bytes.data(), bytes.size());
        FUZZ_CHECK(inside || !written);
        if (written && !bytes.empty())
          FUZZ_CHECK(orvel::test::ContentOf(grid, offset, int64_t(bytes.size())) == bytes);
        break;
      }
      case kChar:
        grid.OnChar(kChars[in.ConsumeIntegralInRange<size_t>(0, sizeof kChars - 1)]);
        break;
      case kKey:
        f.host.shift = in.ConsumeBool();
        f.host.ctrl = in.ConsumeBool();
        grid.OnKeyDown(kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]);
        f.host.shift = f.host.ctrl = false;
        break;
      case kUndo: {
        const int64_t before = grid.history().Position();
        const bool done = grid.Undo();
        FUZZ_CHECK(done == (before > grid.history().Oldest()));
        if (done) {
          FUZZ_CHECK(grid.history().Position() == before - 1);
          states.Check(grid);
        }
        break;
      }
      case kRedo:
        if (grid.Redo()) states.Check(grid);
        break;
      case kSave:
        grid.MarkSaved();
        FUZZ_CHECK(s.modified == 0);
        break;
      case kViewMode:
        grid.SetViewMode(in.ConsumeIntegralInRange<int>(0, 3));
        s.caretInAscii = in.ConsumeBool();
        break;
      case kResize:
        grid.ResizeBuffer(in.ConsumeIntegralInRange<uint64_t>(0, 600));
        if (in.ConsumeBool()) grid.ClearBuffer();
        pristine = false;
        break;
      case kGoTo:
        grid.GoToCell(cell());
        break;
      case kScatter: {  // Replace all: the same bytes at many offsets, some bits kept
        const size_t w = in.ConsumeIntegralInRange<size_t>(0, 12);
        std::vector<int64_t> offsets(in.ConsumeIntegralInRange<size_t>(0, 40));
        for (int64_t& o : offsets) o = in.ConsumeIntegralInRange<int64_t>(-2, len + 2);
        Bytes bytes = in.ConsumeBytes<uint8_t>(w);
        bytes.resize(w);
        const bool masked = in.ConsumeBool();
        Bytes mask = in.ConsumeBytes<uint8_t>(w);
        mask.resize(w);
        Bytes expected = Data(grid);
        bool inside = true;
        for (int64_t o : offsets) {
          inside = inside && o >= 0 && o + int64_t(w) <= len;
          if (!inside) break;
          for (size_t k = 0; k < w; ++k) {
            const uint8_t m = masked ? mask[k] : 0xFF;
            expected[o + k] = static_cast<uint8_t>((expected[o + k] & ~m) | (bytes[k] & m));
          }
        }
        const Bytes before = Data(grid);
        const bool written =
            grid.ReplaceAt(offsets, bytes.data(), masked ? mask.data() : nullptr, w);
        FUZZ_CHECK(inside || !written);
        FUZZ_CHECK(Data(grid) == (written ? expected : before));
        break;
      }
      case kInsertMode:
        grid.SetInsertMode(!grid.InsertMode());
        break;
      case kSplice: {  // bytes of any length in place of a range of any length
        const int64_t offset = in.ConsumeIntegralInRange<int64_t>(-1, len + 1);
        const int64_t erase = in.ConsumeIntegralInRange<int64_t>(0, 20);
        const Bytes bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 20));
        Bytes expected = Data(grid);
        const bool inside = offset >= 0 && offset + erase <= len;
        if (inside) {
          expected.erase(expected.begin() + offset, expected.begin() + offset + erase);
          expected.insert(expected.begin() + offset, bytes.begin(), bytes.end());
        }
        const Bytes before = Data(grid);
        const bool made = grid.SpliceBytes(offset, erase, bytes.data(), bytes.size());
        FUZZ_CHECK(inside || !made);
        FUZZ_CHECK(Data(grid) == (made ? expected : before));
        break;
      }
      case kInsertRun:
        grid.InsertRunAtCaret(in.ConsumeIntegralInRange<int64_t>(-1, 40), in.ConsumeIntegral<uint8_t>());
        break;
      case kScatterResized: {  // Replace all of another length
        const int64_t m = in.ConsumeIntegralInRange<int64_t>(1, 6);
        const Bytes bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(1, 8));
        std::vector<int64_t> offsets;
        for (int64_t o = in.ConsumeIntegralInRange<int64_t>(0, 8); o + m <= len && offsets.size() < 30;
             o += m + in.ConsumeIntegralInRange<int64_t>(0, 9))
          offsets.push_back(o);
        Bytes expected = Data(grid);
        for (size_t i = offsets.size(); i-- > 0;) {
          expected.erase(expected.begin() + offsets[i], expected.begin() + offsets[i] + m);
          expected.insert(expected.begin() + offsets[i], bytes.begin(), bytes.end());
        }
        const Bytes before = Data(grid);
        const bool made = grid.ReplaceAtResized(offsets, m, bytes.data(), nullptr, bytes.size());
        FUZZ_CHECK(Data(grid) == (made ? expected : before));
        break;
      }
      default:
        break;
    }
    FUZZ_CHECK(s.caret >= 0 && s.caret <= std::max<int64_t>(grid.Length() - 1, 0));
    FUZZ_CHECK(s.selStart <= s.selEnd && s.selEnd <= std::max<int64_t>(grid.Length() - 1, 0));
    FUZZ_CHECK(grid.bytes().Consistent());
    const PieceHistory& h = grid.history();
    if (kTrace)
      std::fprintf(stderr, "event %d -> len %lld pos %lld oldest %lld steps %zu caret %lld pending %d\n",
                   event, static_cast<long long>(grid.Length()), static_cast<long long>(h.Position()),
                   static_cast<long long>(h.Oldest()), h.StepCount(), static_cast<long long>(s.caret), s.editPending);
    FUZZ_CHECK(h.MemoryUsed() <= h.Cap() || h.StepCount() <= 1);
    // Dropped steps, or a change made without undo (which clears the history), end the
    // way back to the original bytes.
    if (h.Oldest() != 0 || (h.StepCount() == 0 && Data(grid) != original)) pristine = false;
    if (event != kUndo && event != kRedo) states.AfterChange(grid);
    // Whether a save point is in reach, modified says so; only typing may set it besides.
    if (h.AtSavePoint() == false) FUZZ_CHECK(s.modified == 1);
  }

  while (grid.Redo()) states.Check(grid);  // the newest state: the end of the redo steps
  const Bytes final = Data(grid);
  while (grid.Undo()) states.Check(grid);
  states.Check(grid);
  FUZZ_CHECK(grid.history().Position() == grid.history().Oldest());
  if (pristine) FUZZ_CHECK(Data(grid) == original);
  while (grid.Redo()) states.Check(grid);
  FUZZ_CHECK(Data(grid) == final);
  return 0;
}
