// The undo history on a piece store driven side by side with a plain model: the bytes of every
// state the history can reach, by step position, and the ranges each step changed. Every call
// makes one change (or undo, redo, save) on both and returns an empty string when they still
// agree, else what differs. Shared by the differential test and the fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/editor/byte_ops.h"
#include "core/fake_sources.h"
#include "core/editor/grid_state.h"
#include "core/store/piece_history.h"
#include "core/store/piece_store.h"

namespace orvel::test {

class HistoryModel {
 public:
  using Bytes = std::vector<uint8_t>;
  using Outcome = PieceHistory::Outcome;
  using Keep = PieceHistory::Keep;

  // The document starts as the bytes of a file (a memory source), with small store limits so
  // that the page cache evicts and the add store spills. minCap > 0 sets a small history cap.
  HistoryModel(const Bytes& start, size_t minCap)
      : store(ByteStoreLimits{64 << 10, 32 << 10}, MemorySpillFactory(&spill)),
        history(store),
        file(start) {
    store.ResetToSource(std::make_unique<MemorySource>(start, &source));
    if (minCap > 0) history.SetCapForTesting(minCap);
    history.Clear(true);
    states[0] = start;
  }

  Bytes Data() const {
    Bytes out(size_t(store.Length()));
    if (!out.empty()) store.Read(0, out.data(), out.size());
    return out;
  }
  const Bytes& Current() { return states[history.Position()]; }
  int64_t Length() { return int64_t(Current().size()); }

  // ---- Changes -------------------------------------------------------------------------
  std::string Replace(int64_t offset, int64_t length, const Bytes& bytes) {
    Bytes next = Current();
    next.erase(next.begin() + offset, next.begin() + offset + length);
    next.insert(next.begin() + offset, bytes.begin(), bytes.end());
    return Made(
        [&](Keep k) { return history.Replace(offset, length, bytes.data(), bytes.size(), k); },
        next, {offset, int64_t(bytes.size())}, {offset, length}, length > 0 || !bytes.empty());
  }

  std::string Fill(int64_t offset, int64_t length, uint8_t value) {
    Bytes next = Current();
    std::fill_n(next.begin() + offset, length, value);
    return Made([&](Keep k) { return history.Fill(offset, length, value, k); }, next,
                {offset, length}, {offset, length}, length > 0);
  }

  std::string InsertRun(int64_t offset, int64_t count, uint8_t value) {
    Bytes next = Current();
    next.insert(next.begin() + offset, size_t(count), value);
    return Made([&](Keep k) { return history.InsertRun(offset, count, value, k); }, next,
                {offset, count}, {offset, 0}, count > 0);
  }

  // A byte operation of byte_ops.h (Xor, Or, And, the swaps) through the store's transform.
  std::string Transform(int64_t offset, int64_t length, BufferOp op, uint8_t value) {
    Bytes next = Current();
    if (length > 0) ApplyByteOp(next.data() + offset, size_t(length), value, op);
    bool evenParts = true;
    const PieceTarget::TransformOp transform = [&](uint8_t* p, size_t n, int64_t at) {
      if (at % 2 != 0) evenParts = false;
      ApplyByteOp(p, n, value, op);
    };
    std::string error = Made([&](Keep k) { return history.Transform(offset, length, transform, k); },
                             next, {offset, length}, {offset, length}, length > 0);
    if (error.empty() && !evenParts) error = "a transform part began at an odd distance";
    return error;
  }

  // Replace all: the matches ascending and apart, the replacement of any length, masked or not.
  std::string ReplaceAll(const std::vector<int64_t>& offsets, int64_t m, const Bytes& bytes,
                         const Bytes* mask) {
    Bytes next;
    const Bytes& before = Current();
    int64_t at = 0;
    for (int64_t o : offsets) {
      next.insert(next.end(), before.begin() + at, before.begin() + o);
      for (size_t k = 0; k < bytes.size(); ++k) {
        const bool old = mask && int64_t(k) < m;
        next.push_back(old ? uint8_t((before[size_t(o) + k] & ~(*mask)[k]) | (bytes[k] & (*mask)[k]))
                           : bytes[k]);
      }
      at = o + m;
    }
    next.insert(next.end(), before.begin() + at, before.end());
    const int64_t n = int64_t(bytes.size());
    const int64_t lo = offsets.front(), last = offsets.back();
    const int64_t shift = int64_t(offsets.size() - 1) * (n - m);
    const ScatteredReplace r{offsets.data(), offsets.size(), m, bytes.data(), bytes.size(),
                             mask ? mask->data() : nullptr};
    std::string error = Made([&](Keep k) { return history.ReplaceAll(r, k); }, next,
                             {lo, last + shift + n - lo}, {lo, last + m - lo}, m > 0 || n > 0);
    const size_t parts = history.LastReplaceAllParts();
    if (error.empty() && parts != 0 && parts != 1 && parts != offsets.size())
      error = "a scattered step of " + std::to_string(parts) + " parts";
    return error;
  }

