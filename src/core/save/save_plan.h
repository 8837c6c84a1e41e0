// What a save has to write, worked out from the document's pieces before anything is written.
//
// A document that keeps the file's length can be saved by writing only the ranges whose bytes
// are not the file's own bytes at the same offset: a stretch of the file at its own offset is
// unchanged; everything else (typed or pasted bytes, runs, file bytes from another offset) is
// a changed range. Neighbouring changed stretches are joined into one range.
//
// A save that writes ranges in place costs, per changed byte, one read of the old byte and
// two writes (the journal and the file), plus a seek per range; a rewrite writes the whole
// new content twice (a copy beside the file, then the file) and reads it back once. The
// choice between them takes the cheaper, with the costs of one machine in SaveCosts.
#pragma once

#include <cstdint>
#include <vector>

namespace orvel {

// One stretch of the new content, in order: sourceOffset is where its bytes lie in the file
// when they are the file's own, or negative when they come from elsewhere (memory, a run).
struct SaveSpan {
  int64_t sourceOffset = -1;
  int64_t length = 0;
  bool operator==(const SaveSpan&) const = default;
};

struct SaveRange {
  int64_t offset = 0;
  int64_t length = 0;
  bool operator==(const SaveRange&) const = default;
};

struct SavePlan {
  int64_t oldLength = 0;
  int64_t newLength = 0;
  // Same length only: the ranges to write, in order, apart from each other.
  std::vector<SaveRange> changed;
  int64_t changedBytes = 0;
  // Some changed range takes file bytes from a stretch that the save itself overwrites
  // (data moved inside the file): writing ranges in place one by one could destroy bytes
  // still to be read, so such a save is a rewrite.
  bool readsOverwritten = false;
  bool sameLength() const { return oldLength == newLength; }
};

// spans: the whole new content in order; fileLength: the length of the file it replaces.
SavePlan PlanSave(const std::vector<SaveSpan>& spans, int64_t fileLength);

// The measured costs of one machine, in the time of writing one byte with a flush at the end.
struct SaveCosts {
  double readByte = 0.25;         // reading a byte of the file or of the copy
  double rangeOverhead = 65536;   // a seek and a small write: as many bytes as this
  double journalBytesFactor = 1;  // writing a byte of the journal
};

enum class SaveMethod {
  kNothing,  // same length and nothing changed
  kInPlace,  // write the changed ranges in place under a rollback journal
  kRewrite,  // write the whole new content beside the file, then over it (roll forward)
};

// The method a save uses. A change of length, or data moved inside the file, needs the
// rewrite; otherwise the cheaper by costs. A sparse file is always written in place when it
// can be, since a rewrite would fill in its holes.
SaveMethod ChooseSaveMethod(const SavePlan& plan, bool sparseFile, const SaveCosts& costs = {});

}  // namespace orvel