  // A run of typing from cell start over `cells` cells: each cell takes a digit that leaves it
  // unfinished, then its final byte. With cancelLast, one more cell is begun and cancelled;
  // with retypeLast, the last cell (held by the step) is typed again.
  std::string Type(int64_t start, int64_t cells, const Bytes& values, bool cancelLast,
                   bool retypeLast) {
    const int64_t length = Length();
    cells = std::min(cells, length - start);
    if (cells <= 0) return "";
    history.EndTyping();
    typingFrom_ = history.Position();
    runs_.clear();
    noStep_.clear();
    Bytes bytes = Current();
    for (int64_t i = 0; i < cells; ++i) {
      const int64_t c = start + i;
      const bool kept = BeginCell(c, bytes);
      const uint8_t v = values[size_t(i) % values.size()];
      if (!history.WriteTypedCell(c, uint8_t(v ^ 0x0F), false) ||
          !history.WriteTypedCell(c, v, true))
        return "a typed byte was not written";
      bytes[size_t(c)] = v;
      if (kept) runs_.back().second = c - runs_.back().first + 1;
    }
    if (cancelLast && start + cells < length) {
      const int64_t c = start + cells;
      const int64_t before = history.Position();
      const bool kept = BeginCell(c, bytes);
      const bool started = kept && history.Position() > before;
      history.WriteTypedCell(c, 0x5A, false);
      history.CancelTypedCell(c, bytes[size_t(c)]);
      if (history.Position() != (started ? before : history.Position()))
        return "a cancelled cell left a step";
      if (started) runs_.pop_back();
    } else if (retypeLast) {
      const int64_t c = start + cells - 1;
      if (!history.TypingOpen()) {
        noStep_.push_back(c);
      } else if (history.BeginTypedCell(c) != PieceHistory::Cover::kHeld) {
        return "the last typed cell was not held by its step";
      }
      history.WriteTypedCell(c, 0xC3, true);
      bytes[size_t(c)] = 0xC3;
    }
    history.EndTyping();
    if (Data() != bytes) return "typing wrote other bytes";
    // Cells typed without a step belong to the state the steps start from; each step ends
    // where the next one began.
    Bytes state = states[typingFrom_];
    for (int64_t c : noStep_) state[size_t(c)] = bytes[size_t(c)];
    states[typingFrom_] = state;
    int64_t pos = typingFrom_;
    for (const auto& [first, count] : runs_) {
      for (int64_t c = first; c < first + count; ++c) state[size_t(c)] = bytes[size_t(c)];
      ForgetAfter(pos);
      ++pos;
      states[pos] = state;
      redoRanges[pos] = undoRanges[pos] = {first, count};
    }
    if (pos != history.Position()) return "typing made other steps";
    return Check("after typing");
  }

  // ---- Undo, redo, saves ---------------------------------------------------------------
  std::string Undo() {
    const int64_t before = history.Position();
    ChangedRange range;
    const bool done = history.Undo(&range);
    if (done != (before > history.Oldest())) return "undo did not match what can be undone";
    if (done) {
      if (history.Position() != before - 1) return "undo moved more than one step";
      if (range != undoRanges[before]) return "undo gave another range";
    }
    return Check("after undo");
  }

  std::string Redo() {
    const int64_t before = history.Position();
    ChangedRange range;
    const bool done = history.Redo(&range);
    if (done != (states.count(before + 1) > 0)) return "redo did not match what can be redone";
    if (done && range != redoRanges[before + 1]) return "redo gave another range";
    return Check("after redo");
  }

  std::string Save() {
    history.SetSavePoint();
    savePoint_ = history.Position();
    return Check("after a save");
  }

  // What a save onto the file does first: every kept piece of the file is copied into the add
  // store and swapped for its copy.
  std::string CopyFileOut() {
    bool outside = false;
    const auto read = [&](int64_t offset, uint8_t* out, size_t n) {
      if (offset < 0 || offset + int64_t(n) > int64_t(file.size())) {
        outside = true;
        return false;
      }
      std::copy_n(file.begin() + offset, n, out);
      return true;
    };
    if (!history.CopyKeptSourceOut(read))
      return outside ? "a kept span outside the file" : "the kept pieces were not moved";
    if (!history.KeptSourceSpans().empty()) return "pieces of the file are still kept";
    // Copies count against the cap: it may stay passed until the next change drops old steps.
    overCap_ = true;
    return Check("after copying the file's pieces out");
  }

  // Undo of everything reachable, then redo of everything: each state's bytes on the way.
  std::string UndoAllRedoAll() {
    while (history.CanUndo()) {
      const std::string e = Undo();
      if (!e.empty()) return e;
    }
    if (history.Position() != history.Oldest()) return "undo stopped early";
    while (history.CanRedo()) {
      const std::string e = Redo();
      if (!e.empty()) return e;
    }
    return states.count(history.Position() + 1) ? "redo stopped early" : "";
  }

  std::string Check(const char* when) {
    // Steps that the cap dropped are forgotten by the model too.
    states.erase(states.begin(), states.lower_bound(history.Oldest()));
    if (savePoint_ < history.Oldest()) savePoint_ = kUnreachable;
    auto it = states.find(history.Position());
    if (it == states.end()) return std::string("a position the model never saw, ") + when;
    if (Data() != it->second) return std::string("bytes differ ") + when;
    if (history.CanRedo() != (states.count(history.Position() + 1) > 0))
      return std::string("redo state differs ") + when;
    if (history.AtSavePoint() != (savePoint_ == history.Position()))
      return std::string("the save point differs ") + when;
    if (!store.Consistent()) return std::string("the store is inconsistent ") + when;
    if (!overCap_ && history.MemoryUsed() > history.Cap() && history.StepCount() > 1)
      return std::string("the history passed its cap ") + when;
    return "";
  }

  SourceLog source;
  SpillLog spill;
  ByteStore store;
  PieceHistory history;
  Bytes file;
  std::map<int64_t, Bytes> states;
  std::map<int64_t, ChangedRange> redoRanges, undoRanges;  // of the step to each position
  bool cleared = false;  // a change was made without undo

 private:
  static constexpr int64_t kUnreachable = INT64_MIN;

  void ForgetAfter(int64_t pos) {
    states.erase(states.upper_bound(pos), states.end());
    redoRanges.erase(redoRanges.upper_bound(pos), redoRanges.end());
    undoRanges.erase(undoRanges.upper_bound(pos), undoRanges.end());
    if (savePoint_ > pos) savePoint_ = kUnreachable;
  }

  // A change made through make: kept as a step, or, when too large, made without undo.
  template <typename Make>
  std::string Made(Make&& make, const Bytes& next, ChangedRange redo, ChangedRange undo,
                   bool changes) {
    const int64_t before = history.Position();
    Outcome outcome = make(Keep::kUndoable);
    if (outcome == Outcome::kTooLarge) {
      if (Data() != Current()) return "a refused change changed the bytes";
      if (history.Position() != before) return "a refused change moved the position";
      outcome = make(Keep::kWithoutUndo);
      if (outcome != Outcome::kDone) return "a change without undo was not made";
      if (history.CanUndo() || history.CanRedo()) return "a change without undo kept steps";
      Reset(next);
      return Check("after a change without undo");
    }
    if (outcome != Outcome::kDone) return "a change inside the document failed";
    if (!changes) {
      if (history.Position() != before) return "a change of nothing made a step";
      return Check("after a change of nothing");
    }
    if (history.Position() != before + 1) return "a change did not make one step";
    overCap_ = false;
    ForgetAfter(before);
    states[before + 1] = next;
    redoRanges[before + 1] = redo;
    undoRanges[before + 1] = undo;
    return Check("after a change");
  }

  void Reset(const Bytes& bytes) {
    states.clear();
    redoRanges.clear();
    undoRanges.clear();
    states[history.Position()] = bytes;
    savePoint_ = kUnreachable;
    cleared = true;
  }

  // Begins the typed edit of cell c. A cell the history cannot keep is typed without a step
  // (as after the user agreed): false.
  bool BeginCell(int64_t c, const Bytes& bytes) {
    const int64_t before = history.Position();
    if (history.BeginTypedCell(c) == PieceHistory::Cover::kFailed) {
      history.Clear(false);
      Reset(bytes);  // what was typed so far stays, without undo
      typingFrom_ = history.Position();
      runs_.clear();
      noStep_.push_back(c);
      return false;
    }
    if (history.Position() > before) runs_.push_back({c, 0});
    return true;
  }

  int64_t savePoint_ = 0;
  bool overCap_ = false;  // since the file's pieces were copied out, before the next change
  int64_t typingFrom_ = 0;
  std::vector<std::pair<int64_t, int64_t>> runs_;  // the typing steps made: first cell, count
  std::vector<int64_t> noStep_;                    // cells typed without a step
};

}  // namespace orvel::test
